#include "ImportRowCopy.h"

#include "ImportEngineCopy.h"
#include "clsTranslate.h"

#include <QDebug>
#include <QSqlDriver>

#include <utility>

using ImportValues::idOf;
using ImportValues::looseKey;
using ImportValues::nameRow;
using ImportValues::quoted;
using ImportValues::wholeNumberKey;

namespace {

// A text for the translator as it reads in Dutch, for the callers that
// keep an error's description.
QString filled(const DatabaseImport::Refusal &text)
{
    return clsTranslate::fillParameters(text.text, text.parameters);
}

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

} // namespace

ImportRowCopy::ImportRowCopy(const ImportValues::Context &context, const DatabaseImport::Table &table,
                             DatabaseImport::Mode mode)
    : m_context(context), m_table(table), m_mode(mode), m_from(context.from), m_to(context.to),
      m_plan(context.plan && context.plan->isMade() ? context.plan : nullptr)
{
    m_result.table = table.name;
    m_progress = {table.name, 0, 0, false};
}

ImportRowCopy::~ImportRowCopy()
{
    // Nothing the server was still inserting is let go of uncounted.
    fncFinishRunning();
}

void ImportRowCopy::tell()
{
    if (m_context.progress)
        m_context.progress(m_progress);
}

bool ImportRowCopy::fncCountSource()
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
bool ImportRowCopy::fncOpenSource()
{
    m_rows = std::make_unique<PreparedStatement>(m_from, QStringLiteral("select * from ") + m_sourceTable);
    if (!m_rows->exec()) {
        m_result.failure = m_rows->lastError();
        return false;
    }
    return true;
}

bool ImportRowCopy::fncEmptyTarget()
{
    DbTransaction unit(m_to);
    PreparedStatement empty(m_to, QStringLiteral("delete from ") + m_targetTable);
    if (!unit.isActive() || !empty.exec() || !unit.commit()) {
        m_result.failure = unit.isActive() ? empty.lastError() : unit.error();
        return false;
    }
    return true;
}

// False when not one row can go in: a column the target lacks, for
// instance.
bool ImportRowCopy::fncPrepareInserts()
{
    QStringList quotedColumns;
    for (const QString &column : std::as_const(m_columns.names))
        quotedColumns << quoted(m_to, column, QSqlDriver::FieldName);
    m_oneRow =
        QLatin1Char('(') + QStringList(m_columnCount, QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
    m_insertHead = QStringLiteral("insert into ") + m_targetTable + QStringLiteral(" (")
        + quotedColumns.join(QLatin1Char(',')) + QStringLiteral(") values ");
    const bool server = m_to.engine() == DbEngine::MySql;
    const int mostValues = server ? kMostValuesPerServerStatement : ImportValues::kMostValuesPerStatement;
    const int mostRows = server ? kMostRowsPerServerStatement : kMostRowsPerStatement;
    m_rowsPerStatement = m_columnCount == 0 ? 1 : qBound(1, mostValues / m_columnCount, mostRows);
    if (m_columnCount > 0) {
        m_insertOne = std::make_unique<BatchStatement>(m_to, m_insertHead + m_oneRow);
        if (m_rowsPerStatement > 1)
            m_insertMany = std::make_unique<BatchStatement>(
                m_to, m_insertHead + QStringList(m_rowsPerStatement, m_oneRow).join(QLatin1Char(',')));
    }
    if (m_columnCount > 0 && m_insertOne->isPrepared())
        return true;
    m_result.refused = m_progress.total;
    m_result.refusal = m_columnCount == 0
        ? DbError{ado::adErrIllegalOperation, QStringLiteral("The table %1 has no columns to copy.").arg(m_table.name), {}}
        : m_insertOne->lastError();
    m_result.reason = {QStringLiteral("de tabel kan in deze database geen rijen opnemen"), {}};
    m_progress.done = m_progress.total;
    return false;
}

void ImportRowCopy::fncFindKeyColumns()
{
    for (const QString &key : m_table.keys.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        m_keyNames << key.trimmed();
        m_keyColumns << m_columns.indexOf(key.trimmed());
    }
}

// An empty key is compared with "is null", as it is stored, so that a row
// copied before is found.
bool ImportRowCopy::probe(const QVariantList &keyValues, DbError &error)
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
void ImportRowCopy::fncLoadKnownKeys()
{
    if (m_context.mostKnownKeys <= 0 || m_keyNames.isEmpty() || m_keyColumns.contains(-1))
        return;
    bool wholeNumbers = true;
    for (const int column : std::as_const(m_keyColumns))
        wholeNumbers = wholeNumbers && m_columns.target.at(column).kind == ImportValues::TargetColumn::Kind::WholeNumber;
    if (!wholeNumbers)
        return;
    QStringList quotedKeys;
    for (const QString &key : std::as_const(m_keyNames))
        quotedKeys << quoted(m_to, key, QSqlDriver::FieldName);
    PreparedStatement count(m_to, QStringLiteral("select count(*) from ") + m_targetTable);
    const qint64 held = count.exec() && count.next() ? count.value(0).toLongLong() : -1;
    count.finish();
    if (held < 0 || held > m_context.mostKnownKeys)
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

// Ids that refer to a type, tab, dossier or dossier's tab of the target
// take the target's id; a row the target holds under its key or GUID is
// present; a row whose stable id is another record's is not copied; a row
// that refers to a row that will not be in the target is refused.
void ImportRowCopy::fncPreparePlan()
{
    struct Remapped {
        const char *table;
        const char *column;
        const ImportPlan::KeyMap *map;
        bool own;
    };
    const Remapped remapped[] = {
        {"tblDossierTypes", "TypeId", &m_plan->types(), true},
        {"tblDossierFields", "DossierId", &m_plan->types(), false},
        {"tblDossierTabs", "DossierTypeId", &m_plan->types(), false},
        {"tblDossierTabs", "TabId", &m_plan->tabs(), true},
        {"tblDossierReference", "DossierType", &m_plan->types(), false},
        {"tblDossierReference", "RefId", &m_plan->dossiers(), true},
        {"tblScreens", "DossierType", &m_plan->types(), false},
        {"tblDossierRefTabs", "DossierReferenceId", &m_plan->dossiers(), false},
        {"tblDossierRefTabs", "RefTabId", &m_plan->dossierTabs(), true},
        {"tblDossierLinks", "DossierFrom", &m_plan->dossiers(), false},
        {"tblDossierLinks", "DossierTo", &m_plan->dossiers(), false},
        {"tblCheckListRefFields", "TabRefId", &m_plan->dossierTabs(), false},
        {"tblDossierDbRelation", "DbRelId", &m_plan->dbRelations(), true},
        {"tblDossierRelations", "DossierId", &m_plan->dbRelations(), false},
        {"tblDossierRelations", "RelId", &m_plan->relations(), true},
        {"tblDossierRelations", "TreeId", &m_plan->trees(), false},
        {"tblTree", "TreeId", &m_plan->trees(), true},
        {"tblTree", "TopItemId", &m_plan->treeItems(), false},
        {"tblTreeItem", "TreeItemId", &m_plan->treeItems(), true},
        {"tblTreeItem", "ParentId", &m_plan->treeItems(), false},
        {"tblTreeItem", "ItemId", &m_plan->documents(), false},
        {"tblDocument", "DocId", &m_plan->documents(), true},
    };
    for (const Remapped &reference : remapped) {
        const int column = m_columns.indexOf(QLatin1String(reference.column));
        if (column < 0 || m_table.name.compare(QLatin1String(reference.table), Qt::CaseInsensitive) != 0)
            continue;
        m_remapped.append({column, reference.map});
        if (reference.own) {
            m_ownColumn = column;
            m_ownMap = reference.map;
        }
    }
    if (m_table.name.compare(QLatin1String("tblDossierFields"), Qt::CaseInsensitive) == 0)
        m_fieldsType = m_columns.indexOf(QStringLiteral("DossierId"));
    if (m_table.name.compare(QLatin1String("tblDossierDbRelation"), Qt::CaseInsensitive) == 0)
        m_dbKeyColumn = m_columns.indexOf(QStringLiteral("dbKey"));
    m_stableColumn = m_table.stableId.isEmpty() ? -1 : m_columns.indexOf(m_table.stableId);
    m_clashes = m_plan->clashes(m_table.name);
    m_heldByGuid = m_plan->heldByGuid(m_table.name);
    m_guidsHeld = m_plan->guidsHeld(m_table.name);
    if (m_guidsHeld)
        m_guidColumn = m_columns.indexOf(QStringLiteral("CLGuid"));
    m_doubledGuids = m_plan->doubledGuids(m_table.name);
    if (m_doubledGuids)
        m_doubledColumn = m_columns.indexOf(ImportPlan::guidColumnOf(m_table.name));
    if (m_table.name.compare(QLatin1String("tblCheckListFields"), Qt::CaseInsensitive) == 0)
        m_tabKeyColumn = m_columns.indexOf(QStringLiteral("TabType"));
    for (const ImportPlan::Reference &reference : ImportPlan::references()) {
        if (reference.table.compare(m_table.name, Qt::CaseInsensitive) != 0)
            continue;
        if (const int column = m_columns.indexOf(reference.column); column >= 0)
            m_references.append({column, &reference, m_plan->keptIds(reference.parent)});
    }
    if (m_stableColumn >= 0)
        m_ownKept = m_plan->keptIds(m_table.name);
}

// A row as the import's lines name it: the values of its probe key.
QString ImportRowCopy::nameOf(const QVariantList &row) const
{
    QStringList parts;
    for (const int column : std::as_const(m_keyColumns))
        parts << (column >= 0 && !row.at(column).isNull() ? row.at(column).toString() : QString());
    return parts.join(QStringLiteral(", ")).left(100);
}

ImportRowCopy::Verdict ImportRowCopy::judge(QVariantList &row, const DatabaseImport::Refusal &misfit)
{
    const qint64 stable = m_plan && m_stableColumn >= 0 ? idOf(row.at(m_stableColumn)) : 0;
    // Rows of one GUID are none of them copied, nor taken for the
    // target's: what refers to them could not tell which is meant.
    if (m_doubledGuids && m_doubledColumn >= 0 && !row.at(m_doubledColumn).isNull()) {
        const QString guid = row.at(m_doubledColumn).toString().trimmed();
        if (m_doubledGuids->contains(QUuid::fromString(guid))) {
            const DatabaseImport::Refusal twice{QStringLiteral("de GUID $%$ staat meer dan eens in de gekozen database"),
                                                {guid}};
            refuse(nameOf(row), twice, {ado::adErrIllegalOperation, filled(twice), {}});
            return Verdict::Refused;
        }
    }
    if (m_plan) {
        if (m_clashes && m_stableColumn >= 0 && m_clashes->contains(stable)) {
            ++m_result.clashed;
            nameRow(m_result.clashedIds, row.at(m_stableColumn).toString());
            return Verdict::Clash;
        }
        // The fields of a type the target holds are the target's (they were
        // found equal before anything was written).
        if ((m_ownMap && m_ownMap->present.contains(idOf(row.at(m_ownColumn))))
            || (m_fieldsType >= 0 && m_plan->types().present.contains(idOf(row.at(m_fieldsType))))
            || (m_heldByGuid && m_heldByGuid->contains(stable))
            || (m_guidsHeld && m_guidColumn >= 0 && !row.at(m_guidColumn).isNull()
                && m_guidsHeld->contains(QUuid::fromString(row.at(m_guidColumn).toString())))) {
            ++m_result.present;
            if (m_ownMap && m_ownMap->merged.contains(idOf(row.at(m_ownColumn)))
                && m_table.name.compare(QLatin1String("tblDossierReference"), Qt::CaseInsensitive) == 0)
                tellMerged(row);
            return Verdict::Present;
        }
    }
    if (misfit.isRefused()) {
        refuse(nameOf(row), misfit, {ado::adErrDataOverflow, filled(misfit), {}});
        return Verdict::Refused;
    }
    if (!m_plan)
        return Verdict::Copy;
    // A type one of whose parts is refused.
    if (const DatabaseImport::Refusal *whole = stable != 0 ? m_plan->refusalOf(m_table.name, stable) : nullptr) {
        refuse(nameOf(row), *whole, {ado::adErrIllegalOperation, filled(*whole), {}});
        return Verdict::Refused;
    }
    if (const std::optional<Verdict> named = judgeNamedType(row))
        return *named;
    // A row that belongs to one that will not be in the target, or refers
    // to one: with it, it would hang on nothing, or on the next row made
    // with that id.
    bool orphan = stable != 0 && m_ownKept && !m_ownKept->contains(stable);
    for (const Referring &referring : std::as_const(m_references)) {
        if (orphan)
            break;
        const qint64 id = referring.kept ? ImportPlan::referredId(*referring.reference, row.at(referring.column)) : 0;
        orphan = id != 0 && !referring.kept->contains(id);
    }
    if (orphan) {
        ++m_result.dependants;
        nameRow(m_result.dependantIds, nameOf(row));
        return Verdict::Dependant;
    }
    if (m_ownMap && m_ownMap->renumbered.contains(idOf(row.at(m_ownColumn)))) {
        const qint64 id = idOf(row.at(m_ownColumn));
        ++m_result.renumbered;
        m_result.renumberedMap.insert(id, m_ownMap->ids.value(id));
        nameRow(m_result.renumberedIds,
                row.at(m_ownColumn).toString() + QStringLiteral(" > ") + QString::number(m_ownMap->ids.value(id)));
    }
    for (const auto &[column, map] : std::as_const(m_remapped)) {
        // A deleted dossier keeps its type's id negated.
        const qint64 id = idOf(row.at(column));
        if (const auto to = map->ids.constFind(qAbs(id)); id != 0 && to != map->ids.cend())
            row[column] = id < 0 ? -to.value() : to.value();
    }
    // The key of a dossier tab's documents names its tab ("type;TabId;id").
    if (m_dbKeyColumn >= 0 && !row.at(m_dbKeyColumn).isNull()) {
        QStringList parts = row.at(m_dbKeyColumn).toString().split(QLatin1Char(';'));
        bool whole = false;
        const qint64 id = parts.size() >= 3 ? parts.at(2).trimmed().toLongLong(&whole) : 0;
        if (whole && m_plan->dossierTabs().ids.contains(id)) {
            parts[2] = QString::number(m_plan->dossierTabs().ids.value(id));
            row[m_dbKeyColumn] = parts.join(QLatin1Char(';'));
        }
    }
    return Verdict::Copy;
}

// A record of the source merged into the target's of the same key: named,
// with every value of it that the target's record holds otherwise (the
// target's stays).
void ImportRowCopy::tellMerged(const QVariantList &row)
{
    // The statement the server may still be inserting ends first.
    fncFinishRunning();
    const qint64 id = idOf(row.at(m_ownColumn));
    const qint64 there = m_ownMap->ids.value(id);
    // On one line: a memo's lines side by side.
    const auto text = [](const QVariant &value) { return value.isNull() ? QString() : value.toString().simplified(); };
    // By its number, as a person knows it (its description column may hold
    // the list of the fields that make its description).
    const int number = m_columns.indexOf(QStringLiteral("DossierIdText"));
    const int oldNumber = m_columns.indexOf(QStringLiteral("DossierId"));
    QString name = number >= 0 ? text(row.at(number)) : QString();
    if (name.isEmpty() && oldNumber >= 0)
        name = text(row.at(oldNumber));
    ++m_result.merged;
    nameRow(m_result.mergedIds, name.trimmed() + QStringLiteral(" > ") + QString::number(there));
    // The values a person gave it: the cover's values and its memo.
    QStringList columns;
    QList<int> places;
    for (int i = 0; i < m_columnCount; ++i) {
        const QString &column = m_columns.names.at(i);
        if (column.startsWith(QLatin1String("Value"), Qt::CaseInsensitive)
            || column.compare(QLatin1String("Memo"), Qt::CaseInsensitive) == 0) {
            columns << quoted(m_to, column, QSqlDriver::FieldName);
            places << i;
        }
    }
    if (columns.isEmpty() || m_ownColumn < 0)
        return;
    PreparedStatement held(m_to, QStringLiteral("select ") + columns.join(QLatin1Char(',')) + QStringLiteral(" from ")
                                     + m_targetTable + QStringLiteral(" where ")
                                     + quoted(m_to, m_columns.names.at(m_ownColumn), QSqlDriver::FieldName)
                                     + QStringLiteral(" = ?"));
    if (!held.exec({there}) || !held.next()) {
        held.finish();
        return;
    }
    for (int c = 0; c < places.size(); ++c) {
        const QString offered = text(row.at(places.at(c)));
        const QString kept = text(held.value(c));
        if (offered.isEmpty() || offered == kept)
            continue;
        // A value by its field's name where the dossier names it.
        QString column = m_columns.names.at(places.at(c));
        if (column.startsWith(QLatin1String("Value"), Qt::CaseInsensitive)) {
            const int field = m_columns.indexOf(QStringLiteral("Field") + column.mid(5));
            if (field >= 0 && !text(row.at(field)).isEmpty())
                column = text(row.at(field));
        }
        ++m_result.valuesKept;
        nameRow(m_result.valuesKeptIds, name.trimmed() + QStringLiteral(": ") + column
                                            + QStringLiteral(" ") + offered.left(100) + QStringLiteral(" (")
                                            + kept.left(100) + QLatin1Char(')'));
    }
    held.finish();
}

// A setting or a checklist definition that names a type follows it: left
// out when the type will be nowhere, the target's own when the target
// holds the type (a setting exists once), and keyed by the type's id in
// the target.
std::optional<ImportRowCopy::Verdict> ImportRowCopy::judgeNamedType(QVariantList &row)
{
    ImportPlan::NamedType named;
    if (m_settingsTable && m_sectionColumn >= 0 && m_keyColumn >= 0) {
        named = ImportPlan::typeOfSetting(row.at(m_sectionColumn), row.at(m_keyColumn));
    } else if (m_tabKeyColumn >= 0) {
        named.name = ImportPlan::typeOfTabKey(row.at(m_tabKeyColumn));
        if (!named.name.isEmpty())
            named.kind = ImportPlan::NamedType::Kind::ByName;
    }
    if (named.kind == ImportPlan::NamedType::Kind::None)
        return std::nullopt;
    const bool byId = named.kind == ImportPlan::NamedType::Kind::ById;
    const ImportPlan::TypeFate fate = byId ? m_plan->typeNumbered(named.id) : m_plan->typeNamed(named.name);
    if (fate == ImportPlan::TypeFate::Gone) {
        ++m_result.dependants;
        nameRow(m_result.dependantIds, nameOf(row));
        return Verdict::Dependant;
    }
    if (fate == ImportPlan::TypeFate::Held && m_settingsTable) {
        ++m_result.present;
        return Verdict::Present;
    }
    if (byId)
        row[m_keyColumn] = ImportPlan::settingKeyFor(row.at(m_keyColumn), m_plan->types().ids.value(named.id, named.id));
    return std::nullopt;
}

void ImportRowCopy::refuse(const QString &name, const DatabaseImport::Refusal &reason, const DbError &error)
{
    ++m_result.refused;
    if (!m_result.refusal.isError()) {
        m_result.refusal = error;
        m_result.reason = reason;
    }
    if (m_result.refusedRows.size() < DatabaseImport::kMostNamed)
        m_result.refusedRows.append({name, reason});
}

// Whether the target holds rows of the asked rows' keys, in one statement
// of one keyed look-up per row, each answering with the row's place in the
// batch: the target compares the keys its own way. False when it cannot
// be run.
bool ImportRowCopy::probeMany(const QList<int> &asked, QSet<int> &found)
{
    // Where the last batch found none of its rows, this one most likely
    // holds none either; one look-up of all its keys at once tells, at a
    // fraction of the cost of asking which.
    if (!m_lastProbeFound && noneOfThem(asked))
        return true;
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
    QList<qint64> numbers;
    if (!setProbe(lookUps.join(QStringLiteral(" union all "))).exec(bound, &numbers))
        return false;
    for (const qint64 n : std::as_const(numbers))
        found.insert(int(n));
    m_lastProbeFound = !found.isEmpty();
    return true;
}

// Whether the target surely holds none of the asked rows: one key, of
// values of the column's own kind (a list of them is then compared as each
// one alone is), none empty. False where it cannot tell.
bool ImportRowCopy::noneOfThem(const QList<int> &asked)
{
    if (m_keyColumns.size() != 1 || m_keyColumns.first() < 0)
        return false;
    const ImportValues::TargetColumn::Kind kind = m_columns.target.at(m_keyColumns.first()).kind;
    QVariantList bound;
    bound.reserve(asked.size());
    for (const int n : asked) {
        const QVariant &key = m_batch.at(n).keys.at(0);
        const int type = key.isNull() ? QMetaType::UnknownType : key.typeId();
        const bool fits = kind == ImportValues::TargetColumn::Kind::Text
            ? type == QMetaType::QString
            : kind == ImportValues::TargetColumn::Kind::WholeNumber
                && (type == QMetaType::Int || type == QMetaType::LongLong);
        if (!fits)
            return false;
        bound << key;
    }
    const QString sql = QStringLiteral("select 1 from ") + m_targetTable + QStringLiteral(" where ")
        + quoted(m_to, m_keyNames.at(0), QSqlDriver::FieldName) + QStringLiteral(" in (")
        + QStringList(bound.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QStringLiteral(") limit 1");
    QList<qint64> numbers;
    return setProbe(sql).exec(bound, &numbers) && numbers.isEmpty();
}

// A look-up of a batch's keys, kept prepared for the next batch of as many.
BatchStatement &ImportRowCopy::setProbe(const QString &sql)
{
    if (m_setProbes.size() >= kMostKeptStatements && !m_setProbes.contains(sql))
        m_setProbes.clear();
    std::unique_ptr<BatchStatement> &statement = m_setProbes[sql];
    if (!statement)
        statement = std::make_unique<BatchStatement>(m_to, sql);
    return *statement;
}

// The rows of the batch that only the target can tell, probed together; a
// row found there is present, one that cannot be probed is not copied (it
// might be there already).
void ImportRowCopy::fncProbeBatch()
{
    QList<int> waiting;
    for (int i = 0; i < m_batch.size(); ++i) {
        if (m_batch.at(i).probe)
            waiting << i;
    }
    // A batch of a server's whole insert statement asks in several probes.
    for (qsizetype first = 0; first < waiting.size(); first += m_probeLimit)
        fncProbe(waiting.mid(first, m_probeLimit));
}

void ImportRowCopy::fncProbe(const QList<int> &asked)
{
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
    for (const int i : asked) {
        DbError error;
        if (probe(m_batch.at(i).keys, error)) {
            m_batch[i].insert = false;
            ++m_result.present;
        } else if (error.isError()) {
            m_batch[i].insert = false;
            refuse(nameOf(m_batch.at(i).values), {QStringLiteral("de database kon niet zeggen of de rij er al is"), {}},
                   error);
        }
    }
}

// The insert of prmRows rows in one statement.
BatchStatement &ImportRowCopy::insertOf(int prmRows)
{
    if (prmRows == 1)
        return *m_insertOne;
    if (prmRows == m_rowsPerStatement && m_insertMany)
        return *m_insertMany;
    std::unique_ptr<BatchStatement> &statement = m_inserts[prmRows];
    if (!statement)
        statement = std::make_unique<BatchStatement>(
            m_to, m_insertHead + QStringList(prmRows, m_oneRow).join(QLatin1Char(',')));
    return *statement;
}

// A statement's worth at a time; when the target refuses one, its rows one
// at a time, so that a row it refuses is counted alone and the others of
// its statement still go in. A whole statement's worth is left to the
// server while the next rows are read and judged (fncFinishRunning), so
// that the client's part, on a server some half of the server's own, no
// longer adds to it.
void ImportRowCopy::fncInsertRows(const QList<const QVariantList *> &rows)
{
    for (qsizetype first = 0; first < rows.size(); first += m_rowsPerStatement) {
        fncFinishRunning();
        const int count = int(qMin<qsizetype>(m_rowsPerStatement, rows.size() - first));
        if (count > 1) {
            BatchStatement &many = insertOf(count);
            QVariantList values;
            values.reserve(count * m_columnCount);
            for (int i = 0; i < count; ++i)
                values << *rows.at(first + i);
            if (&many == m_insertMany.get() && many.isPrepared() && many.start(values)) {
                m_runningRows.reserve(count);
                for (int i = 0; i < count; ++i)
                    m_runningRows << *rows.at(first + i);
                continue;
            }
            if (&many != m_insertMany.get() && many.isPrepared() && many.exec(values)) {
                m_result.inserted += count;
                m_unitInserted += count;
                continue;
            }
        }
        for (int i = 0; i < count; ++i)
            fncInsertOne(*rows.at(first + i));
    }
    if (m_inserts.size() > kMostKeptStatements)
        m_inserts.clear();
}

void ImportRowCopy::fncInsertOne(const QVariantList &row)
{
    if (m_insertOne->exec(row)) {
        ++m_result.inserted;
        ++m_unitInserted;
        return;
    }
    // What the target says is for the log; the line says it in the user's
    // words.
    qWarning().noquote() << "The import's target refused a row of" << m_table.name << m_insertOne->lastError().text();
    refuse(nameOf(row), {QStringLiteral("de database weigerde de rij"), {}}, m_insertOne->lastError());
}

// Waits for the statement the server is inserting; where it refused it,
// its rows go in one at a time, so that a row it refuses is counted alone
// and the others still go in.
void ImportRowCopy::fncFinishRunning()
{
    if (!m_insertMany || !m_insertMany->isRunning())
        return;
    const QList<QVariantList> rows = std::exchange(m_runningRows, {});
    if (m_insertMany->finish()) {
        m_result.inserted += rows.size();
        m_unitInserted += rows.size();
        return;
    }
    for (const QVariantList &row : rows)
        fncInsertOne(row);
}

void ImportRowCopy::flush()
{
    fncFinishRunning();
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
bool ImportRowCopy::commit()
{
    // flush() may leave its last whole statement to the server: it is
    // finished, and counted, before the unit ends.
    flush();
    fncFinishRunning();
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
// target keeps its own rows of them. An import brings another office's
// data, never where that office keeps its documents, takes them in, finds
// its scans and templates, nor which local database it fills: those are
// the target's own too. (The local copy is the same office: it takes them.)
bool ImportRowCopy::isOwnSetting() const
{
    if (!m_settingsTable || m_sectionColumn < 0 || m_keyColumn < 0)
        return false;
    const QVariant &section = m_values.at(m_sectionColumn);
    const QVariant &key = m_values.at(m_keyColumn);
    if ((ImportValues::sameText(section, "Build") && ImportValues::sameText(key, "DbVersion"))
        || (ImportValues::sameText(section, "Unique") && ImportValues::sameText(key, "Identifier"))
        || (ImportValues::sameText(section, "Import") && ImportValues::sameText(key, "Interrupted")))
        return true;
    return m_plan
        && ((ImportValues::sameText(section, "Storage") && ImportValues::sameText(key, "DocumentPath"))
            || (ImportValues::sameText(section, "DossierSettings")
                && (ImportValues::sameText(key, "ImportDocumentsPath") || ImportValues::sameText(key, "ScanQueue")))
            || (ImportValues::sameText(section, "Template") && ImportValues::sameText(key, "Path"))
            || ImportValues::sameText(key, "ArchivonLocalDb"));
}

// One source row, read into m_values: skipped, judged, or put with the
// rows that wait to be probed or to go in.
void ImportRowCopy::fncOffer(const DatabaseImport::Refusal &misfit)
{
    if (isOwnSetting()) {
        ++m_result.skipped;
        nameRow(m_result.skippedIds, nameOf(m_values));
        return;
    }
    if (judge(m_values, misfit) != Verdict::Copy)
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
            tooMany = m_known.size() > m_context.mostKnownKeys;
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

void ImportRowCopy::fncCopyRows()
{
    const PreparedStatement &rows = *m_rows;
    const auto valueOf = [&rows](int field) { return rows.value(field); };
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
        const DatabaseImport::Refusal misfit = m_columns.convert(valueOf, m_values);
        ++m_progress.done;
        ++m_unitRows;
        fncOffer(misfit);
        if (m_unitRows >= m_context.unitRows || m_unitClock.elapsed() >= m_context.unitMilliseconds) {
            if (!commit())
                break;
            tell();
        }
    }
    if (!m_result.failure.isError() && m_rows->lastError().isError())
        m_result.failure = m_rows->lastError();
    m_rows->finish();
    fncFinishRunning();
    if (!m_result.failure.isError())
        commit();
    else if (m_unit)
        m_unit->rollback();
}

void ImportRowCopy::fncRowsOneAtATime(qint64 low, qint64 high)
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
    const auto valueOf = [&rows](int field) { return rows.value(field); };
    while (rows.next())
        fncOffer(m_columns.convert(valueOf, m_values));
    if (rows.lastError().isError()) {
        m_result.failure = rows.lastError();
        fncFinishRunning();
        m_unit->rollback();
        m_unit.reset();
        return;
    }
    rows.finish();
    commit();
}

DatabaseImport::TableResult ImportRowCopy::fncRun()
{
    tell();
    m_sourceTable = quoted(m_from, m_table.name, QSqlDriver::TableName);
    m_targetTable = quoted(m_to, m_table.name, QSqlDriver::TableName);
    if (!fncCountSource() || !fncOpenSource() || (m_mode == DatabaseImport::Mode::Replace && !fncEmptyTarget()))
        return m_result;
    m_columns = ImportValues::copiedColumns(*m_rows, m_to, m_table.name);
    m_columnCount = m_columns.size();
    m_values = QVariantList(m_columnCount);
    if (!fncPrepareInserts()) {
        tell();
        return m_result;
    }
    m_settingsTable = m_table.name.compare(QLatin1String("tblSettings"), Qt::CaseInsensitive) == 0;
    // A setting exists once per key: an import never doubles one, whatever
    // it was told of the rows already there.
    m_probing = m_mode == DatabaseImport::Mode::Merge || (m_settingsTable && m_plan);
    m_batchLimit = m_rowsPerStatement;
    m_sectionColumn = m_columns.indexOf(QStringLiteral("section"));
    m_keyColumn = m_columns.indexOf(QStringLiteral("skey"));
    fncFindKeyColumns();
    if (m_probing) {
        // A batch is whole insert statements' worth: as many as one probe
        // asks about where a statement holds fewer rows, one statement
        // (asked about in several probes) where it holds more, so that
        // the rows go in as many at a time as when nothing is probed.
        m_probeLimit = qMin(kMostRowsPerProbe,
                            ImportValues::kMostValuesPerStatement / int(qMax<qsizetype>(1, m_keyNames.size())));
        m_batchLimit = m_rowsPerStatement >= m_probeLimit ? m_rowsPerStatement
                                                          : m_rowsPerStatement * (m_probeLimit / m_rowsPerStatement);
    }
    if (m_plan)
        fncPreparePlan();
    if (!ImportEngineCopy(*this).fncCopy()) {
        if (m_probing)
            fncLoadKnownKeys();
        fncCopyRows();
    }
    fncFinishRunning();
    tell();
    return m_result;
}
