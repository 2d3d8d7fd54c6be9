/*
 * Runs the word dialog modally and answers it from a zero timer queued beforehand, which fires
 * only once the dialog's own event loop is running. The table test goes through fncAsk() and
 * checks the lines shown and the answer given; the other test sets the dialog's fields itself and
 * closes it.
 */
#include "TestMain.h"
#include "frmSplitWindowText.h"

#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// The word choice: the words of the text one a line, and the numbers of
// the lines marked.
class tst_frmSplitWindowText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void answers_data();
    void answers();
    void theCloseBoxLeavesTheAnswer();
};

// Marked rows count from 0 and the answer's numbers from 1, so rows 2 and 0 give "1;3", in line
// order rather than the order of marking. OK with nothing marked is an answer with empty text;
// cancel and Escape give no answer at all.
void tst_frmSplitWindowText::answers_data()
{
    QTest::addColumn<QList<int>>("marked");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<QString>("fields");
    QTest::newRow("ok with nothing marked") << QList<int>{} << "cmdOk" << true << "";
    QTest::newRow("lines 1 and 3, marked in any order") << QList<int>{2, 0} << "cmdOk" << true << "1;3";
    QTest::newRow("the empty word has a line") << QList<int>{1} << "cmdOk" << true << "2";
    QTest::newRow("cancel") << QList<int>{0} << "cmdCancel" << false << "";
    QTest::newRow("escape") << QList<int>{0} << "escape" << false << "";
}

void tst_frmSplitWindowText::answers()
{
    QFETCH(QList<int>, marked);
    QFETCH(QString, button);
    QFETCH(bool, answered);
    QFETCH(QString, fields);
    std::optional<QString> answer;
    QStringList lines;
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<frmSplitWindowText *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        auto *list = dialog->findChild<QListWidget *>(QStringLiteral("lstTokens"));
        for (int i = 0; i < list->count(); ++i)
            lines << list->item(i)->text();
        for (const int line : marked)
            list->item(line)->setSelected(true);
        if (button == QLatin1String("escape"))
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            dialog->findChild<QPushButton *>(button)->click();
    });
    answer = frmSplitWindowText::fncAsk(nullptr, nullptr, QStringLiteral("Jan  de Vries"));
    // The two spaces after Jan enclose an empty word, which keeps its line, so "de" is number 3
    // and not 2.
    QCOMPARE(lines, (QStringList{"Jan", "", "de", "Vries"}));
    QCOMPARE(answer.has_value(), answered);
    if (answered)
        QCOMPARE(*answer, fields);
}

void tst_frmSplitWindowText::theCloseBoxLeavesTheAnswer()
{
    frmSplitWindowText dialog;
    dialog.glbSearchText = QStringLiteral("a b");
    dialog.glbSearchFields = QStringLiteral("2");
    // Queued before exec(), which blocks until the dialog closes.
    QTimer::singleShot(0, &dialog, &QDialog::close);
    dialog.exec();
    QCOMPARE(dialog.glbSearchFields, QStringLiteral("2"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Uitsluiten zoekcriteria"));
}

ARCHIVON_TEST_WIDGETS_MAIN(tst_frmSplitWindowText)
#include "tst_frmSplitWindowText.moc"
