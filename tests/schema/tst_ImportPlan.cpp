/*
 * Builds a small office as an SQLite source, damages or extends it with SQL, runs the import into
 * a freshly migrated target database, and checks both the rows that arrived and the Dutch lines
 * that the run shows. The usual path is source(), planExecute() to shape the source,
 * importoffice::insert() to seed the target, import(), then counts on the target. All shaping has
 * to be finished before import(), because the run decides from what the two databases hold at that
 * moment. The ids are fixed throughout: type KLANT is 700, its dossier 12 is 750, that dossier's
 * tab is 801 and its first document is 901. The prompts, the target and the temporary directory
 * are members renewed for each data row, so no row sees what another one left behind.
 */
#include "DatabaseImport.h"
#include "DocumentTree.h"
#include "ImportOffice.h"
#include "ImportPlan.h"
#include "ImportRun.h"
#include "SchemaFixture.h"
#include "ScriptedPrompts.h"
#include "TestDatabase.h"
#include "TestMain.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// What an import takes and what it refuses, decided before anything is
// written: a dossier type whole or not at all, rows that share a GUID, the
// rows that name a type by its name or id, and the settings that are an
// office's own. From crafted file sources into the engine under test, as
// the import window runs it.
class tst_ImportPlan : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void typeComesWholeOrNotAtAll_data();
    void typeComesWholeOrNotAtAll();
    void rowsOfOneGuidRefused();
    void rowsNamingATypeFollowIt_data();
    void rowsNamingATypeFollowIt();
    void officeSettingsStayTheTargets();
    void refusedDossierTakesItsOwnAlong_data();
    void refusedDossierTakesItsOwnAlong();
    void officesNumberedAlikeMerge_data();
    void officesNumberedAlikeMerge();
    void dossiersMergeOnlyUnderOneKey_data();
    void dossiersMergeOnlyUnderOneKey();

private:
    // Runs the import as the window does, answering the question with
    // prmAnswer; its lines.
    QStringList import(const DbConnection &from, int answer);
    // Makes the office file under one fixed name in m_dir, so it needs init() to have run, and a
    // test calls it once per data row. A null connection means failure, which the caller has to
    // verify before using it.
    DbConnection source();
    // The target of the import. It is a separate database from the source file, which lives in
    // m_dir.
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Handed to each ImportRun by reference, so it has to outlive the run; import() keeps the run
    // local for that reason.
    std::unique_ptr<ScriptedPrompts> m_prompts;
};

namespace {

// How many rows of the target a statement counts.
int planCount(const DbConnection &connection, const QString &sql, const QVariantList &values = {})
{
    // The statements given here are all select count(*), which yields one row even on an empty
    // table, so 0 is an ordinary answer. Positional values fill the question marks in order.
    return scalar(connection, sql, values).toInt();
}

// The values of a table's GUID column that the target holds twice.
QStringList planDoubledGuids(const DbConnection &connection)
{
    // Walks the engine's own list of tables instead of a list kept here, so a table added to the
    // import is checked without a change to this test. Each entry reads as the table's name, a
    // space and the GUID in capitals.
    QStringList doubled;
    for (const DatabaseImport::Table &table : DatabaseImport::tables()) {
        const QString guid = ImportPlan::guidColumnOf(table.name);
        // A table without a GUID column has nothing to double, and an empty name would make the
        // statement below invalid SQL.
        if (guid.isEmpty())
            continue;
        // The GUIDs are compared in capitals, so two spellings that differ only in case count as
        // one. Nulls are left out first because group by puts all nulls in one group, which would
        // report every table that has two rows without a GUID.
        const RecordsetPtr rs = modData::fncOpenRecordset(
            QStringLiteral("select upper(%1) from %2 where %1 is not null group by upper(%1) having count(*) > 1")
                .arg(guid, table.name),
            ado::adCmdText, connection);
        for (; rs->isOpen() && !rs->Eof(); rs->MoveNext())
            doubled << table.name + QLatin1Char(' ') + rs->Fields(0).Value().toString();
    }
    return doubled;
}

// Runs the statements in the order given and stops at the first that fails, printing it with the
// database's message. There is no transaction here: what ran before the failure stays, which does
// no harm as the caller then fails its test on the false result.
bool planExecute(const DbConnection &connection, const QStringList &statements)
{
    for (const QString &statement : statements) {
        if (const DbError error = dbExecute(connection, statement); error.isError()) {
            qWarning().noquote() << statement << error.text();
            return false;
        }
    }
    return true;
}

// Gives the GUID as the text that is stored, braces included, so that a test can write it back in
// another spelling.
QString planGuidOf(const DbConnection &connection, const QString &sql)
{
    return scalar(connection, sql).toString();
}

// Another office of the same type KLANT (its fields and tab alike, its
// GUIDs its own), with its own dossier 12 and a document on its tab, every
// stable id the fixture's plus prmShift; with prmTwice a second dossier 12.
QList<importoffice::Row> officeNumberedAlike(qint64 shift, bool twice)
{
    using importoffice::guid;
    // With a shift of 5000 the type becomes 5700, the dossier 5750, its tab 5801 and its document
    // 5901. With 0 they are exactly the source's ids, while guid() still gives each row its own
    // GUID.
    const auto id = [shift](qint64 value) { return QVariant(value + shift); };
    // The relation to a tab is kept as text with the tab's id at its end, so the shift has to be
    // worked into the key as well: 5000 gives KLANT;TabId;5801.
    const QString key = QStringLiteral("KLANT;TabId;%1").arg(801 + shift);
    // The rows form one chain from dossier to document. Unshifted, dossier 750 has tab 801, the
    // key naming 801 leads to relation 951, its row 961 names tree 971, the tree's top item is
    // 1000, and item 1001 below that names document 901. The dossier's number 12 is not shifted,
    // since type and number are what make it the same dossier as the source's. In tblDossierFields
    // the column DossierId holds the id of the type, not of a dossier.
    QList<importoffice::Row> rows{
        {"tblDossierTypes", {"DossierType", "DossierDescription", "UseMemo", "TypeId", "TypeGuid"},
         {"KLANT", "Klanten", 1, id(700), guid()}},
        {"tblDossierFields", {"DossierId", "intOrder", "FieldDescription", "FieldType"}, {id(700), 1, "Klantnummer", "string"}},
        {"tblDossierFields", {"DossierId", "intOrder", "FieldDescription", "FieldType"}, {id(700), 2, "Naam", "string"}},
        {"tblDossierTabs", {"DossierTypeId", "TabDescription", "TabType", "intOrder", "TabId", "TabGuid"},
         {id(700), "Brieven", "Brieven", 1, id(720), guid()}},
        {"tblDossierReference",
         {"DossierId", "DossierType", "Field1", "Value1", "Field2", "Value2", "Description", "RefId", "DossierIdText",
          "RefGuid"},
         {12, id(700), "Klantnummer", "12", "Naam", "Janssen", "12 Janssen", id(750), "12", guid()}},
        {"tblDossierRefTabs", {"DossierReferenceId", "TabDescription", "TabType", "intOrder", "RefTabId", "RefTabGuid"},
         {id(750), "Brieven", "Brieven", 1, id(801), guid()}},
        {"tblDossierDbRelation", {"dbKey", "DbRelId", "DbRelGuid"}, {key, id(951), guid()}},
        {"tblDossierRelations", {"DossierId", "Type", "DossierDescription", "TreeId", "RelId", "RelGuid"},
         {id(951), "Tree", "Documenten van 12 Janssen", id(971), id(961), guid()}},
        {"tblTree", {"Description", "TopItemId", "TreeId", "TreeGuid"}, {"Documenten van 12 Janssen", id(1000), id(971), guid()}},
        {"tblTreeItem", {"Type", "ItemId", "ParentId", "Description", "TreeItemId", "TreeItemGuid"},
         {"Tree", 0, 0, "Documenten van 12 Janssen", id(1000), guid()}},
        {"tblTreeItem", {"Type", "ItemId", "ParentId", "Description", "TreeItemId", "TreeItemGuid"},
         {"Document", id(901), id(1000), "Eigen brief", id(1001), guid()}},
        {"tblDocument", {"InsertedBy", "InsertDate", "Description", "Type", "DocId", "DocGuid"},
         {"kees", 20230101, "Eigen brief", "pdf", id(901), guid()}},
    };
    // The second dossier has the same type, number and text as the first but its own id, 760 plus
    // the shift, and no tab. Type and number then no longer point to a single dossier.
    if (twice)
        rows << importoffice::Row{"tblDossierReference",
                                  {"DossierId", "DossierType", "Description", "RefId", "DossierIdText", "RefGuid"},
                                  {12, id(700), "12 Tweede", id(760), "12", guid()}};
    return rows;
}

// The documents that no tree item of a document names: out of reach.
QStringList unreachableDocuments(const DbConnection &connection)
{
    // One item of type Document that carries the id is enough to count as reachable here; whether
    // the item hangs in the right tree is checked separately with DocumentTree::fncCountDocuments.
    QStringList ids;
    const RecordsetPtr rs = modData::fncOpenRecordset(
        QStringLiteral("select d.DocId from tblDocument d where not exists (select 1 from tblTreeItem i where "
                       "i.ItemId = d.DocId and i.Type = 'Document')"),
        ado::adCmdText, connection);
    for (; rs->isOpen() && !rs->Eof(); rs->MoveNext())
        ids << rs->Fields(0).Value().toString();
    return ids;
}

} // namespace

// Qt Test calls this before every data row, and does not run the test function when a check in
// here fails.
void tst_ImportPlan::init()
{
    ARCHIVON_TEST_DATABASE(db);
    QString why;
    // The schema is brought up to date while db is still local. If that fails, the check returns
    // and m_db stays empty, so no test can start on a half migrated target.
    QVERIFY2(bringToCurrentSchema(db->connection(), &why), qPrintable(why));
    m_db = std::move(db);
    m_dir = std::make_unique<QTemporaryDir>();
    m_prompts = std::make_unique<ScriptedPrompts>();
}

// Runs after every data row, also after a failed one. The test's own connection to the source was
// a local variable and is gone by now; the directory goes last and takes the source file with it.
void tst_ImportPlan::cleanup()
{
    m_prompts.reset();
    m_db.reset();
    m_dir.reset();
}

DbConnection tst_ImportPlan::source()
{
    QString why;
    // The path lies inside the temporary directory, so the file needs no clean-up of its own. The
    // reason of a failure is printed here because the caller only sees a null connection.
    const DbConnection connection = importoffice::make(m_dir->filePath(QStringLiteral("source.db")), &why);
    if (connection.isNull())
        qWarning().noquote() << why;
    // As in a file made elsewhere.
    if (!connection.isNull() && dbExecute(connection, QStringLiteral("PRAGMA ignore_check_constraints = ON")).isError())
        return {};
    return connection;
}

QStringList tst_ImportPlan::import(const DbConnection &from, int answer)
{
    ImportRun run(*m_prompts);
    // The spy is attached before the run starts, so an end that is signalled during the start
    // itself is counted too.
    QSignalSpy ended(&run, &ImportRun::ended);
    // The answer has to be queued before the start, as the run may put its question straight away.
    // prompt::Yes asks for the probe first and prompt::No goes without it; rows are written after
    // either.
    m_prompts->answerNext(answer);
    run.tmrStartImport_Timer(from, m_db->connection());
    // Waiting keeps the event loop turning, which lets the run go on, for at most 60 seconds. A
    // run that does not end comes back as a line of text, so the caller's check fails and prints
    // that text in place of the expected lines.
    if (!QTest::qWaitFor([&] { return ended.size() == 1; }, 60000))
        return {QStringLiteral("the import did not end")};
    // A refused source says why in the label, and shows no line.
    return run.lstOutput().isEmpty() ? QStringList{run.lblText()} : run.lstOutput();
}

void tst_ImportPlan::typeComesWholeOrNotAtAll_data()
{
    // What is done to one part of the type KLANT (700) in the source, and
    // the lines that refuse that part and the whole it belongs to.
    QTest::addColumn<QString>("broken");
    // Every line listed has to appear word for word in the output; other lines may stand beside
    // them.
    QTest::addColumn<QStringList>("refused");
    // Builds the line that refuses the type because of one of its parts. For tblDossierTabs it
    // says that 1 row of tblDossierTypes, number 700, is refused because a row in tblDossierTabs
    // that belongs to it is refused.
    const auto typeFor = [](const char *part) {
        return QStringLiteral("tblDossierTypes: 1 rijen geweigerd: 700 (een rij in %1 die erbij hoort wordt geweigerd)")
            .arg(QLatin1String(part));
    };
    // A field is named in the line by its type, its description and its order, so the faulty value
    // itself shows up in the name: 700, Naam, twee.
    QTest::newRow("a text where a field's order goes")
        << "update tblDossierFields set intOrder = 'twee' where DossierId = 700 and FieldDescription = 'Naam'"
        << QStringList{QStringLiteral("tblDossierFields: 1 rijen geweigerd: 700, Naam, twee (geen geheel getal in kolom "
                                      "intOrder)"),
                       typeFor("tblDossierFields")};
    // SQLite's printf repeats the character as often as the precision says, so this writes 300
    // times the letter s, 45 more than the 255 that the line allows. The order stays 1, which
    // leaves the length as the only reason for refusal.
    QTest::newRow("a field type of 300 characters")
        << "update tblDossierFields set FieldType = printf('%.300c', 's') where DossierId = 700 and intOrder = 1"
        << QStringList{QStringLiteral("tblDossierFields: 1 rijen geweigerd: 700, Klantnummer, 1 (een tekst van meer dan "
                                      "255 tekens in kolom FieldType)"),
                       typeFor("tblDossierFields")};
    // A tab has an id of its own, so the line names it by 720 alone and leaves out the faulty
    // order.
    QTest::newRow("a text where a tab's order goes")
        << "update tblDossierTabs set intOrder = 'eerst' where TabId = 720"
        << QStringList{QStringLiteral("tblDossierTabs: 1 rijen geweigerd: 720 (geen geheel getal in kolom intOrder)"),
                       typeFor("tblDossierTabs")};
    // The refusal climbs two levels here: element 990 takes screen 980 with it, and the screen
    // takes type 700. Hence three lines, of which the last blames the screen and not the element.
    QTest::newRow("a screen's element whose class is too long")
        << "update tblScreenSettings set Class = printf('%.300c', 'E') where ScreenSettingsId = 990"
        << QStringList{QStringLiteral("tblScreenSettings: 1 rijen geweigerd: 990 (een tekst van meer dan 255 tekens in "
                                      "kolom Class)"),
                       QStringLiteral("tblScreens: 1 rijen geweigerd: 980 (een rij in tblScreenSettings die erbij hoort "
                                      "wordt geweigerd)"),
                       typeFor("tblScreens")};
}

void tst_ImportPlan::typeComesWholeOrNotAtAll()
{
    QFETCH(QString, broken);
    QFETCH(QStringList, refused);
    const DbConnection from = source();
    QVERIFY(!from.isNull());
    QVERIFY(planExecute(from, {broken}));
    const DbConnection to = m_db->connection();

    // Refused the first time, and again the next: the source stays
    // importable, the type never comes over in part.
    for (int round = 0; round < 2; ++round) {
        // The first round goes with the probe and the second without, so the same refusal has to
        // come out of both ways through the import, and the first round may leave nothing in the
        // target that helps the second.
        const QStringList lines = import(from, round == 0 ? prompt::Yes : prompt::No);
        for (const QString &line : std::as_const(refused))
            QVERIFY2(lines.contains(line), qPrintable(line + QStringLiteral("\nnot in:\n") + lines.join(QLatin1Char('\n'))));
        QCOMPARE(planCount(to, QStringLiteral("select count(*) from tblDossierTypes where DossierType = 'KLANT'")), 0);
        // Each text holds a table and the column that names the type in it, to which = 700 is
        // added below. The column differs per table: fields call it DossierId, tabs DossierTypeId,
        // screens and dossiers DossierType.
        for (const char *part : {"tblDossierFields where DossierId", "tblDossierTabs where DossierTypeId",
                                 "tblScreens where DossierType", "tblDossierReference where DossierType"})
            QCOMPARE(planCount(to, QStringLiteral("select count(*) from %1 = 700").arg(QLatin1String(part))), 0);
        QCOMPARE(planCount(to, QStringLiteral("select count(*) from tblScreenSettings where ScreenSettingsId = 990")), 0);
        // The counts above look for known ids only; this looks for any row left pointing at
        // something that did not come over.
        const QStringList dangling = importoffice::danglingReferences(to);
        QVERIFY2(dangling.isEmpty(), qPrintable(dangling.join(QLatin1Char('\n'))));
    }
}

void tst_ImportPlan::rowsOfOneGuidRefused()
{
    const DbConnection from = source();
    QVERIFY(!from.isNull());
    // The GUIDs are read before the extra rows are written, while each still belongs to one row.
    const QString dossier = planGuidOf(from, QStringLiteral("select RefGuid from tblDossierReference where RefId = 750"));
    const QString tab = planGuidOf(from, QStringLiteral("select RefTabGuid from tblDossierRefTabs where RefTabId = 801"));
    // Taking 36 characters from position 1 below drops the braces around this GUID, and the tab's
    // GUID is written in small letters. Both have to be recognised as the same GUID as the
    // original.
    const QString document = planGuidOf(from, QStringLiteral("select DocGuid from tblDocument where DocId = 901"));
    // A second dossier, a tab of it and a document, each with a GUID the
    // source holds already (in another case and without its braces), and
    // the documents' tree of that tab.
    QVERIFY(planExecute(
        from, {QStringLiteral("insert into tblDossierReference (DossierId, DossierType, Description, RefId, DossierIdText, "
                              "RefGuid) values (14, 700, '14 Pietersen', 752, '14', '%1')")
                   .arg(dossier),
               QStringLiteral("insert into tblDossierRefTabs (DossierReferenceId, TabDescription, TabType, RefTabId, "
                              "RefTabGuid) values (752, 'Brieven', 'Brieven', 802, '%1')")
                   .arg(tab.toLower()),
               QStringLiteral("insert into tblDocument (Description, Type, DocId, DocGuid) values ('Tweede', 'pdf', 903, "
                              "'%1')")
                   .arg(document.mid(1, 36)),
               QStringLiteral("insert into tblDossierDbRelation (dbKey, DbRelId) values ('KLANT;TabId;802', 952)"),
               QStringLiteral("insert into tblDossierRelations (DossierId, Type, TreeId, RelId) values (952, 'Tree', "
                              "972, 962)"),
               QStringLiteral("insert into tblTree (Description, TopItemId, TreeId) values ('Documenten van 14', 1002, "
                              "972)"),
               QStringLiteral("insert into tblTreeItem (Type, ItemId, ParentId, Description, TreeItemId) values "
                              "('Tree', 0, 0, 'Documenten van 14', 1002)"),
               QStringLiteral("insert into tblTreeItem (Type, ItemId, ParentId, Description, TreeItemId) values "
                              "('Document', 903, 1002, 'Tweede', 1003)")}));
    const DbConnection to = m_db->connection();

    const QStringList lines = import(from, prompt::Yes);
    const QString all = lines.join(QLatin1Char('\n'));
    // Each of the rows is refused and named with its GUID.
    const struct {
        const char *table;
        // The ids of both rows that share the GUID, separated as the list is split below.
        const char *rows;
        QString guid;
    } named[] = {
        {"tblDocument", "901; 903", document},
        {"tblDossierReference", "750; 752", dossier},
        {"tblDossierRefTabs", "801; 802", tab},
    };
    for (const auto &table : named) {
        // The line must count exactly 2 rows. When there is no such line value(0) gives an empty
        // text, so the checks that follow fail and print the whole output.
        const QString line = lines.filter(QLatin1String(table.table) + QStringLiteral(": 2 rijen geweigerd: ")).value(0);
        QVERIFY2(line.contains(QStringLiteral("staat meer dan eens in de gekozen database")), qPrintable(all));
        // Both rows of a pair must be named, the older as well as the added one: the import does
        // not choose which of them owns the GUID.
        for (const QString &row : QString::fromLatin1(table.rows).split(QStringLiteral("; ")))
            QVERIFY2(line.contains(row + QStringLiteral(" (de GUID ")), qPrintable(all));
    }
    // What belongs to them goes with them, and is named.
    QVERIFY2(lines.contains(QStringLiteral("tblDossierRelations: 2 rijen geweigerd, omdat het record waar zij bij horen "
                                           "niet wordt overgenomen: 961; 962")),
             qPrintable(all));
    // Neither of the two dossiers comes over, so the target is not left with whichever was read
    // first.
    QCOMPARE(planCount(to, QStringLiteral("select count(*) from tblDossierReference where RefId in (750, 752)")), 0);
    QCOMPARE(planCount(to, QStringLiteral("select count(*) from tblDocument where DocId in (901, 903)")), 0);
    // Dossier 751 shares its GUID with no other row and comes over, which shows that the refusal
    // is per row and does not stop the whole import.
    QCOMPARE(planCount(to, QStringLiteral("select count(*) from tblDossierReference where RefId = 751")), 1);
    QCOMPARE(planDoubledGuids(to), QStringList());
    const QStringList dangling = importoffice::danglingReferences(to);
    QVERIFY2(dangling.isEmpty(), qPrintable(dangling.join(QLatin1Char('\n'))));
}

void tst_ImportPlan::rowsNamingATypeFollowIt_data()
{
    // What is done to the type KLANT in the source; whether it and the
    // rows that name it come over.
    QTest::addColumn<QString>("broken");
    // Decides all the expectations below: with true the rows that name KLANT arrive, with false
    // each of them is left out and listed.
    QTest::addColumn<bool>("typeComes");
    QTest::newRow("the type comes") << QString() << true;
    // The name becomes KLANT followed by 300 times K, 305 characters in all and thus too long. The
    // settings go on naming plain KLANT, which no type in the source is called any more.
    QTest::newRow("the type refused for its name")
        << "update tblDossierTypes set DossierType = printf('KLANT%.300c', 'K') where TypeId = 700" << false;
    // Here the name stays as it was and the type falls through its first field, so a row naming
    // KLANT still finds its type in the source and has to be left out because that type is
    // refused.
    QTest::newRow("the type refused for a field")
        << "update tblDossierFields set intOrder = 'x' where DossierId = 700 and intOrder = 1" << false;
}

void tst_ImportPlan::rowsNamingATypeFollowIt()
{
    QFETCH(QString, broken);
    QFETCH(bool, typeComes);
    const DbConnection from = source();
    QVERIFY(!from.isNull());
    // Rows that name KLANT by its name (the fixture's cabinet colour and
    // checklist definitions besides), and rows that name a type nowhere.
    QVERIFY(planExecute(
        from, {QStringLiteral("insert into tblSettings (Section, SKey, Value) values ('KLANT^Brieven\\Empty description', "
                              "'Counter', '1')"),
               QStringLiteral("insert into tblSettings (Section, SKey, Value) values ('KLANT', 'UseOutlook', '1')"),
               QStringLiteral("insert into tblSettings (Section, SKey, Value) values ('Cabinet NERGENS', 'Color', 'Blue')"),
               QStringLiteral("insert into tblCheckListFields (TabType, intOrder, FieldDescription, FieldType) values "
                              "('NERGENS^Brieven', 1, 'Offerte', 'string')")}));
    // An empty text stands for the undamaged type. The damage comes after the rows above, which
    // name KLANT by its plain name in every case.
    if (!broken.isEmpty())
        QVERIFY(planExecute(from, {broken}));
    const DbConnection to = m_db->connection();

    const QStringList lines = import(from, prompt::Yes);
    const QString all = lines.join(QLatin1Char('\n'));
    // The number of rows expected for each setting below: 1 when the type comes, 0 when it does
    // not.
    const int klant = typeComes ? 1 : 0;
    // The type's name sits in the section in three forms, each checked by itself: behind the word
    // Cabinet, before a ^ with a tab type, and alone.
    QCOMPARE(planCount(to, QStringLiteral("select count(*) from tblSettings where Section = 'Cabinet KLANT'")), klant);
    QCOMPARE(planCount(to, QStringLiteral("select count(*) from tblSettings where Section like 'KLANT^%'")), klant);
    QCOMPARE(planCount(to, QStringLiteral("select count(*) from tblSettings where Section = 'KLANT'")), klant);
    // Two, because the source holds two checklist definitions for this tab type.
    QCOMPARE(planCount(to, QStringLiteral("select count(*) from tblCheckListFields where TabType = 'KLANT^Brieven'")),
             2 * klant);
    // NERGENS is no type in the source, so its rows stay behind in every data row, also when KLANT
    // comes over whole.
    QCOMPARE(planCount(to, QStringLiteral("select count(*) from tblSettings where Section like '%NERGENS%'")), 0);
    QCOMPARE(planCount(to, QStringLiteral("select count(*) from tblCheckListFields where TabType like 'NERGENS%'")), 0);
    // The lines name what was left out.
    const QString settings = lines.filter(QStringLiteral("tblSettings: ")).filter(QStringLiteral("omdat het record")).value(0);
    QVERIFY2(settings.contains(QStringLiteral("Cabinet NERGENS, Color")), qPrintable(all));
    // KLANT's setting must be in the line exactly when the type stays behind, so a line that names
    // too much fails as well as one that names too little.
    QCOMPARE(settings.contains(QStringLiteral("Cabinet KLANT, Color")), !typeComes);
    QCOMPARE(settings.contains(QStringLiteral("KLANT^Brieven\\Empty description, Counter")), !typeComes);
    // The lines spell this table tblChecklistFields while the statements above write
    // tblCheckListFields. SQLite does not mind the case of a table's name, but filter() does, so
    // the spelling here must be that of the lines.
    const QString checkLists =
        lines.filter(QStringLiteral("tblChecklistFields: ")).filter(QStringLiteral("omdat het record")).value(0);
    QVERIFY2(checkLists.contains(QStringLiteral("NERGENS^Brieven, Offerte")), qPrintable(all));
    QCOMPARE(checkLists.contains(QStringLiteral("KLANT^Brieven, Contract")), !typeComes);
}

void tst_ImportPlan::officeSettingsStayTheTargets()
{
    const DbConnection from = source();
    QVERIFY(!from.isNull());
    // The source's folders, its type's progress keyed by the type's id, and
    // a postbox of a user.
    QVERIFY(planExecute(
        from, {QStringLiteral("insert into tblSettings (Section, SKey, Value) values ('DossierSettings', "
                              "'ImportDocumentsPath', '/bron/import')"),
               QStringLiteral("insert into tblSettings (Section, SKey, Value) values ('DossierSettings', 'ScanQueue', "
                              "'/bron/scans')"),
               QStringLiteral("insert into tblSettings (Section, SKey, Value) values ('Template', 'Path', '/bron/sjablonen')"),
               QStringLiteral("insert into tblSettings (Section, SKey, Value) values ('WorkLoad', 'CheckListRows 700', "
                              "'801;bron')"),
               QStringLiteral("insert into tblSettings (Section, SKey, Value) values ('ArchivonDesk\\Postbakken\\jan', "
                              "'Postbak1', 'Te doen')")}));
    // The target's own folders, and a type of its own with the id 700 and
    // its progress.
    const DbConnection to = m_db->connection();
    QString why;
    // The target's type LEVERANCIER holds the id 700 already, so the source's KLANT has to be
    // given another. That makes the two settings named CheckListRows 700 belong to different
    // types.
    for (const importoffice::Row &row : QList<importoffice::Row>{
             {"tblSettings", {"Section", "SKey", "Value"}, {"Storage", "DocumentPath", "/doel/documenten"}},
             {"tblSettings", {"Section", "SKey", "Value"}, {"DossierSettings", "ImportDocumentsPath", "/doel/import"}},
             {"tblSettings", {"Section", "SKey", "Value"}, {"WorkLoad", "CheckListRows 700", "5;doel"}},
             {"tblDossierTypes", {"DossierType", "DossierDescription", "TypeId", "TypeGuid"},
              {"LEVERANCIER", "Leveranciers", 700, importoffice::guid()}}})
        QVERIFY2(importoffice::insert(to, row, &why), qPrintable(why));

    // Twice without the probe.
    QStringList lines;
    // The second round imports into a target that has everything already, which is where a setting
    // would be doubled. lines keeps the output of that last round, so the lines left out have to
    // be named on a repeated import too.
    for (int round = 0; round < 2; ++round)
        lines = import(from, prompt::No);
    const QString all = lines.join(QLatin1Char('\n'));
    // Gives all values under a section and key instead of the first, so a doubled row shows as a
    // longer list in the comparisons below.
    const auto valuesOf = [&to](const char *section, const char *key) {
        QStringList values;
        const RecordsetPtr rs = modData::fncOpenRecordset(
            QStringLiteral("select Value from tblSettings where Section = '%1' and SKey = '%2'")
                .arg(QLatin1String(section), QLatin1String(key)),
            ado::adCmdText, to);
        for (; rs->isOpen() && !rs->Eof(); rs->MoveNext())
            values << rs->Fields(0).Value().toString();
        return values;
    };
    QCOMPARE(valuesOf("Storage", "DocumentPath"), QStringList{QStringLiteral("/doel/documenten")});
    QCOMPARE(valuesOf("DossierSettings", "ImportDocumentsPath"), QStringList{QStringLiteral("/doel/import")});
    // The target has no value for this key, and still the source's is not taken: an office's own
    // folder stays empty sooner than pointing to a place of the other office.
    QCOMPARE(valuesOf("DossierSettings", "ScanQueue"), QStringList());
    QCOMPARE(valuesOf("Template", "Path"), QStringList());
    // The progress stays with the target's type; the source's follows its
    // type to the id it was given.
    QCOMPARE(valuesOf("WorkLoad", "CheckListRows 700"), QStringList{QStringLiteral("5;doel")});
    const qint64 klant = scalar(to, QStringLiteral("select TypeId from tblDossierTypes where DossierType = 'KLANT'")).toLongLong();
    // Id 700 is the target's own, so KLANT must have been given a new and higher one.
    QVERIFY(klant > 700);
    // The id inside the key has to be rewritten along with the type. If KLANT became 701, its
    // progress 801;bron would be found under CheckListRows 701.
    QCOMPARE(valuesOf("WorkLoad", QStringLiteral("CheckListRows %1").arg(klant).toLatin1().constData()),
             QStringList{QStringLiteral("801;bron")});
    // Nothing doubled: no setting, no colour of a cabinet, no postbox.
    const RecordsetPtr doubled = modData::fncOpenRecordset(
        QStringLiteral("select Section, SKey from tblSettings group by Section, SKey having count(*) > 1"), ado::adCmdText, to);
    // Checked before the end of the rows is, so that a statement that failed is not taken for one
    // that found nothing doubled.
    QVERIFY(doubled->isOpen());
    QVERIFY2(doubled->Eof(), qPrintable(doubled->Fields(0).Value().toString()));
    // The user's postbox is no setting of the office, so it does come over, and after two rounds
    // it is there once.
    QCOMPARE(valuesOf("ArchivonDesk\\Postbakken\\jan", "Postbak1").size(), 1);
    // The lines say what was left out.
    const QString left = lines.filter(QStringLiteral("tblSettings: ")).filter(QStringLiteral("zelf horen")).value(0);
    for (const char *setting : {"Storage, DocumentPath", "DossierSettings, ImportDocumentsPath",
                                "DossierSettings, ScanQueue", "Template, Path", "Unique, Identifier"})
        QVERIFY2(left.contains(QLatin1String(setting)), qPrintable(all));
}

void tst_ImportPlan::refusedDossierTakesItsOwnAlong_data()
{
    // Why dossier 750 of the source is refused; the target holds a dossier
    // of its own with the id 750 and a tab of the same tab type.
    QTest::addColumn<QString>("broken");
    // Dossier 751 is given the GUID of 750, so 750 is refused although nothing in its own row has
    // changed.
    QTest::newRow("its GUID repeated in the source")
        << "update tblDossierReference set RefGuid = (select RefGuid from tblDossierReference where RefId = 750) "
           "where RefId = 751";
    // The value is 300 times the digit 1, which is too long, so dossier 750 is refused for its own
    // contents while its GUID is unique.
    QTest::newRow("a value that does not fit")
        << "update tblDossierReference set Value1 = printf('%.300c', '1') where RefId = 750";
}

void tst_ImportPlan::refusedDossierTakesItsOwnAlong()
{
    QFETCH(QString, broken);
    const DbConnection from = source();
    QVERIFY(!from.isNull());
    // Adds a second checklist row to tab 801 of the dossier that is refused, with a description
    // that can be searched for afterwards.
    QVERIFY(planExecute(from, {broken, QStringLiteral("insert into tblCheckListRefFields (TabRefId, intOrder, "
                                                      "FieldDescription, FieldType, CLGuid) values (801, 2, 'LEAK', "
                                                      "'string', '%1')")
                                           .arg(importoffice::guid())}));
    const DbConnection to = m_db->connection();
    QString why;
    // The target's dossier has the same id 750 but another type, number and GUID, with tab 5001 of
    // type Brieven. Rows of the refused dossier that were matched by id 750 and tab type alone
    // would end up on this tab.
    for (const importoffice::Row &row : QList<importoffice::Row>{
             {"tblDossierTypes", {"DossierType", "TypeId", "TypeGuid"}, {"LEVERANCIER", 600, importoffice::guid()}},
             {"tblDossierReference", {"DossierId", "DossierType", "Description", "RefId", "DossierIdText", "RefGuid"},
              {1001, 600, "1001 Eigen", 750, "1001", importoffice::guid()}},
             {"tblDossierRefTabs", {"DossierReferenceId", "TabDescription", "TabType", "RefTabId", "RefTabGuid"},
              {750, "Brieven", "Brieven", 5001, importoffice::guid()}}})
        QVERIFY2(importoffice::insert(to, row, &why), qPrintable(why));

    const QStringList lines = import(from, prompt::Yes);
    const QString all = lines.join(QLatin1Char('\n'));
    // Nothing of the refused dossier is on the target's own.
    QCOMPARE(planCount(to, QStringLiteral("select count(*) from tblCheckListRefFields where TabRefId = 5001")), 0);
    QCOMPARE(planCount(to, QStringLiteral("select count(*) from tblCheckListRefFields where FieldDescription = 'LEAK'")), 0);
    // The key ends in the id of the tab, so this finds a relation of the refused dossier that was
    // moved to the target's tab.
    QCOMPARE(planCount(to, QStringLiteral("select count(*) from tblDossierDbRelation where dbKey like '%;5001'")), 0);
    // The one tab is the target's own 5001; the source's 801 would have made it two.
    QCOMPARE(planCount(to, QStringLiteral("select count(*) from tblDossierRefTabs where DossierReferenceId = 750")), 1);
    QCOMPARE(planCount(to, QStringLiteral("select count(*) from tblDossierReference where Description = '12 Jansen'")), 0);
    // What belonged to it went with it, and is named.
    QVERIFY2(lines.filter(QStringLiteral("tblDossierRefTabs: 1 rijen geweigerd, omdat het record")).size() == 1, qPrintable(all));
    // Two rows: the one the source had on tab 801 and the one added above. A size of 1 means that
    // they are counted in a single line.
    QVERIFY2(lines.filter(QStringLiteral("tblChecklistRefFields: 2 rijen geweigerd, omdat het record")).size() == 1,
             qPrintable(all));
    const QStringList dangling = importoffice::danglingReferences(to);
    QVERIFY2(dangling.isEmpty(), qPrintable(dangling.join(QLatin1Char('\n'))));
}

void tst_ImportPlan::officesNumberedAlikeMerge_data()
{
    // The target: another office of the same type and numbers, its stable
    // ids the source's plus a shift (0: the same ids, under other GUIDs);
    // whether it numbers two dossiers 12.
    QTest::addColumn<qint64>("shift");
    QTest::addColumn<bool>("twice");
    // The target's dossier 12 is 5750 and the source's is 750, so the merge has to carry each
    // reference over to another id.
    QTest::newRow("ids apart") << qint64(5000) << false;
    // Both dossiers are 750 and both first documents 901, yet they have different GUIDs. Matching
    // by id would take the two documents for one.
    QTest::newRow("ids colliding") << qint64(0) << false;
    QTest::newRow("the number twice here") << qint64(5000) << true;
}

void tst_ImportPlan::officesNumberedAlikeMerge()
{
    QFETCH(qint64, shift);
    QFETCH(bool, twice);
    const DbConnection from = source();
    QVERIFY(!from.isNull());
    // Every document of the source on its tab's tree.
    QVERIFY(planExecute(from, {QStringLiteral("insert into tblTreeItem (Type, ItemId, ParentId, Description, TreeItemId, "
                                              "TreeItemGuid) values ('Document', 902, 1000, 'Contract Jansen', 1002, '%1')")
                                   .arg(importoffice::guid())}));
    const DbConnection to = m_db->connection();
    QString why;
    for (const importoffice::Row &row : officeNumberedAlike(shift, twice))
        QVERIFY2(importoffice::insert(to, row, &why), qPrintable(why));
    // The key of the target's tab, under which the documents of both dossiers are counted after
    // the merge.
    const QString key = QStringLiteral("KLANT;TabId;%1").arg(801 + shift);

    const QStringList lines = import(from, prompt::Yes);
    const QString all = lines.join(QLatin1Char('\n'));
    const QStringList dangling = importoffice::danglingReferences(to);
    QVERIFY2(dangling.isEmpty(), qPrintable(dangling.join(QLatin1Char('\n')) + QLatin1Char('\n') + all));
    QVERIFY2(unreachableDocuments(to).isEmpty(), qPrintable(unreachableDocuments(to).join(QLatin1Char(' ')) + QLatin1Char('\n') + all));
    // Dossier 13 comes as it is; dossier 12 comes into the target's.
    QCOMPARE(planCount(to, QStringLiteral("select count(*) from tblDossierReference where DossierIdText = '13'")), 1);
    if (twice) {
        // The two are the target's own. Type and number do not tell which of them the source's
        // dossier belongs to, so it is refused instead of being added as a third.
        QCOMPARE(planCount(to, QStringLiteral("select count(*) from tblDossierReference where DossierIdText = '12'")), 2);
        QVERIFY2(lines.contains(QStringLiteral("tblDossierReference: 1 rijen geweigerd: 750 (deze database heeft al meer "
                                               "dan één dossier van dit type met het nummer 12)")),
                 qPrintable(all));
        // Only the target's own document is left to count: those of the source belonged to the
        // refused dossier and stayed behind with it.
        QCOMPARE(DocumentTree::fncCountDocuments(to, key), 1);
        QCOMPARE(planCount(to, QStringLiteral("select count(*) from tblDocument")), 1);
        return;
    }
    QCOMPARE(planCount(to, QStringLiteral("select count(*) from tblDossierReference where DossierIdText = '12'")), 1);
    // The source's tab merges into the target's tab of the same kind; it is not placed beside it
    // as a second one.
    QCOMPARE(planCount(to, QStringLiteral("select count(*) from tblDossierRefTabs where DossierReferenceId = ?"),
                       {750 + shift}),
             1);
    // Its documents come along under ids of their own, on the target tab's
    // tree, as the program reads it.
    QCOMPARE(planCount(to, QStringLiteral("select count(*) from tblDocument")), 3);
    QCOMPARE(DocumentTree::fncCountDocuments(to, key), 3);
    // The source's documents move into the tree that the target's tab had, and their own tree is
    // not brought along.
    QCOMPARE(planCount(to, QStringLiteral("select count(*) from tblTree")), 1);
    // The source's checklist row of tab 801 now hangs on the target's tab, 5801 with a shift of
    // 5000.
    QCOMPARE(planCount(to, QStringLiteral("select count(*) from tblCheckListRefFields where TabRefId = ?"), {801 + shift}), 1);
    // The merge is named, and the value the target's dossier keeps.
    QVERIFY2(lines.contains(QStringLiteral("tblDossierReference: 1 dossiers samengevoegd met het dossier van hetzelfde "
                                           "type en nummer in deze database: 12 > %1")
                                .arg(750 + shift)),
             qPrintable(all));
    // Exactly two values differ, and the target's wins in both. Its Naam stays Janssen against
    // Jansen in the source. Its memo is empty, shown as (), and stays empty: the merge does not
    // fill it, but it does name what was left behind.
    const QString kept = lines.filter(QStringLiteral("tblDossierReference: 2 waarden niet overgenomen, omdat het "
                                                     "samengevoegde dossier hier een andere waarde heeft (tussen haakjes): "))
                             .value(0);
    QVERIFY2(kept.contains(QStringLiteral("12: Naam Jansen (Janssen)")), qPrintable(all));
    QVERIFY2(kept.contains(QStringLiteral("12: Memo Eerste regel Tweede regel ()")), qPrintable(all));
}

void tst_ImportPlan::dossiersMergeOnlyUnderOneKey_data()
{
    // Dossier 12 as the source and the target key it (number column, text
    // column), and whether the two are one dossier.
    QTest::addColumn<int>("sourceNumber");
    QTest::addColumn<QString>("sourceText");
    QTest::addColumn<int>("targetNumber");
    QTest::addColumn<QString>("targetText");
    QTest::addColumn<bool>("merged");
    // Two dossiers are expected, so only plain letters may be folded when keys are compared, not Æ
    // and æ.
    QTest::newRow("accented letters in another case are two keys") << 0 << "Ærø-1" << 0 << "ærø-1" << false;
    QTest::newRow("an accent is another key") << 0 << "Aero-1" << 0 << "Aëro-1" << false;
    QTest::newRow("plain letters in another case are one key") << 0 << "ABC-1" << 0 << "abc-1" << true;
    // The texts 00123 and 123 differ, but both rows have the number 123, and the number decides.
    QTest::newRow("a number typed with leading zeros is its number") << 123 << "00123" << 123 << "123" << true;
}

void tst_ImportPlan::dossiersMergeOnlyUnderOneKey()
{
    QFETCH(int, sourceNumber);
    QFETCH(QString, sourceText);
    QFETCH(int, targetNumber);
    QFETCH(QString, targetText);
    QFETCH(bool, merged);
    const DbConnection from = source();
    QVERIFY(!from.isNull());
    // Gives the source's dossier 12 the key of this data row. The values are bound and not pasted
    // into the statement, which also lets the null through as a null of type int.
    QVERIFY(!dbExecute(from, QStringLiteral("update tblDossierReference set DossierId = ?, DossierIdText = ? where RefId = 750"),
                       {sourceNumber == 0 ? QVariant(QMetaType(QMetaType::Int)) : QVariant(sourceNumber), sourceText})
                 .isError());
    const DbConnection to = m_db->connection();
    QString why;
    // The shift of 5000 keeps the ids apart, so that the key alone can bring the two dossiers
    // together; the target's is 5750.
    for (const importoffice::Row &row : officeNumberedAlike(5000, false))
        QVERIFY2(importoffice::insert(to, row, &why), qPrintable(why));
    QVERIFY(!dbExecute(to, QStringLiteral("update tblDossierReference set DossierId = ?, DossierIdText = ? where RefId = 5750"),
                       {targetNumber == 0 ? QVariant(QMetaType(QMetaType::Int)) : QVariant(targetNumber), targetText})
                 .isError());
    // The source's GUID tells afterwards whether its dossier came over as a row of its own,
    // whatever id it was given.
    const QString guid = scalar(from, QStringLiteral("select RefGuid from tblDossierReference where RefId = 750")).toString();

    const QStringList lines = import(from, prompt::Yes);
    const QString all = lines.join(QLatin1Char('\n'));
    // One line when they are merged, none otherwise, so a merge is never made without being named.
    QCOMPARE(lines.filter(QStringLiteral("dossiers samengevoegd")).size(), merged ? 1 : 0);
    // The mirror of the line above: merged, the target's dossier keeps its own GUID and the
    // source's is not found; not merged, it is there once.
    QCOMPARE(planCount(to, QStringLiteral("select count(*) from tblDossierReference where RefGuid = ?"), {guid}),
             merged ? 0 : 1);
    // The target's own dossier keeps its key either way.
    QCOMPARE(scalar(to, QStringLiteral("select DossierIdText from tblDossierReference where RefId = 5750")).toString(),
             targetText);
    const QStringList dangling = importoffice::danglingReferences(to);
    QVERIFY2(dangling.isEmpty(), qPrintable(dangling.join(QLatin1Char('\n')) + QLatin1Char('\n') + all));
}

// The class has Q_OBJECT and stands in a .cpp file, so what moc makes of it is included below,
// after the class is complete; without it the program would not link.
ARCHIVON_TEST_GUILESS_MAIN(tst_ImportPlan)
#include "tst_ImportPlan.moc"
