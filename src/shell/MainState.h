#pragma once

#include "DbConnection.h"
#include "clsTranslate.h"
#include "clsUserAuth.h"

#include <QString>
#include <QStringList>

#include <memory>

// The main window's state that the start-up makes and the shut-down
// releases. The window owns one of these; every step of the start-up, the
// shut-down and the command handling works on it.
struct MainState {
    // The one connection the program works on; handed to windows.
    DbConnection glbConnection;
    std::unique_ptr<clsTranslate> glbTranslate;
    std::unique_ptr<clsUserAuth> glbUserAuth;
    // 1 NL, 2 UK, 3 GE, 4 FR; 0 when the Country setting holds none of these.
    qint32 glbLanguage = 0;

    // 1: only the local database is open and the program works on it;
    // 2: the local and the shared file database are open (the program works
    // on the shared one); 3: the shared file database or a server database.
    qint32 glbDbMode = 0;
    bool glbIsServerDb = false;
    bool glbIsMySql = false;
    // Storage/documentPath of the local database.
    QString glbLocalDocumentPath;
    // The local database's file, when it opened: what was made in it away
    // from the office is looked for there once both databases are open.
    QString glbLocalDatabasePath;
    // Storage/useconnection was "true": the document folder is a share.
    bool glbUseConnection = false;
    // The share connected now; empty when none.
    QString glbNetworkPath;
    // The external server data source could be opened.
    bool glbExServerActive = false;

    // The last dossier-control index used.
    qint32 glbDossierFormCount = 0;

    // Documents of a store command waiting for a dossier.
    bool glbDocumentsWaiting = false;
    QStringList glbWaitingFiles;
    QString glbWaitingDescription;
    bool glbWaitingRename = false;
};
