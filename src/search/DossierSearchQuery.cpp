#include "DossierSearchQuery.h"

#include "DossierKey.h"

#include "modKeyIndexes.h"


#include <limits>

namespace {

const QString kIdColumn = QStringLiteral("tblDossierReference.Id");

// A bound pattern the file database does not plan by: one it takes for a
// range of an index is planned anew every time it is bound, also when the
// column is kept out of the index.
const QString kUnplannedPattern = QStringLiteral(" like (? || '')");

// Above every text that begins with prefix, compared as the file database
// compares its text columns (ASCII letters without case); false when no
// such bound is at hand.
bool aboveEvery(const QString &prefix, QString *bound)
{
    if (prefix.isEmpty())
        return false;
    QString folded = prefix;
    for (QChar &c : folded) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    }
    const char16_t last = folded.back().unicode();
    const char16_t next = char16_t(last + 1);
    if (last == 0xFFFF || QChar::isHighSurrogate(last) || QChar::isSurrogate(next)
        || (QChar::isLowSurrogate(last) && !QChar::isLowSurrogate(next)))
        return false;
    folded.back() = QChar(next);
    *bound = folded;
    return true;
}

} // namespace

void DossierSearchQuery::setTypeIds(const QList<qint32> &prmTypeIds)
{
    m_typeIds = prmTypeIds;
}

void DossierSearchQuery::setColumns(const QList<qint32> &prmValueNumbers)
{
    m_columns = prmValueNumbers;
    m_replacedBase = QString();
}

QString DossierSearchQuery::columnField(int prmColumn) const
{
    const qint32 n = columnValueNumber(prmColumn);
    return n > 0 ? QStringLiteral("Value%1").arg(n) : QString();
}

qint32 DossierSearchQuery::columnValueNumber(int prmColumn) const
{
    return prmColumn >= 1 && prmColumn <= m_columns.size() ? m_columns.at(prmColumn - 1) : 0;
}

QString DossierSearchQuery::typeRestriction() const
{
    if (m_typeIds.isEmpty())
        return QStringLiteral("1 = 0");
    if (m_typeIds.size() == 1)
        return QStringLiteral("tblDossierReference.DossierType = ?");
    QStringList marks;
    for (qsizetype i = 0; i < m_typeIds.size(); ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("tblDossierReference.DossierType IN (%1)").arg(marks.join(QLatin1Char(',')));
}

QString DossierSearchQuery::selectList() const
{
    QString list = QStringLiteral("tblDossierReference.RefId,");
    for (int k = 1; k <= columnCount(); ++k)
        list += columnField(k) + QLatin1Char(',');
    // The key orders rows with equal values and lets a page go on after
    // the last row of the one before.
    return list + kIdColumn;
}

QString DossierSearchQuery::baseStatement() const
{
    if (baseReplaced())
        return m_replacedBase;
    return QStringLiteral("Select ") + selectList() + QStringLiteral(" FROM tblDossierReference where ")
        + typeRestriction();
}

QVariantList DossierSearchQuery::baseValues() const
{
    QVariantList values;
    for (const qint32 id : m_typeIds)
        values << id;
    return values;
}

void DossierSearchQuery::setBaseStatement(const QString &prmSql)
{
    m_replacedBase = prmSql.isNull() ? QStringLiteral("") : prmSql;
}

QString DossierSearchQuery::likePattern(const QString &prmTyped, DbEngine prmEngine)
{
    QString pattern = prmTyped;
    // MySQL reads a backslash in a pattern as an escape; the user meant
    // the character.
    if (prmEngine == DbEngine::MySql)
        pattern.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    return pattern + QLatin1Char('%');
}

DossierSearchQuery::Condition DossierSearchQuery::condition(const QStringList &prmBoxTexts, bool prmExact,
                                                            bool prmShowAll) const
{
    Condition condition;
    for (int k = 1; k <= prmBoxTexts.size(); ++k) {
        QString text = prmBoxTexts.at(k - 1);
        const QString field = columnField(k);
        if (text.trimmed().isEmpty() || field.isEmpty())
            continue;
        if (m_keyValueNumber > 0 && columnValueNumber(k) == m_keyValueNumber && DossierKey::read(text).isNumber())
            text = DossierKey::shown(text);
        Clause clause;
        clause.column = k;
        if (prmExact) {
            clause.sql = QStringLiteral(" and ") + field + QStringLiteral(" = ?");
            clause.value = text;
            clause.values = {clause.value};
        } else {
            clause.sql = QStringLiteral(" and ") + field + QStringLiteral(" like ?");
            clause.value = likePattern(text, m_engine);
            clause.values = {clause.value};
            clause.beginsWith = true;
            const qsizetype percent = text.indexOf(QLatin1Char('%'));
            const qsizetype underscore = text.indexOf(QLatin1Char('_'));
            const qsizetype at = percent < 0 ? underscore : underscore < 0 ? percent : qMin(percent, underscore);
            clause.prefix = at < 0 ? text : text.left(at);
            // The file database turns "begins with" into a range of the
            // index only for the text it was planned with, and plans the
            // statement anew whenever a pattern is bound to it again. Given
            // as a range of bound values, the plan holds for every text; the
            // pattern, which the engine then no longer plans by, still
            // decides on the rows of the range alone.
            QString upper;
            if (m_engine == DbEngine::Sqlite && aboveEvery(clause.prefix, &upper)) {
                clause.sql = QStringLiteral(" and ") + field + QStringLiteral(" >= ? and ") + field
                    + QStringLiteral(" < ? and +") + field + kUnplannedPattern;
                clause.values = {clause.prefix, upper, clause.value};
            }
        }
        condition.clauses << clause;
    }
    if (condition.clauses.isEmpty() && prmShowAll && columnCount() >= 1) {
        // What "like '%'" lists: every value that is there.
        Clause all;
        all.column = 1;
        all.sql = QStringLiteral(" and ") + columnField(1) + QStringLiteral(" IS NOT NULL");
        condition.clauses << all;
    }
    for (const Clause &clause : std::as_const(condition.clauses)) {
        condition.sql += clause.sql;
        condition.values += clause.values;
        condition.columns.insert(clause.column);
    }
    condition.listsRows = !condition.columns.isEmpty() || prmShowAll;
    return condition;
}

DossierSearchQuery::Statement DossierSearchQuery::countStatement(const Condition &prmCondition, qint64 prmUpTo) const
{
    Statement statement;
    statement.values = baseValues() + prmCondition.values;
    // The bound is this program's own number, never typed text.
    const QString limit = prmUpTo > 0 ? QStringLiteral(" LIMIT %1").arg(prmUpTo) : QString();
    if (baseReplaced())
        statement.sql = QStringLiteral("SELECT COUNT(*) FROM (") + m_replacedBase + prmCondition.sql + limit
            + QStringLiteral(") q");
    else if (prmUpTo > 0)
        statement.sql = QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM tblDossierReference where ")
            + typeRestriction() + prmCondition.sql + limit + QStringLiteral(") q");
    else
        statement.sql = QStringLiteral("SELECT COUNT(*) FROM tblDossierReference where ") + typeRestriction()
            + prmCondition.sql;
    return statement;
}

QString DossierSearchQuery::fromClause(bool useIndexOf, int sortColumn) const
{
    QString from = QStringLiteral(" FROM tblDossierReference");
    const qint32 n = columnValueNumber(sortColumn);
    if (!useIndexOf || n <= 0)
        return from;
    const QString index = modKeyIndexes::fncSearchIndexName(n);
    switch (m_engine) {
    case DbEngine::Sqlite:
        return from + QStringLiteral(" INDEXED BY ") + index;
    case DbEngine::MySql:
        return from + QStringLiteral(" FORCE INDEX (") + index + QLatin1Char(')');
    default:
        return from + QStringLiteral(" WITH (INDEX(") + index + QStringLiteral("))");
    }
}

QString DossierSearchQuery::orderBy(const QString &field, bool descending) const
{
    const QString direction = descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
    QString order = QStringLiteral(" ORDER BY ");
    if (!field.isEmpty())
        order += field + direction + QStringLiteral(", ");
    return order + kIdColumn + direction;
}

DossierSearchQuery::Statement DossierSearchQuery::pageStatement(const Condition &prmCondition,
                                                                const Page &prmPage) const
{
    Statement statement;
    const QString field = columnField(prmPage.sortColumn);
    const bool down = prmPage.descending;
    QString keyset;
    QString sortField = field;
    QVariantList keysetValues;
    if (baseReplaced()) {
        const QString sorted = field.isEmpty() ? QStringLiteral("q.RefId") : QStringLiteral("q.") + field;
        statement.sql = QStringLiteral("SELECT * FROM (") + m_replacedBase + prmCondition.sql
            + QStringLiteral(") q ORDER BY ") + sorted + (down ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
        statement.values = baseValues() + prmCondition.values;
    } else {
        const QString after = down ? QStringLiteral(" < ?") : QStringLiteral(" > ?");
        if (field.isEmpty()) {
            // Sorted on the key alone: nothing is null.
            if (prmPage.keyset != Keyset::None) {
                keyset = QStringLiteral(" and ") + kIdColumn + after;
                keysetValues << prmPage.anchorId;
            }
        } else {
            switch (prmPage.keyset) {
            case Keyset::None:
                break;
            case Keyset::AfterValue:
                // The range of the column from the anchor on keeps to the
                // index; the anchor's equals are told apart by the key.
                // Where the rows are found through another index, the file
                // database must not take the anchor for the better range
                // (a unary plus keeps a column from an index there).
                keyset = QStringLiteral(" and %1 %2 ? and (%1 %3 ? or %4%5)")
                             .arg(prmPage.filtered && m_engine == DbEngine::Sqlite ? QLatin1Char('+') + field : field,
                                  down ? QStringLiteral("<=") : QStringLiteral(">="),
                                  down ? QStringLiteral("<") : QStringLiteral(">"), kIdColumn, after);
                keysetValues << prmPage.anchorValue << prmPage.anchorValue << prmPage.anchorId;
                break;
            case Keyset::AfterNull:
                keyset = QStringLiteral(" and ") + field + QStringLiteral(" IS NULL and ") + kIdColumn + after;
                keysetValues << prmPage.anchorId;
                sortField.clear();
                break;
            case Keyset::AllNulls:
                keyset = QStringLiteral(" and ") + field + QStringLiteral(" IS NULL");
                sortField.clear();
                break;
            case Keyset::AllValues:
                keyset = QStringLiteral(" and ") + field + QStringLiteral(" IS NOT NULL");
                break;
            }
        }
        QString conditionSql;
        QVariantList conditionValues;
        keysetCondition(prmCondition, prmPage, conditionSql, conditionValues);
        statement.sql = QStringLiteral("Select ") + selectList() + fromClause(prmPage.useSortIndex, prmPage.sortColumn)
            + QStringLiteral(" where ") + typeRestriction() + conditionSql + keyset + orderBy(sortField, down);
        statement.values = baseValues() + conditionValues + keysetValues;
    }
    if (m_engine == DbEngine::Sqlite || m_engine == DbEngine::MySql) {
        // No limit: the file database takes a negative one, the server
        // only a number.
        statement.sql += QStringLiteral(" LIMIT ? OFFSET ?");
        statement.values << (prmPage.limit < 0 && m_engine == DbEngine::MySql ? std::numeric_limits<qint64>::max()
                                                                                : prmPage.limit)
                         << prmPage.offset;
    } else {
        statement.sql += QStringLiteral(" OFFSET ? ROWS FETCH NEXT ? ROWS ONLY");
        statement.values << prmPage.offset << prmPage.limit;
    }
    return statement;
}

void DossierSearchQuery::keysetCondition(const Condition &condition, const Page &page, QString &sql,
                                         QVariantList &values) const
{
    sql = condition.sql;
    values = condition.values;
    if (m_engine != DbEngine::Sqlite || page.keyset != Keyset::AfterValue)
        return;
    // The file database takes one bound of a column's range from one
    // constraint only, and prefers that of "begins with" to the anchor:
    // every page would then read the range from its start. There "begins
    // with" on the sort column is left out of the range, and only its
    // other end is given.
    sql.clear();
    values.clear();
    for (const Clause &clause : condition.clauses) {
        if (clause.column == page.sortColumn && clause.beginsWith && !clause.prefix.isEmpty()) {
            const QString field = columnField(clause.column);
            sql += QStringLiteral(" and +") + field + kUnplannedPattern;
            values << clause.value;
            QString upper;
            if (page.descending) {
                sql += QStringLiteral(" and ") + field + QStringLiteral(" >= ?");
                values << clause.prefix;
            } else if (aboveEvery(clause.prefix, &upper)) {
                sql += QStringLiteral(" and ") + field + QStringLiteral(" < ?");
                values << upper;
            }
            continue;
        }
        sql += clause.sql;
        values += clause.values;
    }
}

DossierSearchQuery::Statement DossierSearchQuery::fullStatement(const Condition &prmCondition, int prmSortColumn,
                                                                bool prmDescending, bool prmFewRows) const
{
    Statement statement{baseStatement() + prmCondition.sql + orderBy(columnField(prmSortColumn), prmDescending),
                        baseValues() + prmCondition.values};
    // The grid's columns of 100 characters count 400 bytes each on the
    // server: past 1,024 bytes a row it sorts only the keys and reads every
    // row a second time afterwards, a third of the read of a few thousand
    // matches. For such a result the values go along with the keys; for
    // tens of thousands they would cost the sort more than they save, so
    // the session keeps the server's own choice.
    if (prmFewRows && m_engine == DbEngine::MySql)
        statement.sql = QStringLiteral("SET STATEMENT max_length_for_sort_data = 8192 FOR ") + statement.sql;
    return statement;
}

DossierSearchQuery::Statement DossierSearchQuery::keysStatement(const Condition &prmCondition, int prmSortColumn,
                                                                bool prmDescending, bool prmSortIndex) const
{
    const QString order = orderBy(columnField(prmSortColumn), prmDescending);
    if (!prmSortIndex || columnValueNumber(prmSortColumn) <= 0)
        return {QStringLiteral("Select ") + kIdColumn + QStringLiteral(" FROM tblDossierReference where ")
                    + typeRestriction() + prmCondition.sql + order,
                baseValues() + prmCondition.values};
    // "+ 0" keeps the server from turning the look-up into a join on the
    // key, which would read the row of every dossier of the type.
    return {QStringLiteral("Select ") + kIdColumn + fromClause(true, prmSortColumn) + QStringLiteral(" where ")
                + typeRestriction() + QStringLiteral(" and ") + kIdColumn
                + QStringLiteral(" IN (Select Id + 0 FROM tblDossierReference where ") + typeRestriction()
                + prmCondition.sql + QStringLiteral(")") + order,
            baseValues() + baseValues() + prmCondition.values};
}

DossierSearchQuery::Statement DossierSearchQuery::rowsStatement(const QList<qint64> &prmKeys) const
{
    QStringList numbers;
    numbers.reserve(prmKeys.size());
    for (const qint64 key : prmKeys)
        numbers << QString::number(key);
    return {QStringLiteral("Select ") + selectList() + QStringLiteral(" FROM tblDossierReference where ") + kIdColumn
                + QStringLiteral(" IN (") + numbers.join(QLatin1Char(',')) + QLatin1Char(')'),
            {}};
}
