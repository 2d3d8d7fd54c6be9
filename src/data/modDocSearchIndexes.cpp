#include "modDocSearchIndexes.h"

#include "Recordset.h"
#include "modProgramIndexes.h"

namespace modDocSearchIndexes {

namespace {

using SearchIndex = modProgramIndexes::ProgramIndex;

const QString kItemIndex = QStringLiteral("axTreeItemItemId");

const QVector<SearchIndex> &searchIndexes()
{
    static const QVector<SearchIndex> all{
        {QStringLiteral("axDocDateType"), QStringLiteral("tblDocument"), QStringLiteral("InsertDate, Type")},
        {kItemIndex, QStringLiteral("tblTreeItem"), QStringLiteral("ItemId")},
        {QStringLiteral("axTreeTopItem"), QStringLiteral("tblTree"), QStringLiteral("TopItemId, TreeId")},
        // The way from a found document up to its dossier tab reads these
        // columns only, so that each step is one look-up in an index and
        // never a second one for the table's row.
        {QStringLiteral("axTreeItemParent"), QStringLiteral("tblTreeItem"), QStringLiteral("TreeItemId, ParentId")},
        {QStringLiteral("axRelTreeDossier"), QStringLiteral("tblDossierRelations"), QStringLiteral("TreeId, DossierId")},
        {QStringLiteral("axDbRelKey"), QStringLiteral("tblDossierDbRelation"), QStringLiteral("DbRelId, dbKey")},
        {QStringLiteral("axRefTabDossier"), QStringLiteral("tblDossierRefTabs"),
         QStringLiteral("RefTabId, DossierReferenceId, TabDescription")},
        // Opening a tab finds its tree by the tab's key.
        {QStringLiteral("axDbRelByKey"), QStringLiteral("tblDossierDbRelation"), QStringLiteral("dbKey")},
    };
    return all;
}

const QString kTextIndex = QStringLiteral("axTreeItemText");

// The text index and the triggers that keep it equal to the tree items'
// descriptions: an index of its own content would double the descriptions,
// so it reads them from tblTreeItem by the item's key.
struct TextIndexObject {
    QString name;
    QString type;
    QString create;
};

const QVector<TextIndexObject> &textIndexObjects()
{
    static const QVector<TextIndexObject> all{
        {kTextIndex, QStringLiteral("table"),
         QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS axTreeItemText USING fts5(Description, "
                        "content='tblTreeItem', content_rowid='Id', tokenize='trigram')")},
        {QStringLiteral("axTreeItemTextInsert"), QStringLiteral("trigger"),
         QStringLiteral("CREATE TRIGGER IF NOT EXISTS axTreeItemTextInsert AFTER INSERT ON tblTreeItem BEGIN "
                        "INSERT INTO axTreeItemText (rowid, Description) VALUES (new.Id, new.Description); END")},
        {QStringLiteral("axTreeItemTextDelete"), QStringLiteral("trigger"),
         QStringLiteral("CREATE TRIGGER IF NOT EXISTS axTreeItemTextDelete AFTER DELETE ON tblTreeItem BEGIN "
                        "INSERT INTO axTreeItemText (axTreeItemText, rowid, Description) "
                        "VALUES ('delete', old.Id, old.Description); END")},
        {QStringLiteral("axTreeItemTextUpdate"), QStringLiteral("trigger"),
         QStringLiteral("CREATE TRIGGER IF NOT EXISTS axTreeItemTextUpdate AFTER UPDATE ON tblTreeItem BEGIN "
                        "INSERT INTO axTreeItemText (axTreeItemText, rowid, Description) "
                        "VALUES ('delete', old.Id, old.Description); "
                        "INSERT INTO axTreeItemText (rowid, Description) VALUES (new.Id, new.Description); END")},
    };
    return all;
}

} // namespace

QStringList fncDocSearchIndexNames()
{
    return modProgramIndexes::fncIndexNames(searchIndexes());
}

QString fncTextIndexName()
{
    return kTextIndex;
}

bool fncHasItemIndex(const DbConnection &prmDbConnection)
{
    DbError error;
    const QSet<QString> existing = modProgramIndexes::fncExistingIndexes(prmDbConnection, QStringLiteral("tblTreeItem"), error);
    return !error.isError() && existing.contains(kItemIndex.toLower());
}

bool fncHasTextIndex(const DbConnection &prmDbConnection)
{
    if (prmDbConnection.engine() != DbEngine::Sqlite)
        return false;
    const RecordsetPtr rs = Recordset::open(
        prmDbConnection, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name IN (?, ?, ?, ?)"),
        {textIndexObjects().at(0).name, textIndexObjects().at(1).name, textIndexObjects().at(2).name,
         textIndexObjects().at(3).name});
    return rs->isOpen() && !rs->Eof() && rs->Fields(0).Value().toInt() == textIndexObjects().size();
}

DbError fncEnsureTextIndex(const DbConnection &prmDbConnection)
{
    if (prmDbConnection.engine() != DbEngine::Sqlite)
        return {};
    if (fncHasTextIndex(prmDbConnection))
        return {};
    // Under the file's write lock, so that two programs do not both fill
    // it. Where any part was missing (a program that rebuilt tblTreeItem
    // drops its triggers), the index is filled again from the items, so
    // that it never misses a description.
    DbTransaction unit(prmDbConnection);
    if (!unit.isActive())
        return unit.error();
    if (fncHasTextIndex(prmDbConnection))
        return {};
    for (const TextIndexObject &object : textIndexObjects()) {
        if (const DbError error = dbExecute(prmDbConnection, object.create); error.isError())
            return error;
    }
    if (const DbError error =
            dbExecute(prmDbConnection, QStringLiteral("INSERT INTO axTreeItemText (axTreeItemText) VALUES ('rebuild')"));
        error.isError())
        return error;
    if (!unit.commit())
        return {ado::adErrEngine, QStringLiteral("The text index of the descriptions could not be committed."), {}};
    return {};
}

DbError fncEnsureDocSearchIndexes(const DbConnection &prmDbConnection)
{
    DbError first = modProgramIndexes::fncEnsureIndexes(prmDbConnection, searchIndexes());
    if (const DbError error = fncEnsureTextIndex(prmDbConnection); error.isError() && !first.isError())
        first = error;
    return first;
}

} // namespace modDocSearchIndexes
