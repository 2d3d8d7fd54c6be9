// The documents a store command left waiting, offered to an open dossier
// and stored, as a child process of the tests that stop it part-way:
//
//   archivon_handover_child <database> <tab key> <file>... [--kill-before N]
//
// The hub offers the files to the one open dossier, whose control stores
// them into the tab of <tab key> through the document view; the question
// is answered yes and each file keeps its own name. With --kill-before the
// program kills itself just before statement N of the offer, without any
// clean-up. It prints "RESULT n", the number of files still waiting, when
// it was not killed; every message it would show as
// "PROMPT<TAB>title<TAB>text".
//
// The engine comes from ARCHIVON_TEST_ENGINE, the server from the test
// variables.

#include "ArchivonDocumentStore.h"
#include "Cabinets.h"
#include "ChildSide.h"
#include "DocumentView.h"
#include "DossierHub.h"
#include "ViewControl.h"
#include "WaitingDocuments.h"

#include <QCoreApplication>

namespace {

// Yes to the question of yes or no.
class ChildPrompts final : public childside::PrintedPrompts {
public:
    int msgBox(const QString &text, int style, const QString &title) override
    {
        const int answer = PrintedPrompts::msgBox(text, style, title);
        return prompt::buttonsOf(style) == prompt::YesNo ? prompt::Yes : answer;
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList all = app.arguments();
    const qsizetype options = childside::firstOption(all);
    const QStringList args = all.mid(0, options);
    if (args.size() < 4 || !childside::readOptions(all, int(options))) {
        std::fprintf(stderr, "usage: %s <database> <tab key> <file>... [--kill-before N]\n", argv[0]);
        return 2;
    }
    QString why;
    const DbConnection connection = childside::openDatabase(args.at(1), &why);
    if (connection.isNull()) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 3;
    }
    ChildPrompts prompts;
    ArchivonDocumentStore store;
    DocumentView view(prompts);
    view.setDocumentStore(&store);
    view.setContext({.connection = connection});
    if (view.OpenOrCreate(args.at(2), args.at(2), QString(), QString(), QString()) != 0)
        return 4;

    MainState state;
    state.glbConnection = connection;
    WaitingDocuments::fncAdd(state, args.mid(3));
    const Cabinets cabinets;
    DossierHub::Seams seams;
    seams.makeControl = [&view](qint32) { return std::make_unique<ViewControl>(view); };
    DossierHub hub(state, cabinets, prompts, seams);
    // A new dossier's window: no dossier row is read to open it.
    hub.fncOpenDossier(0, QStringLiteral("Relatie"), QString(), QString());
    if (hub.openDossierCount() != 1)
        return 5;

    childside::watchStatements();
    hub.EvfncGotFocus(1, 0, 0, QStringLiteral("Relatie"), QStringLiteral("Jansen"));
    setStatementHook(nullptr);
    childside::report(qint32(state.glbWaitingFiles.size()));
    return 0;
}
