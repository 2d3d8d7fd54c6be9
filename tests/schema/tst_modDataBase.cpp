#include "BusyIndicator.h"
#include "SchemaCatalog.h"
#include "SchemaFixture.h"
#include "ScriptedPrompts.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "clsSettings.h"
#include "clsUpdateDb.h"
#include "modData.h"
#include "modDataBase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <vector>


// The schema creation as a program's start runs it: on a new server
// database, on one whose creation did not finish, two programs at once, and
// a start stopped anywhere.
class tst_modDataBase : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void serverCreation_data();
    void serverCreation();
    void twoProgramsAtOnce();
    void schemaLockWaitsForTheOther();
    void startStoppedAnywhereEndsTheSame_data();
    void startStoppedAnywhereEndsTheSame();
    void foreignFileLeftAlone_data();
    void foreignFileLeftAlone();

private:
    std::unique_ptr<ScriptedPrompts> m_prompts;
};

void tst_modDataBase::init()
{
    m_prompts.reset();
    m_prompts = std::make_unique<ScriptedPrompts>();
}

namespace {

int translationRows(const DbConnection &connection)
{
    return scalar(connection, QStringLiteral("select count(*) from tblTranslations")).toInt();
}

QString version(const DbConnection &connection)
{
    return schemaVersion(connection);
}

} // namespace

namespace {

// One program's start on the test database, in a process of its own.
struct Start {
    bool killed = false;
    QStringList prompts;
    QStringList errors;
    QString created; // the server creation's result
};

// Starts run side by side, each with its arguments: the database (the
// file's path or the server database's name) and the options.
QList<Start> runStarts(const QList<QStringList> &arguments)
{
    std::vector<std::unique_ptr<QProcess>> children;
    for (const QStringList &args : arguments) {
        children.push_back(std::make_unique<QProcess>());
        children.back()->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        children.back()->start(QStringLiteral(SCHEMA_START_CHILD), args);
    }
    QList<Start> starts;
    for (const std::unique_ptr<QProcess> &child : children) {
        Start start;
        if (!child->waitForFinished(300000)) {
            child->kill();
            child->waitForFinished();
            start.errors << QStringLiteral("the start did not end");
        }
        start.killed = child->exitStatus() == QProcess::CrashExit;
        if (!start.killed && child->exitCode() != 0)
            start.errors << QStringLiteral("exit code %1").arg(child->exitCode());
        for (const QString &line : QString::fromUtf8(child->readAllStandardOutput()).split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("PROMPT\t")))
                start.prompts << line.mid(7);
            else if (line.startsWith(QLatin1String("ERROR\t")))
                start.errors << line.mid(6);
            else if (line.startsWith(QLatin1String("CREATED\t")))
                start.created = line.mid(8);
        }
        starts << start;
    }
    return starts;
}

// The same start in this process.
void startHere(const DbConnection &connection)
{
    if (connection.engine() == DbEngine::Sqlite) {
        QVERIFY(!modDataBase::fncCreateFileDatabase(connection).isError());
    } else {
        clsSettings settings;
        settings.setDbConnection(connection);
        // Some rows leave the first start unfinished on purpose; what it
        // left is what the row checks.
        (void)modDataBase::fncCheckDatabase(PromptService::instance(), connection, settings, 1);
    }
    clsUpdateDb update(PromptService::instance());
    update.setDbConnection(connection);
    QCOMPARE(update.fncUpdateDb(), 0);
}

// What a start leaves in a database: its tables and their columns, its
// indexes, every row and the version. Keys are left out of the rows: a
// server never hands a key out twice, so the keys of rows that were rolled
// back are gone for good.
struct Snapshot {
    QMap<QString, QString> columns;
    QMap<QString, QString> indexes;
    QMap<QString, QStringList> rows;
};

Snapshot snapshot(const DbConnection &connection)
{
    Snapshot shot;
    QStringList tables;
    // A list that cannot be read gives an empty snapshot, which differs
    // from any other and fails the comparison that takes it.
    if (modDataBase::fncListTables(connection, tables).isError())
        return shot;
    for (const QString &table : tables) {
        const QString name = table.toLower();
        for (const ActualColumn &column : actualColumns(connection, table))
            shot.columns[name] += column.name.toLower() + QLatin1Char(' ') + column.type.toLower() + QStringLiteral(", ");
        QStringList rows;
        RecordsetPtr rs = modData::fncOpenRecordset(QStringLiteral("select * from ") + table, ado::adCmdText, connection);
        for (; rs->isOpen() && !rs->Eof(); rs->MoveNext()) {
            QStringList values;
            for (int i = 1; i < rs->fieldCount(); ++i) {
                const QVariant value = rs->Fields(i).Value();
                values << (value.isNull() ? QStringLiteral("<null>") : value.toString());
            }
            rows << values.join(QLatin1Char('|'));
        }
        rows.sort();
        shot.rows.insert(name, rows);
    }
    shot.indexes = actualIndexes(connection);
    return shot;
}

// Kill points spread over the whole start: a few of each kind of
// statement (schema, version row, data rows, the rest), and the last one.
QList<qint64> killPoints(const QString &listing)
{
    QMap<QString, QList<qint64>> byKind;
    qint64 last = 0;
    for (const QString &line : listing.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qint64 number = line.section(QLatin1Char('\t'), 0, 0).toLongLong();
        const QString sql = line.section(QLatin1Char('\t'), 1);
        const QString verb = sql.section(QLatin1Char(' '), 0, 0).toUpper();
        QString kind = QStringLiteral("other");
        if (verb == QLatin1String("CREATE") || verb == QLatin1String("ALTER") || verb == QLatin1String("DROP"))
            kind = QStringLiteral("schema");
        else if (sql.contains(QLatin1String("tblSettings"), Qt::CaseInsensitive))
            kind = QStringLiteral("version");
        else if (verb == QLatin1String("INSERT") || verb == QLatin1String("UPDATE"))
            kind = QStringLiteral("rows");
        byKind[kind] << number;
        last = number;
    }
    QList<qint64> points{last};
    for (const QList<qint64> &numbers : std::as_const(byKind)) {
        const int wanted = 4;
        for (int i = 0; i < wanted && i < numbers.size(); ++i)
            points << numbers.at(numbers.size() == 1 ? 0 : qsizetype(i) * (numbers.size() - 1) / (wanted - 1));
    }
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    return points;
}

} // namespace

// Two programs that start at once on a new database: one makes the schema,
// the other waits and finds it made; neither shows a message.
void tst_modDataBase::twoProgramsAtOnce()
{
    ARCHIVON_TEST_DATABASE(db);
    const QString database = db->connection().databaseName();
    const QList<Start> starts = runStarts({{database}, {database}});
    for (const Start &start : starts) {
        QVERIFY2(start.errors.isEmpty(), qPrintable(start.errors.join(QLatin1Char('\n'))));
        QVERIFY2(start.prompts.isEmpty(), qPrintable(start.prompts.join(QLatin1Char('\n'))));
    }
    if (db->engine() == DbEngine::MySql)
        QCOMPARE(QSet<QString>({starts.at(0).created, starts.at(1).created}), QSet<QString>({QStringLiteral("0"), QStringLiteral("1")}));
    const DbConnection c = db->connection();
    QCOMPARE(version(c), QStringLiteral("1.1.8"));
    // Each step ran once: the rows are there once.
    QCOMPARE(translationRows(c), 587);
    QStringList tables;
    QVERIFY(!modDataBase::fncListTables(c, tables).isError());
    QCOMPARE(tables.size(), SchemaCatalog::tables().size());
}

// A start stopped before any of its statements (a killed program, a power
// cut) is followed by a start that ends exactly where an uninterrupted one
// ends, without a message. On the file engine the database is the file the
// test gives (empty) or a file that is not there yet, and every statement
// of the new file's creation is a stop.
void tst_modDataBase::startStoppedAnywhereEndsTheSame_data()
{
    QTest::addColumn<bool>("missing");
    QTest::newRow("an empty database") << false;
    QTest::newRow("a file that is not there yet") << true;
}

void tst_modDataBase::startStoppedAnywhereEndsTheSame()
{
    QFETCH(bool, missing);
    if (missing && TestDatabase::engineUnderTest() != DbEngine::Sqlite)
        QSKIP("a server database is never missing");
    QTemporaryDir scratch;
    int files = 0;
    // The database a start runs on, and how the test reads it afterwards.
    struct Target {
        std::unique_ptr<TestDatabase> db;
        QString name;
        DbConnection connection() const
        {
            return db ? db->connection() : DbConnection::openSqlite(name);
        }
    };
    const auto target = [&](Target &made) {
        if (missing) {
            made.name = scratch.filePath(QStringLiteral("new%1/office.db").arg(++files));
            return QDir().mkpath(QFileInfo(made.name).path());
        }
        QString why;
        made.db = TestDatabase::create(&why);
        if (!made.db) {
            qWarning().noquote() << why;
            return false;
        }
        made.name = made.db->connection().databaseName();
        return true;
    };
    const QString listingPath = scratch.filePath(QStringLiteral("statements.txt"));
    Snapshot expected;
    QString listing;
    {
        Target whole;
        QVERIFY(target(whole));
        const Start run = runStarts({{whole.name, QStringLiteral("--list"), listingPath}}).first();
        QVERIFY2(run.errors.isEmpty() && run.prompts.isEmpty(), qPrintable((run.errors + run.prompts).join(QLatin1Char('\n'))));
        expected = snapshot(whole.connection());
        QCOMPARE(version(whole.connection()), QStringLiteral("1.1.8"));
        QFile file(listingPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        listing = QString::fromUtf8(file.readAll());
    }
    QList<qint64> points = killPoints(listing);
    QVERIFY(points.size() >= 10);
    if (TestDatabase::engineUnderTest() == DbEngine::Sqlite) {
        // The new file's own creation, statement by statement.
        const qint64 creation = SchemaCatalog::fileBaseStatements().size() + 2;
        for (qint64 point = 1; point <= creation; ++point)
            points << point;
        std::sort(points.begin(), points.end());
        points.erase(std::unique(points.begin(), points.end()), points.end());
    }
    // A few at a time, each on a database of its own: stopped, then
    // started again.
    constexpr qsizetype lanes = 4;
    for (qsizetype first = 0; first < points.size(); first += lanes) {
        const QList<qint64> batch = points.mid(first, lanes);
        std::vector<Target> dbs(size_t(batch.size()));
        QList<QStringList> stop;
        QList<QStringList> again;
        for (qsizetype i = 0; i < batch.size(); ++i) {
            QVERIFY(target(dbs.at(size_t(i))));
            const QString name = dbs.at(size_t(i)).name;
            stop << QStringList{name, QStringLiteral("--kill-before"), QString::number(batch.at(i))};
            again << QStringList{name};
        }
        const QList<Start> stopped = runStarts(stop);
        const QList<Start> restarted = runStarts(again);
        for (qsizetype i = 0; i < batch.size(); ++i) {
            const qint64 point = batch.at(i);
            const QString where = QStringLiteral("killed before statement %1: %2")
                                      .arg(point)
                                      .arg(listing.section(QLatin1Char('\n'), int(point - 1), int(point - 1)).left(120));
            QVERIFY2(stopped.at(i).killed, qPrintable(where));
            const Start &next = restarted.at(i);
            QVERIFY2(next.errors.isEmpty() && next.prompts.isEmpty(),
                     qPrintable(where + QLatin1Char('\n') + (next.errors + next.prompts).join(QLatin1Char('\n'))));
            const Snapshot got = snapshot(dbs.at(size_t(i)).connection());
            QVERIFY2(got.columns == expected.columns, qPrintable(where));
            QVERIFY2(got.indexes == expected.indexes, qPrintable(where));
            for (auto it = expected.rows.cbegin(); it != expected.rows.cend(); ++it)
                QVERIFY2(got.rows.value(it.key()) == it.value(), qPrintable(where + QStringLiteral(", rows of ") + it.key()));
            QCOMPARE(got.rows.keys(), expected.rows.keys());
        }
    }
}

// A file that holds something else than a database of the program is
// never made a new one, and not a byte of it changes.
void tst_modDataBase::foreignFileLeftAlone_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: another program's database
    QTest::addColumn<int>("state");
    QTest::newRow("a letter") << QByteArray("Beste klant,\nhierbij de offerte.\n") << int(modDataBase::FileState::Foreign);
    QTest::newRow("another program's database") << QByteArray() << int(modDataBase::FileState::Foreign);
    QTest::newRow("an empty file") << QByteArray("-") << int(modDataBase::FileState::Empty);
}

void tst_modDataBase::foreignFileLeftAlone()
{
    QFETCH(QByteArray, content);
    QFETCH(int, state);
    QTemporaryDir scratch;
    const QString path = scratch.filePath(QStringLiteral("office.db"));
    if (content.isEmpty()) {
        const DbConnection other = DbConnection::openSqlite(path, nullptr, {.createIfMissing = true});
        QVERIFY(!dbExecute(other, QStringLiteral("create table Klanten (Id integer primary key, Naam text)")).isError());
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (content != "-")
            file.write(content);
    }
    const auto bytes = [&path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable");
    };
    const QByteArray before = bytes();
    QCOMPARE(int(modDataBase::fncFileState(path)), state);
    QString why;
    const DbConnection made = modDataBase::fncNewFileDatabase(path, &why);
    if (state == int(modDataBase::FileState::Empty)) {
        QVERIFY2(!made.isNull(), qPrintable(why));
        QCOMPARE(int(modDataBase::fncFileState(path)), int(modDataBase::FileState::Database));
        return;
    }
    QVERIFY(made.isNull());
    QVERIFY(why.contains(path));
    QCOMPARE(bytes(), before);
    QVERIFY(!QFile::exists(path + QStringLiteral("-journal")));
}

namespace {

struct BusyLog {
    QStringList captions;
    QStringList texts;
};

class RecordingBusy final : public BusyIndicator {
public:
    explicit RecordingBusy(BusyLog &log) : m_log(log) { }
    void setCaption(const QString &caption) override { m_log.captions << caption; }
    void setText(const QString &text) override { m_log.texts << text; }
    void showBusy() override { }
    void refresh() override { }
    void closeBusy() override { }

private:
    BusyLog &m_log;
};

} // namespace

void tst_modDataBase::serverCreation_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("messages");
    QTest::addColumn<QString>("versionAfter");  // "" when no version row
    QTest::addColumn<QString>("fix");           // run before the next start
    QTest::addColumn<bool>("finishes");         // the next start reaches the current version
    const QStringList creation = SchemaCatalog::serverTableStatements(DbEngine::MySql);
    const QString settings = QStringLiteral("CREATE TABLE TBLSETTINGS (Id #ID, Section #TEXT, SKey #TEXT, Value #TEXT)");
    QTest::newRow("empty database gets the schema") << QStringList{} << 1 << 0 << "1.0.8" << QString() << true;
    QTest::newRow("settings table with its version, in other case, means present")
        << QStringList{settings, QStringLiteral("INSERT INTO tblSettings (Section, SKey, Value) VALUES ('Build', 'DbVersion', '1.0.8')")}
        << 0 << 0 << "1.0.8" << QString() << false;
    // The version row comes last: without it the creation did not finish.
    QTest::newRow("settings table without version: the creation finishes")
        << QStringList{settings} << 1 << 0 << "1.0.8" << QString() << true;
    QTest::newRow("half the tables made: the rest is made") << creation.mid(0, 8) + QStringList{SchemaCatalog::serverIndexStatements().mid(0, 3)}
                                                            << 1 << 0 << "1.0.8" << QString() << true;
    // An earlier start ran the file database's steps on a server and
    // stopped at 1.0.2 with 14 tables: the creation finishes the schema.
    QTest::newRow("left at 1.0.2 by the file steps: the creation finishes")
        << creation.mid(0, 14) + QStringList{QStringLiteral("INSERT INTO tblSettings (Section, SKey, Value) VALUES ('Build', 'DbVersion', '1.0.2')")}
        << 0 << 0 << "1.0.2" << QString() << true;
    // A view is not the table: the schema is made, the clashes (the table
    // and its index) reported, and without its settings table the database
    // gets no version but a message saying what is missing.
    QTest::newRow("settings only as a view") << QStringList{QStringLiteral("CREATE VIEW tblsettings AS SELECT 1 AS x")} << 1 << 3
                                             << QString() << QString() << false;
    // One table cannot be made: no version, and the next start makes it.
    QTest::newRow("one table in the way: no version, the next start finishes")
        << QStringList{QStringLiteral("CREATE VIEW tblTree AS SELECT 1 AS x")} << 1 << 3 << QString()
        << QStringLiteral("DROP VIEW tblTree") << true;
}

void tst_modDataBase::serverCreation()
{
    QFETCH(QStringList, before);
    QFETCH(int, result);
    QFETCH(int, messages);
    QFETCH(QString, versionAfter);
    QFETCH(QString, fix);
    QFETCH(bool, finishes);
    ARCHIVON_TEST_DATABASE(db);
    if (db->engine() != DbEngine::MySql)
        QSKIP("The server schema is made on servers only.");
    QVERIFY(db->exec(before));
    BusyLog log;
    BusyIndicator::setFactory([&log] { return std::make_unique<RecordingBusy>(log); });
    clsSettings settings;
    settings.setDbConnection(db->connection());
    const int created = modDataBase::fncCheckDatabase(*m_prompts, db->connection(), settings, 1);
    BusyIndicator::setFactory({});
    QCOMPARE(created, result);
    QCOMPARE(m_prompts->shown().size(), messages);
    QCOMPARE(log.captions.first(), QStringLiteral("Controle database"));
    QCOMPARE(log.captions.size() > 1, result == 1);
    const DbConnection c = db->connection();
    QStringList tables;
    if (before.join(QLatin1Char(' ')).contains(QLatin1String("VIEW tblsettings")))
        return;
    QCOMPARE(version(c), versionAfter);
    if (!fix.isEmpty())
        QVERIFY(db->exec({fix}));
    m_prompts->clear();
    if (!finishes) {
        QVERIFY(!modDataBase::fncListTables(c, tables).isError());
        QCOMPARE(tables.size(), 1); // nothing was made
        return;
    }
    // The next start.
    startHere(c);
    QVERIFY2(m_prompts->shown().isEmpty(), qPrintable(m_prompts->shown().value(0).text));
    QCOMPARE(version(c), QStringLiteral("1.1.8"));
    QCOMPARE(translationRows(c), 587);
    QVERIFY(!modDataBase::fncListTables(c, tables).isError());
    QCOMPARE(tables.size(), SchemaCatalog::tables().size());
    QCOMPARE(actualIndexes(c).size(), SchemaCatalog::indexes().size());
}

// Every sized text column takes a text of its size and refuses a longer
// one, on the file database as on the server: a row made on one can be
// A program that finds the schema lock taken waits for it, with the busy
// box saying why, and has it once the other lets go.
void tst_modDataBase::schemaLockWaitsForTheOther()
{
    ARCHIVON_TEST_DATABASE(db);
    if (db->engine() != DbEngine::MySql)
        QSKIP("On the file database each step holds the file's write lock instead.");
    auto holder = std::make_unique<modDataBase::SchemaLock>(db->connection());
    QVERIFY(!holder->acquire().isError());
    const DbConnection other = db->openAnother();
    BusyLog log;
    RecordingBusy busy(log);
    modDataBase::SchemaLock waiting(other);
    QVERIFY(waiting.acquire(&busy, 1).isError()); // gave up after a second
    QCOMPARE(log.texts, QStringList{QStringLiteral("Een ander programma werkt de database bij; even geduld.")});
    holder.reset();
    QVERIFY(!waiting.acquire(&busy, 1).isError());
    modDataBase::SchemaLock third(db->openAnother());
    QVERIFY(third.acquire(nullptr, 0).isError());
}

ARCHIVON_TEST_GUI_MAIN(tst_modDataBase)
#include "tst_modDataBase.moc"
