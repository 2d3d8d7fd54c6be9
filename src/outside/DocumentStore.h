#pragma once

#include "DbConnection.h"
#include "DbError.h"

#include <QString>

#include <functional>

// What the document view needs of the program around it to keep files in
// the document store: where a document's file lies, how a file gets there
// whole, who the user is, and the desktop's program for a document. The
// host hands the view one; tests hand it one that fails where they want.
//
// The view itself keeps the database side (rows, tree, checklist) and
// decides the order: a document's file is staged in the store first, the
// rows are written and committed, and only then does the staged file take
// its final name. A program stopped in between leaves a staged copy that
// recoverStore deals with the next time the store is used: put in place
// when its row was committed, removed when it was not.
class DocumentStore {
public:
    virtual ~DocumentStore() = default;

    // The root of the store, "/" at its end, into prmPath. When none is set
    // prmPath is empty and the error's description says so for the user.
    [[nodiscard]] virtual DbError documentPath(const DbConnection &prmDbConnection, QString &prmPath) = 0;
    // The full name of document prmDocId of type prmType stored on
    // prmFolder (yyyymmdd) under root prmDocumentPath (the setting's root
    // when empty), its folder made when missing, into prmFileName; empty
    // when there is none. A root or folder that is not there is an error,
    // its description for the user.
    [[nodiscard]] virtual DbError documentFileName(qint32 prmDocId, const QString &prmType, const QString &prmFolder,
                                                   const DbConnection &prmDbConnection,
                                                   const QString &prmDocumentPath, QString &prmFileName) = 0;

    // Copies prmSource into the store rooted at prmRoot as the file of the
    // document row whose DocGuid will be prmGuid (of type prmType): a
    // hidden copy that this program holds until placeDocument or
    // removeFile, and that recoverStore can tie to its row. 0, or an error
    // number (nothing is left behind then); where the store can say more
    // than the number, *prmWhy gets its message for the user.
    [[nodiscard]] virtual qint32 stageDocument(const QString &prmSource, const QString &prmRoot, const QString &prmGuid,
                                               const QString &prmType, QString &prmStaged, DbError *prmWhy) = 0;
    // Gives a staged document its final name once its row is committed.
    // That name belongs to the row alone, so a file found under it (one
    // that no row owns, left by an older program) is kept aside under a
    // name of its own first, never overwritten and never in the way.
    [[nodiscard]] virtual qint32 placeDocument(const QString &prmStaged, const QString &prmTarget) = 0;
    // Finishes what stopped programs left in the store rooted at prmRoot:
    // each staged document that no program holds any more is put in place
    // when its row was committed and removed when it was not. 0, or the
    // error number of the last copy that could not be dealt with (it stays
    // for the next time).
    [[nodiscard]] virtual qint32 recoverStore(const QString &prmRoot, const DbConnection &prmDbConnection) = 0;
    // Copies a file over prmTarget, whole or not at all: 0 or an error number.
    [[nodiscard]] virtual qint32 copyFile(const QString &prmSource, const QString &prmTarget) = 0;
    // Removes a file; a missing one is no error.
    virtual void removeFile(const QString &prmFile) = 0;

    // The path of prmName, made safe, right inside prmFolder; empty when
    // the name cannot be one ("", "." or "..").
    [[nodiscard]] virtual QString safePathIn(const QString &prmFolder, const QString &prmName) = 0;
    // Whether prmPath lies inside prmFolder, links followed.
    virtual bool isInsideFolder(const QString &prmPath, const QString &prmFolder) = 0;
    // The user's private temporary folder, "/" at its end; empty on failure.
    [[nodiscard]] virtual QString temporaryFolder() = 0;
    // The name documents are stored under as their inserter.
    virtual QString userName() = 0;
    // Hands a file to the desktop's program for it: 0 or an error number.
    // When the desktop later says that it did not open the file (no
    // program opens its type), prmNotOpened is called from the event loop.
    [[nodiscard]] virtual qint32 openFile(const QString &prmFile, std::function<void()> prmNotOpened = {}) = 0;
};
