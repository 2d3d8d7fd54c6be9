/*
 * Drives three smaller settings widgets through their child controls, which are found by object
 * name, and checks what they show and what reaches the database. Every test gets a fresh database,
 * a set of scripted prompt answers and the user "piet" logged on. Stored values are written before
 * a widget is shown, and saved ones are read back past the widget, through clsSettings or
 * clsUserAuth. Expected positions are worked out from twips, at 15 to the pixel.
 */
#include "CabinetOffice.h"
#include "SchemaFixture.h"
#include "ScriptedPrompts.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "clsSettings.h"
#include "ctrlBackLogSettings.h"
#include "ctrlRights.h"
#include "frmAdvancedFields.h"
#include "frmRights.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QPushButton>
#include <QSize>
#include <QTest>
#include <QTextEdit>

// The smaller windows of the settings: the field preview, the backlog
// control and the rights window, offscreen.
class tst_SettingsWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void previewLaysOutTheFields_data();
    void previewLaysOutTheFields();
    void backlogControlReadsOnce();
    void rightsWindow();

private:
    // Declared before the prompts, so it is also destroyed after them if cleanup has not already
    // emptied both.
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedPrompts> m_prompts;
};

void tst_SettingsWindows::init()
{
    ARCHIVON_TEST_DATABASE(db);
    QString why;
    QVERIFY2(bringToCurrentSchema(db->connection(), &why), qPrintable(why));
    m_db = std::move(db);
    m_prompts = std::make_unique<ScriptedPrompts>();
    CabinetOffice::logOn(QStringLiteral("piet"), m_db->connection());
}

void tst_SettingsWindows::cleanup()
{
    m_prompts.reset();
    // UserIdentity is a single shared instance that outlives the test, so it is given an empty
    // connection before the database behind the old one is released.
    UserIdentity::instance().setDbConnection(DbConnection());
    m_db.reset();
}

void tst_SettingsWindows::previewLaysOutTheFields_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("fields");
    QTest::addColumn<bool>("memo");
    // With 0 fields the test creates no type, so the key "test" is looked up in vain. The preview
    // must still report success and stay empty.
    QTest::newRow("a key that names no type: no rows, no memo") << "test" << 0 << false;
    QTest::newRow("two fields and a memo") << "TWEE" << 2 << true;
    QTest::newRow("thirty fields, the last below the window") << "DERTIG" << 30 << false;
}

void tst_SettingsWindows::previewLaysOutTheFields()
{
    QFETCH(QString, type);
    QFETCH(int, fields);
    QFETCH(bool, memo);
    if (fields > 0) {
        clsDossierType made;
        made.setDbConnection(m_db->connection());
        QCOMPARE(made.CreateType(type, type), 0);
        // Fields are numbered from 1. Only the first gets the two flags at the end of the call,
        // the others get 0 for both.
        for (int i = 1; i <= fields; ++i)
            made.CreateField(i, QStringLiteral("Veld %1").arg(i), 0, i == 1, i == 1 ? 1 : 0);
        made.setUseMemo(memo);
        QCOMPARE(made.UpdateCurrentType(), 0);
    }
    frmAdvancedFields preview;
    preview.setDbConnection(m_db->connection());
    QCOMPARE(preview.fncFillType(type), 0);
    // The preview must be on screen before visibility is tested, since a child of a hidden window
    // counts as not visible.
    preview.show();
    QCOMPARE(preview.findChild<QTextEdit *>(QStringLiteral("txtMemo"))->isVisible(), memo);
    // Label 0 exists but stays hidden, and the rows for the fields start at 1. The two checks that
    // follow pin the last row: one for the last field, none after it.
    QVERIFY(!preview.lblField(0)->isVisible());
    QVERIFY(preview.lblField(fields));
    QVERIFY(!preview.lblField(fields + 1));
    // Row 2 lies at (480 + 400) / 15 = 58.67, rounded to 59, and row 30 at (480 + 29 * 400) / 15 =
    // 805.33, rounded to 805.
    for (int i = 1; i <= fields; ++i) {
        QLabel *label = preview.lblField(i);
        QLineEdit *box = preview.txtText(i);
        // The preview shows fixed texts, not the names "Veld 1", "Veld 2" given to the fields
        // above.
        QCOMPARE(label->text(), QStringLiteral("Field"));
        QCOMPARE(box->text(), QStringLiteral("Text1"));
        QVERIFY(!label->isEnabled() && !box->isEnabled());
        // 400 twips a row, from 480; labels at 360, boxes at 2400.
        QCOMPARE(label->y(), qRound((480 + (i - 1) * 400) / 15.0));
        QCOMPARE(box->y(), label->y());
        QCOMPARE(label->x(), 24);
        QCOMPARE(box->x(), 160);
    }
}

void tst_SettingsWindows::backlogControlReadsOnce()
{
    // Stored before the control is shown, because showing it is what loads the value. The number
    // in front of the key goes with the number of tabs chosen, so one tab reads "1 Doc00".
    CabinetOffice::setShared(m_db->connection(), QStringLiteral("BackLogSettings"), QStringLiteral("1 Doc00"),
                             QStringLiteral("Post"));
    ctrlBackLogSettings control(*m_prompts);
    control.setDbConnection(m_db->connection());
    control.show();
    auto *row = control.findChild<QLineEdit *>(QStringLiteral("txtFolder(0)"));
    auto *ok = control.findChild<QPushButton *>(QStringLiteral("cmdSave"));
    auto *number = control.findChild<QComboBox *>(QStringLiteral("cmbNumberOfTabs"));
    QCOMPARE(row->text(), QStringLiteral("Post"));
    QVERIFY(!ok->isEnabled());
    // keyClicks types into the text already there, so the row is emptied first.
    row->clear();
    QTest::keyClicks(row, QStringLiteral("Inkomend"));
    QVERIFY(ok->isEnabled());
    // Hidden and shown again, as a repaint would, it keeps what was typed.
    control.hide();
    control.show();
    control.repaint();
    QCOMPARE(row->text(), QStringLiteral("Inkomend"));
    // "Annuleren" reads the stored value again.
    QTest::mouseClick(control.findChild<QPushButton *>(QStringLiteral("cmdCancel")), Qt::LeftButton);
    QCOMPARE(row->text(), QStringLiteral("Post"));
    // A number chosen stays until "OK".
    QVERIFY(number->isEnabled());
    // Emitted by hand, because activated stands for a choice by the user and is not sent when code
    // changes the index. Index 1 means two tabs, for which nothing is stored yet, hence the empty
    // row and, after saving, the key "2 Doc00".
    Q_EMIT number->activated(1);
    QVERIFY(!number->isEnabled());
    QCOMPARE(row->text(), QString());
    QTest::keyClicks(row, QStringLiteral("x"));
    QTest::mouseClick(ok, Qt::LeftButton);
    QVERIFY(!ok->isEnabled());
    QVERIFY(number->isEnabled());
    clsSettings settings;
    settings.setDbConnection(m_db->connection());
    QString value;
    QVERIFY(settings.GetSetting(QStringLiteral("BackLogSettings"), QStringLiteral("2 Doc00"), value, true));
    QCOMPARE(value, QStringLiteral("x"));
    // Rows 0 to n editable, the rest not; with prmDisable the other way.
    QCOMPARE(control.fncEnableRows(3, false), 0);
    QVERIFY(control.findChild<QLineEdit *>(QStringLiteral("txtName(3)"))->isEnabled());
    QVERIFY(!control.findChild<QLineEdit *>(QStringLiteral("txtName(4)"))->isEnabled());
    control.fncEnableRows(3, true);
    QVERIFY(!control.findChild<QLineEdit *>(QStringLiteral("txtFolder(3)"))->isEnabled());
    QVERIFY(control.findChild<QLineEdit *>(QStringLiteral("txtFolder(4)"))->isEnabled());
}

void tst_SettingsWindows::rightsWindow()
{
    clsUserAuth auth;
    auth.setDbConnection(m_db->connection());
    auth.setUserName(QStringLiteral("piet"));
    // Saved before the window is made, so that "kees" is already a holder when the lists are
    // filled.
    QVERIFY(auth.SaveRight(QStringLiteral("StartScan"), QStringLiteral("kees")));
    frmRights window(*m_prompts);
    window.setContext({.connection = m_db->connection(), .userAuth = &auth});
    window.show();
    // 7005 twips at 15 to the pixel give exactly 467.
    QCOMPARE(window.width(), qRound(7005 / 15.0));
    ctrlRights *rights = window.findChild<ctrlRights *>(QStringLiteral("ctrlRights"));
    QCOMPARE(rights->geometry(), window.rect());
    auto *holders = rights->findChild<QListWidget *>(QStringLiteral("lstHolders"));
    auto *list = rights->findChild<QListWidget *>(QStringLiteral("lstRights"));
    QCOMPARE(holders->count(), 1);
    QCOMPARE(holders->item(0)->text(), QStringLiteral("kees"));
    QCOMPARE(list->count(), 14);
    QCOMPARE(list->item(8)->toolTip(), QStringLiteral("StartScan"));
    QCOMPARE(list->item(8)->checkState(), Qt::Checked);
    list->item(0)->setCheckState(Qt::Checked);
    // The control follows the window's size.
    window.resize(700, 500);
    QCOMPARE(rights->size(), QSize(700, 500));
    // Closing with a change asks; Cancel stays, Yes stores and closes.
    m_prompts->answerNext(prompt::Cancel);
    window.close();
    QVERIFY(window.isVisible());
    m_prompts->answerNext(prompt::Yes);
    window.close();
    QVERIFY(!window.isVisible());
    QMap<QString, QString> stored;
    QVERIFY(!clsUserAuth::ReadHolders(m_db->connection(), stored).isError());
    QCOMPARE(stored.value(QStringLiteral("readeditrights")), QStringLiteral("kees"));
}

ARCHIVON_TEST_WIDGETS_MAIN(tst_SettingsWindows)
#include "tst_SettingsWindows.moc"
