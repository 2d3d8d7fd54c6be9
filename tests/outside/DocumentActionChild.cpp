// One action of the document view, run as a child process by the tests
// that stop it part-way, as a killed program or a power cut stops it:
//
//   archivon_document_action_child <database> <action> <key> [<second key or file>]
//                                  [--kill-before N]
//
// Actions: "insert" (the file is chosen in "Invoegen bestanden" and stored
// into the tab of <key>), "delete" (every item at the tab's top level, the
// question answered yes), "rename" (the tab's first document becomes
// "Hernoemd"), "cutpaste" (every item at the tab's top level is cut and
// pasted into the tab of the second key, in a second view as another
// dossier window would hold it). With --kill-before the program kills
// itself just before the action's statement N, without any clean-up. It
// prints "STATEMENTS n", the number of statements the action ran, when it
// was not killed; every message it would show as "PROMPT<TAB>title<TAB>text".
//
// The engine comes from ARCHIVON_TEST_ENGINE, the server from the test
// variables.

#include "ArchivonDocumentStore.h"
#include "ChildSide.h"
#include "DocumentView.h"

#include <QCoreApplication>

namespace {

// Yes to a question of yes or no (the delete's), "Hernoemd" for a new
// name, and the chosen file in "Invoegen bestanden".
class ChildPrompts final : public childside::PrintedPrompts {
public:
    QString chosenFile;

    int msgBox(const QString &text, int style, const QString &title) override
    {
        const int answer = PrintedPrompts::msgBox(text, style, title);
        return prompt::buttonsOf(style) == prompt::YesNo ? prompt::Yes : answer;
    }
    QString inputBox(const QString &, const QString &, const QString &, bool *accepted) override
    {
        if (accepted)
            *accepted = true;
        return QStringLiteral("Hernoemd");
    }
    std::optional<prompt::FileDialogAnswer> fileDialog(const prompt::FileDialogRequest &request) override
    {
        return prompt::FileDialogAnswer{chosenFile, request.flags, {chosenFile}};
    }
};

QList<qint32> topLevel(const DocumentView &view)
{
    QList<qint32> ids;
    for (const DocumentTreeNode &item : view.items())
        ids << item.treeItemId;
    return ids;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList all = app.arguments();
    // The options follow the keys, whose number depends on the action.
    const qsizetype options = childside::firstOption(all);
    const QStringList args = all.mid(0, options);
    if (args.size() < 4 || !childside::readOptions(all, int(options))) {
        std::fprintf(stderr, "usage: %s <database> <action> <key> [<key or file>] [--kill-before N]\n", argv[0]);
        return 2;
    }
    const QString action = args.at(2);
    const QString key = args.at(3);
    const QString second = args.value(4);

    QString why;
    const DbConnection connection = childside::openDatabase(args.at(1), &why);
    if (connection.isNull()) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 3;
    }
    ChildPrompts prompts;
    prompts.chosenFile = second;
    ArchivonDocumentStore store;
    auto open = [&](DocumentView &view, const QString &treeKey) {
        view.setDocumentStore(&store);
        view.setContext({.connection = connection});
        return view.OpenOrCreate(treeKey, treeKey, QString(), QString(), QString()) == 0;
    };
    DocumentView view(prompts);
    DocumentView target(prompts);
    if (!open(view, key) || (action == QLatin1String("cutpaste") && !open(target, second)))
        return 4;

    // Only the action's own statements count.
    childside::watchStatements();
    qint32 result = -1;
    if (action == QLatin1String("insert")) {
        result = view.fncInsertFiles(0);
    } else if (action == QLatin1String("delete")) {
        result = view.fncDeleteItems(topLevel(view));
    } else if (action == QLatin1String("rename")) {
        for (const DocumentTreeNode &item : view.items()) {
            if (item.isDocument()) {
                result = view.fncRenameItem(item.treeItemId);
                break;
            }
        }
    } else if (action == QLatin1String("cutpaste")) {
        result = target.fncPaste(view.fncCut(topLevel(view)), 0);
    }
    setStatementHook(nullptr);
    childside::report(result);
    return result == 0 ? 0 : 5;
}
