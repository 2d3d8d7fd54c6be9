#pragma once

#include "PreparedStatement.h"

#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <QVector>

#include <memory>

class ImportRowCopy;

// The copy of a large table of one file database into another by the
// engine itself: the source is attached to the target (read only), and a
// unit of work's rows go in in one statement that converts each value as
// the row copy does (through functions of the connection) and probes
// through the target's key index. It takes a table only when the plan asks
// no more of a row than its ids (no row of the table is refused for a row
// it belongs to); a unit holding a value those functions cannot convert so
// (or one the target refuses, or a key twice) goes row by row, through the
// row copy the table was set up by.
class ImportEngineCopy {
public:
    explicit ImportEngineCopy(ImportRowCopy &rows) : m_copy(rows) { }
    ~ImportEngineCopy();

    // True when the engine copied the table (the row copy's result says
    // how it went); false when the table is the row copy's to copy.
    bool fncCopy();

private:
    enum class Kind { Text, Number, YesNo };

    bool fncChoose();
    bool fncFillMaps();
    bool fncPrepare();
    QString engineValue(int column) const;
    bool heldNone(const QString &target) const;
    bool engineUnit(qint64 low, qint64 high, qint64 rows);
    void fncCopyUnits();
    void fncLetGoOfSource();

    ImportRowCopy &m_copy;
    QVector<Kind> m_kinds;
    // The temporary tables that hold the plan's ids, by column, and the ids
    // of other records and of rows the target holds.
    QHash<int, QString> m_mapTables;
    QString m_clashTable;
    QString m_heldTable;
    bool m_attached = false;
    std::unique_ptr<PreparedStatement> m_range;
    std::unique_ptr<PreparedStatement> m_insert;
    // With the probe: the insert without it, and whether a row of the unit
    // has its key in the target.
    std::unique_ptr<PreparedStatement> m_unprobed;
    std::unique_ptr<PreparedStatement> m_anyThere;
    std::unique_ptr<PreparedStatement> m_last;
    std::unique_ptr<PreparedStatement> m_doubled;
    std::unique_ptr<PreparedStatement> m_judged;
    QElapsedTimer m_unitClock;
    // How long the last unit worked before its commit.
    qint64 m_worked = 0;
};
