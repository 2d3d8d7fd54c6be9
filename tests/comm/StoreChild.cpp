// One store of the automation library in a program of its own, for the
// tests that kill it part-way:
//
//   archivon_comm_store_child <source> <key> <type> <tab> <tab type> <name> <overwrite>
//
// It finds the database as the library does (the environment the test set
// up) and kills itself when its copy is written under its temporary name
// but not yet renamed into its place, as a power cut or a killed program
// stops it, without any clean-up; it writes "placing" first.

#include "clsArchivonComm.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

void killBeforePlacing(const QString &, const QString &)
{
    std::printf("placing\n");
    std::fflush(stdout);
    ::kill(::getpid(), SIGKILL);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() != 8) {
        std::fprintf(stderr, "usage: archivon_comm_store_child source key type tab tab-type name overwrite\n");
        return 2;
    }
    clsArchivonComm::setPlaceHook(killBeforePlacing);
    clsArchivonComm comm;
    const qint32 result = comm.fncStoreDocumentInDossier(a[1], a[2], a[3], a[4], a[5], QString(), a[6], qint16(a[7].toInt()));
    std::fprintf(stderr, "stored without being stopped: %d %s\n", result, qPrintable(comm.lastError()));
    return 1;
}
