/*
 * Runs the automation library's calls in this process and compares their result codes, the bytes
 * of command files and reports, and the files left on disk. One database and one sample office are
 * built at the start and shared, while init() gives every test row its own folder, points the
 * library at the database and resets the settings that tests change. Commands reach either a
 * FakeRunningCopy through the real sender or a Captured record through the send seam, which shows
 * the lines without any program. Stores are judged by what lies in the import folder and in the
 * document store afterwards. Tests that change shared rows either undo it themselves or rely on
 * init() to write the settings anew.
 */
#include "CommOffice.h"
#include "CommandSender.h"
#include "DocumentSizeLimit.h"
#include "FakeRunningCopy.h"
#include "FileHandling.h"
#include "SchemaFixture.h"
#include "ScriptedPrompts.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "clsArchivonComm.h"
#include "clsSettings.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <future>
#include <sys/stat.h>
#include <thread>

// The automation library against a database of the program, on each
// engine, found the way the main program finds it; command files go to a
// stand-in running copy of the main program.
class tst_clsArchivonComm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls initTestCase() once and init() before each test function and again before each
    // of its data rows. A slot whose name ends in _data fills the table for the slot of the same
    // name without that ending.
    void initTestCase();
    void init();

    void commandFiles_data();
    void commandFiles();
    void lineBreaksAreRefused_data();
    void lineBreaksAreRefused();
    void unreachableMainProgramIsAFailure();

    void lookUpCodes_data();
    void lookUpCodes();
    void openDocumentSendsOnce();
    void openDocumentByATextKey();
    void commandNotTakenIsRefused();
    void databaseErrorsAreNegative();

    void storeNames_data();
    void storeNames();
    void refusedStoreMakesNothing_data();
    void refusedStoreMakesNothing();
    void reportsIntoWhatIsNoPlainFile();
    void storeFailures_data();
    void storeFailures();
    void storeNeverReplacesAWaitingFile();
    void storeOverStoredDocument_data();
    void storeOverStoredDocument();
    void storeKilledPartWay_data();
    void storeKilledPartWay();

    void reportBytes_data();
    void reportBytes();
    void statementsByExecuting_data();
    void statementsByExecuting();
    void queryOnADatabaseFile();
    void serverRightsOfTheConfiguredUserHold();

private:
    QString at(const QString &name) const { return m_dir->filePath(name); }
    QString importFolder() const { return at(QStringLiteral("import")); }
    // Builds the path where the library should find a stored document: document 12 gives
    // store/<kInsertDate>/pdf/12.pdf. It holds only for documents of type pdf inserted on the
    // sample office's date, and only while init() has DocumentPath set to this test's store
    // folder.
    QString storedFile(qint32 docId) const
    {
        return at(QStringLiteral("store/%1/pdf/%2.pdf").arg(CommOffice::kInsertDate).arg(docId));
    }
    // Writes through the shared connection, so the value outlives the test's folder; init() must
    // set again whatever a test changes this way.
    bool setSetting(const QString &section, const QString &key, const QString &value);
    // Every file below the import folder, hidden ones apart, relative to it.
    QStringList importedFiles() const;
    // Gives the text <missing> when the file cannot be opened, so that an absent file is told
    // apart from an empty one in a comparison.
    static QByteArray contentsOf(const QString &path);
    // Makes the folders above the path first and truncates an existing file. True only when the
    // file took the whole of the bytes.
    static bool writeFile(const QString &path, const QByteArray &bytes);

    // Made once and kept for the whole run: tables and rows that a test adds or changes are still
    // there for the next one.
    std::unique_ptr<TestDatabase> m_db;
    // The ids of the sample documents and dossier that tests compare with; they are known only
    // after build() has run in initTestCase().
    CommOffice m_office;
    // Replaced in init(), which deletes the folder of the row before with everything in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The library's temporary folder for this row, where the tests look for command files (*.edf)
    // left behind.
    QString m_temp;
};

namespace {

// What a library object handed over through the send seam: one list of lines for each call of
// send, and the code that send gives back. With answer at 0 the hand-over counts as taken.
struct Captured {
    QList<QStringList> sent;
    qint32 answer = 0;
};

clsArchivonComm::Seams capturing(Captured &captured)
{
    clsArchivonComm::Seams seams;
    seams.send = [&captured](const QStringList &lines) {
        captured.sent << lines;
        return DbError{captured.answer, {}, {}};
    };
    return seams;
}

} // namespace

void tst_clsArchivonComm::initTestCase()
{
    ARCHIVON_TEST_DATABASE(db);
    m_db = std::move(db);
    QString why;
    // The tables must be there in their current form before build() can fill them.
    QVERIFY2(bringToCurrentSchema(m_db->connection(), &why), qPrintable(why));
    QVERIFY2(m_office.build(m_db->connection()), qPrintable(m_office.error));
}

void tst_clsArchivonComm::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Set before the temporary path is asked for below, so that command files of this row and of
    // the row before cannot be mistaken for each other.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir->path()));
    QCOMPARE(FileHandling::fncGetTempPath(m_temp), 0);
    QString why;
    QVERIFY2(pointLibraryAt(m_db->connection(), m_dir->path(), &why), qPrintable(why));
    QVERIFY(QDir().mkpath(importFolder()));
    // Written for each row because storeFailures() deletes this setting or makes it relative, and
    // because the folder it names is a new one each time.
    QVERIFY(setSetting(QStringLiteral("DossierSettings"), QStringLiteral("ImportDocumentsPath"), importFolder()));
    QVERIFY(setSetting(QStringLiteral("Storage"), QStringLiteral("DocumentPath"), at(QStringLiteral("store"))));
    // An empty value takes away the limit that a row of storeFailures() may have left in the
    // shared database.
    QVERIFY(setSetting(DocumentSizeLimit::kSection, DocumentSizeLimit::kKey, QString()));
}

bool tst_clsArchivonComm::setSetting(const QString &section, const QString &key, const QString &value)
{
    clsSettings settings;
    // Uses the test's own connection rather than the library's, so that a fault in how the library
    // finds its database cannot spoil the preparation.
    settings.setDbConnection(m_db->connection());
    const bool saved = settings.SaveSetting(section, key, value);
    settings.CloseObject();
    return saved;
}

QStringList tst_clsArchivonComm::importedFiles() const
{
    QStringList files;
    // Without QDir::Hidden a name that starts with a dot is skipped, and without FollowSymlinks
    // the walk does not go into a linked folder.
    QDirIterator it(importFolder(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(importFolder()).relativeFilePath(it.next());
    // A directory walk has no fixed order. The lists that tests compare with must therefore be in
    // sorted order as well.
    files.sort();
    return files;
}

QByteArray tst_clsArchivonComm::contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool tst_clsArchivonComm::writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// ---------------------------------------------------------------------------
// Command files

void tst_clsArchivonComm::commandFiles_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("bytes");

    // In the order of runCommand(): key, type, values, tabs, tab to open, status, display
    // settings. Values and tabs are lists parted by TAB, while the semicolons inside a tab or the
    // display settings are plain text to the command file.
    const QStringList full{"1234", "Relatie", "Jansen\tAmsterdam", "Brieven;In\tNotities;Uit", "Brieven", "actief",
                           "100;200;3000;4000"};
    // The file's order differs from the order of the arguments: the type comes before the key, and
    // the tab to open and the status come before the values. Values are numbered from 1, whereas
    // tabs repeat the same word.
    const QByteArray fullLines = "Type=Relatie\r\nKey=1234\r\nTabToOpen=Brieven\r\nStatus=actief\r\nValue1=Jansen\r\n"
                                 "Value2=Amsterdam\r\nTab=Brieven;In\r\nTab=Notities;Uit\r\n"
                                 "DisplaySettings=100;200;3000;4000\r\n";
    QTest::newRow("create: every line") << "create" << full << "Command=CreateDossier\r\n" + fullLines;
    QTest::newRow("open or create: both flags") << "openorcreate" << full << "Command=OpenOrCreateDossier\r\n" + fullLines;
    // A list of blanks counts as no list at all, but TabToOpen and Status are written even when
    // they are empty.
    QTest::newRow("blank lists write no value or tab line")
        << "create" << QStringList{"7", "Project", "   ", ""}
        << QByteArray("Command=CreateDossier\r\nType=Project\r\nKey=7\r\nTabToOpen=\r\nStatus=\r\n");
    // Splitting must keep empty parts: if the middle one of a, nothing, c were dropped, c would
    // become Value2 and land in the wrong column.
    QTest::newRow("empty middle value is a line of its own")
        << "create" << QStringList{"7", "Project", "a\t\tc"}
        << QByteArray("Command=CreateDossier\r\nType=Project\r\nKey=7\r\nTabToOpen=\r\nStatus=\r\nValue1=a\r\n"
                      "Value2=\r\nValue3=c\r\n");
    // The counterpart of the blank list above. A test for emptiness with trimmed() would treat the
    // TAB as a blank as well and lose both values.
    QTest::newRow("a TAB alone is two empty values")
        << "create" << QStringList{"7", "Project", "\t"}
        << QByteArray("Command=CreateDossier\r\nType=Project\r\nKey=7\r\nTabToOpen=\r\nStatus=\r\nValue1=\r\nValue2=\r\n");
    QTest::newRow("blanks of a value are kept")
        << "create" << QStringList{"7", "Project", " a \t b"}
        << QByteArray("Command=CreateDossier\r\nType=Project\r\nKey=7\r\nTabToOpen=\r\nStatus=\r\nValue1= a \r\n"
                      "Value2= b\r\n");
    // Unlike the list of values, display settings are left out only when they are empty; a single
    // blank is written as it is.
    QTest::newRow("display settings of one blank are written")
        << "create" << QStringList{"7", "Project", "", "", "", "", " "}
        << QByteArray("Command=CreateDossier\r\nType=Project\r\nKey=7\r\nTabToOpen=\r\nStatus=\r\nDisplaySettings= \r\n");
    QTest::newRow("open writes no values, tabs or placement")
        << "open" << QStringList{"1234", "Relatie", "Brieven"}
        << QByteArray("Command=OpenDossier\r\nType=Relatie\r\nKey=1234\r\nTabToOpen=Brieven\r\nStatus=\r\n");
    QTest::newRow("text key and accents as UTF-8")
        << "open" << QStringList{"A-12 ü", "Cliënten", ""}
        << QByteArray("Command=OpenDossier\r\nType=Cli\xc3\xabnten\r\nKey=A-12 \xc3\xbc\r\nTabToOpen=\r\nStatus=\r\n");
    QTest::newRow("search") << "search" << QStringList{"Relatie"} << QByteArray("Command=SearchDossier\r\nType=Relatie\r\n");
    QTest::newRow("store: one line per document")
        << "store" << QStringList{"/scan/brief.pdf\t/scan/map met spatie/foto.jpg"}
        << QByteArray("Command=StoreDocument\r\nDocument=/scan/brief.pdf\r\nDocument=/scan/map met spatie/foto.jpg\r\n");
    // The running program may have another working directory, so the library must make the path
    // absolute against the caller's before it writes the line.
    QTest::newRow("store: a relative path is the caller's")
        << "store" << QStringList{"brief.pdf"}
        << "Command=StoreDocument\r\nDocument=" + QFile::encodeName(QDir::current().absoluteFilePath("brief.pdf")) + "\r\n";
    // A blank list still sends the command, only without a Document line.
    QTest::newRow("store: blank list") << "store" << QStringList{"  "} << QByteArray("Command=StoreDocument\r\n");
    QTest::newRow("postboxes") << "postboxes" << QStringList() << QByteArray("Command=OpenPostboxes\r\n");
}

namespace {

// Fills the arguments up to seven with null strings, so a row lists only as many as it needs and
// the rest also test what the library does with null. A word that is none of the named ones ends
// in fncOpenPostBoxes(), so a new operation needs a branch of its own here.
qint32 runCommand(clsArchivonComm &comm, const QString &operation, QStringList a)
{
    while (a.size() < 7)
        a << QString();
    if (operation == QLatin1String("create"))
        return comm.fncCreateDossier(a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
    if (operation == QLatin1String("openorcreate"))
        return comm.fncOpenOrCreateDossier(a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
    if (operation == QLatin1String("open"))
        return comm.fncOpenDossier(a[0], a[1], a[2]);
    if (operation == QLatin1String("search"))
        return comm.fncSearchDossier(a[0]);
    if (operation == QLatin1String("store"))
        return comm.fncStoreDocument(a[0]);
    return comm.fncOpenPostBoxes();
}

} // namespace

void tst_clsArchivonComm::commandFiles()
{
    QFETCH(QString, operation);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, bytes);

    FakeRunningCopy copy;
    QVERIFY(copy.isServing());
    clsArchivonComm comm;
    QCOMPARE(runCommand(comm, operation, arguments), 0);
    // Compares the whole list, so a second file for the same call fails the test just as wrong
    // bytes do.
    QCOMPARE(copy.files(), QList<QByteArray>{bytes});
    QVERIFY(comm.lastError().isEmpty());
    // Deleted once the main program had it.
    QCOMPARE(QDir(m_temp).entryList({QStringLiteral("*.edf")}), QStringList());
}

void tst_clsArchivonComm::lineBreaksAreRefused_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QStringList>("arguments");

    // A command file is read by lines. Written as it stands, this value would end after the a and
    // the rest would be a Command line of its own.
    QTest::newRow("LF in a value forges a command") << "create" << QStringList{"7", "Project", "a\nCommand=OpenPostboxes"};
    QTest::newRow("CR LF in the key") << "openorcreate" << QStringList{"7\r\nInternalId=1", "Project"};
    // A lone CR is refused like a LF, even as the last character, where trimming could hide it.
    QTest::newRow("CR in the tab to open") << "open" << QStringList{"7", "Project", "Brieven\r"};
    QTest::newRow("LF in a tab") << "create" << QStringList{"7", "Project", "", "Brieven;In\nValue1=x"};
    QTest::newRow("LF in the status") << "create" << QStringList{"7", "Project", "", "", "", "actief\n"};
    QTest::newRow("LF in the type of a search") << "search" << QStringList{"Relatie\nCommand=OpenPostboxes"};
    // Document paths are parted by TAB, so a line break is not a second separator but part of a
    // path, and it is refused.
    QTest::newRow("LF in a document path") << "store" << QStringList{"/scan/a.pdf\n/etc/passwd"};
}

void tst_clsArchivonComm::lineBreaksAreRefused()
{
    QFETCH(QString, operation);
    QFETCH(QStringList, arguments);

    // A copy that does take commands is needed here: without one the call would fail in any case,
    // and an empty list of commands would prove nothing about the check of the arguments.
    FakeRunningCopy copy;
    clsArchivonComm comm;
    QCOMPARE(runCommand(comm, operation, arguments), ARCHIVONCOMM_E_ARGUMENT);
    QVERIFY(!comm.lastError().isEmpty());
    QVERIFY(copy.commands().isEmpty());
    QCOMPARE(QDir(m_temp).entryList({QStringLiteral("*.edf")}), QStringList());
}

void tst_clsArchivonComm::unreachableMainProgramIsAFailure()
{
    // No copy runs, and the main program named is not there to start.
    clsArchivonComm comm;
    QCOMPARE(comm.fncOpenPostBoxes(), ARCHIVONCOMM_E_NOT_REACHED);
    // The reason names the program that could not be reached, so that the caller can see which
    // path was tried.
    QVERIFY(comm.lastError().contains(QStringLiteral("archivondesk")));
    QCOMPARE(QDir(m_temp).entryList({QStringLiteral("*.edf")}), QStringList());
    // The document itself is found in the sample office, so this failure comes from the hand-over
    // after the look-up and must not be answered as a look-up code.
    QCOMPARE(comm.fncOpenDocument(QStringLiteral("Offerte"), QStringLiteral("1234"), QStringLiteral("Relatie"),
                                  QStringLiteral("In/Uit"), QStringLiteral("Brieven")),
             ARCHIVONCOMM_E_NOT_REACHED);
}

// ---------------------------------------------------------------------------
// Looking documents up

void tst_clsArchivonComm::lookUpCodes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("tabType");
    QTest::addColumn<QString>("expected"); // a code, or the name of a document of the office

    QTest::newRow("unknown type") << "Offerte" << "1234" << "Onbekend" << "In/Uit" << "Brieven" << "-1";
    // Finding no type shows that the text went to the database as a value. Put into the statement
    // itself, its or-part would match every type.
    QTest::newRow("quote in the type is only text") << "Offerte" << "1234" << "Relatie' or '1'='1" << "In/Uit"
                                                    << "Brieven" << "-1";
    QTest::newRow("brackets in the type are only text") << "Offerte" << "1234" << "[Relatie]" << "In/Uit" << "Brieven"
                                                        << "-1";
    QTest::newRow("no dossier of that key") << "Offerte" << "999" << "Relatie" << "In/Uit" << "Brieven" << "-2";
    // The whole text must be a number; reading only the digits in front would look for dossier 12.
    QTest::newRow("key of no number is no key") << "Offerte" << "12a" << "Relatie" << "In/Uit" << "Brieven" << "-2";
    QTest::newRow("key with SQL is no key") << "Offerte" << "1234 or 1=1" << "Relatie" << "In/Uit" << "Brieven" << "-2";
    // 99999999999 is over the largest 32-bit number, 2147483647. Cut down to 32 bits it would
    // become 1215752191 and could reach a dossier nobody asked for.
    QTest::newRow("key of a number beyond 32 bits") << "Offerte" << "99999999999" << "Relatie" << "In/Uit" << "Brieven"
                                                    << "-2";
    // Key 1234 does exist, but under Relatie; a key means something only together with its type.
    QTest::newRow("the key of another type's dossier") << "Offerte" << "1234" << "Project" << "In/Uit" << "Brieven"
                                                       << "-2";
    QTest::newRow("blanks around the key") << "Offerte" << " 1234 " << "Relatie" << "In/Uit" << "Brieven" << "offerte";
    QTest::newRow("no such tab") << "Offerte" << "1234" << "Relatie" << "Uit" << "Brieven" << "-3";
    // The description In/Uit exists, but a tab is found by description and tab type together.
    QTest::newRow("tab of another tab type") << "Offerte" << "1234" << "Relatie" << "In/Uit" << "Notitie" << "-3";
    QTest::newRow("quote in the tab is only text") << "Offerte" << "1234" << "Relatie" << "In/Uit' or ''='" << "Brieven"
                                                   << "-3";
    QTest::newRow("tab without documents") << "x" << "1234" << "Relatie" << "Leeg" << "Leeg" << "-4";
    // The codes -4, -5 and -6 tell three faults in the sample office apart: a tab without
    // documents, a key that no tree relation follows, and a relation whose tree is gone.
    QTest::newRow("key without a tree relation") << "x" << "1234" << "Relatie" << "Alleen sleutel" << "Alleen sleutel"
                                                 << "-5";
    QTest::newRow("relation to a lost tree") << "x" << "1234" << "Relatie" << "Kwijt" << "Kwijt" << "-6";
    QTest::newRow("document at the top") << "Offerte" << "1234" << "Relatie" << "In/Uit" << "Brieven" << "offerte";
    QTest::newRow("the first met: in a folder before the top's")
        << "Contract" << "1234" << "Relatie" << "In/Uit" << "Brieven" << "contractInFolder";
    // A search without a match ends in -1 when the tab has folders, so here -1 does not mean that
    // the type is unknown.
    QTest::newRow("case counts: a folder was walked") << "contract" << "1234" << "Relatie" << "In/Uit" << "Brieven"
                                                      << "-1";
    // The same miss in a tab without folders gives 0. Callers of the look-up must therefore take
    // only a number above 0 as a document.
    QTest::newRow("no match without folders") << "Brief" << "1234" << "Relatie" << "Notities" << "Notitie" << "0";
    QTest::newRow("only documents: found") << "Notitie" << "1234" << "Relatie" << "Notities" << "Notitie" << "notitie";
}

void tst_clsArchivonComm::lookUpCodes()
{
    QFETCH(QString, name);
    QFETCH(QString, key);
    QFETCH(QString, type);
    QFETCH(QString, tab);
    QFETCH(QString, tabType);
    QFETCH(QString, expected);

    bool isCode = false;
    // For a name such as offerte, toInt() gives 0 and sets isCode to false; the branches below
    // then put in the id that the sample office got from the database.
    qint32 wanted = expected.toInt(&isCode);
    if (expected == QLatin1String("offerte"))
        wanted = m_office.offerte;
    else if (expected == QLatin1String("contractInFolder"))
        wanted = m_office.contractInFolder;
    else if (expected == QLatin1String("notitie"))
        wanted = scalar(m_db->connection(), QStringLiteral("select DocId from tblDocument where Description = 'Notitie'"))
                     .toInt();
    // Catches a misspelled name in the table: it is no code and leaves wanted at 0, which would
    // otherwise pass for a row that expects no match.
    QVERIFY(isCode || wanted > 0);
    Captured captured;
    clsArchivonComm comm(capturing(captured));
    QCOMPARE(comm.fncFindDocument(name, key, type, tab, tabType, false), wanted);
    // Looking up must not send anything. The count after the opening call below also relies on the
    // list being empty here.
    QVERIFY(captured.sent.isEmpty());
    // Opening gives 0 where the look-up found the document, and a negative
    // code where it did not.
    const qint32 opened = comm.fncOpenDocument(name, key, type, tab, tabType);
    // For fncOpenDocument() 0 means success, so the look-up's 0 for no match cannot be passed on.
    // Document 17 gives 0, code -3 stays -3, and 0 becomes ARCHIVONCOMM_NO_TYPE.
    QCOMPARE(opened, wanted > 0 ? 0 : wanted < 0 ? wanted : ARCHIVONCOMM_NO_TYPE);
    QCOMPARE(captured.sent.size(), wanted > 0 ? 1 : 0);
}

// A dossier keyed by text is reached by that key, as any other road reaches
// it; its number no longer reaches it.
void tst_clsArchivonComm::openDocumentByATextKey()
{
    // Kept under a name because the lambda below refers to it, and the guard calls that lambda
    // when the function is left.
    const DbConnection connection = m_db->connection();
    const auto keyed = [&connection, this](const QString &sql) {
        return !dbExecute(connection, sql, {m_office.refId}).isError();
    };
    // The number is emptied in the same statement that sets the text, so the dossier has a text
    // key alone.
    QVERIFY(keyed(QStringLiteral("update tblDossierReference set DossierId = null, DossierIdText = 'REL-1234' "
                                 "where RefId = ?")));
    // QCOMPARE leaves the function at the first difference, so the key is put back by a guard
    // rather than by a last statement. Otherwise later tests would no longer find dossier 1234 in
    // the shared database. The guard is declared after the lambda and so runs while the lambda
    // still exists.
    const auto restore = qScopeGuard([&keyed] {
        (void)keyed(QStringLiteral("update tblDossierReference set DossierId = 1234, DossierIdText = null "
                                   "where RefId = ?"));
    });
    Captured captured;
    clsArchivonComm comm(capturing(captured));
    for (const QString &key : {QStringLiteral("REL-1234"), QStringLiteral(" REL-1234 ")})
        QCOMPARE(comm.fncFindDocument(QStringLiteral("Offerte"), key, QStringLiteral("Relatie"), QStringLiteral("In/Uit"),
                                      QStringLiteral("Brieven"), false),
                 m_office.offerte);
    QCOMPARE(comm.fncOpenDocument(QStringLiteral("Offerte"), QStringLiteral("REL-1234"), QStringLiteral("Relatie"),
                                  QStringLiteral("In/Uit"), QStringLiteral("Brieven")),
             0);
    QCOMPARE(captured.sent.size(), 1);
    // 1234 is now a number that no dossier of this type has, so the answer is that there is no
    // dossier.
    QCOMPARE(comm.fncFindDocument(QStringLiteral("Offerte"), QStringLiteral("1234"), QStringLiteral("Relatie"),
                                  QStringLiteral("In/Uit"), QStringLiteral("Brieven"), false),
             ARCHIVONCOMM_NO_DOSSIER);
}

void tst_clsArchivonComm::openDocumentSendsOnce()
{
    // Two documents of the description: the first met is shown, once,
    // and that is a success although it lies in a folder.
    Captured captured;
    clsArchivonComm comm(capturing(captured));
    QCOMPARE(comm.fncOpenDocument(QStringLiteral("Contract"), QStringLiteral("1234"), QStringLiteral("Relatie"),
                                  QStringLiteral("In/Uit"), QStringLiteral("Brieven")),
             0);
    // The command carries the document's id instead of its description, so the receiving program
    // need not search again and cannot choose the other Contract.
    QCOMPARE(captured.sent, (QList<QStringList>{{"Command=OpenDocument",
                                                 "ItemId=" + QString::number(m_office.contractInFolder)}}));

    // A hand-over that failed is the failure of the call.
    captured.sent.clear();
    captured.answer = 4; // no answer
    QCOMPARE(comm.fncOpenDocument(QStringLiteral("Offerte"), QStringLiteral("1234"), QStringLiteral("Relatie"),
                                  QStringLiteral("In/Uit"), QStringLiteral("Brieven")),
             ARCHIVONCOMM_E_NO_ANSWER);
    // A hand-over without an answer is not tried a second time: the program might have taken the
    // first one, and the document would open twice.
    QCOMPARE(captured.sent.size(), 1);
    // The program took it and then refused it, or waits on its user.
    captured.answer = CommandSender::Refused;
    QCOMPARE(comm.fncOpenDocument(QStringLiteral("Offerte"), QStringLiteral("1234"), QStringLiteral("Relatie"),
                                  QStringLiteral("In/Uit"), QStringLiteral("Brieven")),
             ARCHIVONCOMM_E_REFUSED);
    captured.answer = CommandSender::Waiting;
    QCOMPARE(comm.fncOpenDocument(QStringLiteral("Offerte"), QStringLiteral("1234"), QStringLiteral("Relatie"),
                                  QStringLiteral("In/Uit"), QStringLiteral("Brieven")),
             ARCHIVONCOMM_E_WAITING);

    // The real sender and a running copy: the bytes of the file.
    FakeRunningCopy copy;
    clsArchivonComm real;
    QCOMPARE(real.fncOpenDocument(QStringLiteral("Offerte"), QStringLiteral("1234"), QStringLiteral("Relatie"),
                                  QStringLiteral("In/Uit"), QStringLiteral("Brieven")),
             0);
    QCOMPARE(copy.files(),
             QList<QByteArray>{"Command=OpenDocument\r\nItemId=" + QByteArray::number(m_office.offerte) + "\r\n"});
}

// A running copy that answers at once that it does not take the command
// refused it: the caller hears a refusal, not that nobody answered.
void tst_clsArchivonComm::commandNotTakenIsRefused()
{
    const FakeRunningCopy copy{FakeRunningCopy::Mode::Refuse};
    QVERIFY(copy.isServing());
    clsArchivonComm comm;
    QCOMPARE(comm.fncOpenPostBoxes(), ARCHIVONCOMM_E_REFUSED);
    QVERIFY2(comm.lastError().contains(QLatin1String("refused")), qPrintable(comm.lastError()));
    // The command did arrive, and exactly once; a refusal does not make the library try again.
    QCOMPARE(copy.commands().size(), 1);
    // A refused command file is removed just like an accepted one.
    QCOMPARE(QDir(m_temp).entryList({QStringLiteral("*.edf")}), QStringList());
}

void tst_clsArchivonComm::databaseErrorsAreNegative()
{
    // A database without the program's tables: every statement fails.
    QString why;
    std::unique_ptr<TestDatabase> empty = TestDatabase::create(&why);
    QVERIFY2(empty, qPrintable(why));
    Captured captured;
    clsArchivonComm::Seams seams = capturing(captured);
    // Hands the library the connection to the empty database and reports success in opening it.
    // The failure then comes from the first statement and not from the search for a database.
    seams.openDatabase = [&empty](DbConnection &connection) {
        connection = empty->connection();
        return DbError();
    };
    clsArchivonComm comm(seams);
    // Testing for a negative number would not be enough, because codes such as no type and no
    // dossier are negative too. Database errors lie below ARCHIVONCOMM_NO_TREE, which keeps them
    // apart from a look-up that simply found nothing.
    QVERIFY(comm.fncOpenDocument(QStringLiteral("Offerte"), QStringLiteral("1234"), QStringLiteral("Relatie"),
                                 QStringLiteral("In/Uit"), QStringLiteral("Brieven"))
            < ARCHIVONCOMM_NO_TREE);
    QVERIFY(!comm.lastError().isEmpty());
    QVERIFY(captured.sent.isEmpty());
    QVERIFY(comm.fncStoreDocumentInDossier(at(QStringLiteral("a.pdf")), QStringLiteral("1234"), QStringLiteral("Relatie"),
                                           QStringLiteral("In/Uit"), QStringLiteral("Brieven"), QString())
            < ARCHIVONCOMM_NO_TREE);

    // No database at all.
    QVERIFY(QFile::remove(at(QStringLiteral("archivondesk.ini"))) || m_db->engine() != DbEngine::Sqlite);
    // Opening with Truncate is enough: the unnamed QFile closes at the end of the statement and
    // leaves an empty file, in which no data source is defined.
    QVERIFY(QFile(at(QStringLiteral("odbc.ini"))).open(QIODevice::WriteOnly | QIODevice::Truncate));
    clsArchivonComm nowhere;
    QCOMPARE(nowhere.fncExecuteQuery(QStringLiteral("select 1"), QString()), ARCHIVONCOMM_E_NO_DATABASE);
    // The reason names the data source that was looked for, so that an administrator knows what to
    // define.
    QVERIFY(nowhere.lastError().contains(QStringLiteral("ArchivonDb")));
}

// ---------------------------------------------------------------------------
// Storing into a tab's import folder

void tst_clsArchivonComm::storeNames_data()
{
    QTest::addColumn<QString>("source"); // below the test's folder
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("subFolder");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("tabType");
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("stored"); // below the import folder

    // The folder of a tab is named after the key, the tab type and the tab's description, parted
    // by blanks. The slash of In/Uit cannot stand in a file name and becomes _1_.
    const QString tab = "1234 Brieven In_1_Uit/";
    QTest::newRow("a name takes the source's extension") << "scan/brief.pdf" << "Offerte" << "" << "1234" << "Brieven"
                                                         << "In/Uit" << tab + "Offerte.pdf";
    // The name already has an extension, so the source's .pdf is not added to it, although the
    // bytes are those of the PDF.
    QTest::newRow("a name with its own extension") << "scan/brief.pdf" << "Offerte.doc" << "" << "1234" << "Brieven"
                                                   << "In/Uit" << tab + "Offerte.doc";
    QTest::newRow("no name keeps the source's") << "scan/brief.pdf" << "" << "" << "1234" << "Brieven" << "In/Uit"
                                                << tab + "brief.pdf";
    QTest::newRow("a source without extension") << "scan/README" << "Offerte" << "" << "1234" << "Brieven" << "In/Uit"
                                                << tab + "Offerte";
    // The extension is taken from the first dot of the source's name: brief.def.pdf gives
    // .def.pdf, not .pdf.
    QTest::newRow("every dot of the source's name") << "scan/brief.def.pdf" << "Offerte" << "" << "1234" << "Brieven"
                                                    << "In/Uit" << tab + "Offerte.def.pdf";
    // Leading dots become underscores and each slash becomes _1_, so ../../x turns into __ then
    // _1_ then .. then _1_x, one plain file name. The second pair of dots does no harm inside a
    // name. The name holds dots, so no .pdf follows.
    QTest::newRow("slashes in a name stay in the folder") << "scan/brief.pdf" << "../../x" << "" << "1234" << "Brieven"
                                                          << "In/Uit" << tab + "___1_.._1_x";
    // importedFiles() passes over hidden files, so this row also shows that the first dot is
    // really gone from the name on disk.
    QTest::newRow("a hidden name is made visible") << "scan/brief.pdf" << ".profile" << "" << "1234" << "Brieven"
                                                   << "In/Uit" << tab + "_profile";
    QTest::newRow("sub-folder levels") << "scan/brief.pdf" << "" << "Inkomend/2024" << "1234" << "Brieven" << "In/Uit"
                                       << tab + "Inkomend/2024/brief.pdf";
    QTest::newRow("sub-folder levels by backslash") << "scan/brief.pdf" << "" << "Inkomend\\2024" << "1234" << "Brieven"
                                                    << "In/Uit" << tab + "Inkomend/2024/brief.pdf";
    // In a sub-folder a slash does part levels, unlike in a name, so each level is made safe by
    // itself: every .. becomes __ and only then is a folder below the tab's.
    QTest::newRow("a sub-folder that climbs stays inside") << "scan/brief.pdf" << "" << "../../../etc" << "1234"
                                                           << "Brieven" << "In/Uit" << tab + "__/__/__/etc/brief.pdf";
    // The empty level before the first slash is dropped, which makes the path relative to the
    // tab's folder.
    QTest::newRow("an absolute sub-folder stays inside") << "scan/brief.pdf" << "" << "/tmp" << "1234" << "Brieven"
                                                         << "In/Uit" << tab + "tmp/brief.pdf";
    // Each forbidden sign has a number of its own: / gives _1_, : gives _2_, * gives _3_, ? gives
    // _4_ and | gives _8_. Two descriptions that differ only in such signs therefore keep
    // different folders.
    QTest::newRow("key and tab made safe") << "scan/brief.pdf" << "" << "" << "12/../34" << "a:b" << "*?|"
                                           << "12_1_.._1_34 a_2_b _3__4__8_/brief.pdf";
}

void tst_clsArchivonComm::refusedStoreMakesNothing_data()
{
    QTest::addColumn<QString>("source"); // below the test's folder
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("subFolder");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("link");   // below the import folder: a link to a folder outside it; empty: none
    QTest::addColumn<qint32>("result");
    QTest::addColumn<QString>("why");    // part of the reason
    QTest::addColumn<QString>("stored"); // below the import folder; empty: nothing made at all

    // 252 bytes and four of two bytes each: 260 bytes in 252 characters.
    const QString tooLong = QString(252, QLatin1Char('a')) + QStringLiteral("\u00e9\u00e9\u00e9\u00e9");
    const QString brief = QStringLiteral("scan/brief.pdf");
    const QString tab = QStringLiteral("1234 Brieven In_1_Uit/");
    // The arguments after stored may be left out. An empty source means scan/brief.pdf, so a row
    // can skip it with "" to reach the type, the tab or the link behind it.
    const auto row = [&](const char *what, const QString &name, const QString &subFolder, qint32 result,
                         const QString &why, const QString &stored, const QString &source = QString(),
                         const QString &type = QStringLiteral("Relatie"), const QString &tabName = QStringLiteral("In/Uit"),
                         const QString &link = QString()) {
        QTest::newRow(what) << (source.isEmpty() ? brief : source) << name << subFolder << type << tabName << link
                            << result << why << stored;
    };
    row("a name over 255 bytes", tooLong, "", ARCHIVONCOMM_E_ARGUMENT, "longer than 255 bytes", "");
    // 251 letters and the four bytes of .pdf are exactly 255. The extension taken from the source
    // counts towards the limit.
    row("a name that just fits", QString(251, QLatin1Char('a')), "", 0, "", tab + QString(251, QLatin1Char('a')) + ".pdf");
    row("a sub-folder over 255 bytes", "", tooLong, ARCHIVONCOMM_E_ARGUMENT, "longer than 255 bytes", "");
    // The first level alone would be fine. All levels must be checked before any is made, or
    // Inkomend would be left behind empty.
    row("a deeper sub-folder over 255 bytes", "", "Inkomend/" + tooLong, ARCHIVONCOMM_E_ARGUMENT,
        "longer than 255 bytes", "");
    // The limit is for each level and not for the path as a whole, so a level of 255 bytes may
    // still have a file below it.
    row("a sub-folder that just fits", "", QString(255, QLatin1Char('a')), 0, "",
        tab + QString(255, QLatin1Char('a')) + "/brief.pdf");
    row("a name over 255 bytes into a sub-folder", tooLong, "Inkomend/2024", ARCHIVONCOMM_E_ARGUMENT,
        "longer than 255 bytes", "");
    // The source is checked before the folders are made; otherwise a mistyped path would leave
    // Inkomend/2024 in the import folder.
    row("a source that is not there", "", "Inkomend/2024", ARCHIVONCOMM_E_FILE, "weg.pdf", "", "scan/weg.pdf");

    // The tab's folder names no type: a type that does not exist would
    // deliver into the dossier of that key of any other type.
    row("a type that does not exist", "", "", ARCHIVONCOMM_NO_TYPE, "no dossier type Onbekend", "", "", "Onbekend");
    row("a type that does not exist, into a sub-folder", "", "Inkomend", ARCHIVONCOMM_NO_TYPE,
        "no dossier type Onbekend", "", "", "Onbekend");
    // Its files wait until such a dossier is made and opened.
    row("a dossier that does not exist yet", "", "", 0, "", tab + "brief.pdf", "", "Project");
    // "1234 Brieven " and the description: 13 bytes more.
    row("a tab description over 255 bytes", "", "", ARCHIVONCOMM_E_ARGUMENT, "longer than 255 bytes", "", "",
        "Relatie", QString(243, QLatin1Char('x')));
    // As typed this would fit: 13 bytes in front, 230 letters and 8 question marks make 251. Each
    // question mark grows to the three bytes of _4_, which makes 13 + 230 + 24 = 267, so the
    // length must be measured after the replacing.
    row("a tab description over 255 bytes once made safe", "", "", ARCHIVONCOMM_E_ARGUMENT, "longer than 255 bytes",
        "", "", "Relatie", QString(230, QLatin1Char('x')) + QString(8, QLatin1Char('?')));
    // 13 bytes in front and 242 letters make exactly 255.
    row("a tab description that just fits", "", "", 0, "",
        "1234 Brieven " + QString(242, QLatin1Char('x')) + "/brief.pdf", "", "Relatie", QString(242, QLatin1Char('x')));
    // Nothing is made through a link, nor below one.
    row("the tab's folder is a link", "", "Inkomend/2024", ARCHIVONCOMM_E_ARGUMENT, "is a link", "", "", "Relatie",
        "In/Uit", "1234 Brieven In_1_Uit");
    // The tab's own folder is a plain one here and the link sits a level deeper, so checking only
    // the tab's folder would not do.
    row("a sub-folder on the way is a link", "", "Inkomend/2024", ARCHIVONCOMM_E_ARGUMENT, "is a link", "", "",
        "Relatie", "In/Uit", "1234 Brieven In_1_Uit/Inkomend");
    row("the last sub-folder is a link", "", "Inkomend/2024", ARCHIVONCOMM_E_ARGUMENT, "is a link", "", "", "Relatie",
        "In/Uit", "1234 Brieven In_1_Uit/Inkomend/2024");
}

// A delivery that could not land where a dossier window takes it in, or
// only through a link, is refused with the reason and makes nothing, not
// even the tab's folder; one that just fits is delivered whole.
void tst_clsArchivonComm::refusedStoreMakesNothing()
{
    QFETCH(QString, source);
    QFETCH(QString, name);
    QFETCH(QString, subFolder);
    QFETCH(QString, type);
    QFETCH(QString, tab);
    QFETCH(QString, link);
    QFETCH(qint32, result);
    QFETCH(QString, why);
    QFETCH(QString, stored);

    QVERIFY(writeFile(at(QStringLiteral("scan/brief.pdf")), "inhoud"));
    const QString outside = at(QStringLiteral("outside"));
    QVERIFY(QDir().mkpath(outside));
    if (!link.isEmpty()) {
        const QString planted = importFolder() + QLatin1Char('/') + link;
        // Makes the folders above the link as plain ones, so that the link itself is the only
        // unusual entry on the way.
        QVERIFY(QDir().mkpath(QFileInfo(planted).path()));
        QVERIFY(QFile::link(outside, planted));
    }
    // Everything below the import folder, links as links.
    const auto entries = [this] {
        // Hidden and System are asked for so that temporary files and links pointing nowhere are
        // listed too; a refused store may not leave even those. Links are listed but not entered.
        QStringList all;
        QDirIterator it(importFolder(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            all << it.next();
        all.sort();
        return all;
    };
    // Taken after the link is planted, because the link and the folders above it belong to the
    // state that must not change.
    const QStringList before = entries();

    clsArchivonComm comm;
    QCOMPARE(comm.fncStoreDocumentInDossier(at(source), QStringLiteral("1234"), type, tab, QStringLiteral("Brieven"),
                                            subFolder, name),
             result);
    // Checked for rows that succeed as well: whatever the result, nothing may come out at the far
    // end of a link.
    QCOMPARE(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    // Rows that expect success have an empty reason, and any text contains the empty one, so the
    // check has effect only for refusals.
    QVERIFY2(comm.lastError().contains(why), qPrintable(comm.lastError()));
    if (stored.isEmpty()) {
        QCOMPARE(entries(), before);
        return;
    }
    QCOMPARE(importedFiles(), QStringList{stored});
    QCOMPARE(contentsOf(importFolder() + QLatin1Char('/') + stored), QByteArray("inhoud"));
}

void tst_clsArchivonComm::storeNames()
{
    QFETCH(QString, source);
    QFETCH(QString, name);
    QFETCH(QString, subFolder);
    QFETCH(QString, key);
    QFETCH(QString, tabType);
    QFETCH(QString, tab);
    QFETCH(QString, stored);

    QVERIFY(writeFile(at(source), "inhoud"));
    clsArchivonComm comm;
    QCOMPARE(comm.fncStoreDocumentInDossier(at(source), key, QStringLiteral("Relatie"), tab, tabType, subFolder, name),
             0);
    QCOMPARE(importedFiles(), QStringList{stored});
    QCOMPARE(contentsOf(importFolder() + QLatin1Char('/') + stored), QByteArray("inhoud"));
    // Nothing anywhere else but the source.
    QStringList elsewhere;
    // Hidden files are included, so a temporary copy left beside the source or elsewhere in the
    // folder is noticed. The .ini files are left out, as they belong to the test's own set-up.
    QDirIterator it(m_dir->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (!file.startsWith(importFolder() + QLatin1Char('/')) && file != at(source) && !file.endsWith(QLatin1String(".ini")))
            elsewhere << file;
    }
    QCOMPARE(elsewhere, QStringList());
}

void tst_clsArchivonComm::storeFailures_data()
{
    QTest::addColumn<QString>("setting"); // "absent", "relative", "missing folder", "link out", "limit", "ok"
    QTest::addColumn<QStringList>("sources");
    QTest::addColumn<qint32>("result");
    QTest::addColumn<QStringList>("stored");

    const QStringList one{"scan/brief.pdf"};
    QTest::newRow("no import folder setting") << "absent" << one << qint32(ARCHIVONCOMM_NO_IMPORT_PATH) << QStringList();
    // A relative folder would depend on the working directory of whichever program calls the
    // library, so it is answered as if no folder were set.
    QTest::newRow("a relative import folder") << "relative" << one << qint32(ARCHIVONCOMM_NO_IMPORT_PATH) << QStringList();
    // The setting is in order but the folder is gone, for instance because a share is not mounted.
    // The library reports it and does not make the folder.
    QTest::newRow("the import folder is not there") << "missing folder" << one << qint32(ARCHIVONCOMM_E_FILE)
                                                    << QStringList();
    QTest::newRow("a link in the import folder leads out") << "link out" << one << qint32(ARCHIVONCOMM_E_ARGUMENT)
                                                           << QStringList();
    // Three of the five sources fail: two are missing and scan is a folder. The good ones between
    // and after them are still delivered, so an error code from this call does not mean that
    // nothing was stored.
    QTest::newRow("every file is tried, the first failure answers")
        << "ok" << QStringList{"scan/missing.pdf", "scan/brief.pdf", "scan", "scan/also-missing.pdf", "scan/memo.txt"}
        << qint32(ARCHIVONCOMM_E_FILE)
        << QStringList{"1234 Brieven In_1_Uit/brief.pdf", "1234 Brieven In_1_Uit/memo.txt"};
    QTest::newRow("a file over the office's limit is not delivered")
        << "limit" << QStringList{"scan/groot.pdf", "scan/brief.pdf"} << qint32(ARCHIVONCOMM_E_TOO_LARGE)
        << QStringList{"1234 Brieven In_1_Uit/brief.pdf"};
}

void tst_clsArchivonComm::storeFailures()
{
    QFETCH(QString, setting);
    QFETCH(QStringList, sources);
    QFETCH(qint32, result);
    QFETCH(QStringList, stored);

    QVERIFY(writeFile(at(QStringLiteral("scan/brief.pdf")), "brief"));
    QVERIFY(writeFile(at(QStringLiteral("scan/memo.txt")), "memo"));
    if (setting == QLatin1String("absent")) {
        // The row is deleted from the shared table; the setting is there again for the next data
        // row because init() saves it.
        QVERIFY(!dbExecute(m_db->connection(), QStringLiteral("delete from tblSettings where Section = ?"),
                           {QStringLiteral("DossierSettings")})
                     .isError());
    } else if (setting == QLatin1String("relative")) {
        QVERIFY(setSetting(QStringLiteral("DossierSettings"), QStringLiteral("ImportDocumentsPath"),
                           QStringLiteral("import")));
    } else if (setting == QLatin1String("missing folder")) {
        QVERIFY(QDir(importFolder()).removeRecursively());
    } else if (setting == QLatin1String("limit")) {
        // With the limit at 1 the file below is 1048577 bytes, a single byte over one megabyte of
        // 1024 times 1024. resize() makes that length without writing the contents.
        QVERIFY(setSetting(DocumentSizeLimit::kSection, DocumentSizeLimit::kKey, QStringLiteral("1")));
        QFile large(at(QStringLiteral("scan/groot.pdf")));
        QVERIFY(large.open(QIODevice::WriteOnly) && large.resize(1024 * 1024 + 1));
    } else if (setting == QLatin1String("link out")) {
        QVERIFY(QDir().mkpath(at(QStringLiteral("outside"))));
        QVERIFY(QFile::link(at(QStringLiteral("outside")), importFolder() + QStringLiteral("/1234 Brieven In_1_Uit")));
    }
    QStringList paths;
    for (const QString &source : sources)
        paths << at(source);

    clsArchivonComm comm;
    QCOMPARE(comm.fncStoreDocumentInDossier(paths.join(QLatin1Char('\t')), QStringLiteral("1234"),
                                            QStringLiteral("Relatie"), QStringLiteral("In/Uit"),
                                            QStringLiteral("Brieven"), QString()),
             result);
    QVERIFY(!comm.lastError().isEmpty());
    // Two sources are missing; the reason has to name the one that failed first, as the result
    // code does.
    if (setting == QLatin1String("ok"))
        QVERIFY2(comm.lastError().contains(QStringLiteral("missing.pdf")), qPrintable(comm.lastError()));
    if (setting == QLatin1String("limit")) {
        QVERIFY2(comm.lastError().contains(QStringLiteral("groot.pdf")), qPrintable(comm.lastError()));
        // The refused file stays whole at its source, so the user can still deliver it some other
        // way.
        QCOMPARE(QFileInfo(at(QStringLiteral("scan/groot.pdf"))).size(), 1024 * 1024 + 1);
    }
    // Without its folder there is nothing to list, and a delivery through the link would land
    // outside, which the next check looks at.
    if (setting != QLatin1String("missing folder") && setting != QLatin1String("link out"))
        QCOMPARE(importedFiles(), stored);
    QVERIFY(!QFileInfo::exists(at(QStringLiteral("outside/brief.pdf"))));
    if (setting == QLatin1String("missing folder"))
        QVERIFY(!QFileInfo::exists(importFolder()));
    if (setting == QLatin1String("absent") || setting == QLatin1String("relative"))
        QVERIFY(!QFileInfo::exists(at(QStringLiteral("import/1234 Brieven In_1_Uit"))));
}

void tst_clsArchivonComm::storeNeverReplacesAWaitingFile()
{
    QVERIFY(writeFile(at(QStringLiteral("a/brief.pdf")), "eerste"));
    QVERIFY(writeFile(at(QStringLiteral("b/brief.pdf")), "tweede"));
    const QString tab = QStringLiteral("1234 Brieven In_1_Uit/");
    // Makes a new library object for each call, as separate programs would have. The two threads
    // below therefore share the folder but no object.
    auto store = [this](const QString &source) {
        clsArchivonComm comm;
        return comm.fncStoreDocumentInDossier(source, QStringLiteral("1234"), QStringLiteral("Relatie"),
                                              QStringLiteral("In/Uit"), QStringLiteral("Brieven"), QString());
    };
    QCOMPARE(store(at(QStringLiteral("a/brief.pdf"))), 0);
    QCOMPARE(store(at(QStringLiteral("b/brief.pdf"))), 0);
    // Sorted by character code, the blank in brief (2).pdf comes before the dot in brief.pdf.
    QCOMPARE(importedFiles(), (QStringList{tab + "brief (2).pdf", tab + "brief.pdf"}));
    QCOMPARE(contentsOf(importFolder() + QLatin1Char('/') + tab + "brief.pdf"), QByteArray("eerste"));
    QCOMPARE(contentsOf(importFolder() + QLatin1Char('/') + tab + "brief (2).pdf"), QByteArray("tweede"));

    // Two programs delivering the same name into one tab at once lose
    // nothing either.
    QVERIFY(QDir(importFolder()).removeRecursively());
    QVERIFY(QDir().mkpath(importFolder()));
    constexpr int kEach = 8;
    // Returns how many of its stores failed. Checks with QCOMPARE are left to the main thread,
    // which adds the two numbers up.
    auto deliver = [&](const QString &source) {
        qint32 failures = 0;
        for (int i = 0; i < kEach; ++i)
            failures += store(source) != 0;
        return failures;
    };
    // std::launch::async forces a thread of its own for each; with the default policy both could
    // run one after the other and never meet.
    std::future<qint32> first = std::async(std::launch::async, deliver, at(QStringLiteral("a/brief.pdf")));
    std::future<qint32> second = std::async(std::launch::async, deliver, at(QStringLiteral("b/brief.pdf")));
    QCOMPARE(first.get() + second.get(), 0);
    const QStringList files = importedFiles();
    // Both sources are called brief.pdf, so 16 stores compete for the same names. Had one thread
    // written over a file of the other, fewer than 16 would remain.
    QCOMPARE(files.size(), 2 * kEach);
    int firsts = 0;
    for (const QString &file : files)
        firsts += contentsOf(importFolder() + QLatin1Char('/') + file) == "eerste";
    // The right number of files is not enough: eight must hold the first text, which leaves eight
    // for the second, so neither side lost a delivery.
    QCOMPARE(firsts, kEach);
}

void tst_clsArchivonComm::storeOverStoredDocument_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("overwrite");
    QTest::addColumn<int>("answer"); // 0: no prompt seam
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<QStringList>("imported");

    const QString tab = "1234 Brieven In_1_Uit/";
    QTest::newRow("1: same extension replaces") << "nieuw.pdf" << "Offerte" << 1 << 0 << true << QStringList();
    // The stored document is looked up as Offerte, the part before the first dot, and not as
    // Offerte.v2.
    QTest::newRow("1: the name's part before its first dot") << "nieuw.pdf" << "Offerte.v2.pdf" << 1 << 0 << true
                                                             << QStringList();
    QTest::newRow("1: extension in another case") << "nieuw.PDF" << "Offerte" << 1 << 0 << true << QStringList();
    // Replacing keeps the stored file's name and record, which say pdf; a docx under them could
    // not be opened as what it is. It is delivered as a new document instead.
    QTest::newRow("1: another type is a new document") << "nieuw.docx" << "Offerte" << 1 << 0 << false
                                                       << QStringList{tab + "Offerte.docx"};
    // Only 2 asks first; 5 behaves like 1 and replaces without a question.
    QTest::newRow("5: any value above 0 but 2 replaces") << "nieuw.pdf" << "Offerte" << 5 << 0 << true << QStringList();
    // Offerte exists in the dossier, yet with 0 the file goes to the import folder as if it did
    // not.
    QTest::newRow("0: never looked up") << "nieuw.pdf" << "Offerte" << 0 << 0 << false << QStringList{tab + "Offerte.pdf"};
    QTest::newRow("-1: never looked up") << "nieuw.pdf" << "Offerte" << -1 << 0 << false
                                         << QStringList{tab + "Offerte.pdf"};
    QTest::newRow("2: yes replaces") << "nieuw.pdf" << "Offerte" << 2 << int(prompt::Yes) << true << QStringList();
    QTest::newRow("2: no is a new document") << "nieuw.pdf" << "Offerte" << 2 << int(prompt::No) << false
                                             << QStringList{tab + "Offerte.pdf"};
    // Without a prompt seam there is nobody to answer, and the choice that loses nothing is taken:
    // the stored document stays and the new file is delivered beside it.
    QTest::newRow("2: nobody to ask is no") << "nieuw.pdf" << "Offerte" << 2 << 0 << false
                                            << QStringList{tab + "Offerte.pdf"};
    QTest::newRow("1: no stored document of the name") << "nieuw.pdf" << "Factuur" << 1 << 0 << false
                                                       << QStringList{tab + "Factuur.pdf"};
}

void tst_clsArchivonComm::storeOverStoredDocument()
{
    QFETCH(QString, source);
    QFETCH(QString, name);
    QFETCH(int, overwrite);
    QFETCH(int, answer);
    QFETCH(bool, replaced);
    QFETCH(QStringList, imported);

    const QString stored = storedFile(m_office.offerte);
    QVERIFY(writeFile(stored, "oud"));
    // Adds reading by the group, a right that a newly made file need not have, so that the check
    // below notices when a replacement does not take over the old file's rights.
    QVERIFY(QFile::setPermissions(stored, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    QVERIFY(writeFile(at(source), "nieuw"));
    const QVariant before = scalar(m_db->connection(), QStringLiteral("select Type from tblDocument where DocId = ?"),
                                   {m_office.offerte});

    // Declared before the seams and the library object, which keep only a pointer to it.
    ScriptedPrompts prompts;
    clsArchivonComm::Seams seams;
    if (answer != 0) {
        prompts.answerNext(answer);
        seams.prompts = &prompts;
    }
    clsArchivonComm comm(seams);
    QCOMPARE(comm.fncStoreDocumentInDossier(at(source), QStringLiteral("1234"), QStringLiteral("Relatie"),
                                            QStringLiteral("In/Uit"), QStringLiteral("Brieven"), QString(), name,
                                            qint16(overwrite)),
             0);
    QCOMPARE(contentsOf(stored), replaced ? QByteArray("nieuw") : QByteArray("oud"));
    // Whoever could read the stored document still can, and nobody runs it.
    QCOMPARE(QFile::permissions(stored) & 0x7777,
             QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup);
    // A replaced document must not be delivered as well, or the dossier would take in a second
    // copy of it.
    QCOMPARE(importedFiles(), imported);
    // The record stays as it was.
    QCOMPARE(scalar(m_db->connection(), QStringLiteral("select Type from tblDocument where DocId = ?"), {m_office.offerte}),
             before);
    if (answer != 0) {
        // One question for one document; a second one would find no scripted answer.
        QCOMPARE(prompts.shown().size(), 1);
        QCOMPARE(prompts.shown().first().text,
                 QStringLiteral("Dit document bestaat al in het dossier, wilt u dit overschrijven?"));
        QCOMPARE(prompts.shown().first().title, QStringLiteral("Bevestigen overschrijven document"));
    }
}

void tst_clsArchivonComm::storeKilledPartWay_data()
{
    QTest::addColumn<int>("overwrite");
    QTest::newRow("into the import folder") << 0;
    QTest::newRow("over a stored document") << 1;
}

void tst_clsArchivonComm::storeKilledPartWay()
{
    QFETCH(int, overwrite);

    const QString stored = storedFile(m_office.offerte);
    // Written in both rows, so the row that stores into the import folder also shows that the
    // stored document is left alone.
    QVERIFY(writeFile(stored, "oud"));
    QVERIFY(writeFile(at(QStringLiteral("nieuw.pdf")), QByteArray(256 * 1024, 'n')));

    // The store in a program of its own, killed when its copy is written
    // but not yet in its place.
    QProcess child;
    // The child inherits the environment that init() set up and so works on the same database and
    // folders. Its arguments stand in the order its main() reads them, the overwrite value last.
    child.start(QStringLiteral(STORE_CHILD_PATH),
                {at(QStringLiteral("nieuw.pdf")), QStringLiteral("1234"), QStringLiteral("Relatie"),
                 QStringLiteral("In/Uit"), QStringLiteral("Brieven"), QStringLiteral("Offerte"),
                 QString::number(overwrite)});
    QVERIFY(child.waitForFinished(60000));
    // QProcess reports an end by a signal such as SIGKILL as a crash. A normal exit would mean
    // that the child refused its arguments or finished the store without reaching the hook.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    // The word is printed just before the kill, which proves that the child died at the intended
    // step and not earlier in a crash of its own.
    QVERIFY2(child.readAllStandardOutput().contains("placing"), child.readAllStandardError().constData());

    // The stored document is the old one, whole; the import folder holds
    // nothing the dossier window would take in.
    QCOMPARE(contentsOf(stored), QByteArray("oud"));
    // Hidden names are not listed, so a half-finished copy may remain under one; a visible name
    // would be taken in by the dossier window as a document.
    QCOMPARE(importedFiles(), QStringList());
}

// ---------------------------------------------------------------------------
// Queries

void tst_clsArchivonComm::reportBytes_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<qint32>("count");
    QTest::addColumn<QByteArray>("report");

    // A line starts with a blank and its values are parted by one blank, with NULL for a missing
    // value. After the rows come a line of one blank, the number of rows, and again a line of one
    // blank.
    QTest::newRow("a row per line, a null in the middle")
        << "select n, t, u from tblReport where n <= 3 order by n" << 3
        << QByteArray(" 1 een NULL\r\n 2 NULL twee\r\n 3 drie drie\r\n \r\n3 records gevonden\r\n \r\n");
    // The value is stored with two blanks on either side; those go, but the blank between the two
    // words stays.
    QTest::newRow("blanks around a value go")
        << "select t from tblReport where n = 4" << 1 << QByteArray(" midden in\r\n \r\n1 records gevonden\r\n \r\n");
    QTest::newRow("no rows: three closing lines") << "select n from tblReport where n > 100" << 0
                                                  << QByteArray(" \r\n0 records gevonden\r\n \r\n");
    // The statement must be recognised as a query whatever the case of its first word; otherwise
    // no report would be written.
    QTest::newRow("SELECT in capitals") << "SELECT N FROM tblReport WHERE N = 1" << 1
                                        << QByteArray(" 1\r\n \r\n1 records gevonden\r\n \r\n");
    QTest::newRow("a query of no table") << "select 7, 'x'" << 1 << QByteArray(" 7 x\r\n \r\n1 records gevonden\r\n \r\n");
    QTest::newRow("text beyond ASCII") << "select t from tblReport where n = 5" << 1
                                       << QByteArray(" G\xc3\xbcnther \xe2\x82\xac\r\n \r\n1 records gevonden\r\n \r\n");
}

void tst_clsArchivonComm::reportBytes()
{
    QFETCH(QString, query);
    QFETCH(qint32, count);
    QFETCH(QByteArray, report);

    // The table stays in the shared database after a test, and other tests make it with other
    // columns, so it is dropped before it is made. The rows go in out of order so that the
    // report's order must come from the query.
    QVERIFY(m_db->exec({QStringLiteral("drop table if exists tblReport"),
                        QStringLiteral("create table tblReport (n integer, t varchar(50), u varchar(50))"),
                        QStringLiteral("insert into tblReport values (2, null, 'twee')"),
                        QStringLiteral("insert into tblReport values (1, 'een', null)"),
                        QStringLiteral("insert into tblReport values (3, 'drie', 'drie')"),
                        QStringLiteral("insert into tblReport values (4, '  midden in  ', null)"),
                        QString::fromUtf8("insert into tblReport values (5, 'Günther €', null)")}));
    const QString output = at(QStringLiteral("rapport.txt"));
    // Longer than any report here: writing over it without cutting it off would leave its tail
    // behind the new text.
    QVERIFY(writeFile(output, "an older report, longer than the new one will be, left from before"));
    clsArchivonComm comm;
    QCOMPARE(comm.fncExecuteQuery(query, output), count);
    QCOMPARE(contentsOf(output), report);
    // No file beside it: it was written under a temporary name.
    QCOMPARE(QDir(m_dir->path()).entryList({QStringLiteral("rapport*")}, QDir::Files | QDir::Hidden),
             QStringList{"rapport.txt"});
}

// A report to the caller's standard output, a pipe or a device is written
// in place: a file renamed over it would replace what the caller set up.
void tst_clsArchivonComm::reportsIntoWhatIsNoPlainFile()
{
    QVERIFY(m_db->exec({QStringLiteral("drop table if exists tblReport"),
                        QStringLiteral("create table tblReport (n integer)"),
                        QStringLiteral("insert into tblReport values (7)")}));
    const QString pipe = at(QStringLiteral("rapport.fifo"));
    QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
    QByteArray read;
    // Opening a named pipe for writing waits until somebody opens it for reading, so the reader
    // needs a thread of its own. Its readAll() ends when the library closes its end.
    std::thread reader([&pipe, &read] {
        QFile end(pipe);
        if (end.open(QIODevice::ReadOnly))
            read = end.readAll();
    });
    clsArchivonComm comm;
    // The result is only kept here and compared after join(): a failing QCOMPARE would leave the
    // function with the thread still running, and destroying a std::thread that was not joined
    // ends the program.
    const qint32 toPipe = comm.fncExecuteQuery(QStringLiteral("select n from tblReport"), pipe);
    // Also makes it certain that the bytes are complete before the main thread looks at them.
    reader.join();
    QCOMPARE(toPipe, 1);
    QVERIFY2(read.startsWith(" 7\r\n"), read.constData());
    struct stat st {};
    // The pipe must still be a pipe: a report written under a temporary name and renamed would
    // have put a plain file in its place. lstat() looks at the entry itself and does not follow a
    // link.
    QVERIFY(::lstat(QFile::encodeName(pipe).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
    // A device stays the device.
    QCOMPARE(comm.fncExecuteQuery(QStringLiteral("select n from tblReport"), QStringLiteral("/dev/null")), 1);
    QVERIFY(::stat("/dev/null", &st) == 0 && S_ISCHR(st.st_mode));
}

void tst_clsArchivonComm::statementsByExecuting_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<qint32>("result"); // a number of rows; 0 below: negative
    QTest::addColumn<bool>("report");

    // Rows 1 and 2 change. Searching the text for the word select would take this update for a
    // query.
    QTest::newRow("an update holding the word select changes rows")
        << "update tblReport set t = 'select * from x' where n < 3" << 2 << false;
    // The three rows are copied as 11, 12 and 13. The result is the number of rows added, and
    // there is no report although a select is part of the statement.
    QTest::newRow("an insert fed by a query changes rows") << "insert into tblReport (n, t) select n + 10, t from tblReport"
                                                           << 3 << false;
    QTest::newRow("a delete") << "delete from tblReport where n = 1" << 1 << false;
    QTest::newRow("double quotes are left alone") << "update tblReport set t = 'he said \"yes\"' where n = 2" << 1 << false;
    // The -1 in the table only marks that a failure is expected; the test then asks for any code
    // below ARCHIVONCOMM_NO_TREE, since the exact one may differ per engine.
    QTest::newRow("a refused statement is negative") << "select * from tblNowhere" << -1 << false;
    QTest::newRow("a refused update is negative") << "update tblNowhere set x = 1" << -1 << false;
    QTest::newRow("a query") << "select t from tblReport" << 3 << true;
}

void tst_clsArchivonComm::statementsByExecuting()
{
    QFETCH(QString, statement);
    QFETCH(qint32, result);
    QFETCH(bool, report);

    // Made anew for each data row, because the statements change or delete rows and the expected
    // counts assume the three below.
    QVERIFY(m_db->exec({QStringLiteral("drop table if exists tblReport"),
                        QStringLiteral("create table tblReport (n integer, t varchar(50))"),
                        QStringLiteral("insert into tblReport values (1, 'een')"),
                        QStringLiteral("insert into tblReport values (2, 'twee')"),
                        QStringLiteral("insert into tblReport values (3, 'drie')")}));
    const QString output = at(QStringLiteral("rapport.txt"));
    QVERIFY(writeFile(output, "oud"));
    clsArchivonComm comm;
    const qint32 answer = comm.fncExecuteQuery(statement, output);
    if (result < 0) {
        QVERIFY(answer < ARCHIVONCOMM_NO_TREE);
        QVERIFY(!comm.lastError().isEmpty());
    } else {
        QCOMPARE(answer, result);
    }
    // Only a query writes the report; otherwise the old one stays.
    QCOMPARE(contentsOf(output) == "oud", !report);
    // Reads the value back for the one statement with double quotes: the count of changed rows
    // would be right even if the quotes had been altered.
    if (statement.contains(QLatin1String("yes")))
        QCOMPARE(scalar(m_db->connection(), QStringLiteral("select t from tblReport where n = 2")).toString(),
                 QStringLiteral("he said \"yes\""));

    // Without an output path nothing is written.
    QVERIFY(QFile::remove(output));
    // The number left depends on the statement before: two rows after the delete, six after the
    // insert, three otherwise.
    QVERIFY(comm.fncExecuteQuery(QStringLiteral("select n from tblReport"), QString()) >= 2);
    QVERIFY(!QFileInfo::exists(output));
}

void tst_clsArchivonComm::queryOnADatabaseFile()
{
    // A database file of its own, whatever the main program works on.
    const QString file = at(QStringLiteral("ander.db"));
    {
        QString why;
        DbConnection other = DbConnection::openSqlite(file, &why, {true});
        QVERIFY2(!other.isNull(), qPrintable(why));
        QVERIFY(!dbExecute(other, QStringLiteral("create table tblAnders (x integer)")).isError());
        QVERIFY(!dbExecute(other, QStringLiteral("insert into tblAnders values (41), (42)")).isError());
    }
    clsArchivonComm comm;
    const QString output = at(QStringLiteral("rapport.txt"));
    // The third argument names the file to work on in place of the configured database; the call
    // below, without it, goes to the main database again and must fail there.
    QCOMPARE(comm.fncExecuteQuery(QStringLiteral("select x from tblAnders order by x"), output, file), 2);
    QCOMPARE(contentsOf(output), QByteArray(" 41\r\n 42\r\n \r\n2 records gevonden\r\n \r\n"));
    // That table is not in the main program's database.
    QVERIFY(comm.fncExecuteQuery(QStringLiteral("select x from tblAnders"), QString()) < ARCHIVONCOMM_NO_TREE);

    // A file that is not there is not made.
    QCOMPARE(comm.fncExecuteQuery(QStringLiteral("select 1"), output, at(QStringLiteral("nieuw.db"))),
             ARCHIVONCOMM_E_NO_DATABASE);
    // SQLite can create a missing file when it opens one, so a mistyped path could otherwise give
    // an empty new database and hide the mistake.
    QVERIFY(!QFileInfo::exists(at(QStringLiteral("nieuw.db"))));
}

void tst_clsArchivonComm::serverRightsOfTheConfiguredUserHold()
{
    if (m_db->engine() != DbEngine::MySql)
        QSKIP("A file database has no users of its own.");
    // A user that may only read: the library works with the rights of the
    // user its data source names, not more.
    const QString database = m_db->connection().databaseName();
    // The account belongs to the server and not to the test database, so one left by a run that
    // stopped early would still be there and make the create fail.
    QVERIFY(m_db->exec({QStringLiteral("drop user if exists 'lezer'@'127.0.0.1'"),
                        QStringLiteral("create user 'lezer'@'127.0.0.1' identified by 'geheim'"),
                        QStringLiteral("grant select on `%1`.* to 'lezer'@'127.0.0.1'").arg(database)}));
    QString why;
    // Replaces the configuration that init() wrote, so it must come before the library object is
    // used. The next init() points back at the usual user.
    QVERIFY2(pointLibraryAt(m_db->connection(), m_dir->path(), &why, QStringLiteral("lezer"), QStringLiteral("geheim")),
             qPrintable(why));
    clsArchivonComm comm;
    // The result is the number of rows in the answer, and a count(*) gives one row whatever number
    // it holds.
    QCOMPARE(comm.fncExecuteQuery(QStringLiteral("select count(*) from tblDossierTypes"), QString()), 1);
    QVERIFY(comm.fncExecuteQuery(QStringLiteral("delete from tblDossierTypes"), QString()) < ARCHIVONCOMM_NO_TREE);
    // Asked through the test's own connection, which shows that the delete was really refused and
    // not merely reported as an error.
    QVERIFY(scalar(m_db->connection(), QStringLiteral("select count(*) from tblDossierTypes")).toInt() > 0);
    QVERIFY(m_db->exec({QStringLiteral("drop user 'lezer'@'127.0.0.1'")}));
}

// The class with Q_OBJECT is defined in a .cpp file, so the code that moc generates for it has to
// be included at the end, after the class is known.
ARCHIVON_TEST_GUILESS_MAIN(tst_clsArchivonComm)
#include "tst_clsArchivonComm.moc"
