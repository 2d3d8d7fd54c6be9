#pragma once

#include "DbConnection.h"
#include "DbError.h"

#include <QStringList>

// The indexes the document search and the list of unlinked documents need
// to reach one day's documents and their dossiers without reading whole
// tables: documents by insert date and type, tree items by the document
// they stand for, and trees by their top item (with the tree's id, so that
// the tree's relations are found without reading its row). The way from a
// document up its tree to its dossier tab has one more each for tree items
// by id with their parent, relations by tree with their dossier, relation
// keys by id with the key, and dossier tabs by id with their dossier and
// text: every step of that way is then read from an index alone. They are
// the program's own, named apart from the schema's indexes; the schema is
// otherwise left as it is.
namespace modDocSearchIndexes {

// The names of the indexes, on tblDocument (InsertDate, Type),
// tblTreeItem (ItemId), tblTree (TopItemId, TreeId), tblTreeItem
// (TreeItemId, ParentId), tblDossierRelations (TreeId, DossierId),
// tblDossierDbRelation (DbRelId, dbKey) and tblDossierRefTabs (RefTabId,
// DossierReferenceId, TabDescription).
QStringList fncDocSearchIndexNames();

// Makes whichever of the indexes is missing; safe to call on every start
// and after every upgrade, also by two programs at once. An index that
// cannot be made does not keep the others from being made. The first
// error, or none.
DbError fncEnsureDocSearchIndexes(const DbConnection &prmDbConnection);

} // namespace modDocSearchIndexes
