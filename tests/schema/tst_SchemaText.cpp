/*
 * Compares the schema statements and the translation seed with counts and texts typed in here,
 * without opening a database. Statements come from the catalogue or from one upgrade step, for a
 * chosen engine. Translations come from two lists: rows with a key and its texts, and
 * English-German pairs, which are matched to the rows through the English text. The tests share no
 * state, so they can run in any order. A deliberate change to the schema or the seed has to be
 * made in the expected values as well.
 */
#include "SchemaCatalog.h"
#include "TestMain.h"
#include "TranslationSeed.h"
#include "clsUpdateDb.h"

#include <QSet>
#include <QTest>

// What cannot run here is checked as text: the SQL Server statements, and
// the translation data the steps write.
class tst_SchemaText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs the private slots as tests. A slot ending in _data is not a test itself but
    // fills the rows for the slot of the same name, which then runs once per row.
    void catalogueCounts();
    void sqlServerStatements_data();
    void sqlServerStatements();
    void dossierReferenceStatement();
    void procedures();
    void translationRowsPerStep_data();
    void translationRowsPerStep();
    void parameterMarksAgree();
    void everyEnglishTextHasGerman();
    void documentedRows_data();
    void documentedRows();
};

void tst_SchemaText::catalogueCounts()
{
    QCOMPARE(SchemaCatalog::tables().size(), 26);
    QCOMPARE(SchemaCatalog::indexes().size(), 53);
    // The catalogue has no total for the base tables, so they are counted from the isBase flag.
    int base = 0;
    for (const TableDef &t : SchemaCatalog::tables())
        base += t.isBase ? 1 : 0;
    QCOMPARE(base, 10);
    QCOMPARE(SchemaCatalog::serverTableStatements(DbEngine::SqlServer).size(), 16);
    QCOMPARE(SchemaCatalog::serverIndexStatements().size(), 22);
    // A column name the table lacks gives a result that tests as false, so this holds that the
    // relation table has no Id.
    QVERIFY(!SchemaCatalog::table(QStringLiteral("tblDossierDbRelation"))->column(QStringLiteral("Id")));
}

void tst_SchemaText::sqlServerStatements_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QStringList>("within");
    const QStringList creation = SchemaCatalog::serverTableStatements(DbEngine::SqlServer);
    QTest::newRow("settings table") << QStringLiteral("CREATE TABLE tblSettings ( Id INTEGER Identity(1000,1)  CONSTRAINT "
                                                      "IdConstSetting PRIMARY KEY, Section CHAR(255), SKey CHAR(255), Value CHAR(255))")
                                    << creation;
    // The MySQL form of the row above: AUTO_INCREMENT = 1000 after the column list starts the keys
    // where Identity(1000,1) does on SQL Server.
    QTest::newRow("settings table on MySQL")
        << QStringLiteral("CREATE TABLE tblSettings ( Id BIGINT AUTO_INCREMENT  PRIMARY KEY, Section CHAR(255), SKey CHAR(255), "
                          "Value CHAR(255)) AUTO_INCREMENT = 1000")
        << SchemaCatalog::serverTableStatements(DbEngine::MySql);
    QTest::newRow("translation table")
        << QStringLiteral("CREATE TABLE tblTranslations (Id INTEGER Identity(1000,1)  CONSTRAINT IdTranslations PRIMARY KEY, "
                          "strKey CHAR(255),NL CHAR(255),UK CHAR(255),GE CHAR(255),FR CHAR(255) )")
        << clsUpdateDb::statementsOf(QStringLiteral("1.0.8"), DbEngine::SqlServer, true);
    QTest::newRow("memo columns of the types")
        << QStringLiteral("ALTER TABLE tblDossiertypes ADD ShowCabinet NTEXT, CreateDossier NTEXT, OpenDossier NTEXT")
        << clsUpdateDb::statementsOf(QStringLiteral("1.0.7"), DbEngine::SqlServer, true);
    QTest::newRow("first link table")
        << QStringLiteral("CREATE TABLE tblCheckListRefFieldsUpLink (Id INTEGER Identity(1000,1)  CONSTRAINT "
                          "idCheckListRefFieldsUpLink PRIMARY KEY, RefGuid CHAR(38), RefId INTEGER, ServerRefId INTEGER )")
        << clsUpdateDb::statementsOf(QStringLiteral("1.1.2"), DbEngine::SqlServer, true);
    QTest::newRow("GUID column") << QStringLiteral("ALTER TABLE tblTreeItem ADD TreeItemGuid Char(38)")
                                 << clsUpdateDb::statementsOf(QStringLiteral("1.1.4"), DbEngine::SqlServer, false);
    // SQL Server names the index together with its table. This is the index that
    // dossierReferenceStatement() expects to be absent from the catalogue.
    QTest::newRow("dropped value index") << QStringLiteral("DROP INDEX tblDossierReference.indRefVal10")
                                         << clsUpdateDb::statementsOf(QStringLiteral("1.1.4"), DbEngine::SqlServer, true);
    QTest::newRow("mail facts table")
        << QStringLiteral("CREATE TABLE tblDocExtraInfo(Id INTEGER Identity(1000,1)  CONSTRAINT IdDocExtraInfo PRIMARY KEY, "
                          "DocId INTEGER,SendTo CHAR(255),SendFrom CHAR(255),SendOn CHAR(255),RecievedOn CHAR(255) , "
                          "NrOfAttatchements INTEGER)")
        << clsUpdateDb::statementsOf(QStringLiteral("1.1.7"), DbEngine::SqlServer, true);
    // The prefix of 38 covers a whole GUID in braces: 36 characters plus the two braces.
    QTest::newRow("GUID index with prefix on MySQL")
        << QStringLiteral("CREATE INDEX indtreeItemGuid on tblTreeItem (TreeItemGuid(38))")
        << clsUpdateDb::statementsOf(QStringLiteral("1.1.4"), DbEngine::MySql, false);
}

void tst_SchemaText::sqlServerStatements()
{
    QFETCH(QString, statement);
    QFETCH(QStringList, within);
    // The list must hold the statement as one whole entry, with the same case and blanks, so even
    // the double blank after Identity(1000,1) counts. On failure the full list is printed, one
    // statement per line.
    QVERIFY2(within.contains(statement), qPrintable(within.join(QLatin1Char('\n'))));
}

void tst_SchemaText::dossierReferenceStatement()
{
    QString statement;
    // The blank after the table name in the prefix keeps out tables whose names merely begin the
    // same way. If nothing matches, the statement stays empty and the first check below fails.
    for (const QString &s : SchemaCatalog::serverTableStatements(DbEngine::SqlServer)) {
        if (s.startsWith(QLatin1String("CREATE TABLE tblDossierReference ")))
            statement = s;
    }
    QVERIFY(statement.contains(QLatin1String("DossierType INTEGER,Field1 CHAR(50),Field2 CHAR(50),")));
    // The numbered columns are checked where the groups meet: Field30 must be followed directly by
    // Value1, and Value30 by ExternalField. The numbers in between are not compared.
    QVERIFY(statement.contains(QLatin1String("Field30 CHAR(50),Value1 CHAR(100),")));
    QVERIFY(statement.endsWith(QLatin1String("Value30 CHAR(100),ExternalField INTEGER,Description CHAR(255),Memo NTEXT, "
                                             "UseMemo INTEGER, SaveSettings CHAR(50), RefId INTEGER)")));
    // A database at the current version no longer has the tenth value index.
    for (const IndexDef &index : SchemaCatalog::indexes())
        QVERIFY(index.name != QLatin1String("indRefVal10"));
}

void tst_SchemaText::procedures()
{
    const QStringList procedures = SchemaCatalog::sqlServerProcedures();
    QCOMPARE(procedures.size(), 9);
    // Procedures are found by position, so a new one placed before this one shifts the index. The
    // text inserts the type, then copies the new key into TypeId of that same row, so a new type's
    // stable id starts equal to its Id, and finally returns the key.
    QCOMPARE(procedures.at(4), QStringLiteral("CREATE PROCEDURE AddTotblDossierTypes (@DossierType CHAR(255), "
                                              "@DossierDescription CHAR(255))  AS SET NOCOUNT ON INSERT INTO "
                                              "tblDossierTypes (DossierType, DossierDescription) VALUES (@DossierType, "
                                              "@DossierDescription) SELECT @@Identity Update tblDossierTypes SET TypeId = "
                                              "@@IDENTITY where Id = @@IDENTITY Return @@IDENTITY   SET NOCOUNT OFF"));
    // The two that set no stable id.
    QVERIFY(!procedures.at(0).contains(QLatin1String(" Update ")));
    // The search is case-sensitive and uses the spelling " Update " seen in the procedure above.
    QVERIFY(!procedures.at(1).contains(QLatin1String(" Update ")));
}

void tst_SchemaText::translationRowsPerStep_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("count");
    // The five counts add up to the total checked in the test: 453 + 76 + 37 + 15 + 6 = 587. Rows
    // added to a step change both its count here and that total.
    QTest::newRow("1.0.9") << QStringLiteral("1.0.9") << 453;
    QTest::newRow("1.1.0") << QStringLiteral("1.1.0") << 76;
    QTest::newRow("1.1.1") << QStringLiteral("1.1.1") << 37;
    QTest::newRow("1.1.3") << QStringLiteral("1.1.3") << 15;
    // These 6 rows are also why an upgrade repeated from 1.1.3 on a complete database ends with
    // 593 translations instead of 587.
    QTest::newRow("1.1.4") << QStringLiteral("1.1.4") << 6;
}

void tst_SchemaText::translationRowsPerStep()
{
    QFETCH(QString, step);
    QFETCH(int, count);
    QCOMPARE(TranslationSeed::rowsOfStep(step).size(), count);
    QCOMPARE(TranslationSeed::rows().size(), 587);
}

void tst_SchemaText::parameterMarksAgree()
{
    const QLatin1String mark("$%$");
    for (const TranslationRow &row : TranslationSeed::rows()) {
        // The key sets the number of marks for its texts. "Pagina $%$ van $%$ pagina's" has two,
        // so its English "Page $%$ of $%$ pages" must have two as well.
        const auto marks = row.key.count(mark);
        QVERIFY2(row.nl.count(mark) == marks && row.uk.count(mark) == marks, qPrintable(row.key));
        // German may be null or empty in a row; there is then no text to compare.
        if (!row.ge.isNull() && !row.ge.toString().isEmpty())
            QVERIFY2(row.ge.toString().count(mark) == marks, qPrintable(row.key));
    }
    // The pairs carry no key, so the German is measured against its own English text.
    for (const auto &pair : TranslationSeed::germanPairs())
        QVERIFY2(pair.first.count(mark) == pair.second.count(mark), qPrintable(pair.first));
}

void tst_SchemaText::everyEnglishTextHasGerman()
{
    QSet<QString> english;
    for (const auto &pair : TranslationSeed::germanPairs())
        english.insert(pair.first.toLower());
    QStringList missing;
    for (const TranslationRow &row : TranslationSeed::rows()) {
        // Servers compare fixed-width text without its trailing blanks.
        QString uk = row.uk.toLower();
        // The text is tried first exactly as it stands, apart from case, because a pair may itself
        // end in several blanks.
        if (english.contains(uk))
            continue;
        while (uk.endsWith(QLatin1Char(' ')))
            uk.chop(1);
        // After the blanks are cut, the text is tried bare and with one blank. A row "Name" thus
        // finds a pair "Name ", and a row "Name" with three trailing blanks finds either form.
        if (!english.contains(uk) && !english.contains(uk + QLatin1Char(' ')))
            missing << row.uk;
    }
    // The list must equal this single entry. Another English text without German fails the test,
    // and so does a German text added for this one until the expectation is emptied.
    QCOMPARE(missing, QStringList{QStringLiteral("End of Query $%$ ($%$ milliseconds)")});
}

void tst_SchemaText::documentedRows_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("german");
    // The three rows cover an apostrophe, double quotes and single quotes. The expected texts hold
    // them as plain characters, so a quote doubled or escaped in the seed would not match.
    QTest::newRow("pages") << QStringLiteral("Pagina $%$ van $%$ pagina's") << QStringLiteral("Page $%$ of $%$ pages")
                           << QStringLiteral("Seite $%$ der $%$ Seiten");
    QTest::newRow("quotes around the mark") << QStringLiteral("Dossier van \"$%$\"") << QStringLiteral("Binder of \"$%$\"")
                                            << QStringLiteral("Mappe von \"$%$\"");
    QTest::newRow("single quotes") << QStringLiteral("Document '$%$' getoond") << QStringLiteral("Document '$%$' shown")
                                   << QStringLiteral("Dokument '$%$' gezeigt");
}

void tst_SchemaText::documentedRows()
{
    QFETCH(QString, key);
    QFETCH(QString, english);
    QFETCH(QString, german);
    // Without this flag a key that is absent from the seed would pass, since the loop would
    // compare nothing.
    bool found = false;
    for (const TranslationRow &row : TranslationSeed::rows()) {
        if (row.key != key)
            continue;
        found = true;
        // The loop goes on after a match, so if the key occurs more than once, each of its rows
        // must have this English text.
        QCOMPARE(row.uk, english);
    }
    QVERIFY(found);
    bool paired = false;
    for (const auto &pair : TranslationSeed::germanPairs()) {
        // Here the English must match exactly, case and blanks included, unlike the looser lookup
        // in everyEnglishTextHasGerman().
        if (pair.first == english) {
            QCOMPARE(pair.second, german);
            paired = true;
        }
    }
    QVERIFY(paired);
}

// The class with Q_OBJECT is declared in a source file, so its moc output is included at the end,
// after the class it refers to. Without it the meta-object code would be missing when linking.
ARCHIVON_TEST_APPLESS_MAIN(tst_SchemaText)
#include "tst_SchemaText.moc"
