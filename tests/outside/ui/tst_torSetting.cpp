#include "SchemaFixture.h"
#include "ScriptedPrompts.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "modKarvelFunctions.h"
#include "torSetting.h"

#include <QDateTime>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

// The settings control as an administrator uses it: what its buttons and
// keys store, read back the way the rest of the program reads it.
class tst_torSetting : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void roundTripThroughTheDescriptionLookup();
    void copyAndPasteBetweenKeys();
    void readOnlyWithoutTheRight();

private:
    // A control on the test database, showing prmKey.
    std::unique_ptr<torSetting> control(const QString &prmKey, bool allowUpdate);
    bool select(torSetting &control, const QString &folder);

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedPrompts> m_prompts;
};

void tst_torSetting::init()
{
    ARCHIVON_TEST_DATABASE(db);
    QString why;
    QVERIFY2(bringToCurrentSchema(db->connection(), &why), qPrintable(why));
    m_db = std::move(db);
    m_prompts = std::make_unique<ScriptedPrompts>();
}

void tst_torSetting::cleanup()
{
    m_prompts.reset();
    m_db.reset();
}

std::unique_ptr<torSetting> tst_torSetting::control(const QString &prmKey, bool allowUpdate)
{
    auto made = std::make_unique<torSetting>(*m_prompts);
    made->setDbConnection(m_db->connection());
    made->setAllowUpdate(allowUpdate);
    made->setSettingKey(prmKey);
    return made;
}

bool tst_torSetting::select(torSetting &control, const QString &folder)
{
    QTreeWidgetItemIterator it(control.findChild<QTreeWidget *>(QStringLiteral("tvwFolders")));
    for (; *it; ++it) {
        if ((*it)->data(0, Qt::UserRole + 1).toString() == folder) {
            control.findChild<QTreeWidget *>(QStringLiteral("tvwFolders"))->setCurrentItem(*it);
            return true;
        }
    }
    return false;
}

void tst_torSetting::roundTripThroughTheDescriptionLookup()
{
    const QString key = QStringLiteral("Klant Type^Brieven");
    auto shown = control(key, true);
    QCOMPARE(shown->SettingKey(), key);
    QCOMPARE(shown->findChild<QTreeWidget *>(QStringLiteral("tvwFolders"))->topLevelItemCount(), 1);
    QCOMPARE(shown->findChild<QTreeWidget *>(QStringLiteral("tvwFolders"))->topLevelItem(0)->text(0),
             QStringLiteral("Brieven"));

    // The tab itself: two descriptions, one with a date code.
    m_prompts->typeNext(QStringLiteral("Brief %YYYY"));
    QTest::mouseClick(shown->findChild<QPushButton *>(QStringLiteral("cmdNewDescription")), Qt::LeftButton);
    m_prompts->typeNext(QStringLiteral("Offerte"));
    QTest::mouseClick(shown->findChild<QPushButton *>(QStringLiteral("cmdNewDescription")), Qt::LeftButton);
    // A folder with one of its own, and a sub-folder through the keys.
    m_prompts->typeNext(QStringLiteral("Inkomend"));
    QTest::mouseClick(shown->findChild<QPushButton *>(QStringLiteral("cmdNewFolder")), Qt::LeftButton);
    QCOMPARE(shown->selectedFolder(), QStringLiteral("Inkomend"));
    m_prompts->typeNext(QStringLiteral("Factuur"));
    QTest::mouseClick(shown->findChild<QPushButton *>(QStringLiteral("cmdNewDescription")), Qt::LeftButton);
    shown->findChild<QTreeWidget *>(QStringLiteral("tvwFolders"))->setFocus();
    m_prompts->typeNext(QStringLiteral("Oud"));
    QTest::keyClick(shown->findChild<QTreeWidget *>(QStringLiteral("tvwFolders")), Qt::Key_Insert);
    QCOMPARE(shown->selectedFolder(), QStringLiteral("Inkomend\\Oud"));
    m_prompts->typeNext(QStringLiteral("Archief"));
    QTest::mouseClick(shown->findChild<QPushButton *>(QStringLiteral("cmdNewDescription")), Qt::LeftButton);
    // Edited and removed again.
    QVERIFY(select(*shown, QString()));
    shown->findChild<QListWidget *>(QStringLiteral("lstDescriptions"))->setCurrentRow(1);
    m_prompts->typeNext(QStringLiteral("Nota"));
    QTest::mouseClick(shown->findChild<QPushButton *>(QStringLiteral("cmdEditDescription")), Qt::LeftButton);
    QCOMPARE(shown->findChild<QListWidget *>(QStringLiteral("lstDescriptions"))->item(1)->text(),
             QStringLiteral("Nota"));

    QStringList found;
    QStringList names;
    const QDateTime now(QDate(2024, 5, 6), QTime(10, 0));
    modKarvelFunctions::fncGetDescriptions(found, m_db->connection(), key, QString(), true, &names, -1, now);
    found.sort();
    QCOMPARE(found, (QStringList{"Archief", "Brief 2024", "Factuur", "Nota"}));

    // A folder path finds its own list.
    QStringList inFolder;
    modKarvelFunctions::fncGetDescriptions(inFolder, m_db->connection(), key,
                                           QStringLiteral("Dossier\\Inkomend\\Oud"), false, nullptr, -1, now);
    QCOMPARE(inFolder, QStringList{"Archief"});

    // Renaming a folder and deleting one are read back the same way.
    QVERIFY(select(*shown, QStringLiteral("Inkomend")));
    m_prompts->typeNext(QStringLiteral("Binnen"));
    QTest::keyClick(shown->findChild<QTreeWidget *>(QStringLiteral("tvwFolders")), Qt::Key_F2);
    QVERIFY(select(*shown, QStringLiteral("Binnen\\Oud")));
    m_prompts->answerNext(prompt::Yes);
    QTest::keyClick(shown->findChild<QTreeWidget *>(QStringLiteral("tvwFolders")), Qt::Key_Delete);
    found.clear();
    modKarvelFunctions::fncGetDescriptions(found, m_db->connection(), key, QString(), true, nullptr, -1, now);
    found.sort();
    QCOMPARE(found, (QStringList{"Brief 2024", "Factuur", "Nota"}));
    QVERIFY(m_prompts->shown().last().text.contains(QStringLiteral("Binnen\\Oud")));
}

void tst_torSetting::copyAndPasteBetweenKeys()
{
    auto shown = control(QStringLiteral("Klant Type^Brieven"), true);
    m_prompts->typeNext(QStringLiteral("Post"));
    shown->cmdNewFolder_Click();
    m_prompts->typeNext(QStringLiteral("Brief"));
    shown->cmdNewDescription_Click();
    QCOMPARE(shown->CopySettings(QStringLiteral("Project Type^Brieven"), QStringLiteral("Klant Type^Brieven")), 0);

    // Ctrl+C notes the shown key, Ctrl+P on another key asks and copies.
    shown->findChild<QTreeWidget *>(QStringLiteral("tvwFolders"))->setFocus();
    QTest::keyClick(shown->findChild<QTreeWidget *>(QStringLiteral("tvwFolders")), Qt::Key_C, Qt::ControlModifier);
    shown->setSettingKey(QStringLiteral("Klant Type^Facturen"));
    QCOMPARE(shown->findChild<QTreeWidget *>(QStringLiteral("tvwFolders"))->topLevelItem(0)->childCount(), 0);
    m_prompts->answerNext(prompt::No);
    shown->CtrlPCommand();
    QCOMPARE(shown->findChild<QTreeWidget *>(QStringLiteral("tvwFolders"))->topLevelItem(0)->childCount(), 0);
    m_prompts->answerNext(prompt::Yes);
    QTest::keyClick(shown->findChild<QTreeWidget *>(QStringLiteral("tvwFolders")), Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(shown->findChild<QTreeWidget *>(QStringLiteral("tvwFolders"))->topLevelItem(0)->childCount(), 1);
    QCOMPARE(m_prompts->shown().size(), 2);

    QStringList found;
    modKarvelFunctions::fncGetDescriptions(found, m_db->connection(), QStringLiteral("Project Type^Brieven"), QString(),
                                           true, nullptr, -1);
    QCOMPARE(found, QStringList{"Brief"});
}

void tst_torSetting::readOnlyWithoutTheRight()
{
    auto editable = control(QStringLiteral("K^T"), true);
    m_prompts->typeNext(QStringLiteral("Post"));
    editable->cmdNewFolder_Click();

    auto shown = control(QStringLiteral("K^T"), false);
    QCOMPARE(shown->findChild<QTreeWidget *>(QStringLiteral("tvwFolders"))->topLevelItem(0)->childCount(), 1);
    for (QPushButton *button : shown->findChildren<QPushButton *>())
        QVERIFY2(!button->isEnabled(), qPrintable(button->objectName()));
    m_prompts->clear();
    m_prompts->typeNext(QStringLiteral("Nog een"));
    shown->cmdNewFolder_Click();
    QTest::keyClick(shown->findChild<QTreeWidget *>(QStringLiteral("tvwFolders")), Qt::Key_Insert);
    shown->CtrlPCommand();
    QVERIFY(m_prompts->asked().isEmpty());
    QVERIFY(m_prompts->shown().isEmpty());
    // Without a key there is nothing to change either.
    auto none = control(QString(), true);
    QCOMPARE(none->findChild<QTreeWidget *>(QStringLiteral("tvwFolders"))->topLevelItemCount(), 0);
    QVERIFY(!none->findChild<QPushButton *>(QStringLiteral("cmdNewFolder"))->isEnabled());
}

ARCHIVON_TEST_WIDGETS_MAIN(tst_torSetting)
#include "tst_torSetting.moc"
