/*
 * Reads and writes the rows of tblSettings with bound values, putting only the name of the key
 * column into the SQL text, as keyColumn finds it for the connection. The calls that answer true
 * or false leave their reason in m_error, while those that return a DbError do not touch it. A
 * pattern search keeps its recordset open in m_search: FindSetting starts it, FindNextSetting
 * steps through it, and a new search, a new connection or CloseObject ends it.
 */
#include "clsSettings.h"

#include "modData.h"

#include <QSqlDriver>

namespace {

// "%" is the only wildcard: "_" and the escape character itself are
// matched literally on every engine.
QString likePattern(const QString &pattern)
{
    QString escaped = pattern;
    // The escape character must be doubled first; done later, it would also double the "!" put
    // before each "_". "a_b!%" becomes "a_b!!%" and then "a!_b!!%", with the "%" left as a
    // wildcard.
    escaped.replace(QLatin1Char('!'), QLatin1String("!!"));
    escaped.replace(QLatin1Char('_'), QLatin1String("!_"));
    return escaped;
}

} // namespace

// The column name and an open search belong to the previous database, so both are dropped; the
// name is worked out again at the next statement that needs it.
void clsSettings::setDbConnection(const DbConnection &connection)
{
    m_connection = connection;
    m_keyColumn.clear();
    m_search.reset();
}

// A database at a version before the stable settings layout names the key
// column "Key"; the version row must still be readable and writable there.
QString clsSettings::keyColumn()
{
    if (!m_keyColumn.isEmpty())
        return m_keyColumn;
    // The connection knows the table's columns once it has read them: a
    // settings object made for each look-up then asks the engine nothing.
    bool skey = false;
    bool key = false;
    for (const DbConnection::ColumnInfo &column : m_connection.columnsOf(QStringLiteral("tblSettings"))) {
        skey = skey || column.name.compare(QLatin1String("SKey"), Qt::CaseInsensitive) == 0;
        key = key || column.name.compare(QLatin1String("Key"), Qt::CaseInsensitive) == 0;
    }
    // "Key" is taken only when it is there and "SKey" is not. With both columns, or with no column
    // information at all, the name is "SKey".
    if (!skey && key) {
        // KEY is a reserved word on several engines, so the name is quoted the way the driver does
        // it, with brackets when there is no driver.
        const QSqlDriver *driver = m_connection.database().driver();
        m_keyColumn = driver ? driver->escapeIdentifier(QStringLiteral("Key"), QSqlDriver::FieldName)
                             : QStringLiteral("[Key]");
    } else {
        m_keyColumn = QStringLiteral("SKey");
    }
    return m_keyColumn;
}

// Of several rows with the same section and key, the one with the lowest Id answers. When false is
// returned prmValue is left as it was, so a default the caller put there survives; lastError()
// then tells a failed query from a missing row.
bool clsSettings::GetSetting(const QString &prmSection, const QString &prmKey, QString &prmValue, bool)
{
    // Settings are read again and again with the same statement: a server
    // keeps it prepared.
    RecordsetPtr rs = modData::fncOpenRecordset(
        QStringLiteral("select Value from tblSettings where Section = ? and %1 = ? order by Id").arg(keyColumn()),
        ado::adCmdText, m_connection, {prmSection, prmKey}, Prepare::Kept);
    m_error = rs->lastError();
    if (!rs->isOpen() || rs->Eof())
        return false;
    prmValue = rs->Fields(0).Value().toString();
    return true;
}

bool clsSettings::FindSetting(const QString &prmSectionPattern, const QString &prmKey, QString &prmValue,
                              QString &prmFoundSection, QString &prmFoundKey, bool)
{
    const QString key = keyColumn();
    m_search = modData::fncOpenRecordset(
        QStringLiteral("select Value, Section, %1 from tblSettings where Section like ? escape '!' "
                       "and %1 like ? escape '!' order by Id")
            .arg(key),
        ado::adCmdText, m_connection, {likePattern(prmSectionPattern), likePattern(prmKey)});
    // The first match is already current once the query is open, so it is read without a move.
    m_error = m_search->lastError();
    return readCurrent(prmValue, prmFoundSection, prmFoundKey);
}

bool clsSettings::FindNextSetting(QString &prmValue, QString &prmFoundSection, QString &prmFoundKey)
{
    // The current row was handed out by the call before, so the step comes before the read. At the
    // end nothing moves, and further calls keep answering false.
    if (m_search && m_search->isOpen() && !m_search->Eof())
        m_search->MoveNext();
    return readCurrent(prmValue, prmFoundSection, prmFoundKey);
}

bool clsSettings::readCurrent(QString &value, QString &section, QString &key)
{
    // Without a current row only the value is cleared; section and key keep what the caller had in
    // them. The positions read below follow the column order of the select in FindSetting.
    if (!m_search || !m_search->isOpen() || m_search->Eof()) {
        value.clear();
        return false;
    }
    value = m_search->Fields(0).Value().toString();
    section = m_search->Fields(1).Value().toString();
    key = m_search->Fields(2).Value().toString();
    return true;
}

// Tries an update first and inserts only when no row was changed, so saving an existing key adds
// no second row. If the key is there more than once, each of its rows gets the new value.
bool clsSettings::SaveSetting(const QString &prmSection, const QString &prmKey, const QString &prmValue)
{
    const QString key = keyColumn();
    // A value is always text: an absent one is stored as the empty text.
    const QString value = prmValue.isNull() ? QStringLiteral("") : prmValue;
    qint64 changed = 0;
    m_error = dbExecute(m_connection,
                        QStringLiteral("update tblSettings set Value = ? where Section = ? and %1 = ?").arg(key),
                        {value, prmSection, prmKey}, &changed);
    // A failed update must not go on to the insert: its count of 0 would look like a missing key.
    if (m_error.isError())
        return false;
    if (changed > 0)
        return true;
    m_error = dbExecute(m_connection,
                        QStringLiteral("insert into tblSettings (Section, %1, Value) values (?, ?, ?)").arg(key),
                        {prmSection, prmKey, value});
    return !m_error.isError();
}

// Ends only the search, after which FindNextSetting answers false; the connection and the column
// name stay for further calls.
void clsSettings::CloseObject()
{
    m_search.reset();
}

bool clsSettings::DeleteSection(const QString &prmSection)
{
    m_error = dbExecute(m_connection, QStringLiteral("delete from tblSettings where Section = ?"), {prmSection});
    return !m_error.isError();
}

DbError clsSettings::sectionsStartingWith(const QString &prmPrefix, QStringList &prmSections)
{
    prmSections.clear();
    // An empty prefix has no last character to raise, so it is refused before back() is used on
    // it.
    if (prmPrefix.isEmpty())
        return DbError{ado::adErrIllegalOperation, QStringLiteral("A section prefix is empty."), {}};
    // Every such section lies between the prefix and the prefix whose last
    // character is the next one: a range the index answers, where a pattern
    // would have to escape what the prefix holds.
    QString before = prmPrefix;
    // For "Post" the upper bound is "Posu": "Post" itself and "Post/12" fall inside the range,
    // "Posu" outside it.
    before.back() = QChar(before.back().unicode() + 1);
    const RecordsetPtr rs = modData::fncOpenRecordset(
        QStringLiteral("select distinct Section from tblSettings where Section >= ? and Section < ? order by Section"),
        ado::adCmdText, m_connection, {prmPrefix, before});
    if (!rs->isOpen())
        return rs->lastError();
    for (; !rs->Eof(); rs->MoveNext())
        prmSections << rs->Fields(0).Value().toString().trimmed();
    return {};
}

DbError clsSettings::sectionRows(const QString &prmSection, QList<Row> &prmRows)
{
    prmRows.clear();
    const RecordsetPtr rs = modData::fncOpenRecordset(
        QStringLiteral("select Id, Section, %1, Value from tblSettings where Section = ? order by Id").arg(keyColumn()),
        ado::adCmdText, m_connection, {prmSection});
    if (!rs->isOpen())
        return rs->lastError();
    // Section and key lose their surrounding blanks, but the value is handed over exactly as
    // stored, since blanks there may be content.
    for (; !rs->Eof(); rs->MoveNext())
        prmRows << Row{rs->Fields(0).Value().toInt(), rs->Fields(1).Value().toString().trimmed(),
                       rs->Fields(2).Value().toString().trimmed(), rs->Fields(3).Value().toString()};
    return {};
}

// prmFound is false after a failed query too, so the returned error has to be looked at before
// "not found" is believed.
DbError clsSettings::hasSetting(const QString &prmSection, const QString &prmKey, bool &prmFound)
{
    prmFound = false;
    const RecordsetPtr rs = modData::fncOpenRecordset(
        QStringLiteral("select Id from tblSettings where Section = ? and %1 = ?").arg(keyColumn()), ado::adCmdText,
        m_connection, {prmSection, prmKey});
    if (!rs->isOpen())
        return rs->lastError();
    prmFound = !rs->Eof();
    return {};
}

// Unlike SaveSetting this inserts without trying an update, which is how one key can come to have
// several rows in a section.
DbError clsSettings::addSetting(const QString &prmSection, const QString &prmKey, const QString &prmValue)
{
    return dbExecute(m_connection,
                     QStringLiteral("insert into tblSettings (Section, %1, Value) values (?, ?, ?)").arg(keyColumn()),
                     {prmSection, prmKey, prmValue.isNull() ? QStringLiteral("") : prmValue});
}

// Section and value change in one statement, so no reader finds a row moved but still with its old
// value. The rows keep their Id, and with it their place in the order sectionRows gives. No error
// with prmMoved at 0 means that no row matched.
DbError clsSettings::moveSetting(const QString &prmSection, const QString &prmKey, const QString &prmToSection,
                                 const QString &prmValue, qint64 &prmMoved)
{
    prmMoved = 0;
    return dbExecute(m_connection,
                     QStringLiteral("update tblSettings set Section = ?, Value = ? where Section = ? and %1 = ?")
                         .arg(keyColumn()),
                     {prmToSection, prmValue.isNull() ? QStringLiteral("") : prmValue, prmSection, prmKey}, &prmMoved);
}

DbError clsSettings::deleteSetting(const QString &prmSection, const QString &prmKey, qint64 &prmRemoved)
{
    // Set before the statement runs, so the count does not keep a number from an earlier call;
    // removing a key that is not there gives 0 and no error.
    prmRemoved = 0;
    return dbExecute(m_connection,
                     QStringLiteral("delete from tblSettings where Section = ? and %1 = ?").arg(keyColumn()),
                     {prmSection, prmKey}, &prmRemoved);
}
