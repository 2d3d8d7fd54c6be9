/*
 * Checks DossierRecords against a test database by making dossiers and reading the tables back.
 * One database, two dossier types and an English translation are set up once and shared. Dossier
 * and tab rows are emptied before each test but the settings are not, so a test that needs the key
 * fill to run first removes its mark. A key is held both in DossierId or DossierIdText and in
 * Value2, and many checks compare the two. For crashes and concurrency a child program lists its
 * statements, is killed before chosen ones, or is held up by an open transaction.
 */
#include "ChildProgram.h"
#include "DossierRecords.h"
#include "DossierTypeFixture.h"
#include "SchemaFixture.h"
#include "ScriptedPrompts.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "clsDossierType.h"
#include "clsSettings.h"
#include "clsTranslate.h"
#include "modData.h"

#include <QDate>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QTemporaryDir>
#include <QTest>

// Qt Test runs the private slots in the order declared and feeds a slot from the one named after
// it with _data. initTestCase runs once, init before each test and again before each data row. The
// helpers below the slots are not slots, so they are not run as tests.
class tst_DossierRecords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void defaultTabInTheUsersLanguage();
    void tabOrders_data();
    void tabOrders();
    void blankRowForTheCoverSheet();
    void findAndChange();
    void addMissingTabs();
    void newDossierKilledPartWay();
    void keyInBothPlaces_data();
    void keyInBothPlaces();
    void keyChangedByValues();
    void rowsOfTheOldWindowFoundAfterTheFill_data();
    void rowsOfTheOldWindowFoundAfterTheFill();
    void fillKilledPartWay();
    void oneRuleForKeysOnBothEngines_data();
    void oneRuleForKeysOnBothEngines();
    void fillNamesKeysHeldTwice();
    void fillWhileAnotherProgramFills();

private:
    // Usable only once initTestCase has moved the database into m_db; before that the pointer is
    // null.
    DbConnection connection() const { return m_db->connection(); }
    // RefId → "order:description:type" of its tabs, in order.
    QStringList tabsOf(qint32 refId) const;
    // A Klant row as the dossier window wrote it before it wrote the key
    // columns: the key in the key field Nummer alone.
    qint32 oldWindowRow(const QString &key) const;
    // DossierId|DossierIdText|Value2 of a dossier, "-" for null.
    QString keysOf(qint32 refId) const;
    // True when the delete ran, also when there was no mark to delete.
    bool forgetTheFill() const;

    // Lives for the whole run. Members are destroyed in reverse order, so m_english, which was
    // given a connection to this database, goes before it.
    std::unique_ptr<TestDatabase> m_db;
    // Replaced in init, so that what one test leaves in it does not reach the next.
    std::unique_ptr<ScriptedPrompts> m_prompts;
    // The type most tests use, with the fields Naam and Nummer. Their values stand in Value1 and
    // Value2, and Nummer is the key field, so a change to Value2 is a change of key.
    clsDossierType m_type;
    // A type without tabs, for the default tab. It also serves as the other type in tests that
    // show a lookup or change stays within its own type.
    clsDossierType m_bare;
    // Knows one word, 'Dossier', as 'Case file'. The tests that need the Dutch text make their
    // DossierRecords without it.
    clsTranslate m_english;
};

// The order matters: the schema is brought up to date before the database is kept, the translation
// row is inserted before Load reads it, and both types are made last, in the finished schema. When
// a check fails here, Qt Test runs none of the tests.
void tst_DossierRecords::initTestCase()
{
    ARCHIVON_TEST_DATABASE(db);
    QString why;
    QVERIFY2(bringToCurrentSchema(db->connection(), &why), qPrintable(why));
    m_db = std::move(db);
    // The Dutch text equals the key, so only another language can show whether a tab's name was
    // translated or the key was passed through. English, from the UK column, gives 'Case file'.
    QVERIFY(m_db->exec({QStringLiteral("insert into tblTranslations (strKey, NL, UK, GE, FR) "
                                       "values ('Dossier', 'Dossier', 'Case file', '', '')")}));
    m_english.setDbConnection(connection());
    m_english.setLanguage(clsTranslate::English);
    QCOMPARE(m_english.Load(), 0);

    // Its own tab "Dossier" stays out of new dossiers, so that the orders
    // of the tabs made show which rule numbered them.
    QVERIFY2(makeDossierType(connection(),
                             {QStringLiteral("Klant"),
                              QStringLiteral("Klanten"),
                              {{"Naam", 0, 1, 1}, {"Nummer", 1, 1, 0}},
                              {{"Brief", "Brieven"}},
                              false,
                              TypeLayout::OwnTab::NotForNewDossiers},
                             m_type, &why),
             qPrintable(why));
    // Reuses why: it is shown only when its own call fails.
    QVERIFY2(makeDossierType(connection(), TypeLayout::withoutTabs(QStringLiteral("Kaal")), m_bare,
                             &why),
             qPrintable(why));
}

// Gives each test and each data row empty dossier and tab tables, so that counts over a whole
// table hold. tblSettings is left alone: the mark of a key fill outlives the test that set it,
// which is why the fill tests call forgetTheFill.
void tst_DossierRecords::init()
{
    m_prompts = std::make_unique<ScriptedPrompts>();
    QVERIFY(m_db->exec(
        {QStringLiteral("delete from tblDossierReference"), QStringLiteral("delete from tblDossierRefTabs")}));
}

// Sorts by Id within an equal intOrder, so the result is the same on each run. The texts are
// trimmed, so blanks that pad a stored column do not count. A recordset that fails to open gives
// an empty list, the same as a dossier without tabs.
QStringList tst_DossierRecords::tabsOf(qint32 refId) const
{
    QStringList tabs;
    // The RefId goes in as a parameter, not as part of the SQL text.
    RecordsetPtr rs =
        modData::fncOpenRecordset(QStringLiteral("select intOrder, TabDescription, TabType from tblDossierRefTabs "
                                                 "where DossierReferenceId = ? order by intOrder, Id"),
                                  ado::adCmdText, connection(), {refId});
    for (; rs->isOpen() && !rs->Eof(); rs->MoveNext())
        tabs << QStringLiteral("%1:%2:%3")
                    .arg(rs->Fields(0).Value().toInt())
                    .arg(rs->Fields(1).Value().toString().trimmed(), rs->Fields(2).Value().toString().trimmed());
    return tabs;
}

// Expects '1:Case file:Kaal': order 1, the translated name, and the name of the dossier type as
// the tab type. It takes two roads to that one tab, firstTabs followed by create, and createTabs
// with an empty list.
void tst_DossierRecords::defaultTabInTheUsersLanguage()
{
    // The one rule every road takes for a type without tabs: the user sees
    // the tab in the user's language, not the Dutch key.
    const DossierRecords english(connection(), &m_english);
    const QList<clsDossierTab> tabs = english.firstTabs(m_bare);
    qint32 refId = 0;
    QCOMPARE(
        english.create(m_bare, {QStringLiteral("K1"), {}, {}, true}, &tabs, DossierRecords::TabOrder::OwnOrder, refId),
        0);
    QCOMPARE(tabsOf(refId), QStringList{"1:Case file:Kaal"});

    // An empty list asked for receives it too.
    QList<clsDossierTab> none;
    // 99 is a RefId picked for the test, not one that create gave out. createTabs stores the tab
    // under the number it is handed.
    QCOMPARE(english.createTabs(none, 99, QStringLiteral("Kaal"), DossierRecords::TabOrder::OwnOrder), 0);
    QCOMPARE(tabsOf(99), QStringList{"1:Case file:Kaal"});

    const DossierRecords dutch(connection());
    // Without a translator the name stays the key 'Dossier'. value(0) gives an empty tab when the
    // list is empty, so a missing tab fails the comparison instead of stopping the program.
    QCOMPARE(dutch.firstTabs(m_bare).value(0).TabDescription(), QStringLiteral("Dossier"));
    // A type's own tabs come as they are.
    QCOMPARE(english.firstTabs(m_type).size(), m_type.DossierTabs().size());
}

void tst_DossierRecords::tabOrders_data()
{
    // The enum travels as an int, which Qt Test can hold in a column without further registration;
    // the test casts it back.
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("tabs");
    // The type's tabs: Dossier (1, not made), Brieven (2).
    QTest::newRow("a new-dossier record keeps each tab's own place")
        << int(DossierRecords::TabOrder::OwnOrder) << QStringList{"2:Brieven:Brief"};
    QTest::newRow("the cover sheet numbers the tabs it makes from 1")
        << int(DossierRecords::TabOrder::Counted) << QStringList{"1:Brieven:Brief"};
}

// Makes the same dossier from the same list of tabs under both rules, so that the number of the
// one tab made, 2 or 1, can come only from the TabOrder.
void tst_DossierRecords::tabOrders()
{
    QFETCH(int, order);
    QFETCH(QStringList, tabs);
    const DossierRecords records(connection());
    const QList<clsDossierTab> first = records.firstTabs(m_type);
    qint32 refId = 0;
    QCOMPARE(records.create(m_type, {}, &first, DossierRecords::TabOrder(order), refId), 0);
    QCOMPARE(tabsOf(refId), tabs);
}

// A null pointer for the tabs makes none at all, whereas createTabs turns an empty list into the
// default tab. With fieldNames off the field names stay null in the row, which a caller can tell
// from a name that is empty.
void tst_DossierRecords::blankRowForTheCoverSheet()
{
    const DossierRecords records(connection());
    DossierRecords::NewDossier blank;
    blank.fieldNames = false;
    qint32 refId = 0;
    QCOMPARE(records.create(m_type, blank, nullptr, DossierRecords::TabOrder::Counted, refId), 0);
    QVERIFY(refId != 0);
    QVERIFY(scalar(connection(), QStringLiteral("select Field1 from tblDossierReference where RefId = ?"), {refId})
                .isNull());
    // Read from the same row as Field1 above, so this also shows that the null there did not come
    // from a row that is missing.
    QCOMPARE(
        scalar(connection(), QStringLiteral("select Description from tblDossierReference where RefId = ?"), {refId})
            .toString(),
        QStringLiteral("1"));
    QCOMPARE(tabsOf(refId), QStringList{});
}

// Looks dossiers up by key and by RefId, then changes their values. Finding nothing is no error:
// the call returns 0 and sets found to 0. The caller must therefore look at both the result and
// the RefId.
void tst_DossierRecords::findAndChange()
{
    const DossierRecords records(connection());
    qint32 numeric = 0;
    qint32 text = 0;
    QCOMPARE(records.create(m_type, {QStringLiteral("00123"), {QStringLiteral("a")}, {}, true}, nullptr,
                            DossierRecords::TabOrder::OwnOrder, numeric),
             0);
    QCOMPARE(records.create(m_type, {QStringLiteral("O'Brien"), {QStringLiteral("b")}, {}, true}, nullptr,
                            DossierRecords::TabOrder::OwnOrder, text),
             0);
    // '123' and '00123' are the same number and so the same key. The refused create still sets its
    // last argument, to the RefId of the dossier that holds the key.
    qint32 again = 0;
    QCOMPARE(records.create(m_type, {QStringLiteral("123"), {}, {}, true}, nullptr, DossierRecords::TabOrder::OwnOrder,
                            again),
             DossierRecords::kDossierExists);
    QCOMPARE(again, numeric);

    // Starts at -1, which no lookup gives, so the comparison below fails if findByKey leaves the
    // variable untouched.
    qint32 found = -1;
    QCOMPARE(records.findByKey(m_type.DossierId(), QStringLiteral("123"), found), 0);
    QCOMPARE(found, numeric);
    // The apostrophe must reach the database as part of a value. Pasted into the SQL text, it
    // would end the quoted string after the O and break the statement.
    QCOMPARE(records.findByKey(m_type.DossierId(), QStringLiteral("O'Brien"), found), 0);
    QCOMPARE(found, text);
    QCOMPARE(records.findByKey(m_bare.DossierId(), QStringLiteral("O'Brien"), found), 0);
    QCOMPARE(found, 0);
    QCOMPARE(records.findById(m_type.DossierId(), text, found), 0);
    QCOMPARE(found, text);
    // A RefId of another type is no dossier of this one.
    QCOMPARE(records.findById(m_bare.DossierId(), text, found), 0);
    QCOMPARE(found, 0);

    // Each pair is a field number and its new value. A null string stores null rather than an
    // empty text. The second pair is for the key field, so it replaces the key O'Brien with 7 as
    // well.
    QCOMPARE(records.setValues(m_type.DossierId(), text, {{1, QString()}, {2, QStringLiteral("7")}}), 0);
    QVERIFY(scalar(connection(), QStringLiteral("select Value1 from tblDossierReference where RefId = ?"), {text})
                .isNull());
    QCOMPARE(scalar(connection(), QStringLiteral("select Value2 from tblDossierReference where RefId = ?"), {text})
                 .toString(),
             QStringLiteral("7"));
    // The other dossier is left alone, and so is a dossier of another type.
    QCOMPARE(records.setValues(m_bare.DossierId(), numeric, {{1, QStringLiteral("x")}}), 0);
    QCOMPARE(scalar(connection(), QStringLiteral("select Value1 from tblDossierReference where RefId = ?"), {numeric})
                 .toString(),
             QStringLiteral("a"));
}

// The dossier starts with '1:Brieven:Brief'. Of the three tabs given, the first is there already
// and the last two are equal, so just one is added, with the next order, 2. A double within the
// given list thus counts as present once the first of the two is made.
void tst_DossierRecords::addMissingTabs()
{
    const DossierRecords records(connection());
    const QList<clsDossierTab> first = records.firstTabs(m_type);
    qint32 refId = 0;
    QCOMPARE(records.create(m_type, {}, &first, DossierRecords::TabOrder::Counted, refId), 0);
    // The %YYYY in a given description becomes the current year in the stored one. The second call
    // can find the tab only if the code is filled in before the comparison; compared as given,
    // 'Nota's %YYYY' would match nothing and be added again.
    const QString year = QString::number(QDate::currentDate().year());
    QList<clsDossierTab> given;
    for (const auto &[type, description] :
         {std::pair{"Brief", "Brieven"}, std::pair{"Nota", "Nota's %YYYY"}, std::pair{"Nota", "Nota's %YYYY"}}) {
        clsDossierTab tab;
        tab.setTabType(QLatin1String(type));
        tab.setTabDescription(QLatin1String(description));
        given << tab;
    }
    QCOMPARE(records.addMissingTabs(refId, m_type.DossierType(), given), 0);
    QCOMPARE(tabsOf(refId), (QStringList{"1:Brieven:Brief", QStringLiteral("2:Nota's %1:Nota").arg(year)}));
    // Asked once more, they are all there, their date codes filled in.
    QCOMPARE(records.addMissingTabs(refId, m_type.DossierType(), given), 0);
    QCOMPARE(tabsOf(refId).size(), 2);
}

// A program killed while it makes a dossier leaves nothing of it, and the
// next program makes the same key at once, whole.
void tst_DossierRecords::newDossierKilledPartWay()
{
    const QString database = connection().databaseName();
    const DossierRecords records(connection());
    const QList<clsDossierTab> first = records.firstTabs(m_type);
    QTemporaryDir folder;
    const QString listing = folder.filePath(QStringLiteral("listing"));
    // A run that is left to finish serves twice: its tabs are the model for a whole dossier, and
    // its listing of statements supplies the places at which to kill the later runs.
    const ChildRun whole = runChild(QStringLiteral(DOSSIER_WORK_CHILD),
                                    {database, QStringLiteral("create"), QStringLiteral("Klant"), QStringLiteral("W1"),
                                     QStringLiteral("--list"), listing});
    QCOMPARE(whole.result, QStringLiteral("0"));
    qint32 refId = 0;
    QCOMPARE(records.findByKey(m_type.DossierId(), QStringLiteral("W1"), refId), 0);
    const QStringList wholeTabs = tabsOf(refId);
    QVERIFY(!wholeTabs.isEmpty());

    const QList<qint64> points = statementNumbers(listing, QStringLiteral("Insert into tblDossierReference"));
    // With an empty list the loop would kill nothing and the test would still pass.
    QVERIFY(points.size() >= 3);
    for (const qint64 point : points) {
        // A key of its own for each point, so that neither the child nor the create after it meets
        // a dossier left by an earlier round.
        const QString key = QStringLiteral("K%1").arg(point);
        const QString where = QStringLiteral("killed before statement %1").arg(point);
        const ChildRun stopped = runChild(QStringLiteral(DOSSIER_WORK_CHILD),
                                          {database, QStringLiteral("create"), QStringLiteral("Klant"), key,
                                           QStringLiteral("--kill-before"), QString::number(point)});
        // Had the child finished before reaching the statement, the checks below would say nothing
        // about a kill.
        QVERIFY2(stopped.killed, qPrintable(where));
        QCOMPARE(records.findByKey(m_type.DossierId(), key, refId), 0);
        QVERIFY2(refId == 0, qPrintable(where));
        // The create must succeed at the first try, with no cleaning up between. A row left by the
        // child would give kDossierExists, and a tab missing or doubled would show against
        // wholeTabs.
        QCOMPARE(records.create(m_type, {key, {}, {}, true}, &first, DossierRecords::TabOrder::OwnOrder, refId), 0);
        QCOMPARE(tabsOf(refId), wholeTabs);
    }
    // A tab row ends with RefTabId equal to its own Id. One left half made, with RefTabId still
    // null or different, is missing from the first count and makes the two differ.
    QCOMPARE(scalar(connection(), QStringLiteral("select count(*) from tblDossierRefTabs where RefTabId = Id")).toInt(),
             scalar(connection(), QStringLiteral("select count(*) from tblDossierRefTabs")).toInt());
    // One dossier made after each kill, plus W1 from the run that finished: three points give four
    // rows.
    QCOMPARE(scalar(connection(), QStringLiteral("select count(*) from tblDossierReference where RefId = Id")).toInt(),
             int(points.size()) + 1);
}

// Works in two steps because RefId must equal the Id that the database gives on insert. The text
// '{old}' in RefGuid marks the new row for the update, which clears it again, so the next call
// touches only its own row. DossierId and DossierIdText are not set. Returns 0 when a statement
// fails.
qint32 tst_DossierRecords::oldWindowRow(const QString &key) const
{
    const DbError error = dbExecute(
        connection(),
        QStringLiteral("insert into tblDossierReference (DossierType, ExternalField, Field1, Field2, Value2, RefGuid) "
                       "values (?, 2, 'Naam', 'Nummer', ?, '{old}')"),
        {m_type.DossierId(), key.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(key)});
    if (error.isError()
        || dbExecute(connection(), QStringLiteral("update tblDossierReference set RefId = Id, RefGuid = null "
                                                  "where RefGuid = '{old}'"))
               .isError())
        return 0;
    // A new row gets a higher Id than those already there, so the highest RefId is that of the row
    // just made.
    return scalar(connection(), QStringLiteral("select max(RefId) from tblDossierReference")).toInt();
}

// Puts the three places of a key in one text, so that a single comparison shows whether they
// agree: '7777|-|7777' for a number, '-|TX-88|TX-88' for a text, '-|-|-' for no key.
QString tst_DossierRecords::keysOf(qint32 refId) const
{
    QStringList keys;
    for (const char *column : {"DossierId", "DossierIdText", "Value2"}) {
        // A column name cannot be a bound parameter, so it is put into the text; it comes from the
        // fixed list above. The RefId is bound as usual.
        const QVariant v = scalar(
            connection(), QStringLiteral("select %1 from tblDossierReference where RefId = ?").arg(QLatin1String(column)),
            {refId});
        keys << (v.isNull() ? QStringLiteral("-") : v.toString().trimmed());
    }
    return keys.join(QLatin1Char('|'));
}

// Without this, fillKeysOnce in a later test would find the mark of an earlier one and leave the
// rows as they are.
bool tst_DossierRecords::forgetTheFill() const
{
    return !dbExecute(connection(), QStringLiteral("delete from tblSettings where SKey = 'DossierKeysFilled2'"))
                .isError();
}

// The keys column has the form that keysOf returns. The values are given in field order, so the
// second one belongs to the key field.
void tst_DossierRecords::keyInBothPlaces_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("keys");
    QTest::newRow("number key, no values: the key field shows it") << "7777" << QStringList() << "7777|-|7777";
    QTest::newRow("text key, no values") << "TX-88" << QStringList() << "-|TX-88|TX-88";
    QTest::newRow("blanks around the key") << " TX-89 " << QStringList{"Jansen"} << "-|TX-89|TX-89";
    // 'b' is the value for the key field, but the key given beside it is stored there instead.
    // Were 'b' kept, the row would hold two different keys.
    QTest::newRow("the key wins over another key field value") << "TX-90" << QStringList{"a", "b"} << "-|TX-90|TX-90";
    // '0042' reads as the number 42. The number goes into DossierId, and the key field is
    // rewritten to '42' so that both places show the same.
    QTest::newRow("no key: the key field's value is the key") << "" << QStringList{"a", "0042"} << "42|-|42";
    QTest::newRow("no key and no key field value: no key") << "" << QStringList{"a"} << "-|-|-";
}

// Whichever way a key is given, it is held in the key columns and in the
// key field, and a second dossier of that key is not made.
void tst_DossierRecords::keyInBothPlaces()
{
    QFETCH(QString, key);
    QFETCH(QStringList, values);
    QFETCH(QString, keys);
    const DossierRecords records(connection());
    qint32 refId = 0;
    QCOMPARE(records.create(m_type, {key, values, {}, true}, nullptr, DossierRecords::TabOrder::OwnOrder, refId), 0);
    QCOMPARE(keysOf(refId), keys);
    // The part after the second bar is the key field's value: '-|TX-89|TX-89' gives 'TX-89', the
    // key without its blanks.
    const QString held = keys.section(QLatin1Char('|'), 2);
    // A dossier without a key has nothing to collide with; going on would make a dossier whose key
    // is the dash itself.
    if (held == QLatin1String("-"))
        return;
    qint32 again = 0;
    QCOMPARE(records.create(m_type, {held, {}, {}, true}, nullptr, DossierRecords::TabOrder::OwnOrder, again),
             DossierRecords::kDossierExists);
    QCOMPARE(again, refId);
    QCOMPARE(records.create(m_type, {QString(), {QStringLiteral("x"), held}, {}, true}, nullptr,
                            DossierRecords::TabOrder::OwnOrder, again),
             DossierRecords::kDossierExists);
    // Two refused creates, one by key and one by key field value, have added no row.
    QCOMPARE(scalar(connection(), QStringLiteral("select count(*) from tblDossierReference")).toInt(), 1);
}

// A command that changes the key field changes the key with it, and never
// to a key another dossier of the type holds.
void tst_DossierRecords::keyChangedByValues()
{
    const DossierRecords records(connection());
    qint32 first = 0;
    qint32 second = 0;
    QCOMPARE(records.create(m_type, {QStringLiteral("100"), {}, {}, true}, nullptr, DossierRecords::TabOrder::OwnOrder,
                            first),
             0);
    QCOMPARE(records.create(m_type, {QStringLiteral("TX-1"), {}, {}, true}, nullptr,
                            DossierRecords::TabOrder::OwnOrder, second),
             0);
    // The key goes from a number to a text, so DossierId has to become null when DossierIdText is
    // set. Left at 100, it would still let the old key find this dossier, which the lookup below
    // rules out.
    QCOMPARE(records.setValues(m_type.DossierId(), first, {{1, QStringLiteral("Jansen")}, {2, QStringLiteral("TX-2")}}),
             0);
    QCOMPARE(keysOf(first), QStringLiteral("-|TX-2|TX-2"));
    qint32 found = 0;
    QCOMPARE(records.findByKey(m_type.DossierId(), QStringLiteral("100"), found), 0);
    QCOMPARE(found, 0);
    DbError error;
    // TX-1 belongs to the second dossier. The refusal comes with a message for the caller and
    // leaves the key columns and the values of the first dossier as they were.
    QCOMPARE(records.setValues(m_type.DossierId(), first, {{2, QStringLiteral("TX-1")}}, &error),
             DossierRecords::kDossierExists);
    QVERIFY(!error.description.isEmpty());
    QCOMPARE(keysOf(first), QStringLiteral("-|TX-2|TX-2"));
    QCOMPARE(scalar(connection(), QStringLiteral("select Value1 from tblDossierReference where RefId = ?"), {first})
                 .toString(),
             QStringLiteral("Jansen"));
    // Values other than the key leave the key alone.
    QCOMPARE(records.setValues(m_type.DossierId(), second, {{1, QStringLiteral("De Vries")}}), 0);
    QCOMPARE(keysOf(second), QStringLiteral("-|TX-1|TX-1"));
}

// inTheField says where the row holds its key before the fill: true for the key field Value2
// alone, false for the key columns alone. The keys column is what keysOf must give afterwards.
void tst_DossierRecords::rowsOfTheOldWindowFoundAfterTheFill_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("inTheField");
    QTest::addColumn<QString>("keys");
    QTest::newRow("the window's whole number") << "7777" << true << "7777|-|7777";
    QTest::newRow("the window's text") << "TX-77" << true << "-|TX-77|TX-77";
    QTest::newRow("blanks and leading zeros") << " 00123 " << true << "123|-|123";
    // The largest signed 32-bit number is 2147483647. 99999999999 is beyond it, so it goes into
    // DossierIdText although it is all digits.
    QTest::newRow("a number beyond 32 bits is text") << "99999999999" << true << "-|99999999999|99999999999";
    QTest::newRow("an empty key field stays without a key") << "" << true << "-|-|-";
    QTest::newRow("a command's whole number") << "8888" << false << "8888|-|8888";
    QTest::newRow("a command's text") << "TX-88" << false << "-|TX-88|TX-88";
}

// Rows that hold their key in one place only, as the window or a command
// left them, hold it in both after the fill, and are found by it.
void tst_DossierRecords::rowsOfTheOldWindowFoundAfterTheFill()
{
    QFETCH(QString, key);
    QFETCH(bool, inTheField);
    QFETCH(QString, keys);
    // Needed for each data row, since the fill further down sets the mark again and init does not
    // remove it.
    QVERIFY(forgetTheFill());
    const DossierRecords records(connection());
    // For a command's row, and for an empty key, the key field gets null. The command's key is
    // then put into the key columns by the update below.
    const qint32 old = oldWindowRow(key.isEmpty() || !inTheField ? QString() : key);
    QVERIFY(old > 0);
    if (!inTheField) {
        const DossierRecords::KeyColumns columns = DossierRecords::keyColumns(key);
        QVERIFY(!dbExecute(connection(),
                           QStringLiteral("update tblDossierReference set DossierId = ?, DossierIdText = ? where RefId = ?"),
                           {columns.number, columns.text, old})
                     .isError());
    }
    qint32 madeByCommand = 0;
    QCOMPARE(records.create(m_type, {QStringLiteral("K9"), {}, {}, true}, nullptr, DossierRecords::TabOrder::OwnOrder,
                            madeByCommand),
             0);
    // Lookup by key reads the key columns, so before the fill a row with its key in the key field
    // alone is not found. A command's row is found already.
    qint32 found = -1;
    QCOMPARE(records.findByKey(m_type.DossierId(), key, found), 0);
    QCOMPARE(found, inTheField ? 0 : old);

    QCOMPARE(records.fillKeysOnce(), 0);
    QCOMPARE(keysOf(old), keys);
    // A dossier that has its key in both places comes through the fill unchanged.
    QCOMPARE(keysOf(madeByCommand), QStringLiteral("-|K9|K9"));
    QCOMPARE(records.findByKey(m_type.DossierId(), key, found), 0);
    QCOMPARE(found, key.isEmpty() ? 0 : old);
    if (!key.isEmpty()) {
        // Found, it is made no second time.
        qint32 again = 0;
        QCOMPARE(records.create(m_type, {key, {}, {}, true}, nullptr, DossierRecords::TabOrder::OwnOrder, again),
                 DossierRecords::kDossierExists);
        QCOMPARE(again, old);
    }

    // Once per database: a row left so later is not the start's to fill.
    const qint32 later = oldWindowRow(QStringLiteral("TX-LATER"));
    QCOMPARE(records.fillKeysOnce(), 0);
    QCOMPARE(keysOf(later), QStringLiteral("-|-|TX-LATER"));
    qint64 filled = 0;
    // fillKeys works without regard to the mark and counts the rows it filled. The answer is 1
    // even in the data row with an empty key: a dossier without a key is not counted.
    QCOMPARE(records.fillKeys(&filled), 0);
    QCOMPARE(filled, 1);
    QCOMPARE(keysOf(later), QStringLiteral("-|TX-LATER|TX-LATER"));
}

// held is the key of the first dossier, typed the one tried against it, and oneKey whether they
// are the same. Only the letters a to z match in either case; letters such as Æ and É must match
// exactly. Whole numbers match by value, so zeros in front and a plus sign make no difference.
void tst_DossierRecords::oneRuleForKeysOnBothEngines_data()
{
    QTest::addColumn<QString>("held");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("oneKey");
    QTest::newRow("plain letters in another case") << "ABC-1" << "abc-1" << true;
    QTest::newRow("blanks around it") << "AB-2" << "  ab-2 " << true;
    QTest::newRow("a letter beyond a to z in another case") << QString::fromUtf8("Ærø-1") << QString::fromUtf8("ærø-1")
                                                            << false;
    QTest::newRow("an accent more") << QString::fromUtf8("Café-1") << "Cafe-1" << false;
    QTest::newRow("an accented capital") << QString::fromUtf8("é-1") << QString::fromUtf8("É-1") << false;
    QTest::newRow("a number with leading zeros") << "123" << "00123" << true;
    QTest::newRow("a number with its sign") << "123" << "+123" << true;
}

// Which keys are one key does not depend on the engine: the file
// database's rule holds on the server too, whose collation would call more
// keys equal.
void tst_DossierRecords::oneRuleForKeysOnBothEngines()
{
    QFETCH(QString, held);
    QFETCH(QString, typed);
    QFETCH(bool, oneKey);
    const DossierRecords records(connection());
    qint32 first = 0;
    QCOMPARE(records.create(m_type, {held, {}, {}, true}, nullptr, DossierRecords::TabOrder::OwnOrder, first), 0);
    qint32 found = -1;
    QCOMPARE(records.findByKey(m_type.DossierId(), typed, found), 0);
    // Not found gives 0, so a lookup that matched too widely would show here as the first
    // dossier's RefId.
    QCOMPARE(found, oneKey ? first : 0);
    qint32 second = 0;
    QCOMPARE(records.create(m_type, {typed, {}, {}, true}, nullptr, DossierRecords::TabOrder::OwnOrder, second),
             oneKey ? DossierRecords::kDossierExists : 0);
    // When both are one key, the refused create hands back the RefId of the first dossier;
    // otherwise a new dossier has its own.
    QCOMPARE(second == first, oneKey);
    // Each is found by its own key, and the cover sheet's road (a value for
    // the key field) gives neither the other's.
    QCOMPARE(records.findByKey(m_type.DossierId(), held, found), 0);
    QCOMPARE(found, first);
    if (!oneKey) {
        QCOMPARE(records.findByKey(m_type.DossierId(), typed, found), 0);
        QCOMPARE(found, second);
    }
    qint32 third = 0;
    QCOMPARE(records.create(m_type, {QStringLiteral("K-third"), {}, {}, true}, nullptr,
                            DossierRecords::TabOrder::OwnOrder, third),
             0);
    // Refused in both cases, for different reasons: typed is the key of the first dossier when the
    // two are one key, and of the second when they are not.
    QCOMPARE(records.setValues(m_type.DossierId(), third, {{2, typed}}), DossierRecords::kDossierExists);
}

// The key fill names every key that two dossiers of a type hold, as a
// command and the window made them before it, and leaves both as they are
// for the administrator to merge.
void tst_DossierRecords::fillNamesKeysHeldTwice()
{
    QVERIFY(forgetTheFill());
    const DossierRecords records(connection());
    // Gives the RefId, or 0 when create refuses or fails, so that a caller can check it with one
    // comparison.
    const auto byCommand = [&](const QString &key) {
        qint32 refId = 0;
        return records.create(m_type, {key, {}, {}, true}, nullptr, DossierRecords::TabOrder::OwnOrder, refId) == 0
            ? refId
            : 0;
    };
    // The command's dossier comes first in each pair. The window's row can follow because it is
    // inserted directly, past the check in create that would refuse a second AB-1 or a second 7.
    const qint32 text = byCommand(QStringLiteral("AB-1"));
    const qint32 textOld = oldWindowRow(QStringLiteral("ab-1"));
    const qint32 number = byCommand(QStringLiteral("7"));
    const qint32 numberOld = oldWindowRow(QStringLiteral("007"));
    // Two keys, not one; and a deleted dossier holds no key.
    QVERIFY(byCommand(QString::fromUtf8("Ærø-1")) > 0);
    QVERIFY(oldWindowRow(QString::fromUtf8("ærø-1")) > 0);
    const qint32 deleted = oldWindowRow(QStringLiteral("K5"));
    // A deleted dossier has its type number negated, so it belongs to no type that can be looked
    // up. K5 is then held once and must not be named.
    QVERIFY(!dbExecute(connection(), QStringLiteral("update tblDossierReference set DossierType = ? where RefId = ?"),
                       {-m_type.DossierId(), deleted})
                 .isError());
    QVERIFY(byCommand(QStringLiteral("K5")) > 0);
    QVERIFY(text > 0 && textOld > 0 && number > 0 && numberOld > 0);

    QList<DossierRecords::DoubleKey> doubles;
    DbError error;
    // Keys held twice do not make the fill fail: it returns 0 and hands them over in the list.
    QCOMPARE(records.fillKeysOnce(&error, &doubles), 0);
    QStringList named;
    for (const DossierRecords::DoubleKey &held : std::as_const(doubles)) {
        QStringList ids;
        for (const qint32 id : held.refIds)
            ids << QString::number(id);
        named << QStringLiteral("%1 %2: %3").arg(held.typeDescription, held.key.trimmed(), ids.join(QLatin1Char(',')));
    }
    const QString type = m_type.DossierDescription();
    // Number keys come before text keys, and the RefIds within a key go up. The key is shown as
    // the first dossier has it: 'AB-1', not 'ab-1', and '7', not '007'.
    QCOMPARE(named, (QStringList{QStringLiteral("%1 7: %2,%3").arg(type).arg(number).arg(numberOld),
                                 QStringLiteral("%1 AB-1: %2,%3").arg(type).arg(text).arg(textOld)}));
    // Neither is changed on their behalf; both are filled as any other.
    QCOMPARE(keysOf(text), QStringLiteral("-|AB-1|AB-1"));
    QCOMPARE(keysOf(textOld), QStringLiteral("-|ab-1|ab-1"));
    QCOMPARE(keysOf(number), QStringLiteral("7|-|7"));
    QCOMPARE(keysOf(numberOld), QStringLiteral("7|-|7"));
    // The maintenance page asks again at any time.
    QList<DossierRecords::DoubleKey> again;
    QCOMPARE(records.doubleKeys(again), 0);
    QCOMPARE(again.size(), 2);
}

// A program killed while it fills the key columns leaves every row and the
// mark as they were; the next start fills them all.
void tst_DossierRecords::fillKilledPartWay()
{
    const QString database = connection().databaseName();
    // One number, one text, one number, so that a kill can fall between rows that go into
    // different columns.
    const QList<qint32> old{oldWindowRow(QStringLiteral("1")), oldWindowRow(QStringLiteral("TX-2")),
                            oldWindowRow(QStringLiteral("3"))};
    QVERIFY(!old.contains(0));
    // True when all three rows still have both key columns null and the mark is absent. Both
    // halves count: a mark without filled rows would keep the next start from filling them.
    const auto unfilled = [this] {
        return scalar(connection(),
                      QStringLiteral("select count(*) from tblDossierReference where DossierId is null and "
                                     "DossierIdText is null"))
                   .toInt()
            == 3
            && scalar(connection(),
                      QStringLiteral("select count(*) from tblSettings where SKey = 'DossierKeysFilled2'"))
                       .toInt()
            == 0;
    };
    // Takes the database back to the state before a fill. The keys themselves stay in Value2, so
    // the next fill has the same work to do.
    const auto reset = [this] {
        return forgetTheFill()
            && !dbExecute(connection(),
                          QStringLiteral("update tblDossierReference set DossierId = null, DossierIdText = null"))
                    .isError();
    };
    // A mark left by an earlier test would make the child skip the fill, and its listing would
    // then hold no updates to kill at.
    QVERIFY(reset());
    QTemporaryDir folder;
    const QString listing = folder.filePath(QStringLiteral("listing"));
    const ChildRun whole = runChild(QStringLiteral(DOSSIER_WORK_CHILD),
                                    {database, QStringLiteral("fill"), QStringLiteral("--list"), listing});
    QCOMPARE(whole.result, QStringLiteral("0"));
    QCOMPARE(keysOf(old.at(1)), QStringLiteral("-|TX-2|TX-2"));

    const QList<qint64> points = statementNumbers(listing, QStringLiteral("Update tblDossierReference"));
    QVERIFY(points.size() >= 4);
    for (const qint64 point : points) {
        const QString where = QStringLiteral("killed before statement %1").arg(point);
        QVERIFY(reset());
        const ChildRun stopped = runChild(QStringLiteral(DOSSIER_WORK_CHILD),
                                          {database, QStringLiteral("fill"), QStringLiteral("--kill-before"),
                                           QString::number(point)});
        QVERIFY2(stopped.killed, qPrintable(where));
        // At the later points the child has already changed some rows. That they read as null
        // again shows that the rows and the mark are written in one transaction, which the kill
        // undoes as a whole.
        QVERIFY2(unfilled(), qPrintable(where));
    }
    // The last kill left the rows unfilled, so this call stands for the next start of the program
    // and has all three to do.
    QCOMPARE(DossierRecords(connection()).fillKeysOnce(), 0);
    QCOMPARE(QStringList({keysOf(old.at(0)), keysOf(old.at(1)), keysOf(old.at(2))}),
             (QStringList{"1|-|1", "-|TX-2|TX-2", "3|-|3"}));
}

// A program that starts while another fills the key columns reads the
// mark before the other has committed it, waits for the other's unit, reads
// the mark again under the lock and fills nothing a second time.
void tst_DossierRecords::fillWhileAnotherProgramFills()
{
    QVERIFY(forgetTheFill());
    // This row shows who filled: its key is in the key field alone, and a fill by the child would
    // copy it into DossierIdText.
    const qint32 left = oldWindowRow(QStringLiteral("TX-LEFT"));
    QVERIFY(left != 0);
    QTemporaryDir folder;
    const QString listing = folder.filePath(QStringLiteral("listing"));
    // Counts the child's queries on tblSettings in its listing. A listing that cannot be opened
    // yet counts as 0, so the wait below can ask before the child has made the file.
    const auto markReads = [&listing] {
        QFile file(listing);
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        return int(file.readAll().count("from tblSettings"));
    };

    // The other program, part-way through its fill: the unit and the lock
    // taken, the mark written, the row above left as it stands.
    DbTransaction other(connection());
    QVERIFY(other.isActive());
    DbError locked;
    QVERIFY2(connection().lockForUnit(QStringLiteral("dossier-key-fill"), &locked), qPrintable(locked.text()));
    clsSettings settings;
    settings.setDbConnection(connection());
    // Written inside the open transaction, so the child cannot see it until the commit below.
    QVERIFY(settings.SaveSetting(QStringLiteral("Build"), QStringLiteral("DossierKeysFilled2"), QStringLiteral("1")));

    QProcess child;
    // The child's error output goes straight to that of the test, while its normal output stays to
    // be read for the result.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QStringLiteral(DOSSIER_WORK_CHILD),
                {connection().databaseName(), QStringLiteral("fill"), QStringLiteral("--list"), listing});
    QVERIFY(child.waitForStarted());
    QElapsedTimer waited;
    waited.start();
    // Asks every 20 ms for at most 30 seconds, as the child may be slow to start. The check after
    // it fails if the read never came, or if the child has read a second time without waiting.
    while (markReads() == 0 && waited.elapsed() < 30000)
        QThread::msleep(20);
    QCOMPARE(markReads(), 1);
    // Its first read has run before the mark was committed, and it now
    // waits for this unit.
    QThread::msleep(500);
    // A child that did not wait would have had half a second to finish. The timeout of 0 only asks
    // whether it has ended.
    QVERIFY(!child.waitForFinished(0));
    // Ends the unit the child is waiting for. From here on the mark is there for its second read.
    QVERIFY(other.commit());

    const ChildRun run = readChild(child);
    QVERIFY2(run.finished && !run.killed, qPrintable(run.output));
    QCOMPARE(run.result, QStringLiteral("0"));
    QCOMPARE(markReads(), 2);
    // Still without key columns: a second fill would have given '-|TX-LEFT|TX-LEFT'.
    QCOMPARE(keysOf(left), QStringLiteral("-|-|TX-LEFT"));
    QCOMPARE(scalar(connection(), QStringLiteral("select count(*) from tblSettings where SKey = 'DossierKeysFilled2'"))
                 .toInt(),
             1);
}

// The class with Q_OBJECT is defined in a source file, so moc's output has to be included here
// after it; without that include its meta-object code would be missing at link time.
ARCHIVON_TEST_APPLESS_MAIN(tst_DossierRecords)
#include "tst_DossierRecords.moc"
