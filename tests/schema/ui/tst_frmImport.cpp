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
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// The import window, offscreen: it starts by itself, answers while it
// copies, and cannot be closed before it is done.
class tst_frmImport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void runsByItselfAndClosesWhenDone();
    void cancelCopiesNothingAndLeavesTheBarStill();
    void widensAndItsLinesWrap_data();
    void widensAndItsLinesWrap();

private:
    // The database worked on, and an office in a file of its own to import.
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<QTemporaryDir> m_dir;
    DbConnection m_from;
};

void tst_frmImport::init()
{
    ARCHIVON_TEST_DATABASE(db);
    QString why;
    QVERIFY2(bringToCurrentSchema(db->connection(), &why), qPrintable(why));
    m_db = std::move(db);
    m_dir = std::make_unique<QTemporaryDir>();
    m_from = importoffice::make(m_dir->filePath(QStringLiteral("source.db")), &why);
    QVERIFY2(!m_from.isNull(), qPrintable(why));
}

void tst_frmImport::cleanup()
{
    m_from = DbConnection();
    m_db.reset();
    m_dir.reset();
}

void tst_frmImport::runsByItselfAndClosesWhenDone()
{
    const DbConnection from = m_from;
    const DbConnection to = m_db->connection();
    ScriptedPrompts prompts;
    clsTranslate translate;
    translate.setDbConnection(to);
    translate.setLanguage(clsTranslate::English);
    QCOMPARE(translate.Load(), 0);

    frmImport window(prompts);
    window.setTranslate(&translate);
    window.setConnections(from, to);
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
    // A line per table, one that names the source's own settings left out,
    // and last that the document files stayed behind.
    QCOMPARE(window.findChild<QListWidget *>(QStringLiteral("lstOutput"))->count(), 18);
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("lblText"))->text(),
             translate.GetText(QStringLiteral("Importeren gereed.")));
    QTest::mouseClick(close, Qt::LeftButton);
    QVERIFY(!window.isVisible());
}

void tst_frmImport::cancelCopiesNothingAndLeavesTheBarStill()
{
    const DbConnection from = m_from;
    const DbConnection to = m_db->connection();
    ScriptedPrompts prompts;
    frmImport window(prompts);
    window.setConnections(from, to);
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

void tst_frmImport::widensAndItsLinesWrap_data()
{
    QTest::addColumn<int>("language");
    QTest::newRow("Dutch") << int(clsTranslate::Dutch);
    QTest::newRow("English") << int(clsTranslate::English);
}

void tst_frmImport::widensAndItsLinesWrap()
{
    // A source whose document folder has a long name: the line that says
    // the files stay there is longer than the window is wide.
    QFETCH(int, language);
    const DbConnection from = m_from;
    const DbConnection to = m_db->connection();
    QVERIFY(!dbExecute(from, QStringLiteral("update tblSettings set Value = ? where Section = 'Storage' and SKey = "
                                            "'DocumentPath'"),
                       {QStringLiteral("/srv/kantoor/archief/documenten van de afdeling klantenservice/2024")})
                 .isError());
    ScriptedPrompts prompts;
    clsTranslate translate;
    translate.setDbConnection(to);
    translate.setLanguage(language);
    QCOMPARE(translate.Load(), 0);
    frmImport window(prompts);
    window.setTranslate(&translate);
    window.setConnections(from, to);
    prompts.answerNext(prompt::Yes);
    window.show();
    auto *close = window.findChild<QPushButton *>(QStringLiteral("cmdClose"));
    QTRY_VERIFY_WITH_TIMEOUT(close->isEnabled(), 60000);

    // It may be made wider than it opens, and as narrow as it was.
    QVERIFY(window.maximumWidth() > window.width());
    auto *list = window.findChild<QListWidget *>(QStringLiteral("lstOutput"));
    auto *label = window.findChild<QLabel *>(QStringLiteral("lblText"));
    for (const int width : {window.minimumWidth(), window.width() * 2}) {
        window.resize(width, window.height());
        QTRY_COMPARE(window.width(), width);
        QCoreApplication::processEvents();
        // Every line shows whole: wrapped within the list's width.
        const int room = list->viewport()->width();
        // The item's own margin on either side of its text.
        const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
        for (int i = 0; i < list->count(); ++i) {
            QListWidgetItem *item = list->item(i);
            const QRect shown = list->visualItemRect(item);
            const QRect needed = list->fontMetrics().boundingRect(QRect(0, 0, shown.width() - 2 * margin, 100000),
                                                                  Qt::TextWordWrap, item->text());
            QVERIFY2(shown.width() <= room && shown.height() >= needed.height(),
                     qPrintable(QStringLiteral("%1 wide, line %2 shown %3x%4 of %5x%6: %7")
                                    .arg(width).arg(i).arg(shown.width()).arg(shown.height())
                                    .arg(needed.width()).arg(needed.height()).arg(item->text())));
        }
        QVERIFY(label->wordWrap() && label->height() >= label->heightForWidth(label->width()));
    }
    // The last line names the folder in full.
    QVERIFY(list->item(list->count() - 1)->text().endsWith(QLatin1String("klantenservice/2024")));
}

ARCHIVON_TEST_WIDGETS_MAIN(tst_frmImport)
#include "tst_frmImport.moc"
