// Another program's work on the postboxes, run as a child process by the
// tests that stop it part-way:
//
//   archivon_postbox_child <database> forward <from> <to> [options]
//   archivon_postbox_child <database> takeout <from> [options]
//
// "forward" forwards every dossier of postbox <from> to <to>, "takeout"
// takes them all out. Options: --kill-before N kills the program just
// before its statement N; --list FILE writes one line per statement. The
// result goes out as "RESULT<TAB>number".

#include "ChildSide.h"
#include "Postboxes.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString work = args.value(2);
    const int options = work == QLatin1String("forward") ? 5 : 4;
    if (args.size() < options || !childside::readOptions(args, options)) {
        std::fprintf(stderr, "usage: %s <database> forward|takeout ...\n", argv[0]);
        return 2;
    }
    childside::PrintedPrompts prompts;
    QString why;
    const DbConnection connection = childside::openDatabase(args.at(1), &why);
    if (connection.isNull()) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 3;
    }
    Postboxes postboxes;
    postboxes.setDbConnection(connection);
    postboxes.setUserName(QStringLiteral("kees"));
    QList<Postboxes::Item> items;
    if (postboxes.fncItems(args.at(3), items).isError()) {
        childside::report(-1);
        return 0;
    }
    childside::watchStatements();
    const DbError result = work == QLatin1String("forward") ? postboxes.fncForward(items, args.at(4))
                                                           : postboxes.fncTakeOut(items);
    childside::report(result.number);
    return 0;
}
