#include "modKeyIndexes.h"

#include "Recordset.h"

namespace modKeyIndexes {

namespace {

struct KeyIndex {
    QString name;
    QString keyColumn;
};

const QVector<KeyIndex> &keyIndexes()
{
    static const QVector<KeyIndex> all{{QStringLiteral("axRefTypeKey"), QStringLiteral("DossierId")},
                                       {QStringLiteral("axRefTypeKeyText"), QStringLiteral("DossierIdText")}};
    return all;
}

bool mySqlHasIndex(const DbConnection &connection, const QString &name, DbError &error)
{
    RecordsetPtr rs = Recordset::open(connection,
                                      QStringLiteral("SELECT COUNT(*) FROM information_schema.statistics WHERE "
                                                     "table_schema = DATABASE() AND LOWER(table_name) = "
                                                     "'tbldossierreference' AND LOWER(index_name) = LOWER(?)"),
                                      {name});
    error = rs->lastError();
    return rs->isOpen() && !rs->Eof() && rs->Fields(0).Value().toInt() > 0;
}

// MySQL's duplicate key name: another program made the index meanwhile.
constexpr auto kMySqlDuplicateKeyName = "1061";

} // namespace

QStringList fncKeyIndexNames()
{
    QStringList names;
    for (const KeyIndex &index : keyIndexes())
        names << index.name;
    return names;
}

DbError fncEnsureKeyIndexes(const DbConnection &prmDbConnection)
{
    const DbEngine engine = prmDbConnection.engine();
    for (const KeyIndex &index : keyIndexes()) {
        QString sql;
        switch (engine) {
        case DbEngine::Sqlite:
            sql = QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON tblDossierReference (DossierType, %2)");
            break;
        case DbEngine::MySql: {
            DbError error;
            if (mySqlHasIndex(prmDbConnection, index.name, error))
                continue;
            if (error.isError())
                return error;
            // The text key is a TEXT column there, which an index takes
            // only with a prefix; its whole width fits.
            sql = index.keyColumn == QLatin1String("DossierIdText")
                ? QStringLiteral("CREATE INDEX %1 ON tblDossierReference (DossierType, %2(100))")
                : QStringLiteral("CREATE INDEX %1 ON tblDossierReference (DossierType, %2)");
            break;
        }
        default:
            sql = QStringLiteral("IF NOT EXISTS (SELECT * FROM sys.indexes WHERE name = '%1' AND object_id = "
                                 "OBJECT_ID('tblDossierReference')) CREATE INDEX %1 ON tblDossierReference "
                                 "(DossierType, %2)");
            break;
        }
        const DbError error = dbExecute(prmDbConnection, sql.arg(index.name, index.keyColumn));
        if (error.isError() && !(engine == DbEngine::MySql && error.nativeCode == QLatin1String(kMySqlDuplicateKeyName)))
            return error;
    }
    return {};
}

} // namespace modKeyIndexes
