/*
 * Tests path completion attached to a text field by fncSetAutoComplete, which returns 0 on success
 * and an error number otherwise. A temporary folder filled once before the tests provides the
 * names; typing its path and "/ar" makes the field's completer look them up. As the lookup runs in
 * the background, the tests wait for the expected count before they read or step through the
 * suggestions.
 */
#include "TestMain.h"
#include "modAutocomplete.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

class tst_modAutocomplete : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void completesPaths_data();
    void completesPaths();
    void tabMovesThroughSuggestions();
    void notATextBox_data();
    void notATextBox();

private:
    // Shared by the tests, which only read it after initTestCase; the folder is removed with this
    // object.
    QTemporaryDir m_dir;
};

void tst_modAutocomplete::initTestCase()
{
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("archief")));
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("arbeid")));
    QFile file(m_dir.filePath(QStringLiteral("artikel.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // The one name that does not start with "ar", so it must be missing from every result.
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("beheer")));
}

void tst_modAutocomplete::completesPaths_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<QStringList>("expected");

    // The names stand in sorted order, as the result is sorted before the comparison; the two
    // folders differ first at the third letter.
    QTest::newRow("files and folders")
        << int(modAutocomplete::FileSystemOnly | modAutocomplete::UseTab)
        << QStringList{"arbeid", "archief", "artikel.txt"};
    QTest::newRow("folders only") << int(modAutocomplete::FileSystemDirs) << QStringList{"arbeid", "archief"};
}

void tst_modAutocomplete::completesPaths()
{
    QFETCH(int, flags);
    QFETCH(QStringList, expected);

    QLineEdit edit;
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QCOMPARE(modAutocomplete::fncSetAutoComplete(&edit, flags), 0);
    // Fetched after the call, which is what gives the field its completer.
    QCompleter *completer = edit.completer();
    QVERIFY(completer);
    QTest::keyClicks(&edit, m_dir.path() + QStringLiteral("/ar"));
    // The file system is read in the background.
    QTRY_COMPARE(completer->completionCount(), int(expected.size()));
    QStringList found;
    // setCurrentRow returns false past the last suggestion, which ends the loop.
    for (int i = 0; completer->setCurrentRow(i); ++i)
        found.append(QFileInfo(completer->currentCompletion()).fileName());
    found.sort();
    QCOMPARE(found, expected);
}

void tst_modAutocomplete::tabMovesThroughSuggestions()
{
    QLineEdit edit;
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QCOMPARE(modAutocomplete::fncSetAutoComplete(&edit, modAutocomplete::FileSystemOnly | modAutocomplete::UseTab),
             0);
    QCompleter *completer = edit.completer();
    QTest::keyClicks(&edit, m_dir.path() + QStringLiteral("/ar"));
    QTRY_COMPARE(completer->completionCount(), 3);
    QAbstractItemView *popup = completer->popup();
    QTRY_VERIFY(popup->isVisible());

    // With nothing selected yet, the first Tab goes to row 0. The keys are sent to the list of
    // suggestions, and it must stay open: Tab moves through it without accepting a suggestion.
    QTest::keyClick(popup, Qt::Key_Tab);
    QCOMPARE(popup->currentIndex().row(), 0);
    QTest::keyClick(popup, Qt::Key_Tab);
    QCOMPARE(popup->currentIndex().row(), 1);
    QTest::keyClick(popup, Qt::Key_Backtab);
    QCOMPARE(popup->currentIndex().row(), 0);
    QVERIFY(popup->isVisible());
}

void tst_modAutocomplete::notATextBox_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qint32>("expected");

    QTest::newRow("no control") << "none" << qint32(91);
    // A control that cannot be typed in gives a different number from no control at all. A fixed
    // combo box counts as such, since it has no line edit.
    QTest::newRow("control without text") << "label" << qint32(438);
    QTest::newRow("combo box that cannot be typed in") << "fixed combo" << qint32(438);
    QTest::newRow("combo box that can be typed in") << "editable combo" << qint32(0);
}

void tst_modAutocomplete::notATextBox()
{
    QFETCH(QString, kind);
    QFETCH(qint32, expected);

    QLabel label;
    QComboBox fixedCombo;
    QComboBox editableCombo;
    editableCombo.setEditable(true);
    // The cast gives the branches a common type, as a label and a combo box pointer have none;
    // "none" falls through to null.
    QWidget *control = kind == QLatin1String("label")         ? static_cast<QWidget *>(&label)
        : kind == QLatin1String("fixed combo")                ? &fixedCombo
        : kind == QLatin1String("editable combo")             ? &editableCombo
                                                              : nullptr;
    QCOMPARE(modAutocomplete::fncSetAutoComplete(control, modAutocomplete::FileSystemOnly), expected);
}

ARCHIVON_TEST_WIDGETS_MAIN(tst_modAutocomplete)
#include "tst_modAutocomplete.moc"
