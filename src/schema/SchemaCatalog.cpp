/*
 * Keeps one catalogue of the tables, columns and indexes, and turns it into the SQL that creates a
 * database, as a file or on SQL Server or MySQL. buildTables and buildIndexes fill the catalogue
 * once, on first use; after that tables(), table() and indexes() only read it. The file statements
 * take their types from the catalogue through fileColumn and fileCreateTable. The server tables
 * come partly from it and partly from fixed text, while the server's procedures and indexes are
 * fixed text altogether. A changed column may therefore need changing in several places here.
 */
#include "SchemaCatalog.h"

#include <QRegularExpression>

// Looks the columns up in order, the key included, and ignores case, so "INTORDER" finds intOrder.
// The pointer leads into this table's own vector: it holds as long as the table lives and its
// columns are not changed. An unknown name gives null, which the caller has to check.
const ColumnDef *TableDef::column(const QString &wanted) const
{
    for (const ColumnDef &c : columns) {
        if (c.name.compare(wanted, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

namespace SchemaCatalog {

namespace {

// Marks what belongs to the first layout of the file database. The rows of buildTables spell the
// same word as a plain literal, and inServerCreation and fileBaseStatements compare with it, so
// the spelling must stay the same in both.
const QString kBase = QStringLiteral("base");

// Describes one ordinary column by its type in the file, on SQL Server and on MySQL, and by the
// version that added it. An empty access means that the file type follows from the SQL Server
// type: "CHAR(255)" becomes VARCHAR(255) with fileSize 255. A given one wins, so "TEXT(50)" beside
// "CHAR(255)" limits the file's column to 50 characters while the server's takes 255.
ColumnDef col(const char *name, const char *access, const char *sqlServer, const char *mySql, const char *added)
{
    ColumnDef c;
    c.name = QLatin1String(name);
    c.sqlServerType = QLatin1String(sqlServer);
    c.mySqlType = QLatin1String(mySql);
    c.added = QLatin1String(added);
    // Base columns of the file database take the server type's file form.
    c.fileType = fileTypeFor(*access ? QLatin1String(access) : c.sqlServerType, &c.fileSize);
    return c;
}

// Describes a table's key column. Its file type is set directly, since fileTypeFor would read
// "INTEGER identity" as a plain INTEGER; only a type beginning with COUNTER gives the key type
// there. The two server types are descriptions: serverTableStatements writes the key's definition
// itself.
ColumnDef key(const char *name, const char *added)
{
    ColumnDef c;
    c.name = QLatin1String(name);
    c.fileType = kFileKey;
    c.sqlServerType = QStringLiteral("INTEGER identity");
    c.mySqlType = QStringLiteral("BIGINT auto-increment");
    c.added = QLatin1String(added);
    return c;
}

// Puts a table together. The key must be the first of the columns: fileBaseStatements and
// serverTableStatements skip the first place and write the key on their own, so an ordinary column
// there would be lost from the created table.
TableDef makeTable(const char *name, const char *pk, bool isBase, QVector<ColumnDef> columns)
{
    TableDef t;
    t.name = QLatin1String(name);
    t.pkName = QLatin1String(pk);
    t.isBase = isBase;
    t.columns = std::move(columns);
    return t;
}

// Fills the catalogue, one makeTable per table. In a col row the types stand in the order file,
// SQL Server, MySQL, followed by the version. The order of the columns is the order in which the
// CREATE statements write them. It runs while the static in tables() is being set up, so nothing
// called from here may ask for tables(), table() or indexes().
QVector<TableDef> buildTables()
{
    QVector<TableDef> all;
    // SKey is marked 1.0.6 although the table is a base one: the column was there before under the
    // name Key, and 1.0.6 is the step that renamed it. fileBaseStatements knows this case and
    // writes the former name.
    all << makeTable("tblSettings", "IdConstSetting", true,
                     {key("Id", "base"), col("Section", "", "CHAR(255)", "CHAR(255)", "base"),
                      col("SKey", "TEXT(255)", "CHAR(255)", "CHAR(255)", "1.0.6"),
                      col("Value", "", "CHAR(255)", "CHAR(255)", "base")});
    // A table that is not a base one is left out by fileBaseStatements. Its key carries the
    // version that brought the table, here 1.0.9.
    all << makeTable("tblTranslations", "IdTranslations", false,
                     {key("Id", "1.0.9"), col("strKey", "TEXT(255)", "CHAR(255)", "CHAR(255)", "1.0.9"),
                      col("NL", "TEXT(255)", "CHAR(255)", "CHAR(255)", "1.0.9"),
                      col("UK", "TEXT(255)", "CHAR(255)", "CHAR(255)", "1.0.9"),
                      col("GE", "TEXT(255)", "CHAR(255)", "CHAR(255)", "1.0.9"),
                      col("FR", "TEXT(255)", "CHAR(255)", "CHAR(255)", "1.0.9")});
    // TypeId stands beside the key Id as an id of its own. The procedure that adds a row on SQL
    // Server fills it with the new row's key, so both begin equal there, but they are separate
    // columns and must not be exchanged for each other.
    all << makeTable("tblDossierTypes", "IdConstTypes", true,
                     {key("Id", "base"), col("DossierType", "", "CHAR(255)", "CHAR(255)", "base"),
                      col("DossierDescription", "", "CHAR(255)", "CHAR(255)", "base"),
                      col("UseMemo", "", "INTEGER", "INTEGER", "base"),
                      col("TypeId", "LONG", "INTEGER", "BIGINT", "1.0.6"),
                      col("ShowCabinet", "MEMO", "NTEXT", "LONGTEXT", "1.0.8"),
                      col("CreateDossier", "MEMO", "NTEXT", "LONGTEXT", "1.0.8"),
                      col("OpenDossier", "MEMO", "NTEXT", "LONGTEXT", "1.0.8"),
                      col("TypeGuid", "TEXT(38)", "CHAR(38)", "TEXT(38)", "1.1.5")});
    // intOrder is here what SKey is in tblSettings: a base column under its later name. In the
    // first layout of the file it is written as Order.
    all << makeTable("tblDossierFields", "IdConstDosFields", true,
                     {key("Id", "base"), col("DossierId", "", "INTEGER", "INTEGER", "base"),
                      col("intOrder", "LONG", "INTEGER", "INTEGER", "1.0.6"),
                      col("FieldDescription", "", "CHAR(255)", "CHAR(255)", "base"),
                      col("FieldType", "", "CHAR(255)", "CHAR(255)", "base"),
                      col("IsExternal", "", "INTEGER", "INTEGER", "base"),
                      col("IsIndex", "", "INTEGER", "INTEGER", "base"),
                      col("InDescription", "", "INTEGER", "INTEGER", "base")});
    all << makeTable("tblDossierTabs", "IdConstTabs", false,
                     {key("Id", "1.0.1"), col("DossierTypeId", "LONG", "INTEGER", "INTEGER", "1.0.1"),
                      col("TabDescription", "TEXT(50)", "CHAR(255)", "CHAR(255)", "1.0.1"),
                      col("TabType", "TEXT(50)", "CHAR(255)", "CHAR(255)", "1.0.1"),
                      col("intOrder", "LONG", "INTEGER", "INTEGER", "1.0.6"),
                      col("AutoCreate", "TEXT(3)", "CHAR(255)", "CHAR(255)", "1.0.4"),
                      col("TabId", "LONG", "INTEGER", "BIGINT", "1.0.6"),
                      col("TabGuid", "TEXT(38)", "CHAR(38)", "TEXT(38)", "1.1.5")});
    {
        // The columns are gathered in a vector first because sixty of them are numbered. All of
        // Field1 to Field30 come before Value1 to Value30, the same order as in the statement
        // serverTableStatements writes by hand for this table.
        QVector<ColumnDef> columns{key("Id", "base"), col("DossierId", "", "INTEGER", "INTEGER", "base"),
                                   col("DossierType", "", "INTEGER", "INTEGER", "base")};
        // col takes its name as plain characters, so each column is made without a name and gets
        // the numbered one afterwards. Its types do not depend on the name: CHAR(50) gives a file
        // size of 50 for the fields, and CHAR(100) one of 100 for the values below.
        for (int n = 1; n <= 30; ++n) {
            ColumnDef c = col("", "", "CHAR(50)", "CHAR(50)", "base");
            c.name = QStringLiteral("Field%1").arg(n);
            columns << c;
        }
        for (int n = 1; n <= 30; ++n) {
            ColumnDef c = col("", "", "CHAR(100)", "CHAR(100)", "base");
            c.name = QStringLiteral("Value%1").arg(n);
            columns << c;
        }
        columns << col("ExternalField", "", "INTEGER", "INTEGER", "base")
                << col("Description", "", "CHAR(255)", "CHAR(255)", "base")
                << col("Memo", "", "NTEXT", "LONGTEXT", "base") << col("UseMemo", "", "INTEGER", "INTEGER", "base")
                << col("SaveSettings", "TEXT(50)", "CHAR(50)", "CHAR(50)", "1.0.2")
                << col("RefId", "LONG", "INTEGER", "BIGINT", "1.0.6")
                << col("DossierIdText", "TEXT(100)", "CHAR(100)", "TEXT(100)", "1.1.3")
                << col("RefGuid", "TEXT(38)", "CHAR(38)", "TEXT(38)", "1.1.5");
        all << makeTable("tblDossierReference", "IdConstRef", true, columns);
    }
    all << makeTable("tblDossierRefTabs", "IdConstRefTabs", false,
                     {key("Id", "1.0.1"), col("DossierReferenceId", "LONG", "INTEGER", "INTEGER", "1.0.1"),
                      col("TabDescription", "TEXT(50)", "CHAR(255)", "CHAR(255)", "1.0.1"),
                      col("TabType", "TEXT(50)", "CHAR(255)", "CHAR(255)", "1.0.1"),
                      col("intOrder", "LONG", "INTEGER", "INTEGER", "1.0.6"),
                      col("RefTabId", "LONG", "INTEGER", "BIGINT", "1.0.6"),
                      col("TabChanged", "TEXT(1)", "CHAR(1)", "TEXT(1)", "1.1.2"),
                      col("RefTabGuid", "TEXT(38)", "CHAR(38)", "TEXT(38)", "1.1.5")});
    all << makeTable("tblDossierLinks", "IdConstLinks", true,
                     {key("Id", "base"), col("DossierFrom", "", "INTEGER", "INTEGER", "base"),
                      col("DossierTo", "", "INTEGER", "INTEGER", "base")});
    all << makeTable("tblDossierRelations", "IdConstRel", true,
                     {key("Id", "base"), col("DossierId", "", "INTEGER", "INTEGER", "base"),
                      col("Type", "", "CHAR(255)", "CHAR(255)", "base"),
                      col("DossierDescription", "", "CHAR(255)", "CHAR(255)", "base"),
                      col("ChildDossierId", "", "INTEGER", "INTEGER", "base"),
                      col("ChildType", "", "CHAR(255)", "CHAR(255)", "base"),
                      col("TreeId", "", "INTEGER", "INTEGER", "base"),
                      col("RelId", "LONG", "INTEGER", "BIGINT", "1.0.6"),
                      col("RelGuid", "TEXT(38)", "CHAR(38)", "TEXT(38)", "1.1.5")});
    // The key of this table is called DossierId, not Id. Code that works on any table must
    // therefore ask for key().name and not write Id itself.
    all << makeTable("tblDossierDbRelation", "IdConstDbRel", true,
                     {key("DossierId", "base"), col("dbKey", "", "CHAR(255)", "CHAR(255)", "base"),
                      col("DbRelId", "LONG", "INTEGER", "BIGINT", "1.0.6"),
                      col("DbRelGuid", "TEXT(38)", "CHAR(38)", "TEXT(38)", "1.1.5")});
    all << makeTable("tblDocument", "IdConstDocument", true,
                     {key("Id", "base"), col("ExternalId", "", "CHAR(255)", "CHAR(255)", "base"),
                      col("InsertedBy", "", "CHAR(255)", "CHAR(255)", "base"),
                      col("InsertDate", "", "INTEGER", "INTEGER", "base"),
                      col("InsertTime", "", "INTEGER", "INTEGER", "base"),
                      col("Description", "", "CHAR(255)", "CHAR(255)", "base"),
                      col("ReadOnly", "", "BIT", "BIT", "base"), col("Type", "", "CHAR(255)", "CHAR(255)", "base"),
                      col("DocId", "LONG", "INTEGER", "BIGINT", "1.0.6"),
                      col("DocGuid", "TEXT(38)", "CHAR(38)", "TEXT(38)", "1.1.5")});
    all << makeTable("tblDocExtraInfo", "IdDocExtraInfo", false,
                     {key("Id", "1.1.8"), col("DocId", "LONG", "INTEGER", "INTEGER", "1.1.8"),
                      col("SendTo", "TEXT(255)", "CHAR(255)", "CHAR(255)", "1.1.8"),
                      col("SendFrom", "TEXT(255)", "CHAR(255)", "CHAR(255)", "1.1.8"),
                      col("SendOn", "TEXT(255)", "CHAR(255)", "CHAR(255)", "1.1.8"),
                      col("RecievedOn", "TEXT(255)", "CHAR(255)", "CHAR(255)", "1.1.8"),
                      col("NrOfAttatchements", "LONG", "INTEGER", "INTEGER", "1.1.8")});
    all << makeTable("tblTree", "IdConstTree", true,
                     {key("Id", "base"), col("Description", "", "CHAR(255)", "CHAR(255)", "base"),
                      col("NewEnabled", "", "BIT", "BIT", "base"), col("DeleteEnabled", "", "BIT", "BIT", "base"),
                      col("UpdateEnabled", "", "BIT", "BIT", "base"),
                      col("TopItemId", "", "INTEGER", "INTEGER", "base"),
                      col("TreeId", "LONG", "INTEGER", "BIGINT", "1.0.6"),
                      col("TreeGuid", "TEXT(38)", "CHAR(38)", "TEXT(38)", "1.1.5")});
    all << makeTable("tblTreeItem", "IdConstItem", true,
                     {key("Id", "base"), col("Type", "", "CHAR(255)", "CHAR(255)", "base"),
                      col("ItemId", "", "INTEGER", "INTEGER", "base"), col("ParentId", "", "INTEGER", "INTEGER", "base"),
                      col("Description", "", "CHAR(255)", "CHAR(255)", "base"),
                      col("TreeItemId", "LONG", "INTEGER", "BIGINT", "1.0.6"),
                      col("TreeItemGuid", "TEXT(38)", "CHAR(38)", "TEXT(38)", "1.1.5")});
    all << makeTable("tblCheckListFields", "IdConst", false,
                     {key("Id", "1.0.3"), col("TabType", "TEXT(50)", "CHAR(255)", "CHAR(255)", "1.0.3"),
                      col("intOrder", "LONG", "INTEGER", "INTEGER", "1.0.6"),
                      col("FieldDescription", "TEXT(255)", "CHAR(255)", "CHAR(255)", "1.0.3"),
                      col("FieldType", "TEXT(50)", "CHAR(255)", "CHAR(255)", "1.0.3"),
                      col("NumberToRecieve", "LONG", "INTEGER", "INTEGER", "1.0.3"),
                      col("DescriptionsToCheck", "TEXT(255)", "CHAR(255)", "CHAR(255)", "1.0.3")});
    all << makeTable("tblCheckListRefFields", "IdConstFields", false,
                     {key("Id", "1.0.3"), col("TabRefId", "LONG", "INTEGER", "INTEGER", "1.0.3"),
                      col("intOrder", "LONG", "INTEGER", "INTEGER", "1.0.6"),
                      col("FieldDescription", "TEXT(255)", "CHAR(255)", "CHAR(255)", "1.0.3"),
                      col("FieldType", "TEXT(50)", "CHAR(255)", "CHAR(255)", "1.0.3"),
                      col("IsNeeded", "LONG", "INTEGER", "INTEGER", "1.0.3"),
                      col("IsPresent", "LONG", "INTEGER", "INTEGER", "1.0.3"),
                      col("CheckDate", "TEXT(50)", "CHAR(255)", "CHAR(255)", "1.0.3"),
                      col("Checkuser", "TEXT(50)", "CHAR(255)", "CHAR(255)", "1.0.3"),
                      col("DescriptionsToCheck", "TEXT(255)", "CHAR(255)", "CHAR(255)", "1.0.3"),
                      col("CLGuid", "TEXT(38)", "CHAR(38)", "TEXT(38)", "1.1.6")});
    all << makeTable("tblScreens", "IdConstScreens", false,
                     {key("Id", "1.0.5"), col("Description", "TEXT(255)", "CHAR(255)", "CHAR(255)", "1.0.5"),
                      col("DossierType", "LONG", "INTEGER", "INTEGER", "1.0.5"),
                      col("ApplicationName", "TEXT(255)", "CHAR(255)", "CHAR(255)", "1.0.5"),
                      col("ScreenId", "LONG", "INTEGER", "BIGINT", "1.0.6"),
                      col("ScreenGuid", "TEXT(38)", "CHAR(38)", "TEXT(38)", "1.1.5")});
    all << makeTable("tblScreenSettings", "IdConstScreenSet", false,
                     {key("Id", "1.0.5"), col("ScreenId", "LONG", "INTEGER", "INTEGER", "1.0.5"),
                      col("Class", "TEXT(255)", "CHAR(255)", "CHAR(255)", "1.0.5"),
                      col("WindowText", "TEXT(255)", "CHAR(255)", "CHAR(255)", "1.0.5"),
                      col("FieldNumber", "LONG", "INTEGER", "INTEGER", "1.0.5"),
                      col("SearchTokens", "TEXT(50)", "CHAR(255)", "CHAR(255)", "1.0.5"),
                      col("ScreenSettingsId", "LONG", "INTEGER", "BIGINT", "1.0.6"),
                      col("ScreenSettingsGuid", "TEXT(38)", "CHAR(38)", "TEXT(38)", "1.1.5")});
    // Pairs of table name and primary key name, for tables that have the same four columns. The
    // ending UpLink matters: buildIndexes finds these tables by it, with case, and gives each its
    // index.
    static const char *const uplinks[][2] = {
        {"tblCheckListRefFieldsUpLink", "idCheckListRefFieldsUpLink"},
        {"tblDocumentUpLink", "IdDocumentFieldsUpLink"},
        {"tblDossierDbRelationUpLink", "IdDossierDbRelationUpLink"},
        {"tblDossierReferenceUpLink", "IdDossierReferenceUpLink"},
        {"tblDossierRefTabsUpLink", "IdDossierRefTabsUpLink"},
        {"tblDossierRelationsUpLink", "IdDossierRelationsUpLink"},
        {"tblTreeUpLink", "IdTreeUpLink"},
        {"tblTreeItemUpLink", "IdTreeItemUpLink"},
    };
    for (const auto &uplink : uplinks) {
        all << makeTable(uplink[0], uplink[1], false,
                         {key("Id", "1.1.3"), col("RefGuid", "TEXT(38)", "CHAR(38)", "CHAR(38)", "1.1.3"),
                          col("RefId", "INTEGER", "INTEGER", "INTEGER", "1.1.3"),
                          col("ServerRefId", "INTEGER", "INTEGER", "INTEGER", "1.1.3")});
    }
    return all;
}

// Lists the indexes as name, table and columns. The names of tables and columns are plain texts
// that nothing here checks against the catalogue, so renaming a column in buildTables means
// renaming it here too.
QVector<IndexDef> buildIndexes()
{
    QVector<IndexDef> all;
    auto add = [&all](const QString &name, const QString &table, const QStringList &columns) {
        all.append({name, table, columns});
    };
    add(QStringLiteral("indDocId"), QStringLiteral("tblDocument"), {QStringLiteral("DocId")});
    add(QStringLiteral("indDbRelId"), QStringLiteral("tblDossierDbRelation"), {QStringLiteral("DbRelId")});
    add(QStringLiteral("indRefId"), QStringLiteral("tblDossierReference"), {QStringLiteral("RefId")});
    for (int n = 1; n <= 9; ++n)
        add(QStringLiteral("indRefVal%1").arg(n), QStringLiteral("tblDossierReference"), {QStringLiteral("Value%1").arg(n)});
    add(QStringLiteral("indRefTabId"), QStringLiteral("tblDossierRefTabs"), {QStringLiteral("RefTabId")});
    add(QStringLiteral("indRelId"), QStringLiteral("tblDossierRelations"), {QStringLiteral("RelId")});
    add(QStringLiteral("indTabId"), QStringLiteral("tblDossierTabs"), {QStringLiteral("TabId")});
    add(QStringLiteral("indTypeId"), QStringLiteral("tblDossierTypes"), {QStringLiteral("TypeId")});
    add(QStringLiteral("indScreenId"), QStringLiteral("tblScreens"), {QStringLiteral("ScreenId")});
    add(QStringLiteral("indScreenSettingsId"), QStringLiteral("tblScreenSettings"), {QStringLiteral("ScreenSettingsId")});
    add(QStringLiteral("indSectionKey"), QStringLiteral("tblSettings"), {QStringLiteral("Section"), QStringLiteral("SKey")});
    add(QStringLiteral("indTreeId"), QStringLiteral("tblTree"), {QStringLiteral("TreeId")});
    add(QStringLiteral("indTreeItemId"), QStringLiteral("tblTreeItem"), {QStringLiteral("TreeItemId")});
    add(QStringLiteral("indChecklistFields"), QStringLiteral("tblCheckListFields"), {QStringLiteral("Id")});
    add(QStringLiteral("indChecklistRefFields"), QStringLiteral("tblCheckListRefFields"), {QStringLiteral("Id")});
    add(QStringLiteral("indTabChecklistRefFields"), QStringLiteral("tblCheckListRefFields"), {QStringLiteral("TabRefId")});
    add(QStringLiteral("indDossierFields"), QStringLiteral("tblDossierFields"), {QStringLiteral("DossierId")});
    add(QStringLiteral("indDossierRefTabs"), QStringLiteral("tblDossierRefTabs"), {QStringLiteral("DossierReferenceId")});
    add(QStringLiteral("indRelDossierId"), QStringLiteral("tblDossierRelations"), {QStringLiteral("DossierId")});
    add(QStringLiteral("indRelTreeId"), QStringLiteral("tblDossierRelations"), {QStringLiteral("TreeId")});
    add(QStringLiteral("indtabdossierid"), QStringLiteral("tblDossierTabs"), {QStringLiteral("DossierTypeId")});
    add(QStringLiteral("indscreensettingsScreenId"), QStringLiteral("tblScreenSettings"), {QStringLiteral("ScreenId")});
    add(QStringLiteral("indstrKey"), QStringLiteral("tblTranslations"), {QStringLiteral("strKey")});
    add(QStringLiteral("indParentId"), QStringLiteral("tblTreeItem"), {QStringLiteral("ParentId")});
    // One index on RefGuid and RefId together for each of the UpLink tables, its name made by
    // putting "ind" in place of the leading "tbl": tblTreeUpLink gets indTreeUpLink. Calling
    // tables() builds the catalogue first if that has not happened yet, which works because
    // buildTables never asks for the indexes.
    for (const TableDef &t : tables()) {
        if (t.name.endsWith(QLatin1String("UpLink")))
            add(QStringLiteral("ind") + t.name.mid(3), t.name, {QStringLiteral("RefGuid"), QStringLiteral("RefId")});
    }
    // Index name, table and column for the Guid columns. They stand apart from the ids above
    // because the names follow no single rule: CLGuid, for one, has indCheckGuid.
    static const char *const guids[][3] = {
        {"indtreeItemGuid", "tblTreeItem", "TreeItemGuid"},
        {"indDocGuid", "tblDocument", "DocGuid"},
        {"indDbRelGuid", "tblDossierDbRelation", "DbRelGuid"},
        {"indRefGuid", "tblDossierReference", "RefGuid"},
        {"indRefTabGuid", "tblDossierRefTabs", "RefTabGuid"},
        {"indTabGuid", "tblDossierTabs", "TabGuid"},
        {"indTypeGuid", "tblDossierTypes", "TypeGuid"},
        {"indScreenGuid", "tblScreens", "ScreenGuid"},
        {"indScreenSettingsGuid", "tblScreenSettings", "ScreenSettingsGuid"},
        {"indRelGuid", "tblDossierRelations", "RelGuid"},
        {"indTreeGuid", "tblTree", "TreeGuid"},
        {"indCheckGuid", "tblCheckListRefFields", "CLGuid"},
    };
    for (const auto &g : guids)
        add(QLatin1String(g[0]), QLatin1String(g[1]), {QLatin1String(g[2])});
    // The column is called DocId here as well, but indDocId is already the name of the index on
    // tblDocument, so this one needs a name of its own.
    add(QStringLiteral("indDocExId"), QStringLiteral("tblDocExtraInfo"), {QStringLiteral("DocId")});
    return all;
}

// Tells whether a column belongs in a server table as first created, which is the layout of
// version 1.0.8. The versions are compared as texts: "1.0.6" is in, "1.0.9" and "1.1.5" are out.
// "base" sorts after any digit and so needs its own test. Text order equals version order only
// while each part has one digit: "1.0.10" would sort before "1.0.8" and count as in.
bool inServerCreation(const ColumnDef &c)
{
    return c.added == kBase || c.added <= QLatin1String("1.0.8");
}

} // namespace

// Turns a type as the old file database or a server names it into the type the file declares. Only
// the beginning counts, without case or outer blanks. The size is optional for the caller and is
// set to 0 first, so that it is above 0 only for texts with a limit. LONG, INTEGER and whatever
// else is not recognised end as INTEGER.
QString fileTypeFor(const QString &serverType, int *size)
{
    const QString t = serverType.trimmed().toUpper();
    if (size)
        *size = 0;
    if (t.startsWith(QLatin1String("COUNTER")))
        return kFileKey;
    // Long texts have no limit, so the size stays 0 and fileColumn adds no length check for them.
    if (t.startsWith(QLatin1String("MEMO")) || t.startsWith(QLatin1String("NTEXT")) || t.startsWith(QLatin1String("LONGTEXT")))
        return kFileText;
    // Yes/no is kept as 0/1; declared BIT (numeric affinity), so that a
    // record set knows the column for a yes/no one, as on the server.
    if (t.startsWith(QLatin1String("BIT")))
        return QStringLiteral("BIT");
    // "TEXT(38)" gives VARCHAR(38) and size 38, a bare "TEXT" gives VARCHAR(255) and size 255.
    // NOCASE makes comparisons and indexes on the column ignore the case of the letters A to Z;
    // accented letters still differ by case.
    if (t.startsWith(QLatin1String("TEXT")) || t.startsWith(QLatin1String("CHAR"))) {
        // A text without a size holds 255 characters, as in the original
        // file database.
        static const QRegularExpression sized(QStringLiteral("\\(\\s*(\\d+)\\s*\\)"));
        const QRegularExpressionMatch m = sized.match(t);
        const int n = m.hasMatch() ? m.captured(1).toInt() : 255;
        if (size)
            *size = n;
        return QStringLiteral("VARCHAR(%1) COLLATE NOCASE").arg(n);
    }
    return QStringLiteral("INTEGER");
}

// Writes the definition of one column for a CREATE TABLE, or another statement that takes one, in
// the file database. The column may be asked for by its present name or by its former one, Key or
// Order; the former names are matched with case. The type always comes from the entry under the
// present name, while the definition keeps the name that was asked for.
QString fileColumn(const QString &table, const QString &column)
{
    const TableDef *t = SchemaCatalog::table(table);
    // The names two columns carried before the 1.0.6 step renamed them.
    const bool former = column == QLatin1String("Key") || column == QLatin1String("Order");
    const QString current = column == QLatin1String("Key") ? QStringLiteral("SKey")
        : column == QLatin1String("Order")                 ? QStringLiteral("intOrder")
                                                           : column;
    // An unknown table or column stops a debug build at the assertion. A release build goes on and
    // declares the column under the given name as a text without limit.
    const ColumnDef *c = t ? t->column(current) : nullptr;
    Q_ASSERT_X(c, "fileColumn", qPrintable(table + QLatin1Char('.') + column));
    if (!c)
        return column + QStringLiteral(" ") + kFileText;
    // Key and Order are words of SQL, so the former names are put in quotes; Order could not stand
    // as a column name without them. Any other name is written as the catalogue spells it,
    // whatever case the caller used.
    const QString name = former ? QLatin1Char('"') + column + QLatin1Char('"') : c->name;
    QString definition = name + QLatin1Char(' ') + c->fileType;
    // SQLite does not enforce the length in VARCHAR(n), so a check does it. Key of tblSettings
    // becomes "Key" VARCHAR(255) COLLATE NOCASE CHECK (length("Key") <= 255). A null passes,
    // because the length of null is null and a check fails only when it is false. Columns of size
    // 0 get none.
    if (c->fileSize > 0)
        definition += QStringLiteral(" CHECK (length(%1) <= %2)").arg(name).arg(c->fileSize);
    return definition;
}

// Writes a CREATE TABLE for the file with just the columns asked for, so that a table can be made
// as it was at an earlier version. The key is put in front by itself and must not be among the
// columns, or it would be defined twice. With DossierFrom and DossierTo, tblDossierLinks gets its
// key Id and two INTEGER columns.
QString fileCreateTable(const QString &table, const QStringList &columns)
{
    const TableDef *t = SchemaCatalog::table(table);
    QStringList parts{(t ? t->key().name : QStringLiteral("Id")) + QLatin1Char(' ') + kFileKey};
    for (const QString &column : columns)
        parts << fileColumn(table, column);
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(t ? t->name : table, parts.join(QStringLiteral(", ")));
}

// The catalogue is built at the first call and stays unchanged until the program ends. Pointers
// from table() and TableDef::column into it may therefore be kept. C++ makes sure that only one
// thread builds it while others wait.
const QVector<TableDef> &tables()
{
    static const QVector<TableDef> all = buildTables();
    return all;
}

// Goes through the catalogue in order and ignores case. An unknown name gives null; fileColumn and
// fileCreateTable allow for that, serverTableStatements relies on its names being known.
const TableDef *table(const QString &name)
{
    for (const TableDef &t : tables()) {
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    }
    return nullptr;
}

// Built once like tables(), which its building calls. The dependence must stay one way: two
// statics that ask for each other while being set up would never be finished.
const QVector<IndexDef> &indexes()
{
    static const QVector<IndexDef> all = buildIndexes();
    return all;
}

// Creates the file database as it was at version "0": the base tables only, and of these only the
// base columns. Columns of later versions are left out, so this is not yet the layout the
// catalogue describes as a whole. For tblSettings the columns after the key are Section, "Key" and
// Value.
QStringList fileBaseStatements()
{
    QStringList statements;
    for (const TableDef &t : tables()) {
        if (!t.isBase)
            continue;
        QStringList columns;
        // Leaves out the key, which fileCreateTable writes itself. The two renamed columns are
        // tested before the version, since they are marked 1.0.6 and the test for base would drop
        // them.
        for (const ColumnDef &c : t.columns.mid(1)) {
            // At version "0" two columns still carry their first names.
            if (c.name == QLatin1String("SKey"))
                columns << QStringLiteral("Key");
            else if (c.name == QLatin1String("intOrder"))
                columns << QStringLiteral("Order");
            else if (c.added == kBase)
                columns << c.name;
        }
        // A creation that stopped part-way can run again.
        statements << fileCreateTable(t.name, columns).replace(QLatin1String("CREATE TABLE "),
                                                                QLatin1String("CREATE TABLE IF NOT EXISTS "));
    }
    return statements;
}

// Creates the server tables in the layout of 1.0.8, one statement per table. Any engine other than
// MySQL gets the form for SQL Server. For tblSettings that is an Id with Identity(1000,1) and the
// constraint IdConstSetting, then Section, SKey and Value as CHAR(255).
QStringList serverTableStatements(DbEngine engine)
{
    // The tables to create, in this order. Those the catalogue dates after 1.0.8, such as
    // tblTranslations and the UpLink tables, are not among them. Each name must be in the
    // catalogue, because the result of table() is used below without a test for null.
    static const char *const order[] = {
        "tblCheckListFields", "tblCheckListRefFields", "tblDocument", "tblDossierDbRelation",
        "tblDossierFields", "tblDossierLinks", "tblDossierReference", "tblDossierRefTabs",
        "tblDossierRelations", "tblDossierTabs", "tblDossierTypes", "tblScreens",
        "tblScreenSettings", "tblSettings", "tblTree", "tblTreeItem",
    };
    const bool mySql = engine == DbEngine::MySql;
    QStringList statements;
    for (const char *name : order) {
        const TableDef &t = *table(QLatin1String(name));
        // Both engines number the rows from 1000. SQL Server says so in the key column itself,
        // MySQL in an option after the closing bracket, which is why the tail is kept apart and
        // added last. The name of the primary key is used for SQL Server only.
        const QString keyDef = mySql ? QStringLiteral("%1 BIGINT AUTO_INCREMENT  PRIMARY KEY").arg(t.key().name)
                                     : QStringLiteral("%1 INTEGER Identity(1000,1)  CONSTRAINT %2 PRIMARY KEY")
                                           .arg(t.key().name, t.pkName);
        const QString tail = mySql ? QStringLiteral(" AUTO_INCREMENT = 1000") : QString();
        // This table is written out by hand and skips the general way below. Its columns are the
        // ones inServerCreation would let through, up to RefId of 1.0.6. A change to the table's
        // early columns in buildTables does not reach this text and has to be made here as well.
        if (t.name == QLatin1String("tblDossierReference")) {
            QString sql = QStringLiteral("CREATE TABLE tblDossierReference ( %1, DossierId INTEGER,  DossierType INTEGER,")
                              .arg(keyDef);
            for (int n = 1; n <= 30; ++n)
                sql += QStringLiteral("Field%1 CHAR(50),").arg(n);
            for (int n = 1; n <= 30; ++n)
                sql += QStringLiteral("Value%1 CHAR(100),").arg(n);
            sql += mySql ? QStringLiteral("ExternalField INTEGER,Description CHAR(255),Memo LONGTEXT , UseMemo INTEGER, "
                                          "SaveSettings CHAR(50), RefId BIGINT)")
                         : QStringLiteral("ExternalField INTEGER,Description CHAR(255),Memo NTEXT, UseMemo INTEGER, "
                                          "SaveSettings CHAR(50), RefId INTEGER)");
            statements << sql + tail;
            continue;
        }
        QStringList parts{keyDef};
        // Starts after the key, which is already in the parts. Columns added after 1.0.8, such as
        // the Guid ones, are passed over.
        for (int i = 1; i < t.columns.size(); ++i) {
            const ColumnDef &c = t.columns.at(i);
            if (!inServerCreation(c))
                continue;
            // Only the case of the name differs from the catalogue, and TableDef::column finds it
            // either way.
            const QString name = c.name == QLatin1String("intOrder") ? QStringLiteral("IntOrder") : c.name;
            QString type = mySql ? c.mySqlType : c.sqlServerType;
            // Says outright that the column takes nulls, instead of leaving it to the default of
            // the server or session.
            if (t.name == QLatin1String("tblScreenSettings") && c.name == QLatin1String("SearchTokens"))
                type += QStringLiteral(" NULL");
            parts << name + QLatin1Char(' ') + type;
        }
        statements << QStringLiteral("CREATE TABLE %1 ( %2)").arg(t.name, parts.join(QStringLiteral(", "))) + tail;
    }
    return statements;
}

// Writes the procedures that add a row on SQL Server and hand back its new key, both as a result
// set and as the return value. They insert into the tables of serverTableStatements, and the
// column names are plain texts here, to be kept in step with those tables.
QStringList sqlServerProcedures()
{
    // The parts of one procedure. Columns and values are matched by position, so both lists must
    // have the same length and order. stableId names the column that is to receive the new key;
    // null when the procedure sets no such column.
    struct Procedure {
        const char *name;
        const char *parameters;
        const char *table;
        const char *columns;
        const char *values;
        const char *stableId;
    };
    static const Procedure procedures[] = {
        {"AddToSettings", "@Section CHAR(255), @Key CHAR(255), @Value CHAR(255)", "tblSettings",
         "Section, sKey, Value", "@Section, @Key, @Value", nullptr},
        {"AddTotblDossierDbRelation", "@DbKey CHAR(255), @DbRelId INTEGER", "tblDossierDbRelation", "DbKey, DbRelId",
         "@DbKey, @DbRelId", nullptr},
        {"AddTotblDossierRelations",
         "@DossierId INTEGER, @Type char(255), @ChildDossierId INTEGER, @ChildType CHAR(255), @TreeId INTEGER",
         "tblDossierRelations", "DossierId, Type, ChildDossierId, ChildType, TreeId",
         "@DossierId, @Type, @ChildDossierId, @ChildType, @TreeId", "RelId"},
        {"AddTotblDossierTabs",
         "@DossierTypeId INTEGER, @TabType CHAR(255), @TabDescription CHAR(255), @intOrder INTEGER, @AutoCreate BIT",
         "tblDossierTabs", "DossierTypeId, TabType, TabDescription, intOrder, AutoCreate",
         "@DossierTypeId, @TabType, @TabDescription, @intOrder, @AutoCreate", "TabId"},
        {"AddTotblDossierTypes", "@DossierType CHAR(255), @DossierDescription CHAR(255)", "tblDossierTypes",
         "DossierType, DossierDescription", "@DossierType, @DossierDescription", "TypeId"},
        {"AddTotblScreens", "@Description char(255), @ApplicationName char(255), @DossierType char(255)", "tblScreens",
         "Description, ApplicationName, DossierType", "@Description, @ApplicationName, @DossierType", "ScreenId"},
        {"AddTotblScreenSettings",
         "@ScreenId INTEGER, @Class CHAR(255), @WindowText CHAR(255), @FieldNumber INTEGER, @SearchTokens CHAR(255)",
         "tblScreenSettings", "ScreenId, Class, WindowText, FieldNumber, SearchTokens",
         "@ScreenId, @Class, @WindowText, @FieldNumber, @SearchTokens", "ScreenSettingsId"},
        {"AddTotblTree", "@Description char(255), @NewEnabled BIT, @DeleteEnabled BIT, @UpdateEnabled BIT", "tblTree",
         "Description, NewEnabled, DeleteEnabled, UpdateEnabled",
         "@Description, @NewEnabled, @DeleteEnabled, @UpdateEnabled", "TreeId"},
        {"AddTotblTreeItem", "@Type char(255), @ItemId INTEGER, @ParentId INTEGER, @Description char(255)",
         "tblTreeItem", "Type, ItemId, ParentId, Description", "@Type, @ItemId, @ParentId, @Description", "TreeItemId"},
    };
    QStringList statements;
    for (const Procedure &p : procedures) {
        // With NOCOUNT on, the insert reports no row count, so the new key is the first thing the
        // caller receives.
        QString sql = QStringLiteral("CREATE PROCEDURE %1 (%2)  AS SET NOCOUNT ON INSERT INTO %3 (%4) VALUES (%5) "
                                     "SELECT @@Identity")
                          .arg(QLatin1String(p.name), QLatin1String(p.parameters), QLatin1String(p.table),
                               QLatin1String(p.columns), QLatin1String(p.values));
        // Copies the new key into the stable id: a first row in tblTree has Id 1000 and gets
        // TreeId 1000. The update gives out no identity, so @@IDENTITY still holds the key for the
        // return after it. The condition names Id, so a table with another key name cannot have a
        // stableId here; tblDossierDbRelation, whose key is DossierId, takes its DbRelId from the
        // caller instead.
        if (p.stableId)
            sql += QStringLiteral(" Update %1 SET %2 = @@IDENTITY where Id = @@IDENTITY")
                       .arg(QLatin1String(p.table), QLatin1String(p.stableId));
        sql += QStringLiteral(" Return @@IDENTITY   SET NOCOUNT OFF");
        statements << sql;
    }
    return statements;
}

// The indexes for newly created server tables, the same text for both engines. They name only
// columns that serverTableStatements creates, and must run after it. Indexes on later columns,
// such as the Guid ones, cannot be added here, since those columns do not exist yet at that point.
QStringList serverIndexStatements()
{
    QStringList statements{QStringLiteral("CREATE INDEX indDocId on tblDocument (DocId )"),
                           QStringLiteral("CREATE INDEX indDbRelId on tblDossierDbRelation (DbRelId )"),
                           QStringLiteral("CREATE INDEX indRefId on tblDossierReference (RefId )")};
    // A single arg fills both places marked %1, so the number in the index name and in the column
    // agree: 3 gives indRefVal3 on Value3.
    for (int n = 1; n <= 10; ++n)
        statements << QStringLiteral("CREATE INDEX indRefVal%1 on tblDossierReference (Value%1 )").arg(n);
    statements << QStringLiteral("CREATE INDEX indRefTabId on tblDossierRefTabs (RefTabId )")
               << QStringLiteral("CREATE INDEX indRelId on tblDossierRelations ( RelId )")
               << QStringLiteral("CREATE INDEX indTabId on tblDossierTabs (TabId )")
               << QStringLiteral("CREATE INDEX indTypeId on tblDossierTypes ( TypeId )")
               << QStringLiteral("CREATE INDEX indScreenId on tblScreens (ScreenId )")
               << QStringLiteral("CREATE INDEX indScreenSettingsId on tblScreenSettings (ScreenSettingsId )")
               << QStringLiteral("CREATE INDEX indSectionKey on tblSettings ( Section , SKey )")
               << QStringLiteral("CREATE INDEX indTreeId on tblTree (TreeId )")
               << QStringLiteral("CREATE INDEX indTreeItemId on tblTreeItem (TreeItemId )");
    return statements;
}

} // namespace SchemaCatalog
