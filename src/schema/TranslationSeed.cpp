#include "TranslationSeed.h"

#include <QFile>
#include <QLoggingCategory>
#include <QStringList>

static void initSchemaResources()
{
    Q_INIT_RESOURCE(schema_data);
}

namespace TranslationSeed {

namespace {

const QString kNull = QStringLiteral("\\N");

// The files escape TAB, line feed and backslash; an empty field is the
// empty text (never NULL, which is written \N).
QString unescape(const QString &field)
{
    QString out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QChar c = field.at(i);
        if (c == QLatin1Char('\\') && i + 1 < field.size()) {
            const QChar n = field.at(++i);
            out += n == QLatin1Char('t') ? QLatin1Char('\t') : n == QLatin1Char('n') ? QLatin1Char('\n') : n;
        } else {
            out += c;
        }
    }
    return out.isNull() ? QStringLiteral("") : out;
}

QVariant nullable(const QString &field)
{
    return field == kNull ? QVariant(QMetaType::fromType<QString>()) : QVariant(unescape(field));
}

QVector<QStringList> readTable(const QString &resource, int columns)
{
    initSchemaResources();
    QVector<QStringList> lines;
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly)) {
        qCritical("The translation data %s is missing from the program.", qPrintable(resource));
        return lines;
    }
    const QString text = QString::fromUtf8(file.readAll());
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() != columns) {
            qCritical("Malformed line in %s: %s", qPrintable(resource), qPrintable(line));
            continue;
        }
        lines << fields;
    }
    return lines;
}

} // namespace

const QVector<TranslationRow> &rows()
{
    static const QVector<TranslationRow> all = [] {
        QVector<TranslationRow> result;
        for (const QStringList &f : readTable(QStringLiteral(":/schema/translations.tsv"), 6)) {
            result.append({f[0], unescape(f[1]), unescape(f[2]), unescape(f[3]), nullable(f[4]), nullable(f[5])});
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
            result.append({unescape(f[0]), unescape(f[1])});
        return result;
    }();
    return all;
}

} // namespace TranslationSeed
