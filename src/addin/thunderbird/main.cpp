// archivonmailhost: the add-in's native host for the mail program. The mail
// program starts it when the add-in's extension calls it, with the path of
// the host's manifest and the extension's id as arguments, and speaks with
// it over standard input and output (ThunderbirdHost.h).
#include "ThunderbirdHost.h"

#include <QCoreApplication>
#include <QFile>

#include <unistd.h>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QFile in;
    QFile out;
    // The descriptors themselves, not the C streams: the mail program keeps
    // the host's input open while it waits for an answer, and an answer
    // kept in the C library's buffer of a pipe would only leave when the
    // input closes.
    if (!in.open(STDIN_FILENO, QIODevice::ReadOnly | QIODevice::Unbuffered)
        || !out.open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered))
        return 1;
    return ThunderbirdHost::fncServe(in, out, app.arguments().mid(1));
}
