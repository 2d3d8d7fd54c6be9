/*
 * Checks the dialog that lets a user pick one of the tabs of a dossier type, against a real
 * database at the current schema. The set-up creates two types, one with tabs and one whose tabs
 * are deleted again, and keeps their ids for the tests. Each test builds its own dialog on the
 * shared connection, then reads the combo box, clicks a button and looks at the answers the dialog
 * holds afterwards.
 */
#include "SchemaFixture.h"
#include "ScriptedPrompts.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "clsDossierType.h"
#include "frmGetTabType.h"

#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QPushButton>
#include <QTest>

class tst_frmGetTabType : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void offersEveryTabOfTheType();
    void cancelChoosesNothing();
    void emptyListCannotBeConfirmed();

private:
    std::unique_ptr<frmGetTabType> dialogFor(qint32 typeId);

    std::unique_ptr<TestDatabase> m_db;
    qint32 m_typeId = 0;
    qint32 m_bareId = 0;
};

void tst_frmGetTabType::initTestCase()
{
    ARCHIVON_TEST_DATABASE(db);
    QString why;
    QVERIFY2(bringToCurrentSchema(db->connection(), &why), qPrintable(why));
    m_db = std::move(db);
    clsDossierType type;
    type.setDbConnection(m_db->connection());
    QCOMPARE(type.CreateType(QStringLiteral("Klant"), QStringLiteral("Klanten")), 0);
    // The test below expects two lines for this type after this single CreateTab, with Brief in
    // second place, so a new type already brings a tab of its own.
    QCOMPARE(type.CreateTab(QStringLiteral("Brief"), QStringLiteral("Post %YYYY %###")), 0);
    m_typeId = type.DossierId();
    clsDossierType bare;
    bare.setDbConnection(m_db->connection());
    QCOMPARE(bare.CreateType(QStringLiteral("Kaal"), QStringLiteral("Kaal")), 0);
    // CreateType leaves a tab behind, so a type without tabs has to be made by deleting the row
    // directly.
    QVERIFY(!dbExecute(m_db->connection(), QStringLiteral("delete from tblDossierTabs where DossierTypeId = ?"),
                       {bare.DossierId()})
                 .isError());
    m_bareId = bare.DossierId();
}

std::unique_ptr<frmGetTabType> tst_frmGetTabType::dialogFor(qint32 typeId)
{
    auto dialog = std::make_unique<frmGetTabType>();
    // The connection goes in before the type id. The dialog is neither shown nor executed, so the
    // tests see the list as these two calls leave it.
    dialog->setContext({.connection = m_db->connection()});
    dialog->setDossierTypeId(typeId);
    return dialog;
}

void tst_frmGetTabType::offersEveryTabOfTheType()
{
    auto dialog = dialogFor(m_typeId);
    QCOMPARE(dialog->DossierTypeId(), m_typeId);
    QCOMPARE(dialog->findChild<QComboBox *>(QStringLiteral("cmbType"))->count(), 2);
    QCOMPARE(dialog->findChild<QComboBox *>(QStringLiteral("cmbType"))->currentIndex(), 0);
    // Date codes filled in for today, no sequence number.
    const QString post = QStringLiteral("Post %1 #").arg(QDate::currentDate().year());
    QCOMPARE(dialog->findChild<QComboBox *>(QStringLiteral("cmbType"))->itemText(1), post);
    dialog->findChild<QComboBox *>(QStringLiteral("cmbType"))->setCurrentIndex(1);
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("cmdOk")), Qt::LeftButton);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QCOMPARE(dialog->DossierType(), QStringLiteral("Brief"));
    // The description comes back as it was displayed, with the year filled in, and not as the
    // stored pattern with its % codes.
    QCOMPARE(dialog->DossierDescription(), post);
}

void tst_frmGetTabType::cancelChoosesNothing()
{
    auto dialog = dialogFor(m_typeId);
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("cmdCancel")), Qt::LeftButton);
    QVERIFY(dialog->DossierType().isEmpty());
    QVERIFY(dialog->DossierDescription().isEmpty());
}

void tst_frmGetTabType::emptyListCannotBeConfirmed()
{
    auto dialog = dialogFor(m_bareId);
    QCOMPARE(dialog->findChild<QComboBox *>(QStringLiteral("cmbType"))->count(), 0);
    QVERIFY(!dialog->findChild<QPushButton *>(QStringLiteral("cmdOk"))->isEnabled());
    // The counterpart with a filled list shows that the disabled button comes from the lack of
    // tabs. The assignment also destroys the first dialog.
    dialog = dialogFor(m_typeId);
    QVERIFY(dialog->findChild<QPushButton *>(QStringLiteral("cmdOk"))->isEnabled());
}

ARCHIVON_TEST_WIDGETS_MAIN(tst_frmGetTabType)
#include "tst_frmGetTabType.moc"
