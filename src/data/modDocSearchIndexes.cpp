#include "modDocSearchIndexes.h"

#include "Recordset.h"

namespace modDocSearchIndexes {

namespace {

struct SearchIndex {
    QString name;
    QString table;
    QString columns;
};

const QVector<SearchIndex> &searchIndexes()
{
    static const QVector<SearchIndex> all{
        {QStringLiteral("axDocDateType"), QStringLiteral("tblDocument"), QStringLiteral("InsertDate, Type")},
        {QStringLiteral("axTreeItemItemId"), QStringLiteral("tblTreeItem"), QStringLiteral("ItemId")},
        {QStringLiteral("axTreeTopItem"), QStringLiteral("tblTree"), QStringLiteral("TopItemId, TreeId")},
    };
    return all;
}

bool mySqlHasIndex(const DbConnection &connection, const SearchIndex &index, DbError &error)
{
    RecordsetPtr rs = Recordset::open(connection,
                                      QStringLiteral("SELECT COUNT(*) FROM information_schema.statistics WHERE "
                                                     "table_schema = DATABASE() AND LOWER(table_name) = LOWER(?) "
                                                     "AND LOWER(index_name) = LOWER(?)"),
                                      {index.table, index.name});
    error = rs->lastError();
    return rs->isOpen() && !rs->Eof() && rs->Fields(0).Value().toInt() > 0;
}

// MySQL's duplicate key name: another program made the index meanwhile.
constexpr auto kMySqlDuplicateKeyName = "1061";

} // namespace

QStringList fncDocSearchIndexNames()
{
    QStringList names;
    for (const SearchIndex &index : searchIndexes())
        names << index.name;
    return names;
}

DbError fncEnsureDocSearchIndexes(const DbConnection &prmDbConnection)
{
    const DbEngine engine = prmDbConnection.engine();
    for (const SearchIndex &index : searchIndexes()) {
        QString sql;
        switch (engine) {
        case DbEngine::Sqlite:
            sql = QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)");
            break;
        case DbEngine::MySql: {
            DbError error;
            if (mySqlHasIndex(prmDbConnection, index, error))
                continue;
            if (error.isError())
                return error;
            sql = QStringLiteral("CREATE INDEX %1 ON %2 (%3)");
            break;
        }
        default:
            sql = QStringLiteral("IF NOT EXISTS (SELECT * FROM sys.indexes WHERE name = '%1' AND object_id = "
                                 "OBJECT_ID('%2')) CREATE INDEX %1 ON %2 (%3)");
            break;
        }
        const DbError error = dbExecute(prmDbConnection, sql.arg(index.name, index.table, index.columns));
        if (error.isError() && !(engine == DbEngine::MySql && error.nativeCode == QLatin1String(kMySqlDuplicateKeyName)))
            return error;
    }
    return {};
}

} // namespace modDocSearchIndexes
