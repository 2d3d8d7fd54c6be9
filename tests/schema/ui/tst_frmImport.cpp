#include "ImportOffice.h"
#include "SchemaFixture.h"
#include "ScriptedPrompts.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "clsTranslate.h"
#include "frmImport.h"

#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// The import window, offscreen: it starts by itself, answers while it
// copies, and cannot be closed before it is done.
class tst_frmImport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void runsByItselfAndClosesWhenDone();
    void cancelCopiesNothingAndLeavesTheBarStill();
};

void tst_frmImport::runsByItselfAndClosesWhenDone()
{
    ARCHIVON_TEST_DATABASE(db);
    QString why;
    QVERIFY2(bringToCurrentSchema(db->connection(), &why), qPrintable(why));
    QTemporaryDir dir;
    const DbConnection from = importoffice::make(dir.filePath(QStringLiteral("source.db")), &why);
    QVERIFY2(!from.isNull(), qPrintable(why));
    ScriptedPrompts prompts;
    clsTranslate translate;
    translate.setDbConnection(db->connection());
    translate.setLanguage(clsTranslate::English);
    QCOMPARE(translate.Load(), 0);

    frmImport window(prompts);
    window.setTranslate(&translate);
    window.setConnections(from, db->connection());
    QCOMPARE(window.windowTitle(), translate.GetText(QStringLiteral("Importeren")));
    QVERIFY(!(window.windowFlags() & Qt::WindowCloseButtonHint));
    auto *close = window.findChild<QPushButton *>(QStringLiteral("cmdClose"));
    QCOMPARE(close->text(), translate.GetText(QStringLiteral("Sluiten")));
    QVERIFY(!close->isEnabled());
    // While it copies, every way out is refused and the window is redrawn.
    int refusedWhileRunning = 0;
    window.Run().setPrepare([&](DatabaseImport &import) {
        import.setUnitLimits(1, 60000);
    });
    QTimer probe;
    probe.setInterval(0);
    QObject::connect(&probe, &QTimer::timeout, &window, [&] {
        if (!window.Run().isRunning())
            return;
        window.reject();
        QTest::keyClick(&window, Qt::Key_Escape);
        if (window.isVisible() && !close->isEnabled())
            ++refusedWhileRunning;
    });
    probe.start();
    prompts.answerNext(prompt::Yes);
    window.show();
    QTRY_VERIFY_WITH_TIMEOUT(close->isEnabled(), 60000);
    probe.stop();
    QVERIFY(refusedWhileRunning > 0);
    QVERIFY(window.isVisible());
    // A line per table, and last that the document files stayed behind.
    QCOMPARE(window.findChild<QListWidget *>(QStringLiteral("lstOutput"))->count(), 17);
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("lblText"))->text(),
             translate.GetText(QStringLiteral("Importeren gereed.")));
    QTest::mouseClick(close, Qt::LeftButton);
    QVERIFY(!window.isVisible());
}

void tst_frmImport::cancelCopiesNothingAndLeavesTheBarStill()
{
    ARCHIVON_TEST_DATABASE(db);
    QString why;
    QVERIFY2(bringToCurrentSchema(db->connection(), &why), qPrintable(why));
    QTemporaryDir dir;
    const DbConnection from = importoffice::make(dir.filePath(QStringLiteral("source.db")), &why);
    QVERIFY2(!from.isNull(), qPrintable(why));
    ScriptedPrompts prompts;
    frmImport window(prompts);
    window.setConnections(from, db->connection());
    auto *bar = window.findChild<QProgressBar *>(QStringLiteral("prgBar"));
    // An empty range would show the bar busy while nothing runs.
    QVERIFY(bar->maximum() > 0);
    prompts.answerNext(prompt::Cancel);
    window.show();
    auto *close = window.findChild<QPushButton *>(QStringLiteral("cmdClose"));
    QTRY_VERIFY(close->isEnabled());
    QCOMPARE(window.findChild<QListWidget *>(QStringLiteral("lstOutput"))->count(), 0);
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), 0);
}

ARCHIVON_TEST_WIDGETS_MAIN(tst_frmImport)
#include "tst_frmImport.moc"
