/*
 * Checks the dialog that asks before which tab a moved tab should go. Each data row fills it with
 * four tabs, picks a list row, finishes by button or double-click, and compares the position the
 * dialog reports.
 */
#include "TestMain.h"
#include "frmMoveTab.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>

class tst_frmMoveTab : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void chosenPosition_data();
    void chosenPosition();
};

// The answer counts from 1, so row 0 gives 1 and row 2 gives 3. That keeps 0 free to mean
// cancelled. Row 4 is the extra line behind the four tabs and gives 5, one past the last tab.
void tst_frmMoveTab::chosenPosition_data()
{
    QTest::addColumn<int>("row");      // list row chosen
    QTest::addColumn<QString>("how");  // "ok", "double-click" or "cancel"
    QTest::addColumn<int>("before");
    QTest::newRow("first tab") << 0 << "ok" << 1;
    QTest::newRow("to the end") << 4 << "ok" << 5;
    QTest::newRow("double-click") << 2 << "double-click" << 3;
    QTest::newRow("cancel") << 2 << "cancel" << 0;
}

void tst_frmMoveTab::chosenPosition()
{
    QFETCH(int, row);
    QFETCH(QString, how);
    QFETCH(int, before);
    QList<clsDossierTab> tabs;
    for (const char *name : {"A", "B", "C", "D"}) {
        clsDossierTab tab;
        tab.setTabDescription(QLatin1String(name));
        tabs << tab;
    }
    frmMoveTab dialog;
    dialog.setTabs(tabs);
    // The tabs must be handed over before this call, which builds the list from them. Afterwards
    // the dialog no longer holds them, as the empty Tabs() shows.
    QCOMPARE(dialog.fncInitialize(), 0);
    QVERIFY(dialog.Tabs().isEmpty());
    QCOMPARE(dialog.findChild<QListWidget *>(QStringLiteral("lstTabs"))->count(), 5);
    QCOMPARE(dialog.findChild<QListWidget *>(QStringLiteral("lstTabs"))->item(4)->text(),
             QStringLiteral("(naar einde gaan)"));
    QCOMPARE(dialog.findChild<QListWidget *>(QStringLiteral("lstTabs"))->currentRow(), 0);

    dialog.findChild<QListWidget *>(QStringLiteral("lstTabs"))->setCurrentRow(row);
    // The double-click is raised by emitting the list's own signal with the chosen item, so no
    // mouse position has to be worked out for a dialog that is not on screen.
    if (how == QLatin1String("ok"))
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("cmdOk")), Qt::LeftButton);
    else if (how == QLatin1String("cancel"))
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("cmdCancel")), Qt::LeftButton);
    else
        Q_EMIT dialog.findChild<QListWidget *>(QStringLiteral("lstTabs"))
            ->itemDoubleClicked(dialog.findChild<QListWidget *>(QStringLiteral("lstTabs"))->item(row));
    // In the cancel case row 2 is still selected, yet the answer must be 0 and not 3.
    QCOMPARE(dialog.BeforeIndex(), before);
}

ARCHIVON_TEST_WIDGETS_MAIN(tst_frmMoveTab)
#include "tst_frmMoveTab.moc"
