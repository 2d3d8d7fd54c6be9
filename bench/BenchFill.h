#pragma once

#include "DbConnection.h"
#include "Recordset.h"
#include "SchemaFixture.h"
#include "TestDatabase.h"

#include <QElapsedTimer>
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QThread>
#include <QVariantList>

#include <cstdio>
#include <functional>
#include <limits>
#include <memory>

#include <unistd.h>

// What the database benchmarks share: their settings from the environment,
// their messages, and the filling of their tables.
namespace benchfill {

// A positive whole number from the environment, or the default.
inline int setting(const char *name, int otherwise)
{
    bool ok = false;
    const int value = qEnvironmentVariable(name).toInt(&ok);
    return ok && value > 0 ? value : otherwise;
}

// Says why on standard error; false.
inline bool fail(const char *benchmark, const QString &why)
{
    std::fprintf(stderr, "%s: %s\n", benchmark, qPrintable(why));
    return false;
}

// A database of its own on the engine the test fixture names, on the
// current schema; none, after saying why, when it cannot be had.
inline std::unique_ptr<TestDatabase> schemaDatabase(const char *benchmark)
{
    QString why;
    std::unique_ptr<TestDatabase> db = TestDatabase::create(&why);
    if (!db || !bringToCurrentSchema(db->connection(), &why)) {
        fail(benchmark, why);
        return nullptr;
    }
    return db;
}

// Inserts rows 0 to count - 1 into table (columns given), a thousand rows
// to a statement and fifty thousand to a unit of work: row(k, values)
// gives the row text of row k, "(...)", and appends the values its
// placeholders take. False, with *why, on the first failure.
inline bool fillTable(const DbConnection &connection, const QString &table, const QString &columns, int count,
                      const std::function<QString(int, QVariantList &)> &row, QString *why)
{
    constexpr int rowsPerStatement = 1000;
    constexpr int rowsPerUnit = 50000;
    // Qt hands SQLite every "?" as a named mark, and SQLite finds each
    // name by walking the ones before it: a statement's cost grows with
    // the square of its marks, and a thousand rows of seven values made
    // the million dossiers of the search benchmark a quarter of an hour's
    // filling. The server takes the marks by position.
    const int valuesPerStatement = connection.engine() == DbEngine::Sqlite ? 256 : std::numeric_limits<int>::max();
    for (int first = 0; first < count; first += rowsPerUnit) {
        DbTransaction unit(connection);
        if (!unit.isActive())
            return *why = unit.error().text(), false;
        const int unitEnd = qMin(first + rowsPerUnit, count);
        for (int start = first; start < unitEnd;) {
            QStringList rows;
            QVariantList values;
            while (start < unitEnd && rows.size() < rowsPerStatement && values.size() < valuesPerStatement)
                rows << row(start++, values);
            const DbError error =
                dbExecute(connection, QStringLiteral("insert into %1 (%2) values ").arg(table, columns)
                                          + rows.join(QLatin1Char(',')),
                          values);
            if (error.isError())
                return *why = QStringLiteral("%1: %2").arg(table, error.text()), false;
        }
        if (!unit.commit())
            return *why = QStringLiteral("The filling of %1 could not be committed.").arg(table), false;
    }
    return true;
}

// Inserts dossiers 0 to dossiers - 1 into tblDossierReference, as
// fillTable does.
inline bool fill(const DbConnection &connection, int dossiers, const QString &columns,
                 const std::function<QString(int, QVariantList &)> &row, QString *why)
{
    return fillTable(connection, QStringLiteral("tblDossierReference"), columns, dossiers, row, why);
}

// Runs sql as the engine runs it on its own, reading every value of every
// row: the number of rows, or -1 after saying why.
inline qint64 readAll(const char *benchmark, const DbConnection &connection, const QString &sql,
                      const QVariantList &values)
{
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    query.prepare(sql);
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    if (!query.exec())
        return fail(benchmark, query.lastError().text()), -1;
    const int columns = query.record().count();
    qint64 rows = 0;
    while (query.next()) {
        for (int i = 0; i < columns; ++i)
            query.value(i);
        ++rows;
    }
    return rows;
}

// On a server, a second connection to db that counts the first one's round
// trips (serverCounts); none on the file database, and none with *why set
// when it cannot be had.
inline DbConnection watcher(const TestDatabase &db, QString *why)
{
    return db.engine() == DbEngine::MySql ? db.openAnother(why) : DbConnection();
}

// The commands the server has answered so far (each one round trip:
// statements, prepares and resets of prepared statements) and the commits
// among them, read on a connection of its own; -1 on the file database.
struct Trips {
    double roundTrips = -1;
    double commits = -1;
};

inline Trips serverCounts(const DbConnection &watcher)
{
    if (watcher.isNull())
        return {};
    const RecordsetPtr rs = Recordset::open(
        watcher, QStringLiteral("select sum(case when VARIABLE_NAME = 'COM_COMMIT' then 0 else VARIABLE_VALUE end), "
                                "sum(case when VARIABLE_NAME = 'COM_COMMIT' then VARIABLE_VALUE else 0 end) "
                                "from information_schema.GLOBAL_STATUS where VARIABLE_NAME in ('QUESTIONS', "
                                "'COM_STMT_PREPARE', 'COM_STMT_RESET', 'COM_COMMIT')"));
    if (!rs->isOpen() || rs->Eof())
        return {};
    return {rs->Fields(0).Value().toDouble(), rs->Fields(1).Value().toDouble()};
}

// The round trips and commits of one run of work, over runs runs: the
// watcher's own question is taken off.
inline Trips roundTrips(const DbConnection &watcher, int runs, const std::function<bool(int)> &work, bool *ok)
{
    const Trips before = serverCounts(watcher);
    for (int i = 0; i < runs; ++i)
        *ok = work(i) && *ok;
    const Trips after = serverCounts(watcher);
    if (before.roundTrips < 0 || after.roundTrips < 0)
        return {};
    return {(after.roundTrips - before.roundTrips - 1) / runs, (after.commits - before.commits) / runs};
}

// On a server, waits until the pages that earlier work left in the cache
// are written and the log is checkpointed behind them, and until the rows
// of dropped databases are purged: at most settleSeconds. A bulk copy
// that starts while the server still writes out the last round's pages
// meets the log's limit and waits for that flushing, so that without this
// the same copy took from 13 to 16 s within one run and its median moved
// by a quarter between runs, whichever side had run before it. On the
// file database the system's own writing is waited for instead: the pages
// the last copy and the deleted databases left for the disk, which the
// next copy's syncs otherwise wait behind (the bulk copy took from 2.8 to
// 3.9 s within one run without it, 2.0 to 2.4 s with it). False where the
// server could not say.
inline bool settle(const DbConnection &connection, int settleSeconds = 120)
{
    if (connection.engine() != DbEngine::MySql) {
        ::sync();
        return true;
    }
    const auto status = [&] {
        QMap<QString, double> values;
        const RecordsetPtr rs = Recordset::open(
            connection, QStringLiteral("select upper(VARIABLE_NAME), VARIABLE_VALUE from information_schema.GLOBAL_STATUS "
                                       "where VARIABLE_NAME in ('INNODB_BUFFER_POOL_PAGES_DIRTY', "
                                       "'INNODB_CHECKPOINT_AGE', 'INNODB_CHECKPOINT_MAX_AGE', "
                                       "'INNODB_HISTORY_LIST_LENGTH')"));
        while (rs->isOpen() && !rs->Eof()) {
            values.insert(rs->Fields(0).Value().toString(), rs->Fields(1).Value().toDouble());
            rs->MoveNext();
        }
        return values;
    };
    const RecordsetPtr kept =
        Recordset::open(connection, QStringLiteral("select @@global.innodb_max_dirty_pages_pct"));
    if (!kept->isOpen() || kept->Eof())
        return false;
    const QString dirtyShare = kept->Fields(0).Value().toString();
    // The page cleaner writes every dirty page while the share allowed is
    // nought.
    if (dbExecute(connection, QStringLiteral("set global innodb_max_dirty_pages_pct = 0")).isError())
        return false;
    QElapsedTimer clock;
    clock.start();
    bool settled = false;
    while (!settled && clock.elapsed() < settleSeconds * 1000) {
        const QMap<QString, double> now = status();
        if (now.size() < 4)
            break;
        settled = now.value(QStringLiteral("INNODB_BUFFER_POOL_PAGES_DIRTY")) <= 100
            && now.value(QStringLiteral("INNODB_CHECKPOINT_AGE"))
                <= 0.02 * now.value(QStringLiteral("INNODB_CHECKPOINT_MAX_AGE"))
            && now.value(QStringLiteral("INNODB_HISTORY_LIST_LENGTH")) <= 100;
        if (!settled)
            QThread::msleep(50);
    }
    const bool restored =
        !dbExecute(connection, QStringLiteral("set global innodb_max_dirty_pages_pct = ") + dirtyShare).isError();
    return settled && restored;
}

} // namespace benchfill
