/*
 * Checks which dossier types the type dialog offers to the current user, and what it answers after
 * a choice, a cancel or no choice at all. Three types with different lists of user names are
 * stored once, and the process-wide UserIdentity is made to report the user piet. The tests then
 * open dialogs in open or create mode on that shared data and compare the lines offered. The last
 * test changes both the identity and the data, so the order of the tests matters.
 */
#include "Recordset.h"
#include "SchemaFixture.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "UserIdentity.h"
#include "clsDossierType.h"
#include "frmGetType.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

class tst_frmGetType : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void offersTheTypesTheListsAdmit_data();
    void offersTheTypesTheListsAdmit();
    void choiceAndCancel();
    // Qt Test runs the slots in the order of declaration. This one takes Zaken away from piet in
    // the shared database, while the tests above count on it being offered, so it has to stay
    // behind them.
    void noNameNoType();

private:
    std::unique_ptr<frmGetType> dialog(bool useOpen);
    void addType(const char *key, const char *description, const QVariant &open, const QVariant &create);

    std::unique_ptr<TestDatabase> m_db;
};

void tst_frmGetType::addType(const char *key, const char *description, const QVariant &open, const QVariant &create)
{
    clsDossierType type;
    type.setDbConnection(m_db->connection());
    QCOMPARE(type.CreateType(QLatin1String(key), QLatin1String(description)), 0);
    // CreateType takes just the key and the description, so the two lists of names are written
    // straight into the row, found by its key.
    QVERIFY(!dbExecute(m_db->connection(),
                       QStringLiteral("update tblDossierTypes set OpenDossier = ?, Createdossier = ? where DossierType = ?"),
                       {open, create, QLatin1String(key)})
                 .isError());
}

void tst_frmGetType::initTestCase()
{
    ARCHIVON_TEST_DATABASE(db);
    QString why;
    QVERIFY2(bringToCurrentSchema(db->connection(), &why), qPrintable(why));
    m_db = std::move(db);
    UserIdentity::instance().setLogonSource([] { return QStringLiteral("piet"); });
    // The reset follows the change of logon source here and in noNameNoType, so that the next
    // question for the name goes to the new source.
    UserIdentity::instance().reset();
    UserIdentity::instance().setDbConnection(m_db->connection());
    // Rows come in the database's order, not by name.
    addType("Z", "Zaken", QString(), QStringLiteral("kees"));
    addType("A", "Archief", QStringLiteral("piet;kees"), QStringLiteral("piet"));
    // A typed null, unlike the empty string given to Zaken, so that both forms of a missing list
    // are covered.
    addType("M", "Meldingen", QStringLiteral("kees"), QVariant(QMetaType(QMetaType::QString)));
}

void tst_frmGetType::cleanupTestCase()
{
    // UserIdentity outlives this test object, so it must not keep a connection that belongs to
    // m_db.
    UserIdentity::instance().setLogonSource({});
    UserIdentity::instance().setDbConnection(DbConnection());
}

std::unique_ptr<frmGetType> tst_frmGetType::dialog(bool useOpen)
{
    auto choice = std::make_unique<frmGetType>();
    // The mode is set before the connection arrives, so the dialog already knows which of the two
    // lists applies.
    choice->setUseOpen(useOpen);
    choice->setContext({.connection = m_db->connection()});
    return choice;
}

void tst_frmGetType::offersTheTypesTheListsAdmit_data()
{
    QTest::addColumn<bool>("useOpen");
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<QString>("caption");

    // For piet the OpenDossier lists are empty for Zaken, "piet;kees" for Archief and "kees" for
    // Meldingen, which leaves the first two. The Createdossier lists are "kees", "piet" and null,
    // which leaves the last two. Zaken standing before Archief also shows that the lines are not
    // sorted by name.
    QTest::newRow("to open: the OpenDossier lists") << true << QStringList{"Zaken", "Archief"}
                                                   << "Kies het type dossier om te openen.";
    QTest::newRow("to create: the Createdossier lists, null admits")
        << false << QStringList{"Archief", "Meldingen"} << "Kies het type dossier om aan te maken.";
}

void tst_frmGetType::offersTheTypesTheListsAdmit()
{
    QFETCH(bool, useOpen);
    QFETCH(QStringList, offered);
    QFETCH(QString, caption);

    const auto choice = dialog(useOpen);
    QStringList lines;
    for (int i = 0; i < choice->cmbType()->count(); ++i)
        lines << choice->cmbType()->itemText(i);
    QCOMPARE(lines, offered);
    QCOMPARE(choice->cmbType()->currentIndex(), 0);
    QCOMPARE(choice->windowTitle(), caption);
    // Two or more: nothing is chosen before the user chooses.
    QVERIFY(choice->DossierType().isEmpty());
}

void tst_frmGetType::choiceAndCancel()
{
    auto choice = dialog(true);
    // Row 1 is Archief. The answer is the type's key "A", not the description shown in the list.
    choice->cmbType()->setCurrentIndex(1);
    choice->findChild<QPushButton *>(QStringLiteral("cmdOk"))->click();
    QCOMPARE(choice->DossierType(), QStringLiteral("A"));

    choice = dialog(true);
    choice->findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click();
    QVERIFY(choice->DossierType().isEmpty());
    QCOMPARE(choice->result(), int(QDialog::Rejected));
}

void tst_frmGetType::noNameNoType()
{
    UserIdentity::instance().setLogonSource([] { return QString(); });
    UserIdentity::instance().reset();
    const auto choice = dialog(true);
    // Without a user name even Zaken is left out, although its empty list admits piet.
    QCOMPARE(choice->cmbType()->count(), 0);
    QVERIFY(choice->DossierType().isEmpty());
    // The name has to be back before the next part, which expects piet to be offered one type.
    UserIdentity::instance().setLogonSource([] { return QStringLiteral("piet"); });
    UserIdentity::instance().reset();

    // One type offered: its key before any dialog shows.
    QVERIFY(!dbExecute(m_db->connection(), QStringLiteral("update tblDossierTypes set OpenDossier = 'kees' where "
                                                          "DossierType = 'Z'"))
                 .isError());
    // With Zaken now reserved for kees, Archief is the single line left for piet, and its key is
    // the answer without a click.
    const auto single = dialog(true);
    QCOMPARE(single->cmbType()->count(), 1);
    QCOMPARE(single->DossierType(), QStringLiteral("A"));
}

ARCHIVON_TEST_WIDGETS_MAIN(tst_frmGetType)
#include "tst_frmGetType.moc"
