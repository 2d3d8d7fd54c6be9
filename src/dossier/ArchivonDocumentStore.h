#pragma once

#include "DocumentStore.h"

// The document store as the program keeps it: the layout and root of
// ArchivonDocs, the file functions' whole-or-nothing placement, the
// private temporary folder, the user's name and the desktop's program for
// a document. The dossier window gives one to its document views.
//
// Documents are staged in one hidden folder right under the root, each
// named after the GUID its row will carry, so that what a stopped program
// left is found in one place and tied to its row.
class ArchivonDocumentStore : public DocumentStore {
public:
    [[nodiscard]] DbError documentPath(const DbConnection &prmDbConnection, QString &prmPath) override;
    [[nodiscard]] DbError documentFileName(qint32 prmDocId, const QString &prmType, const QString &prmFolder,
                                           const DbConnection &prmDbConnection, const QString &prmDocumentPath,
                                           QString &prmFileName) override;
    [[nodiscard]] qint32 stageDocument(const QString &prmSource, const QString &prmRoot, const QString &prmGuid,
                                       const QString &prmType, QString &prmStaged, DbError *prmWhy = nullptr) override;
    [[nodiscard]] qint32 placeDocument(const QString &prmStaged, const QString &prmTarget) override;
    [[nodiscard]] qint32 recoverStore(const QString &prmRoot, const DbConnection &prmDbConnection) override;
    // The folder of the store rooted at prmRoot where documents wait for
    // their rows: hidden, right under the root.
    static QString stagingFolder(const QString &prmRoot);

    // For the test suite only: called with the staging folder's path once
    // it was checked and before the copy is made in it, so that a test can
    // change what stands under that name there.
    using StageHook = void (*)(const QString &stagingFolder);
    static void setStageHook(StageHook prmHook);
    [[nodiscard]] qint32 copyFile(const QString &prmSource, const QString &prmTarget) override;
    void removeFile(const QString &prmFile) override;
    [[nodiscard]] QString safePathIn(const QString &prmFolder, const QString &prmName) override;
    bool isInsideFolder(const QString &prmPath, const QString &prmFolder) override;
    [[nodiscard]] QString temporaryFolder() override;
    QString userName() override;
    [[nodiscard]] qint32 openFile(const QString &prmFile, std::function<void()> prmNotOpened = {}) override;
};
