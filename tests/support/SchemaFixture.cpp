#include "SchemaFixture.h"

#include "clsSettings.h"
#include "clsUpdateDb.h"
#include "modData.h"
#include "modDataBase.h"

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
    if (modDataBase::fncCheckDatabase(connection, settings, connection.engine() == DbEngine::MySql ? 1 : 0) != 1) {
        *why = QStringLiteral("The server schema was not created.");
        return false;
    }
    return true;
}

bool bringToCurrentSchema(const DbConnection &connection, QString *why)
{
    if (!createStartingSchema(connection, why))
        return false;
    clsUpdateDb update;
    update.setDbConnection(connection);
    update.fncUpdateDb();
    const QString version = scalar(connection, QStringLiteral("select Value from tblSettings where Section = 'Build' "
                                                              "and SKey = 'DbVersion'"))
                                .toString();
    if (version != QLatin1String("1.1.8")) {
        *why = QStringLiteral("The upgrade ended at version %1: %2").arg(version, update.lastError().text());
        return false;
    }
    return true;
}

QVariant scalar(const DbConnection &connection, const QString &sql, const QVariantList &values)
{
    RecordsetPtr rs = modData::fncOpenRecordset(sql, ado::adCmdText, connection, values);
    if (!rs->isOpen() || rs->Eof())
        return {};
    return rs->Fields(0).Value();
}

bool refuseRowsWhen(const DbConnection &connection, const QString &table, const QString &event,
                    const QString &condition, QString *why)
{
    const QString sql = connection.engine() == DbEngine::MySql
        ? QStringLiteral("CREATE TRIGGER trgRefuse%1 BEFORE %2 ON %1 FOR EACH ROW BEGIN IF %3 THEN "
                         "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused by the test'; END IF; END")
        : QStringLiteral("CREATE TRIGGER trgRefuse%1 BEFORE %2 ON %1 WHEN %3 BEGIN "
                         "SELECT RAISE(ABORT, 'refused by the test'); END");
    const DbError error = dbExecute(connection, sql.arg(table, event, condition));
    if (error.isError() && why)
        *why = error.text();
    return !error.isError();
}
