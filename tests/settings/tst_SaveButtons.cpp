/*
 * Runs SaveButtons::fncAskSaveChanges() over a table of cases. Each row says which buttons are
 * enabled, which saves refuse and what the script answers. The test body builds a SaveButtons with
 * recording save functions from that, then compares the questions asked, the saves run, the cancel
 * flag and the buttons left enabled. An enabled button stands for a pending change, and here it is
 * the save function that disables it.
 */
#include "SaveButtons.h"
#include "ScriptedPrompts.h"
#include "TestMain.h"

#include <QTest>

// The questions about unsaved changes: one per enabled save button, in
// button order, and what each answer does.
class tst_SaveButtons : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void questionsInButtonOrder_data();
    void questionsInButtonOrder();
};

void tst_SaveButtons::questionsInButtonOrder_data()
{
    QTest::addColumn<QList<int>>("enabled");   // buttons with pending changes
    QTest::addColumn<QList<int>>("refusing");  // buttons whose save refuses
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<int>("questions");
    QTest::addColumn<QList<int>>("saved");     // saves run, in order
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QList<int>>("stillEnabled");

    const int type = SaveButtons::cmdSaveType;
    const int checklist = SaveButtons::btnSaveChecklist;
    const int options = SaveButtons::cmdSaveFileLocations;
    const int backlog = SaveButtons::cmdSaveBacklog;
    const int yes = prompt::Yes, no = prompt::No, cancel = prompt::Cancel;

    // The buttons are enabled checklist first, yet the saves must run type first: the order in
    // which they were enabled does not count.
    QTest::newRow("yes to the type and the checklist, in that order")
        << QList<int>{checklist, type} << QList<int>() << QList<int>{yes, yes} << 2 << QList<int>{type, checklist}
        << false << QList<int>();
    QTest::newRow("cancel on the first question stops the questions")
        << QList<int>{type, options} << QList<int>() << QList<int>{cancel} << 1 << QList<int>() << true
        << QList<int>{type, options};
    QTest::newRow("no leaves the changes pending and asks on")
        << QList<int>{type, backlog} << QList<int>() << QList<int>{no, no} << 2 << QList<int>() << false
        << QList<int>{type, backlog};
    // The save is tried and refuses, so type appears under saved although its change stays
    // pending. The checklist is not asked about: one question, not two.
    QTest::newRow("a refused save counts as cancel")
        << QList<int>{type, checklist} << QList<int>{type} << QList<int>{yes} << 1 << QList<int>{type} << true
        << QList<int>{type, checklist};
    QTest::newRow("no then yes")
        << QList<int>{type, checklist} << QList<int>() << QList<int>{no, yes} << 2 << QList<int>{checklist} << false
        << QList<int>{type};
    QTest::newRow("nothing pending asks nothing")
        << QList<int>() << QList<int>() << QList<int>() << 0 << QList<int>() << false << QList<int>();
    // The test body gives cmdSaveFileLocations no save function, so yes runs nothing, the button
    // stays enabled and cancel is reported.
    QTest::newRow("a page whose save is not there keeps its changes")
        << QList<int>{options} << QList<int>() << QList<int>{yes} << 1 << QList<int>() << true
        << QList<int>{options};
}

void tst_SaveButtons::questionsInButtonOrder()
{
    QFETCH(QList<int>, enabled);
    QFETCH(QList<int>, refusing);
    QFETCH(QList<int>, answers);
    QFETCH(int, questions);
    QFETCH(QList<int>, saved);
    QFETCH(bool, cancel);
    QFETCH(QList<int>, stillEnabled);

    ScriptedPrompts prompts;
    SaveButtons buttons(prompts);
    QList<int> ran;
    for (const int button : {int(SaveButtons::cmdSaveType), int(SaveButtons::btnSaveChecklist)}) {
        const auto which = SaveButtons::Button(button);
        // The button is captured by value because the loop variable ends with each pass; the
        // captured references outlive the calls. The run is noted before a refusal, so refused
        // saves are recorded too.
        buttons.setSave(which, [&buttons, &ran, &refusing, which] {
            ran << which;
            if (refusing.contains(which))
                return false;
            buttons.setEnabled(which, false);
            return true;
        });
    }
    for (const int button : std::as_const(enabled))
        buttons.setEnabled(SaveButtons::Button(button), true);
    for (const int answer : std::as_const(answers))
        prompts.answerNext(answer);

    // Starts as the opposite of the expected result, so a call that leaves the flag unwritten
    // fails in either case.
    bool cancelled = !cancel;
    buttons.fncAskSaveChanges(cancelled);
    QCOMPARE(prompts.shown().size(), questions);
    for (const ScriptedPrompts::Shown &shown : prompts.shown()) {
        QCOMPARE(shown.text, QStringLiteral("Wilt u de wijzigingen opslaan?"));
        QCOMPARE(shown.title, QStringLiteral("Wijzigingen opslaan"));
        QCOMPARE(prompt::buttonsOf(shown.style), int(prompt::YesNoCancel));
        QCOMPARE(prompt::iconOf(shown.style), int(prompt::Question));
    }
    QCOMPARE(ran, saved);
    QCOMPARE(cancelled, cancel);
    QList<int> pending;
    // Collected in ascending button number, so stillEnabled in the rows has to follow that order
    // for the lists to match.
    for (int button = 0; button < SaveButtons::Count; ++button) {
        if (buttons.isEnabled(SaveButtons::Button(button)))
            pending << button;
    }
    QCOMPARE(pending, stillEnabled);
}

ARCHIVON_TEST_APPLESS_MAIN(tst_SaveButtons)
#include "tst_SaveButtons.moc"
