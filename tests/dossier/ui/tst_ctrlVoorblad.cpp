/*
 * Types, pastes and saves through a cover sheet as a user would, then compares the widgets with
 * the row in tblDossierReference. One database with a single dossier type, "Klant", is made once
 * and shared by the tests; the recorded prompts are renewed before each. Row 1 of the sheet is the
 * field "Naam" and row 2 is "Nummer", whose text is also stored as the dossier key. AddNew or
 * OpenObject has to run before a sheet's rows are looked at.
 */
#include "DossierTypeFixture.h"
#include "SchemaFixture.h"
#include "ScriptedPrompts.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "clsDossierType.h"
#include "clsTranslate.h"
#include "ctrlVoorblad.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

class tst_ctrlVoorblad : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void newDossierTypedAndSaved();
    void longKeyPasted_data();
    void longKeyPasted();
    void shownRecordFollowsEnabled();
    void captionsTranslatedLabelsNot();
    void scrollsWhenTooSmall();

private:
    // Dereferences m_db, so it can be called only once initTestCase has moved the database in.
    DbConnection connection() const { return m_db->connection(); }
    std::unique_ptr<ctrlVoorblad> sheetOf(bool enabled);

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedPrompts> m_prompts;
};

void tst_ctrlVoorblad::initTestCase()
{
    ARCHIVON_TEST_DATABASE(db);
    QString why;
    QVERIFY2(bringToCurrentSchema(db->connection(), &why), qPrintable(why));
    m_db = std::move(db);
    // Filled by the fixture and then dropped: the sheets find the type again in the database by
    // its name, "Klant".
    clsDossierType type;
    QVERIFY2(
        makeDossierType(
            connection(),
            {QStringLiteral("Klant"), QStringLiteral("Klanten"), {{"Naam", 0, 1, 1}, {"Nummer", 1, 1, 0}}, {}, true},
            type, &why),
        qPrintable(why));
}

void tst_ctrlVoorblad::init()
{
    // Stops a test before connection() would dereference a null pointer.
    QVERIFY(m_db);
    m_prompts = std::make_unique<ScriptedPrompts>();
}

// Gives a sheet of 600 by 400 with connection, right to edit and type set, but no record and not
// yet shown. A test that checks isVisible() or types keys calls show() itself, because a child of
// a hidden parent does not count as visible.
std::unique_ptr<ctrlVoorblad> tst_ctrlVoorblad::sheetOf(bool enabled)
{
    auto sheet = std::make_unique<ctrlVoorblad>();
    sheet->resize(600, 400);
    sheet->Sheet().setDbConnection(connection());
    sheet->Sheet().setEnabled(enabled);
    sheet->Sheet().setDossierType(QStringLiteral("Klant"));
    return sheet;
}

void tst_ctrlVoorblad::newDossierTypedAndSaved()
{
    auto sheet = sheetOf(true);
    sheet->show();
    QVERIFY(sheet->Sheet().AddNew());
    QCOMPARE(sheet->lblText(1)->text(), QStringLiteral("Naam"));
    QCOMPARE(sheet->lblText(2)->text(), QStringLiteral("Nummer"));
    QVERIFY(sheet->txtText(1)->isEnabled());
    QVERIFY(sheet->findChild<QPlainTextEdit *>(QStringLiteral("txtMemo"))->isVisible());
    QVERIFY(sheet->findChild<QPlainTextEdit *>(QStringLiteral("txtMemo"))->y() > sheet->txtText(2)->y());
    // Nothing has been typed yet, so there is nothing to save; the button appears with the first
    // change and goes again after the save.
    QVERIFY(!sheet->findChild<QPushButton *>(QStringLiteral("cmdSave"))->isVisible());

    QTest::keyClicks(sheet->txtText(1), QStringLiteral("Jansen"));
    QVERIFY(sheet->findChild<QPushButton *>(QStringLiteral("cmdSave"))->isVisible());
    QTest::keyClicks(sheet->findChild<QPlainTextEdit *>(QStringLiteral("txtMemo")), QStringLiteral("eerste notitie"));
    // Enter in a row saves.
    QTest::keyClick(sheet->txtText(1), Qt::Key_Return);
    QVERIFY(!sheet->findChild<QPushButton *>(QStringLiteral("cmdSave"))->isVisible());
    const qint32 refId = sheet->Sheet().Id();
    // Trimmed because the column may pad its text with blanks.
    QCOMPARE(scalar(connection(), QStringLiteral("select Value1 from tblDossierReference where RefId = ?"), {refId})
                 .toString()
                 .trimmed(),
             QStringLiteral("Jansen"));
    QCOMPARE(scalar(connection(), QStringLiteral("select Memo from tblDossierReference where RefId = ?"), {refId})
                 .toString(),
             QStringLiteral("eerste notitie"));
    QCOMPARE(sheet->findChild<QLineEdit *>(QStringLiteral("txtId"))->text(), QString::number(refId));
    QVERIFY(m_prompts->shown().isEmpty());
}

void tst_ctrlVoorblad::longKeyPasted_data()
{
    QTest::addColumn<int>("characters");
    QTest::addColumn<bool>("saved");
    // The limit lies at 100 characters: 100 is stored, while 101 and 150 are refused.
    QTest::newRow("as long as the key column holds") << 100 << true;
    QTest::newRow("one character more") << 101 << false;
    QTest::newRow("far more, letters beyond 16 bits") << 150 << false;
}

// A paste longer than the key holds is neither cut nor stored as another
// key: the save is refused with the reason, and the whole text stays to
// be changed.
void tst_ctrlVoorblad::longKeyPasted()
{
    QFETCH(int, characters);
    QFETCH(bool, saved);
    QString key;
    // Every third character lies beyond 16 bits and takes two UTF-16 units in a QString. For 101
    // characters that is 33 such letters and a size() of 134; for 150 it is 50 letters and a
    // size() of 200. The row that fits is replaced below by 100 plain letters, so there characters
    // and units agree.
    for (int i = 0; i < characters; ++i)
        key += i % 3 == 2 ? QString::fromUtf8("\xF0\x9D\x90\x80") : QStringLiteral("K");
    if (characters <= 100)
        key = QString(characters, QLatin1Char('K'));
    auto sheet = sheetOf(true);
    sheet->show();
    QVERIFY(sheet->Sheet().AddNew());
    const qint32 refId = sheet->Sheet().Id();
    // A valid value in row 1 goes along, so the refusal below is due to the key alone.
    QTest::keyClicks(sheet->txtText(1), QStringLiteral("Jansen"));
    QApplication::clipboard()->setText(key);
    sheet->txtText(2)->setFocus();
    sheet->txtText(2)->paste();
    QTest::keyClick(sheet->txtText(2), Qt::Key_Return);
    const QVariant stored =
        scalar(connection(), QStringLiteral("select DossierIdText from tblDossierReference where RefId = ?"), {refId});
    if (saved) {
        QCOMPARE(stored.toString(), key);
        QVERIFY(m_prompts->shown().isEmpty());
        return;
    }
    // Both places where the text of row 2 would land stay null: the key column and the value
    // column.
    QVERIFY(stored.isNull());
    QVERIFY(scalar(connection(), QStringLiteral("select Value2 from tblDossierReference where RefId = ?"), {refId})
                .isNull());
    // One message, naming the limit and the label of the row at fault.
    QCOMPARE(m_prompts->shown().size(), 1);
    QVERIFY2(m_prompts->shown().constFirst().text.contains(QStringLiteral("100")),
             qPrintable(m_prompts->shown().constFirst().text));
    QVERIFY(m_prompts->shown().constFirst().text.contains(QStringLiteral("Nummer")));
    QCOMPARE(sheet->txtText(2)->text(), key);
    QVERIFY(sheet->findChild<QPushButton *>(QStringLiteral("cmdSave"))->isVisible());
}

void tst_ctrlVoorblad::shownRecordFollowsEnabled()
{
    qint32 refId = 0;
    {
        // A new dossier's rows are filled in whatever the right to edit
        // says.
        auto maker = sheetOf(false);
        QVERIFY(maker->Sheet().AddNew());
        QVERIFY(maker->txtText(1)->isEnabled());
        maker->Sheet().setValue(1, QStringLiteral("Jansen"));
        QVERIFY(maker->Sheet().fncSave());
        refId = maker->Sheet().Id();
    }
    // The same stored record is opened twice. The right to edit decides whether the rows and the
    // memo are enabled, while the id box stays read-only either way.
    for (const bool enabled : {true, false}) {
        auto sheet = sheetOf(enabled);
        sheet->Sheet().setId(refId);
        QCOMPARE(sheet->Sheet().OpenObject(), CoverSheet::kOpened);
        QCOMPARE(sheet->txtText(1)->text(), QStringLiteral("Jansen"));
        QCOMPARE(sheet->txtText(1)->isEnabled(), enabled);
        QCOMPARE(sheet->findChild<QPlainTextEdit *>(QStringLiteral("txtMemo"))->isEnabled(), enabled);
        QVERIFY(sheet->findChild<QLineEdit *>(QStringLiteral("txtId"))->isReadOnly());
    }
}

void tst_ctrlVoorblad::captionsTranslatedLabelsNot()
{
    // Gives the field name a translation on purpose: without it the label would read "Naam"
    // whether or not labels were translated.
    QVERIFY(!dbExecute(connection(), QStringLiteral("insert into tblTranslations (strKey, NL, UK) values (?, ?, ?)"),
                       {QStringLiteral("Naam"), QStringLiteral("Naam"), QStringLiteral("Name")})
                 .isError());
    // Declared before the sheet, which gets a pointer to it, so it is destroyed after the sheet.
    clsTranslate translate;
    translate.setDbConnection(connection());
    translate.setLanguage(clsTranslate::English);
    QCOMPARE(translate.Load(), 0);
    auto sheet = sheetOf(true);
    sheet->setTranslate(&translate);
    QVERIFY(sheet->Sheet().AddNew());
    QCOMPARE(sheet->findChild<QPushButton *>(QStringLiteral("cmdSave"))->text(), QStringLiteral("Save"));
    // The label is the field's own name from the dossier type and stays, though the table now has
    // "Name" for it; the button and the description do follow the language.
    QCOMPARE(sheet->lblText(1)->text(), QStringLiteral("Naam"));
    QCOMPARE(sheet->Sheet().Description(), QStringLiteral("Not yet known"));
}

void tst_ctrlVoorblad::scrollsWhenTooSmall()
{
    auto sheet = sheetOf(true);
    sheet->show();
    QVERIFY(sheet->Sheet().AddNew());
    // isHidden() asks whether the bar itself was hidden, apart from the state of its parents.
    QVERIFY(sheet->findChild<QScrollBar *>(QStringLiteral("vScroll"))->isHidden());
    // At 60 pixels high the rows no longer fit, so the bar must appear with a range to scroll
    // over.
    sheet->resize(300, 60);
    QVERIFY(!sheet->findChild<QScrollBar *>(QStringLiteral("vScroll"))->isHidden());
    QVERIFY(sheet->findChild<QScrollBar *>(QStringLiteral("vScroll"))->maximum() > 0);
    sheet->findChild<QScrollBar *>(QStringLiteral("vScroll"))
        ->setValue(sheet->findChild<QScrollBar *>(QStringLiteral("vScroll"))->maximum());
    // Scrolling moves the page frame up inside the sheet, which gives it a negative y.
    QVERIFY(sheet->findChild<QFrame *>(QStringLiteral("frmPage"))->y() < 0);
    sheet->resize(600, 400);
    QVERIFY(sheet->findChild<QScrollBar *>(QStringLiteral("vScroll"))->isHidden());
}

ARCHIVON_TEST_WIDGETS_MAIN(tst_ctrlVoorblad)
#include "tst_ctrlVoorblad.moc"
