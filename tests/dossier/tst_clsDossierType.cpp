/*
 * Exercises clsDossierType against a real database in which a type, its fields and its tabs live
 * in three tables. One database is opened and brought to the current schema for the whole run;
 * before each test the three tables are emptied, and afterwards the triggers that force failures
 * are dropped. The tests drive the class and then check its work with plain SQL, or seed rows with
 * SQL and check what the class reads. Several use two objects or connections at once to show what
 * happens when programs collide over one type.
 */
#include "AtOnce.h"
#include "SchemaFixture.h"
#include "ScriptedPrompts.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "clsDossierType.h"
#include "modData.h"

#include <QTest>

#include <latch>

namespace {

// Keys and names that must reach the database as they are, on MariaDB too,
// where a backslash in statement text is an escape.
const QString kAwkward = QStringLiteral("O'Brien \\ Zn\\");

} // namespace

// Qt Test finds the tests by reflection on these private slots. initTestCase runs once, init and
// cleanup run around every data row, and a slot ending in _data fills the table for the slot of
// the same name without the ending.
class tst_clsDossierType : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void createType_data();
    void createType();
    void duplicateKeyRefused_data();
    void duplicateKeyRefused();
    void twoProgramsMakeOneKey();
    void getTypeReadsFieldsAndTabsInOrder();
    void autoCreateReading_data();
    void autoCreateReading();
    void getTypeForgetsThePreviousType();
    void getTypeWithoutKeyOrConnection();
    void deleteTabRenumbers_data();
    void deleteTabRenumbers();
    void renameAndUpdateTab_data();
    void renameAndUpdateTab();
    void updateCurrentType();
    void failurePartWayLeavesOldRows_data();
    void failurePartWayLeavesOldRows();
    void deleteCurrentTypeByStableId();
    void theLaterOfTwoSavesIsTold();
    void twoProgramsSaveOneTypeAtOnce();
    void createFieldAndServerCalls();

private:
    // Dereferences m_db, so it may only be called once initTestCase has filled it.
    DbConnection connection() const { return m_db->connection(); }
    // Reads one value past the class under test. It comes back as a QVariant so that a test can
    // tell a stored null from empty text.
    QVariant value(const QString &sql, const QVariantList &values = {}) const
    {
        return scalar(connection(), sql, values);
    }
    // A failed QVERIFY2 inside a helper returns from the helper only: the failure is recorded, but
    // the calling test carries on with its next line.
    void exec(const QString &sql, const QVariantList &values = {});
    // A type row, its fields and its tabs as another program (or an import)
    // left them: Id and TypeId given separately.
    void seedType(qint32 id, qint32 typeId, const QString &key);
    // Reads the tabs straight from the table as "order:name" strings, so one comparison covers
    // which tabs are left, their numbers and their sequence.
    QStringList tabsOf(qint32 typeId);

    // Shared by all tests in the run; only the rows are renewed between them.
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedPrompts> m_prompts;
};

void tst_clsDossierType::initTestCase()
{
    // The database is held in a local and moved to the member only after the schema step has
    // succeeded, so a null m_db means the setup did not finish.
    ARCHIVON_TEST_DATABASE(db);
    QString why;
    QVERIFY2(bringToCurrentSchema(db->connection(), &why), qPrintable(why));
    m_db = std::move(db);
}

void tst_clsDossierType::init()
{
    // Must come before the deletes, because exec goes through connection(), which needs m_db.
    QVERIFY(m_db);
    m_prompts = std::make_unique<ScriptedPrompts>();
    // Many checks count a whole table without a where clause, such as exactly one row in
    // tblDossierTypes, so rows left by an earlier test would break them.
    for (const char *table : {"tblDossierTypes", "tblDossierFields", "tblDossierTabs"})
        exec(QStringLiteral("delete from %1").arg(QLatin1String(table)));
}

void tst_clsDossierType::cleanup()
{
    // A refusing trigger must not outlive its test: one that refuses deletes on tblDossierTypes
    // would also stop init from emptying that table. Most tests make no trigger, hence IF EXISTS.
    for (const char *table : {"tblDossierTypes", "tblDossierFields", "tblDossierTabs"})
        QVERIFY(!dbExecute(connection(), QStringLiteral("DROP TRIGGER IF EXISTS trgRefuse%1").arg(QLatin1String(table)))
                     .isError());
}

void tst_clsDossierType::exec(const QString &sql, const QVariantList &values)
{
    const DbError error = dbExecute(connection(), sql, values);
    QVERIFY2(!error.isError(), qPrintable(error.text() + QStringLiteral(" in ") + sql));
}

void tst_clsDossierType::seedType(qint32 id, qint32 typeId, const QString &key)
{
    // The description gets blanks on both sides to show that GetType trims it: key "Dossier" is
    // stored as "  Cabinet Dossier  " and must read as "Cabinet Dossier". OpenDossier is a typed
    // null, to cover reading a right that was never filled in.
    exec(QStringLiteral("insert into tblDossierTypes (Id, TypeId, DossierType, DossierDescription, UseMemo, "
                        "ShowCabinet, CreateDossier, OpenDossier) values (?, ?, ?, ?, 1, ?, ?, ?)"),
         {id, typeId, key, QStringLiteral("  Cabinet %1  ").arg(key), QStringLiteral("SALES;piet"),
          QStringLiteral("SALES"), QVariant(QMetaType(QMetaType::QString))});
}

QStringList tst_clsDossierType::tabsOf(qint32 typeId)
{
    QStringList tabs;
    // DossierTypeId holds the type's TypeId, not its Id, so callers pass what DossierId() returns.
    RecordsetPtr rs = modData::fncOpenRecordset(
        QStringLiteral("select TabDescription, intOrder from tblDossierTabs where DossierTypeId = ? order by intOrder"),
        ado::adCmdText, connection(), {typeId});
    // isOpen is asked before Eof, so a recordset that did not open gives an empty list.
    for (; rs->isOpen() && !rs->Eof(); rs->MoveNext())
        tabs << QStringLiteral("%1:%2").arg(rs->Fields(1).Value().toInt()).arg(rs->Fields(0).Value().toString().trimmed());
    return tabs;
}

void tst_clsDossierType::createType_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("description");
    QTest::newRow("plain key") << "Klant" << "Klanten";
    // The trailing backslash is the hard part: pasted into MariaDB statement text it would escape
    // the closing quote. The value only survives if it is passed as a bound parameter or properly
    // escaped.
    QTest::newRow("quote and backslash in key and name") << kAwkward << kAwkward;
}

void tst_clsDossierType::createType()
{
    QFETCH(QString, key);
    QFETCH(QString, description);
    clsDossierType type;
    type.setDbConnection(connection());
    // Zero means success. The object then holds the new type, including its new id and first tab,
    // without a GetType.
    QCOMPARE(type.CreateType(key, description), 0);

    const qint32 typeId = type.DossierId();
    QVERIFY(typeId > 0);
    QCOMPARE(type.DossierType(), key);
    // CreateType adds one tab of its own accord, with order 1 and AutoCreate on. Other tests rely
    // on this when they count tabs or take the first one.
    QCOMPARE(type.DossierTabs().size(), 1);
    const clsDossierTab &tab = type.DossierTabs().first();
    QCOMPARE(tab.TabDescription(), QStringLiteral("Dossier"));
    QCOMPARE(tab.TabType(), QStringLiteral("Dossier"));
    QCOMPARE(tab.Order(), 1);
    QVERIFY(tab.AutoCreate());
    QVERIFY(tab.TabId() > 0);

    // The stable ids start equal to the autonumber keys, and the tab refers
    // to the type by its stable id.
    QCOMPARE(value(QStringLiteral("select Id from tblDossierTypes where TypeId = ?"), {typeId}).toInt(), typeId);
    QCOMPARE(value(QStringLiteral("select Id from tblDossierTabs where TabId = ?"), {tab.TabId()}).toInt(), tab.TabId());
    // AutoCreate is stored as text, not as a number. It is trimmed here so that padding in the
    // column does not matter.
    QCOMPARE(value(QStringLiteral("select AutoCreate from tblDossierTabs where DossierTypeId = ?"), {typeId})
                 .toString()
                 .trimmed(),
             QStringLiteral("yes"));

    // A second object has nothing in memory, so what it returns must have come from the database.
    clsDossierType loaded;
    loaded.setDbConnection(connection());
    QCOMPARE(loaded.GetType(key), 0);
    QCOMPARE(loaded.DossierId(), typeId);
    QCOMPARE(loaded.DossierDescription(), description.trimmed());
    QCOMPARE(loaded.DossierTabs().size(), 1);
    QCOMPARE(loaded.DossierTabs().first().TabId(), tab.TabId());
}

void tst_clsDossierType::duplicateKeyRefused_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("same key") << "Klant" << "Klant";
    // Keys are compared without regard to case, whichever database the test runs on.
    QTest::newRow("same key in other case") << "Klant" << "KLANT";
    QTest::newRow("same awkward key") << kAwkward << kAwkward;
}

void tst_clsDossierType::duplicateKeyRefused()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    clsDossierType existing;
    existing.setDbConnection(connection());
    QCOMPARE(existing.CreateType(first, QStringLiteral("first")), 0);

    clsDossierType fresh;
    fresh.setDbConnection(connection());
    // A refused creation must leave the object without an id, so that later calls on it cannot hit
    // the existing type.
    QCOMPARE(fresh.CreateType(second, QStringLiteral("second")), clsDossierType::kDuplicateKey);
    QCOMPARE(fresh.DossierId(), 0);
    QCOMPARE(value(QStringLiteral("select count(*) from tblDossierTypes")).toInt(), 1);
    // The tab count matters as well: a refused creation must not leave a tab without a type. The
    // one tab belongs to the first type.
    QCOMPARE(value(QStringLiteral("select count(*) from tblDossierTabs")).toInt(), 1);

    // Nor may an existing type be renamed onto another one's key.
    clsDossierType other;
    other.setDbConnection(connection());
    QCOMPARE(other.CreateType(QStringLiteral("Other"), QStringLiteral("other")), 0);
    // Only the object in memory changes here; the clash is found when UpdateCurrentType tries to
    // save. The row must then still carry the key 'Other'.
    other.setDossierType(second);
    QCOMPARE(other.UpdateCurrentType(), clsDossierType::kDuplicateKey);
    QCOMPARE(value(QStringLiteral("select count(*) from tblDossierTypes where DossierType = 'Other'")).toInt(), 1);
}

// Two programs making a type of the same key at the same moment: one
// makes it, the other is told the key exists.
void tst_clsDossierType::twoProgramsMakeOneKey()
{
    // The value -99 marks a slot that was never written, so a program that did not get as far as
    // its result makes the comparison fail.
    QList<qint32> results(4, -99);
    // Each program works on the connection it is handed, not on the fixture's, and writes only to
    // its own slot in results.
    runAtOnce(*m_db, 4, [&results](const DbConnection &connection, int program) {
        clsDossierType type;
        type.setDbConnection(connection);
        results[program] = type.CreateType(QStringLiteral("Gelijk"), QStringLiteral("Tegelijk"));
    });
    // Which program wins is not fixed, so the results are sorted first. The success comes to the
    // front because kDuplicateKey is greater than 0.
    std::sort(results.begin(), results.end());
    QCOMPARE(results, (QList<qint32>{0, clsDossierType::kDuplicateKey, clsDossierType::kDuplicateKey,
                                     clsDossierType::kDuplicateKey}));
    QCOMPARE(value(QStringLiteral("select count(*) from tblDossierTypes where DossierType = 'Gelijk'")).toInt(), 1);
    // The three losers must not leave a tab behind either.
    QCOMPARE(value(QStringLiteral("select count(*) from tblDossierTabs")).toInt(), 1);
}

void tst_clsDossierType::getTypeReadsFieldsAndTabsInOrder()
{
    // Id 3 and TypeId 30 differ on purpose: fields and tabs hang on 30, and code that used Id by
    // mistake would miss them.
    seedType(3, 30, QStringLiteral("Dossier"));
    // Written out of order; read by intOrder.
    const QStringList fields{QStringLiteral("Plaats"), QStringLiteral("Naam"), QStringLiteral("Nummer"),
                             QStringLiteral("Code")};
    // Matched by position with the names above: Plaats 3, Naam 1, Nummer 2, Code 4. In the same
    // way Naam and Code are the two marked external.
    const QList<int> orders{3, 1, 2, 4};
    const QList<int> external{0, 1, 0, 1};
    for (int i = 0; i < fields.size(); ++i)
        exec(QStringLiteral("insert into tblDossierFields (DossierId, intOrder, FieldDescription, FieldType, IsExternal, "
                            "IsIndex, InDescription) values (30, ?, ?, ' string ', ?, ?, ?)"),
             {orders[i], QStringLiteral(" %1 ").arg(fields[i]), external[i], i % 2, i});
    // This tab has order 2 but is inserted first and has the lower id, so neither insertion order
    // nor TabId gives the expected sequence.
    exec(QStringLiteral("insert into tblDossierTabs (Id, TabId, DossierTypeId, TabType, TabDescription, intOrder, "
                        "AutoCreate) values (5, 50, 30, 'Brief', 'Brieven', 2, 'no')"));
    exec(QStringLiteral("insert into tblDossierTabs (Id, TabId, DossierTypeId, TabType, TabDescription, intOrder, "
                        "AutoCreate) values (6, 60, 30, null, ' Dossier ', 1, null)"));
    // A tab of another type that shares the number of this type's Id.
    exec(QStringLiteral("insert into tblDossierTabs (Id, TabId, DossierTypeId, TabType, TabDescription, intOrder) "
                        "values (7, 70, 3, 'X', 'Not mine', 1)"));

    clsDossierType type;
    type.setDbConnection(connection());
    QCOMPARE(type.GetType(QStringLiteral("Dossier")), 0);
    QCOMPARE(type.DossierId(), 30);
    QCOMPARE(type.DossierDescription(), QStringLiteral("Cabinet Dossier"));
    QVERIFY(type.UseMemo());
    QCOMPARE(type.Show(), QStringLiteral("SALES;piet"));
    QCOMPARE(type.Create(), QStringLiteral("SALES"));
    // A null right reads as an empty string.
    QCOMPARE(type.OpenDossier(), QString());

    QStringList read;
    for (const clsField &field : type.DossierFields())
        read << QStringLiteral("%1:%2:%3").arg(field.Order()).arg(field.FieldDescription(), field.FieldType());
    // The field type was stored as ' string ' and the names had blanks around them, so this checks
    // trimming as well as order.
    QCOMPARE(read, (QStringList{"1:Naam:string", "2:Nummer:string", "3:Plaats:string", "4:Code:string"}));
    // The loop stored its index as InDescription. Naam was written at index 1 but is read first,
    // so "1" shows that the values of one row stayed together after sorting.
    QCOMPARE(type.DossierFields().at(0).Description(), QStringLiteral("1"));
    // Two key fields: the later one counts.
    QCOMPARE(type.DossierIdField(), QStringLiteral("Code"));
    // ExternalId is the order number of the key field, not a database id: Code has intOrder 4.
    QCOMPARE(type.ExternalId(), 4);

    // Three tabs were written, but the one with DossierTypeId 3 belongs to another type and must
    // not appear.
    QCOMPARE(type.DossierTabs().size(), 2);
    QCOMPARE(type.DossierTabs().at(0).TabId(), 60);
    QCOMPARE(type.DossierTabs().at(0).TabDescription(), QStringLiteral("Dossier"));
    QCOMPARE(type.DossierTabs().at(0).TabType(), QString());
    // A null AutoCreate counts as yes, so a tab stored without the setting is created
    // automatically.
    QVERIFY(type.DossierTabs().at(0).AutoCreate());
    QCOMPARE(type.DossierTabs().at(1).TabId(), 50);
    QCOMPARE(type.DossierTabs().at(1).Order(), 2);
    QVERIFY(!type.DossierTabs().at(1).AutoCreate());
    // Filling a tab from the database must not mark it as changed.
    QVERIFY(!type.DossierTabs().at(1).Changed());
}

void tst_clsDossierType::autoCreateReading_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("autoCreate");
    // A null with a string type, so that it can be bound to the text column.
    QTest::newRow("null reads as yes") << QVariant(QMetaType(QMetaType::QString)) << true;
    QTest::newRow("yes") << QVariant(QStringLiteral("yes")) << true;
    QTest::newRow("YES") << QVariant(QStringLiteral("YES")) << true;
    // The rule is that only "no", after trimming and in either case, switches it off; any other
    // value means yes.
    QTest::newRow("1 is not no") << QVariant(QStringLiteral("1")) << true;
    QTest::newRow("no") << QVariant(QStringLiteral("no")) << false;
    QTest::newRow("NO in capitals") << QVariant(QStringLiteral("NO")) << false;
    // Three characters: the file database holds no more in this column.
    QTest::newRow("no padded with a blank") << QVariant(QStringLiteral(" no")) << false;
}

void tst_clsDossierType::autoCreateReading()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, autoCreate);
    seedType(1, 1, QStringLiteral("T"));
    exec(QStringLiteral("insert into tblDossierTabs (TabId, DossierTypeId, TabDescription, intOrder, AutoCreate) "
                        "values (1, 1, 'Tab', 1, ?)"),
         {stored});
    clsDossierType type;
    type.setDbConnection(connection());
    QCOMPARE(type.GetType(QStringLiteral("T")), 0);
    QCOMPARE(type.DossierTabs().size(), 1);
    QCOMPARE(type.DossierTabs().first().AutoCreate(), autoCreate);
}

void tst_clsDossierType::getTypeForgetsThePreviousType()
{
    seedType(1, 1, QStringLiteral("WithKey"));
    exec(QStringLiteral("insert into tblDossierFields (DossierId, intOrder, FieldDescription, FieldType, IsExternal, "
                        "IsIndex, InDescription) values (1, 2, 'Nummer', 'string', 1, 1, 0)"));
    // The cabinet rights are left out and no fields are added, so anything found after loading
    // this type would be a remnant of the one before.
    exec(QStringLiteral("insert into tblDossierTypes (Id, TypeId, DossierType, DossierDescription, UseMemo) "
                        "values (2, 2, 'Keyless', 'Keyless', 0)"));

    clsDossierType type;
    type.setDbConnection(connection());
    QCOMPARE(type.GetType(QStringLiteral("WithKey")), 0);
    QCOMPARE(type.ExternalId(), 2);

    // The same object is used again without clearing. GetType itself has to reset the values for
    // which the new type has no row or only a null.
    QCOMPARE(type.GetType(QStringLiteral("Keyless")), 0);
    QCOMPARE(type.DossierId(), 2);
    QCOMPARE(type.DossierIdField(), QString());
    QCOMPARE(type.ExternalId(), 0);
    QCOMPARE(type.Show(), QString());
    QVERIFY(!type.UseMemo());
    QVERIFY(type.DossierFields().isEmpty());

    QCOMPARE(type.GetType(QStringLiteral("WithKey")), 0);
    // A key that does not exist is not an error: GetType returns 0, keeps the key that was asked
    // for and leaves DossierId at 0. A caller has to look at DossierId to know whether a type was
    // found.
    QCOMPARE(type.GetType(QStringLiteral("Missing")), 0);
    QCOMPARE(type.DossierType(), QStringLiteral("Missing"));
    QCOMPARE(type.DossierId(), 0);
    QCOMPARE(type.ExternalId(), 0);
    QCOMPARE(type.DossierDescription(), QString());
    QVERIFY(type.DossierFields().isEmpty() && type.DossierTabs().isEmpty());
}

void tst_clsDossierType::getTypeWithoutKeyOrConnection()
{
    seedType(1, 1, QStringLiteral("T"));
    clsDossierType fresh;
    fresh.setDbConnection(connection());
    // No key was passed and none was set before, so there is nothing to look up.
    QCOMPARE(fresh.GetType(), clsDossierType::kNoTypeKey);

    clsDossierType held;
    held.setDbConnection(connection());
    // A key set on the object serves when GetType is called without one.
    held.setDossierType(QStringLiteral("T"));
    QCOMPARE(held.GetType(), 0);
    QCOMPARE(held.DossierId(), 1);

    clsDossierType unconnected;
    // Fields are added in memory, so this works without a connection. The field is there to show
    // that GetType empties the lists even when it then fails.
    unconnected.CreateField(1, QStringLiteral("f"), 0, 0, 0);
    QCOMPARE(unconnected.GetType(QStringLiteral("T")), clsDossierType::kNoConnection);
    QVERIFY(unconnected.DossierFields().isEmpty());
    // The calls that need the database each report the missing connection by the same code,
    // whether or not a type is loaded or the tab exists.
    QCOMPARE(unconnected.CreateType(QStringLiteral("N"), QStringLiteral("N")), clsDossierType::kNoConnection);
    QCOMPARE(unconnected.CreateTab(QStringLiteral("t"), QStringLiteral("t")), clsDossierType::kNoConnection);
    QCOMPARE(unconnected.DeleteTab(1), clsDossierType::kNoConnection);
    QCOMPARE(unconnected.RenameTab(1, QStringLiteral("x")), clsDossierType::kNoConnection);
    QCOMPARE(unconnected.UpdateTab(clsDossierTab()), clsDossierType::kNoConnection);
    QCOMPARE(unconnected.UpdateCurrentType(), clsDossierType::kNoConnection);
    QCOMPARE(unconnected.DeleteCurrentType(), clsDossierType::kNoConnection);
    QCOMPARE(value(QStringLiteral("select count(*) from tblDossierTypes")).toInt(), 1);
}

void tst_clsDossierType::deleteTabRenumbers_data()
{
    QTest::addColumn<int>("victim"); // index into the type's tabs; -1: a tab id the type does not have
    QTest::addColumn<qint32>("result");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("middle tab, rest renumbered") << 1 << 0 << QStringList{"1:Dossier", "2:Facturen"};
    QTest::newRow("first tab, rest renumbered") << 0 << 0 << QStringList{"1:Brieven", "2:Facturen"};
    // Deleting a tab that the type does not have returns 0 and is no failure. RenameTab and
    // UpdateTab differ: they answer kNotFound for such a tab.
    QTest::newRow("unknown tab changes nothing") << -1 << 0 << QStringList{"1:Dossier", "2:Brieven", "3:Facturen"};
}

void tst_clsDossierType::deleteTabRenumbers()
{
    QFETCH(int, victim);
    QFETCH(qint32, result);
    QFETCH(QStringList, left);
    clsDossierType type;
    type.setDbConnection(connection());
    QCOMPARE(type.CreateType(QStringLiteral("T"), QStringLiteral("T")), 0);
    QCOMPARE(type.CreateTab(QStringLiteral("Brief"), QStringLiteral("Brieven")), 0);
    // The third argument is AutoCreate; left out, as in the call before, it is not tested here.
    // New tabs go to the end, so this one gets order 3.
    QCOMPARE(type.CreateTab(QStringLiteral("Factuur"), QStringLiteral("Facturen"), false), 0);
    QCOMPARE(type.DossierTabs().size(), 3);
    QCOMPARE(type.DossierTabs().at(2).Order(), 3);
    QVERIFY(!type.DossierTabs().at(2).AutoCreate());

    clsDossierType other;
    other.setDbConnection(connection());
    QCOMPARE(other.CreateType(QStringLiteral("Other"), QStringLiteral("Other")), 0);

    // The unknown tab is a real one belonging to the other type. DeleteTab must therefore match on
    // the type as well as on the tab id, or it would remove this row.
    const qint32 tabId = victim < 0 ? other.DossierTabs().first().TabId() : type.DossierTabs().at(victim).TabId();
    QCOMPARE(type.DeleteTab(tabId), result);
    // The numbers must close up without a gap: with the middle tab gone, Facturen moves from 3 to
    // 2. The list in the object is not refreshed, so its orders no longer match the rows.
    QCOMPARE(tabsOf(type.DossierId()), left);
    QCOMPARE(tabsOf(other.DossierId()), QStringList{"1:Dossier"});
    QCOMPARE(type.DossierTabs().size(), 3); // the caller keeps its own list
}

void tst_clsDossierType::renameAndUpdateTab_data()
{
    QTest::addColumn<bool>("ownTab");
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint32>("result");
    QTest::newRow("own tab") << true << "Correspondentie" << 0;
    QTest::newRow("quote and backslash in the name") << true << kAwkward << 0;
    // Applies to RenameTab, whose stored value is checked for null below.
    QTest::newRow("empty name is stored as null") << true << "" << 0;
    QTest::newRow("tab of another type") << false << "Stolen" << clsDossierType::kNotFound;
}

void tst_clsDossierType::renameAndUpdateTab()
{
    QFETCH(bool, ownTab);
    QFETCH(QString, name);
    QFETCH(qint32, result);
    clsDossierType type;
    type.setDbConnection(connection());
    QCOMPARE(type.CreateType(QStringLiteral("T"), QStringLiteral("T")), 0);
    clsDossierType other;
    other.setDbConnection(connection());
    QCOMPARE(other.CreateType(QStringLiteral("Other"), QStringLiteral("Other")), 0);
    // For the foreign tab the id exists but belongs to the other type, so the refusal must come
    // from the check on ownership.
    const qint32 tabId = (ownTab ? type : other).DossierTabs().first().TabId();

    QCOMPARE(type.RenameTab(tabId, name), result);
    const QVariant stored = value(QStringLiteral("select TabDescription from tblDossierTabs where TabId = ?"), {tabId});
    if (result != 0) {
        // Dossier is the name CreateType gave the tab, so the refused rename changed nothing.
        QCOMPARE(stored.toString(), QStringLiteral("Dossier"));
    } else if (name.isEmpty()) {
        QVERIFY(stored.isNull());
    } else {
        QCOMPARE(stored.toString(), name);
    }

    // The tab is built from nothing but its id and new values; UpdateTab does not need the object
    // from DossierTabs().
    clsDossierTab tab;
    tab.setTabId(tabId);
    tab.setTabType(name);
    tab.setTabDescription(QStringLiteral("Updated"));
    // The order is stored as given. UpdateTab does not renumber, so 7 stays 7 although the type
    // has one tab.
    tab.setOrder(7);
    tab.setAutoCreate(false);
    QCOMPARE(type.UpdateTab(tab), result);
    if (result == 0) {
        // A null converts to an empty string, so this check holds for the empty name whether the
        // column has null or empty text.
        QCOMPARE(value(QStringLiteral("select TabType from tblDossierTabs where TabId = ?"), {tabId}).toString(), name);
        QCOMPARE(value(QStringLiteral("select intOrder from tblDossierTabs where TabId = ?"), {tabId}).toInt(), 7);
        QCOMPARE(value(QStringLiteral("select AutoCreate from tblDossierTabs where TabId = ?"), {tabId}).toString().trimmed(),
                 QStringLiteral("no"));
    } else {
        QCOMPARE(tabsOf(other.DossierId()), QStringList{"1:Dossier"});
    }
}

void tst_clsDossierType::updateCurrentType()
{
    clsDossierType type;
    type.setDbConnection(connection());
    QCOMPARE(type.CreateType(QStringLiteral("T"), QStringLiteral("T")), 0);
    // The setters and CreateField change only the object; nothing reaches the database until
    // UpdateCurrentType.
    type.setDossierDescription(kAwkward);
    type.setUseMemo(true);
    type.setCreate(QStringLiteral("SALES;piet"));
    type.CreateField(1, QStringLiteral("Naam"), 0, 1, 2);
    // The third argument marks the key field and the fifth becomes Description, which is why this
    // field turns up below as DossierIdField with ExternalId 2.
    type.CreateField(2, kAwkward, 1, 0, 1, QStringLiteral("number"));
    QCOMPARE(type.UpdateCurrentType(), 0);
    // ShowCabinet was never set, and an empty right is saved as null rather than as empty text.
    QVERIFY(value(QStringLiteral("select ShowCabinet from tblDossierTypes where TypeId = ?"), {type.DossierId()}).isNull());

    clsDossierType loaded;
    loaded.setDbConnection(connection());
    QCOMPARE(loaded.GetType(QStringLiteral("T")), 0);
    QCOMPARE(loaded.DossierDescription(), kAwkward.trimmed());
    QVERIFY(loaded.UseMemo());
    QCOMPARE(loaded.Show(), QString());
    QCOMPARE(loaded.Create(), QStringLiteral("SALES;piet"));
    QCOMPARE(loaded.DossierFields().size(), 2);
    QCOMPARE(loaded.DossierFields().at(1).FieldDescription(), kAwkward.trimmed());
    QCOMPARE(loaded.DossierFields().at(1).FieldType(), QStringLiteral("number"));
    QCOMPARE(loaded.DossierFields().at(0).Description(), QStringLiteral("2"));
    QCOMPARE(loaded.DossierIdField(), kAwkward.trimmed());
    QCOMPARE(loaded.ExternalId(), 2);

    // Saving again replaces the fields; it does not add to them.
    loaded.DossierFields().removeFirst();
    // Two fields were loaded and one removed, so exactly one row must remain.
    QCOMPARE(loaded.UpdateCurrentType(), 0);
    QCOMPARE(value(QStringLiteral("select count(*) from tblDossierFields where DossierId = ?"), {type.DossierId()}).toInt(), 1);
}

void tst_clsDossierType::failurePartWayLeavesOldRows_data()
{
    QTest::addColumn<QString>("operation");
    QTest::newRow("saving a type whose second field is refused") << "update";
    QTest::newRow("creating a type whose first tab is refused") << "create";
    QTest::newRow("deleting a tab whose renumbering is refused") << "deleteTab";
    QTest::newRow("deleting a type whose type row is refused") << "deleteType";
}

void tst_clsDossierType::failurePartWayLeavesOldRows()
{
    QFETCH(QString, operation);
    clsDossierType type;
    type.setDbConnection(connection());
    QCOMPARE(type.CreateType(QStringLiteral("T"), QStringLiteral("Old")), 0);
    QCOMPARE(type.CreateTab(QStringLiteral("Brief"), QStringLiteral("Brieven")), 0);
    QCOMPARE(type.CreateTab(QStringLiteral("Factuur"), QStringLiteral("Facturen")), 0);
    type.CreateField(1, QStringLiteral("Old one"), 0, 0, 0);
    type.CreateField(2, QStringLiteral("Old two"), 0, 0, 0);
    // Saves a known state to compare with: description Old, two fields starting with 'Old' and
    // three tabs.
    QCOMPARE(type.UpdateCurrentType(), 0);
    const QStringList tabsBefore = tabsOf(type.DossierId());
    QString why;
    qint32 result = 0;

    if (operation == QLatin1String("update")) {
        // Only the second field is refused. By then the first new field can already be in the
        // table and the old ones gone, so the whole save has to be rolled back.
        QVERIFY2(refuseRowsWhen(connection(), QStringLiteral("tblDossierFields"), QStringLiteral("INSERT"),
                                QStringLiteral("NEW.FieldDescription = 'boom'"), &why),
                 qPrintable(why));
        type.setDossierDescription(QStringLiteral("New"));
        type.DossierFields().clear();
        type.CreateField(1, QStringLiteral("New one"), 0, 0, 0);
        type.CreateField(2, QStringLiteral("boom"), 0, 0, 0);
        result = type.UpdateCurrentType();
    } else if (operation == QLatin1String("create")) {
        // The condition is true for every row, so the automatic first tab fails and the type row
        // must not remain without it.
        QVERIFY2(refuseRowsWhen(connection(), QStringLiteral("tblDossierTabs"), QStringLiteral("INSERT"),
                                QStringLiteral("1 = 1"), &why),
                 qPrintable(why));
        clsDossierType fresh;
        fresh.setDbConnection(connection());
        result = fresh.CreateType(QStringLiteral("New"), QStringLiteral("New"));
        QCOMPARE(fresh.DossierId(), 0);
    } else if (operation == QLatin1String("deleteTab")) {
        // The tabs are numbered 1, 2 and 3. With the first one gone, Facturen has to move from 3
        // to 2, which the trigger refuses, so the deletion must be undone as well.
        QVERIFY2(refuseRowsWhen(connection(), QStringLiteral("tblDossierTabs"), QStringLiteral("UPDATE"),
                                QStringLiteral("NEW.intOrder = 2"), &why),
                 qPrintable(why));
        result = type.DeleteTab(type.DossierTabs().first().TabId());
    } else {
        // The type row is refused, so its fields and tabs must still be there afterwards.
        QVERIFY2(refuseRowsWhen(connection(), QStringLiteral("tblDossierTypes"), QStringLiteral("DELETE"),
                                QStringLiteral("1 = 1"), &why),
                 qPrintable(why));
        result = type.DeleteCurrentType();
    }
    QCOMPARE(result, clsDossierType::kDatabaseError);
    // In the create case the error belongs to the object fresh, which no longer exists here, so
    // type has none to show.
    QVERIFY(type.lastError().isError() || operation == QLatin1String("create"));

    QCOMPARE(value(QStringLiteral("select count(*) from tblDossierTypes")).toInt(), 1);
    QCOMPARE(value(QStringLiteral("select DossierDescription from tblDossierTypes")).toString(), QStringLiteral("Old"));
    QCOMPARE(value(QStringLiteral("select count(*) from tblDossierFields where FieldDescription like 'Old%'")).toInt(), 2);
    // The count above shows that the two old fields are back; this one shows that no new field
    // stayed beside them.
    QCOMPARE(value(QStringLiteral("select count(*) from tblDossierFields")).toInt(), 2);
    QCOMPARE(tabsOf(type.DossierId()), tabsBefore);
}

void tst_clsDossierType::deleteCurrentTypeByStableId()
{
    // After an import Id and TypeId differ; the rows of type A (TypeId 7)
    // must go, and nothing of type B (TypeId 1, Id 7).
    seedType(1, 7, QStringLiteral("A"));
    seedType(7, 1, QStringLiteral("B"));
    // Both types get a field and a tab under their TypeId; the tab ids become 70 for A and 10 for
    // B. Deleting by Id instead of TypeId would take B's rows, since A has Id 1.
    for (int typeId : {7, 1}) {
        exec(QStringLiteral("insert into tblDossierFields (DossierId, intOrder, FieldDescription, FieldType, IsExternal, "
                            "IsIndex, InDescription) values (?, 1, 'Naam', 'string', 0, 0, 0)"),
             {typeId});
        exec(QStringLiteral("insert into tblDossierTabs (TabId, DossierTypeId, TabDescription, intOrder) "
                            "values (?, ?, 'Dossier', 1)"),
             {typeId * 10, typeId});
    }
    clsDossierType type;
    type.setDbConnection(connection());
    QCOMPARE(type.GetType(QStringLiteral("A")), 0);
    QCOMPARE(type.DeleteCurrentType(), 0);
    QCOMPARE(value(QStringLiteral("select count(*) from tblDossierTypes")).toInt(), 1);
    QCOMPARE(value(QStringLiteral("select DossierType from tblDossierTypes")).toString(), QStringLiteral("B"));
    QCOMPARE(value(QStringLiteral("select count(*) from tblDossierFields where DossierId = 1")).toInt(), 1);
    QCOMPARE(value(QStringLiteral("select count(*) from tblDossierFields")).toInt(), 1);
    QCOMPARE(tabsOf(1), QStringList{"1:Dossier"});
    QCOMPARE(tabsOf(7), QStringList());

    clsDossierType nothingLoaded;
    nothingLoaded.setDbConnection(connection());
    // Without a loaded type there is no id to delete by, and the call must say so instead of
    // reporting success.
    QCOMPARE(nothingLoaded.DeleteCurrentType(), clsDossierType::kNotFound);
}

void tst_clsDossierType::theLaterOfTwoSavesIsTold()
{
    clsDossierType made;
    made.setDbConnection(connection());
    QCOMPARE(made.CreateType(QStringLiteral("T"), QStringLiteral("T")), 0);
    made.CreateField(1, QStringLiteral("Naam"), 0, 1, 1);
    // Saving straight after CreateType is allowed; the object needs no GetType in between.
    QCOMPARE(made.UpdateCurrentType(), 0);

    QString why;
    // A second connection stands for another program, so the change must be noticed through the
    // database and not through shared memory.
    const DbConnection other = m_db->openAnother(&why);
    QVERIFY2(other.isOpen(), qPrintable(why));
    clsDossierType first;
    first.setDbConnection(connection());
    QCOMPARE(first.GetType(QStringLiteral("T")), 0);
    clsDossierType second;
    second.setDbConnection(other);
    // Both objects now hold the same state of the type; whichever saves second is out of date.
    QCOMPARE(second.GetType(QStringLiteral("T")), 0);

    first.setDossierDescription(QStringLiteral("First"));
    QCOMPARE(first.UpdateCurrentType(), 0);
    // Saving again after its own save is no conflict.
    first.setUseMemo(true);
    QCOMPARE(first.UpdateCurrentType(), 0);
    second.setDossierDescription(QStringLiteral("Second"));
    // The empty field list makes a wrongly accepted save visible: the field count below would drop
    // from 1 to 0.
    second.DossierFields().clear();
    QCOMPARE(second.UpdateCurrentType(), clsDossierType::kChangedByOther);
    QCOMPARE(value(QStringLiteral("select DossierDescription from tblDossierTypes")).toString(), QStringLiteral("First"));
    QCOMPARE(value(QStringLiteral("select count(*) from tblDossierFields")).toInt(), 1);
    // Read again, it may save.
    QCOMPARE(second.GetType(), 0);
    second.setDossierDescription(QStringLiteral("Second"));
    QCOMPARE(second.UpdateCurrentType(), 0);
    QCOMPARE(value(QStringLiteral("select DossierDescription from tblDossierTypes")).toString(), QStringLiteral("Second"));
    // A type deleted meanwhile is not found, and not made again.
    QCOMPARE(first.GetType(), 0);
    QCOMPARE(second.DeleteCurrentType(), 0);
    // A missing row is told apart from a changed one. The fields that first still holds must not
    // be written either, hence the count of 0.
    QCOMPARE(first.UpdateCurrentType(), clsDossierType::kNotFound);
    QCOMPARE(value(QStringLiteral("select count(*) from tblDossierFields")).toInt(), 0);
}

// Two programs that read the same type save it at the same moment: one
// saves, the other is told; the fields are one program's, whole.
void tst_clsDossierType::twoProgramsSaveOneTypeAtOnce()
{
    clsDossierType made;
    made.setDbConnection(connection());
    QCOMPARE(made.CreateType(QStringLiteral("T"), QStringLiteral("T")), 0);
    QCOMPARE(made.UpdateCurrentType(), 0);
    QList<qint32> results(2, -99);
    // Both programs must have read the type before either saves. Without the latch one could read
    // after the other had saved, and both saves would rightly succeed.
    std::latch read(2);
    runAtOnce(*m_db, 2, [&results, &read](const DbConnection &connection, int program) {
        clsDossierType type;
        type.setDbConnection(connection);
        const bool loaded = type.GetType(QStringLiteral("T")) == 0;
        // Reached even when loading failed, because the other program would otherwise wait here
        // for ever. The failure still shows, since that slot keeps -99.
        read.arrive_and_wait();
        if (!loaded)
            return;
        // The program number goes into each field name, as in "P0 1" or "P1 1", so the rows show
        // later who wrote them.
        for (int i = 1; i <= 5; ++i)
            type.CreateField(i, QStringLiteral("P%1 %2").arg(program).arg(i), 0, 0, 0);
        results[program] = type.UpdateCurrentType();
    });
    std::sort(results.begin(), results.end());
    QCOMPARE(results, (QList<qint32>{0, clsDossierType::kChangedByOther}));
    // Five and not ten: the refused program must leave none of its fields.
    QCOMPARE(value(QStringLiteral("select count(*) from tblDossierFields")).toInt(), 5);
    // The first two characters are "P0" or "P1". One distinct value means that the fields come
    // from a single program and are not a mixture.
    QCOMPARE(value(QStringLiteral("select count(distinct substr(FieldDescription, 1, 2)) from tblDossierFields")).toInt(),
             1);
}

void tst_clsDossierType::createFieldAndServerCalls()
{
    clsDossierType type;
    // No connection is set, since CreateField works in memory only. It returns a reference to the
    // field in the object's own list, as the change of name below shows.
    clsField &field = type.CreateField(3, QStringLiteral("Naam"), 1, 1, 2);
    // With no type given, a field is a "string".
    QCOMPARE(field.FieldType(), QStringLiteral("string"));
    QCOMPARE(field.Description(), QStringLiteral("2"));
    QCOMPARE(field.Top() + field.Left() + field.Height() + field.Width(), 0);
    field.setFieldDescription(QStringLiteral("Changed"));
    QCOMPARE(type.DossierFields().first().FieldDescription(), QStringLiteral("Changed"));
    // The texts are compared but not run. The procedure names and the number of question marks
    // must stay exactly as they are here.
    QCOMPARE(clsDossierType::createTypeCall(), QStringLiteral("{call AddTotblDossierTypes (?, ?)}"));
    QCOMPARE(clsDossierType::createTabCall(), QStringLiteral("{call AddTotblDossierTabs (?, ?, ?, ?, ?)}"));
}

// The include that follows brings in the moc output for the Q_OBJECT class. It is needed because
// the class is declared in a .cpp and not in a header; without it the test does not link.
ARCHIVON_TEST_APPLESS_MAIN(tst_clsDossierType)
#include "tst_clsDossierType.moc"
