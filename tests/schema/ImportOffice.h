/*
 * Builds a known source database for import tests and works out what the target must look like
 * afterwards. make opens a file, brings its schema up to date and puts in the list from rows
 * through insert. A test takes a snapshot of source and target before the import, joins them with
 * expected and compares the result with a later snapshot through IMPORTOFFICE_COMPARE. These steps
 * share one form, a map from table name to the sorted row texts of rowsOf, and ownSetting reads
 * those texts by position. stateOf tells whether a database changed, and danglingReferences
 * whether its ids still lead to rows.
 */
#pragma once

#include "DatabaseImport.h"
#include "DbConnection.h"
#include "Recordset.h"
#include "SchemaFixture.h"
#include "modData.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMap>
#include <QStringList>
#include <QUuid>

#include <algorithm>

// A small office in a database of its own, to import from: a row or two in
// each of the sixteen tables, every stable id far above the autonumbers of
// a fresh database, the references between the tables made through them.
namespace importoffice {

// Every call gives a new value, in braces and upper case. Two calls of rows therefore differ in
// their identifiers, so what a database holds must be read back from it with snapshot, not taken
// from a second call.
inline QString guid()
{
    return QUuid::createUuid().toString().toUpper();
}

// Columns and values pair up by position and must be equally long, as insert makes one placeholder
// for each column. The table name is only pointed to, so it has to outlive the row, as a string
// literal does.
struct Row {
    const char *table;
    QStringList columns;
    QVariantList values;
};

// The ids link the rows: type 700 has its fields, its tab and the dossiers 750 and 751; dossier
// 750 has tab 801, which the key KLANT;TabId;801 of relation 951 names; relation 951 leads to tree
// 971, whose top item 1000 holds item 1001 for document 901. An id changed in one row must be
// changed in all that use it, or danglingReferences reports it.
inline QList<Row> rows()
{
    const auto c = [](std::initializer_list<const char *> names) {
        QStringList list;
        for (const char *name : names)
            list << QLatin1String(name);
        return list;
    };
    // A row may name fewer columns than another of its table; the columns left out are not in the
    // insert at all. Rows can also come before the ones they refer to, such as the fields of type
    // 700 before the type itself, so the list does not suit a schema that checks references at
    // each insert.
    return {
        {"tblSettings", c({"Section", "SKey", "Value"}), {"Storage", "DocumentPath", "\\\\server\\share\\docs\\"}},
        {"tblSettings", c({"Section", "SKey", "Value"}), {"Cabinet KLANT", "Color", "Red"}},
        {"tblSettings", c({"Section", "SKey", "Value"}), {"Unique", "Identifier", guid()}},
        {"tblCheckListFields", c({"TabType", "intOrder", "FieldDescription", "FieldType", "NumberToRecieve",
                                  "DescriptionsToCheck"}),
         {"KLANT^Brieven", 1, "Offerte", "string", 1, "Offerte\tAanbod"}},
        {"tblCheckListFields", c({"TabType", "intOrder", "FieldDescription", "FieldType", "NumberToRecieve"}),
         {"KLANT^Brieven", 2, "Contract", "string", 2}},
        {"tblCheckListRefFields", c({"TabRefId", "intOrder", "FieldDescription", "FieldType", "IsNeeded", "IsPresent",
                                     "CheckDate", "Checkuser", "CLGuid"}),
         {801, 1, "Offerte", "string", 1, 0, "20240101", "jan", guid()}},
        {"tblDocument", c({"ExternalId", "InsertedBy", "InsertDate", "InsertTime", "Description", "ReadOnly", "Type",
                           "DocId", "DocGuid"}),
         {"EX-1", "jan", 20240101, 930, "Offerte Jansen", 0, "pdf", 901, guid()}},
        {"tblDocument", c({"InsertedBy", "InsertDate", "InsertTime", "Description", "ReadOnly", "Type", "DocId",
                           "DocGuid"}),
         {"piet", 20240102, 1015, "Contract Jansen", 1, "tif", 902, guid()}},
        {"tblDossierDbRelation", c({"dbKey", "DbRelId", "DbRelGuid"}), {"KLANT;TabId;801", 951, guid()}},
        {"tblDossierFields", c({"DossierId", "intOrder", "FieldDescription", "FieldType", "IsExternal", "IsIndex",
                                "InDescription"}),
         {700, 1, "Klantnummer", "string", 1, 1, 1}},
        {"tblDossierFields", c({"DossierId", "intOrder", "FieldDescription", "FieldType", "IsExternal", "IsIndex",
                                "InDescription"}),
         {700, 2, "Naam", "string", 0, 1, 2}},
        {"tblDossierLinks", c({"DossierFrom", "DossierTo"}), {750, 751}},
        {"tblDossierReference", c({"DossierId", "DossierType", "Field1", "Value1", "Field2", "Value2", "Description",
                                   "Memo", "UseMemo", "RefId", "DossierIdText", "RefGuid"}),
         {12, 700, "Klantnummer", "12", "Naam", "Jansen", "12 Jansen", "Eerste regel\r\nTweede regel", 1, 750, "12",
          guid()}},
        {"tblDossierReference", c({"DossierId", "DossierType", "Field1", "Value1", "Field2", "Value2", "Description",
                                   "RefId", "DossierIdText", "RefGuid"}),
         {13, 700, "Klantnummer", "13", "Naam", "De Vries", "13 De Vries", 751, "13", guid()}},
        {"tblDossierRefTabs", c({"DossierReferenceId", "TabDescription", "TabType", "intOrder", "RefTabId",
                                 "TabChanged", "RefTabGuid"}),
         {750, "Brieven", "Brieven", 1, 801, "0", guid()}},
        {"tblDossierRelations", c({"DossierId", "Type", "DossierDescription", "TreeId", "RelId", "RelGuid"}),
         {951, "Tree", "Documenten van 12 Jansen", 971, 961, guid()}},
        {"tblDossierTabs", c({"DossierTypeId", "TabDescription", "TabType", "intOrder", "AutoCreate", "TabId",
                              "TabGuid"}),
         {700, "Brieven", "Brieven", 1, "yes", 720, guid()}},
        {"tblDossierTypes", c({"DossierType", "DossierDescription", "UseMemo", "TypeId", "ShowCabinet", "TypeGuid"}),
         {"KLANT", "Klanten", 1, 700, "BEHEER;jan", guid()}},
        {"tblScreens", c({"Description", "DossierType", "ApplicationName", "ScreenId", "ScreenGuid"}),
         {"Klantscherm", 700, "Boekhouding", 980, guid()}},
        {"tblScreenSettings", c({"ScreenId", "Class", "WindowText", "FieldNumber", "SearchTokens", "ScreenSettingsId",
                                 "ScreenSettingsGuid"}),
         {980, "Edit", "Klant:", 1, "1;2", 990, guid()}},
        {"tblTree", c({"Description", "NewEnabled", "DeleteEnabled", "UpdateEnabled", "TopItemId", "TreeId",
                       "TreeGuid"}),
         {"Documenten van 12 Jansen", 1, 1, 0, 1000, 971, guid()}},
        {"tblTreeItem", c({"Type", "ItemId", "ParentId", "Description", "TreeItemId", "TreeItemGuid"}),
         {"Tree", 0, 0, "Documenten van 12 Jansen", 1000, guid()}},
        {"tblTreeItem", c({"Type", "ItemId", "ParentId", "Description", "TreeItemId", "TreeItemGuid"}),
         {"Document", 901, 1000, "Offerte Jansen", 1001, guid()}},
    };
}

// Table and column names go into the statement as they stand, and only the values are bound, so
// the names must be fixed ones like those in rows. On failure the text in why starts with the
// table name; on success why is left untouched.
inline bool insert(const DbConnection &connection, const Row &row, QString *why)
{
    QStringList marks;
    for (qsizetype i = 0; i < row.columns.size(); ++i)
        marks << QStringLiteral("?");
    const DbError error =
        dbExecute(connection,
                  QStringLiteral("insert into %1 (%2) values (%3)")
                      .arg(QLatin1String(row.table), row.columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                  row.values);
    if (error.isError())
        *why = QStringLiteral("%1: %2").arg(QLatin1String(row.table), error.text());
    return !error.isError();
}

// The office in a new file database at the current schema.
inline DbConnection make(const QString &path, QString *why)
{
    // The schema has to come before the rows, as the tables do not exist in a new file. Any
    // failure gives a null connection with the reason in why, so callers test isNull before using
    // it; a file already made is not removed here.
    DbConnection connection = DbConnection::openSqlite(path, why, {.createIfMissing = true});
    if (connection.isNull() || !bringToCurrentSchema(connection, why))
        return {};
    for (const Row &row : rows()) {
        if (!insert(connection, row, why))
            return {};
    }
    return connection;
}

// Every row of a table, each as the text of its values but the first
// (the autonumber) in the order of the column names, sorted: what an import
// must carry over. The engines keep a table's columns in different orders.
inline QStringList rowsOf(const DbConnection &connection, const QString &table)
{
    QStringList texts;
    const RecordsetPtr rs = modData::fncOpenRecordset(QStringLiteral("select * from ") + table, ado::adCmdText, connection);
    QList<int> order;
    // Starts at 1 to leave out the autonumber, which may differ after an import. A recordset that
    // did not open gives no columns and no rows, the same result as an empty table.
    for (int i = 1; rs->isOpen() && i < rs->fieldCount(); ++i)
        order << i;
    // Sorts the column numbers, not the values, so each row is read in the same order. For
    // tblSettings this yields Section, SKey, Value, the order ownSetting counts on.
    std::sort(order.begin(), order.end(), [&rs](int a, int b) {
        return rs->Fields(a).Name().compare(rs->Fields(b).Name(), Qt::CaseInsensitive) < 0;
    });
    for (; rs->isOpen() && !rs->Eof(); rs->MoveNext()) {
        QStringList values;
        for (const int i : std::as_const(order)) {
            const QVariant value = rs->Fields(i).Value();
            // Null gets a text of its own, so that a value lost or turned into empty text in an
            // import shows up as a difference.
            values << (value.isNull() ? QStringLiteral("<null>") : value.toString());
        }
        texts << values.join(QLatin1Char('|'));
    }
    // The query asks for no order, so the rows are sorted here; without it two equal tables could
    // compare as different. Equal rows stay in the list, so their number counts too.
    texts.sort();
    return texts;
}

// The rows of the sixteen tables.
inline QMap<QString, QStringList> snapshot(const DbConnection &connection)
{
    // A table without rows still gets its key, so two snapshots have the same keys and the
    // comparison gets as far as the rows.
    QMap<QString, QStringList> all;
    for (const DatabaseImport::Table &table : DatabaseImport::tables())
        all.insert(table.name, rowsOf(connection, table.name));
    return all;
}

// Everything of a file database on disk (the file and its journal), or the
// rows and indexes of a server database: what a refused import must leave
// as it was.
inline QByteArray stateOf(const DbConnection &connection)
{
    // The result is only of use against another one from the same database, taken before: the two
    // engines hash different things.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (connection.engine() == DbEngine::Sqlite) {
        // The name ending goes in even when its file is missing, so the same bytes moving from one
        // file to another still change the result. The -shm file stays out, as SQLite may write to
        // it on mere reading.
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-journal")}) {
            QFile file(connection.databaseName() + suffix);
            hash.addData(suffix.toUtf8());
            if (file.open(QIODevice::ReadOnly))
                hash.addData(&file);
        }
        return hash.result();
    }
    // The rows come without their autonumbers, because rowsOf drops them, so a change in those
    // alone does not show here.
    const auto all = snapshot(connection);
    for (auto it = all.cbegin(); it != all.cend(); ++it)
        hash.addData((it.key() + it.value().join(QLatin1Char('\n'))).toUtf8());
    const auto indexes = actualIndexes(connection);
    for (auto it = indexes.cbegin(); it != indexes.cend(); ++it)
        hash.addData((it.key() + it.value()).toUtf8());
    return hash.result();
}

// Whether a settings row belongs to its database alone: its schema version,
// its identifier and its folders. The values stand in the order Section,
// SKey, Value.
inline bool ownSetting(const QString &row)
{
    // A bar inside the value only adds parts at the end, so section and key keep their places.
    // Storage|DocumentPath|... is the database's own, Cabinet KLANT|Color|Red is not.
    const QStringList values = row.split(QLatin1Char('|'));
    const QString section = values.value(0);
    const QString key = values.value(1);
    return (section == QLatin1String("Build") && key == QLatin1String("DbVersion"))
           || (section == QLatin1String("Unique") && key == QLatin1String("Identifier"))
           || (section == QLatin1String("Storage") && key == QLatin1String("DocumentPath"));
}

// What the target must hold after an import: what it held, and every row of
// the source but the source's own settings.
inline QMap<QString, QStringList> expected(const QMap<QString, QStringList> &target,
                                           const QMap<QString, QStringList> &source)
{
    // Starts from the target's rows and adds to them, never replacing one. A source row the target
    // already holds is expected twice, and ids such as DocId are part of the text, so they are
    // expected to arrive unchanged.
    QMap<QString, QStringList> all = target;
    for (auto it = source.cbegin(); it != source.cend(); ++it) {
        for (const QString &row : it.value()) {
            // Of the three settings rows in rows, the folder and the identifier are passed over
            // here and only the cabinet colour is expected in the target.
            if (it.key() == QLatin1String("tblSettings") && ownSetting(row))
                continue;
            all[it.key()] << row;
        }
        // The added rows stand at the end, while the comparison goes position by position against
        // lists that rowsOf has sorted.
        all[it.key()].sort();
    }
    return all;
}

// The references of the target's rows to rows that are not there, as
// "table.column id": what a row made later with that id would take over.
inline QStringList danglingReferences(const DbConnection &connection)
{
    struct Reference {
        const char *table;
        const char *column;
        const char *parent;
        const char *id;
    };
    // The column carries the alias c of the referring table, so that it cannot be mistaken for a
    // column of the parent, which is p in the query. abs drops the sign of DossierType: -700
    // counts as a reference to type 700.
    static const Reference references[] = {
        {"tblDossierFields", "c.DossierId", "tblDossierTypes", "TypeId"},
        {"tblDossierTabs", "c.DossierTypeId", "tblDossierTypes", "TypeId"},
        {"tblDossierReference", "abs(c.DossierType)", "tblDossierTypes", "TypeId"},
        {"tblScreens", "c.DossierType", "tblDossierTypes", "TypeId"},
        {"tblScreenSettings", "c.ScreenId", "tblScreens", "ScreenId"},
        {"tblDossierRefTabs", "c.DossierReferenceId", "tblDossierReference", "RefId"},
        {"tblDossierLinks", "c.DossierFrom", "tblDossierReference", "RefId"},
        {"tblDossierLinks", "c.DossierTo", "tblDossierReference", "RefId"},
        {"tblCheckListRefFields", "c.TabRefId", "tblDossierRefTabs", "RefTabId"},
        {"tblDossierRelations", "c.DossierId", "tblDossierDbRelation", "DbRelId"},
        {"tblDossierRelations", "c.TreeId", "tblTree", "TreeId"},
        {"tblTree", "c.TopItemId", "tblTreeItem", "TreeItemId"},
        {"tblTreeItem", "c.ParentId", "tblTreeItem", "TreeItemId"},
        {"tblTreeItem", "c.ItemId", "tblDocument", "DocId"},
    };
    QStringList dangling;
    // Null and 0 stand for no reference and are passed over, as with top item 1000, whose ParentId
    // and ItemId are both 0.
    for (const Reference &reference : references) {
        const RecordsetPtr rs = modData::fncOpenRecordset(
            QStringLiteral("select %2 from %1 c where %2 is not null and %2 <> 0 and not exists (select 1 from %3 p "
                           "where p.%4 = %2)")
                .arg(QLatin1String(reference.table), QLatin1String(reference.column), QLatin1String(reference.parent),
                     QLatin1String(reference.id)),
            ado::adCmdText, connection);
        if (!rs->isOpen() && !rs->Eof())
            dangling << QLatin1String(reference.table) + QStringLiteral(" unreadable");
        // The entry keeps the column as written in the table above, alias included, for example
        // tblDossierLinks.c.DossierTo 751.
        for (; rs->isOpen() && !rs->Eof(); rs->MoveNext())
            dangling << QLatin1String(reference.table) + QLatin1Char('.') + QLatin1String(reference.column) + QLatin1Char(' ')
                    + rs->Fields(0).Value().toString();
    }
    // The key of a tab's documents names the tab.
    const RecordsetPtr keys = modData::fncOpenRecordset(QStringLiteral("select dbKey from tblDossierDbRelation"),
                                                        ado::adCmdText, connection);
    // This reference sits inside a text, out of reach of the query above. KLANT;TabId;801 splits
    // into three parts and the third is looked up as RefTabId 801. Keys with fewer parts are
    // passed over; a third part that is no number becomes 0 and is looked up as that.
    for (; keys->isOpen() && !keys->Eof(); keys->MoveNext()) {
        const QStringList parts = keys->Fields(0).Value().toString().split(QLatin1Char(';'));
        if (parts.size() >= 3
            && scalar(connection, QStringLiteral("select count(*) from tblDossierRefTabs where RefTabId = ?"),
                      {parts.at(2).trimmed().toLongLong()})
                       .toInt()
                   == 0)
            dangling << QStringLiteral("tblDossierDbRelation.dbKey ") + parts.join(QLatin1Char(';'));
    }
    // Empty when every reference checked leads to a row. A missing parent is listed once for each
    // row that refers to it, not once for the parent.
    return dangling;
}

// Compares two snapshots table by table, so that a difference names its
// table and shows its rows in full.
#define IMPORTOFFICE_COMPARE(actual, wanted)                                                                          \
    do {                                                                                                               \
        const QMap<QString, QStringList> actualRows = (actual);                                                       \
        const QMap<QString, QStringList> wantedRows = (wanted);                                                       \
        QCOMPARE(actualRows.keys(), wantedRows.keys());                                                                \
        for (auto it = wantedRows.cbegin(); it != wantedRows.cend(); ++it) {                                          \
            const QStringList got = actualRows.value(it.key());                                                        \
            QVERIFY2(got == it.value(), qPrintable(it.key() + QLatin1String(":\n got:  ") +                          \
                                                   got.join(QLatin1String("\n       ")) +                             \
                                                   QLatin1String("\n want: ") +                                       \
                                                   it.value().join(QLatin1String("\n       "))));                     \
        }                                                                                                              \
    } while (false)

} // namespace importoffice
