/*
 * Reads the two seed tables from resources compiled into the program and turns their fields into
 * typed rows. rows() and germanPairs() each read their file on the first call and keep the list
 * for the life of the program, so the references they return stay valid. rowsOfStep() picks from
 * rows() and keeps their order.
 */
#include "TranslationSeed.h"

#include "TextTable.h"

// Stands outside the namespace because Q_INIT_RESOURCE declares a function that has to be found at
// global scope.
static void initSchemaResources()
{
    Q_INIT_RESOURCE(schema_data);
}

namespace TranslationSeed {

namespace {

QVector<QStringList> readTable(const QString &resource, int columns)
{
    initSchemaResources();
    return TextTable::read(resource, columns);
}

} // namespace

const QVector<TranslationRow> &rows()
{
    static const QVector<TranslationRow> all = [] {
        QVector<TranslationRow> result;
        for (const QStringList &f : readTable(QStringLiteral(":/schema/translations.tsv"), 6)) {
            result.append({f[0], TextTable::unescape(f[1]), TextTable::unescape(f[2]), TextTable::unescape(f[3]),
                           TextTable::nullable(f[4]), TextTable::nullable(f[5])});
        }
        return result;
    }();
    return all;
}

QVector<TranslationRow> rowsOfStep(const QString &version)
{
    QVector<TranslationRow> result;
    for (const TranslationRow &row : rows()) {
        if (row.step == version)
            result.append(row);
    }
    return result;
}

const QVector<QPair<QString, QString>> &germanPairs()
{
    static const QVector<QPair<QString, QString>> all = [] {
        QVector<QPair<QString, QString>> result;
        for (const QStringList &f : readTable(QStringLiteral(":/schema/german_pairs.tsv"), 2))
            result.append({TextTable::unescape(f[0]), TextTable::unescape(f[1])});
        return result;
    }();
    return all;
}

} // namespace TranslationSeed
