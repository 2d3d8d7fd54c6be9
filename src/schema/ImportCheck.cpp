#include "ImportCheck.h"

#include "ImportValues.h"
#include "PreparedStatement.h"
#include "SchemaCatalog.h"

#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QVersionNumber>

namespace ImportCheck {

namespace {

// Where two connections reach the same database.
QStringList whereabouts(const DbConnection &connection)
{
    if (connection.engine() == DbEngine::Sqlite) {
        const QFileInfo file(connection.originalFile());
        return {QStringLiteral("file"), file.exists() ? file.canonicalFilePath() : file.absoluteFilePath()};
    }
    if (connection.engine() == DbEngine::MySql) {
        PreparedStatement where(connection, QStringLiteral("SELECT @@hostname, @@port, @@datadir, DATABASE()"));
        if (where.exec() && where.next())
            return {QStringLiteral("server"), where.value(0).toString(), where.value(1).toString(),
                    where.value(2).toString(), where.value(3).toString().toLower()};
        return {};
    }
    return {QStringLiteral("other"), connection.databaseName()};
}

// Whether a column the catalogue adds at prmAdded is there at prmVersion.
bool existsAt(const QString &added, const QVersionNumber &version)
{
    return added == QLatin1String("base") || QVersionNumber::fromString(added) <= version;
}

// The import's tables that the source holds as something else than a
// plain table of its own (a view, a virtual table), by the names the
// import gives them; false when the source's catalogue cannot be read.
bool notPlainTables(const DbConnection &from, QStringList &others)
{
    QHash<QString, bool> plain;
    if (from.engine() == DbEngine::Sqlite) {
        PreparedStatement kinds(from, QStringLiteral("select name, type, sql from sqlite_master where type in "
                                                     "('table', 'view')"));
        if (!kinds.exec())
            return false;
        while (kinds.next()) {
            const bool virtualTable =
                kinds.value(2).toString().simplified().startsWith(QLatin1String("create virtual"), Qt::CaseInsensitive);
            plain.insert(kinds.value(0).toString().toLower(),
                         kinds.value(1).toString() == QLatin1String("table") && !virtualTable);
        }
        if (kinds.lastError().isError())
            return false;
    } else if (from.engine() == DbEngine::MySql) {
        PreparedStatement kinds(from, QStringLiteral("select TABLE_NAME, TABLE_TYPE from information_schema.TABLES "
                                                     "where TABLE_SCHEMA = DATABASE()"));
        if (!kinds.exec())
            return false;
        while (kinds.next())
            plain.insert(kinds.value(0).toString().toLower(), kinds.value(1).toString() == QLatin1String("BASE TABLE"));
        if (kinds.lastError().isError())
            return false;
    } else {
        return true;
    }
    for (const DatabaseImport::Table &table : DatabaseImport::tables()) {
        const auto found = plain.constFind(table.name.toLower());
        if (found != plain.cend() && !found.value())
            others << table.name;
    }
    return true;
}

// The columns of the import's tables that the engine computes or hides
// (generated columns, a server's invisible ones), by table and column, in
// lower case: a generated column's expression is the source's maker's and
// runs at every row read, and neither is a column of the program. False
// when the source's catalogue cannot be read.
bool computedColumns(const DbConnection &from, QMap<QString, QString> &computed)
{
    QString sql;
    if (from.engine() == DbEngine::Sqlite)
        // The table's own list of columns leaves these out; the extended
        // one holds them, marked.
        sql = QStringLiteral("select t.name, c.name from sqlite_master t, pragma_table_xinfo(t.name) c where t.type = "
                             "'table' and c.hidden <> 0");
    else if (from.engine() == DbEngine::MySql)
        sql = QStringLiteral("select TABLE_NAME, COLUMN_NAME from information_schema.COLUMNS where TABLE_SCHEMA = "
                             "DATABASE() and (EXTRA like '%VIRTUAL%' or EXTRA like '%STORED%' or EXTRA like "
                             "'%PERSISTENT%' or EXTRA like '%INVISIBLE%')");
    else
        return true;
    PreparedStatement columns(from, sql);
    if (!columns.exec())
        return false;
    while (columns.next()) {
        const QString table = columns.value(0).toString();
        const QString column = columns.value(1).toString();
        computed.insert(table.toLower() + QLatin1Char('.') + column.toLower(), table + QLatin1Char('.') + column);
    }
    return !columns.lastError().isError();
}

} // namespace

DatabaseImport::Refusal fncCheckSource(const DbConnection &prmFrom, const DbConnection &prmTo)
{
    if (prmFrom.isNull() || !prmFrom.isOpen() || prmTo.isNull() || !prmTo.isOpen())
        return {QStringLiteral("De opgegeven database bestaat niet of is niet toegankelijk."), {}};
    if (prmFrom == prmTo || (prmFrom.engine() == prmTo.engine() && whereabouts(prmFrom) == whereabouts(prmTo)))
        return {QStringLiteral("De gekozen database is de database waarmee u werkt; deze kan niet in zichzelf worden "
                               "geïmporteerd."),
                {}};
    // Before a row is read: what a view returns is what its maker wrote,
    // and it may never end.
    QStringList others;
    if (!notPlainTables(prmFrom, others))
        return {QStringLiteral("De gekozen database kan niet worden gelezen."), {}};
    if (!others.isEmpty())
        return {QStringLiteral("De gekozen database is geen database van dit programma: $%$ is geen tabel."),
                {others.join(QStringLiteral(", "))}};

    // The stable ids that keep the rows together came with 1.0.6: the rows
    // of an older database would lose their links. A newer program's
    // database may hold what this one cannot tell.
    const QString found = ImportValues::settingOf(prmFrom, QStringLiteral("Build"), QStringLiteral("DbVersion"));
    qsizetype suffix = 0;
    const QVersionNumber number = QVersionNumber::fromString(found, &suffix);
    if (found.isEmpty() || number.isNull() || suffix != found.size()
        || number < QVersionNumber::fromString(DatabaseImport::oldestSource())
        || number > QVersionNumber::fromString(SchemaCatalog::kCurrentVersion))
        return {QStringLiteral("De gekozen database heeft versie $%$; alleen databases van versie $%$ tot en met $%$ "
                               "kunnen worden geïmporteerd."),
                {found.isEmpty() ? QStringLiteral("?") : found, DatabaseImport::oldestSource(),
                 SchemaCatalog::kCurrentVersion}};

    // Every table and column the import reads must be there as the version
    // the source claims has them, and nothing the program does not know:
    // a file that only looks like a database of the program is refused
    // before a row of it reaches the target.
    QMap<QString, QString> computed;
    if (!computedColumns(prmFrom, computed))
        return {QStringLiteral("De gekozen database kan niet worden gelezen."), {}};
    QStringList missing;
    QStringList unknown;
    for (const DatabaseImport::Table &table : DatabaseImport::tables()) {
        const TableDef *known = SchemaCatalog::table(table.name);
        const QVector<DbConnection::ColumnInfo> columns = prmFrom.columnsOf(table.name);
        if (columns.isEmpty()) {
            missing << table.name;
            continue;
        }
        QSet<QString> held;
        for (const DbConnection::ColumnInfo &column : columns)
            held.insert(column.name.toLower());
        for (const ColumnDef &column : known->columns) {
            if (existsAt(column.added, number) && !held.contains(column.name.toLower()))
                missing << table.name + QLatin1Char('.') + column.name;
        }
        const QString prefix = table.name.toLower() + QLatin1Char('.');
        for (const DbConnection::ColumnInfo &column : columns) {
            if (!known->column(column.name) || computed.contains(prefix + column.name.toLower()))
                unknown << table.name + QLatin1Char('.') + column.name;
        }
        // The table's own list of columns leaves a generated one out: it
        // is unknown all the same.
        for (auto it = computed.cbegin(); it != computed.cend(); ++it) {
            if (it.key().startsWith(prefix) && !held.contains(it.key().mid(prefix.size())))
                unknown << it.value();
        }
    }
    if (!missing.isEmpty() || !unknown.isEmpty())
        return {QStringLiteral("De gekozen database is geen database van dit programma (versie $%$). Ontbreekt: $%$. "
                               "Onbekend: $%$."),
                {found, missing.isEmpty() ? QStringLiteral("-") : missing.join(QStringLiteral(", ")),
                 unknown.isEmpty() ? QStringLiteral("-") : unknown.join(QStringLiteral(", "))}};
    return {};
}

} // namespace ImportCheck
