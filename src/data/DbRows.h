#pragma once

#include "DbConnection.h"
#include "DbError.h"

#include <QString>
#include <QVariantList>

#include <functional>

class QSqlQuery;

// Runs a read, values bound and the statement sent as a record set sends
// it (a connection the server dropped is made again), and hands each row to
// rowFn as the engine gives it over, without keeping the rows: the form for
// a read of many rows that are looked at once, where a record set would
// first copy every row. rowFn reads the row's values with value(i), as the
// engine gives them. The error, if any; the rows handed over before a row
// that could not be fetched are then no answer.
DbError dbReadRows(const DbConnection &connection, const QString &sql, const QVariantList &values,
                   const std::function<void(const QSqlQuery &row)> &rowFn);
