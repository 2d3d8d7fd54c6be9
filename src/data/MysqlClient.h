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

// The functions of the client library that this program calls itself. The
// library is loaded when a server's handle is first asked for (Qt's driver
// for the server has loaded it by then), not at every start of a program
// that may only ever open a file database.
#define ARCHIVON_MYSQL_FUNCTIONS(X)                                                                                    \
    X(mysql_errno) X(mysql_error) X(mysql_fetch_fields) X(mysql_free_result) X(mysql_num_fields)                       \
    X(mysql_stmt_affected_rows) X(mysql_stmt_attr_set) X(mysql_stmt_bind_param) X(mysql_stmt_bind_result)              \
    X(mysql_stmt_close) X(mysql_stmt_errno) X(mysql_stmt_error) X(mysql_stmt_execute) X(mysql_stmt_fetch)              \
    X(mysql_stmt_fetch_column) X(mysql_stmt_field_count) X(mysql_stmt_free_result) X(mysql_stmt_init)                  \
    X(mysql_stmt_insert_id) X(mysql_stmt_param_count) X(mysql_stmt_prepare) X(mysql_stmt_result_metadata) X(mysql_stmt_store_result)

// Those with which a statement runs on the server while the client goes on
// with its own work; a library without them runs every statement to its
// end before the client goes on.
#define ARCHIVON_MYSQL_NONBLOCKING_FUNCTIONS(X)                                                                        \
    X(mysql_options) X(mysql_get_socket) X(mysql_get_timeout_value_ms) X(mysql_stmt_execute_start)                     \
    X(mysql_stmt_execute_cont)

struct Api {
#define ARCHIVON_MYSQL_POINTER(name) decltype(&::name) name = nullptr;
    ARCHIVON_MYSQL_FUNCTIONS(ARCHIVON_MYSQL_POINTER)
    ARCHIVON_MYSQL_NONBLOCKING_FUNCTIONS(ARCHIVON_MYSQL_POINTER)
#undef ARCHIVON_MYSQL_POINTER
    bool nonBlocking = false;
};

// The client library's functions once loaded; null where it cannot be
// (every caller then reads through Qt's driver).
const Api *loaded();
// Only where handle() gave a handle, so that the library is there.
inline const Api &api() { return *loaded(); }

// The open handle of a server connection; null for any other, and where
// the client library cannot be loaded.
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
