#pragma once

#include "DbConnection.h"
#include "DbError.h"

#include <QList>
#include <QString>
#include <QVariantList>

#include <memory>

// A statement prepared once and run again and again, each time with the
// values of one row or of many: the form a copy of many rows writes with,
// its inserts and its look-ups of many keys at once, whose answer is a list
// of whole numbers. Values are bound, never pasted in, as a
// PreparedStatement binds them. On a server they are bound through its
// client library itself: Qt's query class files every bound value under a
// name it makes for it, which for a statement of thousands of values costs
// the client more than the server spends on it. Elsewhere it is a
// PreparedStatement.
class BatchStatement {
public:
    BatchStatement(const DbConnection &connection, const QString &sql);
    ~BatchStatement();
    BatchStatement(const BatchStatement &) = delete;
    BatchStatement &operator=(const BatchStatement &) = delete;

    // False when the engine refused the statement; lastError() says why.
    bool isPrepared() const;
    const DbError &lastError() const;
    // Runs the statement with the values for its "?" placeholders, in
    // order; false, with lastError(), when the engine refused it or a value
    // (a text that holds a NUL). With numbers given, the first column of
    // every row it answers, as whole numbers (an empty one as 0).
    bool exec(const QVariantList &values, QList<qint64> *numbers = nullptr);
    // The same run in two steps, for a statement that answers no rows:
    // start() hands the values to the server and returns while it carries
    // the statement out, so that the caller can make the next values ready
    // meanwhile; finish() waits for the end and says how it went, as exec()
    // would have. Until then the session can run nothing else: the caller
    // finishes before any other statement on the connection. Where the
    // engine or its client library cannot, start() runs it to its end.
    // False from start() only when the values were refused or the
    // statement could not be started (lastError() says why); a start while
    // one runs is refused.
    bool start(const QVariantList &values);
    bool finish();
    bool isRunning() const;
    qint64 rowsAffected() const;
    // The key the server numbered the row of the last run's insert with
    // (its autonumber); 0 when it tells none, and on the file database.
    qint64 lastInsertId() const;
    // The connection keeps the statement (DbConnection::keepWrite): the
    // statement lets go of its share of the connection, which would keep
    // both for good, and fails as closed once the connection is gone.
    void keptByConnection();

private:
    static DbError stillRunning();
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
