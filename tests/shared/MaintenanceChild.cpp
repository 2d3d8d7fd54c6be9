// The daily maintenance of a file database, run as a child process by the
// tests that stop it part-way:
//
//   archivon_maintenance_child <database file> <yyyymmdd> [--kill-before N] [--list FILE]
//
// With --kill-before the program kills itself just before it runs
// statement N, without any clean-up; with --list it writes one line per
// statement: its number and its text. The result is written to standard
// output as "RESULT<TAB>number".

#include "ChildSide.h"
#include "modDataBase_maintenance.h"

#include <QCoreApplication>
#include <QDate>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3 || !childside::readOptions(args, 3)) {
        std::fprintf(stderr, "usage: %s <database file> <yyyymmdd> [--kill-before N] [--list FILE]\n", argv[0]);
        return 2;
    }
    childside::PrintedPrompts prompts;
    childside::watchStatements();
    childside::report(
        modDataBase::fncFixDatabase(prompts, args.at(1), QDate::fromString(args.at(2), QStringLiteral("yyyyMMdd"))));
    return 0;
}
