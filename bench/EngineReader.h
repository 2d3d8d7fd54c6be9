#pragma once

#include "DbConnection.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>

// The engine's own reading of a statement, as a program written against the
// engine's client library would read it: the statement run on the
// connection's own handle, every value of every row fetched, without a
// query class between. The reference a benchmark compares the program's
// reading with.
namespace enginereader {

// The number of rows, or -1 with *why set. The values fill the statement's
// "?" in order (on the server as literals, as its text protocol takes them).
// With AsText each value is also made the text a grid shows it as (a
// number written out, a text taken from the engine's UTF-8): what any
// program that shows the rows does at least.
enum class Values { AsTheyCome, AsText };
qint64 readAll(const DbConnection &connection, const QString &sql, const QVariantList &values, QString *why,
               Values made = Values::AsTheyCome);

// A table of the file database source sent onto the server's database
// target the fastest plain way a copy from a file has: its rows read
// through the file database's client library, written to a file of
// tab-separated values in folder, and loaded by the server from it (LOAD
// DATA LOCAL INFILE, which the client library allows unless told
// otherwise). The rows sent, or -1 with *why set.
qint64 sendTable(const DbConnection &source, const QString &table, const QStringList &columns,
                 const DbConnection &target, const QString &folder, QString *why);

// A table of the server's database source copied into the file database
// target the fastest plain way: its rows read through the server's client
// library as they come and inserted through the file database's, one
// statement prepared once, in the unit of work the caller holds. The rows
// copied, or -1 with *why set.
qint64 copyTable(const DbConnection &source, const QString &table, const QStringList &columns,
                 const DbConnection &target, QString *why);

// A statement without rows, kept for many runs through the engine's client
// library: the least a write can cost. On the file database it is prepared
// once and run again with new values; on the server it goes as text with
// the values written in, one round trip a run, as many as a prepared
// statement's run takes.
class Writer {
public:
    Writer(const DbConnection &connection, const QString &sql);
    ~Writer();
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    // False with *why set when the engine refused it.
    bool run(const QVariantList &values, QString *why);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// A committed write the fastest durable plain way through the same client
// library: the yardstick of the program's writes. One row is one statement
// in autocommit, which each engine makes a unit of its own and commits as
// durably as a unit begun and committed apart, without the two statements
// (on the server the two round trips) around it. Many rows go in one unit,
// begun, written and committed: one commit for them all.
class CommittedWriter {
public:
    CommittedWriter(const DbConnection &connection, const QString &sql);
    bool run(const QVariantList &values, QString *why);
    bool runInOneUnit(const QList<QVariantList> &rows, QString *why);

private:
    Writer m_begin;
    Writer m_write;
    Writer m_commit;
};

} // namespace enginereader
