#pragma once

#include "DbConnection.h"
#include "DbError.h"
#include "Recordset.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>

// A statement prepared once and run many times with new values, its rows
// read forward one at a time as the engine hands them over: the form for
// work over many rows (copying a database) that a record set, which holds
// every row at once, would make slow and large. Values are bound, never
// pasted in; yes/no columns read as 1 or 0 as in a record set. Outside a
// unit of work a session the server dropped is made again, and a read that
// met it runs once more, as for a record set.
class PreparedStatement {
public:
    PreparedStatement(const DbConnection &connection, const QString &sql);
    // Prepare::Kept: a read is kept prepared on the connection, as a kept
    // record set's statement is, and taken from there the next time: a
    // server is spared a prepare, a round trip of its own, on every run.
    // Only one such statement of a text may be in use at a time; it is
    // finished when this one goes.
    PreparedStatement(const DbConnection &connection, const QString &sql, Prepare prepare);
    ~PreparedStatement();
    PreparedStatement(const PreparedStatement &) = delete;
    PreparedStatement &operator=(const PreparedStatement &) = delete;

    // False when the engine refused the statement; lastError() says why.
    bool isPrepared() const;
    const DbError &lastError() const;
    // Runs the statement with the values for its "?" placeholders, in
    // order; false, with lastError(), when the engine refused it.
    bool exec(const QVariantList &values = {});
    // Of a statement without rows.
    qint64 rowsAffected() const;
    // Of a statement with rows, after exec.
    int fieldCount() const;
    QString fieldName(int index) const;
    ado::DataType fieldType(int index) const;
    // Moves to the next row: false at the end, and when a row could not be
    // fetched (lastError() is then set).
    bool next();
    QVariant value(int index) const;
    // value(index).toLongLong() and value(index).toString(), without the
    // variant in between where the engine's reader hands the value over as
    // it is: the form for reading thousands of rows.
    qint64 integer(int index) const;
    QString text(int index) const;
    // Lets the engine go of the rows not read.
    void finish();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
