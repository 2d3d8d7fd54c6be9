#include "PromptService.h"
#include "ScriptedAnswers.h"
#include "TestMain.h"

#include <QTest>

// The answers a script gives the add-in's questions in an office suite
// without a person: a named answer counts only where the question offers
// it, and a question left without one takes its way out, never consent.
class tst_ScriptedAnswers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void answers_data();
    void answers();
};

void tst_ScriptedAnswers::answers_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QList<int>>("styles");
    QTest::addColumn<QList<int>>("expected");

    const int storeQuestion = int(prompt::YesNo) | int(prompt::Question);
    const int warning = int(prompt::OkOnly) | int(prompt::Exclamation);
    QTest::newRow("in order, any case and blanks")
        << QStringLiteral(" YES , ok") << QList<int>{storeQuestion, warning} << QList<int>{prompt::Yes, prompt::Ok};
    QTest::newRow("no")
        << QStringLiteral("No") << QList<int>{storeQuestion} << QList<int>{prompt::No};
    // "Ok" is no answer to a yes-or-no question: not taken as going on.
    QTest::newRow("an answer the question does not offer")
        << QStringLiteral("Ok,Cancel") << QList<int>{storeQuestion, int(prompt::YesNoCancel)}
        << QList<int>{prompt::No, prompt::Cancel};
    QTest::newRow("an unknown word")
        << QStringLiteral("Retry") << QList<int>{int(prompt::RetryCancel)} << QList<int>{prompt::Cancel};
    // Set but empty: every question takes its way out, whatever its
    // default button says.
    QTest::newRow("no answers left")
        << QString() << QList<int>{storeQuestion, int(prompt::OkCancel), int(prompt::AbortRetryIgnore), warning}
        << QList<int>{prompt::No, prompt::Cancel, prompt::Abort, prompt::Ok};
    QTest::newRow("empty items are left out")
        << QStringLiteral(",,yes,") << QList<int>{storeQuestion, storeQuestion} << QList<int>{prompt::Yes, prompt::No};
}

void tst_ScriptedAnswers::answers()
{
    QFETCH(QString, list);
    QFETCH(QList<int>, styles);
    QFETCH(QList<int>, expected);
    QStringList answers = ScriptedAnswers::fncParse(list);
    QList<int> given;
    for (const int style : styles)
        given << ScriptedAnswers::fncNext(answers, style);
    QCOMPARE(given, expected);
}

ARCHIVON_TEST_GUILESS_MAIN(tst_ScriptedAnswers)
#include "tst_ScriptedAnswers.moc"
