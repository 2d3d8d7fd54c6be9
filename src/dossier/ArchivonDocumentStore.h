#pragma once

#include "DocumentStore.h"

// The document store as the program keeps it: the layout and root of
// ArchivonDocs, the file functions' whole-or-nothing placement, the
// private temporary folder, the user's name and the desktop's program for
// a document. The dossier window gives one to its document views.
class ArchivonDocumentStore final : public DocumentStore {
public:
    QString documentPath(const DbConnection &prmDbConnection) override;
    QString documentFolder(const QString &prmType, const QString &prmFolder, const DbConnection &prmDbConnection,
                           const QString &prmDocumentPath) override;
    QString documentFileName(qint32 prmDocId, const QString &prmType, const QString &prmFolder,
                             const DbConnection &prmDbConnection, const QString &prmDocumentPath) override;
    qint32 stageFile(const QString &prmSource, const QString &prmFolder, QString &prmStaged) override;
    qint32 placeFile(const QString &prmStaged, const QString &prmTarget) override;
    qint32 copyFile(const QString &prmSource, const QString &prmTarget) override;
    void removeFile(const QString &prmFile) override;
    QString safePathIn(const QString &prmFolder, const QString &prmName) override;
    bool isInsideFolder(const QString &prmPath, const QString &prmFolder) override;
    QString temporaryFolder() override;
    QString userName() override;
    qint32 openFile(const QString &prmFile) override;
};
