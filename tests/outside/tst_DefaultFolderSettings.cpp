/*
 * Checks that edits to the default folders of a settings key end up in tblSettings, and that a
 * refused or failed edit leaves memory and rows as they were. A test loads a key into a
 * DefaultFolderSettings, edits it, and reads the outcome back through a fresh object, through
 * clsSettings or by counting rows, so a result that exists only in memory cannot pass. The key is
 * chosen by load, so load comes before the edits that go to that key. The database is set up by
 * init and let go by cleanup, around each test and each row of test data.
 */
#include "AtOnce.h"
#include "DefaultFolderSettings.h"
#include "SchemaFixture.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "clsSettings.h"

#include <QTest>

// The default folders and descriptions of a settings key: how edits are
// stored, what they refuse, and a copy from one key to another.
class tst_DefaultFolderSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void folders_data();
    void folders();
    void storedWhereTheLookupReads();
    void copyReplacesTheNewKey();
    void aFailedWriteChangesNothing();
    void theLaterOfTwoProgramsLeavesNoRowsOfTheOther();

private:
    DbConnection connection() const { return m_db->connection(); }
    // Filled by init and emptied by cleanup, so connection() may be used only between the two.
    // QTest calls folders_data before init, which is why the table there holds plain texts and
    // touches no database.
    std::unique_ptr<TestDatabase> m_db;
};

void tst_DefaultFolderSettings::init()
{
    // The macro declares db, which stays local until the schema is in place. A failing QVERIFY2
    // returns from init with m_db still empty, and resetting an empty pointer in cleanup does
    // nothing.
    ARCHIVON_TEST_DATABASE(db);
    QString why;
    QVERIFY2(bringToCurrentSchema(db->connection(), &why), qPrintable(why));
    m_db = std::move(db);
}

void tst_DefaultFolderSettings::cleanup()
{
    m_db.reset();
}

// Steps: "add parent|name", "rename path|name", "del path", "desc path|a/b"
// (an empty path is the tab itself); each with the result it must give.
void tst_DefaultFolderSettings::folders_data()
{
    QTest::addColumn<QStringList>("steps");
    // One number per step, in the order of the steps; folders() looks it up by the step's index,
    // so the two lists must be equally long.
    QTest::addColumn<QList<int>>("results");
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QStringList>("descriptions"); // "path=a/b" of every folder with descriptions

    using R = DefaultFolderSettings;
    // The expected order is depth first, not the order of adding: Oud comes last in the steps but
    // stands directly after Post\In, and Archief, added second, moves behind the whole of Post.
    QTest::newRow("folders and sub-folders keep their parents together")
        << QStringList{"add |Post", "add |Archief", "add Post|In", "add Post|Uit", "add Post\\In|Oud"}
        << QList<int>{0, 0, 0, 0, 0}
        << QStringList{"Post", "Post\\In", "Post\\In\\Oud", "Post\\Uit", "Archief"} << QStringList();
    // "empty" is refused at the top but accepted below Post. The tab's own descriptions are stored
    // in the section "Empty description", and a top folder of that name would get a section that
    // differs from it only in case. "post" after "Post" gives Exists, so names are compared
    // without regard to case.
    QTest::newRow("names that cannot be folders")
        << QStringList{"add |  ", "add |Post\\In", "add |empty", "add Nergens|In", "add |Post", "add |post",
                       "add Post|Empty"}
        << QList<int>{R::InvalidName, R::InvalidName, R::InvalidName, R::NotFound, 0, R::Exists, 0}
        << QStringList{"Post", "Post\\Empty"} << QStringList();
    QTest::newRow("renaming takes the sub-folders and their descriptions along")
        << QStringList{"add |Post", "add Post|In", "desc Post\\In|Brief/Nota", "desc |Los", "rename Post|Postvak"}
        << QList<int>{0, 0, 0, 0, 0} << QStringList{"Postvak", "Postvak\\In"}
        << QStringList{"=Los", "Postvak\\In=Brief/Nota"};
    // The refused rename must leave Archief under its old name, because the next step looks it up
    // by that name again.
    QTest::newRow("renaming onto a neighbour is refused")
        << QStringList{"add |Post", "add |Archief", "rename Archief|POST", "rename Archief|Archief oud"}
        << QList<int>{0, 0, R::Exists, 0} << QStringList{"Post", "Archief oud"} << QStringList();
    // Postbus starts with the letters of Post without lying below it. A delete that matched the
    // bare prefix instead of the path with its separator would take Postbus along.
    QTest::newRow("deleting takes the sub-folders and descriptions along")
        << QStringList{"add |Post", "add Post|In", "add |Postbus", "desc Post\\In|Brief", "desc Postbus|Pakket",
                       "del Post"}
        << QList<int>{0, 0, 0, 0, 0, 0} << QStringList{"Postbus"}
        << QStringList{"Postbus=Pakket"};
    QTest::newRow("emptied descriptions are gone")
        << QStringList{"desc |Brief/Nota", "desc |"} << QList<int>{0, 0} << QStringList()
        << QStringList();
}

void tst_DefaultFolderSettings::folders()
{
    QFETCH(QStringList, steps);
    QFETCH(QList<int>, results);
    QFETCH(QStringList, folders);
    QFETCH(QStringList, descriptions);

    const QString key = QStringLiteral("Klant Type^Brieven");
    DefaultFolderSettings settings;
    settings.setDbConnection(connection());
    QCOMPARE(settings.load(key).number, 0);
    for (int i = 0; i < steps.size(); ++i) {
        const QString step = steps.at(i);
        // Only the first blank separates the command; the rest is kept whole. "add |  " gives the
        // command "add" and the argument "|  ", so the name handed to addFolder is two blanks.
        const QString command = step.section(QLatin1Char(' '), 0, 0);
        const QString argument = step.section(QLatin1Char(' '), 1);
        const QString first = argument.section(QLatin1Char('|'), 0, 0);
        const QString second = argument.section(QLatin1Char('|'), 1);
        qint32 result = -99;
        // An unknown command leaves -99 in place and shows up in the message below. For "desc" an
        // empty text is turned into an empty list by hand, since split would give a list holding
        // one empty text.
        if (command == QLatin1String("add"))
            result = settings.addFolder(first, second).number;
        else if (command == QLatin1String("rename"))
            result = settings.renameFolder(first, second).number;
        else if (command == QLatin1String("del"))
            result = settings.deleteFolder(first).number;
        else if (command == QLatin1String("desc"))
            result = settings.setDescriptions(first, second.isEmpty() ? QStringList() : second.split(QLatin1Char('/'))).number;
        QVERIFY2(result == results.at(i), qPrintable(step + QStringLiteral(" gave ") + QString::number(result)));
    }
    // What is stored is what a fresh read finds.
    DefaultFolderSettings read;
    read.setDbConnection(connection());
    QCOMPARE(read.load(key).number, 0);
    QCOMPARE(read.folders(), folders);
    QCOMPARE(settings.folders(), folders);
    QStringList found;
    // The empty path goes first, so the tab's own descriptions come out as "=Los" ahead of those
    // of the folders.
    for (const QString &path : QStringList{QString()} + read.folders()) {
        if (!read.descriptions(path).isEmpty())
            found << path + QLatin1Char('=') + read.descriptions(path).join(QLatin1Char('/'));
    }
    QCOMPARE(found, descriptions);
}

// Reads the rows through clsSettings instead of load, which pins the names of sections and values:
// a matching mistake in saving and loading would cancel out in the other tests.
void tst_DefaultFolderSettings::storedWhereTheLookupReads()
{
    DefaultFolderSettings settings;
    settings.setDbConnection(connection());
    QVERIFY(!settings.load(QStringLiteral("Klant Type^Brieven")).isError());
    QCOMPARE(settings.addFolder(QString(), QStringLiteral("Post")).number, 0);
    QCOMPARE(settings.setDescriptions(QStringLiteral("Post"), {QStringLiteral("Brief"), QStringLiteral("Nota")}).number,
             0);
    QCOMPARE(settings.setDescriptions(QString(), {QStringLiteral("Los")}).number, 0);
    clsSettings store;
    store.setDbConnection(connection());
    QString value;
    QVERIFY(store.GetSetting(QStringLiteral("Klant Type^Brieven\\Folders"), QStringLiteral("Folder1"), value));
    QCOMPARE(value, QStringLiteral("Post"));
    // Counter holds the number of descriptions as text. Numbering starts at 1, so with two of them
    // Description2 is the last.
    QVERIFY(store.GetSetting(QStringLiteral("Klant Type^Brieven\\Post Description"), QStringLiteral("Counter"), value));
    QCOMPARE(value, QStringLiteral("2"));
    QVERIFY(store.GetSetting(QStringLiteral("Klant Type^Brieven\\Post Description"), QStringLiteral("Description2"),
                             value));
    QCOMPARE(value, QStringLiteral("Nota"));
    QVERIFY(store.GetSetting(QStringLiteral("Klant Type^Brieven\\Empty description"), QStringLiteral("Description1"),
                             value));
    QCOMPARE(value, QStringLiteral("Los"));
}

void tst_DefaultFolderSettings::copyReplacesTheNewKey()
{
    DefaultFolderSettings from;
    from.setDbConnection(connection());
    QVERIFY(!from.load(QStringLiteral("Oud^Brieven")).isError());
    QVERIFY(!from.addFolder(QString(), QStringLiteral("Post")).isError());
    QVERIFY(!from.setDescriptions(QStringLiteral("Post"), {QStringLiteral("Brief")}).isError());
    DefaultFolderSettings to;
    to.setDbConnection(connection());
    QVERIFY(!to.load(QStringLiteral("Nieuw^Brieven")).isError());
    // Weg and its description exist only to be replaced; without them a copy that merely added
    // rows would pass.
    QVERIFY(!to.addFolder(QString(), QStringLiteral("Weg")).isError());
    QVERIFY(!to.setDescriptions(QStringLiteral("Weg"), {QStringLiteral("Weg ermee")}).isError());
    // A key of another type that shares the first part is left alone.
    DefaultFolderSettings other;
    other.setDbConnection(connection());
    QVERIFY(!other.load(QStringLiteral("Nieuw^Brieven2")).isError());
    QVERIFY(!other.addFolder(QString(), QStringLiteral("Blijft")).isError());

    QCOMPARE(DefaultFolderSettings::copySettings(connection(), QStringLiteral("Nieuw^Brieven"),
                                                 QStringLiteral("Oud^Brieven")).number,
             0);
    QVERIFY(!to.load(QStringLiteral("Nieuw^Brieven")).isError());
    QCOMPARE(to.folders(), QStringList{"Post"});
    QCOMPARE(to.descriptions(QStringLiteral("Post")), QStringList{"Brief"});
    // Counted in the table itself, because once Weg is no longer among the folders a left-over
    // description of it would not show in folders().
    QCOMPARE(scalar(connection(), QStringLiteral("select count(*) from tblSettings where Section = ?"),
                    {QStringLiteral("Nieuw^Brieven\\Weg Description")})
                 .toInt(),
             0);
    QVERIFY(!other.load(QStringLiteral("Nieuw^Brieven2")).isError());
    QCOMPARE(other.folders(), QStringList{"Blijft"});
    QVERIFY(!from.load(QStringLiteral("Oud^Brieven")).isError());
    QCOMPARE(from.folders(), QStringList{"Post"});
    QCOMPARE(DefaultFolderSettings::copySettings(connection(), QString(), QStringLiteral("Oud^Brieven")).number,
             qint32(DefaultFolderSettings::NoKey));
}

void tst_DefaultFolderSettings::aFailedWriteChangesNothing()
{
    DefaultFolderSettings settings;
    settings.setDbConnection(connection());
    QVERIFY(!settings.load(QStringLiteral("K^T")).isError());
    QCOMPARE(settings.addFolder(QString(), QStringLiteral("Post")).number, 0);
    QString why;
    // Only the row that holds the new folder's name is refused, so whatever else the same save
    // writes or removes has to be undone with it.
    QVERIFY2(refuseRowsWhen(connection(), QStringLiteral("tblSettings"), QStringLiteral("INSERT"),
                            QStringLiteral("NEW.Value = 'Archief'"), &why),
             qPrintable(why));
    QVERIFY(settings.addFolder(QString(), QStringLiteral("Archief")).isError());
    // The object itself must also be back at its old list, or the next successful edit would store
    // the refused folder after all.
    QCOMPARE(settings.folders(), QStringList{"Post"});
    DefaultFolderSettings read;
    read.setDbConnection(connection());
    QVERIFY(!read.load(QStringLiteral("K^T")).isError());
    QCOMPARE(read.folders(), QStringList{"Post"});
}

void tst_DefaultFolderSettings::theLaterOfTwoProgramsLeavesNoRowsOfTheOther()
{
    // Both programs read the key before either writes.
    DefaultFolderSettings first;
    first.setDbConnection(connection());
    QCOMPARE(first.load(QStringLiteral("K^T")).number, 0);
    QString why;
    // A connection of its own stands for the second program, whose object keeps the empty list it
    // loaded here.
    const DbConnection other = m_db->openAnother(&why);
    QVERIFY2(other.isOpen(), qPrintable(why));
    DefaultFolderSettings second;
    second.setDbConnection(other);
    QCOMPARE(second.load(QStringLiteral("K^T")).number, 0);

    QCOMPARE(first.addFolder(QString(), QStringLiteral("Post")).number, 0);
    QCOMPARE(first.setDescriptions(QStringLiteral("Post"), {QStringLiteral("Brief")}).number,
             0);
    // The second writes what it holds: the first's folder goes, and so do
    // its descriptions, which the second never read.
    QCOMPARE(second.addFolder(QString(), QStringLiteral("Archief")).number, 0);
    DefaultFolderSettings read;
    read.setDbConnection(connection());
    QCOMPARE(read.load(QStringLiteral("K^T")).number, 0);
    QCOMPARE(read.folders(), QStringList{"Archief"});
    QCOMPARE(scalar(connection(), QStringLiteral("select count(*) from tblSettings where Section = ?"),
                    {QStringLiteral("K^T\\Post Description")})
                 .toInt(),
             0);
    // One folder takes two rows in this section, Folder1 among them; a row left over from the
    // first program would raise the count.
    QCOMPARE(scalar(connection(), QStringLiteral("select count(*) from tblSettings where Section = ?"),
                    {QStringLiteral("K^T\\Folders")})
                 .toInt(),
             2);
}

ARCHIVON_TEST_APPLESS_MAIN(tst_DefaultFolderSettings)
#include "tst_DefaultFolderSettings.moc"
