#pragma once

#include "DbConnection.h"
#include "Recordset.h"

#include <QString>

// The shared settings store over tblSettings (Section, SKey, Value, all
// text). Sections and keys compare without case, as the database compares
// them. In a search pattern "%" stands for any run of characters and is the
// only wildcard, on every engine.
class clsSettings {
public:
    clsSettings() = default;
    clsSettings(const clsSettings &) = delete;
    clsSettings &operator=(const clsSettings &) = delete;

    void setDbConnection(const DbConnection &connection);

    // The option argument is accepted for the callers' sake and changes
    // nothing here.
    bool GetSetting(const QString &prmSection, const QString &prmKey, QString &prmValue, bool prmOption = true);
    bool FindSetting(const QString &prmSectionPattern, const QString &prmKey, QString &prmValue,
                     QString &prmFoundSection, QString &prmFoundKey, bool prmOption = true);
    bool FindNextSetting(QString &prmValue, QString &prmFoundSection, QString &prmFoundKey);
    bool SaveSetting(const QString &prmSection, const QString &prmKey, const QString &prmValue);
    void CloseObject();
    // Removes every row of one section; a section that is not there is no
    // failure.
    bool DeleteSection(const QString &prmSection);

    // Why the last call answered no when the store itself failed (as
    // opposed to "not found").
    const DbError &lastError() const { return m_error; }

private:
    QString keyColumn();
    bool readCurrent(QString &value, QString &section, QString &key);

    DbConnection m_connection;
    QString m_keyColumn;
    RecordsetPtr m_search;
    DbError m_error;
};
