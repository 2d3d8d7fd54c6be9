#include "CheckListRows.h"
#include "DatabaseImport.h"
#include "DocumentTree.h"
#include "DossierRecords.h"
#include "DossierTypeFixture.h"
#include "ImportOffice.h"
#include "ImportRun.h"
#include "SampleOffice.h"
#include "SchemaFixture.h"
#include "ScriptedPrompts.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "clsCheckListType.h"
#include "clsDossierType.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Offices made the way people make them, imported twice through the
// import window's own work into an office on the engine under test: the
// second import adds nothing, and no record is there twice.
class tst_ImportTwice : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void secondImportAddsNothing_data();
    void secondImportAddsNothing();
};

namespace {

// A dossier made as the dossier window makes one: without a key, which is
// typed on its cover sheet afterwards (its number stays empty), with a
// document in its tab "Corr".
QString makeDossier(const DbConnection &db, const clsDossierType &type, const QString &key, const QString &name)
{
    const DossierRecords records(db);
    const QList<clsDossierTab> tabs = records.firstTabs(type);
    qint32 refId = 0;
    DbError error;
    if (records.create(type, {}, &tabs, DossierRecords::TabOrder::OwnOrder, refId, nullptr, &error) != 0
        || records.setValues(type.DossierId(), refId, {{1, key}, {2, name}}, &error) != 0)
        return error.text();
    if (const DbError rows = CheckListRows::fncBringUpToDate(db, type.DossierId()); rows.isError())
        return rows.text();
    const qint64 tab = scalar(db, QStringLiteral("select RefTabId from tblDossierRefTabs where DossierReferenceId = ? "
                                                 "and TabType = 'Corr'"),
                              {refId})
                           .toLongLong();
    qint32 treeId = 0;
    qint32 topItemId = 0;
    qint32 docId = 0;
    qint32 itemId = 0;
    const QString description = QStringLiteral("Offerte ") + name;
    if (DocumentTree::fncOpenOrCreate(db, QStringLiteral("Klant Type;TabId;%1").arg(tab),
                                      QStringLiteral("Correspondentie"), treeId, topItemId, &error)
            != 0
        || DocumentTree::fncAddDocument(db, QStringLiteral("pdf"), description, 20240101, 930, QStringLiteral("jan"),
                                        docId, &error)
            != 0
        || DocumentTree::fncAddItem(db, topItemId, DocumentTree::kDocumentType, docId, description, itemId, &error)
            != 0)
        return error.text();
    return {};
}

// A new user's office: the type "Klant Type" whose key is its field
// "Klantnummer", two tabs of its own besides the tab every type starts
// with, a checklist item on one of them, and the dossiers "1001 Jansen"
// and "1002 De Vries" made in the dossier window, each with a document.
QString makeNewUsersOffice(const DbConnection &db)
{
    QString why;
    if (!bringToCurrentSchema(db, &why))
        return why;
    TypeLayout layout;
    layout.key = QStringLiteral("Klant Type");
    layout.description = QStringLiteral("Klanten");
    layout.fields = {{QStringLiteral("Klantnummer"), 1, 1, 1}, {QStringLiteral("Naam"), 0, 1, 2}};
    layout.tabs = {{QStringLiteral("Corr"), QStringLiteral("Correspondentie")},
                   {QStringLiteral("Fact"), QStringLiteral("Facturen")}};
    clsDossierType type;
    if (!makeDossierType(db, layout, type, &why))
        return why;
    clsCheckListType checkList;
    checkList.setDbConnection(db);
    checkList.setCheckListTabType(QStringLiteral("Klant Type^Corr"));
    checkList.NewType();
    checkList.CreateField(1, QStringLiteral("Offerte"), 1, QStringLiteral("Offerte"));
    if (checkList.UpdateCurrentType() != 0)
        return checkList.lastError().text();

    why = makeDossier(db, type, QStringLiteral("1001"), QStringLiteral("Jansen"));
    if (why.isEmpty())
        why = makeDossier(db, type, QStringLiteral("1002"), QStringLiteral("De Vries"));
    return why;
}

// The tables that hold a GUID for each row, with its column.
const char *const kGuids[][2] = {
    {"tblDossierTypes", "TypeGuid"},     {"tblDossierTabs", "TabGuid"},  {"tblDossierReference", "RefGuid"},
    {"tblDossierRefTabs", "RefTabGuid"}, {"tblDocument", "DocGuid"},     {"tblDossierDbRelation", "DbRelGuid"},
    {"tblDossierRelations", "RelGuid"},  {"tblTree", "TreeGuid"},        {"tblTreeItem", "TreeItemGuid"},
    {"tblScreens", "ScreenGuid"},        {"tblScreenSettings", "ScreenSettingsGuid"},
    {"tblCheckListRefFields", "CLGuid"},
};

// The GUIDs of a table, one for each row that has one.
QStringList guidsOf(const DbConnection &connection, const char *table, const char *column)
{
    QStringList guids;
    const RecordsetPtr rs = modData::fncOpenRecordset(
        QStringLiteral("select %1 from %2 where %1 is not null").arg(QLatin1String(column), QLatin1String(table)),
        ado::adCmdText, connection);
    for (; rs->isOpen() && !rs->Eof(); rs->MoveNext())
        guids << QLatin1String(table) + QLatin1Char(' ') + rs->Fields(0).Value().toString().trimmed().toUpper();
    return guids;
}

// The rows of the source whose GUID the target does not hold, and the
// GUIDs the target holds more than once.
QStringList missingOrDoubled(const DbConnection &from, const DbConnection &to)
{
    QStringList wrong;
    for (const auto &table : kGuids) {
        QStringList held = guidsOf(to, table[0], table[1]);
        for (const QString &guid : guidsOf(from, table[0], table[1])) {
            if (!held.contains(guid))
                wrong << QStringLiteral("missing ") + guid;
        }
        held.sort();
        for (qsizetype i = 1; i < held.size(); ++i) {
            if (held.at(i) == held.at(i - 1))
                wrong << QStringLiteral("twice ") + held.at(i);
        }
    }
    wrong.removeDuplicates();
    return wrong;
}

// The import as the window runs it, the question answered with Yes: its
// lines.
QStringList importOnce(const DbConnection &from, const DbConnection &to, QList<DatabaseImport::TableResult> *results)
{
    ScriptedPrompts prompts;
    prompts.answerNext(prompt::Yes);
    ImportRun run(prompts);
    QSignalSpy ended(&run, &ImportRun::ended);
    run.tmrStartImport_Timer(from, to);
    if (!ended.wait(120000) && ended.isEmpty())
        return {QStringLiteral("the import did not end")};
    *results = run.results();
    return run.lstOutput();
}

} // namespace

void tst_ImportTwice::secondImportAddsNothing_data()
{
    QTest::addColumn<bool>("sample"); // the source is a sample office, else a new user's office
    QTest::addColumn<bool>("numbered"); // between the imports the target gives the first dossier its number
    QTest::newRow("a new user's office, its dossiers without a number") << false << false;
    QTest::newRow("a new user's dossier given its number in the office it went to") << false << true;
    QTest::newRow("the sample office") << true << false;
}

void tst_ImportTwice::secondImportAddsNothing()
{
    QFETCH(bool, sample);
    QFETCH(bool, numbered);
    ARCHIVON_TEST_DATABASE(db);
    QTemporaryDir dir;
    QString why;
    const DbConnection to = db->connection();
    QVERIFY2(bringToCurrentSchema(to, &why), qPrintable(why));
    why = SampleOffice::fill(to, dir.filePath(QStringLiteral("target-documents")),
                             dir.filePath(QStringLiteral("target-import")));
    QVERIFY2(why.isEmpty(), qPrintable(why));
    const DbConnection from =
        DbConnection::openSqlite(dir.filePath(QStringLiteral("source.db")), &why, {.createIfMissing = true});
    QVERIFY2(!from.isNull(), qPrintable(why));
    if (sample) {
        QVERIFY2(bringToCurrentSchema(from, &why), qPrintable(why));
        why = SampleOffice::fill(from, dir.filePath(QStringLiteral("documents")), dir.filePath(QStringLiteral("import")));
    } else {
        why = makeNewUsersOffice(from);
    }
    QVERIFY2(why.isEmpty(), qPrintable(why));

    // Every record of the source once, each dossier with its own tabs and
    // documents.
    QList<DatabaseImport::TableResult> first;
    const QStringList firstLines = importOnce(from, to, &first);
    QCOMPARE(first.size(), DatabaseImport::tables().size());
    // (The sample's types and dossiers are the target's own already: the
    // same names and numbers.)
    const QStringList wrong = missingOrDoubled(sample ? to : from, to);
    QVERIFY2(wrong.isEmpty(), qPrintable((wrong + firstLines).join(QLatin1Char('\n'))));
    if (!sample) {
        QCOMPARE(scalar(to, QStringLiteral("select count(*) from tblDossierReference r join tblDossierTypes y on "
                                           "y.TypeId = r.DossierType join tblDossierRefTabs t on t.DossierReferenceId "
                                           "= r.RefId where y.DossierType = 'Klant Type' and r.Value1 = '1002'"))
                     .toInt(),
                 3);
    }
    if (numbered) {
        // As the cover sheet keeps the key typed into a dossier's key field.
        QVERIFY(!dbExecute(to, QStringLiteral("update tblDossierReference set DossierId = 1001 where Value1 = '1001'"))
                     .isError());
    }
    const auto once = importoffice::snapshot(to);

    QList<DatabaseImport::TableResult> second;
    const QStringList lines = importOnce(from, to, &second);
    QCOMPARE(second.size(), DatabaseImport::tables().size());
    for (const DatabaseImport::TableResult &result : second)
        QVERIFY2(result.inserted == 0 && result.renumbered == 0, qPrintable(lines.join(QLatin1Char('\n'))));
    IMPORTOFFICE_COMPARE(importoffice::snapshot(to), once);
    QCOMPARE(missingOrDoubled(sample ? to : from, to), QStringList());
}

ARCHIVON_TEST_GUILESS_MAIN(tst_ImportTwice)
#include "tst_ImportTwice.moc"
