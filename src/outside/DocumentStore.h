#pragma once

#include "DbConnection.h"

#include <QString>

// What the document view needs of the program around it to keep files in
// the document store: where a document's file lies, how a file gets there
// whole, who the user is, and the desktop's program for a document. The
// host hands the view one; tests hand it one that fails where they want.
//
// The view itself keeps the database side (rows, tree, checklist) and
// decides the order: a file is staged beside its final place first, the
// rows are written, the staged file is put in place, and only then is the
// work committed; whatever fails, the file goes again.
class DocumentStore {
public:
    virtual ~DocumentStore() = default;

    // The root of the store, "/" at its end; empty when none is set.
    virtual QString documentPath(const DbConnection &prmDbConnection) = 0;
    // The folder that holds the documents of type prmType stored on
    // prmFolder (yyyymmdd) under root prmDocumentPath (the setting's root
    // when empty); made when missing. Empty when there is no such folder.
    virtual QString documentFolder(const QString &prmType, const QString &prmFolder,
                                   const DbConnection &prmDbConnection, const QString &prmDocumentPath) = 0;
    // The full name of document prmDocId in that place; empty when none.
    virtual QString documentFileName(qint32 prmDocId, const QString &prmType, const QString &prmFolder,
                                     const DbConnection &prmDbConnection, const QString &prmDocumentPath) = 0;

    // Copies prmSource to a new hidden file in prmFolder and gives its name:
    // 0, or an error number (nothing is left behind then).
    virtual qint32 stageFile(const QString &prmSource, const QString &prmFolder, QString &prmStaged) = 0;
    // Gives the staged file its final name, never over an existing file,
    // as a plain document (no execute bit): 0 or an error number.
    virtual qint32 placeFile(const QString &prmStaged, const QString &prmTarget) = 0;
    // Copies a file over prmTarget, whole or not at all: 0 or an error number.
    virtual qint32 copyFile(const QString &prmSource, const QString &prmTarget) = 0;
    // Removes a file; a missing one is no error.
    virtual void removeFile(const QString &prmFile) = 0;

    // The path of prmName, made safe, right inside prmFolder; empty when
    // the name cannot be one ("", "." or "..").
    virtual QString safePathIn(const QString &prmFolder, const QString &prmName) = 0;
    // Whether prmPath lies inside prmFolder, links followed.
    virtual bool isInsideFolder(const QString &prmPath, const QString &prmFolder) = 0;
    // The user's private temporary folder, "/" at its end; empty on failure.
    virtual QString temporaryFolder() = 0;
    // The name documents are stored under as their inserter.
    virtual QString userName() = 0;
    // Hands a file to the desktop's program for it: 0 or an error number.
    virtual qint32 openFile(const QString &prmFile) = 0;
};
