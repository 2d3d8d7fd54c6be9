#pragma once

#include "DbConnection.h"
#include "DbError.h"

#include <QString>

// The checklist rows of the dossier tabs (tblCheckListRefFields), one per
// tab and checklist item, brought in line with the checklist definitions
// (tblCheckListFields) as they are now. The document view makes a tab's
// rows when the tab is shown; without more, a tab never shown would have
// none, a number changed in a definition would never reach the rows made
// before, and an item deleted or renamed would leave its row for good.
// The workload reads these rows, so it brings them up to date before it
// reads them, and so does saving a checklist.
namespace CheckListRows {

// For the tabs of the dossiers of type prmTypeId (only those of tab type
// prmTabType when one is given):
// - removes the rows of items no definition of the tab's type names
//   (every row of a tab type without a checklist);
// - gives the rows left the number of documents their item asks for now;
// - makes the rows a tab lacks, counting the documents of its tree that
//   count for the item (none when it has no tree yet).
// One unit of work under the checklist lock, so that two programs make a
// tab's rows once. The first error, or none (nothing changed then).
[[nodiscard]] DbError fncBringUpToDate(const DbConnection &prmDbConnection, qint32 prmTypeId,
                                       const QString &prmTabType = QString());

// How far the rows of a type were brought up to date: the checklists then
// (a digest of their items) and the highest tab id there was.
struct Progress {
    QString checkLists;
    qint32 upToTab = -1;
};

// The same for the whole type, once: after that, as long as the type's
// checklists stay as they were, only the tabs made since (a tab id above
// the one reached) are looked at, so that a type of many tabs is not read
// whole each time. How far the rows are is kept in the database (section
// "WorkLoad" of the settings), so that every program and session goes on
// from there. A tab whose tab type was changed keeps its rows until a
// checklist of the type is saved again (or the tab is shown).
[[nodiscard]] DbError fncBringUpToDateSince(const DbConnection &prmDbConnection, qint32 prmTypeId,
                                            Progress &prmProgress);

// The same for the checklist of a key ("type key^tab type"): the type is
// found by its key.
[[nodiscard]] DbError fncBringKeyUpToDate(const DbConnection &prmDbConnection, const QString &prmCheckListKey);

} // namespace CheckListRows
