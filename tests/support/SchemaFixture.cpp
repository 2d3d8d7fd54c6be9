/*
 * Brings an empty test database to the current schema and reads back what the engine holds. When a
 * template folder is configured, the schema is built once through createStartingSchema and the
 * upgrade, then copied into each database: through an attached file for SQLite, through replayed
 * create statements and cross-database inserts on a server. Without the folder the same build runs
 * directly on the caller's connection. Builders and copiers return false on failure and write to
 * *why without testing the pointer, so callers must pass a real one.
 */
#include "SchemaFixture.h"

#include "clsSettings.h"
#include "clsUpdateDb.h"
#include "modData.h"
#include "modDataBase.h"
#include "PromptService.h"
#include "SchemaCatalog.h"
#include "TestDatabase.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QScopeGuard>
#include <QTemporaryFile>

#include <cstdio>

bool createStartingSchema(const DbConnection &connection, QString *why)
{
    if (connection.engine() == DbEngine::Sqlite) {
        const DbError made = modDataBase::fncCreateFileDatabase(connection);
        if (made.isError()) {
            *why = made.text();
            return false;
        }
        return true;
    }
    clsSettings settings;
    settings.setDbConnection(connection);
    // Exactly 1 counts as success; any other result is reported as a failure.
    if (modDataBase::fncCheckDatabase(PromptService::instance(), connection, settings,
                                      connection.engine() == DbEngine::MySql ? 1 : 0)
        != 1) {
        *why = QStringLiteral("The server schema was not created.");
        return false;
    }
    return true;
}

bool buildCurrentSchema(const DbConnection &connection, QString *why)
{
    if (!createStartingSchema(connection, why))
        return false;
    clsUpdateDb update(PromptService::instance());
    update.setDbConnection(connection);
    const qint32 result = update.fncUpdateDb();
    const QString version = schemaVersion(connection);
    // Both checks are needed: an upgrade that returns 0 but leaves another version recorded is
    // still a failure. The version is read back from the database, not from the updater.
    if (result != 0 || version != SchemaCatalog::kCurrentVersion) {
        *why = QStringLiteral("The upgrade ended at version %1: %2").arg(version, update.lastError().text());
        return false;
    }
    return true;
}

namespace {

// Leaves *why untouched on success, so a chain of calls joined by && keeps the message of the one
// that failed. At most 200 characters of the statement go into that message.
bool run(const DbConnection &connection, const QString &sql, QString *why, const QVariantList &values = {})
{
    const DbError error = dbExecute(connection, sql, values);
    if (error.isError())
        *why = error.text() + QStringLiteral(" in ") + sql.left(200);
    return !error.isError();
}

// The file template: built under a name of its own and renamed into place
// once whole, so that a program reading it never sees half of it. Two
// programs that build it at once both rename a whole one.
bool fileTemplate(const QString &folder, QString *path, QString *why)
{
    *path = folder + QStringLiteral("/current.db");
    // Existence is enough here, because this name only comes into being through the rename below,
    // after a complete build.
    if (QFileInfo::exists(*path))
        return true;
    // Built in the same folder as its final name, since a rename cannot cross file systems. Until
    // auto-remove is switched off, an early return deletes the half-built file.
    QTemporaryFile building(folder + QStringLiteral("/building-XXXXXX.db"));
    if (!building.open()) {
        *why = QStringLiteral("No template file in %1.").arg(folder);
        return false;
    }
    // Closing keeps the file and its name. SQLite accepts a file of zero bytes as an empty
    // database, so the build can start from it.
    building.close();
    {
        // The inner block ends this connection's life before the file is moved.
        DbConnection connection = DbConnection::openSqlite(building.fileName(), why);
        if (connection.isNull() || !buildCurrentSchema(connection, why))
            return false;
    }
    // The rename moves just the database file, so a companion under the building name would stay
    // behind. The result is ignored because there may be none.
    QFile::remove(building.fileName() + QStringLiteral(".lock"));
    // The C call replaces an existing target on POSIX systems, whereas QFile::rename refuses to.
    // That is what lets the slower of two programs finish normally.
    if (::rename(QFile::encodeName(building.fileName()).constData(), QFile::encodeName(*path).constData()) != 0) {
        *why = QStringLiteral("The template could not be put in place.");
        return false;
    }
    // The building name no longer exists, so the destructor has nothing left to delete.
    building.setAutoRemove(false);
    return true;
}

// Copies the template's tables, rows, indexes and key counters into the
// empty file database, in one unit of work.
bool copyFileTemplate(const DbConnection &connection, const QString &templatePath, QString *why)
{
    if (!run(connection, QStringLiteral("ATTACH DATABASE ? AS tmpl"), why, {templatePath}))
        return false;
    bool ok = true;
    {
        // The block closes the recordset and the transaction before DETACH, which SQLite refuses
        // while either still uses the attached database.
        DbTransaction unit(connection);
        // Tables come first, so each index finds its table already made and filled. Indexes that
        // SQLite makes itself for keys have no sql and are skipped. sqlite_sequence does have sql,
        // but its reserved name cannot be created by hand, hence the name filter; the '!' makes
        // the underscore literal instead of a wildcard.
        RecordsetPtr objects = modData::fncOpenRecordset(
            QStringLiteral("select type, name, sql from tmpl.sqlite_master where sql is not null "
                           "and name not like 'sqlite!_%' escape '!' order by case type when 'table' then 0 else 1 end"),
            ado::adCmdText, connection);
        ok = objects->isOpen();
        for (; ok && !objects->Eof(); objects->MoveNext()) {
            const QString name = objects->Fields(1).Value().toString();
            // The stored statement carries no database name, so it creates the object in main, not
            // in tmpl.
            ok = run(connection, objects->Fields(2).Value().toString(), why);
            // "select *" matches by position, which works because the new table was just made from
            // the template's own statement.
            if (ok && objects->Fields(0).Value().toString() == QLatin1String("table"))
                ok = run(connection, QStringLiteral("insert into main.\"%1\" select * from tmpl.\"%1\"").arg(name), why);
        }
        // The inserts above have already written counters of their own, and sqlite_sequence has no
        // unique key, so the old rows must go or each table would be listed twice. The template's
        // counters can be higher than its largest key: if rows 1 to 5 were added and 4 and 5
        // deleted, the counter stays 5 and the next key is 6, not 4.
        ok = ok && run(connection, QStringLiteral("delete from main.sqlite_sequence"), why)
            && run(connection, QStringLiteral("insert into main.sqlite_sequence select * from tmpl.sqlite_sequence"), why);
        ok = ok && unit.commit();
    }
    run(connection, QStringLiteral("DETACH DATABASE tmpl"), why);
    // A recordset that does not open and a commit that fails set ok to false without writing a
    // text, so one is supplied here.
    if (!ok && why->isEmpty())
        *why = QStringLiteral("The template could not be copied.");
    return ok;
}

// What a copy needs to know about one template table. hasRows spares an insert for each table that
// is empty in the template.
struct ServerTable {
    QString name;
    QString create;
    bool hasRows = false;
};

// The server template: one database per run, built by the first program
// that needs it while it holds a named lock; the others wait, then use it.
bool serverTemplate(const QString &folder, QString *name, QVector<ServerTable> *tables, QString *why)
{
    // These three statics are the cache of this process. The mutex is held for the whole call, so
    // a second thread waits for the first and then finds the finished list.
    static QMutex mutex;
    static QString builtName;
    static QVector<ServerTable> builtTables;
    const QMutexLocker locked(&mutex);
    *name = QStringLiteral("tmpl_") + QString::fromLatin1(QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
    // The name is "tmpl_" and 16 hex digits of the folder's hash, so programs given the same
    // folder text agree on one database. builtName starts out empty and therefore never matches on
    // the first call.
    if (builtName == *name) {
        *tables = builtTables;
        return true;
    }
    // Must stay open until the function returns, because the named lock belongs to this session.
    // It is declared before the release guard, so the guard runs while the connection still
    // exists.
    DbConnection server = DbConnection::openMySql(TestDatabase::serverParams(), why);
    if (server.isNull())
        return false;
    const QString lock = QStringLiteral("archivon-") + *name;
    // GET_LOCK gives 1 when granted, 0 after waiting 600 seconds and NULL on an error; toInt()
    // turns that NULL into 0, so both failures end here.
    if (scalar(server, QStringLiteral("SELECT GET_LOCK(?, 600)"), {lock}).toInt() != 1) {
        *why = QStringLiteral("The template lock was not granted.");
        return false;
    }
    // A lock that is not released goes with the connection.
    const auto release = qScopeGuard([&] { (void)dbExecute(server, QStringLiteral("DO RELEASE_LOCK(?)"), {lock}); });
    MySqlParams params = TestDatabase::serverParams();
    params.database = *name;
    bool whole = false;
    // The catalogue is asked first, so that a template not built yet is not reported as a failed
    // connection.
    if (scalar(server, QStringLiteral("select count(*) from information_schema.SCHEMATA where SCHEMA_NAME = ?"), {*name}).toInt() == 1) {
        DbConnection existing = DbConnection::openMySql(params, why);
        // The recorded version marks a finished build. A database without the settings row gives a
        // null text and is rebuilt.
        whole = !existing.isNull() && schemaVersion(existing) == SchemaCatalog::kCurrentVersion;
    }
    if (!whole) {
        // A build that stopped part-way is built again.
        if (!run(server, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(*name), why)
            || !run(server, QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci").arg(*name), why))
            return false;
        DbConnection building = DbConnection::openMySql(params, why);
        if (building.isNull() || !buildCurrentSchema(building, why))
            return false;
    }
    DbConnection source = DbConnection::openMySql(params, why);
    if (source.isNull())
        return false;
    QStringList names;
    if (DbError listed = modDataBase::fncListTables(source, names); listed.isError()) {
        *why = listed.text();
        return false;
    }
    QVector<ServerTable> found;
    for (const QString &table : names) {
        // The server answers with the table's name in field 0 and its complete create statement in
        // field 1.
        RecordsetPtr created = modData::fncOpenRecordset(QStringLiteral("SHOW CREATE TABLE %1").arg(table), ado::adCmdText, source);
        if (!created->isOpen() || created->Eof()) {
            *why = created->lastError().text();
            return false;
        }
        found.append({table, created->Fields(1).Value().toString(),
                      scalar(source, QStringLiteral("select count(*) from %1").arg(table)).toInt() > 0});
    }
    // The cache is filled last, once every table has been read, so a call that fails earlier
    // leaves it alone and the next call tries again.
    builtName = *name;
    builtTables = found;
    *tables = found;
    return true;
}

// Runs after the named lock is released and only reads the template. The create statements carry
// the AUTO_INCREMENT values, so the key counters come along. MySQL commits each create at once, so
// a failure leaves the tables already made in place.
bool copyServerTemplate(const DbConnection &connection, const QString &name, const QVector<ServerTable> &tables, QString *why)
{
    for (const ServerTable &table : tables) {
        if (!run(connection, table.create, why))
            return false;
        // The bare name is resolved in the connection's own database, the qualified one in the
        // template: for tblSettings this gives "insert into tblSettings select * from
        // tmpl_….tblSettings".
        if (table.hasRows && !run(connection, QStringLiteral("insert into %1 select * from %2.%1").arg(table.name, name), why))
            return false;
    }
    return true;
}

} // namespace

bool bringToCurrentSchema(const DbConnection &connection, QString *why)
{
    const QString folder = qEnvironmentVariable("ARCHIVON_TEST_TEMPLATES");
    // The folder is not created here; a path that is no directory falls back to a direct build,
    // just as an unset variable does.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return buildCurrentSchema(connection, why);
    if (connection.engine() == DbEngine::Sqlite) {
        QString path;
        return fileTemplate(folder, &path, why) && copyFileTemplate(connection, path, why);
    }
    QString name;
    QVector<ServerTable> tables;
    return serverTemplate(folder, &name, &tables, why) && copyServerTemplate(connection, name, tables, why);
}

// Gives an empty list for an unknown table as well as for a query that did not open, so an empty
// result does not tell the two apart.
QVector<ActualColumn> actualColumns(const DbConnection &connection, const QString &table)
{
    QVector<ActualColumn> columns;
    const bool mySql = connection.engine() == DbEngine::MySql;
    RecordsetPtr rs = modData::fncOpenRecordset(
        mySql ? QStringLiteral("select COLUMN_NAME, COLUMN_TYPE from information_schema.COLUMNS "
                               "where TABLE_SCHEMA = DATABASE() and TABLE_NAME = ? order by ORDINAL_POSITION")
              : QStringLiteral("select name, type from pragma_table_info(?)"),
        ado::adCmdText, connection, {mySql ? table.toLower() : table});
    for (; rs->isOpen() && !rs->Eof(); rs->MoveNext())
        columns.append({rs->Fields(0).Value().toString(), rs->Fields(1).Value().toString()});
    return columns;
}


// Index name → "table:column,column", from the engine's own catalogue.
QMap<QString, QString> actualIndexes(const DbConnection &connection)
{
    // Both queries give one row per indexed column, sorted by index and then by position in it;
    // the loop relies on that order.
    const QString sql = connection.engine() == DbEngine::MySql
        ? QStringLiteral("select INDEX_NAME, TABLE_NAME, COLUMN_NAME from information_schema.STATISTICS "
                         "where TABLE_SCHEMA = DATABASE() and INDEX_NAME <> 'PRIMARY' order by INDEX_NAME, SEQ_IN_INDEX")
        : QStringLiteral("select m.name, m.tbl_name, i.name from sqlite_master m, pragma_index_info(m.name) i "
                         "where m.type = 'index' and m.sql is not null order by m.name, i.seqno");
    QMap<QString, QString> indexes;
    RecordsetPtr rs = modData::fncOpenRecordset(sql, ado::adCmdText, connection);
    for (; !rs->Eof(); rs->MoveNext()) {
        // operator[] inserts an empty text for an index seen for the first time, which is how the
        // first column is recognised. Rows (IX, tblA, Name) and (IX, tblA, Year) become
        // "tbla:name" and then "tbla:name,year" under "ix".
        QString &entry = indexes[rs->Fields(0).Value().toString().toLower()];
        if (entry.isEmpty())
            entry = rs->Fields(1).Value().toString().toLower() + QLatin1Char(':');
        else
            entry += QLatin1Char(',');
        entry += rs->Fields(2).Value().toString().toLower();
    }
    return indexes;
}

QString schemaVersion(const DbConnection &connection)
{
    // A missing table and a missing row both give a null text, so callers can compare the result
    // without checking for an error first.
    return scalar(connection, QStringLiteral("select Value from tblSettings where Section = 'Build' and SKey = 'DbVersion'"))
        .toString();
}

QVariant scalar(const DbConnection &connection, const QString &sql, const QVariantList &values)
{
    RecordsetPtr rs = modData::fncOpenRecordset(sql, ado::adCmdText, connection, values);
    // A failed query and one without rows both give an invalid QVariant, which toInt() reads as 0.
    if (!rs->isOpen() || rs->Eof())
        return {};
    return rs->Fields(0).Value();
}

bool refuseRowsWhen(const DbConnection &connection, const QString &table, const QString &event,
                    const QString &condition, QString *why)
{
    // MySQL triggers have no WHEN clause, so the condition moves into an IF in the body. In
    // SQLite, RAISE(ABORT) undoes the current statement but leaves the transaction open. The
    // trigger's name depends on the table alone, so a second refusal on the same table fails as a
    // duplicate.
    const QString sql = connection.engine() == DbEngine::MySql
        ? QStringLiteral("CREATE TRIGGER trgRefuse%1 BEFORE %2 ON %1 FOR EACH ROW BEGIN IF %3 THEN "
                         "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused by the test'; END IF; END")
        : QStringLiteral("CREATE TRIGGER trgRefuse%1 BEFORE %2 ON %1 WHEN %3 BEGIN "
                         "SELECT RAISE(ABORT, 'refused by the test'); END");
    // The three texts are filled in by one arg() call, so a "%1" inside the condition, as in a
    // LIKE pattern, is not replaced in turn.
    const DbError error = dbExecute(connection, sql.arg(table, event, condition));
    if (error.isError() && why)
        *why = error.text();
    return !error.isError();
}
