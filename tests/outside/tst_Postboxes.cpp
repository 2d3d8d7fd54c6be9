/*
 * Runs the postbox store against a database that is built anew for each test and filled with three
 * postboxes. Tests read a postbox into a list of items and hand that list, or part of it, back to
 * fncForward or fncTakeOut; what the list says may be out of date by then, and that is what the
 * two-program test uses. The last test lets a child program do the same work on the same database
 * and kills it before one statement after another. Results are mostly read back through
 * contents(), which makes a fresh store for each reading.
 */
#include "ChildProgram.h"
#include "DefaultFolderSettings.h"
#include "Postboxes.h"
#include "Recordset.h"
#include "SchemaFixture.h"
#include "TestDatabase.h"
#include "TestMain.h"

#include <QTemporaryDir>
#include <QTest>

// The postboxes' store: which postboxes there are, putting a dossier in,
// forwarding and taking out, by two programs at once and by one killed
// part-way.
class tst_Postboxes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void postboxesAreTheSettingsFolders();
    void putOnceAndRead();
    void valuesAreCutToFit_data();
    void valuesAreCutToFit();
    void forwardAndTakeOut();
    void twoProgramsAtOnce();
    void killedPartWay_data();
    void killedPartWay();

private:
    // A null connection, the default, stands for the test's own database; store() resolves it.
    QStringList contents(const QString &postbox, const DbConnection &connection = DbConnection());
    Postboxes store(const DbConnection &connection, const QString &user = QStringLiteral("piet"));

    std::unique_ptr<TestDatabase> m_db;
};

// Also runs before each data row, so rows never see each other's dossiers. The schema has to be
// current before the folders are written, and load() picks the setting that addFolder and
// setDescriptions then work on.
void tst_Postboxes::init()
{
    ARCHIVON_TEST_DATABASE(db);
    QString why;
    QVERIFY2(bringToCurrentSchema(db->connection(), &why), qPrintable(why));
    // Handed over once the schema is in place. If that step fails, the local owner releases the
    // database and m_db stays empty.
    m_db = std::move(db);
    DefaultFolderSettings folders;
    folders.setDbConnection(m_db->connection());
    QCOMPARE(folders.load(Postboxes::kSettingKey).number, 0);
    QCOMPARE(folders.addFolder(QString(), QStringLiteral("Intake")).number, 0);
    QCOMPARE(folders.addFolder(QString(), QStringLiteral("Team A")).number, 0);
    // A folder under a parent; the store names it by its path, "Team A\Review".
    QCOMPARE(folders.addFolder(QStringLiteral("Team A"), QStringLiteral("Review")).number, 0);
    QCOMPARE(folders.setDescriptions(QStringLiteral("Intake"), {QStringLiteral("Graag beoordelen")}).number, 0);
}

// The stores a test made are locals and are gone by now, so the database goes last.
void tst_Postboxes::cleanup()
{
    m_db.reset();
}

// Returns a separate store per call, so two users, or a user and a reader, can work side by side
// in one test.
Postboxes tst_Postboxes::store(const DbConnection &connection, const QString &user)
{
    Postboxes made;
    made.setDbConnection(connection.isNull() ? m_db->connection() : connection);
    made.setUserName(user);
    return made;
}

// Gives one line per dossier, such as "12 Klant", in the order fncItems returns them. QCOMPARE
// can't be used here because it leaves with a plain return, which a function with a result doesn't
// allow. A read error therefore becomes an entry of its own, which makes the caller's comparison
// fail and show the reason.
QStringList tst_Postboxes::contents(const QString &postbox, const DbConnection &connection)
{
    Postboxes reader = store(connection);
    QList<Postboxes::Item> items;
    if (const DbError error = reader.fncItems(postbox, items); error.isError())
        return {QStringLiteral("failed: ") + error.text()};
    QStringList found;
    for (const Postboxes::Item &item : items)
        found << QString::number(item.dossierId) + QLatin1Char(' ') + item.dossierType;
    return found;
}

void tst_Postboxes::postboxesAreTheSettingsFolders()
{
    Postboxes postboxes = store(m_db->connection());
    QStringList names;
    QCOMPARE(postboxes.fncPostboxes(names).number, 0);
    QCOMPARE(names, (QStringList{"Intake", "Team A", "Team A\\Review"}));
    QStringList notes;
    QCOMPARE(postboxes.fncNotes(QStringLiteral("Intake"), notes).number, 0);
    QCOMPARE(notes, QStringList{"Graag beoordelen"});

    // A postbox the administrators removed still shows while it holds a
    // dossier.
    QCOMPARE(postboxes.fncPut(QStringLiteral("Oud"), 7, QStringLiteral("Klant"), QStringLiteral("Jansen"), QString()).number, 0);
    // names still holds the three postboxes from the first call. The exact comparison below thus
    // also shows that the list is replaced, not added to, and that the leftover postbox comes
    // after the configured ones.
    QCOMPARE(postboxes.fncPostboxes(names).number, 0);
    QCOMPARE(names, (QStringList{"Intake", "Team A", "Team A\\Review", "Oud"}));
}

// A dossier is known within a postbox by its number and type together: 12 "Klant" is refused the
// second time, while 12 "Zaak" is accepted beside it.
void tst_Postboxes::putOnceAndRead()
{
    Postboxes postboxes = store(m_db->connection());
    // The tab in this note is read back as a space further down.
    QCOMPARE(postboxes.fncPut(QStringLiteral("Team A\\Review"), 12, QStringLiteral("Klant"), QStringLiteral("Jansen"),
                              QStringLiteral("Graag\tvoor vrijdag")).number,
             0);
    QCOMPARE(postboxes.fncPut(QStringLiteral("Team A\\Review"), 12, QStringLiteral("Klant"), QStringLiteral("Jansen"),
                              QString()).number,
             int(Postboxes::AlreadyThere));
    QCOMPARE(postboxes.fncPut(QStringLiteral("Team A\\Review"), 12, QStringLiteral("Zaak"), QStringLiteral("Zaak 12"),
                              QString()).number,
             0);
    // An empty postbox name is refused with a code of its own.
    QCOMPARE(postboxes.fncPut(QString(), 13, QStringLiteral("Klant"), QString(), QString()).number, int(Postboxes::NoPostbox));
    QList<Postboxes::Item> items;
    QCOMPARE(postboxes.fncItems(QStringLiteral("Team A\\Review"), items).number, 0);
    // Two, so neither the repeated put nor the one without a postbox left anything behind.
    QCOMPARE(items.size(), 2);
    QCOMPARE(items.first().dossierId, 12);
    QCOMPARE(items.first().dossierType, QStringLiteral("Klant"));
    QCOMPARE(items.first().description, QStringLiteral("Jansen"));
    QCOMPARE(items.first().note, QStringLiteral("Graag voor vrijdag"));
    QCOMPARE(items.first().putBy, QStringLiteral("piet"));
    QVERIFY(items.first().putOn.isValid());
    // The parent postbox holds none of its child's dossiers.
    QCOMPARE(contents(QStringLiteral("Team A")), QStringList());
}

// Lengths in characters, chosen so that the note, the description or both are far longer than
// usual.
void tst_Postboxes::valuesAreCutToFit_data()
{
    QTest::addColumn<int>("description");
    QTest::addColumn<int>("note");
    QTest::newRow("long note") << 40 << 400;
    QTest::newRow("long description") << 400 << 10;
    QTest::newRow("both long") << 300 << 300;
}

void tst_Postboxes::valuesAreCutToFit()
{
    QFETCH(int, description);
    QFETCH(int, note);
    Postboxes postboxes = store(m_db->connection());
    QCOMPARE(postboxes.fncPut(QStringLiteral("Intake"), 5, QStringLiteral("Klant"), QString(description, QLatin1Char('d')),
                              QString(note, QLatin1Char('n'))).number,
             0);
    QList<Postboxes::Item> items;
    QCOMPARE(postboxes.fncItems(QStringLiteral("Intake"), items).number, 0);
    QCOMPARE(items.size(), 1);
    // Whatever is cut, the user and the time must come through whole; they would be lost if the
    // stored value were simply chopped at its end.
    QCOMPARE(items.first().putBy, QStringLiteral("piet"));
    QVERIFY(items.first().putOn.isValid());
    // Guards against cutting too much. In the "long description" row, with the note kept at its 10
    // characters, at least 191 of the 400 must remain.
    QVERIFY(items.first().description.size() + items.first().note.size() > 200);
    QVERIFY(items.first().description.startsWith(QLatin1Char('d')) || description == 0);
}

void tst_Postboxes::forwardAndTakeOut()
{
    // Dossier 2 is put in both postboxes on purpose, so the forward below meets one dossier that
    // is new to the target and one already there.
    Postboxes piet = store(m_db->connection());
    QCOMPARE(piet.fncPut(QStringLiteral("Intake"), 1, QStringLiteral("Klant"), QStringLiteral("Een"), QStringLiteral("n1")).number, 0);
    QCOMPARE(piet.fncPut(QStringLiteral("Intake"), 2, QStringLiteral("Klant"), QStringLiteral("Twee"), QString()).number, 0);
    QCOMPARE(piet.fncPut(QStringLiteral("Team A"), 2, QStringLiteral("Klant"), QStringLiteral("Twee"), QString()).number, 0);
    QList<Postboxes::Item> items;
    QCOMPARE(piet.fncItems(QStringLiteral("Intake"), items).number, 0);

    // Forwarded by kees: he is who it comes from now; the dossier already
    // in the target joins it there.
    Postboxes kees = store(m_db->connection(), QStringLiteral("kees"));
    QCOMPARE(kees.fncForward(items, QStringLiteral("Team A")).number, 0);
    QCOMPARE(contents(QStringLiteral("Intake")), QStringList());
    QCOMPARE(contents(QStringLiteral("Team A")), (QStringList{"1 Klant", "2 Klant"}));
    // Refills items with what Team A holds now; the list used for the forward describes Intake,
    // which is empty.
    QCOMPARE(kees.fncItems(QStringLiteral("Team A"), items).number, 0);
    // Dossier 1 was moved, so it carries the forwarder's name but keeps its note. Dossier 2 was
    // already in Team A, and that entry stays as piet left it.
    QCOMPARE(items.first().putBy, QStringLiteral("kees"));
    QCOMPARE(items.first().note, QStringLiteral("n1"));
    QCOMPARE(items.last().putBy, QStringLiteral("piet"));
    QCOMPARE(kees.fncForward(items, QString()).number, int(Postboxes::NoPostbox));

    // mid(1, 1) is a list of just the second item, dossier 2.
    QCOMPARE(kees.fncTakeOut(items.mid(1, 1)).number, 0);
    QCOMPARE(contents(QStringLiteral("Team A")), QStringList{"1 Klant"});
}

// Shows that a list read earlier is checked against the database when it is used, and that one
// missing dossier stops the whole request.
void tst_Postboxes::twoProgramsAtOnce()
{
    QString why;
    // A second connection to the same database plays the other program.
    const DbConnection other = m_db->openAnother(&why);
    QVERIFY2(!other.isNull(), qPrintable(why));
    Postboxes piet = store(m_db->connection());
    Postboxes kees = store(other, QStringLiteral("kees"));
    QCOMPARE(piet.fncPut(QStringLiteral("Intake"), 1, QStringLiteral("Klant"), QStringLiteral("Een"), QString()).number, 0);
    QCOMPARE(piet.fncPut(QStringLiteral("Intake"), 2, QStringLiteral("Klant"), QStringLiteral("Twee"), QString()).number, 0);
    // Both read the postbox; kees takes dossier 2 out first.
    QList<Postboxes::Item> seenByPiet;
    // Both lists hold dossiers 1 and 2. From here on piet's copy is out of date as soon as kees
    // takes something out.
    QList<Postboxes::Item> seenByKees;
    QCOMPARE(piet.fncItems(QStringLiteral("Intake"), seenByPiet).number, 0);
    QCOMPARE(kees.fncItems(QStringLiteral("Intake"), seenByKees).number, 0);
    QCOMPARE(kees.fncTakeOut(seenByKees.mid(1, 1)).number, 0);
    // Piet's forward of both finds one gone: nothing of it stands.
    QCOMPARE(piet.fncForward(seenByPiet, QStringLiteral("Team A")).number, int(Postboxes::Gone));
    // Read over the other connection, so it shows what the database really holds and not something
    // piet's connection alone can see. Dossier 1 could have been moved, but had to stay because 2
    // was gone.
    QCOMPARE(contents(QStringLiteral("Intake"), other), QStringList{"1 Klant"});
    QCOMPARE(contents(QStringLiteral("Team A"), other), QStringList());
    // Nor does a second take-out of what is gone.
    QCOMPARE(piet.fncTakeOut(seenByPiet).number, int(Postboxes::Gone));
    QCOMPARE(contents(QStringLiteral("Intake"), other), QStringList{"1 Klant"});
    // Read again, it goes.
    QCOMPARE(piet.fncItems(QStringLiteral("Intake"), seenByPiet).number, 0);
    // The fresh list holds only dossier 1, so nothing is missing and the same request now
    // succeeds.
    QCOMPARE(piet.fncForward(seenByPiet, QStringLiteral("Team A")).number, 0);
    QCOMPARE(contents(QStringLiteral("Team A"), other), QStringList{"1 Klant"});
}

void tst_Postboxes::killedPartWay_data()
{
    QTest::addColumn<QString>("work");
    QTest::newRow("forward") << "forward";
    QTest::newRow("take out") << "takeout";
}

// First lets the child finish once, to learn the end state and the numbers of its statements.
// Then, for each number, it restores the start, has the child killed just before that statement
// and looks at what is left.
void tst_Postboxes::killedPartWay()
{
    QFETCH(QString, work);
    Postboxes piet = store(m_db->connection());
    for (qint32 id = 1; id <= 3; ++id)
        QCOMPARE(piet.fncPut(QStringLiteral("Intake"), id, QStringLiteral("Klant"), QString::number(id), QString()).number, 0);
    // Makes the forward harder: dossier 2 is in the target already, so it has to be joined there
    // and not just moved.
    QCOMPARE(piet.fncPut(QStringLiteral("Team A"), 2, QStringLiteral("Klant"), QStringLiteral("2"), QString()).number, 0);
    // The state before any work, kept for comparison after each kill.
    const QStringList intake = contents(QStringLiteral("Intake"));
    const QStringList teamA = contents(QStringLiteral("Team A"));
    const QString database = m_db->connection().databaseName();
    QStringList arguments{database, work, QStringLiteral("Intake")};
    // Forwarding needs a target as fourth argument; taking out has none.
    if (work == QLatin1String("forward"))
        arguments << QStringLiteral("Team A");

    QTemporaryDir folder;
    const QString listing = folder.filePath(QStringLiteral("listing"));
    // Counted on a copy of the work that is undone right after: the
    // statements of one whole run.
    {
        const ChildRun counted = runChild(QStringLiteral(POSTBOX_CHILD), arguments + QStringList{"--list", listing});
        QCOMPARE(counted.result, QStringLiteral("0"));
    }
    // The state after a complete run. Intake is empty for both kinds of work; Team A then holds 1,
    // 2 and 3 after a forward, and still just 2 after a take-out.
    const QStringList doneIntake = contents(QStringLiteral("Intake"));
    const QStringList doneTeamA = contents(QStringLiteral("Team A"));
    QCOMPARE(doneIntake, QStringList());
    const QList<qint64> points = statementNumbers(listing);
    // Without this an empty or very short listing would let the loop below pass having tested next
    // to nothing.
    QVERIFY(points.size() >= 3);

    // The upper bound works because ']' directly follows the backslash in character order: names
    // that begin with "POSTBOX\" sort below "POSTBOX]". The rows must go before the puts, since a
    // dossier left from the previous round would be refused as already there.
    for (const qint64 point : points) {
        // Back to where it started.
        QVERIFY(!dbExecute(m_db->connection(), QStringLiteral("delete from tblSettings where Section >= ? and Section < ?"),
                           {Postboxes::kSectionPrefix, QStringLiteral("POSTBOX]")})
                     .isError());
        for (qint32 id = 1; id <= 3; ++id)
            QCOMPARE(piet.fncPut(QStringLiteral("Intake"), id, QStringLiteral("Klant"), QString::number(id), QString()).number, 0);
        QCOMPARE(piet.fncPut(QStringLiteral("Team A"), 2, QStringLiteral("Klant"), QStringLiteral("2"), QString()).number, 0);

        // The same arguments as the counted run, from the same start, so the statement numbers
        // from the listing still point at the same statements.
        const ChildRun stopped =
            runChild(QStringLiteral(POSTBOX_CHILD), arguments + QStringList{"--kill-before", QString::number(point)});
        const QString where = QStringLiteral("killed before statement %1").arg(point);
        // If the child ended by itself, the kill never happened and the comparison below would
        // prove nothing about this point.
        QVERIFY2(stopped.killed, qPrintable(where));
        // All or nothing: every dossier where it was, or every one moved.
        const QStringList nowIntake = contents(QStringLiteral("Intake"));
        // Both postboxes are read, because a half-done forward may look right from one side:
        // dossier 1 gone from Intake but missing in Team A, or present in both.
        const QStringList nowTeamA = contents(QStringLiteral("Team A"));
        const bool untouched = nowIntake == intake && nowTeamA == teamA;
        // Also a good outcome: a kill that comes after the work was committed leaves it finished.
        const bool done = nowIntake == doneIntake && nowTeamA == doneTeamA;
        // The message names the statement and both contents, so a failure shows where the work was
        // split.
        QVERIFY2(untouched || done, qPrintable(where + QStringLiteral(": ") + nowIntake.join(QLatin1Char(',')) +
                                               QStringLiteral(" | ") + nowTeamA.join(QLatin1Char(','))));
    }
}

// As the class is declared in this source file, its moc output follows below.
ARCHIVON_TEST_GUI_MAIN(tst_Postboxes)
#include "tst_Postboxes.moc"
