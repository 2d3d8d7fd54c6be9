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
// otherwise left as it is. Opening a tab finds its tree by the tab's key,
// through one more on relation keys by key.
//
// On the file database a description looked for anywhere in the text is
// found through a text index of three-letter pieces (trigrams) over the
// tree items' descriptions, kept by triggers on tblTreeItem. It answers
// LIKE with a pattern that holds three letters in a row without a
// wildcard; the engine still tests each row it gives with the pattern
// itself, so the rows found are those LIKE finds on the items.
namespace modDocSearchIndexes {

// The names of the indexes, on tblDocument (InsertDate, Type),
// tblTreeItem (ItemId), tblTree (TopItemId, TreeId), tblTreeItem
// (TreeItemId, ParentId), tblDossierRelations (TreeId, DossierId),
// tblDossierDbRelation (DbRelId, dbKey) and tblDossierRefTabs (RefTabId,
// DossierReferenceId, TabDescription) and tblDossierDbRelation (dbKey).
QStringList fncDocSearchIndexNames();

// Whether the index of tree items by the document they stand for is there:
// without it, the items of a few documents are found only by reading every
// tree item.
bool fncHasItemIndex(const DbConnection &prmDbConnection);

// The name of the text index over the tree items' descriptions.
QString fncTextIndexName();

// Whether the text index is there with every trigger that keeps it; only
// the file database has one.
bool fncHasTextIndex(const DbConnection &prmDbConnection);

// Makes the text index on the file database unless it is there whole, and
// fills it from the items; nothing on other engines.
DbError fncEnsureTextIndex(const DbConnection &prmDbConnection);

// Makes whichever of the indexes is missing; safe to call on every start
// and after every upgrade, also by two programs at once; the text index
// too, where the engine has one. An index that
// cannot be made does not keep the others from being made. The first
// error, or none.
DbError fncEnsureDocSearchIndexes(const DbConnection &prmDbConnection);

} // namespace modDocSearchIndexes
