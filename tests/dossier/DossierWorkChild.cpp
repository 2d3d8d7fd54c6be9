// Another program's work on a dossier, run as a child process by the tests
// that stop a program part-way:
//
//   archivon_dossier_work_child <database> move <RefId> <from> <to> [options]
//   archivon_dossier_work_child <database> store <tree key> <file> [options]
//   archivon_dossier_work_child <database> create <type> <key> [options]
//   archivon_dossier_work_child <database> fill [options]
//
// "move" moves a tab of the dossier through its cover sheet; "store" stores
// a file into the tab whose tree is filed under the key, through the
// program's own document store; "create" makes a dossier of the type with
// the key and the type's first tabs, as a command file does; "fill" gives
// the dossiers that hold their key only in their key field their key
// columns, as the program's start does once. The engine comes from ARCHIVON_TEST_ENGINE,
// the server from the test variables; the database is the file's path or
// the server database's name.
//
// Options: --kill-before N kills the program just before it runs statement
// N, as a power cut or a killed program stops it, without any clean-up;
// --kill-at place-before or place-after kills it just before or just after
// the stored file takes its final name; --list FILE writes one line per
// statement: its number and its text. Every message the program would show
// is written to standard output as "PROMPT<TAB>title<TAB>text"; the result
// as "RESULT<TAB>number".

#include "ArchivonDocumentStore.h"
#include "ChildSide.h"
#include "CoverSheet.h"
#include "DocumentView.h"
#include "DossierRecords.h"
#include "clsDossierType.h"

#include <QCoreApplication>

namespace {

QString killAt;

// The program's store, stopped around the moment a document takes its name.
class StoppingStore final : public ArchivonDocumentStore {
public:
    qint32 placeDocument(const QString &prmStaged, const QString &prmTarget) override
    {
        if (killAt == QLatin1String("place-before"))
            ::kill(::getpid(), SIGKILL);
        const qint32 result = ArchivonDocumentStore::placeDocument(prmStaged, prmTarget);
        if (killAt == QLatin1String("place-after"))
            ::kill(::getpid(), SIGKILL);
        return result;
    }
    QString userName() override { return QStringLiteral("child"); }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString work = args.value(2);
    const int options = work == QLatin1String("move") ? 6 : work == QLatin1String("fill") ? 3 : 5;
    if (args.size() < options || !childside::readOptions(args, options, [](const QString &option, const QString &value) {
            if (option == QLatin1String("--kill-at"))
                killAt = value;
        })) {
        std::fprintf(stderr, "usage: %s <database> move|store|create|fill ...\n", argv[0]);
        return 2;
    }
    childside::PrintedPrompts prompts;

    const DbConnection connection = childside::openWatched(args.at(1));
    if (connection.isNull())
        return 3;

    qint32 result = -1;
    if (work == QLatin1String("move")) {
        CoverSheet sheet(PromptService::instance());
        sheet.setDbConnection(connection);
        sheet.setId(args.at(3).toInt());
        if (sheet.OpenObject() == CoverSheet::kOpened)
            result = sheet.MoveTab(args.at(4).toInt(), args.at(5).toInt());
    } else if (work == QLatin1String("store")) {
        StoppingStore store;
        DocumentView view(prompts);
        view.setDocumentStore(&store);
        view.setContext({.connection = connection});
        if (view.OpenOrCreate(args.at(3), QStringLiteral("Documenten"), QString(), QString(), QString()) == 0)
            result = view.AddFiles({args.at(4)});
    } else if (work == QLatin1String("create")) {
        clsDossierType type;
        type.setDbConnection(connection);
        if (type.GetType(args.at(3)) == 0) {
            const DossierRecords records(connection);
            const QList<clsDossierTab> tabs = records.firstTabs(type);
            qint32 refId = 0;
            result = records.create(type, {args.at(4), {QStringLiteral("a")}, QString(), true}, &tabs,
                                    DossierRecords::TabOrder::OwnOrder, refId);
        }
    } else if (work == QLatin1String("fill")) {
        result = DossierRecords(connection).fillKeysOnce();
    }
    childside::report(result);
    return 0;
}
