/*
 * Checks how new dossiers and their tabs are written to the database, and what the caller is told
 * when that is refused. Most tests create a dossier through fncCreateDossierRecord, then read the
 * stored row, the tab rows or plain counts back with separate queries. Two dossier types are made
 * once in initTestCase, "Klant" with fields and tabs and "Kaal" without tabs, while the dossier
 * tables are emptied before each test. Further tests make a creation fail half way, run two
 * programs against each other, and meet an existing key inside a caller's transaction.
 */
#include "AtOnce.h"
#include "DossierTypeFixture.h"
#include "SchemaFixture.h"
#include "ScriptedPrompts.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "clsDossierType.h"
#include "modData.h"
#include "modDossierFunctions.h"

#include <QDate>
#include <QMutex>
#include <QTest>

using namespace modDossierFunctions;

namespace {

// Holds a quote, a backslash in the middle and one at the end. Pasted into SQL text, the quote
// would end the string, and on servers that use backslash as an escape the last one would swallow
// the closing quote.
const QString kAwkwardKey = QStringLiteral("O'Brien \\ 1\\");

// A null of text type, for columns expected to be empty. The tests look only at isNull() on it,
// never at a value.
QVariant nullText()
{
    return QVariant(QMetaType(QMetaType::QString));
}

} // namespace

class tst_modDossierFunctions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void keyColumn_data();
    void keyColumn();
    void rowContents();
    void saveSettings_data();
    void saveSettings();
    void typeTabs_data();
    void typeTabs();
    void tabList_data();
    void tabList();
    void unknownTypeRefused();
    void failurePartWayWritesNothing_data();
    void failurePartWayWritesNothing();
    void twoProgramsAtOnce_data();
    void twoProgramsAtOnce();
    void existingKeyInsideTheCallersUnit();

private:
    DbConnection connection() const { return m_db->connection(); }
    QVariant value(const QString &sql, const QVariantList &values = {}) const
    {
        return scalar(connection(), sql, values);
    }
    // RefId → "order:description:type" of its tabs, in order.
    QStringList tabsOf(qint32 refId);

    std::unique_ptr<TestDatabase> m_db;
    // Made anew for each test, so that answers left over from one test cannot reach the next.
    std::unique_ptr<ScriptedPrompts> m_prompts;
    // The "Klant" type as filled by initTestCase. rowContents passes this object instead of a type
    // name.
    clsDossierType m_type;
};

void tst_modDossierFunctions::initTestCase()
{
    ARCHIVON_TEST_DATABASE(db);
    QString why;
    QVERIFY2(bringToCurrentSchema(db->connection(), &why), qPrintable(why));
    m_db = std::move(db);

    // Naam is the second part of the description, Nummer the first and the
    // key; Plaats is in neither.
    // Its first tab "Dossier" is left out of new dossiers too, so that the
    // tabs made show that each keeps its own order, not its place.
    QVERIFY2(makeDossierType(connection(),
                             {QStringLiteral("Klant"),
                              QStringLiteral("Klanten"),
                              {{"Naam", 0, 1, 2}, {"Nummer", 1, 1, 1}, {"Plaats", 0, 0, 0}},
                              {{"Brief", "Brieven %YYYY"}, {"Factuur", "Facturen", false}, {"Memo", "Notities"}},
                              true,
                              TypeLayout::OwnTab::NotForNewDossiers},
                             m_type, &why),
             qPrintable(why));

    // A type without tabs.
    clsDossierType bare;
    QVERIFY2(
        makeDossierType(connection(), TypeLayout::withoutTabs(QStringLiteral("Kaal")), bare, &why),
        qPrintable(why));
}

void tst_modDossierFunctions::init()
{
    QVERIFY(m_db);
    m_prompts = std::make_unique<ScriptedPrompts>();
    // With both tables empty, the tests can compare plain row counts without subtracting what was
    // there before. The dossier types stay.
    QVERIFY(m_db->exec({QStringLiteral("delete from tblDossierReference"), QStringLiteral("delete from tblDossierRefTabs")}));
}

void tst_modDossierFunctions::cleanup()
{
    // This runs after a failed test too, so a trigger set up by failurePartWayWritesNothing cannot
    // refuse rows in later tests. IF EXISTS lets it pass after the tests that made none.
    QVERIFY(!dbExecute(connection(), QStringLiteral("DROP TRIGGER IF EXISTS trgRefusetblDossierRefTabs")).isError());
}

QStringList tst_modDossierFunctions::tabsOf(qint32 refId)
{
    QStringList tabs;
    // Sorting by Id gives the tabs in the order they were made, so the lists also check the order
    // of creation and not only the intOrder values.
    RecordsetPtr rs = modData::fncOpenRecordset(
        QStringLiteral("select intOrder, TabDescription, TabType, RefTabId, Id from tblDossierRefTabs "
                       "where DossierReferenceId = ? order by Id"),
        ado::adCmdText, connection(), {refId});
    // A record set that did not open gives an empty list, the same as a dossier without tabs.
    for (; rs->isOpen() && !rs->Eof(); rs->MoveNext()) {
        // A tab's RefTabId must equal its Id. A difference adds an extra entry, which makes the
        // caller's comparison fail with a readable text.
        if (rs->Fields(3).Value().toLongLong() != rs->Fields(4).Value().toLongLong())
            tabs << QStringLiteral("RefTabId differs from Id");
        // Both texts go into a single arg() call, which fills them in together. A description that
        // contains a percent code is therefore not filled in a second time.
        tabs << QStringLiteral("%1:%2:%3")
                    .arg(rs->Fields(0).Value().toInt())
                    .arg(rs->Fields(1).Value().toString().trimmed(), rs->Fields(2).Value().toString().trimmed());
    }
    return tabs;
}

void tst_modDossierFunctions::keyColumn_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("dossierId");
    QTest::addColumn<QVariant>("dossierIdText");
    QTest::addColumn<qint32>("again"); // result of a second dossier with the same key
    // A key that reads as a whole 32-bit number goes into the number column, so "00123" is stored
    // as 123 and its zeros are lost. Any other key goes unchanged into the text column.
    QTest::newRow("leading zeros read as a number") << "00123" << QVariant(123) << nullText() << kDossierExists;
    QTest::newRow("negative number") << "-5" << QVariant(-5) << nullText() << kDossierExists;
    QTest::newRow("letters and a dash are text") << "AB-7" << QVariant() << QVariant("AB-7") << kDossierExists;
    QTest::newRow("quote and backslash survive") << kAwkwardKey << QVariant() << QVariant(kAwkwardKey) << kDossierExists;
    // One more than the largest 32-bit number, 2147483647, so this is the first positive key that
    // has to be kept as text.
    QTest::newRow("beyond 32 bits is text") << "2147483648" << QVariant() << QVariant("2147483648") << kDossierExists;
    QTest::newRow("decimal comma is text") << "1,5" << QVariant() << QVariant("1,5") << kDossierExists;
    // Without a key there is nothing to look up, so a second dossier with an empty key is created
    // as well and the result is 0.
    QTest::newRow("empty key: no look-up, never a duplicate") << "" << QVariant() << nullText() << 0;
}

void tst_modDossierFunctions::keyColumn()
{
    QFETCH(QString, key);
    QFETCH(QVariant, dossierId);
    QFETCH(QVariant, dossierIdText);
    QFETCH(qint32, again);
    RecordsetPtr rs;
    // Here the type is given by name only, with no type object, and no tabs are asked for.
    QCOMPARE(fncCreateDossierRecord(connection(), QStringLiteral("Klant"), key, QString(), false, nullptr, rs, QString()), 0);
    QVERIFY(rs && rs->isOpen() && !rs->Eof());
    const qint32 refId = rs->Fields(QStringLiteral("RefId")).Value().toInt();
    QVERIFY(refId > 0);

    const QVariant storedId = value(QStringLiteral("select DossierId from tblDossierReference where RefId = ?"), {refId});
    // An invalid value in the row means that the number column is not checked, as for text keys
    // and the empty key.
    if (dossierId.isValid())
        QCOMPARE(storedId.toInt(), dossierId.toInt());
    const QVariant storedText =
        value(QStringLiteral("select DossierIdText from tblDossierReference where RefId = ?"), {refId});
    QCOMPARE(storedText.isNull(), dossierIdText.isNull());
    if (!dossierIdText.isNull())
        QCOMPARE(storedText.toString(), dossierIdText.toString());

    RecordsetPtr second;
    // For an existing key the call hands back the record of the first dossier along with
    // kDossierExists, so the caller can open that one. The count must stay at 1.
    QCOMPARE(fncCreateDossierRecord(connection(), QStringLiteral("Klant"), key, QString(), false, nullptr, second, QString()),
             again);
    if (again == kDossierExists) {
        QCOMPARE(second->Fields(QStringLiteral("RefId")).Value().toInt(), refId);
        QCOMPARE(value(QStringLiteral("select count(*) from tblDossierReference")).toInt(), 1);
    } else {
        QCOMPARE(value(QStringLiteral("select count(*) from tblDossierReference")).toInt(), 2);
    }
    // The same key in another type is another dossier.
    RecordsetPtr other;
    QCOMPARE(fncCreateDossierRecord(connection(), QStringLiteral("Kaal"), key, QString(), false, nullptr, other, QString()), 0);
}

void tst_modDossierFunctions::rowContents()
{
    RecordsetPtr rs;
    // Three values for Naam, Nummer and Plaats. The one for Nummer is left empty on purpose,
    // because the key has to fill it.
    const QString values = QStringLiteral("a;;") + kAwkwardKey;
    // The type name is empty, so the type can come only from m_type.
    QCOMPARE(fncCreateDossierRecord(connection(), QString(), QStringLiteral("K1"), values, false, &m_type, rs,
                                    QStringLiteral("0;0;7800;10000")),
             0);
    auto field = [&rs](const char *name) { return rs->Fields(QLatin1String(name)).Value(); };
    QCOMPARE(field("RefId").toInt(), field("Id").toInt());
    QCOMPARE(field("DossierType").toInt(), m_type.DossierId());
    QCOMPARE(field("Value1").toString().trimmed(), QStringLiteral("a"));
    // Nummer is the key field: it holds the key, as the key columns do.
    QCOMPARE(field("Value2").toString().trimmed(), QStringLiteral("K1"));
    QCOMPARE(field("DossierIdText").toString().trimmed(), QStringLiteral("K1"));
    QCOMPARE(field("Value3").toString(), kAwkwardKey);
    // The type has three fields, so the fourth pair of columns must be null and not an empty text.
    QVERIFY(field("Value4").isNull());
    QCOMPARE(field("Field1").toString().trimmed(), QStringLiteral("Naam"));
    QCOMPARE(field("Field2").toString().trimmed(), QStringLiteral("Nummer"));
    QCOMPARE(field("Field3").toString().trimmed(), QStringLiteral("Plaats"));
    QVERIFY(field("Field4").isNull());
    // Field numbers in the order of the description's parts: Nummer, field 2, comes first and
    // Naam, field 1, second. Plaats takes no part and is missing.
    QCOMPARE(field("Description").toString().trimmed(), QStringLiteral("2;1"));
    QCOMPARE(field("UseMemo").toInt(), 1);
    QCOMPARE(field("ExternalField").toInt(), 2);
    // Four numbers were given, and the stored text always gets two zeros added behind them.
    QCOMPARE(field("SaveSettings").toString().trimmed(), QStringLiteral("0;0;7800;10000;0;0"));
    // The usual text form of a GUID has 36 characters; the braces around it make 38.
    QCOMPARE(field("RefGuid").toString().size(), 38);
    // The record set handed back is the stored row.
    QCOMPARE(value(QStringLiteral("select RefId from tblDossierReference where RefGuid = ?"), {field("RefGuid")}).toInt(),
             field("Id").toInt());
}

void tst_modDossierFunctions::saveSettings_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QVariant>("stored");
    QTest::newRow("four numbers") << "0;0;7800;10000" << QVariant("0;0;7800;10000;0;0");
    // The numbers are read and written out again, so "+07" becomes 7 and "-0" becomes 0. The given
    // text itself never reaches the row.
    QTest::newRow("signs and leading zeros written plainly") << "+07;-0;3;4" << QVariant("7;0;3;4;0;0");
    QTest::newRow("none") << "" << nullText();
    // The count must be exactly four. Too few or too many drops the whole setting, and nothing is
    // filled in or cut off.
    QTest::newRow("three numbers") << "1;2;3" << nullText();
    QTest::newRow("five numbers") << "1;2;3;4;5" << nullText();
    QTest::newRow("text smuggled in") << "1;2;3;4';drop table x" << nullText();
    QTest::newRow("decimal") << "1.5;2;3;4" << nullText();
    QTest::newRow("blank before a number") << " 1;2;3;4" << nullText();
    // Each number by itself fits into 32 bits. Together they make 4 times 11 characters and 3
    // separators, and with the added ";0;0" that is 51 in all.
    QTest::newRow("more than the column holds")
        << "-2147483648;-2147483648;-2147483648;-2147483648" << nullText();
}

void tst_modDossierFunctions::saveSettings()
{
    QFETCH(QString, given);
    QFETCH(QVariant, stored);
    RecordsetPtr rs;
    // Unusable settings do not stop the dossier: the result is still 0, and only the SaveSettings
    // column stays null.
    QCOMPARE(fncCreateDossierRecord(connection(), QStringLiteral("Klant"), QStringLiteral("S"), QString(), false, nullptr,
                                    rs, given),
             0);
    const QVariant got = rs->Fields(QStringLiteral("SaveSettings")).Value();
    QCOMPARE(got.isNull(), stored.isNull());
    if (!stored.isNull())
        QCOMPARE(got.toString().trimmed(), stored.toString());
}

void tst_modDossierFunctions::typeTabs_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("createTabs");
    QTest::addColumn<QStringList>("tabs");
    // Taken when the rows are built, since the expected description of the Brief tab holds the
    // current year in place of %YYYY.
    const QString year = QString::number(QDate::currentDate().year());
    // The tabs keep the orders 2 and 4 from the type. They are not renumbered to 1 and 2, although
    // 1 and 3 are left out.
    QTest::newRow("tabs that new dossiers get, with their own order and date codes filled in")
        << "Klant" << true << QStringList{QStringLiteral("2:Brieven %1:Brief").arg(year), "4:Notities:Memo"};
    QTest::newRow("without tabs asked for") << "Klant" << false << QStringList{};
    QTest::newRow("type without tabs gets the one tab Dossier") << "Kaal" << true << QStringList{"1:Dossier:Kaal"};
}

void tst_modDossierFunctions::typeTabs()
{
    QFETCH(QString, type);
    QFETCH(bool, createTabs);
    QFETCH(QStringList, tabs);
    RecordsetPtr rs;
    QCOMPARE(fncCreateDossierRecord(connection(), type, QStringLiteral("T1"), QString(), createTabs, nullptr, rs, QString()),
             0);
    QCOMPARE(tabsOf(rs->Fields(QStringLiteral("RefId")).Value().toInt()), tabs);
}

void tst_modDossierFunctions::tabList_data()
{
    QTest::addColumn<QList<bool>>("autoCreate");
    QTest::addColumn<QStringList>("tabs");
    QTest::addColumn<int>("listAfter");
    // The default tab is also added to the caller's own list, which therefore grows from 0 to 1.
    QTest::newRow("empty list receives the default tab") << QList<bool>{} << QStringList{"1:Dossier:Klant"} << 1;
    QTest::newRow("a tab that is not made by itself is left out")
        << QList<bool>{true, false} << QStringList{"1:Eerste:A"} << 2;
    // A list that holds only tabs to be left out is not an empty list, so no default tab steps in
    // and no row is written.
    QTest::newRow("only tabs that are left out: none") << QList<bool>{false} << QStringList{} << 1;
}

void tst_modDossierFunctions::tabList()
{
    QFETCH(QList<bool>, autoCreate);
    QFETCH(QStringList, tabs);
    QFETCH(int, listAfter);
    QList<clsDossierTab> list;
    const QStringList names{QStringLiteral("Eerste"), QStringLiteral("Tweede")};
    for (int i = 0; i < autoCreate.size(); ++i) {
        clsDossierTab tab;
        tab.setTabDescription(names.at(i));
        // Gives the types A and B by place, so that a row shows which entry of the list it came
        // from.
        tab.setTabType(QString(QChar(u'A' + i)));
        tab.setOrder(i + 1);
        tab.setAutoCreate(autoCreate.at(i));
        list << tab;
    }
    // No dossier row with the RefId 77 exists here; the tabs are written for the number alone.
    QCOMPARE(fncCreateDossierTabs(connection(), list, 77, QStringLiteral("Klant")), 0);
    QCOMPARE(tabsOf(77), tabs);
    // Left-out tabs stay in the list. With one tab of two switched off, one row is written but the
    // list still has 2 entries.
    QCOMPARE(list.size(), listAfter);
}

void tst_modDossierFunctions::unknownTypeRefused()
{
    RecordsetPtr rs;
    DbError error;
    QCOMPARE(fncCreateDossierRecord(connection(), QStringLiteral("Missing"), QStringLiteral("1"), QStringLiteral("a"), true,
                                    nullptr, rs, QString(), &error),
             kUnknownType);
    QVERIFY(error.isError());
    // Neither a name nor a type object: this counts as an unknown type too, and no default type is
    // chosen.
    QCOMPARE(fncCreateDossierRecord(connection(), QString(), QStringLiteral("1"), QString(), true, nullptr, rs, QString()),
             kUnknownType);
    // Tabs were asked for in both calls, so the refusal has to come before anything is written, or
    // be undone completely.
    QCOMPARE(value(QStringLiteral("select count(*) from tblDossierReference")).toInt(), 0);
    QCOMPARE(value(QStringLiteral("select count(*) from tblDossierRefTabs")).toInt(), 0);
}

void tst_modDossierFunctions::failurePartWayWritesNothing_data()
{
    QTest::addColumn<QString>("cause");
    QTest::newRow("a tab row is refused") << "tab";
    QTest::newRow("more values than the row has columns") << "values";
}

void tst_modDossierFunctions::failurePartWayWritesNothing()
{
    QFETCH(QString, cause);
    QString values = QStringLiteral("a;b");
    if (cause == QLatin1String("tab")) {
        QString why;
        // Memo is the last tab made, and the trigger acts on UPDATE only. By then the dossier row,
        // the Brief tab and the inserted Memo row are already written, so there is something to
        // undo.
        QVERIFY2(refuseRowsWhen(connection(), QStringLiteral("tblDossierRefTabs"), QStringLiteral("UPDATE"),
                                QStringLiteral("NEW.TabType = 'Memo'"), &why),
                 qPrintable(why));
    } else {
        QStringList many;
        // One text of 31 values, joined below in the form "1;2;3", which is more than the row can
        // take.
        for (int i = 1; i <= 31; ++i)
            many << QString::number(i);
        values = many.join(QLatin1Char(';'));
    }
    RecordsetPtr rs;
    DbError error;
    const qint32 result = fncCreateDossierRecord(connection(), QStringLiteral("Klant"), QStringLiteral("F1"), values, true,
                                                 nullptr, rs, QString(), &error);
    // kDossierExists is not zero either, but it is an answer about an existing dossier. Here a
    // real failure is wanted, with the same number in the result and in the error.
    QVERIFY(result != 0 && result != kDossierExists);
    QCOMPARE(result, error.number);
    // The caller still gets a record set object, but a closed one, so it cannot mistake it for a
    // stored row.
    QVERIFY(!rs->isOpen());
    QCOMPARE(value(QStringLiteral("select count(*) from tblDossierReference")).toInt(), 0);
    QCOMPARE(value(QStringLiteral("select count(*) from tblDossierRefTabs")).toInt(), 0);
}

void tst_modDossierFunctions::twoProgramsAtOnce_data()
{
    QTest::addColumn<bool>("sameKeys");
    QTest::newRow("the same keys: each made once, the other program told it exists") << true;
    QTest::newRow("different keys: all made, none refused") << false;
}

// Two programs create dossiers at the same moment, with tabs, one after
// the other as fast as they can.
void tst_modDossierFunctions::twoProgramsAtOnce()
{
    QFETCH(bool, sameKeys);
    // Each program runs through this many keys, so that the two meet many times and not just once
    // by luck.
    constexpr int kKeys = 20;
    // Per program, per key: the result, and the error text when there was one.
    QList<QList<qint32>> results(2, QList<qint32>(kKeys, -99));
    QStringList errors;
    QMutex errorsLock;
    // Each program works on the connection it is handed, not on the test's own. The results are
    // only gathered here and compared after both have ended.
    runAtOnce(*m_db, 2, [&](const DbConnection &connection, int program) {
        for (int k = 0; k < kKeys; ++k) {
            // With sameKeys both programs ask for K0 to K19. Otherwise the program number is part
            // of the key, as in P0-3 and P1-3. All of them are text keys, so the count of
            // DossierIdText below covers them.
            const QString key = sameKeys ? QStringLiteral("K%1").arg(k) : QStringLiteral("P%1-%2").arg(program).arg(k);
            RecordsetPtr rs;
            DbError error;
            // Each program writes only to its own list, so this needs no lock. The list of errors
            // is shared and takes one.
            results[program][k] = fncCreateDossierRecord(connection, QStringLiteral("Klant"), key, QStringLiteral("a"),
                                                         true, nullptr, rs, QString(), &error);
            if (error.isError()) {
                QMutexLocker locked(&errorsLock);
                errors << error.text();
            }
        }
    });
    // Being told that a dossier exists must not set an error, and neither may a wait for the other
    // program's lock that ran out.
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
    for (int k = 0; k < kKeys; ++k) {
        // Either program may win a key, so the pair is sorted before comparing. kDossierExists
        // lies below 0 and therefore comes first.
        QList<qint32> pair{results[0][k], results[1][k]};
        std::sort(pair.begin(), pair.end());
        QCOMPARE(pair, sameKeys ? (QList<qint32>{kDossierExists, 0}) : (QList<qint32>{0, 0}));
    }
    const int dossiers = sameKeys ? kKeys : 2 * kKeys;
    QCOMPARE(value(QStringLiteral("select count(*) from tblDossierReference")).toInt(), dossiers);
    // As many different keys as rows: no key was stored twice, even when both programs looked it
    // up before either had written it.
    QCOMPARE(value(QStringLiteral("select count(distinct DossierIdText) from tblDossierReference")).toInt(), dossiers);
    // Each dossier has its two tabs, none has more.
    QCOMPARE(value(QStringLiteral("select count(*) from tblDossierRefTabs")).toInt(), 2 * dossiers);
}

// An "exists" inside a caller's unit of work is an answer, not a failure:
// the caller's own work is committed.
void tst_modDossierFunctions::existingKeyInsideTheCallersUnit()
{
    // E1 is stored before the unit begins, so the later clash is with a row that does not depend
    // on the unit.
    RecordsetPtr rs;
    QCOMPARE(fncCreateDossierRecord(connection(), QStringLiteral("Klant"), QStringLiteral("E1"), QString(), false, nullptr,
                                    rs, QString()),
             0);
    DbTransaction unit(connection());
    QVERIFY(unit.isActive());
    QCOMPARE(fncCreateDossierRecord(connection(), QStringLiteral("Klant"), QStringLiteral("E2"), QString(), false, nullptr,
                                    rs, QString()),
             0);
    // The clash comes after E2 was written in the same unit. The call may neither roll the unit
    // back nor leave it unable to commit.
    QCOMPARE(fncCreateDossierRecord(connection(), QStringLiteral("Klant"), QStringLiteral("E1"), QString(), false, nullptr,
                                    rs, QString()),
             kDossierExists);
    QVERIFY(unit.commit());
    // E2 counts only if the commit really kept the caller's work; a unit undone on the way would
    // give 0.
    QCOMPARE(value(QStringLiteral("select count(*) from tblDossierReference where DossierIdText = 'E2'")).toInt(), 1);
}

ARCHIVON_TEST_APPLESS_MAIN(tst_modDossierFunctions)
#include "tst_modDossierFunctions.moc"
