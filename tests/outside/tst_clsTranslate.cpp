/*
 * Checks which text the translator shows for a Dutch key, and how parameters are put in place of
 * the $%$ markers. The database is made once, with two rows added, and shared by the tests, which
 * only read it. Each test makes its own translator, sets the language, loads and then asks for
 * texts. The choice goes from the table's text in the language, to the program's own text, to the
 * Dutch one.
 */
#include "SchemaFixture.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "clsTranslate.h"

#include <QTest>

class tst_clsTranslate : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void lookUp_data();
    void lookUp();
    void parameterHoldingTheMarker();
    void withoutDatabase();
    void withOrWithoutTranslator();

private:
    // Filled by initTestCase and kept until cleanupTestCase; the translators work on its
    // connection.
    std::unique_ptr<TestDatabase> m_db;
};

void tst_clsTranslate::initTestCase()
{
    ARCHIVON_TEST_DATABASE(db);
    QString why;
    QVERIFY2(bringToCurrentSchema(db->connection(), &why), qPrintable(why));
    // A text of our own without a German or French text yet.
    QVERIFY(db->exec({QStringLiteral("insert into tblTranslations (strKey, NL, UK, GE, FR) "
                                     "values ('Alleen Engels', 'Alleen Engels', 'English only', '', NULL)")}));
    // A row that a text of the program's own also has: the row holds.
    QVERIFY(db->exec({QStringLiteral("insert into tblTranslations (strKey, NL, UK, GE, FR) "
                                     "values ('Hernoem', 'Hernoem', 'Rename it', NULL, NULL)")}));
    // Moved only after the schema and both rows are in place, so the tests never start on a
    // half-filled database.
    m_db = std::move(db);
}

void tst_clsTranslate::cleanupTestCase()
{
    m_db.reset();
}

void tst_clsTranslate::lookUp_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("parameters");
    QTest::addColumn<QString>("expected");
    // The marker also separates the parameters in their string: "2$%$9" is split into 2 and 9,
    // which fill the two markers from left to right.
    const QString pages = QStringLiteral("Pagina $%$ van $%$ pagina's");
    QTest::newRow("Dutch") << 1 << pages << QStringLiteral("2$%$9") << QStringLiteral("Pagina 2 van 9 pagina's");
    QTest::newRow("English") << 2 << pages << QStringLiteral("2$%$9") << QStringLiteral("Page 2 of 9 pages");
    QTest::newRow("German") << 3 << pages << QStringLiteral("2$%$9") << QStringLiteral("Seite 2 der 9 Seiten");
    QTest::newRow("French falls back to Dutch") << 4 << pages << QStringLiteral("2$%$9")
                                                << QStringLiteral("Pagina 2 van 9 pagina's");
    // Dutch is looked up like the other languages: the key says Hernomen, the text shown says
    // Hernoemen. Returning the key for Dutch would fail here.
    QTest::newRow("Dutch text differs from its key") << 1 << QStringLiteral("Hernomen tab $%$") << QStringLiteral("X")
                                                     << QStringLiteral("Hernoemen tab X");
    // Without a translation the key itself is the text, and its markers are still filled.
    QTest::newRow("unknown text comes back Dutch, filled") << 2 << QStringLiteral("Onbekend $%$ en $%$")
                                                           << QStringLiteral("a$%$b") << QStringLiteral("Onbekend a en b");
    // One parameter for two markers: the second marker becomes nothing, and the blank before it
    // stays.
    QTest::newRow("missing parameter is empty") << 2 << QStringLiteral("Onbekend $%$ en $%$") << QStringLiteral("a")
                                                << QStringLiteral("Onbekend a en ");
    // An empty text counts as missing, just as NULL does. The fallback is the Dutch text, not the
    // English one that this row does have.
    QTest::newRow("empty German falls back to Dutch") << 3 << QStringLiteral("Alleen Engels") << QString()
                                                      << QStringLiteral("Alleen Engels");
    // The German text keeps the blank at its end. The same key without that blank, further down,
    // gives a text without one.
    QTest::newRow("trailing blank of the key") << 3 << QStringLiteral("Archivon elektronische dossiers voor ") << QString()
                                               << QStringLiteral("Archivon elektronische Akten für ");
    QTest::newRow("no row: the program's own English") << 2 << QStringLiteral("Kastkleur:") << QString()
                                                       << QStringLiteral("Cabinet colour:");
    QTest::newRow("no row: the program's own German") << 3 << QStringLiteral("Kastkleur:") << QString()
                                                      << QStringLiteral("Schrankfarbe:");
    // The program has its own English and German for this key but no French, so the Dutch key is
    // what remains.
    QTest::newRow("no row: no French of the program's own") << 4 << QStringLiteral("Kastkleur:") << QString()
                                                            << QStringLiteral("Kastkleur:");
    QTest::newRow("the row's text before the program's own") << 2 << QStringLiteral("Hernoem") << QString()
                                                             << QStringLiteral("Rename it");
    // The row has no German, but that does not end the search: the program's own German comes
    // before the row's Dutch 'Hernoem'.
    QTest::newRow("row without German: the program's own") << 3 << QStringLiteral("Hernoem") << QString()
                                                           << QStringLiteral("Umbenennen");
    QTest::newRow("German the update left out") << 3 << QStringLiteral("Archivon elektronische dossiers voor")
                                                << QString() << QStringLiteral("Archivon elektronische Akten für");
    QTest::newRow("leading blank belongs to the key") << 2 << QStringLiteral(" ($%$ pagina's)") << QStringLiteral("4")
                                                      << QStringLiteral(" (4 pages)");
}

void tst_clsTranslate::lookUp()
{
    QFETCH(int, language);
    QFETCH(QString, key);
    QFETCH(QString, parameters);
    QFETCH(QString, expected);
    clsTranslate translate;
    translate.setDbConnection(m_db->connection());
    translate.setLanguage(language);
    QCOMPARE(translate.Load(), 0);
    QVERIFY(translate.Loaded());
    QCOMPARE(translate.GetText(key, parameters), expected);
}

void tst_clsTranslate::parameterHoldingTheMarker()
{
    clsTranslate translate;
    translate.setDbConnection(m_db->connection());
    translate.setLanguage(clsTranslate::English);
    QCOMPARE(translate.Load(), 0);
    // Parameters given as a list are not split, so one may hold the marker itself. Text put in
    // must not be searched again: filling the first marker found each time would place the 9
    // inside the first parameter and give "Page a9b of $%$ pages".
    QCOMPARE(translate.GetText(QStringLiteral("Pagina $%$ van $%$ pagina's"), QStringList{QStringLiteral("a$%$b"), QStringLiteral("9")}),
             QStringLiteral("Page a$%$b of 9 pages"));
}

void tst_clsTranslate::withoutDatabase()
{
    clsTranslate translate;
    translate.setLanguage(clsTranslate::German);
    // Load fails without a connection, yet GetText must stay usable: it fills the key's marker
    // with 3.
    QVERIFY(translate.Load() != 0);
    QVERIFY(!translate.Loaded());
    QCOMPARE(translate.GetText(QStringLiteral("Pagina $%$"), QStringLiteral("3")), QStringLiteral("Pagina 3"));
    // The program's own texts need no database.
    QCOMPARE(translate.GetText(QStringLiteral("Kastkleur:")), QStringLiteral("Schrankfarbe:"));
}

void tst_clsTranslate::withOrWithoutTranslator()
{
    // A window without a translator shows the Dutch text as a translator
    // without a row would: its markers filled, never left in the text.
    const QString key = QStringLiteral("Pagina $%$ van $%$ pagina's");
    // No parameters at all empties both markers, which leaves two blanks in a row at each place.
    QCOMPARE(translatedText(nullptr, key), QStringLiteral("Pagina  van  pagina's"));
    QCOMPARE(translatedText(nullptr, key, {QStringLiteral("2"), QStringLiteral("9")}),
             QStringLiteral("Pagina 2 van 9 pagina's"));
    clsTranslate translate;
    translate.setDbConnection(m_db->connection());
    translate.setLanguage(clsTranslate::English);
    QCOMPARE(translate.Load(), 0);
    QCOMPARE(translatedText(&translate, key, {QStringLiteral("2"), QStringLiteral("9")}),
             QStringLiteral("Page 2 of 9 pages"));
}

ARCHIVON_TEST_APPLESS_MAIN(tst_clsTranslate)
#include "tst_clsTranslate.moc"
