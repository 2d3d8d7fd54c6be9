#pragma once

#include "DbConnection.h"

#include <QSqlError>
#include <QSqlField>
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
// costs more than the engine's reading itself. On a server it reads
// through the client library on the same session, where every column of
// the answer is a whole number, a text, bytes, a date or a moment (the
// driver makes a string of every text as it reads the row); a statement
// with another kind of column, and every other engine, reads through Qt's
// query class.
//
// A read holds the file's read lock until it has reached its last row or
// is finished: finish it before others are meant to write.
class RowReader {
public:
    // How a server's answer reaches the reader: held whole in the client
    // once the statement has run (the connection may run other statements
    // while it is read), or streamed as the server sends it (its rows are
    // read, or the reader finished, before the connection runs anything
    // else). The file database hands its rows over as they are read.
    enum class Answer { Held, Streamed };

    // The statement prepared on the connection; lastError() says why not.
    [[nodiscard]] static std::unique_ptr<RowReader> prepare(const DbConnection &connection, const QString &sql,
                                                            Answer answer = Answer::Held);
    // The statement on a file database's own interface, for the
    // connection to keep (DbConnection::keepReader); null on any other
    // connection, and where the driver reads its numbers otherwise.
    [[nodiscard]] static std::unique_ptr<RowReader> prepareKept(const DbConnection &connection, const QString &sql);
    virtual ~RowReader() = default;

    virtual bool isPrepared() const = 0;
    // Runs the statement with the values for its "?", in order; false, with
    // lastError(), when the engine refused it.
    virtual bool exec(const QVariantList &values) = 0;
    // Of a statement that ran.
    virtual int columnCount() const = 0;
    virtual QString columnName(int column) const = 0;
    // The column as the driver describes it (by default its name alone).
    virtual QSqlField field(int column) const;
    // Moves to the next row: false at the end, and when a row could not be
    // read (lastError() is then set).
    virtual bool next() = 0;
    virtual QVariant value(int column) const = 0;

    // A value of the current row as the engine hands it over, without a
    // copy of its own: text in the engine's encoding. What it points to
    // stays until the next call of raw() or next().
    struct Raw {
        enum class Kind : quint8 { Null, Integer, Real, Utf8, Utf16, Bytes, Other };
        Kind kind = Kind::Null;
        qint64 integer = 0;
        double real = 0;
        // Of Utf8 and Bytes: bytes; of Utf16: UTF-16 code units.
        const void *data = nullptr;
        qsizetype size = 0;
        // Of Other: the value as value() gives it.
        const QVariant *variant = nullptr;
    };
    // By default from value(); a null is Other, keeping its type.
    virtual Raw raw(int column) const;
    // value(column).toLongLong() where the value is a whole number the
    // engine handed over as one, whatever its width; false otherwise (and
    // by default), for the caller to ask value().
    virtual bool wholeNumber(int column, qint64 &number) const;

    // Lets go of the rows not read; the statement can run again.
    virtual void finish() = 0;
    // The last failure; none after a run that went well.
    virtual QSqlError lastError() const = 0;

    // The connection keeps the reader (DbConnection::keepReader): a reader
    // that holds a share of the connection lets go of it, which would keep
    // both for good, and fails as closed once the connection is gone.
    virtual void keptByConnection() {}

private:
    mutable QVariant m_held;
};
