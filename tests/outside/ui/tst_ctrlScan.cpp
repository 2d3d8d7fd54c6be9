/*
 * Scans from a test SANE backend through ctrlScan and checks the image files that land in a
 * temporary queue folder. The backend is set up once, before the first scan, and each test
 * function or data row then gets a fresh settings store and an empty queue. A scanning test saves
 * its device settings, opens the control, calls fncScan and compares the result code, the scanned
 * files and the prompts shown. Writing a page is also tested on its own, with an image made in
 * memory.
 */
#include "ScriptedPrompts.h"
#include "TestMain.h"
#include "UserSettingsStore.h"
#include "ctrlScan.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QListWidget>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// Scans through SANE from the test scanner of tests/support, which the
// test's SANE configuration names as the only backend.
class tst_ctrlScan : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void listsTheDevices();
    void scansAPageIntoTheQueue_data();
    void scansAPageIntoTheQueue();
    void feederScansUntilEmpty();
    void emptyFeederSaysSo();
    void writePageStaysInTheQueue_data();
    void writePageStaysInTheQueue();
    void asksForSettingsFirst();
    void localSettingsAreApart();

private:
    void configure(ctrlScan &scan, const QString &mode);

    // Lives as long as the test object, because SANE_CONFIG_DIR names this folder for the whole
    // run.
    QTemporaryDir m_sane;
    // Declared before m_store, so the store, whose path lies inside this folder, is destroyed
    // first.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<IniUserSettingsStore> m_store;
};

void tst_ctrlScan::initTestCase()
{
    QVERIFY(m_sane.isValid());
    QFile dll(m_sane.filePath(QStringLiteral("dll.conf")));
    QVERIFY(dll.open(QIODevice::WriteOnly));
    // SANE's dll backend reads dll.conf for the names of the backends to load, one on each line.
    dll.write("archivon\n");
    dll.close();
    // Only this folder: no real backend is probed. SANE's loader looks for
    // backends on LD_LIBRARY_PATH before its own folder.
    qputenv("SANE_CONFIG_DIR", QFile::encodeName(m_sane.path()));
    // This takes effect in a running process because SANE's dll backend reads the variable itself.
    // Both variables must be set before the first scanner call, hence here and not in a test.
    qputenv("LD_LIBRARY_PATH", SANE_TEST_BACKEND_DIR);
}

void tst_ctrlScan::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_store = std::make_unique<IniUserSettingsStore>(m_dir->filePath(QStringLiteral("config")));
    // Only the raw pointer is handed over, so m_store must stay alive until cleanup takes it back.
    UserSettingsStore::setInstance(m_store.get());
    // Several tests expect a queue folder that exists and holds nothing at the start.
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("queue")));
}

void tst_ctrlScan::cleanup()
{
    // Runs after a failed test too, so the instance no longer points at the store when the next
    // init replaces m_store.
    UserSettingsStore::setInstance(nullptr);
}

void tst_ctrlScan::configure(ctrlScan &scan, const QString &mode)
{
    // Each caller does this before OpenObject. A test that needs another device saves "Device"
    // again afterwards, and the last value counts.
    QVERIFY(scan.saveSetting(QStringLiteral("Device"), QStringLiteral("archivon:scanner")));
    QVERIFY(scan.saveSetting(QStringLiteral("Resolution"), QStringLiteral("50")));
    QVERIFY(scan.saveSetting(QStringLiteral("Mode"), mode));
    QVERIFY(scan.saveSetting(QStringLiteral("QueueFolder"), m_dir->filePath(QStringLiteral("queue"))));
}

void tst_ctrlScan::listsTheDevices()
{
    QString why;
    const QList<Scanner::Device> devices = Scanner::instance().devices(&why);
    QStringList names;
    for (const Scanner::Device &device : devices)
        names << device.name;
    // The order is compared as well as the names. A mismatch ends the test here, so first() below
    // has an element to return.
    QCOMPARE(names, QStringList({QStringLiteral("archivon:scanner"), QStringLiteral("archivon:empty")}));
    QCOMPARE(devices.first().vendor, QStringLiteral("Archivon"));
}

void tst_ctrlScan::scansAPageIntoTheQueue_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QImage::Format>("format"); // of the page read back from the queue
    QTest::newRow("grey") << "Gray" << QImage::Format_Grayscale8;
    QTest::newRow("colour") << "Color" << QImage::Format_RGB32;
    QTest::newRow("line art") << "Lineart" << QImage::Format_Mono;
}

void tst_ctrlScan::scansAPageIntoTheQueue()
{
    QFETCH(QString, mode);
    QFETCH(QImage::Format, format);

    ScriptedPrompts prompts;
    ctrlScan scan;
    configure(scan, mode);
    QCOMPARE(scan.OpenObject(), 0);
    scan.setFirstOption(false);
    scan.setSecondOption(true);
    scan.setAllowTransportBatches(true);
    scan.findChild<QLineEdit *>(QStringLiteral("txtBatch"))->setText(QStringLiteral("1234 Corr Correspondentie"));
    QSignalSpy scanned(&scan, &ctrlScan::PageScanned);
    QCOMPARE(scan.fncScan(), 0);
    // value(0) gives a default entry when no prompt was shown, so the message can be built from an
    // empty list, where first() could not.
    QVERIFY2(prompts.shown().isEmpty(), qPrintable(prompts.shown().value(0).text));
    QCOMPARE(scanned.size(), 1);
    QCOMPARE(scan.ScannedFiles().size(), 1);
    const QString file = scan.ScannedFiles().first();
    // The text typed in txtBatch becomes the name of a folder inside the queue.
    QCOMPARE(QFileInfo(file).absolutePath(), m_dir->filePath(QStringLiteral("queue/1234 Corr Correspondentie")));
    QImageReader reader(file);
    const QImage page = reader.read();
    QVERIFY2(!page.isNull(), qPrintable(reader.errorString()));
    // The test scanner's page is 2 by 3 inches, at the 50 dpi asked for.
    QCOMPARE(page.size(), QSize(100, 150));
    QCOMPARE(page.format(), format);
    // The resolution must survive in the file: 50 dots per inch over 0.0254 metre is 1968.5,
    // rounded to 1969 dots per metre.
    QCOMPARE(page.dotsPerMeterX(), qRound(50 / 0.0254));
    // Nothing half-written is left for the queue to take in.
    QCOMPARE(QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    QCOMPARE(scan.findChild<QListWidget *>(QStringLiteral("lstPages"))->count(), 1);
    // The batch is the user's for the next scan.
    QCOMPARE(scan.setting(QStringLiteral("Batch"), QString()), QStringLiteral("1234 Corr Correspondentie"));
}

void tst_ctrlScan::feederScansUntilEmpty()
{
    ScriptedPrompts prompts;
    ctrlScan scan;
    configure(scan, QStringLiteral("Gray"));
    QCOMPARE(scan.OpenObject(), 0);
    // With this option on, one fncScan goes on until the feeder is empty; with it off, the test
    // above gets a single page.
    scan.setFirstOption(true);
    scan.setAllowTransportBatches(false);
    // Running out of paper after at least one page is the normal end: result 0 and no prompt. Only
    // a feeder that is empty from the start is an error, as emptyFeederSaysSo checks.
    QCOMPARE(scan.fncScan(), 0);
    QVERIFY2(prompts.shown().isEmpty(), qPrintable(prompts.shown().value(0).text));
    // The test scanner's feeder holds three pages; without a batch right
    // they go to the batch set.
    QCOMPARE(scan.ScannedFiles().size(), 3);
    // A set drops duplicates, so three entries mean that no page took the name of another.
    QCOMPARE(QSet<QString>(scan.ScannedFiles().cbegin(), scan.ScannedFiles().cend()).size(), 3);
    QCOMPARE(QFileInfo(scan.ScannedFiles().first()).dir().dirName(), QStringLiteral("Scans"));
    QCOMPARE(scan.findChild<QListWidget *>(QStringLiteral("lstPages"))->count(), 3);
}

void tst_ctrlScan::emptyFeederSaysSo()
{
    ScriptedPrompts prompts;
    ctrlScan scan;
    configure(scan, QStringLiteral("Gray"));
    QVERIFY(scan.saveSetting(QStringLiteral("Device"), QStringLiteral("archivon:empty")));
    QCOMPARE(scan.OpenObject(), 0);
    scan.setFirstOption(true);
    QVERIFY(scan.fncScan() != 0);
    QCOMPARE(prompts.shown().size(), 1);
    QVERIFY2(prompts.shown().first().text.contains(QStringLiteral("Er ligt geen papier in de scanner.")),
             qPrintable(prompts.shown().first().text));
    QVERIFY(scan.ScannedFiles().isEmpty());
    // Folders and hidden files are listed too, so a failed scan may not leave even an empty batch
    // folder.
    QVERIFY(QDir(m_dir->filePath(QStringLiteral("queue")))
                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                .isEmpty());
}

void tst_ctrlScan::writePageStaysInTheQueue_data()
{
    QTest::addColumn<QString>("batch");
    QTest::addColumn<QString>("folder"); // empty: refused

    QTest::newRow("plain name") << "Batch 1" << "Batch 1";
    QTest::newRow("parent folder refused") << ".." << "";
    QTest::newRow("empty refused") << "  " << "";
    // A leading dot and each slash become an underscore: in "../elders" the first dot and the
    // slash change and the second dot stays, which gives "_._elders".
    QTest::newRow("a path stays one folder") << "../elders" << "_._elders";
    QTest::newRow("absolute path stays one folder") << "/tmp/x" << "_tmp_x";
    QTest::newRow("hidden name made visible") << ".verborgen" << "_verborgen";
}

void tst_ctrlScan::writePageStaysInTheQueue()
{
    QFETCH(QString, batch);
    QFETCH(QString, folder);

    QImage image(20, 10, QImage::Format_Grayscale8);
    image.fill(128);
    const QString queue = m_dir->filePath(QStringLiteral("queue"));
    QString file;
    const DbError result = ctrlScan::fncWritePage(image, queue, batch, file);
    if (folder.isEmpty()) {
        QVERIFY(result.isError());
        QVERIFY(!result.description.isEmpty());
        // A refused batch leaves the file argument empty, and the queue must not have gained a
        // folder.
        QVERIFY(file.isEmpty());
        QVERIFY(QDir(queue).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
        return;
    }
    QCOMPARE(result.number, 0);
    QCOMPARE(QFileInfo(file).absolutePath(), QDir(queue).filePath(folder));

    // A second page of the same moment gets a name of its own.
    QString second;
    // Same image, same batch, directly after the first: the name must differ even when the clock
    // has not moved on.
    QCOMPARE(ctrlScan::fncWritePage(image, queue, batch, second).number, 0);
    QVERIFY(second != file);
}

void tst_ctrlScan::asksForSettingsFirst()
{
    ScriptedPrompts prompts;
    ctrlScan scan;
    QCOMPARE(scan.OpenObject(), 0);
    bool settingsShown = false;
    // Must be queued before fncScan, which returns only after the settings dialog is closed. The
    // timer fires in the event loop that runs meanwhile, finds the dialog and rejects it, and
    // fncScan then reports failure.
    QTimer::singleShot(0, this, [&] {
        auto *dialog = scan.findChild<QDialog *>(QStringLiteral("frmScanSettings"));
        settingsShown = dialog != nullptr;
        if (dialog)
            dialog->reject();
    });
    QVERIFY(scan.fncScan() != 0);
    QCOMPARE(prompts.shown().size(), 1);
    QVERIFY(settingsShown);
    QVERIFY(scan.ScannedFiles().isEmpty());
}

void tst_ctrlScan::localSettingsAreApart()
{
    ctrlScan scan;
    QCOMPARE(scan.settingsSection(), QStringLiteral("Scan"));
    scan.setAlternateScanSetting(QStringLiteral("Local"));
    QCOMPARE(scan.settingsSection(), QStringLiteral("ScanLocal"));
    QVERIFY(scan.saveSetting(QStringLiteral("Device"), QStringLiteral("archivon:empty")));
    scan.setAlternateScanSetting(QString());
    // The device was saved under "ScanLocal", so the section "Scan" has none and the given default
    // comes back.
    QCOMPARE(scan.setting(QStringLiteral("Device"), QString()), QString());
}

ARCHIVON_TEST_WIDGETS_MAIN(tst_ctrlScan)
#include "tst_ctrlScan.moc"
