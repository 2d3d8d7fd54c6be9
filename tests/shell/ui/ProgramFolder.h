#pragma once

#include "DbConnection.h"
#include "SchemaFixture.h"
#include "UserSettingsStore.h"
#include "frmMain.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// A folder of the test's own from which the main window starts as a user
// starts it: the runtime folder, the data sources and the per-user settings
// in it, and next to the program an INI file that names a file database at
// the current schema, made there.
namespace ProgramFolder {

// Makes the folder the process's and the database in it; prmStore then
// holds the user's settings. The connection to the new database, null with
// *prmWhy when it could not be had.
inline DbConnection make(const QTemporaryDir &prmDir, std::unique_ptr<IniUserSettingsStore> &prmStore,
                         QString *prmWhy)
{
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(prmDir.path()));
    qputenv("ODBCINI", QFile::encodeName(prmDir.filePath(QStringLiteral("odbc.ini"))));
    prmStore = std::make_unique<IniUserSettingsStore>(prmDir.filePath(QStringLiteral("config")));
    UserSettingsStore::setInstance(prmStore.get());
    const QString database = prmDir.filePath(QStringLiteral("ArchivonDb.db"));
    DbConnection connection = DbConnection::openSqlite(database, prmWhy, {.createIfMissing = true});
    if (connection.isNull() || !bringToCurrentSchema(connection, prmWhy))
        return DbConnection();
    QFile ini(prmDir.filePath(QStringLiteral("archivondesk.ini")));
    if (!ini.open(QIODevice::WriteOnly)
        || ini.write("[settings]\narchivondb=" + QFile::encodeName(database) + "\n") < 0) {
        *prmWhy = ini.fileName() + QStringLiteral(" could not be written.");
        return DbConnection();
    }
    return connection;
}

// The main window's options for a start from the folder.
inline frmMain::Options options(const QTemporaryDir &prmDir)
{
    frmMain::Options options;
    options.dbSeams.iniPath = prmDir.filePath(QStringLiteral("archivondesk.ini"));
    options.instanceFolder = prmDir.filePath(QStringLiteral("instance"));
    return options;
}

} // namespace ProgramFolder
