#pragma once

#include "DbConnection.h"

#include <QString>

class PromptService;
class clsTranslate;

// The document folder of a database the program makes: without one
// (Storage/DocumentPath) nothing can be stored, so the person is asked
// for it right away, with a folder beside the database as the answer Enter
// takes, and it is made and recorded at once. The start-up asks this of a
// new office, the options page of a new local database.
namespace DocumentFolder {

// The name of the folder proposed beside a database file.
inline const QString kProposedName = QStringLiteral("Documenten");

// "Documenten" beside the database file of prmDbConnection; empty for a
// database that is no file. Where that folder is, holds or lies in
// prmOtherStore (a local database beside the shared one), the folder's name
// takes the file's name as well: "Documenten ArchivonLocalDb".
QString fncProposal(const DbConnection &prmDbConnection, const QString &prmOtherStore = QString());

// Makes prmFolder the root of a document store. A folder that is missing
// is made (its parents as well), the root itself its user's alone: the
// store's folders and documents take the root's bits and are never wider,
// so an office shares its store by giving a group access to this one
// folder. A folder that is there keeps its own bits. A path that is there
// but is no folder is refused.
[[nodiscard]] DbError fncMake(const QString &prmFolder);

// Asks for the document folder of the database on prmDbConnection, with
// prmProposal as the default answer, makes it (fncMake) and records it as
// Storage/DocumentPath. A relative answer lies beside the database file.
// A folder that cannot be made or recorded, or that is, holds or lies in
// prmOtherStore (the store of another database, which this one must not
// share), is said and asked again. The folder recorded, or empty when the
// person gave none (nothing is recorded then).
[[nodiscard]] QString fncAskAndRecord(PromptService &prmPrompts, const clsTranslate *prmTranslate,
                                      const DbConnection &prmDbConnection, const QString &prmProposal,
                                      const QString &prmOtherStore = QString());

} // namespace DocumentFolder
