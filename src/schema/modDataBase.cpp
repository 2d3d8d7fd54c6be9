#include "modDataBase.h"

#include "BusyIndicator.h"
#include "PromptService.h"
#include "SchemaCatalog.h"
#include "clsSettings.h"
#include "modData.h"

namespace modDataBase {

namespace {

void reportStatement(const DbError &error)
{
    PromptService::instance().msgBox(QStringLiteral("%1 ,%2").arg(error.description).arg(error.number),
                                     prompt::OkOnly, PromptService::applicationTitle());
}

} // namespace

DbError fncListTables(const DbConnection &prmDbConnection, QStringList &prmTables, bool prmWithViews)
{
    prmTables.clear();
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
    RecordsetPtr rs = modData::fncOpenRecordset(sql, ado::adCmdText, prmDbConnection);
    if (!rs->isOpen()) {
        if (rs->lastError().isError())
            return rs->lastError();
        return {ado::adErrObjectClosed, QStringLiteral("The list of tables could not be read."), {}};
    }
    for (; !rs->Eof(); rs->MoveNext())
        prmTables << rs->Fields(0).Value().toString().trimmed();
    return {};
}

bool fncHasTable(const QStringList &prmTables, const QString &prmName)
{
    return prmTables.contains(prmName, Qt::CaseInsensitive);
}

qint32 fncCheckDatabase(const DbConnection &prmDbConnection, clsSettings &prmSettings, qint32 prmIsMySql)
{
    const DbEngine dialect = prmIsMySql != 0 ? DbEngine::MySql : DbEngine::SqlServer;
    std::unique_ptr<BusyIndicator> busy = BusyIndicator::create();
    busy->setCaption(QStringLiteral("Controle database"));
    busy->setText(QStringLiteral("Bezig met het controleren van de database."));
    busy->showBusy();
    busy->refresh();
    auto step = [&busy](const QString &text) {
        busy->setCaption(QStringLiteral("Aanmaken database"));
        busy->setText(text);
        busy->refresh();
    };

    QStringList tables;
    const DbError listed = fncListTables(prmDbConnection, tables);
    if (listed.isError()) {
        // An unreadable list is not an empty database: creating tables in
        // a database we cannot see would stamp a version on nothing.
        reportStatement(listed);
        busy->closeBusy();
        return -1;
    }
    if (fncHasTable(tables, QStringLiteral("tblSettings"))) {
        busy->closeBusy();
        return 0;
    }

    step(QStringLiteral("Bezig met het aanmaken van tabellen."));
    auto run = [&prmDbConnection](const QStringList &statements) {
        for (const QString &sql : statements) {
            const DbError error = dbExecute(prmDbConnection, sql);
            if (error.isError())
                reportStatement(error);
        }
    };
    run(SchemaCatalog::serverTableStatements(dialect));
    if (dialect == DbEngine::SqlServer) {
        step(QStringLiteral("Bezig met het aanmaken van Stored Procedures."));
        run(SchemaCatalog::sqlServerProcedures());
    }
    step(QStringLiteral("Bezig met het aanmaken van indexen."));
    run(SchemaCatalog::serverIndexStatements());

    step(QStringLiteral("Bezig met het bijwerken van het versienummer."));
    // The version row goes in only when every table is really there, so
    // that a failed creation is never taken for a database at 1.0.8.
    const DbError relisted = fncListTables(prmDbConnection, tables);
    QStringList missing;
    for (const QString &sql : SchemaCatalog::serverTableStatements(dialect)) {
        const QString name = sql.section(QLatin1Char(' '), 2, 2);
        if (relisted.isError() || !fncHasTable(tables, name))
            missing << name;
    }
    if (!missing.isEmpty()) {
        PromptService::instance().msgBox(
            QStringLiteral("De database is niet volledig aangemaakt; ontbrekende tabellen: %1").arg(missing.join(QStringLiteral(", "))),
            prompt::OkOnly, PromptService::applicationTitle());
    } else if (!prmSettings.SaveSetting(QStringLiteral("Build"), QStringLiteral("DbVersion"), QStringLiteral("1.0.8"))) {
        reportStatement(prmSettings.lastError());
    }
    busy->closeBusy();
    return 1;
}

DbError fncCreateFileDatabase(const DbConnection &prmDbConnection)
{
    for (const QString &sql : SchemaCatalog::fileBaseStatements()) {
        const DbError error = dbExecute(prmDbConnection, sql);
        if (error.isError())
            return error;
    }
    return {};
}

} // namespace modDataBase
