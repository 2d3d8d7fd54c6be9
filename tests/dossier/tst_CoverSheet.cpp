/*
 * Drives CoverSheet through Qt Test against a real test database and checks the outcome with SQL
 * of its own, so that a sheet cannot vouch for itself. A test seeds a dossier row directly or lets
 * AddNew make one, works on it through the sheet, and reads the tables back. The database and the
 * type ids are made once and shared; the dossier rows, the scripted prompts and any refusing
 * triggers last for one test or one data row. Several tests bring in a second connection, threads
 * or a killed child program to see how saves and tab operations hold up when others work on the
 * same dossier.
 */
#include "AtOnce.h"
#include "ChildProgram.h"
#include "CoverSheet.h"
#include "DossierRecords.h"
#include "DossierTypeFixture.h"
#include "SchemaFixture.h"
#include "ScriptedPrompts.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "clsDossierType.h"
#include "modData.h"

#include <QDate>
#include <QMutex>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The position a window reports when it closes in its normal state. What counts in the close tests
// is that it is not empty: an empty position stands for a window never shown, and
// closeWithEmptyKey expects no question then.
const QString kShown = QStringLiteral("0;0;7800;10000;0");

// Messages of programs that run at once, each in a thread of its own: all
// are answered with their default button and noted.
class SharedPrompts final : public PromptService {
public:
    // Registers itself as the one prompt service of the process. The destructor leaves none
    // registered rather than putting an earlier one back, so code that needs a service afterwards
    // has to set one.
    SharedPrompts() { PromptService::setInstance(this); }
    ~SharedPrompts() override { PromptService::setInstance(nullptr); }
    int msgBox(const QString &text, int style, const QString &) override
    {
        // Two program threads may show a message at the same moment, and QStringList does not lock
        // by itself. The lock also covers the answer, which depends on the style alone.
        const QMutexLocker locker(&m_mutex);
        m_shown << text;
        return prompt::defaultAnswer(style);
    }
    QString inputBox(const QString &, const QString &, const QString &, bool *accepted) override
    {
        // An input box counts as cancelled. The caller may pass no flag, hence the test before the
        // write.
        if (accepted)
            *accepted = false;
        return {};
    }
    QStringList shown() const
    {
        // The list is copied while the lock is held, so the caller can walk its copy even if a
        // thread adds another message.
        const QMutexLocker locker(&m_mutex);
        return m_shown;
    }

private:
    // Mutable because shown() is const and still has to lock.
    mutable QMutex m_mutex;
    QStringList m_shown;
};

} // namespace

// Qt Test calls initTestCase once, then init and cleanup around each test function and around each
// data row of it. A test therefore starts with empty dossier tables but with the two dossier
// types, Klant and Kaal, that initTestCase made.
class tst_CoverSheet : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void addNew_data();
    void addNew();
    void saveWritesContiguousRows();
    void description_data();
    void description();
    void closePlacement_data();
    void closePlacement();
    void closeWithEmptyKey_data();
    void closeWithEmptyKey();
    void tabOperations_data();
    void tabOperations();
    void tabOperationFailingPartWay_data();
    void tabOperationFailingPartWay();
    void twoSheetsOnOneDossier();
    void twoUsersSaveOneDossier_data();
    void twoUsersSaveOneDossier();
    void twoProgramsOnOneDossiersTabs_data();
    void twoProgramsOnOneDossiersTabs();
    void tabMoveKilledPartWay();
    void dossierNotFound();
    void deleteDossier();
    void keyColumnsFollowTheKeyRow_data();
    void keyColumnsFollowTheKeyRow();
    void keyOfAnotherDossierRefused_data();
    void keyOfAnotherDossierRefused();
    void takenKeyBoxHoldsNobody_data();
    void takenKeyBoxHoldsNobody();
    void personAndProgramMakeOneKey();
    void keyOnlyInTheKeyColumnsStays();

private:
    DbConnection connection() const { return m_db->connection(); }
    QVariant value(const QString &sql, const QVariantList &values = {}) const
    {
        return scalar(connection(), sql, values);
    }
    // The name goes into the SQL text, as a column name cannot be bound as a value. So an
    // expression works too: closeWithEmptyKey passes count(*) to learn whether the row is still
    // there, 1 or 0.
    QVariant column(qint32 refId, const QString &name) const
    {
        return value(QStringLiteral("select %1 from tblDossierReference where RefId = ?").arg(name), {refId});
    }
    void exec(const QString &sql, const QVariantList &values = {});
    std::unique_ptr<CoverSheet> sheetOf(const QString &type, const DbConnection &connection);
    std::unique_ptr<CoverSheet> sheetOf(const QString &type) { return sheetOf(type, connection()); }
    // A dossier row as another program leaves it: labels and values given.
    qint32 seedDossier(const QStringList &labels, const QStringList &values, const QString &descriptionList = {});
    // Tabs A, B, C ... at orders 1, 2, 3 ...
    QList<qint32> seedTabs(qint32 refId, qint32 count);
    // "order:description:type" of a dossier's tabs, by order; "*" marks a
    // changed tab.
    QStringList tabsOf(qint32 refId);
    // "DossierId|DossierIdText", "-" for null.
    QString keyColumnsOf(qint32 refId) const
    {
        // Blanks around a key are cut before comparing, but null is told apart from an empty text.
        // A dossier found by number 123 reads "123|-", one found by text TX-5 reads "-|TX-5", one
        // without a key "-|-".
        QStringList keys;
        for (const QString &name : {QStringLiteral("DossierId"), QStringLiteral("DossierIdText")}) {
            const QVariant held = column(refId, name);
            keys << (held.isNull() ? QStringLiteral("-") : held.toString().trimmed());
        }
        return keys.join(QLatin1Char('|'));
    }
    QString placementOf(qint32 refId) { return column(refId, QStringLiteral("SaveSettings")).toString().trimmed(); }

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    // The id of the type Klant. Seeded rows carry it as their DossierType, and a deleted dossier
    // is recognised by its negative.
    qint32 m_klantId = 0;
};

// QVERIFY2 returns from this helper only, not from the test that called it. After a failed
// statement the test is marked failed but runs on, so checks further down may fail as a
// consequence.
void tst_CoverSheet::exec(const QString &sql, const QVariantList &values)
{
    const DbError error = dbExecute(connection(), sql, values);
    QVERIFY2(!error.isError(), qPrintable(error.text()));
}

void tst_CoverSheet::initTestCase()
{
    ARCHIVON_TEST_DATABASE(db);
    QString why;
    QVERIFY2(bringToCurrentSchema(db->connection(), &why), qPrintable(why));
    // From here on connection() works, and with it exec() and value(), which go through m_db. The
    // move must come before the loop below, and it comes after the schema step so that m_db never
    // holds a database whose schema step failed.
    m_db = std::move(db);

    // Every id beyond 16 bits.
    for (const char *table : {"tblDossierTypes", "tblDossierTabs", "tblDossierReference", "tblDossierRefTabs"}) {
        // The row is deleted again, but the id counter goes on from it: the next id is above 70000
        // and so above 65535, the largest 16-bit number. An id cut to 16 bits on its way would
        // then differ from the stored one, which the tests check for. Emptying the tables in init
        // relies on the same behaviour.
        exec(QStringLiteral("insert into %1 (Id) values (70000)").arg(QLatin1String(table)));
        exec(QStringLiteral("delete from %1").arg(QLatin1String(table)));
    }

    // Nummer is the key and the first part of the description, Naam the
    // second; Plaats is in neither. Factuur is not made for new dossiers.
    clsDossierType klant;
    // A field gives its name, whether it is the key, whether it is in the description, and its
    // place there. Nummer is field 2 with place 1 and Naam field 1 with place 2, so a new dossier
    // gets the description list "2;1" and the key field 2. The %YYYY in a tab's name becomes the
    // year when the dossier is made.
    QVERIFY2(makeDossierType(connection(),
                             {QStringLiteral("Klant"),
                              QStringLiteral("Klanten"),
                              {{"Naam", 0, 1, 2}, {"Nummer", 1, 1, 1}, {"Plaats", 0, 0, 0}},
                              {{"Brief", "Brieven %YYYY"}, {"Factuur", "Facturen", false}},
                              true},
                             klant, &why),
             qPrintable(why));
    // Kept for seedDossier and the look-ups by key. It also shows that the type ids, like the
    // dossier ids, start beyond 16 bits.
    m_klantId = klant.DossierId();
    QVERIFY(m_klantId > 65535);

    // A type without fields (its key is the RefId) and without tabs.
    clsDossierType bare;
    QVERIFY2(
        makeDossierType(connection(), TypeLayout::withoutTabs(QStringLiteral("Kaal")), bare, &why),
        qPrintable(why));
}

void tst_CoverSheet::init()
{
    // Without a database there is nothing to empty, and a failure here keeps the test function
    // from running.
    QVERIFY(m_db);
    m_prompts = std::make_unique<ScriptedPrompts>();
    // Several tests rely on these tables holding nothing but their own rows: they count whole
    // tables, take the highest id, or update without a where clause. The type tables are left out
    // of the list, since the types are made only once.
    for (const char *table : {"tblDossierReference", "tblDossierRefTabs", "tblDossierReferenceUpLink",
                              "tblDossierRefTabsUpLink"})
        exec(QStringLiteral("delete from %1").arg(QLatin1String(table)));
}

void tst_CoverSheet::cleanup()
{
    // The triggers that refuseRowsWhen sets would otherwise stay in the database and refuse the
    // writes of the tests that follow. This runs after a failed test too, and IF EXISTS lets it
    // pass for the tests that set no trigger.
    for (const char *table : {"tblDossierReference", "tblDossierRefTabs"})
        QVERIFY(!dbExecute(connection(), QStringLiteral("DROP TRIGGER IF EXISTS trgRefuse%1").arg(QLatin1String(table)))
                     .isError());
}

std::unique_ptr<CoverSheet> tst_CoverSheet::sheetOf(const QString &type, const DbConnection &connection)
{
    // Needs a live m_prompts. The two tests that let it go for SharedPrompts therefore build their
    // sheets by hand.
    auto sheet = std::make_unique<CoverSheet>(*m_prompts);
    sheet->setDbConnection(connection);
    sheet->setDossierType(type);
    return sheet;
}

qint32 tst_CoverSheet::seedDossier(const QStringList &labels, const QStringList &values, const QString &descriptionList)
{
    // Three fixed columns come first, then a Field and Value pair per label. The RefGuid "{seed}"
    // is only a mark by which the row can be found again after the insert.
    QStringList columns{QStringLiteral("DossierType"), QStringLiteral("Description"), QStringLiteral("RefGuid")};
    QVariantList row{m_klantId, descriptionList, QStringLiteral("{seed}")};
    // Field numbers start at 1, list indexes at 0. A null label, unlike an empty one, leaves its
    // pair out, so A, B, null, D, E fills rows 1, 2, 4 and 5 and keeps Field3 null. A value
    // missing from a shorter list is stored as a null text.
    for (qsizetype n = 1; n <= labels.size(); ++n) {
        if (labels.at(n - 1).isNull())
            continue;
        columns << QStringLiteral("Field%1").arg(n) << QStringLiteral("Value%1").arg(n);
        row << labels.at(n - 1) << values.value(n - 1);
    }
    // There is one question mark per column: two labels give 3 + 4 = 7 columns, 7 marks and 7
    // values in row. The columns and row lists have to grow together for this to hold.
    exec(QStringLiteral("insert into tblDossierReference (%1) values (%2)")
             .arg(columns.join(QLatin1Char(',')), QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','))),
         row);
    // The RefId equals the Id, which is known only once the row exists. Clearing the mark in the
    // same statement keeps the next seeded dossier's update away from this row.
    exec(QStringLiteral("update tblDossierReference set RefId = Id, RefGuid = null where RefGuid = '{seed}'"));
    // The highest RefId is the row just added, because ids only rise and no other program writes
    // while a test is seeding.
    return value(QStringLiteral("select max(RefId) from tblDossierReference")).toInt();
}

QList<qint32> tst_CoverSheet::seedTabs(qint32 refId, qint32 count)
{
    QList<qint32> ids;
    for (qint32 i = 1; i <= count; ++i) {
        // 1 gives A, 4 gives D, 12 gives L; the type is the same letter after a T.
        const QString name(QChar(u'A' + i - 1));
        exec(QStringLiteral("insert into tblDossierRefTabs (DossierReferenceId, TabDescription, TabType, intOrder) "
                            "values (?, ?, ?, ?)"),
             {refId, name, QStringLiteral("T") + name, i});
        // Only the row just inserted has no RefTabId yet, as earlier rounds filled theirs. The
        // sheet finds tabs by RefTabId, and the tests expect it to equal Id.
        exec(QStringLiteral("update tblDossierRefTabs set RefTabId = Id where RefTabId is null"));
        ids << value(QStringLiteral("select max(RefTabId) from tblDossierRefTabs")).toInt();
    }
    return ids;
}

QStringList tst_CoverSheet::tabsOf(qint32 refId)
{
    QStringList tabs;
    // Reads the stored rows on the test's own connection, not through a sheet. A recordset that
    // did not open gives an empty list, which then fails the comparison in tests that expect tabs.
    RecordsetPtr rs = modData::fncOpenRecordset(
        QStringLiteral("select intOrder, TabDescription, TabType, TabChanged, RefTabId, Id from tblDossierRefTabs "
                       "where DossierReferenceId = ? order by intOrder"),
        ado::adCmdText, connection(), {refId});
    for (; rs->isOpen() && !rs->Eof(); rs->MoveNext()) {
        // The odd entry makes the caller's comparison fail and puts the reason in the output.
        if (rs->Fields(4).Value().toLongLong() != rs->Fields(5).Value().toLongLong())
            tabs << QStringLiteral("RefTabId differs from Id");
        // A changed tab B at order 2 reads "2:B:TB*". The texts are put in by one call of arg, so
        // a percent sign and digit inside a description would not be taken for a place to fill.
        tabs << QStringLiteral("%1:%2:%3%4")
                    .arg(rs->Fields(0).Value().toInt())
                    .arg(rs->Fields(1).Value().toString().trimmed(), rs->Fields(2).Value().toString().trimmed(),
                         rs->Fields(3).Value().toString().trimmed() == QLatin1String("1") ? QStringLiteral("*")
                                                                                          : QString());
    }
    return tabs;
}

void tst_CoverSheet::addNew_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QString>("descriptionList");
    QTest::addColumn<qint32>("keyField");
    QTest::addColumn<QStringList>("tabs");
    // Taken from the clock because the sheet fills in the year of the day the dossier is made.
    const QString year = QString::number(QDate::currentDate().year());
    QTest::newRow("tabs that new dossiers get, in their order")
        << "Klant" << QStringList{"Naam", "Nummer", "Plaats"} << "2;1" << 2
        << QStringList{"1:Dossier:Dossier", "2:Brieven " + year + ":Brief"};
    // Such a dossier still gets one tab, described as Dossier and with the type's own name as its
    // tab type. It has no rows and an empty description list, and key field 0 says that no row
    // holds the key.
    QTest::newRow("type without tabs gets the default tab") << "Kaal" << QStringList() << "" << 0
                                                            << QStringList{"1:Dossier:Kaal"};
}

void tst_CoverSheet::addNew()
{
    QFETCH(QString, type);
    QFETCH(QStringList, labels);
    QFETCH(QString, descriptionList);
    QFETCH(qint32, keyField);
    QFETCH(QStringList, tabs);

    auto sheet = sheetOf(type);
    QVERIFY(sheet->AddNew());
    const qint32 refId = sheet->Id();
    // Above 65535 and, on the next line, equal to the stored Id: together these show that the id
    // came back whole.
    QVERIFY(refId > 65535);
    QCOMPARE(column(refId, QStringLiteral("Id")).toInt(), refId);
    const QString guid = column(refId, QStringLiteral("RefGuid")).toString();
    // 32 hexadecimal digits, 4 hyphens and 2 braces make 38.
    QCOMPARE(guid.size(), 38);
    QVERIFY(guid.startsWith(QLatin1Char('{')) && guid == guid.toUpper());
    QCOMPARE(column(refId, QStringLiteral("DossierType")).toInt(), sheet->DossierTypeId());
    QCOMPARE(column(refId, QStringLiteral("Description")).toString().trimmed(), descriptionList);
    // ExternalField holds the number of the row that is the key: 2 for Klant, whose key is Nummer,
    // and 0 for Kaal, where the RefId itself is the key.
    QCOMPARE(column(refId, QStringLiteral("ExternalField")).toInt(), keyField);
    QCOMPARE(column(refId, QStringLiteral("UseMemo")).toInt(), type == QLatin1String("Klant") ? 1 : 0);
    QCOMPARE(tabsOf(refId), tabs);
    QCOMPARE(sheet->Tabs().size(), tabs.size());

    // The labels show; they and the values are stored by the first save.
    QStringList shown;
    for (const CoverSheet::Row &row : sheet->rows())
        shown << row.label;
    QCOMPARE(shown, labels);
    // DossierFields tells what is stored and rows() what is shown. Between AddNew and the first
    // save they differ: the labels show while Field1 in the table is still null.
    QVERIFY(sheet->DossierFields().isEmpty());
    QVERIFY(column(refId, QStringLiteral("Field1")).isNull());
    QCOMPARE(sheet->Description(), QStringLiteral("Nog niet bekend"));
    // With a key field the external id is that row's value, still empty here. Without one it is
    // the RefId as text.
    QCOMPARE(sheet->ExternalId(), keyField ? QString() : QString::number(refId));

    // Kaal has no rows to type in, so the part about the first save does not apply to it.
    if (labels.isEmpty())
        return;
    sheet->setValue(1, QStringLiteral("Jansen"));
    sheet->setValue(2, QStringLiteral("K-1"));
    QVERIFY(sheet->fncSave());
    QCOMPARE(column(refId, QStringLiteral("Field1")).toString().trimmed(), QStringLiteral("Naam"));
    QCOMPARE(column(refId, QStringLiteral("Value1")).toString().trimmed(), QStringLiteral("Jansen"));
    // Three fields, though Plaats was left empty: the first save stores the label of a row without
    // a value as well.
    QCOMPARE(sheet->DossierFields().size(), 3);
    // Built by the list "2;1": row 2, K-1, comes before row 1, Jansen.
    QCOMPARE(sheet->Description(), QStringLiteral("K-1 Jansen"));
    QCOMPARE(sheet->ExternalId(), QStringLiteral("K-1"));
}

void tst_CoverSheet::saveWritesContiguousRows()
{
    // The third field has no label, and that ends the sheet: rows 4 and 5 are stored but neither
    // read nor shown. Below, a save must leave them as they are.
    const qint32 refId = seedDossier({"A", "B", QString(), "D", "E"}, {"a", "b", QString(), "d", "e"});
    auto sheet = sheetOf(QStringLiteral("Klant"));
    sheet->setId(refId);
    QCOMPARE(sheet->OpenObject(), CoverSheet::kOpened);
    // A stored field is handed out as label and value with $@$ between them.
    QCOMPARE(sheet->DossierFields(), (QStringList{"A$@$a", "B$@$b"}));
    QCOMPARE(sheet->rows().size(), 2);
    QVERIFY(!sheet->saveVisible());

    // A value longer than its column is refused whole, with the reason,
    // and stays to be changed.
    sheet->setValue(1, QString(150, QLatin1Char('x')));
    sheet->setValue(2, QStringLiteral("bb"));
    QVERIFY(sheet->saveVisible());
    QVERIFY(!sheet->fncSave());
    QCOMPARE(m_prompts->shown().size(), 1);
    QVERIFY(m_prompts->shown().constFirst().text.contains(QStringLiteral("100")));
    QCOMPARE(column(refId, QStringLiteral("Value1")).toString().trimmed(), QStringLiteral("a"));
    QCOMPARE(sheet->rows().at(0).value, QString(150, QLatin1Char('x')));
    sheet->setValue(1, QString(100, QLatin1Char('x')));
    // Exactly 100 characters fit, so the limit itself is still allowed.
    QVERIFY(sheet->fncSave());
    QVERIFY(!sheet->saveVisible());
    QCOMPARE(column(refId, QStringLiteral("Value1")).toString().trimmed(), QString(100, QLatin1Char('x')));
    QCOMPARE(column(refId, QStringLiteral("Value2")).toString().trimmed(), QStringLiteral("bb"));
    // The save wrote rows 1 and 2 only. It neither filled the gap at 3 nor emptied row 4 behind
    // it.
    QVERIFY(column(refId, QStringLiteral("Field3")).isNull());
    QCOMPARE(column(refId, QStringLiteral("Value4")).toString().trimmed(), QStringLiteral("d"));
}

void tst_CoverSheet::description_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("description");
    // The list holds row numbers in the order in which their values are joined, so "2;1" with a
    // and b gives "b a".
    QTest::newRow("items in description order") << "2;1" << QStringList{"a", "b"} << "b a";
    // A valid item whose value is empty still takes its place in the joining: a, blank, nothing,
    // blank, c. In the next case the item itself is empty and drops out, which leaves one blank.
    QTest::newRow("an empty field between two leaves two blanks") << "1;2;3" << QStringList{"a", "", "c"} << "a  c";
    QTest::newRow("empty item skipped") << "1;;3" << QStringList{"a", "b", "c"} << "a c";
    QTest::newRow("no number, beyond the sheet, zero, negative: skipped")
        << "x;1;31;0;-2" << QStringList{"a"} << "a";
    // When nothing but empty values would be joined, the sheet shows its fixed text for an unknown
    // dossier instead of blanks.
    QTest::newRow("description fields all empty") << "2" << QStringList{"a", ""} << "Nog niet bekend";
    QTest::newRow("no description list") << "" << QStringList{"a"} << "Nog niet bekend";
}

void tst_CoverSheet::description()
{
    QFETCH(QString, list);
    QFETCH(QStringList, values);
    QFETCH(QString, description);
    QStringList labels;
    for (qsizetype i = 0; i < values.size(); ++i)
        labels << QStringLiteral("L%1").arg(i + 1);
    const qint32 refId = seedDossier(labels, values, list);
    auto sheet = sheetOf(QStringLiteral("Klant"));
    sheet->setId(refId);
    QCOMPARE(sheet->OpenObject(), CoverSheet::kOpened);
    QCOMPARE(sheet->Description(), description);
}

void tst_CoverSheet::closePlacement_data()
{
    // A stored placement is six parts: four numbers for the window, its state (0 normal, 1
    // minimized, 2 maximized) and the tab index. The position handed to a close is empty for a
    // window never shown, a state alone when minimized or maximized, or the first five parts for a
    // normal window.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<qint32>("tabIndex");
    QTest::addColumn<QString>("position");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("refuseWrites"); // an unchanged placement is not written
    // Nothing is stored to keep, so the four window numbers come from a default; state 2 and tab 3
    // are added to it.
    QTest::newRow("first close, maximized") << "" << 3 << "2" << "0;0;7800;10000;2;3" << false;
    QTest::newRow("first close, never shown: nothing, even with a tab") << "" << 3 << "" << "" << true;
    QTest::newRow("normal window replaces the placement")
        << "1;2;3;4;0;5" << 2 << "10;20;30;40;0" << "10;20;30;40;0;2" << false;
    QTest::newRow("tab index 0 keeps the tab") << "1;2;3;4;0;5" << 0 << "10;20;30;40;0" << "10;20;30;40;0;5" << false;
    // The four window numbers 1;2;3;4 stay, while state 0 becomes 1 and tab 5 becomes 2. The
    // window can so return to its normal place later.
    QTest::newRow("minimized keeps the normal placement") << "1;2;3;4;0;5" << 2 << "1" << "1;2;3;4;1;2" << false;
    QTest::newRow("never shown stores only the tab") << "1;2;3;4;0;5" << 4 << "" << "1;2;3;4;0;4" << false;
    QTest::newRow("unchanged placement is not written") << "1;2;3;4;0;5" << 5 << "1;2;3;4;0" << "1;2;3;4;0;5"
                                                        << true;
}

void tst_CoverSheet::closePlacement()
{
    QFETCH(QString, stored);
    QFETCH(qint32, tabIndex);
    QFETCH(QString, position);
    QFETCH(QString, expected);
    QFETCH(bool, refuseWrites);
    const qint32 refId = seedDossier({"A"}, {"a"});
    // An empty text in the table stands for a dossier never closed before and is stored as null.
    // The null carries the type of a text, so that it is bound as one.
    exec(QStringLiteral("update tblDossierReference set SaveSettings = ? where RefId = ?"),
         {stored.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(stored), refId});
    QString why;
    if (refuseWrites)
        QVERIFY2(refuseRowsWhen(connection(), QStringLiteral("tblDossierReference"), QStringLiteral("UPDATE"),
                                QStringLiteral("1 = 1"), &why),
                 qPrintable(why));

    auto sheet = sheetOf(QStringLiteral("Klant"));
    sheet->setId(refId);
    QString settings;
    QCOMPARE(sheet->OpenObject(settings), CoverSheet::kOpened);
    QCOMPARE(settings, stored);
    QVERIFY(sheet->CloseObject(tabIndex, position));
    QCOMPARE(placementOf(refId), expected);
    QVERIFY(m_prompts->shown().isEmpty());
    // Closed: a second close has no record to close.
    QVERIFY(!sheet->CloseObject(tabIndex, position));
}

void tst_CoverSheet::closeWithEmptyKey_data()
{
    // Only a dossier made by AddNew in this sheet, with a key field that is still empty, is
    // removed at closing. The other cases each take away one of these conditions and expect the
    // dossier to stay.
    QTest::addColumn<QString>("dossier"); // "new" by AddNew, "new, saved" with its key, "existing", "keyless type"
    QTest::addColumn<QString>("position");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("kept");
    QTest::newRow("new, unfilled: OK deletes it") << "new" << kShown << int(prompt::Ok) << true << true << false;
    QTest::newRow("new, unfilled: Cancel keeps the window") << "new" << kShown << int(prompt::Cancel) << true << false
                                                             << true;
    // Closed with the session, or on a road that never showed it: nothing
    // empty stays behind, and nobody is asked about what nobody saw.
    QTest::newRow("new, window never shown: goes without a question") << "new" << "" << int(prompt::Ok) << false
                                                                       << true << false;
    QTest::newRow("new with its key: no question") << "new, saved" << kShown << int(prompt::Ok) << false << true
                                                   << true;
    QTest::newRow("existing without key: closes as it is") << "existing" << kShown << int(prompt::Ok) << false
                                                           << true << true;
    QTest::newRow("type without key field: the RefId is the key") << "keyless type" << kShown << int(prompt::Ok)
                                                                   << false << true << true;
}

void tst_CoverSheet::closeWithEmptyKey()
{
    QFETCH(QString, dossier);
    QFETCH(QString, position);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, closed);
    QFETCH(bool, kept);

    auto sheet = sheetOf(dossier == QLatin1String("keyless type") ? QStringLiteral("Kaal") : QStringLiteral("Klant"));
    qint32 refId = 0;
    if (dossier == QLatin1String("existing")) {
        refId = seedDossier({"Naam", "Nummer"}, {"Jansen", ""});
        // No where clause is needed: the dossier just seeded is the only row in the table.
        exec(QStringLiteral("update tblDossierReference set ExternalField = 2"));
        sheet->setId(refId);
        QCOMPARE(sheet->OpenObject(), CoverSheet::kOpened);
    } else {
        QVERIFY(sheet->AddNew());
        refId = sheet->Id();
        if (dossier == QLatin1String("new, saved")) {
            // Row 2 is Nummer, the key of Klant.
            sheet->setValue(2, QStringLiteral("K-7"));
            QVERIFY(sheet->fncSave());
        }
    }
    // Taken before the close, because a deleted dossier's sheet can no longer tell which tabs it
    // had, and their number is needed for the checks at the end.
    const QList<clsDossierTab> tabs = sheet->Tabs();
    // Rows of the outside server that point at the dossier and its tabs.
    exec(QStringLiteral("insert into tblDossierReferenceUpLink (ServerRefId) values (?)"), {refId});
    for (const clsDossierTab &tab : tabs)
        exec(QStringLiteral("insert into tblDossierRefTabsUpLink (ServerRefId) values (?)"), {tab.TabId()});

    // The answer is only laid ready. Whether a question came at all is checked by the count of
    // messages below.
    m_prompts->answerNext(answer);
    QCOMPARE(sheet->CloseObject(1, position), closed);
    QCOMPARE(m_prompts->shown().size(), asked ? 1 : 0);
    if (asked)
        QCOMPARE(m_prompts->shown().first().title, QStringLiteral("Verwijderen dossier"));
    QCOMPARE(column(refId, QStringLiteral("count(*)")).toInt(), kept ? 1 : 0);
    QCOMPARE(tabsOf(refId).size(), kept ? tabs.size() : 0);
    // The rows that point at the dossier and at its tabs have to go with it, or stay with it. For
    // Klant that is one row for the dossier and two for its tabs.
    QCOMPARE(value(QStringLiteral("select count(*) from tblDossierReferenceUpLink")).toInt(), kept ? 1 : 0);
    QCOMPARE(value(QStringLiteral("select count(*) from tblDossierRefTabsUpLink")).toInt(), kept ? tabs.size() : 0);
}

void tst_CoverSheet::tabOperations_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<qint32>("a"); // a tab's order (1-based), 0 for one that is not there
    QTest::addColumn<qint32>("b");
    QTest::addColumn<QString>("expected");
    QTest::newRow("create in the middle") << "create" << 2 << 0 << "A X B C D";
    QTest::newRow("create at the end") << "create" << 5 << 0 << "A B C D X";
    QTest::newRow("delete the second") << "delete" << 2 << 0 << "A C D";
    QTest::newRow("delete the last") << "delete" << 4 << 0 << "A B C";
    // Deleting a tab that is already gone counts as done: the result is 0 and the orders do not
    // change.
    QTest::newRow("delete a tab of no such id") << "delete" << 0 << 0 << "A B C D";
    QTest::newRow("move 3 to 1") << "move" << 3 << 1 << "C A B D";
    QTest::newRow("move 1 to 3") << "move" << 1 << 3 << "B C A D";
    // An order beyond the end means the end: with four tabs, 6 works as 4.
    QTest::newRow("move 1 beyond the last") << "move" << 1 << 6 << "B C D A";
    QTest::newRow("move 2 to 2") << "move" << 2 << 2 << "A B C D";
    QTest::newRow("move from an order no tab holds") << "move" << 6 << 1 << "A B C D";
    // The move dialog's choice: before the tab now at b (5: the end).
    QTest::newRow("1 before the third") << "before" << 1 << 3 << "B A C D";
    QTest::newRow("3 before the first") << "before" << 3 << 1 << "C A B D";
    QTest::newRow("2 to the end") << "before" << 2 << 5 << "A C D B";
    QTest::newRow("rename the second") << "rename" << 2 << 0 << "A Y C D";
    QTest::newRow("mark the second changed") << "mark" << 2 << 1 << "A B* C D";
    QTest::newRow("clear a mark never set") << "mark" << 2 << 0 << "A B C D";
}

void tst_CoverSheet::tabOperations()
{
    QFETCH(QString, operation);
    QFETCH(qint32, a);
    QFETCH(qint32, b);
    QFETCH(QString, expected);
    const qint32 refId = seedDossier({"A"}, {"a"});
    const QList<qint32> ids = seedTabs(refId, 4);
    // The tab ids too must be beyond 16 bits, or the checks on handed-out ids below would show
    // nothing.
    QVERIFY(ids.first() > 65535);
    auto sheet = sheetOf(QStringLiteral("Klant"));
    sheet->setId(refId);
    QCOMPARE(sheet->OpenObject(), CoverSheet::kOpened);

    qint32 result = 0;
    // DeleteTab and fncSetTabChanged take a tab's id, while CreateTab, MoveTab and RenameTab take
    // its order. An order outside 1 to 4 becomes an id that no seeded tab has.
    const qint32 id = a >= 1 && a <= ids.size() ? ids.at(a - 1) : 999999;
    // CreateTab returns the tab itself, with an id above 0 on success. It is turned into 0 or -1
    // so that one check below covers the different operations.
    if (operation == QLatin1String("create"))
        result = sheet->CreateTab(QStringLiteral("X"), QStringLiteral("TX"), a).TabId() > 0 ? 0 : -1;
    else if (operation == QLatin1String("delete"))
        result = sheet->DeleteTab(id);
    else if (operation == QLatin1String("move"))
        result = sheet->MoveTab(a, b);
    else if (operation == QLatin1String("before"))
        result = sheet->MoveTab(a, CoverSheet::orderBefore(b, a));
    else if (operation == QLatin1String("rename"))
        result = sheet->RenameTab(QStringLiteral("Y"), a);
    else
        result = sheet->fncSetTabChanged(id, b != 0);
    QCOMPARE(result, 0);

    // Orders stay 1 to n, and what the sheet hands out is what is stored.
    QStringList stored;
    QStringList names;
    for (const QString &tab : tabsOf(refId)) {
        stored << tab;
        // Only the description and the mark are kept, so "2:B:TB*" becomes "B*", the form used in
        // the expected lists.
        names << tab.section(QLatin1Char(':'), 1, 1) + (tab.endsWith(QLatin1Char('*')) ? QStringLiteral("*") : QString());
    }
    QCOMPARE(names.join(QLatin1Char(' ')), expected);
    QStringList handedOut;
    // Written in the same form as tabsOf, so one comparison shows that the sheet's own list was
    // brought up to date after the operation.
    for (const clsDossierTab &tab : sheet->Tabs()) {
        handedOut << QStringLiteral("%1:%2:%3%4").arg(tab.Order()).arg(tab.TabDescription(), tab.TabType(),
                                                                       tab.Changed() ? QStringLiteral("*") : QString());
        QVERIFY(tab.TabId() > 65535);
    }
    QCOMPARE(handedOut, stored);
    for (qsizetype i = 0; i < stored.size(); ++i)
        QVERIFY(stored.at(i).startsWith(QString::number(i + 1) + QLatin1Char(':')));
}

void tst_CoverSheet::tabOperationFailingPartWay_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("event");
    // The condition is put on the new row of an update. CreateTab first inserts a row and then
    // fills it, so refusing the filling leaves it halfway. Deleting A means B goes from order 2 to
    // 1, and moving 3 to 1 gives C order 1; both are refused at that point, after other rows were
    // already changed.
    QTest::addColumn<QString>("refused");
    QTest::newRow("insert: the new row cannot be filled")
        << "create" << "UPDATE" << "NEW.TabDescription = 'X'";
    QTest::newRow("delete: the gap cannot be closed") << "delete" << "UPDATE" << "NEW.intOrder = 1";
    QTest::newRow("move: the last step is refused") << "move" << "UPDATE" << "NEW.intOrder = 1";
}

void tst_CoverSheet::tabOperationFailingPartWay()
{
    QFETCH(QString, operation);
    QFETCH(QString, event);
    QFETCH(QString, refused);
    const qint32 refId = seedDossier({"A"}, {"a"});
    const QList<qint32> ids = seedTabs(refId, 4);
    auto sheet = sheetOf(QStringLiteral("Klant"));
    sheet->setId(refId);
    QCOMPARE(sheet->OpenObject(), CoverSheet::kOpened);
    // Noted before the trigger is set. The seeding must be finished as well by then, because it
    // updates tabs at order 1 itself.
    const QStringList before = tabsOf(refId);
    QString why;
    QVERIFY2(refuseRowsWhen(connection(), QStringLiteral("tblDossierRefTabs"), event, refused, &why), qPrintable(why));

    if (operation == QLatin1String("create"))
        QCOMPARE(sheet->CreateTab(QStringLiteral("X"), QStringLiteral("TX"), 1).TabId(), 0);
    else if (operation == QLatin1String("delete"))
        QVERIFY(sheet->DeleteTab(ids.first()) != 0);
    else
        QVERIFY(sheet->MoveTab(3, 1) != 0);
    QCOMPARE(tabsOf(refId), before);
    QCOMPARE(sheet->Tabs().size(), before.size());
    // Counts the whole table, since tabsOf sees only rows that carry this dossier's id. A
    // half-made tab without one would otherwise go unnoticed.
    QCOMPARE(value(QStringLiteral("select count(*) from tblDossierRefTabs")).toInt(), before.size());
}

void tst_CoverSheet::twoSheetsOnOneDossier()
{
    QString why;
    // The second connection plays another user. On one shared connection the two sheets would work
    // in the same session and no conflict could be tried.
    const DbConnection other = m_db->openAnother(&why);
    QVERIFY2(other.isOpen(), qPrintable(why));
    const qint32 refId = seedDossier({"Naam", "Nummer"}, {"Jansen", "1"});
    auto mine = sheetOf(QStringLiteral("Klant"));
    auto theirs = sheetOf(QStringLiteral("Klant"), other);
    // Both sheets open the dossier before either saves, so both start from Jansen and 1. The
    // conflict below depends on this order.
    for (CoverSheet *sheet : {mine.get(), theirs.get()}) {
        sheet->setId(refId);
        QCOMPARE(sheet->OpenObject(), CoverSheet::kOpened);
    }
    QSignalSpy changed(theirs.get(), &CoverSheet::Changed);

    theirs->setValue(1, QStringLiteral("Pietersen"));
    QVERIFY(theirs->fncSave());
    mine->setValue(1, QStringLiteral("Klaassen"));
    // The sheet started from Jansen, but the table now holds Pietersen in the same row, so the
    // save is refused rather than overwriting it.
    QVERIFY(!mine->fncSave());
    QCOMPARE(m_prompts->shown().size(), 1);
    QVERIFY(m_prompts->shown().first().text.contains(QLatin1String("andere gebruiker")));
    QCOMPARE(column(refId, QStringLiteral("Value1")).toString().trimmed(), QStringLiteral("Pietersen"));
    // Nothing typed is lost: it stays on the sheet and still counts as
    // changed, and the window stays open while its save fails.
    QCOMPARE(mine->rows().first().value, QStringLiteral("Klaassen"));
    QVERIFY(mine->saveVisible());
    // Meanwhile the other user changes a value this user never touched.
    theirs->setValue(2, QStringLiteral("2"));
    QVERIFY(theirs->fncSave());

    // Saving once more, knowingly, stores the typed value, and only that.
    m_prompts->answerNext(prompt::Yes);
    QVERIFY(mine->CloseObject(1, kShown));
    QCOMPARE(column(refId, QStringLiteral("Value1")).toString().trimmed(), QStringLiteral("Klaassen"));
    QCOMPARE(column(refId, QStringLiteral("Value2")).toString().trimmed(), QStringLiteral("2"));
    // Their sheet was edited and saved twice, which gives two signals. What happens on the other
    // sheet adds none.
    QCOMPARE(changed.size(), 2);
}

void tst_CoverSheet::twoUsersSaveOneDossier_data()
{
    // Edits as "row=value" (row "memo" for the memo), the other user's
    // saved first; then whether this user's first save is refused, and the
    // values stored in the end: Value1|Value2|Value3|Memo.
    QTest::addColumn<QStringList>("theirs");
    QTest::addColumn<QStringList>("mine");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("stored");
    // A save is refused only when both users changed the same item. Here they touched rows 2 and
    // 1, so the first save goes through and both changes end up in the table.
    QTest::newRow("other user changed another row")
        << QStringList{"2=2"} << QStringList{"1=Klaassen"} << false << "Klaassen|2|Utrecht|oud";
    // Row 1 clashes and the save is refused. The sheet then takes over Amsterdam in row 3, which
    // this user did not touch, but keeps the typed Klaassen; the second save gives
    // "Klaassen|1|Amsterdam|oud".
    QTest::newRow("both changed one row, the other user another too")
        << QStringList{"1=Pietersen", "3=Amsterdam"} << QStringList{"1=Klaassen"} << true << "Klaassen|1|Amsterdam|oud";
    QTest::newRow("other user changed the memo")
        << QStringList{"memo=hun notitie"} << QStringList{"1=Klaassen"} << false << "Klaassen|1|Utrecht|hun notitie";
    QTest::newRow("both changed the memo, the other user a row too")
        << QStringList{"memo=hun notitie", "2=9"} << QStringList{"memo=mijn notitie"} << true << "Jansen|9|Utrecht|mijn notitie";
}

void tst_CoverSheet::twoUsersSaveOneDossier()
{
    QFETCH(QStringList, theirs);
    QFETCH(QStringList, mine);
    QFETCH(bool, refused);
    QFETCH(QString, stored);
    QString why;
    const DbConnection other = m_db->openAnother(&why);
    QVERIFY2(other.isOpen(), qPrintable(why));
    const qint32 refId = seedDossier({"Naam", "Nummer", "Plaats"}, {"Jansen", "1", "Utrecht"}, QStringLiteral("2;1"));
    exec(QStringLiteral("update tblDossierReference set Memo = 'oud', UseMemo = 1 where RefId = ?"), {refId});
    auto mySheet = sheetOf(QStringLiteral("Klant"));
    auto theirSheet = sheetOf(QStringLiteral("Klant"), other);
    for (CoverSheet *sheet : {mySheet.get(), theirSheet.get()}) {
        sheet->setId(refId);
        QCOMPARE(sheet->OpenObject(), CoverSheet::kOpened);
    }
    // The text is whatever follows the first equals sign, so it may hold further ones. A row that
    // is not "memo" must be a number.
    auto edit = [](CoverSheet &sheet, const QStringList &edits) {
        for (const QString &item : edits) {
            const QString row = item.section(QLatin1Char('='), 0, 0);
            const QString text = item.section(QLatin1Char('='), 1);
            if (row == QLatin1String("memo"))
                sheet.setMemo(text);
            else
                sheet.setValue(row.toInt(), text);
        }
    };
    // The other user has to save first. Both sheets were opened before that, so this user's sheet
    // still holds the old values when it saves.
    edit(*theirSheet, theirs);
    QVERIFY(theirSheet->fncSave());
    edit(*mySheet, mine);

    QCOMPARE(mySheet->fncSave(), !refused);
    QCOMPARE(m_prompts->shown().size(), refused ? 1 : 0);
    if (refused) {
        // The sheet shows the other user's values where this user typed
        // nothing, keeps what this user typed, and still counts as changed.
        QStringList shown;
        for (const CoverSheet::Row &row : mySheet->rows())
            shown << row.value;
        shown << mySheet->memo();
        QCOMPARE(shown.join(QLatin1Char('|')), stored);
        QVERIFY(mySheet->saveVisible());
        // The refusal showed the other user's values, so a second save goes ahead without a new
        // question.
        QVERIFY(mySheet->fncSave());
    }
    QStringList values;
    for (const char *name : {"Value1", "Value2", "Value3", "Memo"})
        values << column(refId, QLatin1String(name)).toString().trimmed();
    QCOMPARE(values.join(QLatin1Char('|')), stored);
    QVERIFY(!mySheet->saveVisible());
}

void tst_CoverSheet::twoProgramsOnOneDossiersTabs_data()
{
    // What each of the two programs does, ten times over, on the tabs it
    // shows (read once, when it opened the dossier, and after each of its
    // own operations).
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("append and append") << "append" << "append";
    QTest::newRow("delete and append") << "delete" << "append";
    QTest::newRow("move and move") << "move" << "move";
}

void tst_CoverSheet::twoProgramsOnOneDossiersTabs()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    constexpr int kTimes = 10;
    const qint32 refId = seedDossier({"A"}, {"a"});
    // Twelve tabs are enough for ten deletes even if no append has come in between: at least two
    // are left.
    const QList<qint32> seeded = seedTabs(refId, 12);
    // Let go before SharedPrompts registers itself, so that the threads find a service that may be
    // called from both at once.
    m_prompts.reset();
    SharedPrompts prompts;
    // The lists get their length before the threads start, and a thread writes only to the element
    // with its own number. That is why no lock is used here.
    QList<QStringList> made(2);
    QList<int> failures(2, 0);

    runAtOnce(*m_db, 2, [&](const DbConnection &on, int program) {
        // Inside the threads nothing is checked with QVERIFY. The outcome is noted and compared
        // afterwards in the test's own thread.
        if (on.isNull())
            return;
        // Made in the thread that uses it, because a QObject belongs to the thread in which it was
        // created.
        CoverSheet sheet(prompts);
        sheet.setDbConnection(on);
        sheet.setDossierType(QStringLiteral("Klant"));
        sheet.setId(refId);
        if (sheet.OpenObject() != CoverSheet::kOpened)
            return;
        const QString work = program == 0 ? first : second;
        for (int i = 0; i < kTimes; ++i) {
            // This is the list the sheet knew after its own last operation, so the other program
            // may have changed the stored tabs since. An append at size + 1 can then aim at an
            // order that is already taken, and still has to succeed.
            const QList<clsDossierTab> tabs = sheet.Tabs();
            if (work == QLatin1String("append")) {
                const QString name = QStringLiteral("P%1-%2").arg(program).arg(i);
                if (sheet.CreateTab(name, QStringLiteral("TP"), qint32(tabs.size()) + 1).TabId() != 0)
                    made[program] << name;
                else
                    ++failures[program];
            } else if (work == QLatin1String("delete")) {
                if (tabs.isEmpty() || sheet.DeleteTab(tabs.first().TabId()) != 0)
                    ++failures[program];
            } else if (sheet.MoveTab(qint32(tabs.size()), 1) != 0) {
                ++failures[program];
            }
        }
    });

    // Orders 1 to n without a gap or a double, every tab once.
    const RecordsetPtr rs = modData::fncOpenRecordset(
        QStringLiteral("select intOrder, TabDescription, RefTabId from tblDossierRefTabs where DossierReferenceId = ? "
                       "order by intOrder"),
        ado::adCmdText, connection(), {refId});
    QVERIFY(rs->isOpen());
    QStringList names;
    QSet<qint32> ids;
    // Counts along with the rows, so a gap or a double shows as the first order that differs.
    for (qint32 expected = 1; !rs->Eof(); rs->MoveNext(), ++expected) {
        QCOMPARE(rs->Fields(0).Value().toInt(), expected);
        names << rs->Fields(1).Value().toString().trimmed();
        ids.insert(rs->Fields(2).Value().toInt());
    }
    QCOMPARE(qsizetype(ids.size()), names.size());
    if (first == QLatin1String("append")) {
        QCOMPARE(failures, (QList<int>{0, 0}));
        // 12 + 2 × 10 = 32 tabs. With one program deleting and one appending it is 12 - 10 + 10 =
        // 12 again.
        QCOMPARE(names.size(), seeded.size() + 2 * kTimes);
    } else if (first == QLatin1String("delete")) {
        QCOMPARE(failures, (QList<int>{0, 0}));
        QCOMPARE(names.size(), seeded.size());
    } else {
        QCOMPARE(names.size(), seeded.size());
        // Moving must neither lose a tab nor make a new one, so the very ids that were seeded are
        // still there.
        QCOMPARE(ids, QSet<qint32>(seeded.cbegin(), seeded.cend()));
    }
    for (const QStringList &program : std::as_const(made)) {
        for (const QString &name : program)
            QCOMPARE(names.count(name), 1);
    }
    // A race lost is the conflict message, never the engine's own words.
    for (const QString &text : prompts.shown())
        QVERIFY2(text.contains(QLatin1String("andere gebruiker")), qPrintable(text));
    m_prompts = std::make_unique<ScriptedPrompts>();
}

void tst_CoverSheet::tabMoveKilledPartWay()
{
    const qint32 refId = seedDossier({"A"}, {"a"});
    seedTabs(refId, 4);
    const QStringList before = tabsOf(refId);
    const QString database = connection().databaseName();
    QTemporaryDir folder;
    const QString listing = folder.filePath(QStringLiteral("listing"));
    // The first child moves tab 4 to the front without being stopped and lists its statements.
    // That list tells at which numbers the later children can be killed.
    const QStringList move{database, QStringLiteral("move"), QString::number(refId), QStringLiteral("4"),
                           QStringLiteral("1")};
    const ChildRun counted = runChild(QStringLiteral(DOSSIER_WORK_CHILD), move + QStringList{QStringLiteral("--list"), listing});
    QCOMPARE(counted.result, QStringLiteral("0"));
    // The state after the full move: D A B C. Each round of the loop starts from it and must
    // return to it.
    const QStringList moved = tabsOf(refId);
    QCOMPARE(moved.first().section(QLatin1Char(':'), 1, 1), QStringLiteral("D"));

    // Killed before each statement from the dossier's tab lock on: the
    // move is whole or not done at all, orders 1 to n, and the next
    // program's move works.
    const QList<qint64> points = statementNumbers(listing, QStringLiteral("Select Id, intOrder from tblDossierRefTabs"));
    QVERIFY(points.size() >= 4);
    for (const qint64 point : points) {
        // The child moves the first tab back to the end and is stopped before the statement with
        // this number. If the work is undone the order stays D A B C; if it was already final the
        // order is A B C D again.
        const ChildRun stopped = runChild(QStringLiteral(DOSSIER_WORK_CHILD),
                                          QStringList{database, QStringLiteral("move"), QString::number(refId),
                                                      QStringLiteral("1"), QStringLiteral("4"), QStringLiteral("--kill-before"),
                                                      QString::number(point)});
        const QString where = QStringLiteral("killed before statement %1").arg(point);
        const QStringList after = tabsOf(refId);
        QVERIFY2(after == moved || after == before, qPrintable(where + QStringLiteral(": ") + after.join(QLatin1Char(' '))));
        auto sheet = sheetOf(QStringLiteral("Klant"));
        sheet->setId(refId);
        QCOMPARE(sheet->OpenObject(), CoverSheet::kOpened);
        // After an undone move this is a move of 4 to 4, which must work and change nothing. After
        // a finished one it moves D to the front again. Either way the next round finds the order
        // it needs.
        QCOMPARE(sheet->MoveTab(4, after == moved ? 4 : 1), 0);
        QCOMPARE(tabsOf(refId), moved);
        QVERIFY2(m_prompts->shown().isEmpty(), qPrintable(where));
        // How the child ended does not matter here; only what it left in the table is judged.
        Q_UNUSED(stopped)
    }
}

void tst_CoverSheet::dossierNotFound()
{
    auto sheet = sheetOf(QStringLiteral("Klant"));
    sheet->setId(123456);
    // Filled beforehand to show that OpenObject empties it when there is no row, rather than
    // leaving an old placement in place.
    QString settings = QStringLiteral("left over");
    QCOMPARE(sheet->OpenObject(settings), CoverSheet::kNoRow);
    QVERIFY(settings.isEmpty());
    QVERIFY(sheet->rows().isEmpty());
    QVERIFY(sheet->saveVisible());
    QVERIFY(!sheet->fncSave());
    QCOMPARE(m_prompts->shown().size(), 1);
    QVERIFY(m_prompts->shown().first().text.contains(QLatin1String("niet gevonden")));
    // The close asks nothing and tries no second save, so the count of messages stays at one.
    QVERIFY(sheet->CloseObject(1, kShown));
    QCOMPARE(m_prompts->shown().size(), 1);
    // The failed save must not have made the missing dossier.
    QCOMPARE(value(QStringLiteral("select count(*) from tblDossierReference")).toInt(), 0);
}

void tst_CoverSheet::deleteDossier()
{
    auto sheet = sheetOf(QStringLiteral("Klant"));
    QVERIFY(sheet->AddNew());
    const qint32 refId = sheet->Id();
    exec(QStringLiteral("insert into tblDossierReferenceUpLink (ServerRefId) values (?)"), {refId});
    // A row that points at another dossier. It has to survive the deletion below.
    exec(QStringLiteral("insert into tblDossierReferenceUpLink (ServerRefId) values (?)"), {refId + 1});

    m_prompts->answerNext(prompt::No);
    // The argument true asks for confirmation first, and No gives -1 with nothing changed.
    QCOMPARE(sheet->fncDeleteDossier(true), -1);
    QCOMPARE(m_prompts->shown().first().title, QStringLiteral("Bevestigen verwijderen dossier"));
    QCOMPARE(column(refId, QStringLiteral("DossierType")).toInt(), m_klantId);

    // Deleting twice keeps it deleted; so does a save of its sheet.
    for (int time = 0; time < 2; ++time) {
        QCOMPARE(sheet->fncDeleteDossier(false), 0);
        QCOMPARE(column(refId, QStringLiteral("DossierType")).toInt(), -m_klantId);
    }
    sheet->setValue(1, QStringLiteral("Jansen"));
    QVERIFY(sheet->fncSave());
    QCOMPARE(column(refId, QStringLiteral("DossierType")).toInt(), -m_klantId);
    // The row for this dossier is gone and the one for refId + 1 remains. The tabs also remain,
    // unlike those of an unfilled new dossier that is removed at closing.
    QCOMPARE(value(QStringLiteral("select ServerRefId from tblDossierReferenceUpLink")).toInt(), refId + 1);
    QCOMPARE(tabsOf(refId).size(), 2);
}

void tst_CoverSheet::keyColumnsFollowTheKeyRow_data()
{
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QString>("keys");
    // A key that reads as a whole number goes into DossierId, other text into DossierIdText, and
    // the column not used is null.
    QTest::newRow("a whole number") << QStringList{"7777"} << "7777|-";
    QTest::newRow("a text") << QStringList{"TX-77"} << "-|TX-77";
    // Blanks and leading zeros do not count: " 00123 " is stored as 123. The look-up in the test
    // gets the text as typed and must find the dossier by it.
    QTest::newRow("blanks and leading zeros") << QStringList{" 00123 "} << "123|-";
    // When the kind of key changes, the old column has to be emptied. Otherwise the dossier would
    // still be found by 7777.
    QTest::newRow("a number, then a text") << QStringList{"7777", "TX-9"} << "-|TX-9";
    QTest::newRow("a text, then a number") << QStringList{"TX-9", "7777"} << "7777|-";
    QTest::newRow("a key, then none") << QStringList{"TX-1", ""} << "-|-";
}

// Each save of the key row writes the key columns too, so that the look-up
// of every other road finds the dossier by the key shown.
void tst_CoverSheet::keyColumnsFollowTheKeyRow()
{
    QFETCH(QStringList, typed);
    QFETCH(QString, keys);
    auto sheet = sheetOf(QStringLiteral("Klant"));
    QVERIFY(sheet->AddNew());
    const qint32 refId = sheet->Id();
    for (const QString &key : std::as_const(typed)) {
        sheet->setValue(2, key);
        QVERIFY(sheet->fncSave());
    }
    QCOMPARE(keyColumnsOf(refId), keys);
    const DossierRecords records(connection());
    qint32 found = -1;
    QCOMPARE(records.findByKey(m_klantId, typed.constLast(), found), 0);
    // An empty key finds nothing, and 0 stands for no dossier; the call itself still succeeds.
    QCOMPARE(found, typed.constLast().isEmpty() ? 0 : refId);
    if (typed.size() > 1) {
        // The key typed first was replaced, so no dossier may answer to it any more.
        QCOMPARE(records.findByKey(m_klantId, typed.constFirst(), found), 0);
        QCOMPARE(found, 0);
    }
    // A save of other rows leaves the key as it is.
    sheet->setValue(1, QStringLiteral("Jansen"));
    QVERIFY(sheet->fncSave());
    QCOMPARE(keyColumnsOf(refId), keys);
    QVERIFY(m_prompts->shown().isEmpty());
}

void tst_CoverSheet::keyOfAnotherDossierRefused_data()
{
    QTest::addColumn<QString>("madeBy");
    // Number and text keys are tried apart because they are held in different columns, so each
    // needs its own check for a key already taken.
    QTest::addColumn<QString>("key");
    QTest::newRow("a command, number key") << "command" << "7777";
    QTest::newRow("a command, text key") << "command" << "TX-77";
    QTest::newRow("the window, number key") << "window" << "7777";
    QTest::newRow("the window, text key") << "window" << "TX-77";
    QTest::newRow("the window before its key columns, after the fill") << "old window" << "TX-77";
}

// A key that another dossier of the type holds is not saved: the person
// is told, and what was typed stays to be changed.
void tst_CoverSheet::keyOfAnotherDossierRefused()
{
    QFETCH(QString, madeBy);
    QFETCH(QString, key);
    const DossierRecords records(connection());
    qint32 other = 0;
    if (madeBy == QLatin1String("command")) {
        clsDossierType klant;
        klant.setDbConnection(connection());
        QCOMPARE(klant.GetType(QStringLiteral("Klant")), 0);
        QCOMPARE(records.create(klant, {key, {}, {}, true}, nullptr, DossierRecords::TabOrder::OwnOrder, other), 0);
    } else if (madeBy == QLatin1String("window")) {
        auto first = sheetOf(QStringLiteral("Klant"));
        QVERIFY(first->AddNew());
        first->setValue(2, key);
        QVERIFY(first->fncSave());
        other = first->Id();
        QVERIFY(first->CloseObject());
    } else {
        // A row whose key stands only in its values. ExternalField names row 2 as the key row, and
        // fillKeys then copies its value into the key columns, where the check for a taken key can
        // find it.
        other = seedDossier({"Naam", "Nummer"}, {"x", key});
        exec(QStringLiteral("update tblDossierReference set ExternalField = 2 where RefId = ?"), {other});
        QCOMPARE(records.fillKeys(), 0);
    }
    QVERIFY(other > 0);

    auto sheet = sheetOf(QStringLiteral("Klant"));
    QVERIFY(sheet->AddNew());
    const qint32 refId = sheet->Id();
    sheet->setValue(1, QStringLiteral("Jansen"));
    sheet->setValue(2, key);
    QVERIFY(!sheet->fncSave());
    QCOMPARE(m_prompts->shown().size(), 1);
    QVERIFY(m_prompts->shown().constLast().text.contains(key));
    QVERIFY(sheet->isChanged());
    // Row 1 had nothing wrong with it but is not stored either: a save with a taken key is refused
    // as a whole, key columns included.
    QVERIFY(column(refId, QStringLiteral("Value1")).isNull());
    QVERIFY(column(refId, QStringLiteral("Value2")).isNull());
    QCOMPARE(keyColumnsOf(refId), QStringLiteral("-|-"));
    qint32 found = 0;
    QCOMPARE(records.findByKey(m_klantId, key, found), 0);
    QCOMPARE(found, other);

    // Another key is saved, with what else was typed.
    sheet->setValue(2, key + QStringLiteral("1"));
    QVERIFY(sheet->fncSave());
    QCOMPARE(column(refId, QStringLiteral("Value1")).toString(), QStringLiteral("Jansen"));
    QCOMPARE(records.findByKey(m_klantId, key + QStringLiteral("1"), found), 0);
    QCOMPARE(found, refId);
}

void tst_CoverSheet::takenKeyBoxHoldsNobody_data()
{
    QTest::addColumn<QString>("write");
    QTest::newRow("another program makes a dossier of the type") << "dossier";
    QTest::newRow("another program writes a setting") << "setting";
}

// While the person reads the box that refuses a taken key, the sheet holds
// no unit and no lock: another program's write goes through at once,
// however long the box stays open.
void tst_CoverSheet::takenKeyBoxHoldsNobody()
{
    QFETCH(QString, write);
    QString why;
    const DbConnection other = m_db->openAnother(&why);
    QVERIFY2(!other.isNull(), qPrintable(why));
    clsDossierType klant;
    klant.setDbConnection(connection());
    QCOMPARE(klant.GetType(QStringLiteral("Klant")), 0);
    qint32 holder = 0;
    QCOMPARE(DossierRecords(connection()).create(klant, {QStringLiteral("K-1"), {}, {}, true}, nullptr,
                                                 DossierRecords::TabOrder::OwnOrder, holder),
             0);

    auto sheet = sheetOf(QStringLiteral("Klant"));
    QVERIFY(sheet->AddNew());
    sheet->setValue(2, QStringLiteral("K-1"));
    bool written = false;
    // Runs while the box is open, on the other connection. If the sheet still held a lock, this
    // write would have to wait or would return an error, and written would not become true.
    m_prompts->whileShown = [&](const ScriptedPrompts::Shown &) {
        if (write == QLatin1String("dossier")) {
            clsDossierType type;
            type.setDbConnection(other);
            qint32 refId = 0;
            written = type.GetType(QStringLiteral("Klant")) == 0
                && DossierRecords(other).create(type, {QStringLiteral("K-2"), {}, {}, true}, nullptr,
                                                DossierRecords::TabOrder::OwnOrder, refId)
                    == 0;
        } else {
            written = !dbExecute(other, QStringLiteral("insert into tblSettings (Section, SKey, Value) values (?, ?, ?)"),
                                 {QStringLiteral("Test"), QStringLiteral("Box"), QStringLiteral("1")})
                           .isError();
        }
    };
    QVERIFY(!sheet->fncSave());
    // The function refers to local variables of this test, while m_prompts lives on after it, so
    // it is taken away again.
    m_prompts->whileShown = nullptr;
    QCOMPARE(m_prompts->shown().size(), 1);
    QVERIFY(m_prompts->shown().first().text.contains(QStringLiteral("K-1")));
    QVERIFY(written);
    if (write == QLatin1String("dossier"))
        QCOMPARE(value(QStringLiteral("select count(*) from tblDossierReference where DossierIdText = 'K-2'")).toInt(),
                 1);
    else
        QVERIFY(!dbExecute(connection(), QStringLiteral("delete from tblSettings where Section = 'Test'")).isError());
}

// A person saves keys on the cover sheet while a program makes dossiers of
// the same keys: each key is held by one dossier, whoever was first.
void tst_CoverSheet::personAndProgramMakeOneKey()
{
    constexpr int kKeys = 10;
    m_prompts.reset();
    SharedPrompts prompts;
    // -1 means that the key was never tried, 0 that the save was refused, 1 that it was stored.
    // Either of the last two is a valid outcome of the race.
    QList<int> saved(kKeys, -1);
    runAtOnce(*m_db, 2, [&](const DbConnection &on, int program) {
        if (on.isNull())
            return;
        if (program == 0) {
            for (int k = 0; k < kKeys; ++k) {
                // A new sheet for each key, as a person would make a new dossier each time. If the
                // key is already taken, its dossier stays behind without one.
                CoverSheet sheet(prompts);
                sheet.setDbConnection(on);
                sheet.setDossierType(QStringLiteral("Klant"));
                if (!sheet.AddNew())
                    continue;
                sheet.setValue(2, QStringLiteral("P%1").arg(k));
                saved[k] = sheet.fncSave() ? 1 : 0;
            }
            return;
        }
        clsDossierType klant;
        klant.setDbConnection(on);
        if (klant.GetType(QStringLiteral("Klant")) != 0)
            return;
        const DossierRecords records(on);
        for (int k = 0; k < kKeys; ++k) {
            // Creating may be refused when the person was first. The result is dropped on purpose,
            // since only the tables show whether the key is held once.
            qint32 refId = 0;
            (void)records.create(klant, {QStringLiteral("P%1").arg(k), {}, {}, true}, nullptr,
                                 DossierRecords::TabOrder::OwnOrder, refId);
        }
    });
    QVERIFY(!saved.contains(-1));
    for (int k = 0; k < kKeys; ++k) {
        const QString key = QStringLiteral("P%1").arg(k);
        // P0 to P9 are texts, so they are looked for in DossierIdText.
        QCOMPARE(value(QStringLiteral("select count(*) from tblDossierReference where DossierIdText = ?"), {key}).toInt(),
                 1);
        // The key row is counted as well. A refused save that had left its typed key in Value2
        // would make this 2, though the key columns were right.
        QCOMPARE(value(QStringLiteral("select count(*) from tblDossierReference where Value2 = ?"), {key}).toInt(), 1);
    }
}

// A dossier a command made before it filled the key field keeps its key
// when a person saves its other rows; an emptied key row takes it away.
void tst_CoverSheet::keyOnlyInTheKeyColumnsStays()
{
    // Row 2, the key row, is empty while the key column holds TX-5, so the two disagree from the
    // start.
    const qint32 refId = seedDossier({"Naam", "Nummer"}, {"x", ""});
    exec(QStringLiteral("update tblDossierReference set ExternalField = 2, DossierIdText = 'TX-5' where RefId = ?"),
         {refId});
    auto sheet = sheetOf(QStringLiteral("Klant"));
    sheet->setId(refId);
    QCOMPARE(sheet->OpenObject(), CoverSheet::kOpened);
    sheet->setValue(1, QStringLiteral("Jansen"));
    QVERIFY(sheet->fncSave());
    QCOMPARE(keyColumnsOf(refId), QStringLiteral("-|TX-5"));
    // Row 2 was already empty, so its text does not change. That it was set at all is what makes
    // the save write the key columns, this time with no key.
    sheet->setValue(2, QString());
    QVERIFY(sheet->fncSave());
    QCOMPARE(keyColumnsOf(refId), QStringLiteral("-|-"));
}

// The test class has Q_OBJECT and is defined in this source file, not in a header, so the
// generated moc code must be included here, after the class.
ARCHIVON_TEST_APPLESS_MAIN(tst_CoverSheet)
#include "tst_CoverSheet.moc"
