#pragma once

#include "DbConnection.h"

#include <QByteArray>
#include <QSqlError>
#include <QVariantList>

#include <mysql.h>

#include <memory>
#include <vector>

class RowReader;

// The server's own client library on the handle of Qt's driver: the same
// session, its unit of work and its character set. For the statements that
// read or write many values, where Qt's query class costs the client more
// than the server spends on them.
namespace mysqlclient {

// The open handle of a server connection; null for any other.
MYSQL *handle(const DbConnection &connection);

// As the query class tells a value to bind as empty: a null string, bytes
// or moment too.
bool boundAsNull(const QVariant &value);

// What the statement's failure at what ("Unable to execute statement")
// reads as through Qt's driver, with the server's own number.
QSqlError statementError(MYSQL_STMT *statement, const QString &what);

// The values of one run of a statement as the client library reads them,
// each bound as Qt's driver binds it: whole numbers and yes/no as numbers,
// reals as reals, moments as the server's own, bytes as a blob, anything
// else as its text. They stay until the next bind().
struct Values {
    std::vector<MYSQL_BIND> binds;
    std::vector<long long> numbers;
    std::vector<double> reals;
    std::vector<MYSQL_TIME> moments;
    std::vector<QByteArray> bytes;

    void bind(const QVariantList &values);
};

// Why the values cannot be bound to the prepared statement (a text that
// holds a NUL, or not as many values as it takes); empty when they can.
QString misfit(MYSQL_STMT *statement, const QVariantList &values);
// The count alone, for a caller that has refused its values already.
QString countMisfit(MYSQL_STMT *statement, qsizetype values);

// A reader of the statement on the client library's handle; null where the
// connection is no server's, or where a column of its answer is of a kind
// it does not read as Qt's driver does (the query class reads those). A
// streamed answer is read as the server sends it: its rows are read, or
// the reader finished, before the session runs anything else.
std::unique_ptr<RowReader> rowReader(const DbConnection &connection, const QString &sql, bool streamed);

} // namespace mysqlclient
