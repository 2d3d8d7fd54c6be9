/*
 * Checks the dialog that supplies a description, either picked from those stored for a dossier
 * type or typed in freely. The descriptions are first written through DefaultFolderSettings, and
 * the dialog then reads them back over the same connection. One test looks at the list and the
 * translated texts without showing the dialog. The other shows it, types and clicks as a user
 * would, and compares the text returned.
 */
#include "DefaultFolderSettings.h"
#include "SchemaFixture.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "clsTranslate.h"
#include "frmNewDescToCheck.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// The choice of a description for a checklist item: what it offers and
// what it gives back.
class tst_frmNewDescToCheck : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void offersTheKeysDescriptionsSorted();
    void answers_data();
    void answers();
};

namespace {

// Descriptions kept for the key "Klant Type^Brieven" and for another key.
bool keepDescriptions(const DbConnection &connection)
{
    DefaultFolderSettings settings;
    settings.setDbConnection(connection);
    // The load also selects the key to work on: the calls below name a folder but no key.
    if (settings.load(QStringLiteral("Klant Type^Brieven")).isError())
        return false;
    // The chain stops at the first failure, and its order matters: the folder Post is added before
    // descriptions are stored in it. The empty folder name stands for the level above the folders.
    return settings.setDescriptions(QString(), {QStringLiteral("Offerte"), QStringLiteral("Brief")}).number == 0
        && settings.addFolder(QString(), QStringLiteral("Post")).number == 0
        && settings.setDescriptions(QStringLiteral("Post"), {QStringLiteral("Aanmaning")}).number == 0;
}

} // namespace

void tst_frmNewDescToCheck::offersTheKeysDescriptionsSorted()
{
    ARCHIVON_TEST_DATABASE(db);
    QString why;
    QVERIFY2(bringToCurrentSchema(db->connection(), &why), qPrintable(why));
    QVERIFY(keepDescriptions(db->connection()));
    // Declared before the dialog, which receives a pointer to it, so that it is destroyed after
    // the dialog.
    clsTranslate translate;
    translate.setDbConnection(db->connection());
    translate.setLanguage(clsTranslate::English);
    QCOMPARE(translate.Load(), 0);

    frmNewDescToCheck dialog;
    dialog.setDbConnection(db->connection());
    dialog.setDossierType(QStringLiteral("Klant Type^Brieven"));
    dialog.setTranslate(&translate);
    QStringList offered;
    for (int i = 0; i < dialog.cmbDescription()->count(); ++i)
        offered << dialog.cmbDescription()->itemText(i);
    // Stored as Offerte and Brief at the upper level and Aanmaning in Post, the three come out as
    // one sorted list without their folders.
    QCOMPARE(offered, (QStringList{"Aanmaning", "Brief", "Offerte"}));
    QCOMPARE(dialog.cmbDescription()->currentIndex(), 0);
    QVERIFY(dialog.cmbDescription()->isEditable());
    // The buttons are translated, the label keeps its Dutch text.
    QCOMPARE(dialog.btnCancel()->text(), translate.GetText(QStringLiteral("Annuleren")));
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("lblDescription"))->text(), QStringLiteral("Omschrijving"));
    QCOMPARE(dialog.windowTitle(),
             translate.GetText(QStringLiteral("Toevoegen van omschrijving voor checklist controle")));
}

// An empty "typed" skips the typing step altogether, so "clearFirst" has no effect in that row. In
// the third row "Offerte" is typed over the selected "Brief"; were the selection lost, the two
// texts would run together and the comparison would fail.
void tst_frmNewDescToCheck::answers_data()
{
    QTest::addColumn<QString>("typed"); // empty: the first line as offered
    QTest::addColumn<bool>("clearFirst"); // false: typed over the offered line as it opens
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("result");
    QTest::newRow("the offered line") << "" << true << true << "Brief";
    QTest::newRow("a text of one's own") << "Nieuwe brief" << true << true << "Nieuwe brief";
    QTest::newRow("typing replaces the offered line") << "Offerte" << false << true << "Offerte";
    QTest::newRow("cancelled") << "Nieuwe brief" << true << false << "";
}

void tst_frmNewDescToCheck::answers()
{
    QFETCH(QString, typed);
    QFETCH(bool, clearFirst);
    QFETCH(bool, ok);
    QFETCH(QString, result);
    ARCHIVON_TEST_DATABASE(db);
    QString why;
    QVERIFY2(bringToCurrentSchema(db->connection(), &why), qPrintable(why));
    DefaultFolderSettings settings;
    settings.setDbConnection(db->connection());
    QVERIFY(!settings.load(QStringLiteral("K^T")).isError());
    QCOMPARE(settings.setDescriptions(QString(), {QStringLiteral("Brief")}).number, 0);

    frmNewDescToCheck dialog;
    dialog.setDbConnection(db->connection());
    dialog.setDossierType(QStringLiteral("K^T"));
    // The dialog has to work without a translator too.
    dialog.setTranslate(nullptr);
    dialog.show();
    // The selection and the typed keys depend on keyboard focus, so the test waits until the
    // window is active.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // The offered line is chosen as a whole, so that typing replaces it.
    QCOMPARE(dialog.cmbDescription()->lineEdit()->selectedText(), QStringLiteral("Brief"));
    if (!typed.isEmpty()) {
        if (clearFirst)
            dialog.cmbDescription()->lineEdit()->clear();
        QTest::keyClicks(dialog.cmbDescription()->lineEdit(), typed);
    }
    QTest::mouseClick(ok ? dialog.btnOk() : dialog.btnCancel(), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    // On cancel the typed text is dropped and the answer is empty, even though the line edit held
    // "Nieuwe brief".
    QCOMPARE(dialog.newDescription(), result);
    // After either button the dialog has let go of its connection, so it does not hold on to the
    // database once it is closed.
    QVERIFY(dialog.dbConnection().isNull());
}

ARCHIVON_TEST_WIDGETS_MAIN(tst_frmNewDescToCheck)
#include "tst_frmNewDescToCheck.moc"
