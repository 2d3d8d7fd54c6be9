#pragma once

#include "DbConnection.h"
#include "Recordset.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

class PromptService;

// A record set on one table: name the table (and a where-clause and an
// order when wanted), open it, walk its rows, read and write fields as text,
// update and delete the current row, and insert rows by the new-row
// technique (SaveNewRow).
//
// GetField answers an invalid QVariant for "no value" (no set, no current
// row), the number 0 for a null number, and a text otherwise.
class clsTable {
public:
    clsTable() = default;
    ~clsTable();
    clsTable(const clsTable &) = delete;
    clsTable &operator=(const clsTable &) = delete;

    RecordsetPtr RecordSet() const { return lclRecordSet; }
    void setDbConnection(const DbConnection &vNewValue) { lclDbConnection = vNewValue; }
    // Where a failed write is said (a plain box with the description and
    // the number). Without one the failure is only kept in lastError(),
    // for the caller to report.
    void setPromptService(PromptService *prmPrompts) { lclPrompts = prmPrompts; }
    bool Connected() const { return lclConnected; }
    QString TableName() const { return lclTableName; }
    void setTableName(const QString &prmTableName) { lclTableName = prmTableName; }
    void setCriteria(const QString &strValue) { setCriteria(strValue, {}); }
    // A where-clause whose "?" placeholders take values: the form for any
    // value that comes from outside the program's own code.
    void setCriteria(const QString &strValue, const QVariantList &values);
    QString Criteria() const { return lclCriteria; }
    void setOrdering(const QString &strValue) { lclOrdering = strValue; }
    QString Ordering() const { return lclOrdering; }
    qint32 AbsolutePosition() const;
    void setAbsolutePosition(qint32 lPos);

    QVariant GetFieldLength(const QString &prmFieldName);
    QVariant GetField(const QString &prmFieldName);
    QVariant SetField(const QString &prmFieldName, QVariant &prmFieldValue);
    bool OpenDbConnection();
    void CloseDataSource();
    void ReQuery();
    qint32 RecordCount() const;
    bool Eof() const;
    bool Bof() const;
    void Move(qint32 lMoveCount);
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    bool SaveNewRow(const QString &prmIdField, const QString &prmUpdateField, qint32 &prmId,
                    const QString &prmNewIdField = {});
    bool SaveNewRow(const QString &prmIdField, const QString &prmUpdateField,
                    const QString &prmNewIdField = {});
    bool UpdateCurrentRow();
    bool DeleteCurrentRow();

    // Why the last member that answered no did so; isConflict() tells an
    // update refused because another user changed the row.
    const DbError &lastError() const { return lclError; }

private:
    bool onRow() const;
    bool keepError(const DbError &error);
    void report(const DbError &error);
    bool saveNewRow(const QString &prmIdField, const QString &prmUpdateField, qint32 *prmId,
                    const QString &prmNewIdField);

    QString lclTableName;
    DbConnection lclDbConnection;
    RecordsetPtr lclRecordSet;
    QString lclCriteria;
    QVariantList lclCriteriaValues;
    QString lclOrdering;
    bool lclConnected = false;
    DbError lclError;
    PromptService *lclPrompts = nullptr;
};
