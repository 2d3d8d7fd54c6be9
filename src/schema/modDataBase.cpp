#include "modDataBase.h"

#include "BusyIndicator.h"
#include "DeferredMessages.h"
#include "DatabaseLocation.h"
#include "PromptService.h"
#include "SchemaCatalog.h"
#include "clsSettings.h"
#include "clsTranslate.h"
#include "modData.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

namespace modDataBase {

namespace {

void reportStatement(PromptService &prompts, const DbError &error)
{
    prompts.msgBox(QStringLiteral("%1 ,%2").arg(error.description).arg(error.number), prompt::OkOnly,
                   PromptService::applicationTitle());
}

// The first column of every row of sql; what names what is being read.
DbError listNames(const DbConnection &connection, const QString &sql, QStringList &names, const QString &what)
{
    names.clear();
    RecordsetPtr rs = modData::fncOpenRecordset(sql, ado::adCmdText, connection);
    if (!rs->isOpen()) {
        if (rs->lastError().isError())
            return rs->lastError();
        return {ado::adErrObjectClosed, QStringLiteral("The list of %1 could not be read.").arg(what), {}};
    }
    for (; !rs->Eof(); rs->MoveNext())
        names << rs->Fields(0).Value().toString().trimmed();
    return {};
}

} // namespace

DbError fncListTables(const DbConnection &prmDbConnection, QStringList &prmTables, bool prmWithViews)
{
    QString sql;
    switch (prmDbConnection.engine()) {
    case DbEngine::Sqlite:
        // The engine's own bookkeeping tables are not part of any schema.
        sql = prmWithViews ? QStringLiteral("select name from sqlite_master where type in ('table', 'view') "
                                            "and name not like 'sqlite!_%' escape '!'")
                           : QStringLiteral("select name from sqlite_master where type = 'table' "
                                            "and name not like 'sqlite!_%' escape '!'");
        break;
    case DbEngine::MySql:
        sql = QStringLiteral("select TABLE_NAME from information_schema.TABLES where TABLE_SCHEMA = DATABASE()");
        if (!prmWithViews)
            sql += QStringLiteral(" and TABLE_TYPE = 'BASE TABLE'");
        break;
    default:
        sql = QStringLiteral("select TABLE_NAME from INFORMATION_SCHEMA.TABLES");
        if (!prmWithViews)
            sql += QStringLiteral(" where TABLE_TYPE = 'BASE TABLE'");
        break;
    }
    return listNames(prmDbConnection, sql, prmTables, QStringLiteral("tables"));
}

bool fncHasTable(const QStringList &prmTables, const QString &prmName)
{
    return prmTables.contains(prmName, Qt::CaseInsensitive);
}

DbError fncListIndexes(const DbConnection &prmDbConnection, QStringList &prmIndexes)
{
    QString sql;
    switch (prmDbConnection.engine()) {
    case DbEngine::Sqlite:
        sql = QStringLiteral("select name from sqlite_master where type = 'index' and sql is not null");
        break;
    case DbEngine::MySql:
        sql = QStringLiteral("select distinct INDEX_NAME from information_schema.STATISTICS "
                             "where TABLE_SCHEMA = DATABASE() and INDEX_NAME <> 'PRIMARY'");
        break;
    default:
        sql = QStringLiteral("select name from sys.indexes where is_primary_key = 0 and name is not null");
        break;
    }
    return listNames(prmDbConnection, sql, prmIndexes, QStringLiteral("indexes"));
}

qint32 fncCheckDatabase(PromptService &prmPrompts, const DbConnection &prmDbConnection, clsSettings &prmSettings,
                        qint32 prmIsMySql, const clsTranslate *prmTranslate)
{
    const DbEngine dialect = prmIsMySql != 0 ? DbEngine::MySql : DbEngine::SqlServer;
    std::unique_ptr<BusyIndicator> busy = BusyIndicator::create();
    busy->setCaption(translatedText(prmTranslate, QStringLiteral("Controle database")));
    busy->setText(translatedText(prmTranslate, QStringLiteral("Bezig met het controleren van de database.")));
    busy->showBusy();
    busy->refresh();
    // Every other start waits on the schema lock: what went wrong is shown
    // once it has gone (this goes after the lock below).
    DeferredMessages later(prmPrompts);
    auto stop = [&busy, &later](const DbError &error) {
        reportStatement(later, error);
        busy->closeBusy();
        return -1;
    };

    // Another program may be creating the schema right now: wait for it,
    // then look at what it left.
    SchemaLock lock(prmDbConnection, prmTranslate);
    if (const DbError locked = lock.acquire(busy.get()); locked.isError())
        return stop(locked);

    QStringList tables;
    // An unreadable list is not an empty database: creating tables in a
    // database we cannot see would stamp a version on nothing.
    if (const DbError listed = fncListTables(prmDbConnection, tables); listed.isError())
        return stop(listed);
    if (fncHasTable(tables, QStringLiteral("tblSettings"))) {
        // The version row is written last: without it the creation did not
        // finish (a program that stopped, a statement that failed) and runs
        // again. A row that cannot be read is no missing row.
        QString version;
        if (prmSettings.GetSetting(QStringLiteral("Build"), QStringLiteral("DbVersion"), version, true)) {
            busy->closeBusy();
            return 0;
        }
        if (prmSettings.lastError().isError())
            return stop(prmSettings.lastError());
    }

    fncCreateServerSchema(later, prmDbConnection, prmSettings, dialect, *busy, prmTranslate);
    busy->closeBusy();
    return 1;
}

bool fncCreateServerSchema(PromptService &prmPrompts, const DbConnection &prmDbConnection, clsSettings &prmSettings,
                           DbEngine prmDialect, BusyIndicator &prmBusy, const clsTranslate *prmTranslate)
{
    auto step = [&prmBusy, prmTranslate](const QString &text) {
        prmBusy.setCaption(translatedText(prmTranslate, QStringLiteral("Aanmaken database")));
        prmBusy.setText(translatedText(prmTranslate, text));
        prmBusy.refresh();
    };
    auto run = [&prmDbConnection, &prmPrompts](const QString &sql) {
        const DbError error = dbExecute(prmDbConnection, sql);
        if (error.isError())
            reportStatement(prmPrompts, error);
    };
    // What a creation that stopped part-way made already is left as it is;
    // only what is missing is made.
    QStringList tables;
    QStringList indexes;
    const DbError tablesListed = fncListTables(prmDbConnection, tables);
    const DbError indexesListed = fncListIndexes(prmDbConnection, indexes);
    if (tablesListed.isError() || indexesListed.isError()) {
        reportStatement(prmPrompts, tablesListed.isError() ? tablesListed : indexesListed);
        return false;
    }
    auto nameIn = [](const QString &sql, int word) { return sql.simplified().section(QLatin1Char(' '), word, word); };

    step(QStringLiteral("Bezig met het aanmaken van tabellen."));
    const QStringList tableStatements = SchemaCatalog::serverTableStatements(prmDialect);
    for (const QString &sql : tableStatements) {
        if (!fncHasTable(tables, nameIn(sql, 2)))
            run(sql);
    }
    if (prmDialect == DbEngine::SqlServer) {
        step(QStringLiteral("Bezig met het aanmaken van Stored Procedures."));
        for (const QString &sql : SchemaCatalog::sqlServerProcedures())
            run(sql);
    }
    step(QStringLiteral("Bezig met het aanmaken van indexen."));
    for (const QString &sql : SchemaCatalog::serverIndexStatements()) {
        if (!indexes.contains(nameIn(sql, 2), Qt::CaseInsensitive))
            run(sql);
    }

    step(QStringLiteral("Bezig met het bijwerken van het versienummer."));
    // The version row goes in only when every table is really there, so
    // that a failed creation is never taken for a database at 1.0.8; the
    // next start finishes it.
    const DbError relisted = fncListTables(prmDbConnection, tables);
    QStringList missing;
    for (const QString &sql : tableStatements) {
        const QString name = nameIn(sql, 2);
        if (relisted.isError() || !fncHasTable(tables, name))
            missing << name;
    }
    if (!missing.isEmpty()) {
        prmPrompts.msgBox(
            translatedText(prmTranslate, QStringLiteral("De database is niet volledig aangemaakt; ontbrekende tabellen: $%$"),
                           {missing.join(QStringLiteral(", "))}),
            prompt::OkOnly, PromptService::applicationTitle());
        return false;
    }
    if (!prmSettings.SaveSetting(QStringLiteral("Build"), QStringLiteral("DbVersion"), QStringLiteral("1.0.8"))) {
        reportStatement(prmPrompts, prmSettings.lastError());
        return false;
    }
    return true;
}

DbError fncCreateFileDatabase(const DbConnection &prmDbConnection)
{
    // The first statement writes, so the unit waits for another program's
    // write lock instead of failing on it.
    DbTransaction unit(prmDbConnection);
    if (!unit.isActive())
        return {ado::adErrEngine, QStringLiteral("No unit of work could be started on the database."), {}};
    for (const QString &sql : SchemaCatalog::fileBaseStatements()) {
        const DbError error = dbExecute(prmDbConnection, sql);
        if (error.isError())
            return error;
    }
    if (!unit.commit())
        return {ado::adErrEngine, QStringLiteral("The new database could not be saved."), {}};
    return {};
}

FileState fncFileState(const QString &prmPath, DbConnection *prmOpened)
{
    const QFileInfo info(prmPath);
    if (!info.exists())
        return FileState::Missing;
    if (!info.isFile())
        return FileState::Foreign;
    if (info.size() == 0)
        return FileState::Empty;
    QFile file(prmPath);
    // A file that cannot be read is left to the opening, which says why.
    if (!file.open(QIODevice::ReadOnly))
        return FileState::Database;
    static const QByteArray header("SQLite format 3", 16);
    if (file.read(header.size()) != header)
        return FileState::Foreign;
    file.close();
    // Why it did not open is no matter here: it is no database to make.
    const DbConnection connection = DatabaseLocation::openFile(prmPath);
    if (connection.isNull())
        return FileState::Database;
    QStringList tables;
    if (fncListTables(connection, tables).isError())
        return FileState::Database;
    if (tables.isEmpty())
        return FileState::Empty;
    if (!fncHasTable(tables, QStringLiteral("tblSettings")))
        return FileState::Foreign;
    if (prmOpened)
        *prmOpened = connection;
    return FileState::Database;
}

DbConnection fncNewFileDatabase(const QString &prmPath, QString *prmWhy)
{
    const FileState state = fncFileState(prmPath);
    if (state != FileState::Missing && state != FileState::Empty) {
        if (prmWhy)
            *prmWhy = QStringLiteral("The file %1 is not empty; no new database is made over it.").arg(prmPath);
        return {};
    }
    DbConnection connection = DbConnection::openSqlite(prmPath, prmWhy, {.createIfMissing = true});
    if (connection.isNull())
        return {};
    // Another program may have made it meanwhile: then it is used as it is.
    QStringList tables;
    DbError error = fncListTables(connection, tables);
    if (!error.isError() && tables.isEmpty())
        error = fncCreateFileDatabase(connection);
    if (error.isError()) {
        if (prmWhy)
            *prmWhy = error.text();
        connection.close();
        return {};
    }
    return connection;
}

namespace {

// One name per database, short enough for the server's 64 characters
// whatever the database is called.
const QString kLockName = QStringLiteral("CONCAT('archivon-schema-', MD5(DATABASE()))");

} // namespace

SchemaLock::SchemaLock(const DbConnection &prmDbConnection, const clsTranslate *prmTranslate)
    : m_connection(prmDbConnection)
    , m_translate(prmTranslate)
{
}

SchemaLock::~SchemaLock()
{
    // A lock that cannot be released now goes with the connection; the
    // refusal is in the log.
    if (m_held)
        (void)dbExecute(m_connection, QStringLiteral("DO RELEASE_LOCK(%1)").arg(kLockName));
}

DbError SchemaLock::acquire(BusyIndicator *prmBusy, int prmWaitSeconds)
{
    if (m_held || m_connection.engine() != DbEngine::MySql) {
        if (!m_hold)
            m_hold = std::make_unique<ProgramHolds::Hold>(QStringLiteral("the schema lock"));
        return {};
    }
    std::unique_ptr<BusyIndicator> own;
    const auto closeOwn = qScopeGuard([&own] {
        if (own)
            own->closeBusy();
    });
    for (int waited = 0;; ++waited) {
        // The first try does not wait; later ones wait a second each, so
        // that the busy box stays alive.
        RecordsetPtr rs = modData::fncOpenRecordset(
            QStringLiteral("SELECT GET_LOCK(%1, %2)").arg(kLockName).arg(waited == 0 ? 0 : 1), ado::adCmdText,
            m_connection);
        if (!rs->isOpen() || rs->Eof() || rs->Fields(0).Value().isNull()) {
            if (rs->lastError().isError())
                return rs->lastError();
            return {ado::adErrEngine, translatedText(m_translate, QStringLiteral("De database kon niet worden vergrendeld.")), {}};
        }
        if (rs->Fields(0).Value().toInt() == 1) {
            m_held = true;
            m_hold = std::make_unique<ProgramHolds::Hold>(QStringLiteral("the schema lock"));
            return {};
        }
        if (waited >= prmWaitSeconds)
            return {ado::adErrEngine,
                    translatedText(m_translate, QStringLiteral("Een ander programma werkt de database al te lang bij.")),
                    {}};
        if (waited == 0) {
            if (!prmBusy) {
                own = BusyIndicator::create();
                prmBusy = own.get();
                prmBusy->setCaption(translatedText(m_translate, QStringLiteral("Controle database")));
                prmBusy->showBusy();
            }
            prmBusy->setText(
                translatedText(m_translate, QStringLiteral("Een ander programma werkt de database bij; even geduld.")));
        }
        prmBusy->refresh();
    }
}

} // namespace modDataBase
