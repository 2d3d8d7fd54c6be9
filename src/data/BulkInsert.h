#pragma once

#include "DbConnection.h"
#include "DbError.h"

#include <QString>
#include <QVariantList>

#include <memory>

// An insert prepared once and run again and again, each time with the
// values of one row or of many: the form a copy of many rows writes with.
// Values are bound, never pasted in, as a PreparedStatement binds them. On
// a server they are bound through its client library itself: Qt's query
// class files every bound value under a name it makes for it, which for a
// statement of thousands of values costs the client more than the server
// spends on the insert. Elsewhere it is a PreparedStatement.
class BulkInsert {
public:
    BulkInsert(const DbConnection &connection, const QString &sql);
    ~BulkInsert();
    BulkInsert(const BulkInsert &) = delete;
    BulkInsert &operator=(const BulkInsert &) = delete;

    // False when the engine refused the statement; lastError() says why.
    bool isPrepared() const;
    const DbError &lastError() const;
    // Runs the insert with the values for its "?" placeholders, in order;
    // false, with lastError(), when the engine refused it or a value (a
    // text that holds a NUL).
    bool exec(const QVariantList &values);
    qint64 rowsAffected() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
