#include "ChildProgram.h"
#include "DossierRecords.h"
#include "DossierTypeFixture.h"
#include "SchemaFixture.h"
#include "ScriptedPrompts.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "clsDossierType.h"
#include "clsTranslate.h"
#include "modData.h"

#include <QDate>
#include <QTemporaryDir>
#include <QTest>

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

private:
    DbConnection connection() const { return m_db->connection(); }
    // RefId → "order:description:type" of its tabs, in order.
    QStringList tabsOf(qint32 refId) const;

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    clsDossierType m_type;
    clsDossierType m_bare;
    clsTranslate m_english;
};

void tst_DossierRecords::initTestCase()
{
    ARCHIVON_TEST_DATABASE(db);
    QString why;
    QVERIFY2(bringToCurrentSchema(db->connection(), &why), qPrintable(why));
    m_db = std::move(db);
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
    QVERIFY2(makeDossierType(connection(), TypeLayout::withoutTabs(QStringLiteral("Kaal")), m_bare,
                             &why),
             qPrintable(why));
}

void tst_DossierRecords::init()
{
    m_prompts = std::make_unique<ScriptedPrompts>();
    QVERIFY(m_db->exec(
        {QStringLiteral("delete from tblDossierReference"), QStringLiteral("delete from tblDossierRefTabs")}));
}

QStringList tst_DossierRecords::tabsOf(qint32 refId) const
{
    QStringList tabs;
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
    QCOMPARE(english.createTabs(none, 99, QStringLiteral("Kaal"), DossierRecords::TabOrder::OwnOrder), 0);
    QCOMPARE(tabsOf(99), QStringList{"1:Case file:Kaal"});

    const DossierRecords dutch(connection());
    QCOMPARE(dutch.firstTabs(m_bare).value(0).TabDescription(), QStringLiteral("Dossier"));
    // A type's own tabs come as they are.
    QCOMPARE(english.firstTabs(m_type).size(), m_type.DossierTabs().size());
}

void tst_DossierRecords::tabOrders_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("tabs");
    // The type's tabs: Dossier (1, not made), Brieven (2).
    QTest::newRow("a new-dossier record keeps each tab's own place")
        << int(DossierRecords::TabOrder::OwnOrder) << QStringList{"2:Brieven:Brief"};
    QTest::newRow("the cover sheet numbers the tabs it makes from 1")
        << int(DossierRecords::TabOrder::Counted) << QStringList{"1:Brieven:Brief"};
}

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
    QCOMPARE(
        scalar(connection(), QStringLiteral("select Description from tblDossierReference where RefId = ?"), {refId})
            .toString(),
        QStringLiteral("1"));
    QCOMPARE(tabsOf(refId), QStringList{});
}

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
    qint32 again = 0;
    QCOMPARE(records.create(m_type, {QStringLiteral("123"), {}, {}, true}, nullptr, DossierRecords::TabOrder::OwnOrder,
                            again),
             DossierRecords::kDossierExists);
    QCOMPARE(again, numeric);

    qint32 found = -1;
    QCOMPARE(records.findByKey(m_type.DossierId(), QStringLiteral("123"), found), 0);
    QCOMPARE(found, numeric);
    QCOMPARE(records.findByKey(m_type.DossierId(), QStringLiteral("O'Brien"), found), 0);
    QCOMPARE(found, text);
    QCOMPARE(records.findByKey(m_bare.DossierId(), QStringLiteral("O'Brien"), found), 0);
    QCOMPARE(found, 0);
    QCOMPARE(records.findById(m_type.DossierId(), text, found), 0);
    QCOMPARE(found, text);
    // A RefId of another type is no dossier of this one.
    QCOMPARE(records.findById(m_bare.DossierId(), text, found), 0);
    QCOMPARE(found, 0);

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

void tst_DossierRecords::addMissingTabs()
{
    const DossierRecords records(connection());
    const QList<clsDossierTab> first = records.firstTabs(m_type);
    qint32 refId = 0;
    QCOMPARE(records.create(m_type, {}, &first, DossierRecords::TabOrder::Counted, refId), 0);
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
    const ChildRun whole = runChild(QStringLiteral(DOSSIER_WORK_CHILD),
                                    {database, QStringLiteral("create"), QStringLiteral("Klant"), QStringLiteral("W1"),
                                     QStringLiteral("--list"), listing});
    QCOMPARE(whole.result, QStringLiteral("0"));
    qint32 refId = 0;
    QCOMPARE(records.findByKey(m_type.DossierId(), QStringLiteral("W1"), refId), 0);
    const QStringList wholeTabs = tabsOf(refId);
    QVERIFY(!wholeTabs.isEmpty());

    const QList<qint64> points = statementNumbers(listing, QStringLiteral("Insert into tblDossierReference"));
    QVERIFY(points.size() >= 3);
    for (const qint64 point : points) {
        const QString key = QStringLiteral("K%1").arg(point);
        const QString where = QStringLiteral("killed before statement %1").arg(point);
        const ChildRun stopped = runChild(QStringLiteral(DOSSIER_WORK_CHILD),
                                          {database, QStringLiteral("create"), QStringLiteral("Klant"), key,
                                           QStringLiteral("--kill-before"), QString::number(point)});
        QVERIFY2(stopped.killed, qPrintable(where));
        QCOMPARE(records.findByKey(m_type.DossierId(), key, refId), 0);
        QVERIFY2(refId == 0, qPrintable(where));
        QCOMPARE(records.create(m_type, {key, {}, {}, true}, &first, DossierRecords::TabOrder::OwnOrder, refId), 0);
        QCOMPARE(tabsOf(refId), wholeTabs);
    }
    QCOMPARE(scalar(connection(), QStringLiteral("select count(*) from tblDossierRefTabs where RefTabId = Id")).toInt(),
             scalar(connection(), QStringLiteral("select count(*) from tblDossierRefTabs")).toInt());
    QCOMPARE(scalar(connection(), QStringLiteral("select count(*) from tblDossierReference where RefId = Id")).toInt(),
             int(points.size()) + 1);
}

ARCHIVON_TEST_APPLESS_MAIN(tst_DossierRecords)
#include "tst_DossierRecords.moc"
