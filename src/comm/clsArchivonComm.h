#pragma once

#include "DbConnection.h"
#include "DocumentTree.h"
#include "archivoncomm.h"

#include <QString>
#include <QStringList>

#include <functional>

class PromptService;

// What other programs ask of the main program. Requests that the main
// program carries out (create, open or search a dossier, take documents
// for storing, open the postboxes, show a stored document) become command
// files handed to it; the rest works on its database directly: looking a
// stored document up, delivering files into a dossier tab's import folder
// or over a stored document, and running a query into a report.
//
// Every method stands alone: it opens what it needs and releases it before
// it returns. Results are 0 (or a count) for success and negative numbers
// for failures (the codes of archivoncomm.h, or a database error's
// number); lastError() says more. Nothing is shown: the one question, of
// fncStoreDocumentInDossier, goes to the prompt seam, and without one the
// answer is No.
class clsArchivonComm {
public:
    struct Seams {
        // Hands the lines of a command file to the main program: no error,
        // or a CommandSender::Result as its number with why not. Empty: the
        // real sender, which starts the main program when none runs.
        std::function<DbError(const QStringList &lines)> send;
        // Opens the main program's database into connection: no error, or
        // why not. Empty: found the way the main program finds it, beside
        // fncMainProgram().
        std::function<DbError(DbConnection &connection)> openDatabase;
        // Asks whether a stored document is to be replaced; nullptr: No.
        PromptService *prompts = nullptr;
    };

    clsArchivonComm();
    explicit clsArchivonComm(Seams seams);

    // The main program: the environment variable ARCHIVON_DESK when set,
    // else the one this library was built with.
    static QString fncMainProgram();
    // Opens the main program's database as it opens it: the shared
    // database of its INI file (the first of several), else the data
    // source "ArchivonDb" with the user and password it names. No error and
    // the open connection in prmConnection, or ARCHIVONCOMM_E_NO_DATABASE
    // with why not (prmConnection is then closed).
    [[nodiscard]] static DbError fncOpenMainDatabase(DbConnection &prmConnection);

    [[nodiscard]] qint32 fncCreateDossier(const QString &prmDossierId, const QString &prmDossierType,
                                          const QString &prmDossierValues, const QString &prmDossierTabs = QString(),
                                          const QString &prmTabToOpen = QString(), const QString &prmStatus = QString(),
                                          const QString &prmDisplaySettings = QString());
    [[nodiscard]] qint32 fncOpenOrCreateDossier(const QString &prmDossierId, const QString &prmDossierType,
                                                const QString &prmDossierValues,
                                                const QString &prmDossierTabs = QString(),
                                                const QString &prmTabToOpen = QString(),
                                                const QString &prmStatus = QString(),
                                                const QString &prmDisplaySettings = QString());
    [[nodiscard]] qint32 fncOpenDossier(const QString &prmDossierId, const QString &prmDossierType,
                                        const QString &prmTabToOpen);
    [[nodiscard]] qint32 fncSearchDossier(const QString &prmDossierType);
    [[nodiscard]] qint32 fncStoreDocument(const QString &prmDocumentString);
    [[nodiscard]] qint32 fncStoreDocumentInDossier(const QString &prmDocumentString, const QString &prmDossierId,
                                                   const QString &prmDossierType, const QString &prmTabToStore,
                                                   const QString &prmTabType, const QString &prmFolderToStore,
                                                   const QString &prmDocumentNamesString = QString(),
                                                   qint16 prmOverwrite = 0);
    [[nodiscard]] qint32 fncOpenDocument(const QString &prmDocumentName, const QString &prmDossierId,
                                         const QString &prmDossierType, const QString &prmTabToStore,
                                         const QString &prmTabType);
    [[nodiscard]] qint32 fncOpenPostBoxes();
    [[nodiscard]] qint32 fncExecuteQuery(const QString &prmQuery, const QString &prmOutputPath,
                                         const QString &prmDbPath = QString());

    // Finds a stored document of a dossier tab by its description (exact
    // text, case included), the first met in the tree's order. Look-up:
    // its document id, or a result below 1 when there is none (0 when the
    // tab holds no folders, else -1). Open: the main program is asked to
    // show it (0, or the sender's failure), -1 when there is none. Either
    // way the codes -1 to -6 of archivoncomm.h when the way to the tab's
    // documents ends early, or a database error's number.
    [[nodiscard]] qint32 fncFindDocument(const QString &prmDocumentName, const QString &prmDossierId,
                                         const QString &prmDossierType, const QString &prmTabToStore,
                                         const QString &prmTabType, bool prmOpen);

    // What the last failing call said; empty after a success.
    const QString &lastError() const { return m_lastError; }

    // For the test suite only: called with the temporary copy and its
    // target just before a copy is renamed into its place, so that a test
    // can stop the program there.
    using PlaceHook = void (*)(const QString &temporary, const QString &target);
    static void setPlaceHook(PlaceHook hook);

private:
    [[nodiscard]] qint32 fncWriteDossierCommand(bool prmCreate, bool prmOpen, const QString &prmDossierId,
                                  const QString &prmDossierType, const QString &prmDossierValues,
                                  const QString &prmDossierTabs, const QString &prmTabToOpen,
                                  const QString &prmStatus, const QString &prmDisplaySettings);
    // One level of the tree; *prmSent is set once a document was handed
    // to the main program, which ends the whole walk.
    [[nodiscard]] qint32 fncFindItemInTree(const QString &prmDocumentName, const QList<DocumentTreeNode> &prmLevel, bool prmOpen,
                             bool &prmSent);

    // The TypeId of the dossier type named prmDossierType: 0, or
    // ARCHIVONCOMM_NO_TYPE when there is none, or a database error.
    [[nodiscard]] qint32 fncTypeId(const DbConnection &prmConnection, const QString &prmDossierType, qint32 &prmTypeId);
    [[nodiscard]] qint32 send(const QStringList &lines);
    DbConnection openDatabase();
    [[nodiscard]] qint32 storeOne(const DbConnection &connection, const QString &importFolder, const QString &source,
                    const QString &name, const QString &dossierId, const QString &dossierType,
                    const QString &tabToStore, const QString &tabType, const QString &folderToStore,
                    qint16 overwrite);
    [[nodiscard]] qint32 fail(qint32 result, const QString &why);
    [[nodiscard]] qint32 failDb(const DbError &error);

    Seams m_seams;
    QString m_lastError;
};
