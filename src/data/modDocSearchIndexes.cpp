#include "modDocSearchIndexes.h"

#include "modProgramIndexes.h"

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
    for (const SearchIndex &index : searchIndexes()) {
        DbError error;
        QSet<QString> existing;
        if (prmDbConnection.engine() == DbEngine::MySql) {
            existing = modProgramIndexes::fncExistingIndexes(prmDbConnection, index.table, error);
            if (error.isError())
                return error;
        }
        error = modProgramIndexes::fncEnsureIndex(prmDbConnection, index.name, index.table, index.columns, existing);
        if (error.isError())
            return error;
    }
    return {};
}

} // namespace modDocSearchIndexes
