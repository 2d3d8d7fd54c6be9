#include "CommandIntake.h"
#include "Companions.h"
#include "FakeNetworkDrive.h"
#include "FakeWindowSystem.h"
#include "FileHandling.h"
#include "PrivateRuntimeFolder.h"
#include "RecordingHost.h"
#include "ScriptedPrompts.h"
#include "ShutDown.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "WaitingDocuments.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class tst_ShutDown : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void unload_data();
    void unload();
    void waitingDocumentsOutsideTheTempFolderStay();
    void sessionEndAsksNothingAndLosesNothing();
    void terminateEmptiesOnlyTheTempFolder();
    void companionsStartedHereAreStoppedHere();

private:
    std::unique_ptr<PrivateRuntimeFolder> m_dir;
    QString m_temp;
};

void tst_ShutDown::init()
{
    m_dir.reset(); // the one before gives its folder back first
    m_dir = std::make_unique<PrivateRuntimeFolder>();
    QVERIFY(m_dir->isValid());
    QCOMPARE(FileHandling::fncGetTempPath(m_temp), 0);
}

void tst_ShutDown::unload_data()
{
    QTest::addColumn<int>("openDossiers");
    QTest::addColumn<bool>("waiting");
    QTest::addColumn<bool>("copyList");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<int>("questions");
    QTest::addColumn<QStringList>("calls");

    const QStringList released = {"releaseSharedWindows"};
    QTest::newRow("nothing open") << 0 << false << false << QList<int>{} << true << 0 << released;
    QTest::newRow("dossiers open: told, nothing more") << 2 << true << true << QList<int>{} << false << 1
                                                       << QStringList();
    QTest::newRow("waiting documents: Yes keeps the window") << 0 << true << false << QList<int>{prompt::Yes} << false
                                                             << 1 << QStringList();
    QTest::newRow("waiting documents: No goes on to the copy list")
        << 0 << true << true << QList<int>{prompt::No, prompt::Cancel} << false << 2 << QStringList();
    QTest::newRow("copy now") << 0 << false << true << QList<int>{prompt::Yes} << true << 1
                              << QStringList{"fncCopyDossiersToLocal", "releaseSharedWindows"};
    QTest::newRow("copy list: cancel") << 0 << false << true << QList<int>{prompt::Cancel} << false << 1
                                       << QStringList();
    QTest::newRow("copy list: not now, keep the list")
        << 0 << false << true << QList<int>{prompt::No, prompt::Yes} << true << 2
        << QStringList{"fncSaveCopyList", "releaseCopyList", "releaseSharedWindows"};
    QTest::newRow("copy list: not now, drop the list") << 0 << false << true << QList<int>{prompt::No, prompt::No}
                                                       << true << 2
                                                       << QStringList{"releaseCopyList", "fncSaveCopyList",
                                                                      "releaseSharedWindows"};
    QTest::newRow("copy list: not now, then cancel: the list stays")
        << 0 << false << true << QList<int>{prompt::No, prompt::Cancel} << false << 2 << QStringList();
}

void tst_ShutDown::unload()
{
    QFETCH(int, openDossiers);
    QFETCH(bool, waiting);
    QFETCH(bool, copyList);
    QFETCH(QList<int>, answers);
    QFETCH(bool, closes);
    QFETCH(int, questions);
    QFETCH(QStringList, calls);

    ScriptedPrompts prompts;
    for (int answer : answers)
        prompts.answerNext(answer);
    RecordingHost host;
    host.openDossiers = openDossiers;
    host.dossiersToCopy = copyList;
    MainState state;
    const QString waitingFile = m_temp + QStringLiteral("scan.pdf");
    if (waiting) {
        QVERIFY(writeTestFile(waitingFile));
        state.glbDocumentsWaiting = true;
        state.glbWaitingFiles = {waitingFile};
    }
    QString why;
    state.glbConnection = DbConnection::openSqlite(m_dir->filePath(QStringLiteral("db.sqlite")), &why, {.createIfMissing = true});
    state.glbTranslate = std::make_unique<clsTranslate>();
    FakeNetworkDrive network;
    DocumentShare share(state, prompts, network);
    ShutDown shutDown(state, host, share, prompts);

    QCOMPARE(shutDown.Form_Unload(), closes);
    QCOMPARE(prompts.shown().size(), questions);
    QCOMPARE(host.calls, calls);
    QCOMPARE(state.glbConnection.isOpen(), !closes);
    QCOMPARE(bool(state.glbTranslate), !closes);
    // Yes to the waiting documents keeps them; No deletes them.
    const bool discarded = waiting && answers.value(0) == prompt::No;
    QCOMPARE(state.glbDocumentsWaiting, waiting && !discarded);
    if (waiting)
        QCOMPARE(QFile::exists(waitingFile), !discarded);
    QCOMPARE(host.dossiersToCopy, copyList && !calls.contains(QStringLiteral("releaseCopyList")));
}

void tst_ShutDown::waitingDocumentsOutsideTheTempFolderStay()
{
    ScriptedPrompts prompts;
    prompts.answerNext(prompt::No);
    QTemporaryDir elsewhere;
    const QString mine = m_temp + QStringLiteral("copy.doc");
    const QString theirs = elsewhere.filePath(QStringLiteral("report.doc"));
    const QString linked = m_temp + QStringLiteral("link.doc");
    QVERIFY(writeTestFile(mine));
    QVERIFY(writeTestFile(theirs));
    QVERIFY(QFile::link(theirs, linked));
    RecordingHost host;
    MainState state;
    state.glbDocumentsWaiting = true;
    state.glbWaitingFiles = {mine, theirs, m_temp + QStringLiteral("../escape.doc"), linked};
    state.glbWaitingDescription = QStringLiteral("scan");
    state.glbWaitingRename = true;
    FakeNetworkDrive network;
    DocumentShare share(state, prompts, network);
    ShutDown shutDown(state, host, share, prompts);

    QVERIFY(shutDown.Form_Unload());
    QVERIFY(!QFile::exists(mine));
    QVERIFY(QFile::exists(theirs));
    QVERIFY(state.glbWaitingFiles.isEmpty());
    QVERIFY(state.glbWaitingDescription.isEmpty());
    QVERIFY(!state.glbWaitingRename);
}

// The end of the session asks nothing, for nobody is there to answer:
// the documents that wait stay where they are (the log names them, and
// the terminate leaves them in the temporary folder), and the dossiers
// marked for the local copy stay marked.
void tst_ShutDown::sessionEndAsksNothingAndLosesNothing()
{
    const QString waiting = m_temp + QStringLiteral("Offerte.eml");
    const QString other = m_temp + QStringLiteral("done.edf");
    QVERIFY(writeTestFile(waiting) && writeTestFile(other));
    ScriptedPrompts prompts;
    RecordingHost host;
    host.dossiersToCopy = true;
    MainState state;
    WaitingDocuments::fncAdd(state, {waiting});
    FakeNetworkDrive network;
    DocumentShare share(state, prompts, network);
    ShutDown shutDown(state, host, share, prompts);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(waiting)));
    QVERIFY(shutDown.Form_Unload(true));
    QCOMPARE(prompts.shown().size(), 0);
    QCOMPARE(host.calls, QStringList{"releaseSharedWindows"});
    QVERIFY(host.dossiersToCopy);
    shutDown.Form_Terminate();
    QVERIFY(QFile::exists(waiting));
    QVERIFY(!QFile::exists(other));
}

void tst_ShutDown::terminateEmptiesOnlyTheTempFolder()
{
    QVERIFY(writeTestFile(m_temp + QStringLiteral("a.tmp")));
    QVERIFY(writeTestFile(m_temp + QStringLiteral(".hidden")));
    QVERIFY(QDir(m_temp).mkdir(QStringLiteral("keep")));
    QVERIFY(writeTestFile(m_temp + QStringLiteral("keep/b.tmp")));
    QTemporaryDir elsewhere;
    QVERIFY(writeTestFile(elsewhere.filePath(QStringLiteral("outside.txt"))));
    QVERIFY(QFile::link(elsewhere.filePath(QStringLiteral("outside.txt")), m_temp + QStringLiteral("link")));

    RecordingHost host;
    MainState state;
    FakeNetworkDrive network;
    ScriptedPrompts prompts;
    DocumentShare share(state, prompts, network);
    CommandIntake intake;
    ShutDown shutDown(state, host, share, prompts, &intake);
    shutDown.Form_Terminate();

    QCOMPARE(QDir(m_temp).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{"keep"});
    QVERIFY(QFile::exists(m_temp + QStringLiteral("keep/b.tmp")));
    QVERIFY(QFile::exists(elsewhere.filePath(QStringLiteral("outside.txt"))));
}

void tst_ShutDown::companionsStartedHereAreStoppedHere()
{
    QTemporaryDir folder;
    const QString program = folder.filePath(QStringLiteral("ClickYes"));
    {
        QFile script(program);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nexec sleep 60\n");
    }
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    FakeWindowSystem windows;
    {
        Companions companions(folder.path(), &windows);
        companions.startAll();
        // The Outlook monitor is not installed: only ClickYes starts.
        QCOMPARE(companions.started(), QStringList{"ClickYes"});
        companions.stopStarted();
        QVERIFY(companions.started().isEmpty());
    }
    // Running already (somebody else started it): neither started nor stopped.
    windows.windows = {{1, QStringLiteral("ClickYes 2.0"), QString(), false}};
    Companions companions(folder.path(), &windows);
    companions.startAll();
    QVERIFY(companions.started().isEmpty());
}

ARCHIVON_TEST_GUILESS_MAIN(tst_ShutDown)
#include "tst_ShutDown.moc"
