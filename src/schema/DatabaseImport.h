#pragma once

#include "DbConnection.h"
#include "DbError.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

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
// the target's way. Rows go in in units of work of a fraction of a second:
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

    // What the copy of one table did.
    struct TableResult {
        QString table;
        qint64 inserted = 0; // rows the target took
        qint64 present = 0;  // rows the probe found in the target already
        qint64 refused = 0;  // rows the target refused
        qint64 skipped = 0;  // rows that belong to the source alone
        // Why the first refused row was refused, in the target's words.
        DbError refusal;
        // The table could not be read or written at all.
        DbError failure;
    };

    struct Progress {
        QString table;
        qint64 done = 0;
        qint64 total = 0;
    };

    // Why a source cannot be imported: a Dutch text for the translator and
    // its parameters; empty when it can.
    struct Refusal {
        QString text;
        QStringList parameters;
        bool isRefused() const { return !text.isEmpty(); }
    };

    // The sixteen tables of the system's data, in the order they are
    // copied, with their probe keys and stable ids.
    static const QList<Table> &tables();
    // The oldest schema version whose rows carry stable ids.
    static QString oldestSource() { return QStringLiteral("1.0.6"); }

    DatabaseImport(const DbConnection &prmFrom, const DbConnection &prmTo);

    // Refuses a source that is not open, that is the target itself, or
    // whose schema is older than oldestSource().
    Refusal fncCheckSource() const;

    // Called when a table starts, between two units of work, and when the
    // table is done; no unit is open on either database meanwhile, so the
    // caller may let its window's events run.
    void setProgress(std::function<void(const Progress &)> prmProgress) { m_progress = std::move(prmProgress); }

    // The indexes the duplicate probes need on tables whose key columns
    // have none, made where missing: without them a probe reads the whole
    // table for every row. The first error, or none.
    DbError fncEnsureProbeIndexes();

    TableResult fncCopyTable(const Table &prmTable, Mode prmMode);

    // The whole import: every table in order, probing for rows already
    // there when prmCheck is set.
    QList<TableResult> fncImport(bool prmCheck);

    // How many rows one unit of work takes at most, and how long it lasts
    // at most before it is committed and the progress told (tests make
    // them small to stop a copy between two units).
    void setUnitLimits(qint64 prmRows, int prmMilliseconds)
    {
        m_unitRows = prmRows;
        m_unitMilliseconds = prmMilliseconds;
    }

    // How many keys of whole numbers one table's copy keeps in memory to
    // tell, without a probe, that a row is not there yet (0: every row is
    // probed). The rows copied are the same either way.
    void setKnownKeysLimit(qint64 prmKeys) { m_mostKnownKeys = prmKeys; }

private:
    DbError raiseAutonumber(const Table &table);

    DbConnection m_from;
    DbConnection m_to;
    std::function<void(const Progress &)> m_progress;
    qint64 m_unitRows = 20000;
    int m_unitMilliseconds = 100;
    qint64 m_mostKnownKeys = 2000000;
};
