/*
 * Checks three decisions row by row: which of five rights a user gets, which notice appears at
 * each tick, and whether the window link starts and for which partner. Before each row a test
 * database is brought to the current schema and "piet" is logged on; the rights and link tests
 * then write their settings into it and read the decision back. A null string in a row leaves that
 * setting unwritten, which is a different case from storing "0".
 */
#include "CabinetOffice.h"
#include "MainMenus.h"
#include "SchemaFixture.h"
#include "TestDatabase.h"
#include "TestMain.h"

#include <QTest>

class tst_MainMenus : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void menuRights_data();
    void menuRights();
    void panelNotices_data();
    void panelNotices();
    void windowLinkStart_data();
    void windowLinkStart();

private:
    std::unique_ptr<TestDatabase> m_db;
};

void tst_MainMenus::init()
{
    ARCHIVON_TEST_DATABASE(db);
    QString why;
    QVERIFY2(bringToCurrentSchema(db->connection(), &why), qPrintable(why));
    // Ownership passes to the member only once the schema is in place; from here on db is empty,
    // so the log-on goes through m_db.
    m_db = std::move(db);
    CabinetOffice::logOn(QStringLiteral("piet"), m_db->connection());
}

void tst_MainMenus::cleanup()
{
    // The identity is one shared instance that outlives the row, so it lets go of its connection
    // before the database is destroyed.
    UserIdentity::instance().setDbConnection(DbConnection());
    m_db.reset();
}

void tst_MainMenus::menuRights_data()
{
    QTest::addColumn<QString>("use"); // Rights/Use; null: no row
    QTest::addColumn<QStringList>("held");
    QTest::addColumn<QList<bool>>("expected"); // ReadEditRights .. CreateDossiers

    const QList<bool> all{true, true, true, true, true};
    QTest::newRow("rights not switched on") << QString() << QStringList{} << all;
    // Holding no rights restricts nobody while the switch is off: all five come out true, just as
    // with no row at all.
    QTest::newRow("switched off") << "0" << QStringList{} << all;
    QTest::newRow("on, nothing held") << "1" << QStringList{} << QList<bool>{false, false, false, false, false};
    // The expected flags follow the order of the list built in menuRights, not the order of the
    // held names: the third and fourth are ReadDossierType and ReadDossiers.
    QTest::newRow("on, reading only") << "1" << QStringList{"ReadDossiers", "ReadDossierType"}
                                      << QList<bool>{false, false, true, true, false};
    QTest::newRow("on, everything held")
        << "1" << QStringList{"ReadEditRights", "EditSettings", "ReadDossierType", "ReadDossiers", "CreateDossiers"}
        << all;
}

void tst_MainMenus::menuRights()
{
    QFETCH(QString, use);
    QFETCH(QStringList, held);
    QFETCH(QList<bool>, expected);

    const DbConnection connection = m_db->connection();
    if (!use.isNull())
        CabinetOffice::setShared(connection, QStringLiteral("Rights"), QStringLiteral("Use"), use);
    clsUserAuth auth;
    auth.setDbConnection(connection);
    auth.setUserName(QStringLiteral("piet"));
    for (const QString &right : held)
        QVERIFY(auth.SaveRight(right, QStringLiteral("piet")));
    // Loads after the switch and the rights have been saved, so that fncRead sees this row's
    // values in auth; 0 means success.
    QCOMPARE(auth.LoadRights(), 0);
    const MenuRights rights = MenuRights::fncRead(&auth);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE((QList<bool>{rights.ReadEditRights, rights.EditSettings, rights.ReadDossierType, rights.ReadDossiers,
                          rights.CreateDossiers}),
             expected);
}

void tst_MainMenus::panelNotices_data()
{
    QTest::addColumn<bool>("waiting");
    QTest::addColumn<bool>("copies");
    QTest::addColumn<QStringList>("texts"); // four ticks

    const QString docs = QStringLiteral("Er zijn nog documenten om op te bergen");
    const QString copy = QStringLiteral("Er staan dossiers gereed om te kopieren naar de lokale omgeving");
    QTest::newRow("nothing to say") << false << false << QStringList{"", "", "", ""};
    // The first and third ticks belong to the waiting documents, the second and fourth to the
    // copies. A tick whose subject has nothing to say stays blank.
    QTest::newRow("waiting documents: every other tick") << true << false << QStringList{docs, "", docs, ""};
    QTest::newRow("copies only: the other phase") << false << true << QStringList{"", copy, "", copy};
    QTest::newRow("both take turns") << true << true << QStringList{docs, copy, docs, copy};
}

void tst_MainMenus::panelNotices()
{
    QFETCH(bool, waiting);
    QFETCH(bool, copies);
    QFETCH(QStringList, texts);

    // One object serves all four ticks because the phase carries over between calls; a new one for
    // each tick would repeat the first phase.
    PanelNotices notices;
    QString tooltip;
    for (const QString &text : texts) {
        const PanelNotices::Notice notice = notices.fncTick(waiting, copies, nullptr);
        QCOMPARE(notice.text, text);
        QCOMPARE(notice.picture == PanelNotices::Picture::None, text.isEmpty());
        // A blank tick brings no new tooltip, so the variable keeps the one from the last tick
        // that had a text.
        QCOMPARE(notice.newTooltip, !text.isEmpty());
        if (notice.newTooltip)
            tooltip = notice.tooltip;
    }
    // In both rows with copies the fourth tick is a copy notice, so its tooltip is the one left
    // here.
    if (copies)
        QCOMPARE(tooltip, QStringLiteral("Klik om de dossiers te kopieren"));
}

void tst_MainMenus::windowLinkStart_data()
{
    QTest::addColumn<QString>("openVia");
    QTest::addColumn<QString>("dare"); // null: no row
    QTest::addColumn<QString>("medicom");
    QTest::addColumn<bool>("start");
    QTest::addColumn<bool>("useDare");
    QTest::addColumn<bool>("useMedicom");

    QTest::newRow("nothing asks for it") << "0" << QString() << QString() << false << false << false;
    QTest::newRow("OpenViaWindow alone") << "1" << "0" << "0" << true << false << false;
    // The value need not be exactly 1: "1.4" rounds to 1 and starts the link.
    QTest::newRow("OpenViaWindow rounds to 1") << "1.4" << QString() << QString() << true << false << false;
    QTest::newRow("DARE") << "0" << "1" << "0" << true << true << false;
    QTest::newRow("Medicom") << "0" << "0" << "1" << true << false << true;
    // With both set to "1" only useDare comes out true; the two are not in use together.
    QTest::newRow("DARE wins over Medicom") << "0" << "1" << "1" << true << true << false;
    // Use and start are judged separately: "True" counts as in use, yet only start stays false
    // because OpenViaWindow is "0".
    QTest::newRow("DARE True is in use but does not start it") << "0" << "True" << QString() << false << true << false;
    QTest::newRow("Medicom without a DARE row") << "0" << QString() << "1" << true << false << true;
}

void tst_MainMenus::windowLinkStart()
{
    QFETCH(QString, openVia);
    QFETCH(QString, dare);
    QFETCH(QString, medicom);
    QFETCH(bool, start);
    QFETCH(bool, useDare);
    QFETCH(bool, useMedicom);

    const DbConnection connection = m_db->connection();
    if (!dare.isNull())
        CabinetOffice::setShared(connection, QStringLiteral("Connect"), QStringLiteral("DARE"), dare);
    if (!medicom.isNull())
        CabinetOffice::setShared(connection, QStringLiteral("Connect"), QStringLiteral("Medicom"), medicom);
    // openVia is handed in as an argument, whereas the other two values are found through the
    // connection and so must be stored first.
    const WindowLinkStart link = WindowLinkStart::fncRead(connection, openVia);
    QCOMPARE(link.start, start);
    QCOMPARE(link.useDare, useDare);
    QCOMPARE(link.useMedicom, useMedicom);
}

ARCHIVON_TEST_GUI_MAIN(tst_MainMenus)
#include "tst_MainMenus.moc"
