#include "DossierRecords.h"
#include "DossierTypeFixture.h"
#include "FakeProcessRunner.h"
#include "Maintenance.h"
#include "SchemaFixture.h"
#include "ScriptedPrompts.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "UserIdentity.h"
#include "modData.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// The maintenance page: the console's output, the copy of its lines, the
// export files to the byte, the database's folder, the import's road to
// the import window, and who may use the page.
class tst_Maintenance : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs init() and cleanup() around each test function, and for a test with data around
    // each of its rows, so rows do not see one another's changes.
    void init();
    void cleanup();
    // Qt Test pairs console_data() with console() by name alone. Rename one without the other and
    // the test runs without its rows, and QFETCH fails.
    void console_data();
    void console();
    void consoleAsksBeforeChanging();
    void copiesTheChosenLines();
    void exportFiles();
    void exportNames_data();
    void exportNames();
    void windows1252_data();
    void windows1252();
    void databaseFolder();
    void importOpensTheChosenDatabase_data();
    void importOpensTheChosenDatabase();
    void importedDossiersFoundByTheirKey();
    void needsTheRight();

private:
    // Usable between init() and cleanup() only: outside them m_db is null.
    DbConnection connection() const { return m_db->connection(); }
    std::unique_ptr<TestDatabase> m_db;
    // Removed from disk with all it holds when the object is destroyed. The export files and the
    // import's source databases are put here.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScriptedPrompts> m_prompts;
};

void tst_Maintenance::init()
{
    // The macro declares db as a local owner. It moves into m_db only after the schema is in
    // place, because QVERIFY2 returns from init() when that fails.
    ARCHIVON_TEST_DATABASE(db);
    QString why;
    QVERIFY2(bringToCurrentSchema(db->connection(), &why), qPrintable(why));
    m_db = std::move(db);
    m_dir = std::make_unique<QTemporaryDir>();
    m_prompts = std::make_unique<ScriptedPrompts>();
    // The identity is one object for the whole process, so whatever an earlier test left is reset
    // first. The logon name set here returns in the export file names, as in
    // 20100303gebruiker1Klanten.txt.
    UserIdentity::instance().reset();
    UserIdentity::instance().setLogonSource([] { return QStringLiteral("gebruiker1"); });
    // The rows are chosen for the export. Type 701 has a colon and a slash in its description,
    // which a file name cannot keep, and it has no dossiers. Dossier 12 carries an é and a line
    // break inside a value. Dossier 13 is a deleted one: its type is the negative of 700.
    QVERIFY(m_db->exec({QStringLiteral("insert into tblDossierTypes (DossierType, DossierDescription, TypeId) "
                                       "values ('KLANT', 'Klanten', 700)"),
                        QStringLiteral("insert into tblDossierTypes (DossierType, DossierDescription, TypeId) "
                                       "values ('LEV', 'Leveranciers: a/b', 701)"),
                        QStringLiteral("insert into tblDossierReference (DossierId, DossierType, Value1, Value2, Memo, "
                                       "RefId) values (12, 700, 'Jansen', 'café', 'regel 1\r\nregel 2', 750)"),
                        QStringLiteral("insert into tblDossierReference (DossierId, DossierType, Value1, RefId) "
                                       "values (13, -700, 'weg', 751)")}));
}

void tst_Maintenance::cleanup()
{
    m_prompts.reset();
    // The source is emptied before the reset, so this test's logon name does not reach the next
    // test through the shared identity.
    UserIdentity::instance().setLogonSource({});
    UserIdentity::instance().reset();
    m_db.reset();
    m_dir.reset();
}

void tst_Maintenance::console_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("middle"); // the lines between the start and the end lines
    QTest::addColumn<bool>("ended");         // the end line is there

    // ShowCabinet is not filled by init(), which gives the NULL. After the records come a line of
    // one blank, the count and an empty line, so two records make five middle lines.
    QTest::newRow("a select lists every record, blank before each value, NULL for null")
        << "select DossierType, TypeId, ShowCabinet from tblDossierTypes order by TypeId"
        << QStringList{" KLANT 700 NULL", " LEV 701 NULL", " ", "2 records gevonden", ""} << true;
    QTest::newRow("a select without rows")
        << "select DossierType from tblDossierTypes where TypeId = 0" << QStringList{" ", "0 records gevonden", ""}
        << true;
    // Standard SQL reads double quotes as marks around names. They have to count as text here for
    // the one KLANT row to match, hence the count of 1.
    QTest::newRow("double quotes count as single ones")
        << "update tblDossierTypes set DossierDescription = \"Klanten B.V.\" where DossierType = \"KLANT\""
        << QStringList{" ", "Query met goed gevolg uitgevoerd", "Aantal rijen bewerkt: 1"} << true;
    // The statement contains select but does not begin with it, so no records are listed. Success
    // is reported without "Aantal rijen bewerkt", although rows are copied.
    QTest::newRow("select inside a longer statement runs without a count")
        << "insert into tblSettings (Section, SKey, Value) select 'Kopie', DossierType, DossierDescription from "
           "tblDossierTypes"
        << QStringList{" ", "Query met goed gevolg uitgevoerd"} << true;
    // The middle stays empty for refused queries: console() returns before it looks at that
    // column.
    QTest::newRow("a refused select says the engine's words")
        << "select * from tblNotThere" << QStringList{} << false;
    QTest::newRow("a refused statement says the engine's words")
        << "update tblNotThere set x = 1" << QStringList{} << false;
}

void tst_Maintenance::console()
{
    QFETCH(QString, query);
    QFETCH(QStringList, middle);
    QFETCH(bool, ended);
    Maintenance page(*m_prompts);
    page.setContext({.connection = connection()});
    // Queued for every row, since a changing statement asks first. A select does not use the
    // answer, and it goes with the prompts in cleanup().
    m_prompts->answerNext(prompt::Yes);
    page.cmdExecute_Click(query);
    const QStringList lines = page.lstResult();

    static const QRegularExpression start(QStringLiteral("^Start Query \\d\\d:\\d\\d:\\d\\d$"));
    static const QRegularExpression end(QStringLiteral("^Einde Query \\d\\d:\\d\\d:\\d\\d \\(\\d+ milliseconden\\)$"));
    // value(0) gives an empty string when there is no such line, so an empty output fails the
    // match instead of reading past the end of the list.
    QVERIFY2(start.match(lines.value(0)).hasMatch(), qPrintable(lines.value(0)));
    QCOMPARE(lines.value(1), QString());
    if (!ended) {
        // One line of the error's number and the engine's text, and
        // nothing that claims success.
        QCOMPARE(lines.size(), 3);
        // The number may be negative, as error codes differ per engine. The table's name is
        // compared without regard to case because an engine may fold names.
        QVERIFY2(QRegularExpression(QStringLiteral("^-?\\d+ \\S")).match(lines.at(2)).hasMatch(), qPrintable(lines.at(2)));
        QVERIFY(lines.at(2).contains(QLatin1String("tblNotThere"), Qt::CaseInsensitive));
        return;
    }
    QCOMPARE(lines.mid(2, middle.size()), middle);
    // The last line is compared with itself here, which only fixes how many lines follow the
    // middle. Its form is checked by the next statement.
    QCOMPARE(lines.mid(2 + middle.size()), (QStringList{QString(), QString(), lines.last()}));
    QVERIFY2(end.match(lines.last()).hasMatch(), qPrintable(lines.last()));
}

void tst_Maintenance::consoleAsksBeforeChanging()
{
    Maintenance page(*m_prompts);
    page.setContext({.connection = connection()});
    // A plain select runs without a question. It also fills the output, so that the checks below
    // can tell "left alone" from "cleared".
    page.cmdExecute_Click(QStringLiteral("select count(*) from tblDossierTypes"));
    QVERIFY(m_prompts->shown().isEmpty());
    const QStringList before = page.lstResult();
    m_prompts->answerNext(prompt::No);
    page.cmdExecute_Click(QStringLiteral("delete from tblDossierTypes"));
    QCOMPARE(m_prompts->shown().size(), 1);
    // The mask keeps the bits that name the default button. The second button has to be the
    // default, so that a bare Enter does not take the first one.
    QCOMPARE(m_prompts->shown().first().style & 0xF00, int(prompt::DefaultButton2));
    QCOMPARE(page.lstResult(), before);
    QCOMPARE(scalar(connection(), QStringLiteral("select count(*) from tblDossierTypes")).toInt(), 2);
    // An empty query returns before the output is cleared, so the earlier result stays and no
    // start line is written.
    page.cmdExecute_Click(QString());
    QCOMPARE(page.lstResult(), before);
}

void tst_Maintenance::copiesTheChosenLines()
{
    Maintenance page(*m_prompts);
    page.setContext({.connection = connection()});
    page.cmdExecute_Click(QStringLiteral("select DossierType from tblDossierTypes order by TypeId"));
    QCOMPARE(page.mnuCopy_Click({3, 2}), QStringLiteral(" KLANT\r\n LEV\r\n"));
    QCOMPARE(page.mnuCopy_Click({}), QString());
    page.cmdClear_Click();
    QVERIFY(page.lstResult().isEmpty());
}

void tst_Maintenance::exportFiles()
{
    Maintenance page(*m_prompts);
    page.setContext({.connection = connection()});
    // A fixed day makes the names predictable: 3 March 2010 becomes the prefix 20100303.
    page.setToday(QDate(2010, 3, 3));
    m_prompts->chooseFolderNext(m_dir->path());
    page.cmdExport_Click();

    // One file and one message per type.
    const QString klanten = m_dir->filePath(QStringLiteral("20100303gebruiker1Klanten.txt"));
    // In the description "Leveranciers: a/b" the colon becomes _2_ and the slash _1_, while the
    // blank stays.
    const QString leveranciers = m_dir->filePath(QStringLiteral("20100303gebruiker1Leveranciers_2_ a_1_b.txt"));
    QCOMPARE(m_prompts->shown().size(), 2);
    QCOMPARE(m_prompts->shown().first().text,
             QStringLiteral("Export van dossiertype Klanten is opgeslagen in %1").arg(klanten));
    QFile file(klanten);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Every column of the dossier's row, each followed by a TAB, the line
    // break of the memo as it stands, the é in one byte; the deleted
    // dossier is left out.
    QVERIFY(bytes.endsWith("\t\r\n"));
    // One line feed lies inside the memo and one ends the row, which makes two. A heading line or
    // a second dossier would raise the count.
    QCOMPARE(bytes.count('\n'), 2);
    QVERIFY(bytes.contains("\t12\t700\t"));
    QVERIFY(bytes.contains("\tJansen\tcaf\xe9\t"));
    QVERIFY(bytes.contains("\tregel 1\r\nregel 2\t"));
    QVERIFY(!bytes.contains("weg"));
    // The number of columns is read from the database, so the test still holds when the table
    // gains one. A TAB follows the last column too: n columns give n TABs, not n - 1.
    const int columns = int(actualColumns(connection(), QStringLiteral("tblDossierReference")).size());
    QCOMPARE(bytes.count('\t'), columns);
    QFile other(leveranciers);
    QVERIFY(other.open(QIODevice::ReadOnly));
    // A type without dossiers still gets its file and its message, but the file is empty.
    QCOMPARE(other.size(), 0);

    // A folder that cannot be written in is said, type by type.
    m_prompts->clear();
    m_prompts->chooseFolderNext(m_dir->filePath(QStringLiteral("not-there")));
    page.cmdExport_Click();
    // Both types are tried: the failure of the first does not stop the second.
    QCOMPARE(m_prompts->shown().size(), 2);
    // The person reads what happened; the procedure is for the log.
    QCOMPARE(m_prompts->shown().first().title, PromptService::applicationTitle());
    QVERIFY(!m_prompts->shown().first().text.contains(QLatin1String("cmdExport_Click")));
    // A cancelled picker writes nothing.
    m_prompts->clear();
    // No folder is queued this time, which the scripted picker treats as a cancel.
    page.cmdExport_Click();
    QVERIFY(m_prompts->shown().isEmpty());
}

void tst_Maintenance::exportNames_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "gebruiker1" << "Klanten" << "20100303gebruiker1Klanten.txt";
    // Each slash becomes _1_ and the dots stay, so the result is one file name without any folder
    // step in it.
    QTest::newRow("a path in the description stays in the folder")
        << "jan" << "../../etc/passwd" << "20100303jan.._1_.._1_etc_1_passwd.txt";
    QTest::newRow("a line break is no part of a name") << "jan" << "a\nb" << "20100303jana_b.txt";
    // Each reserved character has its own digit between underscores: the colon 2, the star 3, the
    // question mark 4, the quote 5, the angle brackets 6 and 7, the bar 8 and the backslash 0. The
    // user's name goes through the same replacement. A line break, in the row above, becomes a
    // bare underscore.
    QTest::newRow("the reserved characters") << "j:n" << "a*?\"<>|\\" << "20100303j_2_na_3__4__5__6__7__8__0_.txt";
}

void tst_Maintenance::exportNames()
{
    QFETCH(QString, user);
    QFETCH(QString, description);
    QFETCH(QString, name);
    // A static function that only builds the path, so the folder need not exist. The day, the user
    // and the description are joined without a separator.
    QCOMPARE(Maintenance::fncExportFileName(QStringLiteral("/map"), QDate(2010, 3, 3), user, description),
             QStringLiteral("/map/") + name);
}

void tst_Maintenance::windows1252_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("plain") << "abc\t\r\n" << QByteArray("abc\t\r\n");
    // These letters have the same number in Unicode and in the code page: é is U+00E9 and becomes
    // the byte E9.
    QTest::newRow("Latin-1 letters") << QString::fromUtf8("café ü ÿ") << QByteArray("caf\xe9 \xfc \xff");
    // These lie between 80 and 9F, where the code page departs from Latin-1: the euro is U+20AC
    // but the byte 80. Cutting a character down to its low byte would give AC.
    QTest::newRow("the euro and quotes of the code page")
        << QString::fromUtf8("€ “x” – ™") << QByteArray("\x80 \x93x\x94 \x96 \x99");
    // The emoji takes two UTF-16 units in a QString yet has to give one question mark. Converting
    // unit by unit would give three marks before the x.
    QTest::newRow("a character the code page lacks") << QString::fromUtf8("日😀x") << QByteArray("??x");
}

void tst_Maintenance::windows1252()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(Maintenance::fncToWindows1252(text), bytes);
}

void tst_Maintenance::databaseFolder()
{
    Maintenance page(*m_prompts);
    page.setContext({.connection = connection()});
    FakeProcessRunner runner;
    // The page can start only what the runner knows, so the program that opens folders is
    // registered first.
    runner.addProgram(QStringLiteral("xdg-open"));
    const qint32 opened = page.cmdOpenDb_Click(runner);
    // The same test runs against whichever engine the test database uses: a file has a folder to
    // open, a server database has none.
    if (connection().engine() == DbEngine::Sqlite) {
        // The file's own folder, whatever the file's name.
        const QString folder = QFileInfo(connection().databaseName()).absolutePath();
        QCOMPARE(page.fncDatabaseFolder(), folder);
        QCOMPARE(opened, 1);
        QCOMPARE(runner.started().size(), 1);
        QVERIFY(runner.started().first().arguments.contains(folder));
        QVERIFY(m_prompts->shown().isEmpty());
    } else {
        QVERIFY(page.fncDatabaseFolder().isEmpty());
        // The result tells the caller whether a program was started: 0 goes with one message that
        // explains it, 1 with none.
        QCOMPARE(opened, 0);
        QCOMPARE(m_prompts->shown().size(), 1);
    }
}

void tst_Maintenance::importOpensTheChosenDatabase_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("chosen"); // "db", "junk", "" (cancelled)
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("told");
    QTest::newRow("Cancel opens nothing") << int(prompt::Cancel) << QString() << false << false;
    QTest::newRow("a cancelled dialog opens nothing") << int(prompt::No) << QString() << false << false;
    QTest::newRow("a file of this program") << int(prompt::No) << "db" << true << false;
    QTest::newRow("a file that is no database of it") << int(prompt::No) << "junk" << false << true;
    // With Yes the "chosen" column is typed as the server's name. Blanks count as no name, so the
    // import stops without an error message.
    QTest::newRow("a server name of blanks opens nothing") << int(prompt::Yes) << "   " << false << false;
}

void tst_Maintenance::importOpensTheChosenDatabase()
{
    QFETCH(int, answer);
    QFETCH(QString, chosen);
    QFETCH(bool, shown);
    QFETCH(bool, told);
    const QString file = m_dir->filePath(QStringLiteral("ArchivonDb.db"));
    if (chosen == QLatin1String("db")) {
        QString why;
        // The connection ends with this block, before the page opens the file itself.
        const DbConnection made = DbConnection::openSqlite(file, &why, {.createIfMissing = true});
        QVERIFY2(bringToCurrentSchema(made, &why), qPrintable(why));
    } else if (chosen == QLatin1String("junk")) {
        QFile junk(file);
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("no database");
    }
    Maintenance page(*m_prompts);
    page.setContext({.connection = connection()});
    DbConnection from;
    DbConnection to;
    // The handles are copied out to be examined after the click. A QVERIFY in here leaves only the
    // lambda, not the test, though the failure is still recorded.
    page.setShowImport([&](const DbConnection &prmFrom, const DbConnection &prmTo) {
        QVERIFY(prmFrom.isOpen());
        from = prmFrom;
        to = prmTo;
    });
    // Yes leads to a typed server name, No to a file picker and Cancel to neither. The answers
    // must be queued before the click, which runs the whole import.
    m_prompts->answerNext(answer);
    if (answer == prompt::Yes)
        m_prompts->typeNext(chosen);
    else if (!chosen.isEmpty())
        m_prompts->chooseFileNext(file);
    else
        m_prompts->cancelFileNext();
    page.cmdImport_Click();

    QCOMPARE(m_prompts->shown().first().text, QStringLiteral("Wilt u een SQL-database importeren?"));
    QCOMPARE(m_prompts->shown().first().title, QStringLiteral("Type database voor import selecteren"));
    // The handle stays null unless the page called the callback, so it doubles as the sign that
    // the import window was reached.
    QCOMPARE(!from.isNull(), shown);
    if (shown) {
        QCOMPARE(to, connection());
        QCOMPARE(m_prompts->fileDialogs().first().filters.first().pattern, QStringLiteral("*.db"));
        // The page closes the connection it opened.
        QVERIFY(!from.isOpen());
    }
    // The question itself is the first message. A second one appears only when the chosen file
    // could not be used.
    QCOMPARE(m_prompts->shown().size(), told ? 2 : 1);
    if (told)
        QVERIFY(m_prompts->shown().last().text.startsWith(
            QStringLiteral("De opgegeven database bestaat niet of is niet toegankelijk.")));
}

// An import brings dossiers as the source holds them: one made by hand
// before the cover sheet wrote key columns holds its key in its key field
// alone, and must be found by that key once the import is done.
void tst_Maintenance::importedDossiersFoundByTheirKey()
{
    clsDossierType type;
    QString why;
    QVERIFY2(makeDossierType(connection(),
                             {QStringLiteral("Leverancier"), QStringLiteral("Leveranciers"),
                              {{"Naam", 0, 1, 1}, {"Code", 1, 1, 0}}, {{"Brief", "Brieven"}}},
                             type, &why),
             qPrintable(why));
    const QString file = m_dir->filePath(QStringLiteral("Bron.db"));
    {
        // The source may stay empty, because the callback below writes the rows itself. It has to
        // be a database of the program, though, or the page would refuse it and not call the
        // callback.
        const DbConnection made = DbConnection::openSqlite(file, &why, {.createIfMissing = true});
        QVERIFY2(bringToCurrentSchema(made, &why), qPrintable(why));
    }
    Maintenance page(*m_prompts);
    page.setContext({.connection = connection()});
    // The window's import stands in: it copies the source's rows as they
    // are, the key in Value2 only.
    page.setShowImport([&](const DbConnection &, const DbConnection &prmTo) {
        // One key is all digits and the other has letters, so a lookup that treated keys as
        // numbers would miss the second. ExternalField 2 points at the second field, Code, which
        // puts the key in Value2.
        for (const char *key : {"4711", "LV-12"})
            QVERIFY(!dbExecute(prmTo,
                               QStringLiteral("insert into tblDossierReference (DossierType, ExternalField, Field1, "
                                              "Field2, Value1, Value2) values (?, 2, 'Naam', 'Code', 'X', ?)"),
                               {type.DossierId(), QString::fromLatin1(key)})
                         .isError());
        // The row's own Id is known only after the insert, so RefId is filled by a second
        // statement.
        QVERIFY(!dbExecute(prmTo, QStringLiteral("update tblDossierReference set RefId = Id where RefId is null"))
                     .isError());
    });
    m_prompts->answerNext(prompt::No);
    m_prompts->chooseFileNext(file);
    page.cmdImport_Click();

    // Just the opening question: a failed import would have added a message.
    QCOMPARE(m_prompts->shown().size(), 1);
    const DossierRecords records(connection());
    for (const char *key : {"4711", "LV-12"}) {
        // Set to 0 again for each key, so the second cannot pass on what the first one found.
        qint32 refId = 0;
        QCOMPARE(records.findByKey(type.DossierId(), QString::fromLatin1(key), refId), 0);
        QVERIFY2(refId != 0, key);
    }
}

void tst_Maintenance::needsTheRight()
{
    Maintenance page(*m_prompts);
    page.setContext({.connection = connection()});
    // The four handlers below have to stop before they ask or run anything. No answers are queued
    // and the runner knows no program.
    page.setAllowEdit(false);
    FakeProcessRunner runner;
    page.cmdExecute_Click(QStringLiteral("select 1"));
    page.cmdExport_Click();
    page.cmdImport_Click();
    QCOMPARE(page.cmdOpenDb_Click(runner), 0);
    QVERIFY(page.lstResult().isEmpty());
    QVERIFY(m_prompts->folderDialogs().isEmpty());
    // One refusal per click, for the console, the export, the import and the folder, all in the
    // same words.
    QCOMPARE(m_prompts->shown().size(), 4);
    for (const ScriptedPrompts::Shown &shown : m_prompts->shown())
        QCOMPARE(shown.text, QStringLiteral("U heeft geen recht om de instellingen te wijzigen."));
}

// The class with Q_OBJECT is defined in this source file itself, so the moc output has to be
// included here, below the class it refers to.
ARCHIVON_TEST_GUI_MAIN(tst_Maintenance)
#include "tst_Maintenance.moc"
