#pragma once

#include "DbConnection.h"

#include <QString>

#include <memory>

class clsDocument;

// Where the document store keeps a document: one file per row of
// tblDocument at
//     root / insert date (yyyymmdd) / type / DocId . type
// where the root is the shared setting Storage/DocumentPath. This is the
// one place that knows the layout.
//
// A name is only ever built inside the store: without a root (or with one
// that is not an absolute path) there is no file name, and a row whose
// insert date is not eight digits, whose type is not a plain extension or
// whose DocId is not positive has none either. Nothing is then created.
//
// The store is reached from code without windows: a root that is not set
// and a folder that cannot be made are told to the caller in *prmError,
// whose description is the message the user is shown, or logged when the
// caller passes none.
namespace ArchivonDocs {

// What the error of a store without a root says: a Dutch text, to be
// passed through the translation object.
inline constexpr char kNoDocumentFolder[] =
    "Er is geen map voor de documenten ingesteld. Stel deze in via Extra, Instellingen, pagina Overigen, "
    "\"Pad voor images\".";

// The root of the store with a "/" at its end; the empty text, with the
// error (ENOENT, kNoDocumentFolder), when the setting is missing, empty or
// not an absolute path.
[[nodiscard]] QString fncGetDocumentPath(const DbConnection &prmDbConnection, DbError *prmError = nullptr);

// The bits the store's folders take: those of its top folder prmRoot, which
// say who may read it (an office that shares its store through a group
// gives the group access there, a private store is its user's alone);
// 0700 when the top folder cannot be read. Its documents take the same
// bits without any execute bit.
[[nodiscard]] unsigned fncStoreFolderMode(const QString &prmRoot);
// Gives the folders from below prmRoot down to prmFolder the root's bits
// (fncStoreFolderMode); only this user's folders can be changed, a link is
// never followed, and a failure is logged. Every folder the store's
// layout makes below a root passes through here, whichever program makes
// it (a store, a local copy, a delivery over a stored document).
void fncConformFolders(const QString &prmRoot, const QString &prmFolder);

// Makes sure prmFolderPath/prmSubFolder exists, never through a link, with
// the bits of prmFolderPath: 0, 52 (silently) for a sub-folder that is no
// plain name, or -1 with the error when it could not be made. With
// prmFolder the caller gets an open descriptor of the folder (-1 on
// failure), to make files in it whatever its name leads to meanwhile, and
// closes it.
[[nodiscard]] qint32 fncCheckFolder(const QString &prmFolderPath, const QString &prmSubFolder,
                                    DbError *prmError = nullptr, int *prmFolder = nullptr);

// The folder of the documents of type prmType stored on prmFolder (their
// insert date), made when missing with the root's bits (fncConformFolders); prmDocumentPath is the root, read from
// the settings when empty. The empty text when there is no such folder.
[[nodiscard]] QString fncBuildDocumentFolder(const QString &prmType, const QString &prmFolder,
                                             const DbConnection &prmDbConnection, const QString &prmDocumentPath,
                                             DbError *prmError = nullptr);

// The full name of document prmDocumentNumber (its DocId) of type prmType
// in folder prmFolder (its insert date); the date and type folders exist
// afterwards. prmDocumentPath is the root, read from the settings when
// empty. The empty text when there is no such name (see above).
[[nodiscard]] QString fncBuildDocumentFileName(qint32 prmDocumentNumber, const QString &prmType,
                                               const QString &prmFolder, const DbConnection &prmDbConnection,
                                               const QString &prmDocumentPath, DbError *prmError = nullptr);

// The full name of the document whose Id is prmDocumentId, or the empty
// text when there is no such document (nothing is created then). Callers
// that look up many documents keep prmDocument and prmDocumentPath between
// calls: the first call makes the object and fills the path, later calls
// reuse both and do not read the setting again.
[[nodiscard]] QString fncGetDocumentFileName(qint32 prmDocumentId, const DbConnection &prmDbConnection,
                                             std::unique_ptr<clsDocument> &prmDocument, QString &prmDocumentPath,
                                             DbError *prmError = nullptr);

} // namespace ArchivonDocs
