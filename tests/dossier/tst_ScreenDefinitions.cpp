/*
 * Runs ScreenDefinitions against a database that init() brings to the current schema for each test
 * and each data row, and that cleanup() lets go. A test makes a dossier type with makeType() and
 * records screens for it, mostly through record(), which has capture() turn "Class|Text" strings
 * into elements. It then compares what the load functions return with what a direct query finds in
 * the tables. makeType() and record() answer 0 for a failure.
 */
#include "SchemaFixture.h"
#include "ScreenDefinitions.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "clsDossierType.h"

#include <QTest>

// The recorded screens on a real database: what a recording writes and a
// load reads back, in which order, for which type, and that a recording
// or a deletion is whole or not at all.
class tst_ScreenDefinitions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void recordAndReadBack();
    void namesAndTextsAreStoredAsTyped_data();
    void namesAndTextsAreStoredAsTyped();
    void rowsBelongToTheirScreenOnly();
    void aDeletedFieldKeepsThePlace();
    void listedByTheTypesStableId();
    void aFailedRecordingLeavesNothing();
    void deleteAndLinkAcrossConnections();

private:
    // Usable only between init() and cleanup(), since it goes through m_db.
    DbConnection connection() const { return m_db->connection(); }
    qint32 makeType(const QString &key, const QStringList &fields);
    static QList<clsScreenSetting> capture(const QStringList &classAndText);
    qint32 record(qint32 typeId, const QString &app, const QString &name, const QStringList &elements);

    // Owns the database of the running test; empty until init() has succeeded and again after
    // cleanup().
    std::unique_ptr<TestDatabase> m_db;
};

void tst_ScreenDefinitions::init()
{
    // The macro declares db, which moves to m_db only once the schema is in place. A failed check
    // leaves the method early, and Qt Test then skips the test function.
    ARCHIVON_TEST_DATABASE(db);
    QString why;
    QVERIFY2(bringToCurrentSchema(db->connection(), &why), qPrintable(why));
    m_db = std::move(db);
}

void tst_ScreenDefinitions::cleanup()
{
    // Qt Test uses one object for all the tests, so the destructor of m_db would come only after
    // the last one. The reset ends the database with the test it belongs to.
    m_db.reset();
}

// Fields are numbered from 1 in list order: {Naam, Nummer} makes Naam order 1 and Nummer order 2.
// These are the numbers that fncLinkElement() takes. The key also serves as the second argument of
// CreateType().
qint32 tst_ScreenDefinitions::makeType(const QString &key, const QStringList &fields)
{
    clsDossierType type;
    type.setDbConnection(connection());
    if (type.CreateType(key, key) != 0)
        return 0;
    for (int i = 0; i < fields.size(); ++i)
        type.CreateField(i + 1, fields.at(i), 0, 1, 0);
    if (type.UpdateCurrentType() != 0)
        return 0;
    return type.DossierId();
}

QList<clsScreenSetting> tst_ScreenDefinitions::capture(const QStringList &classAndText)
{
    QList<clsScreenSetting> list;
    for (const QString &each : classAndText) {
        clsScreenSetting element;
        element.setClass(each.section(QLatin1Char('|'), 0, 0));
        // Everything behind the first bar belongs to the text, further bars included: "Edit|a|b"
        // gives class Edit and text "a|b".
        element.setWindowText(each.section(QLatin1Char('|'), 1));
        list << element;
    }
    return list;
}

// The error is only logged here, and a caller sees a failure as the 0 that screen starts with. A
// test that needs the error itself calls fncAddScreen() directly.
qint32 tst_ScreenDefinitions::record(qint32 typeId, const QString &app, const QString &name,
                                     const QStringList &elements)
{
    qint32 screen = 0;
    const DbError error = ScreenDefinitions::fncAddScreen(connection(), typeId, app, name, capture(elements), screen);
    if (error.isError())
        qWarning() << error.text();
    return screen;
}

void tst_ScreenDefinitions::recordAndReadBack()
{
    const qint32 klant = makeType(QStringLiteral("Klant"), {QStringLiteral("Naam"), QStringLiteral("Nummer")});
    QVERIFY(klant != 0);
    const qint32 screen = record(klant, QStringLiteral("Medicom"), QStringLiteral("Kaart"),
                                 {"Frame|Medicom - Kaart", "Edit|   Jansen J.", "Edit|   4711"});
    QVERIFY(screen != 0);
    // A new screen gets its own row Id as ScreenId as well.
    QCOMPARE(scalar(connection(), QStringLiteral("select ScreenId from tblScreens where Id = ?"), {screen}).toInt(),
             screen);
    // The table keeps the blanks in front; fncScreenRows() trims them, so the same element comes
    // back below as "Jansen J.".
    QCOMPARE(scalar(connection(), QStringLiteral("select WindowText from tblScreenSettings where ScreenId = ? "
                                                 "and Class = 'Edit' order by Id"),
                    {screen})
                 .toString(),
             QStringLiteral("   Jansen J."));

    QList<clsScreenSetting> rows;
    QVERIFY(!ScreenDefinitions::fncScreenRows(connection(), klant, screen, rows).isError());
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(1).WindowText(), QStringLiteral("Jansen J."));
    // Order 0 stands for an element without a field, as field orders start at 1.
    QCOMPARE(rows.at(1).FieldOrder(), 0);
    // Row 0 is the frame, so rows 1 and 2 are the two Edit elements. Row 1 gets field 1 with a
    // word choice, row 2 gets field 2 without one.
    QVERIFY(!ScreenDefinitions::fncLinkElement(connection(), rows.at(1).Id(), 1, QStringLiteral("2")).isError());
    QVERIFY(!ScreenDefinitions::fncLinkElement(connection(), rows.at(2).Id(), 2, QString()).isError());
    // rows was filled before the links were made and holds the old state, so it has to be read
    // again.
    QVERIFY(!ScreenDefinitions::fncScreenRows(connection(), klant, screen, rows).isError());
    QCOMPARE(rows.at(1).FieldDescription(), QStringLiteral("Naam"));
    QCOMPARE(rows.at(1).FieldOrder(), 1);
    QCOMPARE(rows.at(1).SearchTokens(), QStringLiteral("2"));
    QCOMPARE(rows.at(2).FieldDescription(), QStringLiteral("Nummer"));
    // Unlinked again: no field and no word choice.
    QVERIFY(!ScreenDefinitions::fncLinkElement(connection(), rows.at(1).Id(), 0, QStringLiteral("2")).isError());
    // The "2" passed along with order 0 is dropped and the column is null, not an empty text.
    QVERIFY(scalar(connection(), QStringLiteral("select SearchTokens from tblScreenSettings where Id = ?"),
                   {rows.at(1).Id()})
                .isNull());

    QList<ScreenDefinitions::Screen> screens;
    QVERIFY(!ScreenDefinitions::fncScreensOfType(connection(), klant, screens).isError());
    QCOMPARE(screens.size(), 1);
    QCOMPARE(screens.first().ApplicationName, QStringLiteral("Medicom"));
    // Starts as false, so that the true checked below can only come from the call.
    bool exists = false;
    QVERIFY(!ScreenDefinitions::fncScreenExists(connection(), klant, QStringLiteral("Medicom"),
                                                QStringLiteral("Kaart"), exists)
                 .isError());
    QVERIFY(exists);
    QVERIFY(!ScreenDefinitions::fncDeleteScreen(connection(), screen).isError());
    // Deleting the screen takes its three elements along. The tables can be counted whole because
    // this was the only screen in the database.
    QCOMPARE(scalar(connection(), QStringLiteral("select count(*) from tblScreenSettings")).toInt(), 0);
    QCOMPARE(scalar(connection(), QStringLiteral("select count(*) from tblScreens")).toInt(), 0);
}

// The values hold characters with a meaning in SQL (quotes, backslashes, a comment mark,
// wildcards) or blanks that trimming would remove. Each has to arrive in the table character for
// character.
void tst_ScreenDefinitions::namesAndTextsAreStoredAsTyped_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("quote") << "O'Brien's app" << "   'Jansen'";
    QTest::newRow("backslash at end") << "C:\\apps\\" << "\\\\server\\share\\";
    // Pasted into a statement, the quote and bracket would close the value list and the delete
    // would follow. The count at the end of the test would then no longer be 2.
    QTest::newRow("statement text") << "x'); delete from tblScreens; --" << "%_*";
    QTest::newRow("blanks in front") << "  Medicom" << "      4711";
}

void tst_ScreenDefinitions::namesAndTextsAreStoredAsTyped()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    const qint32 klant = makeType(QStringLiteral("Klant"), {QStringLiteral("Naam")});
    const qint32 other = record(klant, QStringLiteral("Other"), QStringLiteral("Other"), {"Frame|x"});
    const qint32 screen = record(klant, name, name, {QStringLiteral("Edit|") + text});
    QVERIFY(screen != 0 && other != 0);
    // Queried directly, because a load through fncScreenRows() trims the texts and would hide lost
    // blanks.
    QCOMPARE(scalar(connection(), QStringLiteral("select ApplicationName from tblScreens where Id = ?"), {screen})
                 .toString(),
             name);
    QCOMPARE(scalar(connection(), QStringLiteral("select WindowText from tblScreenSettings where ScreenId = ?"),
                    {screen})
                 .toString(),
             text);
    bool exists = false;
    // The lookup has to match the name in the same form, blanks in front included.
    QVERIFY(!ScreenDefinitions::fncScreenExists(connection(), klant, name, name, exists).isError());
    QVERIFY(exists);
    // Both the plain screen and the one under test are still there, so no name was run as a
    // statement.
    QCOMPARE(scalar(connection(), QStringLiteral("select count(*) from tblScreens")).toInt(), 2);
}

void tst_ScreenDefinitions::rowsBelongToTheirScreenOnly()
{
    const qint32 klant = makeType(QStringLiteral("Klant"), {QStringLiteral("Naam")});
    const qint32 zaak = makeType(QStringLiteral("Zaak"), {QStringLiteral("Zaaknummer")});
    // The same names for another type's screen, recorded in between: its
    // rows are not this screen's.
    const qint32 first = record(klant, QStringLiteral("Medicom"), QStringLiteral("Kaart"), {"Frame|a", "Edit|b"});
    const qint32 second = record(zaak, QStringLiteral("Medicom"), QStringLiteral("Kaart"), {"Frame|z"});
    const qint32 third = record(klant, QStringLiteral("Medicom"), QStringLiteral("Lijst"), {"Frame|c"});
    QVERIFY(first && second && third);
    QList<clsScreenSetting> rows;
    QVERIFY(!ScreenDefinitions::fncScreenRows(connection(), klant, first, rows).isError());
    QStringList texts;
    for (const clsScreenSetting &row : rows)
        texts << row.WindowText();
    // Neither the z of the other type's screen nor the c of the later screen of the same type may
    // appear.
    QCOMPARE(texts, (QStringList{"a", "b"}));
    QList<ScreenDefinitions::Screen> screens;
    QVERIFY(!ScreenDefinitions::fncScreensOfType(connection(), klant, screens).isError());
    // Two and not three: the screen of Zaak has the same names as the first one but another type.
    QCOMPARE(screens.size(), 2);
    QCOMPARE(screens.at(0).Description, QStringLiteral("Kaart"));
    QCOMPARE(screens.at(1).Description, QStringLiteral("Lijst"));
}

void tst_ScreenDefinitions::aDeletedFieldKeepsThePlace()
{
    const qint32 klant = makeType(QStringLiteral("Klant"), {QStringLiteral("Naam"), QStringLiteral("Nummer")});
    const qint32 screen = record(klant, QStringLiteral("M"), QStringLiteral("K"), {"F|t", "E|a", "E|b", "E|c"});
    QList<clsScreenSetting> rows;
    QVERIFY(!ScreenDefinitions::fncScreenRows(connection(), klant, screen, rows).isError());
    // Element 1 gets Nummer (order 2) and element 3 gets Naam (order 1); element 2 between them
    // stays unlinked.
    QVERIFY(!ScreenDefinitions::fncLinkElement(connection(), rows.at(1).Id(), 2, QString()).isError());
    QVERIFY(!ScreenDefinitions::fncLinkElement(connection(), rows.at(3).Id(), 1, QString()).isError());
    // The field of order 2 goes; the element linked to it stays in place,
    // linked to nothing, and the one after it keeps its position.
    QVERIFY(!dbExecute(connection(), QStringLiteral("delete from tblDossierFields where DossierId = ? and intOrder = 2"),
                       {klant})
                 .isError());
    QVERIFY(!ScreenDefinitions::fncScreenRows(connection(), klant, screen, rows).isError());
    // Leaving out the element whose field is gone would give 3 and move the later ones up. Adding
    // to the list instead of refilling it would give 8.
    QCOMPARE(rows.size(), 4);
    // A link to a field that is gone reads the same as no link at all.
    QCOMPARE(rows.at(1).FieldOrder(), 0);
    QCOMPARE(rows.at(1).FieldDescription(), QString());
    QCOMPARE(rows.at(3).FieldDescription(), QStringLiteral("Naam"));
    // Another type's field of the same order does not link it either.
    const qint32 zaak = makeType(QStringLiteral("Zaak"), {QStringLiteral("Z1"), QStringLiteral("Z2")});
    QVERIFY(zaak != 0);
    // Zaak has Z2 at order 2, the order that element 1 was linked to. A lookup by order alone,
    // without the type, would show Z2 here.
    QVERIFY(!ScreenDefinitions::fncScreenRows(connection(), klant, screen, rows).isError());
    QCOMPARE(rows.at(1).FieldDescription(), QString());
}

void tst_ScreenDefinitions::listedByTheTypesStableId()
{
    const qint32 klant = makeType(QStringLiteral("Klant"), {QStringLiteral("Naam")});
    const qint32 zaak = makeType(QStringLiteral("Zaak"), {QStringLiteral("Nummer")});
    // As after a copy into another database: Klant's row Id is Zaak's
    // TypeId and the other way round.
    QVERIFY(!dbExecute(connection(), QStringLiteral("update tblDossierTypes set TypeId = ? where DossierType = ?"),
                       {klant + 1000, QStringLiteral("Klant")})
                 .isError());
    // With klant = 1, Klant now has TypeId 1001 and Zaak has TypeId 1, the number by which Klant's
    // own row is known.
    QVERIFY(!dbExecute(connection(), QStringLiteral("update tblDossierTypes set TypeId = ? where DossierType = ?"),
                       {klant, QStringLiteral("Zaak")})
                 .isError());
    Q_UNUSED(zaak)
    QVERIFY(record(klant + 1000, QStringLiteral("Medicom"), QStringLiteral("Kaart"), {"F|x"}));
    // This screen is Zaak's, although it is recorded under the number klant.
    QVERIFY(record(klant, QStringLiteral("DARE"), QStringLiteral("Relatie"), {"F|y"}));
    QList<ScreenDefinitions::Screen> screens;
    // The key has to lead to the TypeId, klant + 1000. Going by the row Id would also give exactly
    // one screen, but Zaak's, so the count alone proves nothing and the name is checked too.
    QVERIFY(!ScreenDefinitions::fncScreensOfTypeKey(connection(), QStringLiteral("Klant"), screens).isError());
    QCOMPARE(screens.size(), 1);
    QCOMPARE(screens.first().ApplicationName, QStringLiteral("Medicom"));
}

void tst_ScreenDefinitions::aFailedRecordingLeavesNothing()
{
    const qint32 klant = makeType(QStringLiteral("Klant"), {QStringLiteral("Naam")});
    QString why;
    // Makes the database turn down an element of class Refused, so the recording fails at the
    // insert itself.
    QVERIFY2(refuseRowsWhen(connection(), QStringLiteral("tblScreenSettings"), QStringLiteral("INSERT"),
                            QStringLiteral("NEW.Class = 'Refused'"), &why),
             qPrintable(why));
    qint32 screen = 0;
    // Two acceptable elements stand before the refused one, so a recording that stops at the
    // failure without undoing its work would leave rows behind.
    const DbError error = ScreenDefinitions::fncAddScreen(connection(), klant, QStringLiteral("M"), QStringLiteral("K"),
                                                          capture({"F|a", "E|b", "Refused|c"}), screen);
    QVERIFY(error.isError());
    // No id is handed out for a screen that was not kept.
    QCOMPARE(screen, 0);
    QCOMPARE(scalar(connection(), QStringLiteral("select count(*) from tblScreens")).toInt(), 0);
    QCOMPARE(scalar(connection(), QStringLiteral("select count(*) from tblScreenSettings")).toInt(), 0);
    // A text longer than its column is cut to it, not refused.
    QVERIFY(record(klant, QStringLiteral("M"), QStringLiteral("K"), {QStringLiteral("E|") + QString(400, 'x')}));
    // Both tables were empty before this recording, so the query needs no condition. Of the 400
    // characters kMaxWindowText are left.
    QCOMPARE(scalar(connection(), QStringLiteral("select WindowText from tblScreenSettings")).toString().size(),
             ScreenDefinitions::kMaxWindowText);
}

void tst_ScreenDefinitions::deleteAndLinkAcrossConnections()
{
    const qint32 klant = makeType(QStringLiteral("Klant"), {QStringLiteral("Naam")});
    const qint32 screen = record(klant, QStringLiteral("M"), QStringLiteral("K"), {"F|a", "E|b"});
    QString why;
    // A second connection to the same database stands in for another user at work.
    const DbConnection other = m_db->openAnother(&why);
    QVERIFY2(!other.isNull(), qPrintable(why));
    QList<clsScreenSetting> rows;
    QVERIFY(!ScreenDefinitions::fncScreenRows(connection(), klant, screen, rows).isError());
    // Another administrator deleted the screen meanwhile: the link says so.
    QVERIFY(!ScreenDefinitions::fncDeleteScreen(other, screen).isError());
    // rows was read before the deletion, so its Id belongs to a row that is gone. An update that
    // matches no row is no error to a database; it has to come back as a conflict, or the caller
    // would take the link for saved.
    const DbError linked = ScreenDefinitions::fncLinkElement(connection(), rows.at(1).Id(), 1, QString());
    QVERIFY(linked.isConflict());
    // The failed link does not bring the element back either.
    QCOMPARE(scalar(connection(), QStringLiteral("select count(*) from tblScreenSettings")).toInt(), 0);
}

ARCHIVON_TEST_GUILESS_MAIN(tst_ScreenDefinitions)
#include "tst_ScreenDefinitions.moc"
