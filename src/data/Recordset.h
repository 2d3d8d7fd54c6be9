#pragma once

#include "DbConnection.h"
#include "DbError.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVector>

#include <memory>

// The numbers of the record-set world the program was written against: the
// callers switch on field types, test the state and read error numbers, so
// the values are kept as they are.
namespace ado {

enum CommandType : qint32 { adCmdText = 1, adCmdTable = 2, adCmdStoredProc = 4 };

enum ObjectState : qint32 { adStateClosed = 0, adStateOpen = 1 };

enum PositionEnum : qint32 { adPosUnknown = -1, adPosBOF = -2, adPosEOF = -3 };

enum DataType : qint32 {
    adEmpty = 0,
    adSmallInt = 2,
    adInteger = 3,
    adSingle = 4,
    adDouble = 5,
    adCurrency = 6,
    adDate = 7,
    adBoolean = 11,
    adDecimal = 14,
    adTinyInt = 16,
    adUnsignedTinyInt = 17,
    adUnsignedSmallInt = 18,
    adUnsignedInt = 19,
    adBigInt = 20,
    adUnsignedBigInt = 21,
    adBinary = 128,
    adChar = 129,
    adWChar = 130,
    adNumeric = 131,
    adVarNumeric = 139,
    adDBDate = 133,
    adDBTime = 134,
    adDBTimeStamp = 135,
    adVarChar = 200,
    adLongVarChar = 201,
    adVarWChar = 202,
    adLongVarWChar = 203,
    adVarBinary = 204,
    adLongVarBinary = 205,
};

bool isNumeric(DataType type);
bool isText(DataType type);

} // namespace ado

class Recordset;
using RecordsetPtr = std::shared_ptr<Recordset>;

// How a statement with bound values goes to the engine. Once: prepared for
// this run and let go. Kept: prepared the first time and kept on the
// connection for its next runs with new values (DbConnection::
// keptStatement), for the statements of work that is done again and again,
// such as making a new dossier: a server is then spared a prepare, a round
// trip of its own, on every run. Only for statements whose rows, if any,
// name their columns: a kept "select *" would keep the columns it was
// prepared with. A statement without values is never kept, nor a write
// outside a unit of work.
enum class Prepare { Once, Kept };

// One column of a record set, on the set's current row. A handle: it stays
// valid as long as the record set does, and follows its cursor.
class Field {
public:
    Field() = default;
    Field(Recordset *recordset, int column) : m_recordset(recordset), m_column(column) { }

    bool isValid() const { return m_recordset && m_column >= 0; }
    QString Name() const;
    ado::DataType Type() const;
    qint32 DefinedSize() const;
    // The value on the current row; a null QVariant when the value is null,
    // when there is no current row or when the field does not exist (the
    // record set's lastError() then says why).
    QVariant Value() const;
    bool isNull() const { return Value().isNull(); }
    bool setValue(const QVariant &value);

private:
    Recordset *m_recordset = nullptr;
    int m_column = -1;
};

// A client-side, static record set: every row of the result is fetched when
// it opens. A statement that yields rows gives an open set (EOF and BOF both
// set when nothing matched); a statement without rows, one the engine
// refused, or one whose rows could not all be fetched gives a closed set
// that keeps the engine's error.
//
// Yes/no columns (BIT, BOOLEAN) read as the number 1 or 0 on every engine
// and are written as 1 or 0. Text fields know the size their column
// declares (DefinedSize), on the file database too.
//
// Changes are written back one row at a time, found by the primary key of
// the set's table (which the set must hold), and only while the changed
// columns still hold the values read: otherwise the update fails with
// adErrRowChanged. A text longer than its column is refused before
// anything is written, and the row keeps its changes.
class Recordset {
public:
    // Runs sql with values bound to its "?" placeholders; the set is always
    // made, open or closed.
    static RecordsetPtr open(const DbConnection &connection, const QString &sql,
                             const QVariantList &values = {}, Prepare prepare = Prepare::Once);
    // A closed set holding an error, for callers that could not even start.
    static RecordsetPtr closedWithError(const DbError &error);

    Recordset(const Recordset &) = delete;
    Recordset &operator=(const Recordset &) = delete;
    ~Recordset();

    qint32 State() const { return m_open ? ado::adStateOpen : ado::adStateClosed; }
    bool isOpen() const { return m_open; }
    const DbError &lastError() const { return m_error; }
    QString Source() const { return m_sql; }
    qint64 RowsAffected() const { return m_rowsAffected; }
    DbConnection ActiveConnection() const { return m_connection; }

    bool Eof() const;
    bool Bof() const;
    qint32 RecordCount() const;
    qint32 AbsolutePosition() const;
    bool setAbsolutePosition(qint32 position);
    // A bookmark is only good for the set that gave it.
    qint32 Bookmark() const { return m_cursor; }
    bool setBookmark(qint32 bookmark);

    bool Move(qint32 count);
    bool MoveFirst();
    bool MoveLast();
    bool MoveNext();
    bool MovePrevious();

    int fieldCount() const { return m_columns.size(); }
    Field Fields(int index);
    Field Fields(const QString &name);
    int fieldIndex(const QString &name) const;

    // Sorts the rows in memory: "Field [ASC|DESC][, Field ...]"; texts
    // compare without case. An empty text restores the order read.
    bool setSort(const QString &sort);
    QString Sort() const { return m_sort; }

    bool AddNew();
    bool Update();
    bool CancelUpdate();
    bool Delete();
    // Runs the statement again and keeps the sort.
    bool Requery();
    void Close();

private:
    friend class Field;
    struct Column {
        QString name;
        // As the driver reports it: on MySQL the alias of the table.
        QString table;
        ado::DataType type = ado::adEmpty;
        QMetaType metaType;
        qint32 definedSize = 0;
    };
    // Where a changed row goes: the real table and the set's columns that
    // hold its key.
    struct WriteTarget {
        QString table;
        QVector<int> keyColumns;
    };
    struct Row {
        QVector<QVariant> values;
        QVector<QVariant> original;
        QVector<bool> changed;
        int order = 0;
        bool deleted = false;
        bool added = false;
    };

    Recordset() = default;
    void execute(const QString &sql, const QVariantList &values);
    bool fail(qint32 number, const QString &description);
    bool requireOpen();
    Row *currentRow();
    const Row *currentRow() const;
    bool hasPendingChange() const;
    QString realTable(const QString &reported) const;
    bool writeTarget(WriteTarget &target);
    bool checkSizes(const Row &row);
    bool writeRow(Row &row);
    bool runWrite(const QString &sql, const QVariantList &values, qint64 &rows, QVariant *newKey);
    void loadColumns(const class QSqlRecord &record);

    DbConnection m_connection;
    QString m_sql;
    QVariantList m_values;
    Prepare m_prepare = Prepare::Once;
    QVector<Column> m_columns;
    QList<Row> m_rows;
    // Index into m_rows; -1 before the first row (BOF), m_rows.size() past the
    // last (EOF).
    int m_cursor = -1;
    bool m_open = false;
    bool m_editing = false;
    // The current row was deleted; the cursor already stands on the next one.
    bool m_currentDeleted = false;
    qint64 m_rowsAffected = -1;
    QString m_sort;
    DbError m_error;
};

// Runs a statement that yields no rows on the connection, values bound to
// its "?" placeholders; the error, if any, comes back.
DbError dbExecute(const DbConnection &connection, const QString &sql,
                  const QVariantList &values = {}, qint64 *rowsAffected = nullptr,
                  Prepare prepare = Prepare::Once);

// Why no statement may bind these values (a text that holds a NUL
// character); none when any may.
DbError refusedValues(const QVariantList &values);

// For the test suite only: called with each statement's text just before it
// runs, so that a test can stop a program part-way through its work. The
// program itself never sets it.
using StatementHook = void (*)(const QString &sql);
void setStatementHook(StatementHook hook);
// Statements that run on a connection of their own (the file database's
// maintenance) pass the hook too.
void callStatementHook(const QString &sql);
