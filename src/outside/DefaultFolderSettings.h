#pragma once

#include "DbConnection.h"
#include "DbError.h"

#include <QHash>
#include <QString>
#include <QStringList>

// The default folders and descriptions kept for one settings key: a
// dossier type's key, or a tab key (the type's key, "^" and the tab type).
// The folders are the ones a tab of that kind is meant to start with,
// given as paths below the tab ("Post\In"); the tab itself and each folder
// have a list of document descriptions to offer.
//
// They live in tblSettings, where the description lookup reads them:
//   <key>\Folders              Counter, Folder1 ... FolderN (the paths)
//   <key>\Empty description    Counter, Description1 ... (the tab itself)
//   <key>\<path> Description   Counter, Description1 ... (one folder)
// Every change is written at once, in one unit of work, and the object
// then holds what is stored.
class DefaultFolderSettings {
public:
    // Why a change was not made: the number of the DbError the functions
    // below answer. A failure of the store itself comes with the store's
    // own error; nothing was changed then.
    enum Refusal : qint32 {
        // A folder name that is empty, holds "\" or would share its
        // descriptions with the tab itself.
        InvalidName = 1,
        // A folder of that name exists beside it.
        Exists = 2,
        NotFound = 3,
        NoKey = 4,
    };

    void setDbConnection(const DbConnection &prmDbConnection) { lclDbConnection = prmDbConnection; }
    DbConnection dbConnection() const { return lclDbConnection; }

    // Reads what is stored for prmKey: NoKey for an empty key; the object
    // is empty after a failure.
    [[nodiscard]] DbError load(const QString &prmKey);
    const QString &key() const { return lclKey; }
    // The folders in the order they were made; a folder comes after the
    // one it lies in.
    const QStringList &folders() const { return lclContent.folders; }
    // The descriptions of a folder; the empty path stands for the tab
    // itself.
    QStringList descriptions(const QString &prmFolder) const;

    // A folder named prmName in prmParent (empty: at the top).
    [[nodiscard]] DbError addFolder(const QString &prmParent, const QString &prmName);
    // Renames the last part of a folder's path; the folders in it and the
    // descriptions of all of them go along.
    [[nodiscard]] DbError renameFolder(const QString &prmFolder, const QString &prmName);
    // Removes a folder with the folders in it and their descriptions.
    [[nodiscard]] DbError deleteFolder(const QString &prmFolder);
    // Replaces the descriptions of a folder (empty path: the tab itself).
    [[nodiscard]] DbError setDescriptions(const QString &prmFolder, const QStringList &prmDescriptions);

    // Gives prmNewKey a copy of what prmExistingKey holds, replacing what
    // prmNewKey held; nothing changed after a failure or NoKey.
    [[nodiscard]] static DbError copySettings(const DbConnection &prmDbConnection, const QString &prmNewKey,
                                              const QString &prmExistingKey);

    // Where a key's folder list and descriptions are kept.
    static QString folderListSection(const QString &prmKey);
    static QString descriptionSection(const QString &prmKey, const QString &prmFolder);
    // Whether prmName can name a folder in prmParent.
    static bool isValidName(const QString &prmParent, const QString &prmName);
    // The path of a folder named prmName in prmParent.
    static QString childPath(const QString &prmParent, const QString &prmName);

private:
    struct Content {
        QStringList folders;
        QHash<QString, QStringList> descriptions; // by folder path, lower case
    };
    static bool read(const DbConnection &connection, const QString &key, Content &content, DbError &error);
    // Removes everything stored for key (as content says it is) and
    // writes content instead; to run inside a unit.
    static bool replace(const DbConnection &connection, const QString &key, const Content &stored,
                        const Content &wanted, DbError &error);
    DbError write(const Content &wanted);
    static DbError refusal(Refusal prmRefusal);
    static QString folderKey(const QString &folder) { return folder.toLower(); }
    int indexOf(const QString &folder) const;

    DbConnection lclDbConnection;
    QString lclKey;
    Content lclContent;
};
