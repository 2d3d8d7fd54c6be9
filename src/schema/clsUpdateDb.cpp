/*
 * Brings a database from the version it records to the newest one, one step at a time. buildSteps
 * describes the steps as lists of actions with a statement per engine; updateSteps reads the
 * version, has runStep carry out the actions that start there, writes the next version and reads
 * again until no step fits. beginStep and endStep bracket each turn, so that a step and its
 * version row are kept or dropped together. Failures travel in lclError, and messages wait in
 * lclLater until the locks are released.
 */
#include "clsUpdateDb.h"

#include "BusyIndicator.h"
#include "PromptService.h"
#include "SchemaCatalog.h"
#include "TranslationSeed.h"
#include "modCreateGuid.h"
#include "modData.h"
#include "modDataBase.h"

#include <QLoggingCategory>
#include <QDeadlineTimer>
#include <QMap>
#include <QSqlDriver>

Q_LOGGING_CATEGORY(lcUpgrade, "archivon.upgrade")

// One thing a step does. Statements carry one form per engine: the file
// database's, SQL Server's and MySQL's. The file form is the file
// database's spelling of the original statement (an autonumber key, text
// that compares without case, quoted "Key" and "Order", one column per
// ALTER); an empty form means the statement has nothing to do there.
struct clsUpdateDb::Action {
    // Sql is the default kind and is the one that takes the three strings as statements. The other
    // kinds borrow them: Caption and Text keep their words in file, Copy keeps table, source and
    // target column, and FillGuids keeps table, column and condition. Translations, German and
    // FirstTabs leave them empty.
    enum Kind { Caption, Text, Sql, Copy, Translations, German, FillGuids, FirstTabs } kind = Sql;
    QString file;
    QString sqlServer;
    QString mySql;
    // Such an action is passed over on a database without tblDossierTypes, both when the step runs
    // and when statementsOf lists it.
    bool archivonOnly = false;
};

namespace {

using Action = clsUpdateDb::Action;

Action caption(const char *text)
{
    Action a;
    a.kind = Action::Caption;
    a.file = QString::fromUtf8(text);
    return a;
}

Action text(const char *text)
{
    Action a;
    a.kind = Action::Text;
    a.file = QString::fromUtf8(text);
    return a;
}

// Leaves kind at its default, Sql. The order of the arguments matters, since all three are plain
// strings and a swap would compile.
Action sql(const QString &file, const QString &sqlServer, const QString &mySql)
{
    Action a;
    a.file = file;
    a.sqlServer = sqlServer;
    a.mySql = mySql;
    return a;
}

// The same statement on every engine.
Action same(const QString &statement)
{
    return sql(statement, statement, statement);
}

// A statement written for the file database; the servers receive the
// original text, which MySQL takes and SQL Server refuses or takes as the
// step always did.
Action fileForm(const QString &file, const QString &original)
{
    return sql(file, original, original);
}

// runStep hands the three strings to fncCopyData in this same order: table, source column, target
// column.
Action copy(const char *table, const char *from, const char *to)
{
    Action a;
    a.kind = Action::Copy;
    a.file = QLatin1String(table);
    a.sqlServer = QLatin1String(from);
    a.mySql = QLatin1String(to);
    return a;
}

// Carries no version of its own; runStep supplies the version the step leads to, and that selects
// the seed rows.
Action rows()
{
    Action a;
    a.kind = Action::Translations;
    return a;
}

Action german()
{
    Action a;
    a.kind = Action::German;
    return a;
}

// An empty condition means every row of the table; otherwise it is the text after "where", without
// that word.
Action fill(const char *table, const char *column, const char *where)
{
    Action a;
    a.kind = Action::FillGuids;
    a.file = QLatin1String(table);
    a.sqlServer = QLatin1String(column);
    a.mySql = QLatin1String(where);
    return a;
}

Action archivon(Action a)
{
    a.archivonOnly = true;
    return a;
}

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// "Key" and "Order" move to new columns: add the new one, copy, and only
// then drop the old one.
void renameByCopy(QVector<Action> &actions, const char *table, const char *from, const char *to, bool onlyArchivon)
{
    const QString t = QLatin1String(table);
    const QString f = QLatin1String(from);
    const QString n = QLatin1String(to);
    // For tblSettings, "Key" and "SKey" this gives an ADD COLUMN for SKey, an update that sets
    // SKey from Key, and a DROP COLUMN for Key. The file form takes the type of the new column
    // from the catalogue; the original text knows two cases, TEXT(255) for SKey and LONG for any
    // other name.
    QVector<Action> part{
        fileForm(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(t, SchemaCatalog::fileColumn(t, n)),
                 QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(t, n, n == QLatin1String("SKey") ? QStringLiteral("TEXT(255)") : QStringLiteral("LONG"))),
        copy(table, from, to),
        fileForm(QStringLiteral("ALTER TABLE %1 DROP COLUMN \"%2\"").arg(t, f),
                 f == QLatin1String("Key") ? QStringLiteral("ALTER TABLE %1 DROP COLUMN [Key]").arg(t)
                                           : QStringLiteral("ALTER TABLE %1 DROP COLUMN Order").arg(t)),
    };
    // All three actions get the same flag. If only the copy were left out on some database, the
    // drop would still run and the values would be lost.
    for (Action &a : part) {
        a.archivonOnly = onlyArchivon;
        actions << a;
    }
}

// A stable id filled from the key.
void stableId(QVector<Action> &actions, const char *table, const char *column, const char *from, bool onlyArchivon)
{
    Action add = fileForm(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                              .arg(QLatin1String(table), SchemaCatalog::fileColumn(QLatin1String(table), QLatin1String(column))),
                          QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 LONG").arg(QLatin1String(table), QLatin1String(column)));
    // The new column takes over the present key: a tblTree row with Id 7 gets TreeId 7. References
    // that hold the old key value therefore still match the new column.
    Action c = copy(table, from, column);
    add.archivonOnly = c.archivonOnly = onlyArchivon;
    actions << add << c;
}

// Builds the list that leads to 1.0.6, so buildSteps files it under "1.0.5". The columns come
// first and the indexes last, because several indexes are on columns this step adds.
QVector<Action> step106()
{
    QVector<Action> a;
    a << caption("Bezig met overzetten van gegevens");
    a << text("Bezig met omvormen van instellingen");
    renameByCopy(a, "tblSettings", "Key", "SKey", false);
    a << text("Bezig met omvormen van DbRelaties");
    stableId(a, "tblDossierDbRelation", "DbRelId", "DossierId", false);
    a << text("Bezig met omvormen van checklistvelden");
    renameByCopy(a, "tblCheckListFields", "Order", "intOrder", false);
    a << text("Bezig met omvormen van referentievelden");
    renameByCopy(a, "tblCheckListRefFields", "Order", "intOrder", false);
    a << archivon(text("Bezig met omvormen van velden"));
    renameByCopy(a, "tblDossierFields", "Order", "intOrder", true);
    a << archivon(text("Bezig met omvormen van tab's"));
    renameByCopy(a, "tblDossierRefTabs", "Order", "intOrder", true);
    a << archivon(text("Bezig met omvormen van Tab's"));
    renameByCopy(a, "tblDossierTabs", "Order", "intOrder", true);
    a << archivon(text("Bezig met omvormen van schermen"));
    stableId(a, "tblScreens", "ScreenId", "Id", true);
    a << archivon(text("Bezig met omvormen van scherminstellingen"));
    stableId(a, "tblScreenSettings", "ScreenSettingsId", "Id", true);
    a << archivon(text("Bezig met omvormen van referenties"));
    stableId(a, "tblDossierReference", "RefId", "Id", true);
    a << text("Bezig met omvormen van Relaties");
    stableId(a, "tblDossierRelations", "RelId", "Id", false);
    a << archivon(text("Bezig met omvormen van tab's"));
    stableId(a, "tblDossierRefTabs", "RefTabId", "Id", true);
    a << archivon(text("Bezig met omvormen van types"));
    stableId(a, "tblDossierTypes", "TypeId", "Id", true);
    a << archivon(text("Bezig met omvormen van tab's"));
    stableId(a, "tblDossierTabs", "TabId", "Id", true);
    a << text("Bezig met omvormen van documenten");
    stableId(a, "tblDocument", "DocId", "Id", false);
    a << text("Bezig met omvormen van Tree's");
    stableId(a, "tblTree", "TreeId", "Id", false);
    a << text("Bezig met omvormen van Items");
    stableId(a, "tblTreeItem", "TreeItemId", "Id", false);
    a << text("Bezig met aanmaken van indexes");
    // The server creation's index statements, in its order, split by which
    // tables they touch.
    const QStringList server = SchemaCatalog::serverIndexStatements();
    // Finds a statement by its third word: in "CREATE INDEX indX on ..." that is indX. The
    // comparison minds case, and a double space before the name would shift the count. A name that
    // is not found gives an empty statement, which is skipped without an error.
    auto index = [&server](const char *name) {
        for (const QString &statement : server) {
            if (statement.section(QLatin1Char(' '), 2, 2) == QLatin1String(name))
                return same(statement);
        }
        return same(QString());
    };
    a << index("indDocId") << index("indDbRelId");
    a << archivon(index("indRefId"));
    // Makes indRefVal1 on Value1 up to indRefVal10 on Value10. The last of them is dropped again
    // by step115.
    for (int n = 1; n <= 10; ++n)
        a << archivon(same(QStringLiteral("CREATE INDEX indRefVal%1 on tblDossierReference (Value%1 )").arg(n)));
    for (const char *name : {"indRefTabId", "indTabId", "indTypeId", "indScreenId", "indScreenSettingsId"})
        a << archivon(index(name));
    for (const char *name : {"indRelId", "indSectionKey", "indTreeId", "indTreeItemId"})
        a << index(name);
    return a;
}

// The names are given without the key, which fileCreateTable puts first by itself. Their order
// becomes the order of the columns.
QString fileCreate(const char *table, std::initializer_list<const char *> columns)
{
    QStringList names;
    for (const char *column : columns)
        names << QLatin1String(column);
    return SchemaCatalog::fileCreateTable(QLatin1String(table), names);
}

// Adds a column of the catalogue in the file form.
QString fileAdd(const char *table, const char *column)
{
    // fileColumn returns the whole definition, name included, so the column name is not put in a
    // second time.
    return QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
        .arg(QLatin1String(table), SchemaCatalog::fileColumn(QLatin1String(table), QLatin1String(column)));
}

QVector<Action> step113()
{
    QVector<Action> a;
    a << text("Aanmaken upload tabellen");
    // The tables come from the catalogue by the ending of their name, while the indexes below are
    // written out. A table with this ending added to the catalogue would be created by this step
    // too, but without an index, and a database already past 1.1.2 would not get it.
    for (const TableDef &t : SchemaCatalog::tables()) {
        if (!t.name.endsWith(QLatin1String("UpLink")))
            continue;
        a << sql(SchemaCatalog::fileCreateTable(t.name, {QStringLiteral("RefGuid"), QStringLiteral("RefId"), QStringLiteral("ServerRefId")}),
                 QStringLiteral("CREATE TABLE %1 (Id INTEGER Identity(1000,1)  CONSTRAINT %2 PRIMARY KEY, RefGuid CHAR(38), "
                                "RefId INTEGER, ServerRefId INTEGER )")
                     .arg(t.name, t.pkName),
                 QStringLiteral("CREATE TABLE %1 (Id BIGINT auto_increment  PRIMARY KEY , RefGuid char(38), RefId INTEGER, "
                                "ServerRefId INTEGER ) AUTO_INCREMENT = 1000")
                     .arg(t.name));
    }
    a << text("Bezig met aanmaken van indexen");
    // Each entry holds the index name and its table, and the column list is the same for all of
    // them. The tables have to exist first, so this follows the loop above.
    for (const char *index : {"indCheckListRefFieldsUpLink on tblCheckListRefFieldsUpLink",
                              "indDocumentUpLink on tbldocumentUpLink",
                              "indDossierDbRelationUpLink on tblDossierdbRelationUpLink",
                              "indDossierReferenceUpLink on tblDossierReferenceUpLink",
                              "indDossierRefTabsUpLink on tblDossierRefTabsUpLink",
                              "indDossierRelationsUpLink on tblDossierRelationsUpLink", "indTreeUpLink on tblTreeUpLink",
                              "indTreeItemUpLink on tblTreeItemUpLink"})
        a << same(QStringLiteral("CREATE INDEX %1 (RefGuid , RefId )").arg(QLatin1String(index)));
    // SQL Server adds a column with ADD alone and does not accept ADD COLUMN, which is why its
    // text differs from MySQL's.
    a << sql(fileAdd("tblDossierReference", "DossierIdText"),
             s("ALTER TABLE tblDossierreference ADD DossierIdText CHAR(100)"),
             s("ALTER TABLE tblDossierreference ADD COLUMN DossierIdText TEXT(100)"));
    a << rows();
    return a;
}

QVector<Action> step115()
{
    QVector<Action> a;
    a << text("Toevoegen Id field");
    // Each line gives the table, the new column, its index, and "yes" where the work is done only
    // on a database that has tblDossierTypes.
    static const char *const guids[][4] = {
        {"tblTreeItem", "TreeItemGuid", "indtreeItemGuid", "no"},
        {"tblDocument", "DocGuid", "indDocGuid", "no"},
        {"tblDossierDbRelation", "DbRelGuid", "indDbRelGuid", "no"},
        {"tblDossierReference", "RefGuid", "indRefGuid", "yes"},
        {"tblDossierRefTabs", "RefTabGuid", "indRefTabGuid", "yes"},
        {"tblDossierTabs", "TabGuid", "indTabGuid", "yes"},
        {"tblDossierTypes", "TypeGuid", "indTypeGuid", "yes"},
        {"tblScreens", "ScreenGuid", "indScreenGuid", "yes"},
        {"tblScreenSettings", "ScreenSettingsGuid", "indScreenSettingsGuid", "yes"},
        {"tblDossierRelations", "RelGuid", "indRelGuid", "no"},
        {"tblTree", "TreeGuid", "indTreeGuid", "no"},
    };
    for (const auto &g : guids) {
        const QString table = QLatin1String(g[0]);
        const QString column = QLatin1String(g[1]);
        const QString index = QLatin1String(g[2]);
        // The actions of one table are gathered apart first, so that the flag in the last field
        // can be put on all of them at once.
        QVector<Action> part;
        part << sql(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(table, SchemaCatalog::fileColumn(table, column)),
                    QStringLiteral("ALTER TABLE %1 ADD %2 Char(38)").arg(table, column),
                    QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 Text(38)").arg(table, column));
        // Comes between the new column and its index, so indRefVal10 has gone before indRefGuid is
        // made. Every engine spells the drop in its own way. The server forms have no IF EXISTS;
        // when the step runs again, alreadyDone accepts the error for an index that has gone.
        if (table == QLatin1String("tblDossierReference"))
            part << sql(s("DROP INDEX IF EXISTS indRefVal10"), s("DROP INDEX tblDossierReference.indRefVal10"),
                        s("DROP INDEX indRefVal10 on tblDossierReference"));
        // MySQL indexes a text column only with a prefix length.
        part << sql(QStringLiteral("CREATE INDEX %1 on %2 (%3)").arg(index, table, column),
                    QStringLiteral("CREATE INDEX %1 on %2 (%3)").arg(index, table, column),
                    QStringLiteral("CREATE INDEX %1 on %2 (%3(38))").arg(index, table, column));
        for (Action &action : part) {
            action.archivonOnly = qstrcmp(g[3], "yes") == 0;
            a << action;
        }
    }
    return a;
}

// The key is the version a step starts from, not the one it leads to: the list under "1.0.7" makes
// a 1.0.8 database. Every "from" in kSteps needs a list here, because runStep treats an absent
// list as a step with nothing to do and still moves the version on.
QMap<QString, QVector<Action>> buildSteps()
{
    QMap<QString, QVector<Action>> steps;
    // Needs code rather than fixed statements, because the tabs it inserts depend on the dossier
    // types found in the database.
    steps[s("0")] = {Action{Action::FirstTabs, {}, {}, {}, false}};
    steps[s("1.0.1")] = {fileForm(fileAdd("tblDossierReference", "SaveSettings"),
                                  s("ALTER TABLE tblDossierReference ADD COLUMN SaveSettings TEXT(50)"))};
    steps[s("1.0.2")] = {
        fileForm(fileCreate("tblCheckListFields",
                            {"TabType", "Order", "FieldDescription", "FieldType", "NumberToRecieve", "DescriptionsToCheck"}),
                 s("CREATE TABLE tblCheckListFields (Id COUNTER CONSTRAINT IdConst PRIMARY KEY,TabType TEXT(50),Order LONG,"
                   "FieldDescription TEXT(255),FieldType TEXT(50),NumberToRecieve LONG,DescriptionsToCheck TEXT(255))")),
        fileForm(fileCreate("tblCheckListRefFields", {"TabRefId", "Order", "FieldDescription", "FieldType", "IsNeeded",
                                                       "IsPresent", "CheckDate", "Checkuser", "DescriptionsToCheck"}),
                 s("CREATE TABLE tblCheckListRefFields (Id COUNTER CONSTRAINT IdConst PRIMARY KEY,TabRefId LONG, Order LONG,"
                   "FieldDescription TEXT(255),FieldType TEXT(50),IsNeeded LONG,IsPresent LONG,CheckDate TEXT(50),"
                   "Checkuser TEXT(50),DescriptionsToCheck TEXT(255))"))};
    // The file form takes its size limit from the catalogue and not from the TEXT(3) beside it, so
    // a change to the catalogue also changes what this older step creates.
    steps[s("1.0.3")] = {fileForm(fileAdd("tblDossierTabs", "AutoCreate"),
                                  s("ALTER TABLE tblDossierTabs ADD COLUMN AutoCreate TEXT(3)"))};
    steps[s("1.0.4")] = {
        fileForm(fileCreate("tblScreens", {"Description", "DossierType", "ApplicationName"}),
                 s("CREATE TABLE tblScreens (Id COUNTER CONSTRAINT IdConst PRIMARY KEY, Description TEXT(255), "
                   "DossierType LONG, ApplicationName TEXT(255))")),
        fileForm(fileCreate("tblScreenSettings", {"ScreenId", "Class", "WindowText", "FieldNumber", "SearchTokens"}),
                 s("CREATE TABLE tblScreenSettings (Id COUNTER CONSTRAINT IdConst PRIMARY KEY,ScreenId LONG, "
                   "Class TEXT(255),WindowText TEXT(255), FieldNumber LONG, SearchTokens TEXT(50) NULL)"))};
    steps[s("1.0.5")] = step106();
    // step106 has filled RelId already. This copy goes over every row once more, so a relation
    // added between the two steps gets its RelId too.
    steps[s("1.0.6")] = {caption("Bezig met overzetten van gegevens"), text("Bezig met omvormen van Relaties"),
                         copy("tblDossierRelations", "Id", "RelId")};
    // The server statement adds all three columns at once, so the two actions at the end have a
    // file form only and statementsOf leaves them out for a server.
    steps[s("1.0.7")] = {
        caption("Bezig met bijwerken van tabellen"), text("Bezig met toevoegen rechten"),
        sql(fileAdd("tblDossierTypes", "ShowCabinet"),
            s("ALTER TABLE tblDossiertypes ADD ShowCabinet NTEXT, CreateDossier NTEXT, OpenDossier NTEXT"),
            s("ALTER TABLE tblDossiertypes ADD COLUMN (ShowCabinet LONGTEXT, CreateDossier LONGTEXT, OpenDossier LONGTEXT)")),
        sql(fileAdd("tblDossierTypes", "CreateDossier"), {}, {}), sql(fileAdd("tblDossierTypes", "OpenDossier"), {}, {})};
    // The table has to be there before rows() fills it. The rows are those marked 1.0.9, the one
    // step whose insert also sets GE and FR.
    steps[s("1.0.8")] = {
        text("Bezig met aanmaken vertaaltabel"),
        sql(fileCreate("tblTranslations", {"strKey", "NL", "UK", "GE", "FR"}),
            s("CREATE TABLE tblTranslations (Id INTEGER Identity(1000,1)  CONSTRAINT IdTranslations PRIMARY KEY, "
              "strKey CHAR(255),NL CHAR(255),UK CHAR(255),GE CHAR(255),FR CHAR(255) )"),
            s("CREATE TABLE tblTranslations (Id BIGINT auto_increment  PRIMARY KEY, strKey CHAR(255),NL CHAR(255),"
              "UK CHAR(255),GE CHAR(255),FR CHAR(255) ) AUTO_INCREMENT = 1000")),
        text("Bezig met vullen van vertaaltabel"), rows()};
    steps[s("1.0.9")] = {text("Bezig met vullen van vertaaltabel"), rows()};
    // In this order the file database gets its rows before the indexes. On a server runStep turns
    // that round and makes the eleven indexes first.
    steps[s("1.1.0")] = {text("Bezig met vullen van vertaaltabel"),
                         rows(),
                         text("Bezig met aanmaken van indexes"),
                         same(s("CREATE INDEX indChecklistFields on tblChecklistFields (Id)")),
                         same(s("CREATE INDEX indChecklistRefFields on tblChecklistRefFields (Id)")),
                         same(s("CREATE INDEX indTabChecklistRefFields on tblChecklistRefFields (TabRefId)")),
                         same(s("CREATE INDEX indDossierFields on tblDossierFields (DossierId)")),
                         same(s("CREATE INDEX indDossierRefTabs on tblDossierReftabs (DossierReferenceId)")),
                         same(s("CREATE INDEX indRelDossierId on tblDossierRelations (DossierId)")),
                         same(s("CREATE INDEX indRelTreeId on tblDossierRelations (TreeId)")),
                         same(s("CREATE INDEX indtabdossierid on tblDossierTabs (DossierTypeId)")),
                         same(s("CREATE INDEX indscreensettingsScreenId on tblscreensettings (ScreenId)")),
                         same(s("CREATE INDEX indstrKey on tblTranslations (strKey)")),
                         same(s("CREATE INDEX indParentId on tblTreeItem (parentId)"))};
    steps[s("1.1.1")] = {text("Aanmaken upload"),
                         sql(fileAdd("tblDossierRefTabs", "TabChanged"),
                             s("ALTER TABLE tblDossierRefTabs ADD TabChanged CHAR(1) "),
                             s("ALTER TABLE tblDossierRefTabs ADD COLUMN TabChanged TEXT(1)"))};
    steps[s("1.1.2")] = step113();
    // german() follows rows() because it looks rows up by their English text; the other way round,
    // the rows this step adds would be left without their German.
    steps[s("1.1.3")] = {text("Bezig met aanmaken van vertalingen"), rows(), german()};
    steps[s("1.1.4")] = step115();
    // Adds the column, indexes it and then fills it. The empty condition in fill means that every
    // row gets a new GUID, also one that has a value already, so running this step again replaces
    // the earlier ones.
    steps[s("1.1.5")] = {
        caption("Bezig met bijwerken van checklist"), text("Toevoegen GUID field"),
        archivon(sql(fileAdd("tblCheckListRefFields", "CLGuid"),
                     s("ALTER TABLE tblChecklistRefFields ADD CLGuid Char(38)"),
                     s("ALTER TABLE tblChecklistRefFields ADD COLUMN CLGuid Text(38)"))),
        archivon(sql(s("CREATE INDEX indCheckGuid on tblChecklistRefFields  (CLGuid)"),
                     s("CREATE INDEX indCheckGuid on tblChecklistRefFields  (CLGuid)"),
                     s("CREATE INDEX indCheckGuid on tblChecklistRefFields (CLGuid(38))"))),
        archivon(text("Vullen GUID field")), archivon(fill("tblChecklistReffields", "CLGuid", ""))};
    // The condition limits this to documents that have no GUID yet, so existing values stay as
    // they are. The DocGuid column itself comes from step115. All three actions carry the flag, so
    // the step does nothing on a database without tblDossierTypes.
    steps[s("1.1.6")] = {archivon(caption("Bezig met bijwerken van Documenten")), archivon(text("Vullen GUID field")),
                         archivon(fill("tblDocument", "DocGuid", "DocGuid is null"))};
    // The server texts let the numbering start at 1000. The index comes after the table, and both
    // count as schema work, so a server runs them before the unit of work that writes the version.
    steps[s("1.1.7")] = {
        caption("Bezig met aanmaken van Document Extra Info"), text("Tabel aanmaken"),
        sql(fileCreate("tblDocExtraInfo", {"DocId", "SendTo", "SendFrom", "SendOn", "RecievedOn", "NrOfAttatchements"}),
            s("CREATE TABLE tblDocExtraInfo(Id INTEGER Identity(1000,1)  CONSTRAINT IdDocExtraInfo PRIMARY KEY, DocId INTEGER,"
              "SendTo CHAR(255),SendFrom CHAR(255),SendOn CHAR(255),RecievedOn CHAR(255) , NrOfAttatchements INTEGER)"),
            s("CREATE TABLE tblDocExtraInfo(Id BIGINT auto_increment PRIMARY KEY , DocId INTEGER,SendTo CHAR(255),"
              "SendFrom CHAR(255),SendOn CHAR(255),RecievedOn CHAR(255) , NrOfAttatchements INTEGER) AUTO_INCREMENT = 1000")),
        same(s("CREATE INDEX indDocExId on tblDocExtraInfo(DocId )"))};
    return steps;
}

// One link of the version chain. Each "to" in kSteps is the "from" of the next entry and the last
// "to" is the current version, so a new step needs an entry here, a list in buildSteps and a new
// kCurrentVersion in the catalogue.
struct StepInfo {
    const char *from;
    const char *to;
    bool forEveryDatabase; // runs also where tblDossierTypes is missing
};

// What the loop does at each version it reads.
constexpr StepInfo kSteps[] = {
    {"0", "1.0.1", false},     {"1.0.1", "1.0.2", false}, {"1.0.2", "1.0.3", true},  {"1.0.3", "1.0.4", false},
    {"1.0.4", "1.0.5", false}, {"1.0.5", "1.0.6", true},  {"1.0.6", "1.0.7", true},  {"1.0.7", "1.0.8", true},
    {"1.0.8", "1.0.9", true},  {"1.0.9", "1.1.0", true},  {"1.1.0", "1.1.1", true},  {"1.1.1", "1.1.2", true},
    {"1.1.2", "1.1.3", true},  {"1.1.3", "1.1.4", true},  {"1.1.4", "1.1.5", true},  {"1.1.5", "1.1.6", true},
    {"1.1.6", "1.1.7", true},  {"1.1.7", "1.1.8", true},
};

// Matches the whole text exactly. No match gives null, which updateSteps takes as the end of the
// upgrade and runStep as an error.
const StepInfo *stepFrom(const QString &version)
{
    for (const StepInfo &step : kSteps) {
        if (version == QLatin1String(step.from))
            return &step;
    }
    return nullptr;
}

QString formFor(const Action &a, DbEngine engine)
{
    switch (engine) {
    case DbEngine::Sqlite:
        return a.file;
    case DbEngine::MySql:
        return a.mySql;
    // SQL Server has no case of its own here, so any engine value other than the two above also
    // gets its text.
    default:
        return a.sqlServer;
    }
}

// A failure that only says the work was done before: what exists already
// is there, what is gone is gone. On a database that is not one of ours a
// missing table is expected as well. Anything else is a real failure.
bool alreadyDone(const QString &statement, const DbError &error, DbEngine engine, bool isArchivonDb)
{
    // The first word alone does not tell a drop: "ALTER TABLE tblSettings DROP COLUMN ..." starts
    // with ALTER, so the search for " DROP " below has to catch it.
    const QString verb = statement.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
    const QString text = error.description.toLower();
    // A native code that is not a number becomes 0, which is in none of the lists below, so such a
    // failure counts as real.
    const int code = error.nativeCode.toInt();
    const bool dropping = verb == QLatin1String("DROP") || statement.contains(QLatin1String(" DROP "), Qt::CaseInsensitive);
    bool missingTable = false;
    // The two servers are judged by their error number, the file database by the words of its
    // message, which were put in lower case above so that the comparison holds.
    if (engine == DbEngine::MySql)
        missingTable = code == 1146;
    else if (engine == DbEngine::Sqlite)
        missingTable = text.contains(QLatin1String("no such table"));
    else
        missingTable = code == 208 || code == 4902;
    // Where tblDossierTypes exists a missing table falls through to the lists below, which do not
    // accept it, so the step fails.
    if (!isArchivonDb && missingTable)
        return true;
    // A drop may fail only because its target has gone, and any other statement only because its
    // target exists. Keeping the two apart matters: an "already exists" answer to a drop, or a
    // missing column on an ADD, is not taken for finished work.
    switch (engine) {
    case DbEngine::MySql:
        if (dropping)
            return code == 1091;
        return code == 1050 || code == 1060 || code == 1061;
    case DbEngine::Sqlite:
        if (dropping)
            return text.contains(QLatin1String("no such column")) || text.contains(QLatin1String("no such index"));
        return text.contains(QLatin1String("already exists")) || text.contains(QLatin1String("duplicate column name"));
    default:
        if (dropping)
            return code == 3701 || code == 4924;
        return code == 2714 || code == 2705 || code == 1913;
    }
}

} // namespace

// The steps are built once, at the first call. Both results are static objects, so the reference
// stays valid after the return; a version without a list gives the shared empty one.
const QVector<clsUpdateDb::Action> &clsUpdateDb::actionsOf(const QString &fromVersion)
{
    static const QMap<QString, QVector<Action>> steps = buildSteps();
    static const QVector<Action> none;
    auto found = steps.constFind(fromVersion);
    return found == steps.constEnd() ? none : found.value();
}

// Lists what a step would send, without running it. The filter is the same as in runStep, but the
// order is that of the list, not the schema-first order a server gets. Copies, translations, GUIDs
// and the first tabs do not appear, since they are not fixed statements.
QStringList clsUpdateDb::statementsOf(const QString &fromVersion, DbEngine engine, bool isArchivonDb)
{
    QStringList statements;
    for (const Action &a : actionsOf(fromVersion)) {
        if (a.kind != Action::Sql || (a.archivonOnly && !isArchivonDb))
            continue;
        const QString statement = formFor(a, engine);
        if (!statement.isEmpty())
            statements << statement;
    }
    return statements;
}

// Both need the same connection: the steps change one database, and the version that says where to
// start is read through lclSettings.
void clsUpdateDb::setDbConnection(const DbConnection &vNewValue)
{
    lclDbConnection = vNewValue;
    lclSettings.setDbConnection(vNewValue);
}

// Keeps the error for stopShown and writes it to the log; it shows nothing itself. The result is
// never 0, because 0 means success to the callers: an error without a number becomes -1.
qint32 clsUpdateDb::fail(const DbError &error)
{
    lclError = error;
    qCWarning(lcUpgrade).noquote() << "Upgrade step failed:" << error.text();
    return error.number != 0 ? error.number : -1;
}

// If the tables cannot be listed the answer is true. Then no step is skipped and a missing table
// counts as a failure, so an unreadable list cannot lead to the version being raised past work
// that was not done.
bool clsUpdateDb::fncIsArchivonDb()
{
    QStringList tables;
    if (modDataBase::fncListTables(lclDbConnection, tables).isError())
        return true;
    return modDataBase::fncHasTable(tables, QStringLiteral("tblDossierTypes"));
}

// Two programs that start together must not both run a step. On the file
// database each step and its version row are one transaction that holds
// the file's write lock from before the version is read, so a step that
// fails or is cut off leaves nothing behind. (On a server the schema lock
// serialises the steps, and the step's own unit of work begins once its
// schema statements are done; see runStep.)
bool clsUpdateDb::beginStep()
{
    // Cleared first, so that endStep does not commit or roll back when the start below fails or
    // the engine is a server.
    lclInStepTransaction = false;
    if (lclDbConnection.engine() != DbEngine::Sqlite)
        return true;
    // The step is a unit of work of the connection: it takes the write
    // lock at once and waits on the busy timeout; the step's own batches
    // join it. Another program that holds the lock longer than the wait
    // is upgrading (or stuck): this start does not go on without it.
    const QDeadlineTimer deadline(std::chrono::seconds(lclLockWait < 0 ? 120 : lclLockWait));
    // Tries at least once, also when the wait is 0 seconds. A negative lclLockWait stands for 120
    // seconds.
    do {
        DbError error;
        if (lclDbConnection.beginTransaction(&error)) {
            lclInStepTransaction = true;
            return true;
        }
        // Only a lock held by another program is worth a new try. Any other error would come back
        // each time, so it ends the wait at once.
        if (!error.description.contains(QLatin1String("locked"), Qt::CaseInsensitive)
            && !error.description.contains(QLatin1String("busy"), Qt::CaseInsensitive)) {
            fail(error);
            return false;
        }
    } while (!deadline.hasExpired());
    // The time is up and the lock is still held elsewhere. The engine's own message is replaced by
    // one that tells the user what is going on.
    fail({ado::adErrEngine, QStringLiteral("De database wordt door een ander programma bijgewerkt."), {}});
    return false;
}

void clsUpdateDb::endStep(bool commit)
{
    // Set only by runStep on a server. Without commit, the unit is destroyed at the end of this
    // block with no call to commit().
    if (lclStepUnit) {
        // Moved into a local first, so that lclStepUnit is empty again whatever the commit gives,
        // and the next step can open its own.
        const std::unique_ptr<DbTransaction> unit = std::move(lclStepUnit);
        if (commit && !unit->commit())
            fail({ado::adErrEngine, QStringLiteral("De stap kon niet worden opgeslagen."), {}});
    }
    // True on a server and after a failed beginStep: there is no file transaction to end.
    if (!lclInStepTransaction)
        return;
    lclInStepTransaction = false;
    if (!commit) {
        lclDbConnection.rollbackTransaction();
        return;
    }
    // This method returns nothing, so a failed commit shows only in lclError. The caller has to
    // look there before it takes the step as done.
    if (!lclDbConnection.commitTransaction())
        fail({ado::adErrEngine, QStringLiteral("De stap kon niet worden opgeslagen."), {}});
}

// The loop stops short: what stopped it is told once the schema lock has
// gone, and its number returned.
qint32 clsUpdateDb::stopShown()
{
    showError(lclLater, QStringLiteral("fncUpdateDb"), lclError.description, lclError.number);
    return lclError.number != 0 ? lclError.number : -1;
}

// Every other start waits on the schema lock (on the file database on the
// step's write lock): what went wrong is told only once they are let go,
// or a box left open would keep them all waiting.
qint32 clsUpdateDb::tellUntold(qint32 prmResult)
{
    lclLater.showNow();
    return prmResult;
}

qint32 clsUpdateDb::fncUpdateDb()
{
    // updateSteps has returned before tellUntold is entered, so its local SchemaLock is already
    // destroyed when the messages appear. Showing them from inside updateSteps would undo that
    // order.
    return tellUntold(updateSteps());
}

qint32 clsUpdateDb::updateSteps()
{
    // An error left from an earlier run would otherwise stop the loop after its first step, where
    // lclError is tested.
    lclError = {};
    const bool server = lclDbConnection.engine() != DbEngine::Sqlite;
    // A local object, so each return below lets go of the lock. It is held over all steps, not
    // taken again for each one.
    modDataBase::SchemaLock lock(lclDbConnection);
    // A negative lclLockWait leaves the length of the wait to the default of acquire; any other
    // value is passed on.
    if (const DbError locked = lclLockWait < 0 ? lock.acquire() : lock.acquire(nullptr, lclLockWait);
        locked.isError()) {
        fail(locked);
        return stopShown();
    }
    bool isArchivonDb = fncIsArchivonDb();

    qint32 result = 0;
    // Allows the server creation to run once in a call. If the version is still below 1.0.8 when
    // it is read again, the loop stops with an error and does not go round for ever.
    bool serverCreationRan = false;
    // Each turn does one step and reads the version afresh. A database at 1.1.6 takes three turns:
    // one to 1.1.7, one to 1.1.8, and one that finds no step from there and ends the loop.
    for (;;) {
        if (!beginStep())
            return stopShown();
        // A step may have renamed the settings' key column: look again.
        lclSettings.setDbConnection(lclDbConnection);
        QString version;
        if (!lclSettings.GetSetting(QStringLiteral("Build"), QStringLiteral("DbVersion"), version, true)) {
            // Only a missing row is version "0"; a row that cannot be read
            // would run the first steps on a database that has them.
            if (lclSettings.lastError().isError()) {
                fail(lclSettings.lastError());
                endStep(false);
                return stopShown();
            }
            version = QStringLiteral("0");
        }
        const StepInfo *step = stepFrom(version.toLower());
        // Versions are compared as text, character by character. That works while each part is a
        // single digit; "1.0.10" would sort before "1.0.8".
        if (step && server && QLatin1String(step->to) <= QLatin1String("1.0.8")) {
            // The steps below 1.0.8 are the file database's. A server
            // database below it is one whose creation did not finish: the
            // creation finishes it (it makes only what is missing) and
            // writes 1.0.8.
            endStep(true);
            if (serverCreationRan) {
                fail({ado::adErrEngine, QStringLiteral("De database is niet volledig aangemaakt."), {}});
                return stopShown();
            }
            serverCreationRan = true;
            std::unique_ptr<BusyIndicator> busy = BusyIndicator::create();
            busy->setCaption(QStringLiteral("Aanmaken database"));
            busy->showBusy();
            const bool created =
                modDataBase::fncCreateServerSchema(lclLater, lclDbConnection, lclSettings, lclDbConnection.engine(),
                                                   *busy);
            busy->closeBusy();
            if (!created) {
                // The creation said what is wrong; the next start tries again.
                return fail({ado::adErrEngine, QStringLiteral("De database is niet volledig aangemaakt."), {}});
            }
            // The creation may have made tblDossierTypes just now, so the earlier answer may no
            // longer hold.
            isArchivonDb = fncIsArchivonDb();
            continue;
        }
        // The step is ended even though nothing was written, because on the file database
        // beginStep took the write lock.
        if (!step) {
            // The current version, a newer one, or a value we do not know:
            // nothing to do and nothing to write.
            endStep(true);
            break;
        }
        QString newVersion;
        qint32 stepResult = 0;
        // A database without tblDossierTypes skips the steps not meant for it but still moves on:
        // at 1.0.1 it goes to 1.0.2 with no action run. Without that, the same version would be
        // read for ever.
        if (isArchivonDb || step->forEveryDatabase)
            stepResult = runStep(QLatin1String(step->from), newVersion, isArchivonDb);
        else
            newVersion = QLatin1String(step->to);
        // On the file database this rolls back all the actions of the step, so the old version
        // number still matches the tables.
        if (stepResult != 0) {
            endStep(false);
            return stopShown();
        }
        // Needed after the step as well as before it: the step from 1.0.5 replaces the Key column
        // of tblSettings by SKey, and the version row is written next.
        lclSettings.setDbConnection(lclDbConnection);
        // Written before endStep, so the new version lands in the same transaction as the work it
        // stands for. If it cannot be saved, the work goes back too.
        if (!newVersion.isEmpty()
            && !lclSettings.SaveSetting(QStringLiteral("Build"), QStringLiteral("DbVersion"), newVersion)) {
            fail(lclSettings.lastError());
            endStep(false);
            return stopShown();
        }
        endStep(true);
        // The only sign of a commit that failed in endStep. Without this test the loop would read
        // the old version and start the same step again.
        if (lclError.isError())
            return stopShown();
        result = stepResult;
    }
    return result;
}

// Lets a statement through when it worked or when its work was found done, which is what allows a
// step that stopped part-way to run again. Anything else is recorded in lclError and ends the
// step.
bool clsUpdateDb::execute(const QString &statement, bool isArchivonDb)
{
    const DbError error = dbExecute(lclDbConnection, statement);
    if (!error.isError() || alreadyDone(statement, error, lclDbConnection.engine(), isArchivonDb))
        return true;
    fail(error);
    return false;
}

// Carries out the actions of one step and returns 0, or a number other than 0 with the cause in
// lclError. It sets prmNewVersion only after every action succeeded and does not write the version
// itself. A unit of work opened here on a server is left for endStep to end.
qint32 clsUpdateDb::runStep(const QString &fromVersion, QString &prmNewVersion, bool prmIsArchivonDb)
{
    const StepInfo *step = stepFrom(fromVersion);
    if (!step)
        return fail({ado::adErrIllegalOperation, QStringLiteral("Geen stap voor versie %1.").arg(fromVersion), {}});
    // updateSteps sends a server to the schema creation before it gets here; this stops the same
    // steps when they are asked for directly through the single-step methods.
    if (lclDbConnection.engine() != DbEngine::Sqlite && QLatin1String(step->to) <= QLatin1String("1.0.8"))
        return fail({ado::adErrIllegalOperation,
                     QStringLiteral("De stap naar %1 is voor het databasebestand; een server begint bij 1.0.8.").arg(QLatin1String(step->to)),
                     {}});
    lclError = {};
    // The early steps work without a busy box; from 1.0.6 on each step has
    // its own, shown once the step has something to show.
    const bool withBox = QLatin1String(step->to) >= QLatin1String("1.0.6");
    std::unique_ptr<BusyIndicator> busy;
    // Used by a step that has no Caption action. It is kept apart from the box, because a caption
    // usually comes before the box exists and has to wait for it.
    QString caption = QStringLiteral("Bezig met bijwerken van tabellen");
    // Makes the box at the first request and returns the same one afterwards. The result is null
    // for the steps to a version below 1.0.6, so callers test it.
    auto box = [&]() -> BusyIndicator * {
        if (!withBox)
            return nullptr;
        if (!busy) {
            busy = BusyIndicator::create();
            busy->setCaption(caption);
            busy->showBusy();
        }
        return busy.get();
    };

    // On a server every schema statement commits at once, so a step cannot
    // be one transaction there: its schema statements run first (each one
    // may run again: what is there already counts as done), then its rows
    // and, in fncUpdateDb, its version row as one unit of work. A step cut
    // off anywhere runs again to the same end. On the file database the
    // whole step is one transaction already and keeps its order.
    const QVector<Action> &actions = actionsOf(fromVersion);
    // A mark in the list of indexes for the moment the unit of work opens. No real index is
    // negative, so it cannot be mistaken for an action.
    constexpr int kUnitBegins = -1;
    QVector<int> order;
    if (lclDbConnection.engine() == DbEngine::Sqlite) {
        for (int i = 0; i < actions.size(); ++i)
            order << i;
    } else {
        // A caption or text goes with the action that follows it.
        QVector<bool> isSchema(actions.size(), false);
        // The walk goes backwards, so that a text takes over the kind of the action after it. For
        // the step from 1.1.0, with actions text, rows, text and eleven indexes at 0 to 13,
        // numbers 2 to 13 become schema work and 0 and 1 do not. The order is then 2 to 13, the
        // mark, 0, 1. A text with nothing after it goes with the rows.
        bool schemaNext = false;
        for (int i = int(actions.size()) - 1; i >= 0; --i) {
            const Action::Kind kind = actions.at(i).kind;
            if (kind != Action::Caption && kind != Action::Text)
                schemaNext = kind == Action::Sql;
            isSchema[i] = schemaNext;
        }
        // Two passes over the same list, so within each group the actions keep the order they were
        // written in; a column is still added before its index.
        for (const bool schemaPass : {true, false}) {
            for (int i = 0; i < actions.size(); ++i) {
                if (isSchema.at(i) == schemaPass)
                    order << i;
            }
            // The mark is put in even when no row work follows, because the version row that
            // updateSteps writes afterwards also belongs in the unit.
            if (schemaPass)
                order << kUnitBegins;
        }
    }

    for (const int index : order) {
        if (index == kUnitBegins) {
            lclStepUnit = std::make_unique<DbTransaction>(lclDbConnection);
            // The inactive unit is thrown away before the return, so that endStep does not try to
            // commit it.
            if (!lclStepUnit->isActive()) {
                lclStepUnit.reset();
                fail({ado::adErrEngine, QStringLiteral("Geen transactie voor de stap."), {}});
                if (busy)
                    busy->closeBusy();
                return lclError.number;
            }
            continue;
        }
        const Action &a = actions.at(index);
        // Tested only now, so the sorting above does not depend on the kind of database.
        if (a.archivonOnly && !prmIsArchivonDb)
            continue;
        bool ok = true;
        switch (a.kind) {
        case Action::Caption:
            // Remembered for a box that is made later, and also set on one that is already open.
            caption = a.file;
            if (busy)
                busy->setCaption(caption);
            break;
        case Action::Text:
            // The first text of a step is what brings up the box; in the early steps box() gives
            // null and the text is dropped.
            if (BusyIndicator *b = box()) {
                b->setText(a.file);
                b->refresh();
            }
            break;
        case Action::Sql: {
            // An empty form means that this engine has nothing to do for the action, and ok stays
            // true.
            const QString statement = formFor(a, lclDbConnection.engine());
            if (!statement.isEmpty())
                ok = execute(statement, prmIsArchivonDb);
            break;
        }
        case Action::Copy:
            // The three strings are table, source column and target column here, not statements.
            ok = fncCopyData(a.file, a.sqlServer, a.mySql) == 0;
            break;
        case Action::Translations:
            // The seed rows are marked with the version their step leads to, so "to" is passed and
            // not fromVersion.
            ok = insertTranslations(QLatin1String(step->to));
            break;
        case Action::German:
            ok = applyGermanPairs();
            break;
        case Action::FillGuids:
            ok = fillGuids(a.file, a.sqlServer, a.mySql);
            break;
        case Action::FirstTabs:
            ok = addFirstTabs();
            break;
        }
        // The first failure ends the step. Nothing is undone here: updateSteps calls
        // endStep(false) when it sees the result.
        if (!ok) {
            if (busy)
                busy->closeBusy();
            return lclError.number != 0 ? lclError.number : -1;
        }
    }
    // Everything in the step from 1.1.6 is limited to a database with tblDossierTypes. On another
    // one the step does nothing, so no box is brought up just for the version number. With withBox
    // true, box() does not return null.
    if (withBox && (step->from != QLatin1String("1.1.6") || prmIsArchivonDb)) {
        BusyIndicator *b = box();
        b->setText(QStringLiteral("Bezig met bijwerken van versienummer"));
        b->refresh();
    }
    prmNewVersion = QLatin1String(step->to);
    if (busy)
        busy->closeBusy();
    return 0;
}

// Copies one column into another in every row. A table that lacks the
// source column was converted before: nothing to do. A missing target is a
// real failure, so that the old column is never dropped unless its values
// arrived.
qint32 clsUpdateDb::fncCopyData(const QString &prmTable, const QString &prmFrom, const QString &prmTo)
{
    // The condition is false for every row, so the query brings back the column names without any
    // data.
    RecordsetPtr probe = modData::fncOpenRecordset(QStringLiteral("select * from %1 where 1 = 0").arg(prmTable),
                                                   ado::adCmdText, lclDbConnection);
    if (!probe->isOpen()) {
        fail(probe->lastError());
        showError(lclLater, QStringLiteral("CopyData"), lclError.description, lclError.number);
        return lclError.number;
    }
    if (probe->fieldIndex(prmFrom) < 0)
        return 0;
    if (probe->fieldIndex(prmTo) < 0) {
        fail({ado::adErrItemNotFound, QStringLiteral("De kolom %1 ontbreekt in %2.").arg(prmTo, prmTable), {}});
        showError(lclLater, QStringLiteral("CopyData"), lclError.description, lclError.number);
        return lclError.number;
    }
    // Key and Order are words of SQL itself, and each engine quotes a name in its own way, so the
    // driver does the quoting. Without it the update of such a column would be a syntax error.
    const QSqlDriver *driver = lclDbConnection.database().driver();
    const QString from = driver->escapeIdentifier(prmFrom, QSqlDriver::FieldName);
    const QString to = driver->escapeIdentifier(prmTo, QSqlDriver::FieldName);
    const DbError error =
        dbExecute(lclDbConnection, QStringLiteral("update %1 set %2 = %3").arg(prmTable, to, from));
    if (error.isError()) {
        fail(error);
        showError(lclLater, QStringLiteral("CopyData"), error.description, error.number);
        return error.number;
    }
    return 0;
}

// The rows go in with the step's version row as one unit of work, so that
// a step that stops part-way and runs again never leaves its rows twice.
bool clsUpdateDb::insertTranslations(const QString &version)
{
    // Joins the step's unit of work where there is one.
    DbTransaction unit(lclDbConnection);
    // A version without seed rows gives an empty list; the loop is then passed over and the method
    // succeeds.
    const QVector<TranslationRow> rows = TranslationSeed::rowsOfStep(version);
    // The other steps leave GE and FR out of the insert. Their German comes later from
    // applyGermanPairs, as far as there is a pair for the English text.
    const bool withOtherLanguages = version == QLatin1String("1.0.9");
    const QString sql = withOtherLanguages
        ? QStringLiteral("insert into tblTranslations (strKey,NL,UK,GE,FR) values(?,?,?,?,?)")
        : QStringLiteral("insert into tblTranslations (strKey,NL,UK) values(?,?,?)");
    for (const TranslationRow &row : rows) {
        // The values have to follow the order of the column names in the statement: three of them,
        // or five with German and French at the end.
        QVariantList values{row.key, row.nl, row.uk};
        if (withOtherLanguages)
            values << row.ge << row.fr;
        const DbError error = dbExecute(lclDbConnection, sql, values);
        // Returns without a commit, so the rows already inserted are not kept on their own.
        if (error.isError()) {
            fail(error);
            return false;
        }
    }
    if (unit.isActive() && !unit.commit()) {
        fail({ado::adErrEngine, QStringLiteral("De vertalingen konden niet worden opgeslagen."), {}});
        return false;
    }
    return true;
}

// Each pair sets the German of every row with that English text, whichever step inserted it. A
// pair that matches no row is not an error, and of two pairs with the same English text the later
// one wins.
bool clsUpdateDb::applyGermanPairs()
{
    DbTransaction unit(lclDbConnection);
    for (const auto &pair : TranslationSeed::germanPairs()) {
        // The pair is English then German, but SET comes before WHERE in the statement, so the
        // second half is bound first.
        const DbError error =
            dbExecute(lclDbConnection, QStringLiteral("update tblTranslations set GE = ? WHERE UK = ?"), {pair.second, pair.first});
        if (error.isError()) {
            fail(error);
            return false;
        }
    }
    if (unit.isActive() && !unit.commit()) {
        fail({ado::adErrEngine, QStringLiteral("De Duitse teksten konden niet worden opgeslagen."), {}});
        return false;
    }
    return true;
}

// Gives rows a new GUID each. A row that cannot be saved is passed over;
// rows that cannot be read leave nothing to fill.
bool clsUpdateDb::fillGuids(const QString &table, const QString &column, const QString &where)
{
    // Rows are found again by Id for the update, so a table filled this way needs a column of that
    // name.
    const QString keyColumn = QStringLiteral("Id");
    RecordsetPtr rs = modData::fncOpenRecordset(
        QStringLiteral("Select %1 from %2%3").arg(keyColumn, table, where.isEmpty() ? QString() : QStringLiteral(" where ") + where),
        ado::adCmdText, lclDbConnection);
    if (!rs->isOpen())
        return true;
    DbTransaction unit(lclDbConnection);
    // Each row gets its own update with its own GUID; one statement for the whole table would give
    // all rows the same value.
    for (; !rs->Eof(); rs->MoveNext()) {
        QString guid;
        // A row without a new GUID is passed over, as one that cannot be
        // saved is.
        if (modCreateGuid::fncCreateGuid(guid) != 0) {
            qCWarning(lcUpgrade).noquote() << "No GUID could be made for a row of" << table;
            continue;
        }
        const DbError error = dbExecute(lclDbConnection, QStringLiteral("update %1 set %2 = ? where %3 = ?").arg(table, column, keyColumn),
                                        {guid, rs->Fields(0).Value()});
        // Only logged, not put in lclError, so one bad row does not stop the step.
        if (error.isError())
            qCWarning(lcUpgrade).noquote() << "No GUID for a row of" << table << ":" << error.text();
    }
    if (unit.isActive())
        unit.commit();
    // True on every path, so the step goes on and the version is raised even if some rows have no
    // GUID. The warnings in the log are what tells of them.
    return true;
}

// The first step of an old file database: the tab tables, and one tab for
// every dossier type, unless the tab table is there already.
bool clsUpdateDb::addFirstTabs()
{
    QStringList tables;
    const DbError listed = modDataBase::fncListTables(lclDbConnection, tables);
    if (listed.isError()) {
        fail(listed);
        return false;
    }
    // The test looks at tblDossierTabs alone: if it is there, tblDossierRefTabs is not created and
    // no tabs are inserted.
    if (modDataBase::fncHasTable(tables, QStringLiteral("tblDossierTabs")))
        return true;
    const bool file = lclDbConnection.engine() == DbEngine::Sqlite;
    const QStringList creates = file
        ? QStringList{fileCreate("tblDossierTabs", {"DossierTypeId", "TabDescription", "TabType", "Order"}),
                      fileCreate("tblDossierRefTabs", {"DossierReferenceId", "TabDescription", "TabType", "Order"})}
        : QStringList{QStringLiteral("CREATE TABLE tblDossierTabs (Id COUNTER CONSTRAINT IdConst PRIMARY KEY,DossierTypeId LONG,"
                                     "TabDescription TEXT(50),TabType TEXT(50),Order LONG)"),
                      QStringLiteral("CREATE TABLE tblDossierRefTabs (Id COUNTER CONSTRAINT IdConst PRIMARY KEY,"
                                     "DossierReferenceId LONG,TabDescription TEXT(50),TabType TEXT(50),Order LONG)")};
    // With true as the second argument a missing table counts as a real failure. A
    // tblDossierRefTabs that exists already is still accepted as done.
    for (const QString &create : creates) {
        if (!execute(create, true))
            return false;
    }
    // Read after the tables are made, since each dossier type found here becomes a row in the new
    // tblDossierTabs.
    RecordsetPtr types = modData::fncOpenRecordset(QStringLiteral("Select * from tblDossierTypes"), ado::adCmdText,
                                                   lclDbConnection);
    if (!types->isOpen()) {
        fail(types->lastError());
        return false;
    }
    // A database this old may not have the stable id yet; the key is the
    // value the stable id will be given.
    const QString idColumn = types->fieldIndex(QStringLiteral("TypeId")) >= 0 ? QStringLiteral("TypeId") : QStringLiteral("Id");
    // Order is a word of SQL, so the file form has to put it in quotes. Only the type is bound;
    // the rest of the first tab is the same for every dossier type.
    const QString insert = file
        ? QStringLiteral("insert into tblDossierTabs (DossierTypeId ,TabDescription ,TabType ,\"Order\" ) VALUES (?, 'Dossier', 'Dossiertype', 1)")
        : QStringLiteral("insert into tblDossierTabs (DossierTypeId ,TabDescription ,TabType ,Order ) VALUES (?, 'Dossier', 'Dossiertype', 1)");
    for (; !types->Eof(); types->MoveNext()) {
        QVariant typeId = types->Fields(idColumn).Value();
        // A TypeId that is empty or 0 does not point to a type yet, so the key takes its place: a
        // type with Id 5 and an empty TypeId gets a tab with DossierTypeId 5.
        if (typeId.isNull() || typeId.toInt() == 0)
            typeId = types->Fields(QStringLiteral("Id")).Value();
        const DbError error = dbExecute(lclDbConnection, insert, {typeId});
        if (error.isError()) {
            fail(error);
            return false;
        }
    }
    return true;
}

// This and the methods below run one step by itself, without the schema lock, the check of the
// recorded version or the writing of the new one. On success v receives the version reached. The
// first five always treat the database as one that has tblDossierTypes.
qint32 clsUpdateDb::fncUp101(QString &v) { return tellUntold(runStep(QStringLiteral("0"), v, true)); }
qint32 clsUpdateDb::fncUpTo102(QString &v) { return tellUntold(runStep(QStringLiteral("1.0.1"), v, true)); }
qint32 clsUpdateDb::fncUpTo103(QString &v) { return tellUntold(runStep(QStringLiteral("1.0.2"), v, true)); }
qint32 clsUpdateDb::fncUpTo104(QString &v) { return tellUntold(runStep(QStringLiteral("1.0.3"), v, true)); }
qint32 clsUpdateDb::fncUpTo105(QString &v) { return tellUntold(runStep(QStringLiteral("1.0.4"), v, true)); }
// From here on the caller says whether the database has tblDossierTypes; with false, the actions
// marked archivonOnly are passed over.
qint32 clsUpdateDb::fncUpTo106(QString &v, bool a) { return tellUntold(runStep(QStringLiteral("1.0.5"), v, a)); }
qint32 clsUpdateDb::fncUpTo107(QString &v, bool a) { return tellUntold(runStep(QStringLiteral("1.0.6"), v, a)); }
qint32 clsUpdateDb::fncUpTo108(QString &v, bool a) { return tellUntold(runStep(QStringLiteral("1.0.7"), v, a)); }
// The first of these that runs on a server; runStep refuses the ones above there, since they lead
// to 1.0.8 or lower.
qint32 clsUpdateDb::fncUpTo109(QString &v, bool a) { return tellUntold(runStep(QStringLiteral("1.0.8"), v, a)); }
qint32 clsUpdateDb::fncUpTo110(QString &v, bool a) { return tellUntold(runStep(QStringLiteral("1.0.9"), v, a)); }
qint32 clsUpdateDb::fncUpTo111(QString &v, bool a) { return tellUntold(runStep(QStringLiteral("1.1.0"), v, a)); }
qint32 clsUpdateDb::fncUpTo112(QString &v, bool a) { return tellUntold(runStep(QStringLiteral("1.1.1"), v, a)); }
qint32 clsUpdateDb::fncUpTo113(QString &v, bool a) { return tellUntold(runStep(QStringLiteral("1.1.2"), v, a)); }
qint32 clsUpdateDb::fncUpTo114(QString &v, bool a) { return tellUntold(runStep(QStringLiteral("1.1.3"), v, a)); }
qint32 clsUpdateDb::fncUpTo115(QString &v, bool a) { return tellUntold(runStep(QStringLiteral("1.1.4"), v, a)); }
qint32 clsUpdateDb::fncUpTo116(QString &v, bool a) { return tellUntold(runStep(QStringLiteral("1.1.5"), v, a)); }
qint32 clsUpdateDb::fncUpTo117(QString &v, bool a) { return tellUntold(runStep(QStringLiteral("1.1.6"), v, a)); }
// Ends the chain: v becomes 1.1.8, and no step starts from that version.
qint32 clsUpdateDb::fncUpTo118(QString &v, bool a) { return tellUntold(runStep(QStringLiteral("1.1.7"), v, a)); }
