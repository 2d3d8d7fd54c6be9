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
#include "clsTranslate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

class tst_ShutDown : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void unload_data();
    void unload();
    void waitingDocumentsOutsideTheTempFolderStay();
    void sessionEndAsksNothingAndLosesNothing();
    void keptDocumentsWaitUntilStoredOrLetGo();
    void waitingDocumentsOutliveEveryEnd_data();
    void waitingDocumentsOutliveEveryEnd();
    void craftedKeptListIsRefused_data();
    void craftedKeptListIsRefused();
    void unreadableListIsKept_data();
    void unreadableListIsKept();
    void listLinesAreTakenInOneForm();
    void listedDocumentsPassTheHandOverChecks();
    void endAsksAboutTheOnlyCopies_data();
    void endAsksAboutTheOnlyCopies();
    void terminateEmptiesOnlyTheTempFolder();
    void companionsStartedHereAreStoppedHere();

private:
    // The list beside the waiting folder, and that folder.
    static QString listPath();
    static QString waitingFolder();

    std::unique_ptr<PrivateRuntimeFolder> m_dir;
    QString m_temp;
};

QString tst_ShutDown::waitingFolder()
{
    QString folder;
    if (FileHandling::fncGetWaitingPath(folder) != 0)
        return {};
    return QFileInfo(folder).canonicalFilePath();
}

QString tst_ShutDown::listPath()
{
    return QFileInfo(waitingFolder()).path() + QStringLiteral("/waiting-documents");
}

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
    // The waiting file is the program's own copy: Yes keeps the window,
    // No keeps the copy waiting for the next start. Neither deletes it.
    QCOMPARE(state.glbDocumentsWaiting, waiting);
    if (waiting)
        QVERIFY(QFile::exists(waitingFile));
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

    // No lets go of the documents elsewhere, where they stay; the
    // program's own copy keeps waiting for the next start.
    QVERIFY(shutDown.Form_Unload());
    QVERIFY(QFile::exists(mine));
    QVERIFY(QFile::exists(theirs));
    QCOMPARE(state.glbWaitingFiles, QStringList{mine});
    QVERIFY(state.glbDocumentsWaiting);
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

// What waited when the session ended waits again after the next start,
// and nothing deletes it on the way: not a start that ends before it takes
// the list, not a second end of the session. Only a dossier that stores
// it, or the person at a close, lets it go.
void tst_ShutDown::keptDocumentsWaitUntilStoredOrLetGo()
{
    // The runtime folder may lie in the home: the list's hidden name there
    // is the program's own.
    const QByteArray home = qgetenv("HOME");
    const auto restore = qScopeGuard([&home] { qputenv("HOME", home); });
    qputenv("HOME", QFile::encodeName(m_dir->path()));
    const QString mail = QFileInfo(m_temp).canonicalFilePath() + QStringLiteral("/Offerte.eml");
    QTemporaryDir elsewhere;
    const QString theirs = elsewhere.filePath(QStringLiteral("brief.pdf"));
    QVERIFY(writeTestFile(mail) && writeTestFile(theirs));
    ScriptedPrompts prompts;
    RecordingHost host;
    FakeNetworkDrive network;
    const auto end = [&](MainState &state, bool sessionEnds) {
        DocumentShare share(state, prompts, network);
        ShutDown shutDown(state, host, share, prompts);
        if (!sessionEnds) {
            shutDown.endCleanly(); // a start-up that did not finish
            return;
        }
        QVERIFY(shutDown.Form_Unload(true));
        shutDown.Form_Terminate();
    };
    const auto left = [this] {
        return QDir(m_temp).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };

    MainState first;
    WaitingDocuments::fncAdd(first, {mail, theirs});
    end(first, true);
    QCOMPARE(left(), QStringList{"Offerte.eml"});

    MainState failedStart;
    end(failedStart, false);
    QCOMPARE(left(), QStringList{"Offerte.eml"});

    // Both wait again, the copy and the document that lies elsewhere, and
    // go on waiting at every start until something lets them go.
    MainState second;
    QCOMPARE(WaitingDocuments::fncTakeKept(second), (QStringList{mail, theirs}));
    QCOMPARE(second.glbWaitingFiles, (QStringList{mail, theirs}));
    QVERIFY(second.glbDocumentsWaiting);
    MainState again;
    QCOMPARE(WaitingDocuments::fncTakeKept(again), (QStringList{mail, theirs}));

    // Stored, the copy waits no more and goes: it is in the dossier now.
    WaitingDocuments::fncRelease(second, {mail});
    QVERIFY(!QFile::exists(mail));
    end(second, true);
    MainState third;
    QCOMPARE(WaitingDocuments::fncTakeKept(third), QStringList{theirs});

    // A close the person asks for asks; No lets it go: nothing is listed
    // for a next start, and the document elsewhere stays where it is.
    prompts.answerNext(prompt::No);
    DocumentShare share(third, prompts, network);
    ShutDown shutDown(third, host, share, prompts);
    QVERIFY(shutDown.Form_Unload());
    QCOMPARE(prompts.shown().size(), 1);
    shutDown.Form_Terminate();
    QCOMPARE(left(), QStringList());
    QVERIFY(WaitingDocuments::fncRecorded().isEmpty());
    QVERIFY(QFile::exists(theirs));
}

void tst_ShutDown::waitingDocumentsOutliveEveryEnd_data()
{
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("runtimeGone"); // a log-out or a reboot empties the runtime folder

    QTest::newRow("the session ends") << "session" << false;
    QTest::newRow("the session ends, then a log-out") << "session" << true;
    QTest::newRow("a start-up that did not finish") << "start-up" << false;
    QTest::newRow("killed: nothing of the ending runs") << "killed" << false;
    QTest::newRow("killed, then a reboot") << "killed" << true;
}

// Listed when handed over, whatever ends the program and the session:
// the copy the add-in saved, and a document from anywhere else, wait again
// at the next start; one that is gone since is said, once.
void tst_ShutDown::waitingDocumentsOutliveEveryEnd()
{
    QFETCH(QString, end);
    QFETCH(bool, runtimeGone);

    QString folder;
    QCOMPARE(FileHandling::fncGetWaitingPath(folder), 0);
    QVERIFY(!folder.startsWith(m_temp));
    const QString copy = folder + QStringLiteral("Brief.odt");
    QTemporaryDir elsewhere;
    const QString theirs = elsewhere.filePath(QStringLiteral("scan.pdf"));
    const QString gone = elsewhere.filePath(QStringLiteral("weg.pdf"));
    QVERIFY(writeTestFile(copy) && writeTestFile(theirs) && writeTestFile(gone));
    {
        MainState first;
        WaitingDocuments::fncAdd(first, {copy, theirs, gone});
        ScriptedPrompts prompts;
        RecordingHost host;
        FakeNetworkDrive network;
        DocumentShare share(first, prompts, network);
        ShutDown shutDown(first, host, share, prompts);
        if (end == QLatin1String("session")) {
            QVERIFY(shutDown.Form_Unload(true));
            shutDown.Form_Terminate();
        } else if (end == QLatin1String("start-up")) {
            shutDown.endCleanly();
        }
        QCOMPARE(prompts.shown().size(), 0);
    }
    QVERIFY(QFile::remove(gone));
    if (runtimeGone)
        QVERIFY(QDir(m_temp).removeRecursively());

    MainState next;
    WaitingDocuments::KeptReport missing;
    QCOMPARE(WaitingDocuments::fncTakeKept(next, &missing), (QStringList{copy, theirs}));
    QCOMPARE(missing.gone, QStringList{gone});
    QCOMPARE(next.glbWaitingFiles, (QStringList{copy, theirs}));
    QVERIFY(QFile::exists(copy) && QFile::exists(theirs));
    MainState after;
    QCOMPARE(WaitingDocuments::fncTakeKept(after, &missing), (QStringList{copy, theirs}));
    QVERIFY(missing.isEmpty());
}

void tst_ShutDown::craftedKeptListIsRefused_data()
{
    QTest::addColumn<QStringList>("lines"); // %T the private folder, %E a folder elsewhere
    QTest::addColumn<bool>("listIsLink");
    QTest::addColumn<bool>("goodWaits");

    QTest::newRow("a file elsewhere") << QStringList{"%E/secret.eml", "%T/good.eml"} << false << true;
    QTest::newRow("a link in the private folder") << QStringList{"%T/link.eml", "%T/good.eml"} << false << true;
    QTest::newRow("a file that is gone") << QStringList{"%T/gone.eml", "%T/good.eml"} << false << true;
    QTest::newRow("a name relative to nothing") << QStringList{"good.eml"} << false << false;
    QTest::newRow("a name leading out of the folder") << QStringList{"%T/../escape.eml"} << false << false;
    QTest::newRow("a folder") << QStringList{"%T/sub"} << false << false;
    QTest::newRow("the list a link to a list elsewhere") << QStringList{"%T/good.eml"} << true << false;
    QTest::newRow("a list larger than any list") << QStringList(60000, QStringLiteral("%T/good.eml")) << false
                                                  << false;
}

// A list an ending did not write, or that names what an ending would not
// have kept, is refused for what does not check out: nothing of it waits,
// nothing is deleted or followed, and the list goes.
void tst_ShutDown::craftedKeptListIsRefused()
{
    QFETCH(QStringList, lines);
    QFETCH(bool, listIsLink);
    QFETCH(bool, goodWaits);

    const QString temp = QFileInfo(m_temp).canonicalFilePath();
    QTemporaryDir elsewhere;
    const QString good = temp + QStringLiteral("/good.eml");
    const QString secret = elsewhere.filePath(QStringLiteral("secret.eml"));
    const QString escape = QFileInfo(temp).path() + QStringLiteral("/escape.eml");
    QVERIFY(writeTestFile(good) && writeTestFile(secret) && writeTestFile(escape));
    QVERIFY(QFile::link(secret, temp + QStringLiteral("/link.eml")));
    QVERIFY(QDir(temp).mkdir(QStringLiteral("sub")));
    QByteArray text;
    for (QString line : lines)
        text += QFile::encodeName(line.replace(QLatin1String("%T"), temp).replace(QLatin1String("%E"), elsewhere.path()))
            + '\n';
    const QString list = temp + QStringLiteral("/.waiting-documents");
    if (listIsLink) {
        const QString planted = elsewhere.filePath(QStringLiteral("list"));
        QVERIFY(writeTestFile(planted, text));
        QVERIFY(QFile::link(planted, list));
    } else {
        QVERIFY(writeTestFile(list, text));
    }

    MainState state;
    QCOMPARE(WaitingDocuments::fncTakeKept(state), goodWaits ? QStringList{good} : QStringList());
    QCOMPARE(state.glbWaitingFiles, goodWaits ? QStringList{good} : QStringList());
    QVERIFY(!QFileInfo(list).exists() && !QFileInfo(list).isSymLink());
    for (const QString &file : {good, secret, escape, elsewhere.filePath(listIsLink ? "list" : "secret.eml")})
        QVERIFY2(QFile::exists(file), qPrintable(file));
    QVERIFY(QFileInfo(temp + QStringLiteral("/link.eml")).isSymLink());
}

void tst_ShutDown::unreadableListIsKept_data()
{
    QTest::addColumn<QString>("list");

    QTest::newRow("no right to read it") << "mode 000";
    QTest::newRow("a folder") << "folder";
    QTest::newRow("a link to a list elsewhere") << "link";
    QTest::newRow("larger than any list") << "large";
}

// A list that cannot be read names documents nobody knows of any more:
// it is never written over, a hand-over that cannot join it is refused
// (its sender hears so, and keeps what it sent), and the start tells the
// person where the list is.
void tst_ShutDown::unreadableListIsKept()
{
    QFETCH(QString, list);
    if (list == QLatin1String("mode 000") && ::geteuid() == 0)
        QSKIP("The administrator reads a file whatever its mode.");

    QTemporaryDir elsewhere;
    const QString listed = elsewhere.filePath(QStringLiteral("listed.pdf"));
    const QString handed = elsewhere.filePath(QStringLiteral("handed.pdf"));
    const QString commandFile = elsewhere.filePath(QStringLiteral("store.edf"));
    QVERIFY(writeTestFile(listed) && writeTestFile(handed));
    QVERIFY(writeTestFile(commandFile, ("Command=StoreDocument\nDocument=" + handed + "\n").toUtf8()));
    const QString path = listPath();
    QByteArray text = QFile::encodeName(listed) + '\n';
    if (list == QLatin1String("large"))
        text += QByteArray(2 * 1024 * 1024, 'x') + '\n';
    if (list == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
        QVERIFY(writeTestFile(path + QStringLiteral("/inside"), text));
    } else if (list == QLatin1String("link")) {
        QVERIFY(writeTestFile(elsewhere.filePath(QStringLiteral("list")), text));
        QVERIFY(QFile::link(elsewhere.filePath(QStringLiteral("list")), path));
    } else {
        QVERIFY(writeTestFile(path, text));
    }
    if (list == QLatin1String("mode 000"))
        QVERIFY(QFile::setPermissions(path, {}));
    const auto unchanged = [&] {
        if (list == QLatin1String("folder"))
            return QFileInfo(path).isDir() && QFile(path + QStringLiteral("/inside")).size() == text.size();
        if (list == QLatin1String("link"))
            return QFileInfo(path).isSymLink() && QFile(elsewhere.filePath(QStringLiteral("list"))).size() == text.size();
        return QFileInfo(path).isFile() && QFileInfo(path).size() == text.size();
    };
    const auto restore = qScopeGuard([&path] { QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner); });

    // A hand-over: refused before its sender hears "OK".
    DbError fault;
    QVERIFY(WaitingDocuments::fncRecorded(&fault).isEmpty());
    QVERIFY(fault.isError());
    QVERIFY(WaitingDocuments::fncRecord({handed}).isError());
    CommandIntake intake;
    InstanceChannel::Ending heard;
    QVERIFY(!intake.LinkExecute(QStringLiteral("open=") + commandFile,
                                [&heard](const InstanceChannel::Ending &ending) {
                                    heard = ending;
                                    return true;
                                }));
    QVERIFY(intake.glbDdeQueue().isEmpty());
    QVERIFY(unchanged());
    // Its sender hears why, in the user's words, and where the list is.
    QCOMPARE(int(heard.kind), int(InstanceChannel::Ending::Kind::Failed));
    QCOMPARE(heard.number, CommandIntake::kErrNotListed);
    QVERIFY2(heard.text.startsWith(QStringLiteral("De lijst met documenten die wachten om te worden opgeslagen kan "
                                                  "niet worden gelezen.")) && heard.text.endsWith(path),
             qPrintable(heard.text));

    // The start: nothing waits, and the person hears where the list is.
    MainState state;
    WaitingDocuments::KeptReport report;
    QVERIFY(WaitingDocuments::fncTakeKept(state, &report).isEmpty());
    QVERIFY(!state.glbDocumentsWaiting);
    QCOMPARE(report.unreadableList, path);
    const QString told = WaitingDocuments::fncKeptReportText(report, nullptr);
    QVERIFY2(told.startsWith(QStringLiteral("De lijst met documenten die wachten om te worden opgeslagen kan niet "
                                            "worden gelezen.")),
             qPrintable(told));
    QVERIFY2(told.endsWith(path), qPrintable(told));
    clsTranslate german;
    german.setLanguage(clsTranslate::German);
    QVERIFY2(WaitingDocuments::fncKeptReportText(report, &german).startsWith(QStringLiteral("Die Liste der Dokumente")),
             qPrintable(WaitingDocuments::fncKeptReportText(report, &german)));

    // The end keeps what waits in memory off a list it cannot read, and
    // leaves the list alone; the temporary folder keeps what such a list
    // may name there.
    const QString copy = m_temp + QStringLiteral("Naamloos 1.odt");
    QVERIFY(writeTestFile(copy));
    WaitingDocuments::fncAdd(state, {handed});
    QVERIFY(unchanged());
    ScriptedPrompts prompts;
    RecordingHost host;
    FakeNetworkDrive network;
    DocumentShare share(state, prompts, network);
    ShutDown shutDown(state, host, share, prompts);
    QVERIFY(shutDown.Form_Unload(true));
    shutDown.Form_Terminate();
    QVERIFY(unchanged());
    QVERIFY(QFile::exists(listed) && QFile::exists(handed) && QFile::exists(copy));
}

// A line of the list is read, compared and taken off in one form, however
// it was written: a document is offered once, never again after it was
// stored or let go, and a line that names nothing usable is told once and
// goes.
void tst_ShutDown::listLinesAreTakenInOneForm()
{
    QTemporaryDir elsewhere;
    const QString docs = QFileInfo(elsewhere.path()).canonicalFilePath();
    QVERIFY(QDir(docs).mkdir(QStringLiteral("sub")));
    const QString d1 = docs + QStringLiteral("/d1.pdf");
    const QString d2 = docs + QStringLiteral("/d2.pdf");
    const QString d3 = docs + QStringLiteral("/d3.pdf");
    QVERIFY(writeTestFile(d1) && writeTestFile(d2) && writeTestFile(d3));
    QVERIFY(writeTestFile(listPath(), QFile::encodeName(docs + "//d1.pdf\n" + docs + "/./d2.pdf\n" + docs
                                                        + "/sub/../d3.pdf\ndocs/d4.pdf\n" + d1 + "\n")));

    MainState first;
    WaitingDocuments::KeptReport report;
    QCOMPARE(WaitingDocuments::fncTakeKept(first, &report), (QStringList{d1, d2, d3}));
    QCOMPARE(first.glbWaitingFiles, (QStringList{d1, d2, d3}));
    QCOMPARE(report.refused, QStringList{"docs/d4.pdf"});
    QVERIFY(report.gone.isEmpty());
    QCOMPARE(WaitingDocuments::fncRecorded(), (QStringList{d1, d2, d3}));
    // Handed over again, in yet another form: it waits once.
    WaitingDocuments::fncAdd(first, {docs + QStringLiteral("/./d3.pdf")});
    QCOMPARE(first.glbWaitingFiles, (QStringList{d1, d2, d3}));

    // Stored, and let go: neither is offered again, and the line that
    // named nothing is not told again.
    WaitingDocuments::fncRelease(first, {d1});
    WaitingDocuments::fncDiscard(first, {docs + QStringLiteral("//d2.pdf")});
    QCOMPARE(first.glbWaitingFiles, QStringList{d3});
    MainState second;
    QCOMPARE(WaitingDocuments::fncTakeKept(second, &report), QStringList{d3});
    QVERIFY(report.isEmpty());
    QCOMPARE(WaitingDocuments::fncRecorded(), QStringList{d3});
    QVERIFY(QFile::exists(d1) && QFile::exists(d2)); // not the program's to delete
}

// A listed document passes the checks a handed-over one passes: nothing of
// the system's, nothing hidden in the home, no link, a plain file. What
// does not is told once, by its name made safe to show, and goes off the
// list; the good one waits.
void tst_ShutDown::listedDocumentsPassTheHandOverChecks()
{
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    const auto restore = qScopeGuard([&oldHome] { qputenv("HOME", oldHome); });
    qputenv("HOME", QFile::encodeName(home.path()));
    QTemporaryDir elsewhere;
    const QString docs = QFileInfo(elsewhere.path()).canonicalFilePath();
    const QString good = docs + QStringLiteral("/brief.pdf");
    const QString key = home.path() + QStringLiteral("/.ssh/id_rsa");
    const QString link = docs + QStringLiteral("/innocent.pdf");
    const QString folder = docs + QStringLiteral("/folder");
    const QString garbage = docs + QStringLiteral("/\x1b[2J\u202e") + QString(3000, QLatin1Char('x'));
    QVERIFY(writeTestFile(good));
    QVERIFY(QDir().mkpath(QFileInfo(key).path()) && writeTestFile(key));
    QVERIFY(QFile::link(key, link));
    QVERIFY(QDir().mkpath(folder));
    const QStringList refused = {QStringLiteral("/proc/self/environ"), QStringLiteral("/etc/passwd"), key, link, folder,
                                 garbage};
    QVERIFY(writeTestFile(listPath(), QFile::encodeName((refused + QStringList{good}).join(QLatin1Char('\n'))) + '\n'));

    MainState first;
    WaitingDocuments::KeptReport report;
    QCOMPARE(WaitingDocuments::fncTakeKept(first, &report), QStringList{good});
    QCOMPARE(report.refused, refused);
    QVERIFY(report.gone.isEmpty());
    const QString told = WaitingDocuments::fncKeptReportText(report, nullptr);
    QVERIFY2(told.startsWith(QStringLiteral("Deze documenten wachtten om te worden opgeslagen, maar worden niet "
                                            "aangenomen:\n\n/proc/self/environ\n")),
             qPrintable(told));
    QCOMPARE(WaitingDocuments::fncShownName(QStringLiteral("/a/\x1b[2J\u202e\\b")),
             QStringLiteral("/a/\\x1B[2J\\u{202E}\\\\b"));
    for (const QString &line : told.split(QLatin1Char('\n')))
        QVERIFY2(line.size() <= 200 && !line.contains(QChar(0x1b)) && !line.contains(QChar(0x202e)),
                 qPrintable(line.left(300)));
    QCOMPARE(WaitingDocuments::fncRecorded(), QStringList{good});

    MainState second;
    QCOMPARE(WaitingDocuments::fncTakeKept(second, &report), QStringList{good});
    QVERIFY(report.isEmpty());
    QVERIFY(QFile::exists(key) && QFileInfo(link).isSymLink());
}

void tst_ShutDown::endAsksAboutTheOnlyCopies_data()
{
    QTest::addColumn<bool>("ownCopy");
    QTest::addColumn<bool>("elsewhere");
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("said"); // parts of the question, in this order

    const QString asked = QStringLiteral("Er zijn nog documenten die moeten worden opgeslagen!\r\nWilt u deze nog opslaan?");
    const QString onlyCopy = QStringLiteral("Van deze documenten heeft alleen Archivon nog een kopie:\n%C\n\n"
                                            "Ja: Archivon blijft open, zodat u ze nu in een dossier kunt opslaan.\n");
    const QString kept = QStringLiteral("Nee: Archivon sluit. Deze kopieën blijven bewaard en worden bij de volgende "
                                        "start opnieuw aangeboden.");
    QTest::newRow("the only copy: No keeps it waiting for the next start")
        << true << false << int(clsTranslate::Dutch) << int(prompt::No) << QStringList{asked, onlyCopy, kept};
    QTest::newRow("the only copy: Yes keeps the window")
        << true << false << int(clsTranslate::Dutch) << int(prompt::Yes) << QStringList{asked, onlyCopy, kept};
    QTest::newRow("the only copy and a document elsewhere: No lets the other go")
        << true << true << int(clsTranslate::Dutch) << int(prompt::No)
        << QStringList{asked, onlyCopy,
                       kept.chopped(1) + QStringLiteral("; de andere documenten blijven waar ze staan en worden niet "
                                                        "meer aangeboden.")};
    QTest::newRow("a document elsewhere only: the question as it was")
        << false << true << int(clsTranslate::Dutch) << int(prompt::No) << QStringList{asked};
    QTest::newRow("in German")
        << true << false << int(clsTranslate::German) << int(prompt::No)
        << QStringList{QStringLiteral("Es gibt noch Dokumente, die gespeichert werden müssen!\r\nMöchten Sie diese "
                                      "noch speichern?\n\nVon diesen Dokumenten hat nur Archivon noch eine Kopie:\n%C"),
                       QStringLiteral("Nein: Archivon wird geschlossen. Diese Kopien bleiben erhalten und werden beim "
                                      "nächsten Start erneut angeboten.")};
}

// Closing with documents waiting never deletes the only copy of a text
// unawares: the question names the copies that exist only in the
// program's own folder and says what each answer does with them; No
// keeps them waiting for the next start.
void tst_ShutDown::endAsksAboutTheOnlyCopies()
{
    QFETCH(bool, ownCopy);
    QFETCH(bool, elsewhere);
    QFETCH(int, language);
    QFETCH(int, answer);
    QFETCH(QStringList, said);

    const QString copy = waitingFolder() + QStringLiteral("/Naamloos 1.odt");
    QTemporaryDir other;
    const QString theirs = QFileInfo(other.path()).canonicalFilePath() + QStringLiteral("/brief.pdf");
    QVERIFY(writeTestFile(copy) && writeTestFile(theirs));
    QStringList waiting;
    if (ownCopy)
        waiting << copy;
    if (elsewhere)
        waiting << theirs;
    ScriptedPrompts prompts;
    prompts.answerNext(answer);
    RecordingHost host;
    FakeNetworkDrive network;
    MainState state;
    state.glbTranslate = std::make_unique<clsTranslate>();
    state.glbTranslate->setLanguage(language);
    WaitingDocuments::fncAdd(state, waiting);
    DocumentShare share(state, prompts, network);
    ShutDown shutDown(state, host, share, prompts);

    const bool closes = answer == prompt::No;
    QCOMPARE(shutDown.Form_Unload(), closes);
    QCOMPARE(prompts.shown().size(), 1);
    const QString question = prompts.shown().first().text;
    qsizetype at = 0;
    for (QString part : said) {
        part.replace(QLatin1String("%C"), copy);
        const qsizetype found = question.indexOf(part, at);
        QVERIFY2(found >= at && (at > 0 || found == 0),
                 qPrintable(QStringLiteral("%1\n--- not found in ---\n%2").arg(part, question)));
        at = found + part.size();
    }
    QCOMPARE(at, question.size());
    QVERIFY(QFile::exists(copy) && QFile::exists(theirs));
    if (!closes) {
        QCOMPARE(state.glbWaitingFiles, waiting);
        return;
    }
    shutDown.Form_Terminate();
    MainState next;
    QCOMPARE(WaitingDocuments::fncTakeKept(next), ownCopy ? QStringList{copy} : QStringList());
    QVERIFY(QFile::exists(copy));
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
