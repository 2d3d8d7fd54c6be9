#include "ArchivonDocs.h"
#include "CommandInterpreter.h"
#include "DocChain.h"
#include "DocumentFixtures.h"
#include "FakeProcessRunner.h"
#include "ScriptedPrompts.h"
#include "SearchOffice.h"
#include "TestMain.h"
#include "ViewerAdapter.h"
#include "ctlViewer.h"
#include "frmViewer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The command reaches no other window here.
class NoTarget final : public CommandTarget {
public:
    qint32 fncOpenDossier(qint32, const QString &, const QString &, const QString &) override { return 0; }
    void fncOpenTypeSearch(const QString &, const QString &, bool) override { }
    void openPostboxes() override { }
    void mnuOpenDossier() override { }
};

} // namespace

// The stored documents that commands open, in the real viewer window: a
// scan shows its pages, another type goes to the desktop's program, each
// document gets a window of its own that stays until the user closes it,
// and a window nobody sees any more is let go, at shut-down too.
class tst_ViewerAdapter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void documentsOfCommands();

private:
    bool openDocument(qint32 docId);

    SearchOffice m_office;
    QTemporaryDir m_files;
    qint32 m_scan = 0;
    qint32 m_pdf = 0;
    std::unique_ptr<MainState> m_state;
    NoTarget m_target;
    WindowFactories m_factories;
    SharedWindowSet m_windows;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    std::unique_ptr<CommandInterpreter> m_interpreter;
};

void tst_ViewerAdapter::initTestCase()
{
    QString why;
    QVERIFY2(m_office.open(&why), qPrintable(why));
    const DbConnection connection = m_office.connection();
    // Rows copied from another database: the command names the DocId,
    // which differs from the key.
    DocChain chain(connection, 500, 1);
    m_scan = chain.addDocument(QStringLiteral("tif"), 20050305, QStringLiteral("Scan"));
    m_pdf = chain.addDocument(QStringLiteral("pdf"), 20050305, QStringLiteral("Offerte"));
    QVERIFY2(chain.ok(), qPrintable(chain.error()));
    QVERIFY(DocumentFixtures::writeTiff(
        ArchivonDocs::fncBuildDocumentFileName(m_scan, QStringLiteral("tif"), QStringLiteral("20050305"), connection, QString()),
        3));
    QFile pdf(ArchivonDocs::fncBuildDocumentFileName(m_pdf, QStringLiteral("pdf"), QStringLiteral("20050305"), connection,
                                                     QString()));
    QVERIFY(pdf.open(QIODevice::WriteOnly));
    pdf.write("%PDF-1.4\n");

    m_state = std::make_unique<MainState>();
    m_state->glbConnection = connection;
    m_factories.viewer = [] { return std::make_unique<ViewerAdapter>(); };
    m_prompts = std::make_unique<ScriptedPrompts>();
    m_interpreter = std::make_unique<CommandInterpreter>(*m_state, m_target, m_factories, m_windows, *m_prompts);
}

bool tst_ViewerAdapter::openDocument(qint32 docId)
{
    QFile file(m_files.filePath(QStringLiteral("document.edf")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write("Command=OpenDocument\r\nItemId=" + QByteArray::number(docId) + "\r\n");
    file.close();
    m_interpreter->fncHandleInputString(QStringLiteral("open=") + file.fileName());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return true;
}

void tst_ViewerAdapter::documentsOfCommands()
{
    FakeProcessRunner runner;
    runner.addProgram(QStringLiteral("xdg-open"));
    ProcessRunner::setInstance(&runner);

    // A scan shows in its window, found by its DocId.
    QVERIFY(openDocument(m_scan));
    QVERIFY2(m_prompts->shown().isEmpty(), qPrintable(m_prompts->shown().value(0).text));
    auto *adapter = dynamic_cast<ViewerAdapter *>(m_windows.glbViewer.get());
    QVERIFY(adapter && adapter->form());
    QPointer<frmViewer> scan = adapter->form();
    QVERIFY(scan->isVisible());
    QVERIFY(!scan->AllowMultipleDocScroll());
    QCOMPARE(scan->findChild<ctlViewer *>(QStringLiteral("ctlViewer"))->pageCount(), 3);
    QCOMPARE(scan->windowTitle(), QStringLiteral("Document: Scan"));

    // A PDF goes to the desktop's program: its window, never shown, is
    // let go at once, and the scan's window stays open.
    QVERIFY(openDocument(m_pdf));
    QCOMPARE(runner.started().size(), 1);
    QCOMPARE(runner.started().first().program, FakeProcessRunner::pathOf(QStringLiteral("xdg-open")));
    QVERIFY(!scan.isNull() && scan->isVisible());
    adapter = dynamic_cast<ViewerAdapter *>(m_windows.glbViewer.get());
    QVERIFY(adapter && !adapter->form());

    // Another scan gets a window of its own beside the first.
    QVERIFY(openDocument(m_scan));
    adapter = dynamic_cast<ViewerAdapter *>(m_windows.glbViewer.get());
    QVERIFY(adapter && adapter->form());
    QPointer<frmViewer> second = adapter->form();
    QVERIFY(second != scan);
    QVERIFY(!scan.isNull() && scan->isVisible());

    // The user closes a window: it goes, and the other stays.
    scan->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(scan.isNull());
    QVERIFY(!second.isNull() && second->isVisible());

    // Shut-down closes what is left, the earlier windows too.
    QVERIFY(openDocument(m_scan));
    adapter = dynamic_cast<ViewerAdapter *>(m_windows.glbViewer.get());
    QVERIFY(adapter && adapter->form());
    QSignalSpy lastUnloaded(adapter->form(), &frmViewer::EvUnload);
    QSignalSpy secondUnloaded(second.data(), &frmViewer::EvUnload);
    m_windows.glbViewer.reset();
    m_windows.glbEarlierViewers.clear();
    QCOMPARE(lastUnloaded.count(), 1);
    QCOMPARE(secondUnloaded.count(), 1);
    QVERIFY(second.isNull());
    ProcessRunner::setInstance(nullptr);
}

ARCHIVON_TEST_WIDGETS_MAIN(tst_ViewerAdapter)
#include "tst_ViewerAdapter.moc"
