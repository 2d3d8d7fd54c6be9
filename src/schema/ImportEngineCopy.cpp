#include "ImportEngineCopy.h"

#include "FileDatabaseCopy.h"
#include "ImportRowCopy.h"

#include <QFileInfo>
#include <QSqlDriver>
#include <QUrl>

#include <limits>

using ImportValues::idOf;
using ImportValues::nameRow;
using ImportValues::quoted;

namespace {

// The attached source of a copy by the engine.
const QString kAttached = QStringLiteral("axsource");
// The rows of the first unit the engine copies; later units grow or shrink
// towards the unit's time.
constexpr qint64 kFirstEngineUnit = 2000;
// How many times a unit's time a unit of the engine's copy works.
constexpr qint64 kEngineUnitTimes = 8;

} // namespace

ImportEngineCopy::~ImportEngineCopy()
{
    fncLetGoOfSource();
}

bool ImportEngineCopy::fncCopy()
{
    if (!fncChoose())
        return false;
    fncCopyUnits();
    return true;
}

bool ImportEngineCopy::fncChoose()
{
    ImportRowCopy &c = m_copy;
    if (c.m_progress.total < c.m_context.engineCopyFrom || c.m_settingsTable || c.m_columnCount == 0
        || c.m_from.engine() != DbEngine::Sqlite || c.m_to.engine() != DbEngine::Sqlite || c.m_to.inTransaction()
        || (c.m_probing && (c.m_keyColumns.isEmpty() || c.m_keyColumns.contains(-1))))
        return false;
    // The fields of a type the target holds, the documents' keys that name
    // a dossier tab renumbered, the rows that go with a row that does not
    // come over, rows told by a GUID alone and dossiers merged into the
    // target's (named, with the values they do not bring) are judged row by
    // row.
    if (c.m_plan
        && ((c.m_fieldsType >= 0 && !c.m_plan->types().present.isEmpty())
            || (c.m_dbKeyColumn >= 0 && !c.m_plan->dossierTabs().ids.isEmpty()) || c.m_plan->refusesRows(c.m_table.name)
            || c.m_guidsHeld
            || (c.m_ownMap && !c.m_ownMap->merged.isEmpty()
                && c.m_table.name.compare(QLatin1String("tblDossierReference"), Qt::CaseInsensitive) == 0)))
        return false;
    const QFileInfo file(c.m_from.databaseName());
    if (!file.isFile() || file.canonicalFilePath() == QFileInfo(c.m_to.databaseName()).canonicalFilePath())
        return false;
    // The attached file is read by the target's connection, outside the
    // state the source's connection holds (DatabaseImport::fncHoldSource):
    // the same state only where no writer can commit meanwhile, a file of
    // the rollback journal's mode under that read, or a private copy. In
    // the log's mode another program commits on, and the rows go row by
    // row, as the source's connection reads them.
    if (c.m_from.inTransaction() && c.m_from.originalFile() == c.m_from.databaseName()) {
        PreparedStatement mode(c.m_from, QStringLiteral("PRAGMA journal_mode"));
        const bool wal = !mode.exec() || !mode.next() || mode.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
        mode.finish();
        if (wal)
            return false;
    }
    // Each column converted as the row copy converts it and checked as the
    // target's column takes it: a source column of another kind than the
    // target's goes row by row.
    using TargetKind = ImportValues::TargetColumn::Kind;
    for (int i = 0; i < c.m_columnCount; ++i) {
        const ado::DataType source = c.m_columns.types.at(i);
        const TargetKind target = c.m_columns.target.at(i).kind;
        if (target == TargetKind::YesNo)
            m_kinds << Kind::YesNo;
        else if (target == TargetKind::WholeNumber && ado::isNumeric(source))
            m_kinds << Kind::Number;
        else if (target == TargetKind::Text && ado::isText(source))
            m_kinds << Kind::Text;
        else
            return false;
    }
    // The source is someone else's: read, never opened for writing.
    QUrl readOnly = QUrl::fromLocalFile(file.absoluteFilePath());
    readOnly.setQuery(QStringLiteral("mode=ro"));
    if (dbExecute(c.m_to, QStringLiteral("attach database ? as ") + kAttached,
                  {QString::fromUtf8(readOnly.toEncoded())})
            .isError())
        return false;
    m_attached = true;
    if (addCopiedValueFunctions(c.m_to).isError() || !fncFillMaps() || !fncPrepare()) {
        fncLetGoOfSource();
        return false;
    }
    // The source is read through the target from here on.
    c.m_rows->finish();
    return true;
}

// The plan's ids that this table's columns refer to, the ids of other
// records and those of rows the target holds, as temporary tables of the
// target that a statement can join.
bool ImportEngineCopy::fncFillMaps()
{
    ImportRowCopy &c = m_copy;
    const auto fill = [&c](const QString &name, const QString &columns, int width,
                           const std::function<void(QVariantList &)> &rows) {
        if (dbExecute(c.m_to, QStringLiteral("drop table if exists temp.") + name).isError()
            || dbExecute(c.m_to, QStringLiteral("create temp table ") + name + QLatin1Char('(') + columns + QLatin1Char(')'))
                   .isError())
            return false;
        QVariantList values;
        rows(values);
        const QString one =
            QLatin1Char('(') + QStringList(width, QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
        const qsizetype perStatement = ImportValues::kMostValuesPerStatement / width;
        for (qsizetype first = 0; first < values.size(); first += perStatement * width) {
            const qsizetype count = qMin(perStatement, (values.size() - first) / width);
            if (dbExecute(c.m_to,
                          QStringLiteral("insert into temp.") + name + QStringLiteral(" values ")
                              + QStringList(count, one).join(QLatin1Char(',')),
                          values.mid(first, count * width))
                    .isError())
                return false;
        }
        return true;
    };
    for (const auto &[column, map] : std::as_const(c.m_remapped)) {
        if (map->ids.isEmpty())
            continue;
        const QString name = QStringLiteral("axmap%1").arg(column);
        const ImportPlan::KeyMap *ids = map;
        if (!fill(name, QStringLiteral("src integer primary key, dst integer, present integer, renumbered integer"), 4,
                  [ids](QVariantList &values) {
                      for (auto it = ids->ids.cbegin(); it != ids->ids.cend(); ++it)
                          values << it.key() << it.value() << int(ids->present.contains(it.key()))
                                 << int(ids->renumbered.contains(it.key()));
                  }))
            return false;
        m_mapTables.insert(column, name);
    }
    const auto fillIds = [&fill](const QString &name, const QSet<qint64> *ids) {
        return fill(name, QStringLiteral("id integer primary key"), 1, [ids](QVariantList &values) {
            for (const qint64 id : *ids)
                values << id;
        });
    };
    if (c.m_clashes && c.m_stableColumn >= 0) {
        if (!fillIds(QStringLiteral("axclash"), c.m_clashes))
            return false;
        m_clashTable = QStringLiteral("axclash");
    }
    if (c.m_heldByGuid && c.m_stableColumn >= 0) {
        if (!fillIds(QStringLiteral("axheld"), c.m_heldByGuid))
            return false;
        m_heldTable = QStringLiteral("axheld");
    }
    return true;
}

// A copied column's value in the engine's words, as the row copy and the
// plan's ids make it.
QString ImportEngineCopy::engineValue(int column) const
{
    const ImportRowCopy &c = m_copy;
    const auto map = m_mapTables.constFind(column);
    const bool mapped = map != m_mapTables.cend();
    // An id the plan looks up is a whole number: another value fails the
    // unit, which then goes row by row, as any value the functions cannot
    // convert as the row copy does.
    QString value = QStringLiteral("s.") + quoted(c.m_to, c.m_columns.names.at(column), QSqlDriver::FieldName);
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
bool ImportEngineCopy::fncPrepare()
{
    const ImportRowCopy &c = m_copy;
    const QString source = kAttached + QLatin1Char('.') + c.m_sourceTable;
    const QString target = QStringLiteral("main.") + c.m_targetTable;
    m_range = std::make_unique<PreparedStatement>(
        c.m_to, QStringLiteral("select max(r), count(*) from (select rowid as r from ") + source
                    + QStringLiteral(" where rowid > ? order by rowid limit ?)"));
    QString joins;
    for (auto it = m_mapTables.cbegin(); it != m_mapTables.cend(); ++it)
        joins += QStringLiteral(" left join temp.%1 m%2 on m%2.src = s.%3")
                     .arg(it.value())
                     .arg(it.key())
                     .arg(quoted(c.m_to, c.m_columns.names.at(it.key()), QSqlDriver::FieldName));
    const QString range = QStringLiteral(" where s.rowid > ? and s.rowid <= ?");
    const QString stableValue = c.m_stableColumn >= 0
        ? QStringLiteral("coalesce(axwholeid(s.%1), 0)")
              .arg(quoted(c.m_to, c.m_columns.names.at(c.m_stableColumn), QSqlDriver::FieldName))
        : QString();
    const QString clash = m_clashTable.isEmpty()
        ? QString()
        : QStringLiteral("exists (select 1 from temp.%1 c where c.id = %2)").arg(m_clashTable, stableValue);
    const QString held = m_heldTable.isEmpty()
        ? QString()
        : QStringLiteral("exists (select 1 from temp.%1 h where h.id = %2)").arg(m_heldTable, stableValue);
    const bool ownMapped = c.m_ownMap && m_mapTables.contains(c.m_ownColumn);
    QStringList presentParts;
    if (ownMapped)
        presentParts << QStringLiteral("coalesce(m%1.present, 0)").arg(c.m_ownColumn);
    if (!held.isEmpty())
        presentParts << QStringLiteral("(case when %1 then 1 else 0 end)").arg(held);
    const QString present = presentParts.join(QStringLiteral(" + "));
    const QString renumbered = ownMapped ? QStringLiteral("coalesce(m%1.renumbered, 0)").arg(c.m_ownColumn) : QString();

    QStringList values;
    QStringList columns;
    for (int i = 0; i < c.m_columnCount; ++i) {
        values << engineValue(i);
        columns << quoted(c.m_to, c.m_columns.names.at(i), QSqlDriver::FieldName);
    }
    // The unit's rows that go in, but for the probe.
    QString rows = QStringLiteral(" from ") + source + QStringLiteral(" s") + joins + range;
    if (!clash.isEmpty())
        rows += QStringLiteral(" and not ") + clash;
    if (!present.isEmpty())
        rows += QStringLiteral(" and ") + present + QStringLiteral(" = 0");
    QString insert = QStringLiteral("insert into ") + target + QStringLiteral(" (") + columns.join(QLatin1Char(','))
        + QStringLiteral(") select ") + values.join(QLatin1Char(',')) + rows;
    if (c.m_probing) {
        // "is" compares an empty key with null as the probe does, and the
        // target's column decides the comparison.
        QStringList same;
        for (int k = 0; k < c.m_keyNames.size(); ++k)
            same << QStringLiteral("t.") + quoted(c.m_to, c.m_keyNames.at(k), QSqlDriver::FieldName) + QStringLiteral(" is ")
                    + values.at(c.m_keyColumns.at(k));
        const QString there = QStringLiteral("exists (select 1 from ") + target + QStringLiteral(" t where ")
            + same.join(QStringLiteral(" and ")) + QLatin1Char(')');
        QStringList keys;
        for (const QString &key : std::as_const(c.m_keyNames))
            keys << quoted(c.m_to, key, QSqlDriver::FieldName);
        // Rows keyed by their own id, which no two rows of the source share,
        // cannot meet their key twice.
        const bool keyedByOwnId = c.m_keyNames.size() == 1 && !c.m_table.stableId.isEmpty()
            && c.m_keyNames.first().compare(c.m_table.stableId, Qt::CaseInsensitive) == 0;
        const bool eachKeyOnce = keyedByOwnId && c.m_plan && c.m_plan->holdsEachIdOnce(c.m_table.name);
        // A target that held none of the table's rows when the copy began,
        // into which the copy puts each key once, holds no row of a unit's
        // keys: as the keys the row copy keeps in memory tell it
        // (fncLoadKnownKeys), no unit then needs the probe.
        const bool noneThere = eachKeyOnce && c.m_context.mostKnownKeys > 0
            && c.m_columns.target.at(c.m_keyColumns.first()).kind == ImportValues::TargetColumn::Kind::WholeNumber
            && heldNone(target);
        if (!noneThere) {
            // An insert that reads its own table has the engine set every
            // row of the unit aside before the first goes in. The unit's
            // rows are first asked whether the target holds one of their
            // keys (in the unit of work: nobody writes in between); where
            // none is there, as in most units, they go in without the
            // probe.
            m_unprobed = std::make_unique<PreparedStatement>(c.m_to, insert + QStringLiteral(" order by s.rowid"));
            m_anyThere = std::make_unique<PreparedStatement>(
                c.m_to, QStringLiteral("select 1") + rows + QStringLiteral(" and ") + there + QStringLiteral(" limit 1"));
            insert += QStringLiteral(" and not ") + there;
        }
        if (!eachKeyOnce) {
            m_last = std::make_unique<PreparedStatement>(c.m_to, QStringLiteral("select max(rowid) from ") + target);
            m_doubled = std::make_unique<PreparedStatement>(
            c.m_to, QStringLiteral("select 1 from ") + target + QStringLiteral(" not indexed where rowid > ? group by ")
                            + keys.join(QLatin1Char(',')) + QStringLiteral(" having count(*) > 1 limit 1"));
        }
    }
    insert += QStringLiteral(" order by s.rowid");
    m_insert = std::make_unique<PreparedStatement>(c.m_to, insert);
    if (!clash.isEmpty() || !present.isEmpty() || ownMapped) {
        const QString stable = c.m_stableColumn >= 0
            ? QStringLiteral("s.") + quoted(c.m_to, c.m_columns.names.at(c.m_stableColumn), QSqlDriver::FieldName)
            : QStringLiteral("null");
        const QString own = ownMapped
            ? QStringLiteral("s.") + quoted(c.m_to, c.m_columns.names.at(c.m_ownColumn), QSqlDriver::FieldName)
            : QStringLiteral("null");
        const QString isClash = clash.isEmpty() ? QStringLiteral("0") : clash;
        const QString isPresent = present.isEmpty() ? QStringLiteral("0") : present;
        const QString isRenumbered = renumbered.isEmpty() ? QStringLiteral("0") : renumbered;
        m_judged = std::make_unique<PreparedStatement>(
            c.m_to, QStringLiteral("select %1, %2, %3, %4, %5 from ").arg(isClash, isPresent, isRenumbered, stable, own)
                        + source + QStringLiteral(" s") + joins + range
                        + QStringLiteral(" and (%1 or %2 or %3) order by s.rowid").arg(isClash, isPresent, isRenumbered));
    }
    return m_range->isPrepared() && m_insert->isPrepared() && (!m_unprobed || m_unprobed->isPrepared())
        && (!m_anyThere || m_anyThere->isPrepared()) && (!m_last || m_last->isPrepared())
        && (!m_doubled || m_doubled->isPrepared()) && (!m_judged || m_judged->isPrepared());
}

// Whether the target's table holds no row; false when it cannot tell.
bool ImportEngineCopy::heldNone(const QString &target) const
{
    PreparedStatement any(m_copy.m_to, QStringLiteral("select 1 from ") + target + QStringLiteral(" limit 1"));
    const bool none = any.exec() && !any.next() && !any.lastError().isError();
    any.finish();
    return none;
}

void ImportEngineCopy::fncLetGoOfSource()
{
    ImportRowCopy &c = m_copy;
    m_range.reset();
    m_insert.reset();
    m_unprobed.reset();
    m_anyThere.reset();
    m_last.reset();
    m_doubled.reset();
    m_judged.reset();
    for (const QString &name : std::as_const(m_mapTables))
        (void)dbExecute(c.m_to, QStringLiteral("drop table if exists temp.") + name); // temporary: goes with the session
    for (const QString &name : {m_clashTable, m_heldTable}) {
        if (!name.isEmpty())
            (void)dbExecute(c.m_to, QStringLiteral("drop table if exists temp.") + name); // as above
    }
    m_mapTables.clear();
    m_clashTable.clear();
    m_heldTable.clear();
    if (m_attached)
        (void)dbExecute(c.m_to, QStringLiteral("detach database ") + kAttached); // the session keeps it at worst
    m_attached = false;
}

// One unit of the engine's copy: the source's rows after prmLow up to
// prmHigh. False when the engine cannot copy them whole (the unit is then
// rolled back), or when no unit could be begun (the result says so).
bool ImportEngineCopy::engineUnit(qint64 low, qint64 high, qint64 rows)
{
    ImportRowCopy &c = m_copy;
    DatabaseImport::TableResult &result = c.m_result;
    m_unitClock.start();
    DbTransaction unit(c.m_to);
    if (!unit.isActive()) {
        result.failure = unit.error();
        return false;
    }
    // What the plan judges, in the order the row copy meets the rows.
    qint64 clashed = 0;
    qint64 present = 0;
    qint64 renumbered = 0;
    QStringList clashedIds;
    QStringList renumberedIds;
    QHash<qint64, qint64> renumberedMap;
    if (m_judged) {
        if (!m_judged->exec({low, high}))
            return false;
        while (m_judged->next()) {
            if (m_judged->value(0).toInt()) {
                ++clashed;
                clashedIds << m_judged->value(3).toString();
            } else if (m_judged->value(1).toInt()) {
                ++present;
            } else if (m_judged->value(2).toInt()) {
                ++renumbered;
                const qint64 id = idOf(m_judged->value(4));
                renumberedMap.insert(id, c.m_ownMap->ids.value(id));
                renumberedIds << QString::number(id) + QStringLiteral(" > ") + QString::number(c.m_ownMap->ids.value(id));
            }
        }
        const bool read = !m_judged->lastError().isError();
        m_judged->finish();
        if (!read)
            return false;
    }
    qint64 last = std::numeric_limits<qint64>::min();
    if (m_last) {
        if (!m_last->exec() || !m_last->next())
            return false;
        if (!m_last->value(0).isNull())
            last = m_last->value(0).toLongLong();
        m_last->finish();
    }
    PreparedStatement *insert = m_insert.get();
    if (m_anyThere) {
        if (!m_anyThere->exec({low, high}))
            return false;
        const bool anyThere = m_anyThere->next();
        const bool asked = !m_anyThere->lastError().isError();
        m_anyThere->finish();
        if (!asked)
            return false;
        if (!anyThere)
            insert = m_unprobed.get();
    }
    if (!insert->exec({low, high}))
        return false;
    const qint64 inserted = insert->rowsAffected();
    // The probe of a row finds the rows before it in the source; a unit's
    // rows are in before the statement ends, so a key twice in them goes
    // row by row.
    if (m_doubled) {
        if (!m_doubled->exec({last}))
            return false;
        const bool doubled = m_doubled->next() || m_doubled->lastError().isError();
        m_doubled->finish();
        if (doubled)
            return false;
    }
    m_worked = m_unitClock.elapsed();
    if (!unit.commit()) {
        result.failure = {ado::adErrEngine, QStringLiteral("The rows of %1 could not be committed.").arg(c.m_table.name), {}};
        return false;
    }
    result.clashed += clashed;
    result.renumbered += renumbered;
    result.renumberedMap.insert(renumberedMap);
    for (const QString &id : std::as_const(clashedIds))
        nameRow(result.clashedIds, id);
    for (const QString &id : std::as_const(renumberedIds))
        nameRow(result.renumberedIds, id);
    result.inserted += inserted;
    result.present += present + (rows - clashed - present - inserted);
    return true;
}

void ImportEngineCopy::fncCopyUnits()
{
    ImportRowCopy &c = m_copy;
    qint64 low = std::numeric_limits<qint64>::min();
    qint64 size = qMax<qint64>(1, qMin(kFirstEngineUnit, c.m_context.unitRows));
    while (!c.m_result.failure.isError()) {
        if (!m_range->exec({low, size}) || !m_range->next()) {
            c.m_result.failure = m_range->lastError();
            break;
        }
        const qint64 rows = m_range->value(1).toLongLong();
        const qint64 high = m_range->value(0).toLongLong();
        m_range->finish();
        if (rows == 0)
            break;
        m_worked = 0;
        if (!engineUnit(low, high, rows)) {
            if (c.m_result.failure.isError())
                break;
            c.fncRowsOneAtATime(low, high);
            if (c.m_result.failure.isError())
                break;
        }
        c.m_progress.done += rows;
        c.tell();
        low = high;
        // Units that work a few times as long as a unit row by row does
        // before its commit: the commit's disk sync costs about the same
        // whatever the unit's size, and the engine's rows are cheap enough
        // that short units spent a third of the copy waiting for the disk.
        // The progress still moves about once a second or more often.
        const qint64 took = m_worked;
        if (took < kEngineUnitTimes * c.m_context.unitMilliseconds / 2)
            size = qMin(size * 2, c.m_context.unitRows);
        else if (took > kEngineUnitTimes * c.m_context.unitMilliseconds)
            size = qMax<qint64>(1, size / 2);
    }
    fncLetGoOfSource();
}
