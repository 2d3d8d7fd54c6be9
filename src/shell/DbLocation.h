#pragma once

#include "DbConnection.h"
#include "MainState.h"
#include "Recordset.h"

#include <QString>
#include <QStringList>

#include <functional>

class PromptService;

// Finding the program's two databases and opening the one it works on:
// the local database (data source ArchivonLocalDb, a file that receives
// the dossiers copied for working away from the office) and the shared one
// (ArchivonDb: a file, or a MariaDB/MySQL or SQL Server database). The INI
// file next to the program names the files, and may offer several shared
// databases to choose from; without it the unixODBC data sources decide.
class DbLocation {
public:
    // Everything the opening order does that a test replaces.
    struct Seams {
        // The INI file; empty: the one next to the program.
        QString iniPath;
        // The choice dialog: shows the lines, gives the index chosen with
        // OK (0 when the dialog was closed otherwise, -1 for a typed text
        // that matches no line).
        std::function<qint32(const QStringList &)> selectDatabase;
        // Daily backup and check of the local file.
        std::function<qint32(const QString &)> fixDatabase;
        // Repair of a file that exists but does not open.
        std::function<qint32(const QString &)> unlockAndRepair;
        // Restore of a missing file from its backups.
        std::function<qint32(const QString &)> createNewFromOldDb;
        // Whether backups of a file lie beside it.
        std::function<bool(const QString &)> hasBackups;
    };

    // How the opening ended.
    struct Opened {
        enum Kind {
            Open,      // the program works on state.glbConnection
            EndAtOnce, // the person was told why, or chose to end
            Failed,    // error says why (the server did not open)
        };
        Kind kind = Open;
        DbError error;
        // A server database was found empty, or a file database missing or
        // empty, and its schema created now: the version loop and the
        // import offer follow.
        bool newDatabase = false;
    };

    // Seams left empty use the real routines; the questions and messages of
    // the opening go through prompts.
    DbLocation(MainState &state, PromptService &prompts, Seams seams = Seams());

    // program folder / program file name without extension + ".ini"
    static QString defaultIniPath();
    // Storage/documentPath of a database: the root of its document store.
    static QString documentPathOf(const DbConnection &connection);

    // Locates the database of data source prmName: 0 with the file in
    // prmPath (which may be empty), -1 for a SQL Server source, -2 for a
    // MySQL source (the path then empty). An unreadable INI value is
    // reported; the result is then 0 with the path unchanged.
    [[nodiscard]] qint32 fncGetDbPath(const QString &prmName, QString &prmPath);

    // Opens the file database at prmPath into prmConnection behind the
    // busy box; true when it opened. A file that is missing is never made:
    // that is the restore's work, and only on purpose.
    bool fncConnectDatabase(const QString &prmPath, DbConnection &prmConnection);

    // Finds both databases and opens them in the program's order; sets
    // glbConnection, glbDbMode, glbIsServerDb, glbIsMySql and
    // glbLocalDocumentPath.
    Opened fncOpenDatabases();

    // A text of the opening in the user's language. The database that
    // holds the translations is not open yet when most of them show: until
    // the start-up's translator is made, the program's own texts answer in
    // the language of the user's setting.
    static QString say(const MainState &state, const QString &dutch, const QStringList &parameters = {});
    // The start-up's translator once it is made, else own set to the
    // language of the user's setting.
    static const clsTranslate *translatorOf(const MainState &state, clsTranslate &own);

private:
    QString say(const QString &dutch, const QStringList &parameters = {}) const
    {
        return translator()->GetText(dutch, parameters);
    }
    const clsTranslate *translator() const { return translatorOf(m_state, m_ownTranslator); }
    // The line that names the file a message is about.
    QString pathLine(const QString &path) const;
    bool openSharedFile(const QString &path, bool localOpen);
    Opened sharedStillFails(const QString &path, DbConnection &local);
    // A missing or empty shared file, made a new database when the person
    // agrees; a file that holds anything else is refused and left alone.
    Opened offerNewFile(const QString &path, bool missing);
    Opened refuseForeignFile(const QString &path);
    DbConnection openServer(DbError &error);
    // The server of the data source did not answer at all (not there, not
    // running): said in the person's language with where it was looked
    // for, instead of the engine's words alone. False for other failures.
    bool saidServerUnreachable(const DbError &error);

    MainState &m_state;
    PromptService &m_prompts;
    Seams m_seams;
    // The shared file as its state was looked at, open, until the opening
    // that follows takes it.
    struct CheckedFile {
        QString path;
        DbConnection connection;
    } m_checked;
    // The texts of the opening while the start-up has no translator yet.
    mutable clsTranslate m_ownTranslator;
    // The server password typed this session, so that it is asked once.
    QString m_serverPassword;
    bool m_serverPasswordAsked = false;
};
