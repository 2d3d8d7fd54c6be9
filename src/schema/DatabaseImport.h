#pragma once

#include "DbConnection.h"
#include "DbError.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// Copies the rows of the system's tables from another database of the
// system (the source) into a database the program works on (the target):
// the import of a whole database, and the copy of the shared database into
// the local one. No windows: the caller shows the progress it is told and
// the results it gets back.
//
// The first column of every table (its autonumber key) is never copied;
// the target gives each row a new one, and the tables refer to each other
// through the stable ids, which are copied as they are. Afterwards the
// target's autonumber of a table stands above every stable id it holds, so
// that a row made later never takes an imported row's stable id.
//
// Values are bound, never pasted into a statement, and names are quoted
// the target's way; a value its column in the target does not take (text
// where a whole number goes, binary data, a NUL, a text too long) refuses
// its row, with the reason. The source is only read. Rows go in in units of work of a fraction of a second:
// a copy stopped at any moment leaves whole rows only, and a second run
// that probes for rows already there completes it without repeating one.
// Between two units, and only there, the progress function is called.
class DatabaseImport {
public:
    // How the rows of a table are copied.
    enum class Mode {
        Insert,  // every row
        Merge,   // only rows whose key columns the target does not hold yet
        Replace, // the target's rows removed first, then every row
    };

    struct Table {
        QString name;
        // The key columns of the duplicate probe, separated by ",".
        QString keys;
        // The column other tables refer to the row by; empty when none.
        QString stableId;
    };

    // Why a source cannot be imported, or a row copied: a Dutch text for the
    // translator and its parameters; empty when it can.
    struct Refusal {
        QString text;
        QStringList parameters;
        bool isRefused() const { return !text.isEmpty(); }
    };

    // What the copy of one table did.
    struct TableResult {
        QString table;
        qint64 inserted = 0; // rows the target took
        qint64 present = 0;  // rows the probe found in the target already
        qint64 refused = 0;  // rows refused for a value, or by the target
        qint64 skipped = 0;  // rows that belong to the source alone
        QStringList skippedIds;
        // Rows whose stable id the target gives another record: not copied,
        // since the rows that refer to them could not tell the two apart.
        qint64 clashed = 0;
        QStringList clashedIds;
        // Rows copied under a new stable id, theirs being another record's
        // in the target ("old > new").
        qint64 renumbered = 0;
        QStringList renumberedIds;
        // Every row so copied: its id in the source, and in the target.
        QHash<qint64, qint64> renumberedMap;
        // Why the first refused row was refused, in the target's words or,
        // for a value that does not fit, as the Dutch text.
        DbError refusal;
        // Why the first refused row was refused, as a text for the
        // translator.
        Refusal reason;
        // The first rows refused, each named by its key, with its reason.
        struct RefusedRow {
            QString name;
            Refusal reason;
        };
        QList<RefusedRow> refusedRows;
        // Rows not copied because they belong to, or refer to, a row that
        // does not come over (refused, or another record's number), named
        // by their keys.
        qint64 dependants = 0;
        QStringList dependantIds;
        // Records of another office that the target holds under their key
        // (a dossier of the same type and number) but not under their GUID:
        // merged into the target's, what belongs to them brought along.
        qint64 merged = 0;
        QStringList mergedIds;
        // The values of merged records that the target's record holds
        // otherwise, and keeps ("record: column value (here: value)").
        qint64 valuesKept = 0;
        QStringList valuesKeptIds;
        // The table could not be read or written at all.
        DbError failure;
    };

    struct Progress {
        QString table;
        qint64 done = 0;
        qint64 total = 0;
        // The table is read to make the plan, before anything is written.
        bool planning = false;
    };


    // The sixteen tables of the system's data, in the order they are
    // copied, with their probe keys and stable ids.
    static const QList<Table> &tables();
    // The oldest schema version whose rows carry stable ids.
    static QString oldestSource() { return QStringLiteral("1.0.6"); }

    DatabaseImport(const DbConnection &prmFrom, const DbConnection &prmTo);
    ~DatabaseImport();
    DatabaseImport(const DatabaseImport &) = delete;
    DatabaseImport &operator=(const DatabaseImport &) = delete;

    // Reads the source as one state from here until the import ends (this
    // object goes, or fncReleaseSource): whatever another program commits
    // to it meanwhile, the check, the plan and every table read the same
    // rows, so that no row comes over without what it refers to
    // (DbConnection::beginSnapshot). fncImport holds it itself. Nothing is
    // held on a source that is the target's own connection (the check
    // refuses it). The error when the source cannot be read so.
    //
    // A file source opened where it lies in the rollback journal's mode
    // (whose own programs could not commit while it is read) is read
    // through a private copy from here on, taken while they wait a moment.
    [[nodiscard]] DbError fncHoldSource();
    void fncReleaseSource();
    // Holds the source again after it was let go of (while the person was
    // asked, say): a private copy, which no one else writes, is the state
    // the check and the plan read; any other source is read anew, and
    // checked and planned again. The refusal, or none.
    Refusal fncHoldAgain();

    // Refuses a source that is not open, that is the target itself, whose
    // tables the import reads are not all plain tables (a view in one's
    // place), whose schema is older than oldestSource() or newer than this
    // program's, or that lacks a table or column the import reads at the
    // version it claims (or holds one the program does not know). Nothing
    // is written either way (ImportCheck).
    Refusal fncCheckSource() const;

    // The whole import's decisions, before anything is written (ImportPlan):
    // a dossier type, a type's tab, a dossier, a dossier's tab or the key of
    // a tab's documents whose GUID, or else whose key (the type's name, the
    // tab type, the dossier's number when it has one, the tab a documents'
    // key names) the target holds already is the target's row, and what
    // refers to it is given the target's id (a dossier so merged is named;
    // one whose key the target holds twice is refused); one whose id the
    // target gives another record gets a new id. A row of the other tables
    // whose GUID the target holds is not copied again; a document, tree,
    // tree item or relation whose stable id the target gives another record
    // (another GUID) gets a new id, and a row of the others is not copied,
    // and counted. A merged tab's first tree of documents is the target
    // tab's: its items come under the target's top item. A row with a value its column in the target does not take
    // is refused, and with it every row that belongs to it or refers to a
    // row that will not be in the target; so are the rows that share a
    // GUID within the source, and a dossier type one of whose fields, tabs
    // or screens is refused. A setting or checklist definition that names a
    // type by its name or id follows that type. Refuses when the source cannot
    // be read, or when a type of the same name has other fields in the two
    // databases: its dossiers would be read with the wrong fields.
    // fncImport makes it itself; a copy of single tables (the local copy)
    // that is not told to make it copies the ids as they are, and refuses
    // only the rows whose values do not fit.
    Refusal fncPlanKeys();

    // Once the plan is made: the documents that come over under a new id,
    // theirs being another record's in the target (their id in the source,
    // and in the target). A document's id names its file, which the import
    // does not copy: whoever brings the files names them by the new id.
    // Empty before the plan.
    QHash<qint64, qint64> fncRenumberedDocuments() const;

    // The source's document folder (Storage/DocumentPath), empty when it
    // names none: the import copies rows, never the files.
    QString fncSourceDocumentPath() const;

    // Called when a table starts, between two units of work, and when the
    // table is done; no unit is open on either database meanwhile, so the
    // caller may let its window's events run.
    void setProgress(std::function<void(const Progress &)> prmProgress);

    // The indexes the duplicate probes need on tables whose key columns
    // have none, made where missing: without them a probe reads the whole
    // table for every row. The first error, or none.
    [[nodiscard]] DbError fncEnsureProbeIndexes();

    [[nodiscard]] TableResult fncCopyTable(const Table &prmTable, Mode prmMode);

    // The whole import: the source checked and the plan made (nothing is
    // written when either refuses: the result is then empty), then every
    // table in order, probing for rows already there when prmCheck is set.
    [[nodiscard]] QList<TableResult> fncImport(bool prmCheck);

    // How many rows one unit of work takes at most, and how long it lasts
    // at most before it is committed and the progress told; a unit of the
    // engine's own copy works a few times that long, its commit costing
    // the same (tests make them small to stop a copy between two units).
    void setUnitLimits(qint64 prmRows, int prmMilliseconds);

    // How many keys of whole numbers one table's copy keeps in memory to
    // tell, without a probe, that a row is not there yet (0: every row is
    // probed). The rows copied are the same either way.
    void setKnownKeysLimit(qint64 prmKeys);

    // From how many rows on a table of one file database is copied into
    // another by the engine itself, a unit of work's rows in one statement
    // that converts each value as the copy row by row would (tests make it
    // small to compare the two). The rows, their values and the counts are
    // the same either way; a unit that the engine cannot copy whole (a value
    // it cannot convert so, a row the target refuses, a key twice) goes row
    // by row.
    void setEngineCopyFrom(qint64 prmRows);

    // The mark a whole import leaves in the target while it runs: a run that
    // was stopped (a killed program, a power cut) leaves the office
    // incomplete (rows without what they belong to or refer to) until the
    // import runs again with the probe, and the mark
    // lets the next import or start say so. Written before the first table
    // and removed after the last.
    [[nodiscard]] DbError fncMarkRunning();
    [[nodiscard]] DbError fncMarkFinished();
    // The source of an import that was stopped on prmTarget (as the mark
    // names it), or empty when none was.
    static QString fncInterruptedImport(const DbConnection &prmTarget);

    // How many rows of a table are named in the import's lines at most.
    static constexpr int kMostNamed = 10;

private:
    [[nodiscard]] DbError raiseAutonumber(const Table &table);

    // The databases, the progress and the units (ImportValues::Context);
    // held apart so that this header names none of the roads behind it.
    struct State;
    std::unique_ptr<State> m_state;
};
