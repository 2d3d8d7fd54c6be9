// An import run as a child process by the import tests, so that it can be
// stopped part-way as a power cut or a killed program stops it.
//
//   archivon_import_child <source file> <target file or server database> [--check] [--by-engine] [--read-only]
//                         [--kill-before N]
//
// The target's engine comes from ARCHIVON_TEST_ENGINE, the server from the
// test variables. With --kill-before the program kills itself just before
// it runs statement N on either database, without any clean-up. Units of
// work hold three rows, so that a stop falls between and inside them.
// With --by-engine every table the engine can copy itself is copied so;
// with --read-only the source is opened as the import window opens it.

#include "ChildSide.h"
#include "DatabaseImport.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    const bool check = args.removeAll(QStringLiteral("--check")) > 0;
    const bool byEngine = args.removeAll(QStringLiteral("--by-engine")) > 0;
    const bool readOnly = args.removeAll(QStringLiteral("--read-only")) > 0;
    if (args.size() < 3 || !childside::readOptions(args, 3)) {
        std::fprintf(stderr, "usage: %s <source> <target> [--check] [--by-engine] [--read-only] [--kill-before N]\n", argv[0]);
        return 2;
    }
    QString why;
    const DbConnection source = DbConnection::openSqlite(args.at(1), &why, {.readOnly = readOnly});
    const DbConnection target = source.isNull() ? DbConnection() : childside::openDatabase(args.at(2), &why);
    if (source.isNull() || target.isNull()) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 3;
    }
    childside::watchStatements();
    DatabaseImport import(source, target);
    import.setUnitLimits(3, 60000);
    if (byEngine)
        import.setEngineCopyFrom(0);
    const QList<DatabaseImport::TableResult> results = import.fncImport(check);
    for (const DatabaseImport::TableResult &result : results) {
        if (result.failure.isError() || result.refused)
            std::printf("ERROR\t%s\t%s%s\n", qPrintable(result.table), qPrintable(result.failure.text()),
                        qPrintable(result.refusal.text()));
    }
    std::printf("STATEMENTS\t%lld\n", childside::statements);
    return 0;
}
