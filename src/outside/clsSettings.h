#pragma once

#include "DbConnection.h"
#include "Recordset.h"

#include <QList>
#include <QString>
#include <QStringList>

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

    // Rows kept in the store beside the settings themselves (what a
    // postbox holds), each section and key possibly there more than once.
    // These answer with the store's error, none when they did what was
    // asked.
    struct Row {
        qint32 id = 0;
        QString section;
        QString key;
        QString value;
    };
    // The sections whose names start with prmPrefix (as the database
    // compares them), each once, in order.
    [[nodiscard]] DbError sectionsStartingWith(const QString &prmPrefix, QStringList &prmSections);
    // The rows of one section, oldest first.
    [[nodiscard]] DbError sectionRows(const QString &prmSection, QList<Row> &prmRows);
    [[nodiscard]] DbError hasSetting(const QString &prmSection, const QString &prmKey, bool &prmFound);
    // A new row, whether or not the key is in the section already.
    [[nodiscard]] DbError addSetting(const QString &prmSection, const QString &prmKey, const QString &prmValue);
    // Moves the key's rows to another section with a new value; prmMoved
    // says how many there were.
    [[nodiscard]] DbError moveSetting(const QString &prmSection, const QString &prmKey, const QString &prmToSection,
                                      const QString &prmValue, qint64 &prmMoved);
    // Removes the key's rows; prmRemoved says how many there were.
    [[nodiscard]] DbError deleteSetting(const QString &prmSection, const QString &prmKey, qint64 &prmRemoved);

private:
    QString keyColumn();
    bool readCurrent(QString &value, QString &section, QString &key);

    DbConnection m_connection;
    QString m_keyColumn;
    RecordsetPtr m_search;
    DbError m_error;
};
