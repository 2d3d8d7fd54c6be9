#pragma once

#include "AppContext.h"
#include "DatabaseImport.h"
#include "DbConnection.h"
#include "clsDossierToCopy.h"
#include "ctrlDossierForm.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class clsTranslate;
class clsUserAuth;

// The copy of the marked dossiers to the local database, without its
// window: first, one dossier per tick, the documents of every marked
// dossier go into the local document store (through one hidden dossier
// control, which opens the dossier as the user would and exports each
// tab); then the local database is brought up to date with the shared one.
//
// The window (frmProcessCopyToLocal) calls fncCopyDossiers(), then
// tmrProcess_Timer() on every tick of its timer while it answers true,
// shows lblText and the progress whenever it is told that they changed,
// and calls fncCancel() when the person confirms Esc or Annuleren.
//
// The database: a shared file database is copied as a whole by the
// database engine (the file is in use, so never byte by byte); a shared
// server database row by row through the import's table copier, every
// table merged or replaced as it always was. The local file database takes
// all of it in one unit of work: a copy that is stopped or fails half-way
// leaves it as it was, and a shared table that cannot be read leaves the
// local rows of that table as they were.
class LocalCopyRun {
public:
    // How the run ended.
    enum class End {
        Running,   // not yet ended
        Done,      // every dossier and the database copied
        Cancelled, // the person stopped it between two dossiers
        Failed,    // it ran to its end, but not everything was copied
        Refused,   // it could not start (the local database did not open)
    };

    // Opens the local database named prmDbName into prmConnection; why it
    // did not open otherwise.
    using LocalOpener = std::function<DbError(const QString &prmDbName, DbConnection &prmConnection)>;

    // The sixteen tables of the row copy in their order, with how each is
    // copied: a merged table keeps its local rows and takes only the shared
    // rows whose key it lacks; a replaced one ends with the shared rows.
    struct Table {
        DatabaseImport::Table table;
        DatabaseImport::Mode mode;
    };
    static const QList<Table> &tables();

    explicit LocalCopyRun(ctrlDossierForm::WindowFactory prmWindows);
    ~LocalCopyRun();

    // The connection to the shared database, the translator and the
    // rights the hidden control opens each dossier with.
    void setContext(const AppContext &prmContext);
    clsTranslate *Translate() const { return m_translate; }
    DbConnection dbConnection() const { return m_shared; }
    clsUserAuth *UserAuth() const { return m_userAuth; }
    void setDossiersToCopy(const QList<clsDossierToCopy> &prmDossiers) { m_dossiers = prmDossiers; }
    const QList<clsDossierToCopy> &DossiersToCopy() const { return m_dossiers; }
    // The data source name of the local database ("ArchivonLocalDb").
    void setDbName(const QString &prmDbName) { m_dbName = prmDbName; }
    QString DbName() const { return m_dbName; }
    // How the local database is opened; without one, the data source as
    // the program finds it (the INI file beside it, then the data sources).
    void setLocalOpener(LocalOpener prmOpener) { m_opener = std::move(prmOpener); }
    // Called whenever lblText or the progress changed; the window repaints
    // and lets its events run (a cancel is then taken in).
    void setChanged(std::function<void()> prmChanged) { m_changed = std::move(prmChanged); }
    // Lets a caller set up the table copier before the database step (the
    // tests stop it part-way through this).
    void setPrepare(std::function<void(DatabaseImport &)> prmPrepare) { m_prepare = std::move(prmPrepare); }

    // Filled by fncCopyDossiers: where the local database is, where the
    // shared one is, and the local document store's root.
    QString LocalDir() const { return m_localDir; }
    QString ServerDir() const { return m_serverDir; }
    QString DocPath() const { return m_docPath; }

    // Opens the local database, reads its document path and readies the
    // progress: 0; -1 when the copy cannot start (end() is then Refused and
    // failures() says why).
    [[nodiscard]] qint32 fncCopyDossiers();

    // One tick: copies the next dossier's documents, and after the last
    // one the database. True while another tick is wanted.
    bool tmrProcess_Timer();

    // Stops the run before the next dossier. Once the database step has
    // begun it runs to its end: a cancel then stops nothing.
    void fncCancel();

    End end() const { return m_end; }
    bool isCopyingDatabase() const { return m_copyingDatabase; }
    const QString &lblText() const { return m_label; }
    qint64 prgValue() const { return m_value; }
    qint64 prgMaximum() const { return m_maximum; }
    // One line per thing that was not copied: a dossier, a table (once,
    // however many of its rows were refused), the local database.
    const QStringList &failures() const { return m_failures; }
    // The message the window shows once at the end: what was not copied,
    // and where the local database was kept aside; empty when everything
    // was copied into a local database without work of its own, or the
    // person cancelled.
    QString fncSummary() const;
    // Where the local database was kept before the copy replaced it,
    // because it held work from away from the office; empty when it held
    // none.
    const QString &keptAside() const { return m_keptAside; }
    // What the table copier did, table by table.
    const QList<DatabaseImport::TableResult> &tableResults() const { return m_results; }

    // The hidden dossier control.
    ctrlDossierForm &control() { return *m_control; }

    // The copy of a shared file works in a folder beside the local file
    // prmLocalFile, named after it; one that a stopped copy left is removed
    // by the next copy, before it makes its own. Only a folder that a copy
    // made (see modDataBase::WorkFolder) and no copy still works in goes.
    static QString workPrefix(const QString &prmLocalFile);
    static void fncSweepWorkFolders(const QString &prmLocalFile);

private:
    QString text(const QString &dutch, const QStringList &parameters = {}) const;
    void changed();
    void copyDossier(const clsDossierToCopy &dossier);
    void copyDatabase();
    // False when the local database holds work made offline that could
    // not be kept aside: it must not be replaced then.
    [[nodiscard]] bool keepOfflineWork(const DbConnection &local);
    // Each failure of these is in failures() or the log; false when
    // something was not copied.
    [[nodiscard]] bool copyFile(const DbConnection &local);
    [[nodiscard]] bool copyTables(const DbConnection &local);
    DbError openLocal(DbConnection &local) const;
    void fail(const QString &line);

    std::unique_ptr<ctrlDossierForm> m_control;
    clsTranslate *m_translate = nullptr;
    clsUserAuth *m_userAuth = nullptr;
    DbConnection m_shared;
    QList<clsDossierToCopy> m_dossiers;
    QString m_dbName;
    LocalOpener m_opener;
    std::function<void()> m_changed;
    std::function<void(DatabaseImport &)> m_prepare;
    QString m_localDir;
    QString m_serverDir;
    QString m_docPath;
    QString m_label;
    qint64 m_value = 0;
    qint64 m_maximum = 0;
    bool m_prepared = false;
    bool m_cancelled = false;
    bool m_copyingDatabase = false;
    End m_end = End::Running;
    QStringList m_failures;
    QStringList m_notices;
    QString m_keptAside;
    QList<DatabaseImport::TableResult> m_results;
};
