// archivonmailhost: the add-in's native host for the mail program. The mail
// program starts it when the add-in's extension calls it, with the path of
// the host's manifest and the extension's id as arguments, and speaks with
// it over standard input and output (ThunderbirdHost.h).
#include "ThunderbirdHost.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QFile in;
    QFile out;
    // Unbuffered: the mail program waits for each answer.
    if (!in.open(stdin, QIODevice::ReadOnly | QIODevice::Unbuffered)
        || !out.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered))
        return 1;
    return ThunderbirdHost::fncServe(in, out, app.arguments().mid(1));
}
