#include "DatabaseImport.h"

#include "FileDatabaseCopy.h"
#include "PreparedStatement.h"
#include "SchemaCatalog.h"
#include "modProgramIndexes.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlDriver>
#include <QVersionNumber>

#include <limits>
#include <map>
#include <memory>

namespace {

// The most values one statement binds; every engine takes this many.
constexpr int kMostValuesPerStatement = 999;
// The most rows one insert statement carries.
constexpr int kMostRowsPerStatement = 50;
// A server takes up to 65,535 values a statement, and each statement costs
// it round trips of its own: there an insert carries more rows.
constexpr int kMostValuesPerServerStatement = 20000;
constexpr int kMostRowsPerServerStatement = 500;
// The most rows one probe asks the target about.
constexpr int kMostRowsPerProbe = 200;
// The most probe and insert statements of other sizes kept prepared.
constexpr std::size_t kMostKeptStatements = 16;

QString quoted(const DbConnection &connection, const QString &name, QSqlDriver::IdentifierType type)
{
    const QSqlDriver *driver = connection.database().driver();
    return driver ? driver->escapeIdentifier(name, type) : name;
}

bool sameText(const QVariant &value, const char *text)
{
    return value.toString().trimmed().compare(QLatin1String(text), Qt::CaseInsensitive) == 0;
}

// Whether a text holds printable ASCII and blanks only: its decomposition
// is itself, and its case folding its lower case.
bool isPlainAscii(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x7F || (c.unicode() < 0x20 && !c.isSpace()))
            return false;
    }
    return true;
}

// A key the way the engines compare texts at most loosely: without case,
// accents or trailing blanks. Two keys the target may take for equal are
// equal here; the target itself decides.
QString looseKey(const QVariantList &values)
{
    QString key;
    for (const QVariant &value : values) {
        if (value.isNull()) {
            key += QStringLiteral("\x01N");
        } else if (const QString text = value.toString(); isPlainAscii(text)) {
            // Nothing to decompose and no marks: the same key, without the
            // cost of the normalization on every dossier of a large import.
            key += text.toLower().trimmed();
        } else {
            const QString decomposed = value.toString().normalized(QString::NormalizationForm_KD);
            QString bare;
            bare.reserve(decomposed.size());
            for (const QChar c : decomposed) {
                if (!c.isMark())
                    bare += c;
            }
            key += bare.toCaseFolded().trimmed();
        }
        key += QChar(0x1F);
    }
    return key;
}

// A key of whole numbers (or nulls) as one byte string; false when a value
// is anything else, whose comparison only the target can make.
bool wholeNumberKey(const QVariantList &values, QByteArray &key)
{
    key.clear();
    for (const QVariant &value : values) {
        if (value.isNull()) {
            key += 'N';
            continue;
        }
        qint64 number = 0;
        switch (value.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::UInt:
            number = value.toLongLong();
            break;
        case QMetaType::ULongLong:
            if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
                return false;
            number = value.toLongLong();
            break;
        default:
            return false;
        }
        key += 'I';
        key.append(reinterpret_cast<const char *>(&number), sizeof number);
    }
    return true;
}

// Where two connections reach the same database.
QStringList whereabouts(const DbConnection &connection)
{
    if (connection.engine() == DbEngine::Sqlite) {
        const QFileInfo file(connection.databaseName());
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

// A value as it goes into the target, as the program has always written
// copied values: null stays null, a yes/no value is 1 or 0, a text loses
// its outer blanks and an empty one becomes null, an empty number 0.
QVariant copiedValue(const QVariant &value, ado::DataType type)
{
    if (value.isNull())
        return QVariant();
    if (type == ado::adBoolean)
        return QVariant(value.toBool() ? 1 : 0);
    const bool isString = value.metaType().id() == QMetaType::QString;
    if (ado::isNumeric(type)) {
        // The file database lets a text into a number column; it goes on
        // as the number column takes it.
        if (!isString)
            return value;
        const QString number = value.toString().trimmed();
        return number.isEmpty() ? QVariant(0) : QVariant(number);
    }
    if (ado::isText(type) || isString) {
        const QString text = value.toString().trimmed();
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    return value;
}

// Every row of a statement, each as its values.
DbError readRows(const DbConnection &connection, const QString &sql, QList<QVariantList> &rows)
{
    PreparedStatement statement(connection, sql);
    if (!statement.exec())
        return statement.lastError();
    const int fields = statement.fieldCount();
    while (statement.next()) {
        QVariantList row;
        row.reserve(fields);
        for (int i = 0; i < fields; ++i)
            row << statement.value(i);
        rows << row;
    }
    const DbError error = statement.lastError();
    statement.finish();
    return error;
}

QString settingOf(const DbConnection &connection, const QString &section, const QString &key)
{
    PreparedStatement read(connection, QStringLiteral("select Value from tblSettings where Section = ? and SKey = ?"));
    if (read.exec({section, key}) && read.next())
        return read.value(0).toString().trimmed();
    return {};
}

// Whether a column the catalogue adds at prmAdded is there at prmVersion.
bool existsAt(const QString &added, const QVersionNumber &version)
{
    return added == QLatin1String("base") || QVersionNumber::fromString(added) <= version;
}

// A stable id as read, or 0 when there is none.
qint64 idOf(const QVariant &value)
{
    bool ok = false;
    const qint64 id = value.toLongLong(&ok);
    return ok && !value.isNull() ? id : 0;
}

// The GUID column that goes with a stable id (TypeId: TypeGuid).
QString guidColumnOf(const QString &stableId)
{
    return stableId.chopped(2) + QStringLiteral("Guid");
}

// The rows named in an import line: the first few, and how many more.
void nameRow(QStringList &named, const QString &row)
{
    if (named.size() < DatabaseImport::kMostNamed)
        named << row;
}

} // namespace

const QList<DatabaseImport::Table> &DatabaseImport::tables()
{
    static const QList<Table> all{
        {QStringLiteral("tblSettings"), QStringLiteral("Section,sKey"), QString()},
        {QStringLiteral("tblChecklistFields"), QStringLiteral("TabType,Fielddescription"), QString()},
        {QStringLiteral("tblChecklistRefFields"), QStringLiteral("TabRefId,FieldDescription"), QString()},
        {QStringLiteral("tblDocument"), QStringLiteral("DocId"), QStringLiteral("DocId")},
        {QStringLiteral("tblDossierDbRelation"), QStringLiteral("DbKey"), QStringLiteral("DbRelId")},
        {QStringLiteral("tblDossierFields"), QStringLiteral("DossierId,FieldDescription,intOrder"), QString()},
        {QStringLiteral("tblDossierLinks"), QStringLiteral("DossierFrom,DossierTo"), QString()},
        {QStringLiteral("tblDossierReference"), QStringLiteral("RefId"), QStringLiteral("RefId")},
        {QStringLiteral("tblDossierRefTabs"), QStringLiteral("RefTabId"), QStringLiteral("RefTabId")},
        {QStringLiteral("tblDossierRelations"), QStringLiteral("RelId"), QStringLiteral("RelId")},
        {QStringLiteral("tblDossierTabs"), QStringLiteral("TabId"), QStringLiteral("TabId")},
        {QStringLiteral("tblDossierTypes"), QStringLiteral("TypeId"), QStringLiteral("TypeId")},
        {QStringLiteral("tblScreens"), QStringLiteral("ScreenId"), QStringLiteral("ScreenId")},
        {QStringLiteral("tblScreenSettings"), QStringLiteral("ScreenSettingsId"), QStringLiteral("ScreenSettingsId")},
        {QStringLiteral("tblTree"), QStringLiteral("TreeId"), QStringLiteral("TreeId")},
        {QStringLiteral("tblTreeItem"), QStringLiteral("TreeItemId"), QStringLiteral("TreeItemId")},
    };
    return all;
}

DatabaseImport::DatabaseImport(const DbConnection &prmFrom, const DbConnection &prmTo) : m_from(prmFrom), m_to(prmTo)
{
}

DatabaseImport::Refusal DatabaseImport::fncCheckSource() const
{
    if (m_from.isNull() || !m_from.isOpen() || m_to.isNull() || !m_to.isOpen())
        return {QStringLiteral("De opgegeven database bestaat niet of is niet toegankelijk."), {}};
    if (m_from == m_to || (m_from.engine() == m_to.engine() && whereabouts(m_from) == whereabouts(m_to)))
        return {QStringLiteral("De gekozen database is de database waarmee u werkt; deze kan niet in zichzelf worden "
                               "geïmporteerd."),
                {}};
    // The stable ids that keep the rows together came with 1.0.6: the rows
    // of an older database would lose their links.
    PreparedStatement version(
        m_from, QStringLiteral("select Value from tblSettings where Section = ? and SKey = ?"));
    QString found;
    if (version.exec({QStringLiteral("Build"), QStringLiteral("DbVersion")}) && version.next())
        found = version.value(0).toString().trimmed();
    const QVersionNumber number = QVersionNumber::fromString(found);
    if (found.isEmpty() || number.isNull() || number < QVersionNumber::fromString(oldestSource()))
        return {QStringLiteral("De gekozen database heeft versie $%$; alleen databases vanaf versie $%$ kunnen worden "
                               "geïmporteerd."),
                {found.isEmpty() ? QStringLiteral("?") : found, oldestSource()}};

    // Every table and column the import reads must be there as the version
    // the source claims has them, and nothing the program does not know:
    // a file that only looks like a database of the program is refused
    // before a row of it reaches the target.
    QStringList missing;
    QStringList unknown;
    for (const Table &table : tables()) {
        const TableDef *known = SchemaCatalog::table(table.name);
        const QVector<DbConnection::ColumnInfo> columns = m_from.columnsOf(table.name);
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
        for (const DbConnection::ColumnInfo &column : columns) {
            if (!known->column(column.name))
                unknown << table.name + QLatin1Char('.') + column.name;
        }
    }
    if (!missing.isEmpty() || !unknown.isEmpty())
        return {QStringLiteral("De gekozen database is geen database van dit programma (versie $%$). Ontbreekt: $%$. "
                               "Onbekend: $%$."),
                {found, missing.isEmpty() ? QStringLiteral("-") : missing.join(QStringLiteral(", ")),
                 unknown.isEmpty() ? QStringLiteral("-") : unknown.join(QStringLiteral(", "))}};
    return {};
}

namespace {
const QString kMarkSection = QStringLiteral("Import");
const QString kMarkKey = QStringLiteral("Interrupted");
} // namespace

DbError DatabaseImport::fncMarkRunning()
{
    QString source = m_from.databaseName();
    if (m_from.engine() == DbEngine::Sqlite)
        source = QFileInfo(source).absoluteFilePath();
    DbTransaction unit(m_to);
    if (!unit.isActive())
        return unit.error();
    if (const DbError error = dbExecute(m_to, QStringLiteral("delete from tblSettings where Section = ? and SKey = ?"),
                                        {kMarkSection, kMarkKey});
        error.isError())
        return error;
    if (const DbError error = dbExecute(m_to, QStringLiteral("insert into tblSettings (Section, SKey, Value) values (?, ?, ?)"),
                                        {kMarkSection, kMarkKey, source.right(255)});
        error.isError())
        return error;
    if (!unit.commit())
        return {ado::adErrEngine, QStringLiteral("The mark of the import could not be written."), {}};
    return {};
}

DbError DatabaseImport::fncMarkFinished()
{
    return dbExecute(m_to, QStringLiteral("delete from tblSettings where Section = ? and SKey = ?"),
                     {kMarkSection, kMarkKey});
}

QString DatabaseImport::fncInterruptedImport(const DbConnection &prmTarget)
{
    return settingOf(prmTarget, kMarkSection, kMarkKey);
}

QString DatabaseImport::fncSourceDocumentPath() const
{
    return settingOf(m_from, QStringLiteral("Storage"), QStringLiteral("DocumentPath"));
}

DbError DatabaseImport::planKeys(const QString &table, const QStringList &columns, const KeyOf &keyOf,
                                 KeyMap &map) const
{
    // The id first, then what the key is made of.
    const QString sql = QStringLiteral("select ") + columns.join(QLatin1Char(',')) + QStringLiteral(" from ") + table;
    QList<QVariantList> held;
    if (const DbError error = readRows(m_to, sql, held); error.isError())
        return error;
    QList<QVariantList> offered;
    if (const DbError error = readRows(m_from, sql, offered); error.isError())
        return error;
    QHash<QString, qint64> idOfKey;
    QSet<qint64> heldIds;
    qint64 highest = 0;
    for (const QVariantList &row : std::as_const(held)) {
        const qint64 id = idOf(row.value(0));
        heldIds.insert(id);
        highest = qMax(highest, id);
        idOfKey.insert(looseKey(keyOf(row, false)), id);
    }
    for (const QVariantList &row : std::as_const(offered))
        highest = qMax(highest, idOf(row.value(0)));
    for (const QVariantList &row : std::as_const(offered)) {
        const qint64 id = idOf(row.value(0));
        if (id == 0)
            continue;
        const QString key = looseKey(keyOf(row, true));
        if (const auto there = idOfKey.constFind(key); there != idOfKey.cend()) {
            // The target's row (or a row of the source before it with the
            // same key): this one is not copied, and what refers to it
            // refers to that one.
            map.present.insert(id);
            map.ids.insert(id, there.value());
            continue;
        }
        qint64 copiedAs = id;
        if (heldIds.contains(id)) {
            copiedAs = ++highest;
            map.renumbered.insert(id);
            map.ids.insert(id, copiedAs);
        }
        heldIds.insert(copiedAs);
        idOfKey.insert(key, copiedAs);
    }
    return {};
}

QStringList DatabaseImport::typesWithOtherFields() const
{
    // A type's fields as one text per type: order, name and kind.
    const auto fieldsOf = [](const DbConnection &connection, QHash<qint64, QStringList> &fields) {
        QList<QVariantList> rows;
        const DbError error = readRows(
            connection, QStringLiteral("select DossierId, intOrder, FieldDescription, FieldType from tblDossierFields"),
            rows);
        for (const QVariantList &row : std::as_const(rows))
            fields[idOf(row.value(0))] << looseKey({row.value(1).toLongLong(), row.value(2), row.value(3)});
        for (QStringList &list : fields)
            list.sort();
        return error;
    };
    QHash<qint64, QStringList> offered;
    QHash<qint64, QStringList> held;
    QList<QVariantList> names;
    if (fieldsOf(m_from, offered).isError() || fieldsOf(m_to, held).isError()
        || readRows(m_from, QStringLiteral("select TypeId, DossierType from tblDossierTypes"), names).isError())
        return {QStringLiteral("tblDossierFields")};
    QStringList differing;
    for (const QVariantList &row : std::as_const(names)) {
        const qint64 id = idOf(row.value(0));
        if (!m_plan.types.present.contains(id))
            continue;
        if (offered.value(id) != held.value(m_plan.types.ids.value(id)))
            differing << row.value(1).toString().trimmed();
    }
    differing.removeDuplicates();
    return differing;
}

DbError DatabaseImport::planClashes(const Table &table)
{
    const QString guid = guidColumnOf(table.stableId);
    const auto hasGuid = [&](const DbConnection &connection) {
        for (const DbConnection::ColumnInfo &column : connection.columnsOf(table.name)) {
            if (column.name.compare(guid, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    };
    // Without GUIDs on both sides a row cannot be told from another of the
    // same id: the probe takes it for present, as it always did.
    if (!hasGuid(m_from) || !hasGuid(m_to))
        return {};
    const QString sql = QStringLiteral("select ") + table.stableId + QLatin1Char(',') + guid
        + QStringLiteral(" from ") + table.name + QStringLiteral(" where ") + guid + QStringLiteral(" is not null");
    QList<QVariantList> rows;
    if (const DbError error = readRows(m_to, sql, rows); error.isError())
        return error;
    QHash<qint64, QString> held;
    held.reserve(rows.size());
    for (const QVariantList &row : std::as_const(rows))
        held.insert(idOf(row.value(0)), row.value(1).toString().trimmed().toUpper());
    rows.clear();
    // Only an id the target holds can clash: a target without GUIDs in the
    // table (a new database) needs no look at the source's rows.
    if (held.isEmpty())
        return {};
    if (const DbError error = readRows(m_from, sql, rows); error.isError())
        return error;
    QSet<qint64> &clashes = m_plan.clashes[table.name.toLower()];
    for (const QVariantList &row : std::as_const(rows)) {
        const qint64 id = idOf(row.value(0));
        const auto there = held.constFind(id);
        const QString mine = row.value(1).toString().trimmed().toUpper();
        if (there != held.cend() && !there.value().isEmpty() && !mine.isEmpty() && there.value() != mine)
            clashes.insert(id);
    }
    return {};
}

DatabaseImport::Refusal DatabaseImport::fncPlanKeys()
{
    m_plan = Plan();
    const auto mapped = [](const KeyMap &map, const QVariant &value) {
        const qint64 id = idOf(value);
        return QVariant(map.ids.value(id, id));
    };
    const auto failed = [](const DbError &error) {
        return Refusal{QStringLiteral("De sleutels van de gekozen database konden niet worden vergeleken: $%$"),
                       {error.text()}};
    };
    // A type by its name; a type's tab by its type and tab type; a dossier
    // by its type and number; a dossier's tab by its dossier and tab type.
    DbError error = planKeys(QStringLiteral("tblDossierTypes"), {QStringLiteral("TypeId"), QStringLiteral("DossierType")},
                             [](const QVariantList &row, bool) { return QVariantList{row.value(1)}; }, m_plan.types);
    if (error.isError())
        return failed(error);
    if (const QStringList differing = typesWithOtherFields(); !differing.isEmpty())
        return {QStringLiteral("De gekozen database heeft dossiertypes met dezelfde naam maar andere velden: $%$. Er is "
                               "niets geïmporteerd."),
                {differing.join(QStringLiteral(", "))}};
    error = planKeys(QStringLiteral("tblDossierTabs"),
                     {QStringLiteral("TabId"), QStringLiteral("DossierTypeId"), QStringLiteral("TabType")},
                     [&](const QVariantList &row, bool fromSource) {
                         return QVariantList{fromSource ? mapped(m_plan.types, row.value(1)) : row.value(1), row.value(2)};
                     },
                     m_plan.tabs);
    if (error.isError())
        return failed(error);
    // A dossier's number as text came with 1.1.3; before, its number alone.
    bool numberAsText = false;
    for (const DbConnection::ColumnInfo &column : m_from.columnsOf(QStringLiteral("tblDossierReference")))
        numberAsText = numberAsText || column.name.compare(QLatin1String("DossierIdText"), Qt::CaseInsensitive) == 0;
    error = planKeys(QStringLiteral("tblDossierReference"),
                     {QStringLiteral("RefId"), QStringLiteral("DossierType"),
                      numberAsText ? QStringLiteral("DossierIdText") : QStringLiteral("DossierId"),
                      QStringLiteral("DossierId")},
                     [&](const QVariantList &row, bool fromSource) {
                         const QVariant number = row.value(2).toString().trimmed().isEmpty() ? row.value(3) : row.value(2);
                         return QVariantList{fromSource ? mapped(m_plan.types, row.value(1)) : row.value(1),
                                             number.toString().trimmed()};
                     },
                     m_plan.dossiers);
    if (error.isError())
        return failed(error);
    error = planKeys(QStringLiteral("tblDossierRefTabs"),
                     {QStringLiteral("RefTabId"), QStringLiteral("DossierReferenceId"), QStringLiteral("TabType")},
                     [&](const QVariantList &row, bool fromSource) {
                         return QVariantList{fromSource ? mapped(m_plan.dossiers, row.value(1)) : row.value(1),
                                             row.value(2)};
                     },
                     m_plan.dossierTabs);
    if (error.isError())
        return failed(error);
    static const QSet<QString> keyed{QStringLiteral("tbldossiertypes"), QStringLiteral("tbldossiertabs"),
                                     QStringLiteral("tbldossierreference"), QStringLiteral("tbldossierreftabs")};
    for (const Table &table : tables()) {
        if (table.stableId.isEmpty() || keyed.contains(table.name.toLower()))
            continue;
        if (const DbError clash = planClashes(table); clash.isError())
            return failed(clash);
    }
    m_plan.made = true;
    return {};
}

DbError DatabaseImport::fncEnsureProbeIndexes()
{
    struct ProbeIndex {
        const char *name;
        const char *table;
        const char *columns;
    };
    // The probe keys that no index of the schema begins with.
    static const ProbeIndex indexes[] = {
        {"axProbeDbKey", "tblDossierDbRelation", "dbKey"},
        {"axProbeLinks", "tblDossierLinks", "DossierFrom, DossierTo"},
        {"axProbeCheckList", "tblCheckListFields", "TabType, FieldDescription"},
    };
    DbError first;
    for (const ProbeIndex &index : indexes) {
        const QString table = QLatin1String(index.table);
        DbError error;
        const QSet<QString> existing = modProgramIndexes::fncExistingIndexes(m_to, table, error);
        if (!error.isError())
            error = modProgramIndexes::fncEnsureIndex(m_to, QLatin1String(index.name), table,
                                                      QLatin1String(index.columns), existing);
        if (error.isError() && !first.isError())
            first = error;
    }
    return first;
}

QList<DatabaseImport::TableResult> DatabaseImport::fncImport(bool prmCheck)
{
    // Nothing is written when the keys cannot be matched.
    if (!m_plan.made && fncPlanKeys().isRefused())
        return {};
    // A missing index only makes the probes slow; the import goes on.
    if (prmCheck)
        (void)fncEnsureProbeIndexes();
    // Without its mark a stopped run would go unnoticed; the import goes
    // on all the same, as it always did.
    (void)fncMarkRunning();
    QList<TableResult> results;
    for (const Table &table : tables())
        results << fncCopyTable(table, prmCheck ? Mode::Merge : Mode::Insert);
    (void)fncMarkFinished();
    return results;
}

// The copy of one table, step by step: what it reads of the source and the
// target before the first row, and the state of the rows on their way.
class DatabaseImport::TableCopy {
public:
    TableCopy(DatabaseImport &import, const Table &table, Mode mode)
        : m_import(import), m_table(table), m_mode(mode), m_from(import.m_from), m_to(import.m_to),
          m_plan(import.m_plan)
    {
        m_result.table = table.name;
        m_progress = {table.name, 0, 0};
    }

    TableResult fncRun();

private:
    // What the plan of the whole import does with a row.
    enum class Verdict { Copy, Present, Clash };

    void tell();
    bool fncCountSource();
    bool fncOpenSource();
    bool fncEmptyTarget();
    void fncReadColumns();
    bool fncPrepareInserts();
    void fncFindKeyColumns();
    void fncLoadKnownKeys();
    void fncPreparePlan();
    void fncCopyRows();
    bool fncChooseEngineCopy();
    bool fncFillMaps();
    bool fncPrepareEngineCopy();
    void fncCopyInEngine();
    bool engineUnit(qint64 low, qint64 high, qint64 rows);
    void fncRowsOneAtATime(qint64 low, qint64 high);
    void fncLetGoOfSource();
    QString engineValue(int column) const;
    void fncOffer();
    bool isOwnSetting() const;
    Verdict judge(QVariantList &row);
    bool probe(const QVariantList &keyValues, DbError &error);
    bool probeMany(const QList<int> &asked, QSet<int> &found);
    void fncProbeBatch();
    void fncInsertRows(const QList<const QVariantList *> &rows);
    PreparedStatement &insertOf(int rows);
    void refuse(const DbError &error);
    void flush();
    bool commit();
    int columnOf(const char *name) const;

    DatabaseImport &m_import;
    const Table &m_table;
    const Mode m_mode;
    const DbConnection &m_from;
    const DbConnection &m_to;
    const Plan &m_plan;
    TableResult m_result;
    Progress m_progress;
    QString m_sourceTable;
    QString m_targetTable;
    std::unique_ptr<PreparedStatement> m_rows;

    // Every column but the first, typed as the target takes it.
    QStringList m_columns;
    QVector<ado::DataType> m_types;
    int m_columnCount = 0;
    int m_rowsPerStatement = 1;
    // "insert into T (columns) values " and one row's "(?,…)".
    QString m_insertHead;
    QString m_oneRow;
    std::unique_ptr<PreparedStatement> m_insertOne;
    std::unique_ptr<PreparedStatement> m_insertMany;

    // The probe's key columns, by their place among the copied columns
    // (-1: a key the source lacks, which probes as empty), and one probe
    // per pattern of empty keys.
    bool m_probing = false;
    QStringList m_keyNames;
    QList<int> m_keyColumns;
    std::map<quint32, std::unique_ptr<PreparedStatement>> m_probes;
    std::map<QString, std::unique_ptr<PreparedStatement>> m_setProbes;
    std::map<int, std::unique_ptr<PreparedStatement>> m_inserts;
    QSet<QByteArray> m_known;
    bool m_knownInUse = false;

    // The plan's part in this table.
    QList<std::pair<int, const KeyMap *>> m_remapped;
    int m_ownColumn = -1;
    const KeyMap *m_ownMap = nullptr;
    int m_fieldsType = -1;
    int m_dbKeyColumn = -1;
    int m_stableColumn = -1;
    const QSet<qint64> *m_clashes = nullptr;

    // The settings rows that are the target's own.
    bool m_settingsTable = false;
    int m_sectionColumn = -1;
    int m_keyColumn = -1;

    // Rows wait here until a batch is together: its rows whose keys only
    // the target can tell are probed in one statement, and the others go in
    // a statement's worth at a time. A batch holds no key twice, so that a
    // row is probed only once a row of the same key before it is in.
    struct Waiting {
        QVariantList values;
        QVariantList keys;
        bool probe = false;
        bool insert = true;
    };
    QVariantList m_values;
    QByteArray m_knownKey;
    QList<Waiting> m_batch;
    QSet<QByteArray> m_batchKeys;
    int m_batchLimit = 1;
    std::unique_ptr<DbTransaction> m_unit;
    qint64 m_unitRows = 0;
    qint64 m_unitInserted = 0;
    QElapsedTimer m_unitClock;

    // The copy by the engine: how each column's value is converted, the
    // temporary tables that hold the plan's ids (by column) and the ids of
    // other records, and the statements of a unit.
    enum class Kind { Text, Number, YesNo };
    QVector<Kind> m_kinds;
    QHash<int, QString> m_mapTables;
    QString m_clashTable;
    bool m_attached = false;
    std::unique_ptr<PreparedStatement> m_engineRange;
    std::unique_ptr<PreparedStatement> m_engineInsert;
    std::unique_ptr<PreparedStatement> m_engineLast;
    std::unique_ptr<PreparedStatement> m_engineDoubled;
    std::unique_ptr<PreparedStatement> m_engineJudged;
    // How long the last unit worked before its commit.
    qint64 m_engineWorked = 0;
};

void DatabaseImport::TableCopy::tell()
{
    if (m_import.m_progress)
        m_import.m_progress(m_progress);
}

bool DatabaseImport::TableCopy::fncCountSource()
{
    PreparedStatement count(m_from, QStringLiteral("select count(*) from ") + m_sourceTable);
    if (!count.exec() || !count.next()) {
        m_result.failure = count.lastError();
        return false;
    }
    m_progress.total = count.value(0).toLongLong();
    return true;
}

// The source is read before anything of the target goes: a table that
// cannot be read leaves the target's rows as they were.
bool DatabaseImport::TableCopy::fncOpenSource()
{
    m_rows = std::make_unique<PreparedStatement>(m_from, QStringLiteral("select * from ") + m_sourceTable);
    if (!m_rows->exec()) {
        m_result.failure = m_rows->lastError();
        return false;
    }
    return true;
}

bool DatabaseImport::TableCopy::fncEmptyTarget()
{
    DbTransaction unit(m_to);
    PreparedStatement empty(m_to, QStringLiteral("delete from ") + m_targetTable);
    if (!unit.isActive() || !empty.exec() || !unit.commit()) {
        m_result.failure = unit.isActive() ? empty.lastError() : unit.error();
        return false;
    }
    return true;
}

// A yes/no column of the target gets 1 or 0 whatever the source stored.
void DatabaseImport::TableCopy::fncReadColumns()
{
    QHash<QString, bool> targetYesNo;
    for (const DbConnection::ColumnInfo &column : m_to.columnsOf(m_table.name)) {
        const QString declared = column.declaredType.toUpper();
        targetYesNo.insert(column.name.toLower(),
                           declared.contains(QLatin1String("BIT")) || declared.contains(QLatin1String("BOOL")));
    }
    const int fieldCount = m_rows->fieldCount();
    for (int i = 1; i < fieldCount; ++i) {
        m_columns << m_rows->fieldName(i);
        m_types << (targetYesNo.value(m_rows->fieldName(i).toLower()) ? ado::adBoolean : m_rows->fieldType(i));
    }
    m_columnCount = int(m_columns.size());
    m_values = QVariantList(m_columnCount);
}

// False when not one row can go in: a column the target lacks, for
// instance.
bool DatabaseImport::TableCopy::fncPrepareInserts()
{
    QStringList quotedColumns;
    for (const QString &column : std::as_const(m_columns))
        quotedColumns << quoted(m_to, column, QSqlDriver::FieldName);
    m_oneRow =
        QLatin1Char('(') + QStringList(m_columnCount, QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
    m_insertHead = QStringLiteral("insert into ") + m_targetTable + QStringLiteral(" (")
        + quotedColumns.join(QLatin1Char(',')) + QStringLiteral(") values ");
    const bool server = m_to.engine() == DbEngine::MySql;
    const int mostValues = server ? kMostValuesPerServerStatement : kMostValuesPerStatement;
    const int mostRows = server ? kMostRowsPerServerStatement : kMostRowsPerStatement;
    m_rowsPerStatement = m_columnCount == 0 ? 1 : qBound(1, mostValues / m_columnCount, mostRows);
    if (m_columnCount > 0) {
        m_insertOne = std::make_unique<PreparedStatement>(m_to, m_insertHead + m_oneRow);
        if (m_rowsPerStatement > 1)
            m_insertMany = std::make_unique<PreparedStatement>(
                m_to, m_insertHead + QStringList(m_rowsPerStatement, m_oneRow).join(QLatin1Char(',')));
    }
    if (m_columnCount > 0 && m_insertOne->isPrepared())
        return true;
    m_result.refused = m_progress.total;
    m_result.refusal = m_columnCount == 0
        ? DbError{ado::adErrIllegalOperation, QStringLiteral("The table %1 has no columns to copy.").arg(m_table.name), {}}
        : m_insertOne->lastError();
    m_progress.done = m_progress.total;
    return false;
}

void DatabaseImport::TableCopy::fncFindKeyColumns()
{
    for (const QString &key : m_table.keys.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        m_keyNames << key.trimmed();
        int found = -1;
        for (int i = 0; i < m_columnCount; ++i) {
            if (m_columns.at(i).compare(key.trimmed(), Qt::CaseInsensitive) == 0)
                found = i;
        }
        m_keyColumns << found;
    }
}

// An empty key is compared with "is null", as it is stored, so that a row
// copied before is found.
bool DatabaseImport::TableCopy::probe(const QVariantList &keyValues, DbError &error)
{
    quint32 pattern = 0;
    QVariantList bound;
    for (int k = 0; k < keyValues.size(); ++k) {
        if (keyValues.at(k).isNull())
            pattern |= 1u << k;
        else
            bound << keyValues.at(k);
    }
    std::unique_ptr<PreparedStatement> &statement = m_probes[pattern];
    if (!statement) {
        QStringList condition;
        for (int k = 0; k < m_keyNames.size(); ++k) {
            const QString name = quoted(m_to, m_keyNames.at(k), QSqlDriver::FieldName);
            condition << name + ((pattern & (1u << k)) ? QStringLiteral(" is null") : QStringLiteral(" = ?"));
        }
        statement = std::make_unique<PreparedStatement>(
            m_to, QStringLiteral("select ") + quoted(m_to, m_keyNames.value(0), QSqlDriver::FieldName)
                      + QStringLiteral(" from ") + m_targetTable + QStringLiteral(" where ")
                      + condition.join(QStringLiteral(" and ")));
    }
    if (!statement->exec(bound)) {
        error = statement->lastError();
        return false;
    }
    const bool found = statement->next();
    statement->finish();
    return found;
}

// The keys the target holds, read once, and those of the rows copied
// since: a row whose key of whole numbers is not among them is not there,
// and needs no probe. Whole numbers compare alike everywhere; any other
// key, a target too large to hold in memory, or a value that is not a
// whole number leaves it to the probe, row by row.
void DatabaseImport::TableCopy::fncLoadKnownKeys()
{
    if (m_import.m_mostKnownKeys <= 0 || m_keyNames.isEmpty() || m_keyColumns.contains(-1))
        return;
    bool wholeNumbers = true;
    const QVector<DbConnection::ColumnInfo> targetColumns = m_to.columnsOf(m_table.name);
    for (const QString &key : std::as_const(m_keyNames)) {
        bool found = false;
        for (const DbConnection::ColumnInfo &column : targetColumns) {
            if (column.name.compare(key, Qt::CaseInsensitive) == 0) {
                found = true;
                const QString declared = column.declaredType.toUpper();
                wholeNumbers = wholeNumbers && declared.contains(QLatin1String("INT"))
                    && !declared.startsWith(QLatin1String("TINYINT(1)"));
            }
        }
        wholeNumbers = wholeNumbers && found;
    }
    if (!wholeNumbers)
        return;
    QStringList quotedKeys;
    for (const QString &key : std::as_const(m_keyNames))
        quotedKeys << quoted(m_to, key, QSqlDriver::FieldName);
    PreparedStatement count(m_to, QStringLiteral("select count(*) from ") + m_targetTable);
    const qint64 held = count.exec() && count.next() ? count.value(0).toLongLong() : -1;
    count.finish();
    if (held < 0 || held > m_import.m_mostKnownKeys)
        return;
    PreparedStatement keys(m_to, QStringLiteral("select ") + quotedKeys.join(QLatin1Char(',')) + QStringLiteral(" from ")
                                     + m_targetTable);
    m_knownInUse = keys.exec();
    QVariantList keyValues(m_keyNames.size());
    QByteArray key;
    m_known.reserve(held);
    while (m_knownInUse && keys.next()) {
        for (int k = 0; k < m_keyNames.size(); ++k)
            keyValues[k] = keys.value(k);
        m_knownInUse = wholeNumberKey(keyValues, key);
        m_known.insert(key);
    }
    m_knownInUse = m_knownInUse && !keys.lastError().isError();
    keys.finish();
    if (!m_knownInUse)
        m_known.clear();
}

int DatabaseImport::TableCopy::columnOf(const char *name) const
{
    for (int i = 0; i < m_columnCount; ++i) {
        if (m_columns.at(i).compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Ids that refer to a type, tab, dossier or dossier's tab of the target
// take the target's id; a row the target holds under its key is present; a
// row whose stable id is another record's is not copied.
void DatabaseImport::TableCopy::fncPreparePlan()
{
    struct Reference {
        const char *table;
        const char *column;
        const KeyMap *map;
        bool own;
    };
    const Reference references[] = {
        {"tblDossierTypes", "TypeId", &m_plan.types, true},
        {"tblDossierFields", "DossierId", &m_plan.types, false},
        {"tblDossierTabs", "DossierTypeId", &m_plan.types, false},
        {"tblDossierTabs", "TabId", &m_plan.tabs, true},
        {"tblDossierReference", "DossierType", &m_plan.types, false},
        {"tblDossierReference", "RefId", &m_plan.dossiers, true},
        {"tblScreens", "DossierType", &m_plan.types, false},
        {"tblDossierRefTabs", "DossierReferenceId", &m_plan.dossiers, false},
        {"tblDossierRefTabs", "RefTabId", &m_plan.dossierTabs, true},
        {"tblDossierLinks", "DossierFrom", &m_plan.dossiers, false},
        {"tblDossierLinks", "DossierTo", &m_plan.dossiers, false},
        {"tblCheckListRefFields", "TabRefId", &m_plan.dossierTabs, false},
    };
    for (const Reference &reference : references) {
        const int column = columnOf(reference.column);
        if (column < 0 || m_table.name.compare(QLatin1String(reference.table), Qt::CaseInsensitive) != 0)
            continue;
        m_remapped.append({column, reference.map});
        if (reference.own) {
            m_ownColumn = column;
            m_ownMap = reference.map;
        }
    }
    if (m_table.name.compare(QLatin1String("tblDossierFields"), Qt::CaseInsensitive) == 0)
        m_fieldsType = columnOf("DossierId");
    if (m_table.name.compare(QLatin1String("tblDossierDbRelation"), Qt::CaseInsensitive) == 0)
        m_dbKeyColumn = columnOf("dbKey");
    if (const auto found = m_plan.clashes.constFind(m_table.name.toLower()); found != m_plan.clashes.cend()) {
        m_clashes = &found.value();
        m_stableColumn = m_table.stableId.isEmpty() ? -1 : columnOf(m_table.stableId.toLatin1().constData());
    }
}

DatabaseImport::TableCopy::Verdict DatabaseImport::TableCopy::judge(QVariantList &row)
{
    if (!m_plan.made)
        return Verdict::Copy;
    if (m_clashes && m_stableColumn >= 0 && m_clashes->contains(idOf(row.at(m_stableColumn)))) {
        ++m_result.clashed;
        nameRow(m_result.clashedIds, row.at(m_stableColumn).toString());
        return Verdict::Clash;
    }
    // The fields of a type the target holds are the target's (they were
    // found equal before anything was written).
    if ((m_ownMap && m_ownMap->present.contains(idOf(row.at(m_ownColumn))))
        || (m_fieldsType >= 0 && m_plan.types.present.contains(idOf(row.at(m_fieldsType))))) {
        ++m_result.present;
        return Verdict::Present;
    }
    if (m_ownMap && m_ownMap->renumbered.contains(idOf(row.at(m_ownColumn)))) {
        ++m_result.renumbered;
        nameRow(m_result.renumberedIds, row.at(m_ownColumn).toString() + QStringLiteral(" > ")
                                            + QString::number(m_ownMap->ids.value(idOf(row.at(m_ownColumn)))));
    }
    for (const auto &[column, map] : std::as_const(m_remapped)) {
        const qint64 id = idOf(row.at(column));
        if (const auto to = map->ids.constFind(id); id != 0 && to != map->ids.cend())
            row[column] = to.value();
    }
    // The key of a dossier tab's documents names its tab ("type;TabId;id").
    if (m_dbKeyColumn >= 0 && !row.at(m_dbKeyColumn).isNull()) {
        QStringList parts = row.at(m_dbKeyColumn).toString().split(QLatin1Char(';'));
        bool whole = false;
        const qint64 id = parts.size() >= 3 ? parts.at(2).trimmed().toLongLong(&whole) : 0;
        if (whole && m_plan.dossierTabs.ids.contains(id)) {
            parts[2] = QString::number(m_plan.dossierTabs.ids.value(id));
            row[m_dbKeyColumn] = parts.join(QLatin1Char(';'));
        }
    }
    return Verdict::Copy;
}

void DatabaseImport::TableCopy::refuse(const DbError &error)
{
    ++m_result.refused;
    if (!m_result.refusal.isError())
        m_result.refusal = error;
}

// Whether the target holds rows of the asked rows' keys, in one statement
// of one keyed look-up per row, each answering with the row's place in the
// batch: the target compares the keys its own way. False when it cannot
// be run.
bool DatabaseImport::TableCopy::probeMany(const QList<int> &asked, QSet<int> &found)
{
    const QString dual = m_to.engine() == DbEngine::MySql ? QStringLiteral(" from dual") : QString();
    QStringList names;
    for (const QString &key : std::as_const(m_keyNames))
        names << quoted(m_to, key, QSqlDriver::FieldName);
    QStringList lookUps;
    QVariantList bound;
    for (int n = 0; n < asked.size(); ++n) {
        const QVariantList &keys = m_batch.at(asked.at(n)).keys;
        QStringList condition;
        for (int k = 0; k < names.size(); ++k) {
            if (keys.at(k).isNull()) {
                condition << names.at(k) + QStringLiteral(" is null");
            } else {
                condition << names.at(k) + QStringLiteral(" = ?");
                bound << keys.at(k);
            }
        }
        lookUps << QStringLiteral("select ") + QString::number(n) + dual + QStringLiteral(" where exists (select 1 from ")
                + m_targetTable + QStringLiteral(" where ") + condition.join(QStringLiteral(" and ")) + QLatin1Char(')');
    }
    const QString sql = lookUps.join(QStringLiteral(" union all "));
    if (m_setProbes.size() >= kMostKeptStatements && !m_setProbes.contains(sql))
        m_setProbes.clear();
    std::unique_ptr<PreparedStatement> &statement = m_setProbes[sql];
    if (!statement)
        statement = std::make_unique<PreparedStatement>(m_to, sql);
    if (!statement->exec(bound))
        return false;
    while (statement->next())
        found.insert(statement->value(0).toInt());
    const bool read = !statement->lastError().isError();
    statement->finish();
    return read;
}

// The rows of the batch that only the target can tell, probed together; a
// row found there is present, one that cannot be probed is not copied (it
// might be there already).
void DatabaseImport::TableCopy::fncProbeBatch()
{
    QList<int> asked;
    for (int i = 0; i < m_batch.size(); ++i) {
        if (m_batch.at(i).probe)
            asked << i;
    }
    if (asked.isEmpty())
        return;
    QSet<int> found;
    if (probeMany(asked, found)) {
        for (const int n : std::as_const(found)) {
            if (n >= 0 && n < asked.size()) {
                m_batch[asked.at(n)].insert = false;
                ++m_result.present;
            }
        }
        return;
    }
    // Row by row, so that the row the target cannot probe is the one
    // refused.
    for (const int i : std::as_const(asked)) {
        DbError error;
        if (probe(m_batch.at(i).keys, error)) {
            m_batch[i].insert = false;
            ++m_result.present;
        } else if (error.isError()) {
            m_batch[i].insert = false;
            refuse(error);
        }
    }
}

// The insert of prmRows rows in one statement.
PreparedStatement &DatabaseImport::TableCopy::insertOf(int prmRows)
{
    if (prmRows == 1)
        return *m_insertOne;
    if (prmRows == m_rowsPerStatement && m_insertMany)
        return *m_insertMany;
    std::unique_ptr<PreparedStatement> &statement = m_inserts[prmRows];
    if (!statement)
        statement = std::make_unique<PreparedStatement>(
            m_to, m_insertHead + QStringList(prmRows, m_oneRow).join(QLatin1Char(',')));
    return *statement;
}

// A statement's worth at a time; when the target refuses one, its rows one
// at a time, so that a row it refuses is counted alone and the others of
// its statement still go in.
void DatabaseImport::TableCopy::fncInsertRows(const QList<const QVariantList *> &rows)
{
    for (qsizetype first = 0; first < rows.size(); first += m_rowsPerStatement) {
        const int count = int(qMin<qsizetype>(m_rowsPerStatement, rows.size() - first));
        if (count > 1) {
            PreparedStatement &many = insertOf(count);
            QVariantList values;
            values.reserve(count * m_columnCount);
            for (int i = 0; i < count; ++i)
                values << *rows.at(first + i);
            if (many.isPrepared() && many.exec(values)) {
                m_result.inserted += count;
                m_unitInserted += count;
                continue;
            }
        }
        for (int i = 0; i < count; ++i) {
            if (m_insertOne->exec(*rows.at(first + i))) {
                ++m_result.inserted;
                ++m_unitInserted;
            } else {
                refuse(m_insertOne->lastError());
            }
        }
    }
    if (m_inserts.size() > kMostKeptStatements)
        m_inserts.clear();
}

void DatabaseImport::TableCopy::flush()
{
    if (m_batch.isEmpty())
        return;
    fncProbeBatch();
    QList<const QVariantList *> rows;
    rows.reserve(m_batch.size());
    for (const Waiting &row : std::as_const(m_batch)) {
        if (row.insert)
            rows << &row.values;
    }
    fncInsertRows(rows);
    m_batch.clear();
    m_batchKeys.clear();
}

// Ends the unit of work: false when what it wrote did not stay.
bool DatabaseImport::TableCopy::commit()
{
    flush();
    bool kept = true;
    if (m_unit) {
        if (!m_unit->commit()) {
            kept = false;
            m_result.failure = {ado::adErrEngine,
                                QStringLiteral("The rows of %1 could not be committed.").arg(m_table.name), {}};
            m_result.inserted -= m_unitInserted;
        }
        m_unit.reset();
    }
    m_unitRows = 0;
    m_unitInserted = 0;
    return kept;
}

// The source's schema version, identifier and import mark are its own: the
// target keeps its own rows of them.
bool DatabaseImport::TableCopy::isOwnSetting() const
{
    if (!m_settingsTable || m_sectionColumn < 0 || m_keyColumn < 0)
        return false;
    const QVariant &section = m_values.at(m_sectionColumn);
    const QVariant &key = m_values.at(m_keyColumn);
    return (sameText(section, "Build") && sameText(key, "DbVersion"))
        || (sameText(section, "Unique") && sameText(key, "Identifier"))
        || (sameText(section, "Import") && sameText(key, "Interrupted"));
}

// One source row, read into m_values: skipped, judged by the plan, or put
// with the rows that wait to be probed or to go in.
void DatabaseImport::TableCopy::fncOffer()
{
    if (isOwnSetting()) {
        ++m_result.skipped;
        return;
    }
    if (judge(m_values) != Verdict::Copy)
        return;
    Waiting row{m_values, {}, false, true};
    bool tooMany = false;
    if (m_probing) {
        row.keys.reserve(m_keyColumns.size());
        for (const int column : std::as_const(m_keyColumns))
            row.keys << (column >= 0 ? m_values.at(column) : QVariant());
        bool unknown = false;
        if (m_knownInUse) {
            if (wholeNumberKey(row.keys, m_knownKey)) {
                unknown = !m_known.contains(m_knownKey);
            } else {
                // Only the target can compare this key with the rows copied
                // so far: the probe decides from here on.
                flush();
                m_known.clear();
                m_knownInUse = false;
            }
        }
        // A row of a key that waits in the batch is found by the probe only
        // once the batch is in.
        const QByteArray identity = m_knownInUse ? m_knownKey : looseKey(row.keys).toUtf8();
        if (m_batchKeys.contains(identity))
            flush();
        m_batchKeys.insert(identity);
        row.probe = !unknown;
        if (unknown) {
            m_known.insert(m_knownKey);
            // Too many to keep: the probe decides from here on, once every
            // row copied so far is in.
            tooMany = m_known.size() > m_import.m_mostKnownKeys;
        }
    }
    m_batch << std::move(row);
    if (tooMany) {
        flush();
        m_known.clear();
        m_knownInUse = false;
    } else if (m_batch.size() >= m_batchLimit) {
        flush();
    }
}

void DatabaseImport::TableCopy::fncCopyRows()
{
    m_sectionColumn = columnOf("section");
    m_keyColumn = columnOf("skey");
    while (m_rows->next()) {
        if (!m_unit) {
            m_unit = std::make_unique<DbTransaction>(m_to);
            if (!m_unit->isActive()) {
                m_result.failure = m_unit->error();
                m_unit.reset();
                break;
            }
            m_unitClock.start();
        }
        for (int i = 0; i < m_columnCount; ++i)
            m_values[i] = copiedValue(m_rows->value(i + 1), m_types.at(i));
        ++m_progress.done;
        ++m_unitRows;
        fncOffer();
        if (m_unitRows >= m_import.m_unitRows || m_unitClock.elapsed() >= m_import.m_unitMilliseconds) {
            if (!commit())
                break;
            tell();
        }
    }
    if (!m_result.failure.isError() && m_rows->lastError().isError())
        m_result.failure = m_rows->lastError();
    m_rows->finish();
    if (!m_result.failure.isError())
        commit();
    else if (m_unit)
        m_unit->rollback();
}

namespace {

// The attached source of a copy by the engine.
const QString kAttached = QStringLiteral("axsource");
// The rows of the first unit the engine copies; later units grow or shrink
// towards the unit's time.
constexpr qint64 kFirstEngineUnit = 2000;
// How many times a unit's time a unit of the engine's copy works.
constexpr qint64 kEngineUnitTimes = 4;

} // namespace

// The engine copies a large table of one file database into another itself
// when the plan asks no more of a row than its ids in a table: the source
// is attached to the target, and a unit's rows go in in one statement that
// converts each value as copiedValue() does (through functions of the
// connection) and probes through the target's key index. A unit holding a
// value those functions cannot convert so goes row by row, as does
// anything else, or a source that cannot be attached.
bool DatabaseImport::TableCopy::fncChooseEngineCopy()
{
    if (m_progress.total < m_import.m_engineCopyFrom || m_settingsTable || m_columnCount == 0
        || m_from.engine() != DbEngine::Sqlite || m_to.engine() != DbEngine::Sqlite || m_to.inTransaction()
        || (m_probing && (m_keyColumns.isEmpty() || m_keyColumns.contains(-1))))
        return false;
    // The fields of a type the target holds, and the documents' keys that
    // name a dossier tab renumbered, are judged row by row.
    if ((m_fieldsType >= 0 && !m_plan.types.present.isEmpty())
        || (m_dbKeyColumn >= 0 && !m_plan.dossierTabs.ids.isEmpty()))
        return false;
    const QFileInfo file(m_from.databaseName());
    if (!file.isFile() || file.canonicalFilePath() == QFileInfo(m_to.databaseName()).canonicalFilePath())
        return false;
    for (const ado::DataType type : std::as_const(m_types)) {
        if (type == ado::adBoolean)
            m_kinds << Kind::YesNo;
        else if (ado::isNumeric(type))
            m_kinds << Kind::Number;
        else if (ado::isText(type))
            m_kinds << Kind::Text;
        else
            return false;
    }
    if (dbExecute(m_to, QStringLiteral("attach database ? as ") + kAttached, {file.absoluteFilePath()}).isError())
        return false;
    m_attached = true;
    if (addCopiedValueFunctions(m_to).isError() || !fncFillMaps() || !fncPrepareEngineCopy()) {
        fncLetGoOfSource();
        return false;
    }
    // The source is read through the target from here on.
    m_rows->finish();
    return true;
}

// The plan's ids that this table's columns refer to, and the ids of other
// records, as temporary tables of the target that a statement can join.
bool DatabaseImport::TableCopy::fncFillMaps()
{
    const auto fill = [this](const QString &name, const QString &columns, int width,
                             const std::function<void(QVariantList &)> &rows) {
        if (dbExecute(m_to, QStringLiteral("drop table if exists temp.") + name).isError()
            || dbExecute(m_to, QStringLiteral("create temp table ") + name + QLatin1Char('(') + columns + QLatin1Char(')'))
                   .isError())
            return false;
        QVariantList values;
        rows(values);
        const QString one =
            QLatin1Char('(') + QStringList(width, QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
        const qsizetype perStatement = kMostValuesPerStatement / width;
        for (qsizetype first = 0; first < values.size(); first += perStatement * width) {
            const qsizetype count = qMin(perStatement, (values.size() - first) / width);
            if (dbExecute(m_to,
                          QStringLiteral("insert into temp.") + name + QStringLiteral(" values ")
                              + QStringList(count, one).join(QLatin1Char(',')),
                          values.mid(first, count * width))
                    .isError())
                return false;
        }
        return true;
    };
    for (const auto &[column, map] : std::as_const(m_remapped)) {
        if (map->ids.isEmpty())
            continue;
        const QString name = QStringLiteral("axmap%1").arg(column);
        const KeyMap *ids = map;
        if (!fill(name, QStringLiteral("src integer primary key, dst integer, present integer, renumbered integer"), 4,
                  [ids](QVariantList &values) {
                      for (auto it = ids->ids.cbegin(); it != ids->ids.cend(); ++it)
                          values << it.key() << it.value() << int(ids->present.contains(it.key()))
                                 << int(ids->renumbered.contains(it.key()));
                  }))
            return false;
        m_mapTables.insert(column, name);
    }
    if (m_clashes && !m_clashes->isEmpty() && m_stableColumn >= 0) {
        const QSet<qint64> *clashes = m_clashes;
        if (!fill(QStringLiteral("axclash"), QStringLiteral("id integer primary key"), 1, [clashes](QVariantList &values) {
                for (const qint64 id : *clashes)
                    values << id;
            }))
            return false;
        m_clashTable = QStringLiteral("axclash");
    }
    return true;
}

// A copied column's value in the engine's words, as copiedValue() and the
// plan's ids make it.
QString DatabaseImport::TableCopy::engineValue(int column) const
{
    const auto map = m_mapTables.constFind(column);
    const bool mapped = map != m_mapTables.cend();
    // An id the plan looks up is a whole number: another value fails the
    // unit, which then goes row by row, as any value the functions cannot
    // convert as copiedValue() does.
    QString value = QStringLiteral("s.") + quoted(m_to, m_columns.at(column), QSqlDriver::FieldName);
    if (mapped)
        value = QStringLiteral("axwholeid(%1)").arg(value);
    QString converted;
    switch (m_kinds.at(column)) {
    case Kind::Text:
        converted = QStringLiteral("axcopiedtext(%1)").arg(value);
        break;
    case Kind::Number:
        converted = QStringLiteral("axcopiednumber(%1)").arg(value);
        break;
    case Kind::YesNo:
        converted = QStringLiteral("axcopiedyesno(%1)").arg(value);
        break;
    }
    if (mapped)
        return QStringLiteral("(case when m%1.src is not null then m%1.dst else %2 end)").arg(column).arg(converted);
    return converted;
}

// The statements of a unit: its rows' range in the source, their insert
// (which leaves out the rows the plan judges and, with the probe, those
// whose key the target holds), the target's last row before it, a key the
// unit put in twice, and the rows the plan judges, to count and name.
bool DatabaseImport::TableCopy::fncPrepareEngineCopy()
{
    const QString source = kAttached + QLatin1Char('.') + m_sourceTable;
    const QString target = QStringLiteral("main.") + m_targetTable;
    m_engineRange = std::make_unique<PreparedStatement>(
        m_to, QStringLiteral("select max(r), count(*) from (select rowid as r from ") + source
                  + QStringLiteral(" where rowid > ? order by rowid limit ?)"));
    QString joins;
    for (auto it = m_mapTables.cbegin(); it != m_mapTables.cend(); ++it)
        joins += QStringLiteral(" left join temp.%1 m%2 on m%2.src = s.%3")
                     .arg(it.value())
                     .arg(it.key())
                     .arg(quoted(m_to, m_columns.at(it.key()), QSqlDriver::FieldName));
    const QString range = QStringLiteral(" where s.rowid > ? and s.rowid <= ?");
    const QString clash = m_clashTable.isEmpty()
        ? QString()
        : QStringLiteral("exists (select 1 from temp.%1 c where c.id = coalesce(axwholeid(s.%2), 0))")
              .arg(m_clashTable, quoted(m_to, m_columns.at(m_stableColumn), QSqlDriver::FieldName));
    const bool ownMapped = m_ownMap && m_mapTables.contains(m_ownColumn);
    const QString present = ownMapped ? QStringLiteral("coalesce(m%1.present, 0)").arg(m_ownColumn) : QString();
    const QString renumbered = ownMapped ? QStringLiteral("coalesce(m%1.renumbered, 0)").arg(m_ownColumn) : QString();

    QStringList values;
    QStringList columns;
    for (int i = 0; i < m_columnCount; ++i) {
        values << engineValue(i);
        columns << quoted(m_to, m_columns.at(i), QSqlDriver::FieldName);
    }
    QString insert = QStringLiteral("insert into ") + target + QStringLiteral(" (") + columns.join(QLatin1Char(','))
        + QStringLiteral(") select ") + values.join(QLatin1Char(',')) + QStringLiteral(" from ") + source
        + QStringLiteral(" s") + joins + range;
    if (!clash.isEmpty())
        insert += QStringLiteral(" and not ") + clash;
    if (!present.isEmpty())
        insert += QStringLiteral(" and ") + present + QStringLiteral(" = 0");
    if (m_probing) {
        // "is" compares an empty key with null as the probe does, and the
        // target's column decides the comparison.
        QStringList same;
        for (int k = 0; k < m_keyNames.size(); ++k)
            same << QStringLiteral("t.") + quoted(m_to, m_keyNames.at(k), QSqlDriver::FieldName) + QStringLiteral(" is ")
                    + values.at(m_keyColumns.at(k));
        insert += QStringLiteral(" and not exists (select 1 from ") + target + QStringLiteral(" t where ")
            + same.join(QStringLiteral(" and ")) + QLatin1Char(')');
        QStringList keys;
        for (const QString &key : std::as_const(m_keyNames))
            keys << quoted(m_to, key, QSqlDriver::FieldName);
        m_engineLast = std::make_unique<PreparedStatement>(m_to, QStringLiteral("select max(rowid) from ") + target);
        m_engineDoubled = std::make_unique<PreparedStatement>(
            m_to, QStringLiteral("select 1 from ") + target + QStringLiteral(" not indexed where rowid > ? group by ")
                      + keys.join(QLatin1Char(',')) + QStringLiteral(" having count(*) > 1 limit 1"));
    }
    insert += QStringLiteral(" order by s.rowid");
    m_engineInsert = std::make_unique<PreparedStatement>(m_to, insert);
    if (!clash.isEmpty() || ownMapped) {
        const QString stable = m_stableColumn >= 0
            ? QStringLiteral("s.") + quoted(m_to, m_columns.at(m_stableColumn), QSqlDriver::FieldName)
            : QStringLiteral("null");
        const QString own = ownMapped ? QStringLiteral("s.") + quoted(m_to, m_columns.at(m_ownColumn), QSqlDriver::FieldName)
                                      : QStringLiteral("null");
        const QString isClash = clash.isEmpty() ? QStringLiteral("0") : clash;
        const QString isPresent = present.isEmpty() ? QStringLiteral("0") : present;
        const QString isRenumbered = renumbered.isEmpty() ? QStringLiteral("0") : renumbered;
        m_engineJudged = std::make_unique<PreparedStatement>(
            m_to, QStringLiteral("select %1, %2, %3, %4, %5 from ").arg(isClash, isPresent, isRenumbered, stable, own)
                      + source + QStringLiteral(" s") + joins + range
                      + QStringLiteral(" and (%1 or %2 or %3) order by s.rowid").arg(isClash, isPresent, isRenumbered));
    }
    return m_engineRange->isPrepared() && m_engineInsert->isPrepared()
        && (!m_engineLast || m_engineLast->isPrepared()) && (!m_engineDoubled || m_engineDoubled->isPrepared())
        && (!m_engineJudged || m_engineJudged->isPrepared());
}

void DatabaseImport::TableCopy::fncLetGoOfSource()
{
    m_engineRange.reset();
    m_engineInsert.reset();
    m_engineLast.reset();
    m_engineDoubled.reset();
    m_engineJudged.reset();
    for (const QString &name : std::as_const(m_mapTables))
        (void)dbExecute(m_to, QStringLiteral("drop table if exists temp.") + name); // temporary: goes with the session
    if (!m_clashTable.isEmpty())
        (void)dbExecute(m_to, QStringLiteral("drop table if exists temp.") + m_clashTable); // as above
    m_mapTables.clear();
    m_clashTable.clear();
    if (m_attached)
        (void)dbExecute(m_to, QStringLiteral("detach database ") + kAttached); // the session keeps it at worst
    m_attached = false;
}

// One unit of the engine's copy: the source's rows after prmLow up to
// prmHigh. False when the engine cannot copy them whole (the unit is then
// rolled back), or when no unit could be begun (m_result says so).
bool DatabaseImport::TableCopy::engineUnit(qint64 low, qint64 high, qint64 rows)
{
    m_unitClock.start();
    DbTransaction unit(m_to);
    if (!unit.isActive()) {
        m_result.failure = unit.error();
        return false;
    }
    // What the plan judges, in the order judge() meets the rows.
    qint64 clashed = 0;
    qint64 present = 0;
    qint64 renumbered = 0;
    QStringList clashedIds;
    QStringList renumberedIds;
    if (m_engineJudged) {
        if (!m_engineJudged->exec({low, high}))
            return false;
        while (m_engineJudged->next()) {
            if (m_engineJudged->value(0).toInt()) {
                ++clashed;
                clashedIds << m_engineJudged->value(3).toString();
            } else if (m_engineJudged->value(1).toInt()) {
                ++present;
            } else if (m_engineJudged->value(2).toInt()) {
                ++renumbered;
                const qint64 id = idOf(m_engineJudged->value(4));
                renumberedIds << QString::number(id) + QStringLiteral(" > ") + QString::number(m_ownMap->ids.value(id));
            }
        }
        const bool read = !m_engineJudged->lastError().isError();
        m_engineJudged->finish();
        if (!read)
            return false;
    }
    qint64 last = std::numeric_limits<qint64>::min();
    if (m_engineLast) {
        if (!m_engineLast->exec() || !m_engineLast->next())
            return false;
        if (!m_engineLast->value(0).isNull())
            last = m_engineLast->value(0).toLongLong();
        m_engineLast->finish();
    }
    if (!m_engineInsert->exec({low, high}))
        return false;
    const qint64 inserted = m_engineInsert->rowsAffected();
    // The probe of a row finds the rows before it in the source; a unit's
    // rows are in before the statement ends, so a key twice in them goes
    // row by row.
    if (m_engineDoubled) {
        if (!m_engineDoubled->exec({last}))
            return false;
        const bool doubled = m_engineDoubled->next() || m_engineDoubled->lastError().isError();
        m_engineDoubled->finish();
        if (doubled)
            return false;
    }
    m_engineWorked = m_unitClock.elapsed();
    if (!unit.commit()) {
        m_result.failure = {ado::adErrEngine, QStringLiteral("The rows of %1 could not be committed.").arg(m_table.name), {}};
        return false;
    }
    m_result.clashed += clashed;
    m_result.renumbered += renumbered;
    for (const QString &id : std::as_const(clashedIds))
        nameRow(m_result.clashedIds, id);
    for (const QString &id : std::as_const(renumberedIds))
        nameRow(m_result.renumberedIds, id);
    m_result.inserted += inserted;
    m_result.present += present + (rows - clashed - present - inserted);
    return true;
}

// The rows of a unit the engine could not copy whole, row by row as any
// other copy, in a unit of their own.
void DatabaseImport::TableCopy::fncRowsOneAtATime(qint64 low, qint64 high)
{
    PreparedStatement rows(m_from, QStringLiteral("select * from ") + m_sourceTable
                                       + QStringLiteral(" where rowid > ? and rowid <= ? order by rowid"));
    if (!rows.exec({low, high})) {
        m_result.failure = rows.lastError();
        return;
    }
    m_unit = std::make_unique<DbTransaction>(m_to);
    if (!m_unit->isActive()) {
        m_result.failure = m_unit->error();
        m_unit.reset();
        return;
    }
    while (rows.next()) {
        for (int i = 0; i < m_columnCount; ++i)
            m_values[i] = copiedValue(rows.value(i + 1), m_types.at(i));
        fncOffer();
    }
    if (rows.lastError().isError()) {
        m_result.failure = rows.lastError();
        m_unit->rollback();
        m_unit.reset();
        return;
    }
    rows.finish();
    commit();
}

void DatabaseImport::TableCopy::fncCopyInEngine()
{
    qint64 low = std::numeric_limits<qint64>::min();
    qint64 size = qMax<qint64>(1, qMin(kFirstEngineUnit, m_import.m_unitRows));
    while (!m_result.failure.isError()) {
        if (!m_engineRange->exec({low, size}) || !m_engineRange->next()) {
            m_result.failure = m_engineRange->lastError();
            break;
        }
        const qint64 rows = m_engineRange->value(1).toLongLong();
        const qint64 high = m_engineRange->value(0).toLongLong();
        m_engineRange->finish();
        if (rows == 0)
            break;
        m_engineWorked = 0;
        if (!engineUnit(low, high, rows)) {
            if (m_result.failure.isError())
                break;
            fncRowsOneAtATime(low, high);
            if (m_result.failure.isError())
                break;
        }
        m_progress.done += rows;
        tell();
        low = high;
        // Units that work a few times as long as a unit row by row does
        // before its commit: the commit's disk sync costs about the same
        // whatever the unit's size, and the engine's rows are cheap enough
        // that short units spent a third of the copy waiting for the disk.
        // The progress still moves a few times a second.
        const qint64 took = m_engineWorked;
        if (took < kEngineUnitTimes * m_import.m_unitMilliseconds / 2)
            size = qMin(size * 2, m_import.m_unitRows);
        else if (took > kEngineUnitTimes * m_import.m_unitMilliseconds)
            size = qMax<qint64>(1, size / 2);
    }
    fncLetGoOfSource();
}

DatabaseImport::TableResult DatabaseImport::TableCopy::fncRun()
{
    tell();
    m_sourceTable = quoted(m_from, m_table.name, QSqlDriver::TableName);
    m_targetTable = quoted(m_to, m_table.name, QSqlDriver::TableName);
    if (!fncCountSource() || !fncOpenSource() || (m_mode == Mode::Replace && !fncEmptyTarget()))
        return m_result;
    fncReadColumns();
    if (!fncPrepareInserts()) {
        tell();
        return m_result;
    }
    m_probing = m_mode == Mode::Merge;
    m_batchLimit = m_rowsPerStatement;
    m_settingsTable = m_table.name.compare(QLatin1String("tblSettings"), Qt::CaseInsensitive) == 0;
    if (m_probing) {
        fncFindKeyColumns();
        // As many rows as one probe may ask about, whole statements' worth
        // where a statement holds fewer.
        const int fit = qMin(kMostRowsPerProbe, kMostValuesPerStatement / int(qMax<qsizetype>(1, m_keyNames.size())));
        m_batchLimit = m_rowsPerStatement > fit ? fit : m_rowsPerStatement * (fit / m_rowsPerStatement);
    }
    if (m_plan.made)
        fncPreparePlan();
    if (fncChooseEngineCopy()) {
        fncCopyInEngine();
    } else {
        if (m_probing)
            fncLoadKnownKeys();
        fncCopyRows();
    }

    if (!m_table.stableId.isEmpty()) {
        if (const DbError raised = m_import.raiseAutonumber(m_table); raised.isError() && !m_result.failure.isError())
            m_result.failure = raised;
    }
    tell();
    return m_result;
}

DatabaseImport::TableResult DatabaseImport::fncCopyTable(const Table &prmTable, Mode prmMode)
{
    return TableCopy(*this, prmTable, prmMode).fncRun();
}

DbError DatabaseImport::raiseAutonumber(const Table &table)
{
    PreparedStatement highest(m_to, QStringLiteral("select max(") + quoted(m_to, table.stableId, QSqlDriver::FieldName)
                                        + QStringLiteral(") from ") + quoted(m_to, table.name, QSqlDriver::TableName));
    if (!highest.exec() || !highest.next())
        return highest.lastError();
    if (highest.value(0).isNull())
        return {};
    const qint64 stable = highest.value(0).toLongLong();
    highest.finish();
    if (m_to.engine() == DbEngine::Sqlite) {
        // The key's counter only ever goes up: a key once given names a
        // document's file, and no row may take it again.
        DbTransaction unit(m_to);
        if (!unit.isActive())
            return unit.error();
        PreparedStatement raise(m_to, QStringLiteral("update sqlite_sequence set seq = ? where name = ? collate nocase "
                                                     "and seq < ?"));
        if (!raise.exec({stable, table.name, stable}))
            return raise.lastError();
        PreparedStatement add(m_to, QStringLiteral("insert into sqlite_sequence (name, seq) select ?, ? where not exists "
                                                   "(select 1 from sqlite_sequence where name = ? collate nocase)"));
        if (!add.exec({table.name, stable, table.name}))
            return add.lastError();
        if (!unit.commit())
            return {ado::adErrEngine, QStringLiteral("The counter of %1 could not be raised.").arg(table.name), {}};
        return {};
    }
    if (m_to.engine() == DbEngine::MySql) {
        PreparedStatement next(m_to, QStringLiteral("select AUTO_INCREMENT from information_schema.TABLES where "
                                                    "TABLE_SCHEMA = DATABASE() and TABLE_NAME = ?"));
        if (!next.exec({table.name.toLower()}))
            return next.lastError();
        const qint64 current = next.next() ? next.value(0).toLongLong() : 0;
        next.finish();
        if (current > stable)
            return {};
        // A schema statement: it ends any unit, so it runs outside them.
        return dbExecute(m_to, QStringLiteral("alter table ") + quoted(m_to, table.name, QSqlDriver::TableName)
                                   + QStringLiteral(" auto_increment = ") + QString::number(stable + 1));
    }
    return {};
}
