/*
 * Builds two groups of indexes on tblDossierReference, each led by DossierType: a fixed pair on
 * the key columns, and one for each value column that is searched on. Both groups take the same
 * path: ensureIndexes asks once which names exist, ensureIndex adapts the column list to the
 * engine, and modProgramIndexes runs the statement. The search group first has to learn its
 * columns, which it works out from the order of the rows in tblDossierFields.
 */
#include "modKeyIndexes.h"

#include "Recordset.h"
#include "modProgramIndexes.h"

#include <algorithm>

namespace modKeyIndexes {

namespace {

struct KeyIndex {
    QString name;
    QString keyColumn;
};

const QVector<KeyIndex> &keyIndexes()
{
    static const QVector<KeyIndex> all{{QStringLiteral("axRefTypeKey"), QStringLiteral("DossierId")},
                                       {QStringLiteral("axRefTypeKeyText"), QStringLiteral("DossierIdText")}};
    return all;
}

constexpr qint32 kValueColumns = 30;

const QString kTable = QStringLiteral("tblDossierReference");

// Makes one index on tblDossierReference (DossierType, column) unless it
// exists. A text column of the server is indexed on its whole declared
// width, which it needs where the column is TEXT.
DbError ensureIndex(const DbConnection &connection, const QString &name, const QString &column,
                    const QSet<QString> &existing)
{
    // On MySQL this gives "DossierType, DossierIdText(100)"; every other column, and every other
    // engine, takes the bare column name.
    const QString columns = connection.engine() == DbEngine::MySql && column == QLatin1String("DossierIdText")
        ? QStringLiteral("DossierType, %1(100)").arg(column)
        : QStringLiteral("DossierType, %1").arg(column);
    return modProgramIndexes::fncEnsureIndex(connection, name, kTable, columns, existing);
}

DbError ensureIndexes(const DbConnection &connection, const QVector<KeyIndex> &indexes)
{
    DbError error;
    const QSet<QString> existing = modProgramIndexes::fncKnownIndexes(connection, kTable, error);
    if (error.isError())
        return error;
    for (const KeyIndex &index : indexes) {
        error = ensureIndex(connection, index.name, index.keyColumn, existing);
        // The first failure ends the run: indexes made before it stay, later ones are not tried
        // until the next call.
        if (error.isError())
            return error;
    }
    return {};
}

} // namespace

QStringList fncKeyIndexNames()
{
    QStringList names;
    for (const KeyIndex &index : keyIndexes())
        names << index.name;
    return names;
}

DbError fncEnsureKeyIndexes(const DbConnection &prmDbConnection)
{
    return ensureIndexes(prmDbConnection, keyIndexes());
}

QString fncSearchIndexName(qint32 prmValueNumber)
{
    return QStringLiteral("axRefTypeVal%1").arg(prmValueNumber);
}

QList<qint32> fncSearchFieldNumbers(const DbConnection &prmDbConnection, DbError *prmError)
{
    // A field's value column is its place among its type's fields, in the
    // order the type loads them.
    RecordsetPtr rs = Recordset::open(prmDbConnection,
                                      QStringLiteral("SELECT DossierId, IsIndex FROM tblDossierFields "
                                                     "ORDER BY DossierId, intOrder, Id"));
    if (prmError)
        *prmError = rs->lastError();
    // The count restarts whenever DossierId changes, so it depends on the rows of a type arriving
    // together; Id settles equal intOrder values. Rows (5, 0), (5, 1), (7, 1) get places 1, 2, 1,
    // which collects 2 and 1 and returns 1, 2.
    QList<qint32> numbers;
    QVariant type;
    qint32 place = 0;
    for (; rs->isOpen() && !rs->Eof(); rs->MoveNext()) {
        const QVariant owner = rs->Fields(0).Value();
        place = owner == type ? place + 1 : 1;
        type = owner;
        // Several types can mark the same place, and one index serves them all, so a number is
        // taken once.
        if (rs->Fields(1).Value().toString().trimmed() == QLatin1String("1") && place <= kValueColumns
            && !numbers.contains(place))
            numbers << place;
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

DbError fncEnsureSearchIndexes(const DbConnection &prmDbConnection, const QList<qint32> &prmValueNumbers)
{
    QList<qint32> numbers = prmValueNumbers;
    if (numbers.isEmpty()) {
        DbError error;
        numbers = fncSearchFieldNumbers(prmDbConnection, &error);
        if (error.isError())
            return error;
    }
    QVector<KeyIndex> indexes;
    for (const qint32 n : std::as_const(numbers)) {
        // Numbers outside 1 to 30 are dropped without an error; 7 becomes axRefTypeVal7 on Value7.
        if (n >= 1 && n <= kValueColumns)
            indexes.append({fncSearchIndexName(n), QStringLiteral("Value%1").arg(n)});
    }
    return ensureIndexes(prmDbConnection, indexes);
}

QSet<qint32> fncExistingSearchIndexes(const DbConnection &prmDbConnection, DbError *prmError)
{
    DbError error;
    const QSet<QString> names = modProgramIndexes::fncExistingIndexes(prmDbConnection, kTable, error);
    if (prmError)
        *prmError = error;
    QSet<qint32> numbers;
    for (qint32 n = 1; n <= kValueColumns; ++n) {
        // The names read are in lower case, so the name looked for must be too. After a failed
        // read the result is empty, just as when no index exists; only prmError tells the two
        // apart.
        if (names.contains(fncSearchIndexName(n).toLower()))
            numbers.insert(n);
    }
    return numbers;
}

} // namespace modKeyIndexes
