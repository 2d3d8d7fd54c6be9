#pragma once

#include "DbConnection.h"

#include <QSqlError>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>

// A read prepared once and run again with new values, its rows read forward
// as the engine hands them over, each value as Qt's query class gives it:
// an integer as a 64-bit number, a real as a double, text as a string, a
// blob as bytes, an empty value as a null string. Values are bound, never
// pasted in.
//
// On the file database it reads through the engine's own interface: Qt's
// driver asks the engine for every text as UTF-16, which the engine makes
// for it from the UTF-8 it stores, and copies each value into a row cache
// before handing out a copy of its own; for a search of many rows that
// costs more than the engine's reading itself. Elsewhere it reads through
// Qt's query class.
//
// A read holds the file's read lock until it has reached its last row or
// is finished: finish it before others are meant to write.
class RowReader {
public:
    // The statement prepared on the connection; lastError() says why not.
    [[nodiscard]] static std::unique_ptr<RowReader> prepare(const DbConnection &connection, const QString &sql);
    virtual ~RowReader() = default;

    virtual bool isPrepared() const = 0;
    // Runs the statement with the values for its "?", in order; false, with
    // lastError(), when the engine refused it.
    virtual bool exec(const QVariantList &values) = 0;
    // Of a statement that ran.
    virtual int columnCount() const = 0;
    virtual QString columnName(int column) const = 0;
    // Moves to the next row: false at the end, and when a row could not be
    // read (lastError() is then set).
    virtual bool next() = 0;
    virtual QVariant value(int column) const = 0;
    // Lets go of the rows not read; the statement can run again.
    virtual void finish() = 0;
    // The last failure; none after a run that went well.
    virtual QSqlError lastError() const = 0;
};
