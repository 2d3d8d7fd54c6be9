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
        // The way from a found document up to its dossier tab reads these
        // columns only, so that each step is one look-up in an index and
        // never a second one for the table's row.
        {QStringLiteral("axTreeItemParent"), QStringLiteral("tblTreeItem"), QStringLiteral("TreeItemId, ParentId")},
        {QStringLiteral("axRelTreeDossier"), QStringLiteral("tblDossierRelations"), QStringLiteral("TreeId, DossierId")},
        {QStringLiteral("axDbRelKey"), QStringLiteral("tblDossierDbRelation"), QStringLiteral("DbRelId, dbKey")},
        {QStringLiteral("axRefTabDossier"), QStringLiteral("tblDossierRefTabs"),
         QStringLiteral("RefTabId, DossierReferenceId, TabDescription")},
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
    // One index that cannot be made (a server that takes no key that long,
    // say) leaves the others to be made all the same: each only speeds the
    // search up.
    DbError first;
    for (const SearchIndex &index : searchIndexes()) {
        DbError error;
        QSet<QString> existing;
        if (prmDbConnection.engine() == DbEngine::MySql)
            existing = modProgramIndexes::fncExistingIndexes(prmDbConnection, index.table, error);
        if (!error.isError())
            error = modProgramIndexes::fncEnsureIndex(prmDbConnection, index.name, index.table, index.columns, existing);
        if (error.isError() && !first.isError())
            first = error;
    }
    return first;
}

} // namespace modDocSearchIndexes
