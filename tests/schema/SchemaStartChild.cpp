// A program's start on one database, run as a child process by the schema
// tests: the schema creation and the upgrade, nothing else.
//
//   archivon_schema_start_child <file or server database> [--kill-before N] [--list FILE]
//
// A file that is missing or empty is made a new database, as the program's
// start makes it.
// The engine comes from ARCHIVON_TEST_ENGINE, the server from the test
// variables. With --kill-before the program kills itself just before it
// runs statement N, as a power cut or a killed program stops it, without
// any clean-up. With --list it writes one line per statement it runs: the
// statement's number and its text. Every message it would show is written
// to standard output as "PROMPT<TAB>title<TAB>text".

#include "ChildSide.h"
#include "clsSettings.h"
#include "clsUpdateDb.h"
#include "modDataBase.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2 || !childside::readOptions(args, 2)) {
        std::fprintf(stderr, "usage: %s <database> [--kill-before N] [--list FILE]\n", argv[0]);
        return 2;
    }
    childside::PrintedPrompts prompts;

    DbConnection connection;
    if (TestDatabase::engineUnderTest() == DbEngine::Sqlite) {
        // The program's own road: a file that is missing or empty becomes a
        // new database, one that is there is opened as it is.
        childside::watchStatements();
        const modDataBase::FileState state = modDataBase::fncFileState(args.at(1));
        QString why;
        connection = state == modDataBase::FileState::Missing || state == modDataBase::FileState::Empty
            ? modDataBase::fncNewFileDatabase(args.at(1), &why)
            : childside::openDatabase(args.at(1), &why);
        if (connection.isNull()) {
            std::printf("ERROR\t%s\n", qPrintable(why));
            return 3;
        }
    } else {
        connection = childside::openWatched(args.at(1));
        if (connection.isNull())
            return 3;

        clsSettings settings;
        settings.setDbConnection(connection);
        std::printf("CREATED\t%d\n", modDataBase::fncCheckDatabase(prompts, connection, settings, 1));
    }
    clsUpdateDb update(prompts);
    update.setDbConnection(connection);
    if (update.fncUpdateDb() != 0)
        std::printf("ERROR\t%s\n", qPrintable(update.lastError().text()));
    std::printf("STATEMENTS\t%lld\n", childside::statements);
    return 0;
}
