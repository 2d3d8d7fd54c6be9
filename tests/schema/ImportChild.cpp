// An import run as a child process by the import tests, so that it can be
// stopped part-way as a power cut or a killed program stops it.
//
//   archivon_import_child <source file> <target file or server database> [--check] [--kill-before N]
//
// The target's engine comes from ARCHIVON_TEST_ENGINE, the server from the
// test variables. With --kill-before the program kills itself just before
// it runs statement N on either database, without any clean-up. Units of
// work hold three rows, so that a stop falls between and inside them.

#include "DatabaseImport.h"
#include "Recordset.h"
#include "TestDatabase.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

qint64 statements = 0;
qint64 killBefore = 0;

void beforeStatement(const QString &)
{
    ++statements;
    if (statements == killBefore)
        ::kill(::getpid(), SIGKILL);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: %s <source> <target> [--check] [--kill-before N]\n", argv[0]);
        return 2;
    }
    bool check = false;
    for (int i = 3; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--check"))
            check = true;
        else if (args.at(i) == QLatin1String("--kill-before") && i + 1 < args.size())
            killBefore = args.at(++i).toLongLong();
    }
    QString why;
    const DbConnection source = DbConnection::openSqlite(args.at(1), &why);
    DbConnection target;
    if (TestDatabase::engineUnderTest() == DbEngine::Sqlite) {
        target = DbConnection::openSqlite(args.at(2), &why);
    } else {
        MySqlParams params = TestDatabase::serverParams();
        params.database = args.at(2);
        target = DbConnection::openMySql(params, &why);
    }
    if (source.isNull() || target.isNull()) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 3;
    }
    setStatementHook(beforeStatement);
    DatabaseImport import(source, target);
    import.setUnitLimits(3, 60000);
    const QList<DatabaseImport::TableResult> results = import.fncImport(check);
    for (const DatabaseImport::TableResult &result : results) {
        if (result.failure.isError() || result.refused)
            std::printf("ERROR\t%s\t%s%s\n", qPrintable(result.table), qPrintable(result.failure.text()),
                        qPrintable(result.refusal.text()));
    }
    std::printf("STATEMENTS\t%lld\n", statements);
    return 0;
}
