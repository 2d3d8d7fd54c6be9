#include "ImportPlan.h"

#include "DossierKey.h"
#include "FileDatabaseCopy.h"
#include "PreparedStatement.h"
#include "RowReader.h"

#include <QDebug>
#include <QHash>

using ImportValues::idOf;
using ImportValues::looseKey;
using ImportValues::quoted;

namespace {

// The GUID column that goes with a stable id (TypeId: TypeGuid).
QString guidColumnFor(const DatabaseImport::Table &table)
{
    if (table.name.compare(QLatin1String("tblCheckListRefFields"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("CLGuid");
    return table.stableId.isEmpty() ? QString() : table.stableId.chopped(2) + QStringLiteral("Guid");
}

bool holdsColumn(const DbConnection &connection, const QString &table, const QString &column)
{
    for (const DbConnection::ColumnInfo &info : connection.columnsOf(table)) {
        if (info.name.compare(column, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QUuid guidOf(const QVariant &value)
{
    return value.isNull() ? QUuid() : QUuid::fromString(value.toString().trimmed());
}

// A key part that is empty names no record: two dossiers without a number
// are two dossiers.
bool isEmptyKey(const QVariantList &key)
{
    for (const QVariant &part : key) {
        if (part.isNull() || part.toString().trimmed().isEmpty())
            return true;
    }
    return false;
}

// The tables whose every row the plan reads, values and all, to settle
// which come over: those other rows refer to or belong to.
bool isSettled(const QString &table)
{
    static const QSet<QString> settled{
        QStringLiteral("tbldossiertypes"),      QStringLiteral("tblscreens"),       QStringLiteral("tbldossierreference"),
        QStringLiteral("tbldossierreftabs"),    QStringLiteral("tbldossierdbrelation"),
        QStringLiteral("tbldossierrelations"),  QStringLiteral("tbltree"),          QStringLiteral("tbltreeitem"),
        QStringLiteral("tbldocument"),
        // A type's parts: the type comes only with all of them.
        QStringLiteral("tbldossierfields"),     QStringLiteral("tbldossiertabs"),   QStringLiteral("tblscreensettings"),
    };
    return settled.contains(table.toLower());
}

// A key whose parts are compared as they stand: a dossier's key, its
// number already read by the one rule for dossier keys. looseKey would also
// take "Ærø-1" and "ærø-1" for one key, and merge two dossiers the program
// keeps apart.
QString exactKey(const QVariantList &values)
{
    QString key;
    for (const QVariant &value : values) {
        key += value.isNull() ? QStringLiteral("\x01N") : value.toString();
        key += QChar(0x1F);
    }
    return key;
}

// A dossier's number as it was typed, from its key columns (type, number
// as text, number): the key read by the rule has lost its case.
QString typedNumber(const QVariantList &keyColumns)
{
    const QString text = keyColumns.value(1).toString().trimmed();
    return text.isEmpty() ? keyColumns.value(2).toString().trimmed() : text;
}

} // namespace

const QList<ImportPlan::Reference> &ImportPlan::references()
{
    using Kind = Reference::Kind;
    static const QList<Reference> all{
        {QStringLiteral("tblDossierFields"), QStringLiteral("DossierId"), QStringLiteral("tblDossierTypes"), Kind::Plain, false, true},
        {QStringLiteral("tblDossierTabs"), QStringLiteral("DossierTypeId"), QStringLiteral("tblDossierTypes"), Kind::Plain, false, true},
        {QStringLiteral("tblDossierReference"), QStringLiteral("DossierType"), QStringLiteral("tblDossierTypes"), Kind::Signed, false},
        {QStringLiteral("tblScreens"), QStringLiteral("DossierType"), QStringLiteral("tblDossierTypes"), Kind::Plain, false, true},
        {QStringLiteral("tblScreenSettings"), QStringLiteral("ScreenId"), QStringLiteral("tblScreens"), Kind::Plain, false, true},
        {QStringLiteral("tblDossierRefTabs"), QStringLiteral("DossierReferenceId"), QStringLiteral("tblDossierReference"), Kind::Plain, false},
        {QStringLiteral("tblDossierLinks"), QStringLiteral("DossierFrom"), QStringLiteral("tblDossierReference"), Kind::Plain, false},
        {QStringLiteral("tblDossierLinks"), QStringLiteral("DossierTo"), QStringLiteral("tblDossierReference"), Kind::Plain, false},
        {QStringLiteral("tblCheckListRefFields"), QStringLiteral("TabRefId"), QStringLiteral("tblDossierRefTabs"), Kind::Plain, false},
        {QStringLiteral("tblDossierDbRelation"), QStringLiteral("dbKey"), QStringLiteral("tblDossierRefTabs"), Kind::TabOfKey, false},
        {QStringLiteral("tblDossierRelations"), QStringLiteral("DossierId"), QStringLiteral("tblDossierDbRelation"), Kind::Plain, false},
        {QStringLiteral("tblDossierRelations"), QStringLiteral("TreeId"), QStringLiteral("tblTree"), Kind::Plain, true},
        {QStringLiteral("tblTree"), QStringLiteral("TopItemId"), QStringLiteral("tblTreeItem"), Kind::Plain, true},
        {QStringLiteral("tblTreeItem"), QStringLiteral("ParentId"), QStringLiteral("tblTreeItem"), Kind::Plain, false},
        {QStringLiteral("tblTreeItem"), QStringLiteral("ItemId"), QStringLiteral("tblDocument"), Kind::Plain, true},
    };
    return all;
}

qint64 ImportPlan::referredId(const Reference &reference, const QVariant &value)
{
    switch (reference.kind) {
    case Reference::Kind::Plain:
        return idOf(value);
    case Reference::Kind::Signed:
        // idOf keeps the id far from the smallest number, which has no
        // positive counterpart.
        return qAbs(idOf(value));
    case Reference::Kind::TabOfKey: {
        if (value.isNull())
            return 0;
        const QStringList parts = value.toString().split(QLatin1Char(';'));
        bool whole = false;
        const qint64 id = parts.size() >= 3 && parts.at(1).trimmed().compare(QLatin1String("TabId"), Qt::CaseInsensitive) == 0
            ? parts.at(2).trimmed().toLongLong(&whole)
            : 0;
        return whole ? ImportValues::boundedId(id) : 0;
    }
    }
    return 0;
}

QString ImportPlan::guidColumnOf(const QString &table)
{
    for (const DatabaseImport::Table &known : DatabaseImport::tables()) {
        if (known.name.compare(table, Qt::CaseInsensitive) == 0)
            return guidColumnFor(known);
    }
    return {};
}

ImportPlan::NamedType ImportPlan::typeOfSetting(const QVariant &section, const QVariant &key)
{
    NamedType named;
    const QString sectionText = section.isNull() ? QString() : section.toString().trimmed();
    const QString keyText = key.isNull() ? QString() : key.toString().trimmed();
    static const QLatin1String cabinet("Cabinet ");
    static const QLatin1String checkListRows("CheckListRows ");
    if (sectionText.startsWith(cabinet, Qt::CaseInsensitive)) {
        named.kind = NamedType::Kind::ByName;
        named.name = sectionText.mid(cabinet.size()).trimmed();
    } else if (keyText.compare(QLatin1String("UseOutlook"), Qt::CaseInsensitive) == 0) {
        named.kind = NamedType::Kind::ByName;
        named.name = sectionText;
    } else if (const QString tabKey = sectionText.section(QLatin1Char('\\'), 0, 0); tabKey.contains(QLatin1Char('^'))) {
        // The descriptions of a type's tab: "type^tab\…".
        named.kind = NamedType::Kind::ByName;
        named.name = typeOfTabKey(tabKey);
    } else if (sectionText.compare(QLatin1String("WorkLoad"), Qt::CaseInsensitive) == 0
               && keyText.startsWith(checkListRows, Qt::CaseInsensitive)) {
        bool whole = false;
        const qint64 id = keyText.mid(checkListRows.size()).trimmed().toLongLong(&whole);
        if (whole) {
            named.kind = NamedType::Kind::ById;
            named.id = id;
        }
    }
    return named;
}

QString ImportPlan::settingKeyFor(const QVariant &key, qint64 id)
{
    const QString text = key.toString().trimmed();
    return text.left(text.indexOf(QLatin1Char(' ')) + 1) + QString::number(id);
}

QString ImportPlan::typeOfTabKey(const QVariant &tabKey)
{
    const QString text = tabKey.isNull() ? QString() : tabKey.toString();
    const qsizetype caret = text.indexOf(QLatin1Char('^'));
    return caret < 0 ? QString() : text.left(caret).trimmed();
}

ImportPlan::TypeFate ImportPlan::typeNamed(const QString &name) const
{
    const QString key = looseKey({name.trimmed()});
    if (const auto found = m_sourceTypeNames.constFind(key); found != m_sourceTypeNames.cend())
        return typeNumbered(found.value());
    return m_targetTypeNames.contains(key) ? TypeFate::Held : TypeFate::Gone;
}

ImportPlan::TypeFate ImportPlan::typeNumbered(qint64 id) const
{
    if (m_types.present.contains(id))
        return TypeFate::Held;
    return id != 0 && isKept(QStringLiteral("tblDossierTypes"), id) ? TypeFate::Copied : TypeFate::Gone;
}

void ImportPlan::tell(const QString &table) const
{
    if (m_context.progress)
        m_context.progress({table, 0, 0, true});
}

namespace {

// A condition on a row of the file database that holds for every row with
// a value its target column may not take as the copy converts it (copiedValue,
// misfit), through a function of the connection; it may hold for rows that
// fit after all, which are then converted and judged here as the copy judges
// them. "0" when no value is copied; empty when the function could not be
// made.
QString mayMisfit(const DbConnection &from, const QVector<DbConnection::ColumnInfo> &source, const DbConnection &to,
                  const QString &table)
{
    // A function of its own per table: a statement of another table may
    // still hold the last one.
    const QString function = QStringLiteral("axmaymisfit_") + table.toLower();
    QHash<QString, QString> declared;
    for (const DbConnection::ColumnInfo &column : to.columnsOf(table))
        declared.insert(column.name.toLower(), column.declaredType);
    using Kind = ImportValues::TargetColumn::Kind;
    QVector<CopiedColumnLimit> limits;
    QStringList values;
    // The first column is the source's own key, which is not copied.
    for (qsizetype i = 1; i < source.size(); ++i) {
        const QString name = source.at(i).name;
        const ImportValues::TargetColumn target = ImportValues::targetColumn(table, name, declared.value(name.toLower()));
        CopiedColumnLimit limit;
        limit.kind = target.kind == Kind::WholeNumber ? CopiedColumnLimit::Kind::WholeNumber
            : target.kind == Kind::Text               ? CopiedColumnLimit::Kind::Text
                                                      : CopiedColumnLimit::Kind::Any;
        limit.least = target.least;
        limit.most = target.most;
        limit.characters = target.characters;
        limit.bytes = target.bytes;
        limits << limit;
        values << quoted(from, name, QSqlDriver::FieldName);
    }
    if (values.isEmpty())
        return QStringLiteral("0");
    if (addMayMisfitFunction(from, function, limits).isError())
        return {};
    QStringList calls;
    constexpr int kValuesPerCall = 100;
    for (qsizetype first = 0; first < values.size(); first += kValuesPerCall)
        calls << QStringLiteral("%1(%2, %3)").arg(function).arg(first).arg(values.mid(first, kValuesPerCall).join(QLatin1Char(',')));
    return calls.join(QStringLiteral(" or "));
}

} // namespace

ImportPlan::Fields ImportPlan::locateFields(const DatabaseImport::Table &described, const QStringList &picked,
                                            bool withGuids, SourceTable &read,
                                            const std::function<int(const QString &)> &locate)
{
    Fields fields;
    fields.stable = described.stableId.isEmpty() ? -1 : locate(described.stableId);
    const QString guid = withGuids ? guidColumnFor(described) : QString();
    fields.guid = guid.isEmpty() ? -1 : locate(guid);
    for (const QString &name : picked)
        fields.picked << locate(name);
    const QList<Reference> &known = references();
    for (int r = 0; r < known.size(); ++r) {
        if (known.at(r).table.compare(described.name, Qt::CaseInsensitive) == 0) {
            read.referenceIndexes << r;
            fields.references << locate(known.at(r).column);
        }
    }
    return fields;
}

void ImportPlan::takeRow(const Fields &fields, const std::function<QVariant(int)> &valueOf, bool alive, SourceTable &read)
{
    SourceRow row;
    row.id = fields.stable >= 0 ? idOf(valueOf(fields.stable)) : 0;
    row.guid = fields.guid >= 0 ? guidOf(valueOf(fields.guid)) : QUuid();
    const QList<Reference> &known = references();
    for (int r = 0; r < fields.references.size(); ++r)
        read.refs << referredId(known.at(read.referenceIndexes.at(r)), valueOf(fields.references.at(r)));
    // A row whose own id is beyond what an id may be cannot come over.
    row.alive = alive && row.id != ImportValues::kNoSuchId;
    row.own = !row.alive;
    read.refused = read.refused || !row.alive;
    if (!fields.picked.isEmpty()) {
        QVariantList values;
        for (const int field : fields.picked)
            values << valueOf(field);
        read.picked << values;
    }
    read.rows << row;
}

// The file database hands over only the columns the plan keeps and, where
// values are judged, whether the row may misfit; only such rows are read
// whole and converted. False when the table cannot be read so (it has no
// row numbers, say): it is then read whole.
bool ImportPlan::readSourceNarrowly(const QString &table, const QStringList &picked, bool withValues,
                                    bool withGuids, SourceTable &read) const
{
    const DatabaseImport::Table &described = DatabaseImport::tables().at(read.index);
    const QVector<DbConnection::ColumnInfo> columns = m_context.from.columnsOf(table);
    if (columns.isEmpty())
        return false;
    // A column of that name would stand for the row number in the statements.
    for (const DbConnection::ColumnInfo &column : columns) {
        if (column.name.compare(QLatin1String("rowid"), Qt::CaseInsensitive) == 0)
            return false;
    }
    const auto nameOf = [&columns](const QString &name) {
        for (const DbConnection::ColumnInfo &column : columns) {
            if (column.name.compare(name, Qt::CaseInsensitive) == 0)
                return column.name;
        }
        return QString();
    };
    // The columns asked for, by their place in the statement (-1 for one
    // the source lacks).
    QStringList selected{QStringLiteral("rowid")};
    const auto select = [&](const QString &name) {
        const QString found = name.isEmpty() ? QString() : nameOf(name);
        if (found.isEmpty())
            return -1;
        selected << quoted(m_context.from, found, QSqlDriver::FieldName);
        return int(selected.size() - 1);
    };
    const QString test = withValues ? mayMisfit(m_context.from, columns, m_context.to, table) : QString();
    if (withValues && test.isEmpty())
        return false;
    const int suspect = withValues ? int(selected.size()) : -1;
    if (suspect >= 0)
        selected << QLatin1Char('(') + test + QLatin1Char(')');
    const Fields fields = locateFields(described, picked, withGuids, read, select);
    const QString from = quoted(m_context.from, table, QSqlDriver::TableName);
    // In the order a whole read gives them, through the engine's own
    // interface: the plan reads every row of the large tables.
    const std::unique_ptr<RowReader> reader =
        RowReader::prepare(m_context.from, QStringLiteral("select ") + selected.join(QLatin1Char(',')) + QStringLiteral(" from ")
                                               + from + QStringLiteral(" not indexed order by rowid"));
    if (!reader || !reader->isPrepared() || !reader->exec({}))
        return false;
    RowReader &rows = *reader;
    PreparedStatement whole(m_context.from, QStringLiteral("select * from ") + from + QStringLiteral(" where rowid = ?"));
    ImportValues::CopiedColumns copied;
    bool copiedKnown = false;
    QVariantList converted;
    const auto valueOf = [&rows](int field) { return field >= 0 ? rows.value(field) : QVariant(); };
    while (rows.next()) {
        bool alive = true;
        if (suspect >= 0 && rows.value(suspect).toLongLong() != 0) {
            if (!whole.exec({rows.value(0)}) || !whole.next())
                return false;
            if (!copiedKnown) {
                copied = ImportValues::copiedColumns(whole, m_context.to, table);
                copiedKnown = true;
            }
            alive = !copied.convert([&whole](int field) { return whole.value(field); }, converted).isRefused();
            whole.finish();
        }
        takeRow(fields, valueOf, alive, read);
    }
    const bool done = !rows.lastError().isValid();
    rows.finish();
    return done;
}

DbError ImportPlan::readSource(const QString &table, const QStringList &picked, bool withValues, SourceTable &read,
                               bool withGuids) const
{
    tell(table);
    read = SourceTable();
    const QList<DatabaseImport::Table> &all = DatabaseImport::tables();
    for (int i = 0; i < all.size(); ++i) {
        if (all.at(i).name.compare(table, Qt::CaseInsensitive) == 0)
            read.index = i;
    }
    if (m_context.from.engine() == DbEngine::Sqlite && readSourceNarrowly(table, picked, withValues, withGuids, read))
        return {};
    // Read whole: every value of every row converted here.
    const int index = read.index;
    read = SourceTable();
    read.index = index;
    const DatabaseImport::Table &described = all.at(read.index);
    PreparedStatement rows(m_context.from, QStringLiteral("select * from ") + quoted(m_context.from, table, QSqlDriver::TableName));
    if (!rows.exec())
        return rows.lastError();
    const auto fieldOf = [&rows](const QString &name) {
        for (int i = 0; i < rows.fieldCount(); ++i) {
            if (rows.fieldName(i).compare(name, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    };
    const Fields fields = locateFields(described, picked, withGuids, read, fieldOf);
    ImportValues::CopiedColumns columns;
    if (withValues)
        columns = ImportValues::copiedColumns(rows, m_context.to, table);
    QVariantList converted;
    const auto valueOf = [&rows](int field) { return field >= 0 ? rows.value(field) : QVariant(); };
    while (rows.next())
        takeRow(fields, valueOf, !withValues || !columns.convert(valueOf, converted).isRefused(), read);
    const DbError error = rows.lastError();
    rows.finish();
    return error;
}

DbError ImportPlan::planKeys(const QString &table, const QStringList &keyColumns, const QString &guidColumn,
                             const std::function<QVariantList(const QVariantList &keys, bool fromSource)> &keyOf,
                             SourceTable &source, KeyMap &map)
{
    const DatabaseImport::Table &known = DatabaseImport::tables().at(source.index);
    // The id first, then what the key is made of, then the GUID.
    QList<QVariantList> held;
    if (const DbError error = ImportValues::readRows(
            m_context.to,
            QStringLiteral("select ") + known.stableId + QLatin1Char(',') + keyColumns.join(QLatin1Char(','))
                + QLatin1Char(',') + guidColumn + QStringLiteral(" from ") + table,
            held);
        error.isError())
        return error;
    // The target's rows by their keys (how many hold each), and the rows of
    // the source before this one that come over.
    QHash<QString, qint64> idOfTargetKey;
    QHash<QString, qint32> rowsOfTargetKey;
    QHash<QUuid, qint64> idOfTargetGuid;
    QHash<QString, qint64> idOfKey;
    QHash<QUuid, qint64> idOfGuid;
    QSet<qint64> heldIds;
    qint64 highest = targetCounter(known);
    // A dossier whose number the target gives two cannot be merged; the
    // documents' key the program reads is the first of its key.
    const bool refusesTwice = table.compare(QLatin1String("tblDossierReference"), Qt::CaseInsensitive) == 0;
    const bool firstOfKey = table.compare(QLatin1String("tblDossierDbRelation"), Qt::CaseInsensitive) == 0;
    const auto identityOf = refusesTwice ? exactKey : looseKey;
    for (const QVariantList &row : std::as_const(held)) {
        const qint64 id = idOf(row.value(0));
        heldIds.insert(id);
        highest = qMax(highest, id);
        const QVariantList key = keyOf(row.mid(1, keyColumns.size()), false);
        if (!isEmptyKey(key)) {
            const QString loose = identityOf(key);
            if (!firstOfKey || !idOfTargetKey.contains(loose))
                idOfTargetKey.insert(loose, id);
            ++rowsOfTargetKey[loose];
        }
        if (const QUuid guid = guidOf(row.value(keyColumns.size() + 1)); !guid.isNull())
            idOfTargetGuid.insert(guid, id);
    }
    for (const SourceRow &row : std::as_const(source.rows))
        highest = qMax(highest, row.id);
    for (qsizetype i = 0; i < source.rows.size(); ++i) {
        SourceRow &row = source.rows[i];
        const qint64 id = row.id;
        if (id == 0 || id == ImportValues::kNoSuchId)
            continue;
        // A GUID twice names no one record: matched to nothing, and nothing
        // is matched through it (its id may be another record's here).
        if (row.doubled) {
            map.refused.insert(id);
            continue;
        }
        // The target's row, by its GUID, else by its key (another office's
        // record merged into the target's); for a row that comes over, also
        // a row of the source before it with the same GUID or key: this one
        // is not copied, and what refers to it refers to that one.
        const QVariantList key = keyOf(source.picked.at(i), true);
        const bool keyed = !isEmptyKey(key);
        const QString loose = keyed ? identityOf(key) : QString();
        qint64 there = row.guid.isNull() ? 0 : idOfTargetGuid.value(row.guid);
        if (there == 0 && keyed && refusesTwice && rowsOfTargetKey.value(loose) > 1) {
            // Which of the target's records it is, nobody can tell.
            row.alive = false;
            row.own = true;
            source.refused = true;
            map.refused.insert(id);
            m_wholeRefusals[table.toLower()].insert(
                id, {QStringLiteral("deze database heeft al meer dan één dossier van dit type met het nummer $%$"),
                     {typedNumber(source.picked.at(i))}});
            continue;
        }
        if (there == 0 && keyed) {
            there = idOfTargetKey.value(loose);
            if (there != 0)
                map.merged.insert(id);
        }
        if (there == 0 && row.alive) {
            there = row.guid.isNull() ? 0 : idOfGuid.value(row.guid);
            if (there == 0 && keyed)
                there = idOfKey.value(loose);
        }
        if (there != 0) {
            map.present.insert(id);
            map.ids.insert(id, there);
            row.held = true;
            continue;
        }
        // Refused for a value: it has no id in the target, and nothing is
        // matched through the one it has.
        if (!row.alive) {
            map.refused.insert(id);
            continue;
        }
        qint64 copiedAs = id;
        if (heldIds.contains(id)) {
            copiedAs = ++highest;
            map.renumbered.insert(id);
            map.ids.insert(id, copiedAs);
        }
        heldIds.insert(copiedAs);
        if (keyed)
            idOfKey.insert(loose, copiedAs);
        if (!row.guid.isNull())
            idOfGuid.insert(row.guid, copiedAs);
    }
    return {};
}

qint64 ImportPlan::targetCounter(const DatabaseImport::Table &table) const
{
    const DbConnection &to = m_context.to;
    QList<QVariantList> rows;
    if (to.engine() == DbEngine::Sqlite)
        (void)ImportValues::readRows(
            to, QStringLiteral("select seq from sqlite_sequence where name = '%1' collate nocase").arg(table.name), rows);
    else if (to.engine() == DbEngine::MySql)
        (void)ImportValues::readRows(
            to,
            QStringLiteral("select AUTO_INCREMENT - 1 from information_schema.TABLES where TABLE_SCHEMA = DATABASE() "
                           "and TABLE_NAME = '%1'")
                .arg(table.name.toLower()),
            rows);
    // Without it, the ids the table holds still say enough for all but a
    // document's removed file.
    return rows.isEmpty() ? 0 : qMax<qint64>(0, rows.first().value(0).toLongLong());
}

ImportPlan::KeyMap *ImportPlan::renumberingOf(const QString &table)
{
    static const QStringList tables{QStringLiteral("tbldossierrelations"), QStringLiteral("tbltree"),
                                    QStringLiteral("tbltreeitem"), QStringLiteral("tbldocument")};
    const qsizetype at = tables.indexOf(table.toLower());
    return at < 0 ? nullptr : &m_renumbering[at];
}

QStringList ImportPlan::typesWithOtherFields() const
{
    // A type's fields as one text per type: order, name and kind.
    const auto fieldsOf = [](const DbConnection &connection, QHash<qint64, QStringList> &fields) {
        QList<QVariantList> rows;
        const DbError error = ImportValues::readRows(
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
    if (fieldsOf(m_context.from, offered).isError() || fieldsOf(m_context.to, held).isError()
        || ImportValues::readRows(m_context.from, QStringLiteral("select TypeId, DossierType from tblDossierTypes"), names)
               .isError())
        return {QStringLiteral("tblDossierFields")};
    QStringList differing;
    for (const QVariantList &row : std::as_const(names)) {
        const qint64 id = idOf(row.value(0));
        if (!m_types.present.contains(id))
            continue;
        if (offered.value(id) != held.value(m_types.ids.value(id)))
            differing << row.value(1).toString().trimmed();
    }
    differing.removeDuplicates();
    return differing;
}

bool ImportPlan::targetHoldsGuids(const DatabaseImport::Table &table) const
{
    const QString guid = guidColumnFor(table);
    if (guid.isEmpty() || !holdsColumn(m_context.to, table.name, guid))
        return false;
    PreparedStatement any(m_context.to, QStringLiteral("select 1 from ") + table.name + QStringLiteral(" where ") + guid
                                           + QStringLiteral(" is not null limit 1"));
    // When the target cannot tell, the GUIDs are read.
    const bool holds = !any.exec() || any.next() || any.lastError().isError();
    any.finish();
    return holds;
}

DbError ImportPlan::planGuids(const DatabaseImport::Table &table, SourceTable &source)
{
    const QString guid = guidColumnFor(table);
    // Without GUIDs on both sides a row cannot be told from another of the
    // same id: the probe takes it for present, as it always did.
    if (guid.isEmpty() || !holdsColumn(m_context.from, table.name, guid) || !holdsColumn(m_context.to, table.name, guid))
        return {};
    const QString key = table.name.toLower();
    const QString id = table.stableId.isEmpty() ? QStringLiteral("0") : table.stableId;
    QList<QVariantList> rows;
    if (const DbError error = ImportValues::readRows(m_context.to,
                                                     QStringLiteral("select ") + id + QLatin1Char(',') + guid
                                                         + QStringLiteral(" from ") + table.name + QStringLiteral(" where ")
                                                         + guid + QStringLiteral(" is not null"),
                                                     rows);
        error.isError())
        return error;
    // Only what the target holds can be there already: a target without
    // GUIDs in the table (a new database) needs no look at the source's.
    if (rows.isEmpty())
        return {};
    QHash<qint64, QUuid> guidOfId;
    QSet<QUuid> guids;
    guids.reserve(rows.size());
    for (const QVariantList &row : std::as_const(rows)) {
        const QUuid held = guidOf(row.value(1));
        if (held.isNull())
            continue;
        guids.insert(held);
        if (!table.stableId.isEmpty())
            guidOfId.insert(idOf(row.value(0)), held);
    }
    rows.clear();
    if (table.stableId.isEmpty()) {
        m_guidsHeld.insert(key, guids);
        return {};
    }
    QSet<qint64> &clashes = m_clashes[key];
    QSet<qint64> &heldByGuid = m_heldByGuid[key];
    // A document, or what leads to one, whose id is another record's here
    // comes over under a new id, so that no document is left out of reach.
    KeyMap *renumbering = renumberingOf(table.name);
    qint64 highest = 0;
    if (renumbering) {
        highest = targetCounter(table);
        QList<QVariantList> ids;
        if (const DbError error = ImportValues::readRows(
                m_context.to, QStringLiteral("select max(") + id + QStringLiteral(") from ") + table.name, ids);
            error.isError())
            return error;
        if (!ids.isEmpty())
            highest = qMax(highest, idOf(ids.first().value(0)));
        for (const SourceRow &row : std::as_const(source.rows))
            highest = qMax(highest, row.id);
    }
    for (SourceRow &row : source.rows) {
        if (row.doubled)
            continue;
        if (!row.guid.isNull() && guids.contains(row.guid)) {
            // Never a second record of a GUID the target holds.
            heldByGuid.insert(row.id);
            row.held = true;
            row.alive = true;
            continue;
        }
        const auto there = guidOfId.constFind(row.id);
        if (there != guidOfId.cend() && !row.guid.isNull() && there.value() != row.guid) {
            if (renumbering && row.alive && row.id != ImportValues::kNoSuchId) {
                renumbering->renumbered.insert(row.id);
                renumbering->ids.insert(row.id, ++highest);
                continue;
            }
            clashes.insert(row.id);
            row.alive = false;
        }
    }
    return {};
}

// A tab merged into the target's shows one tree of documents, the first of
// the key of its documents: the source tab's first tree is taken as that
// tree, so that its items (and their documents) come under the target's
// top item, and show there. A tab the target holds without a tree keeps
// the source's, which comes over whole.
DbError ImportPlan::mergeTrees()
{
    if (m_dbRelations.present.isEmpty())
        return {};
    // The target's first tree of each key of documents: its relation, tree
    // and top item.
    struct Tree {
        qint64 relation = 0;
        qint64 tree = 0;
        qint64 top = 0;
    };
    QHash<qint64, Tree> targetTrees;
    QList<QVariantList> rows;
    if (const DbError error = ImportValues::readRows(
            m_context.to,
            QStringLiteral("select r.DossierId, r.RelId, r.TreeId, t.TopItemId from tblDossierRelations r inner join "
                           "tblTree t on t.TreeId = r.TreeId where r.TreeId is not null and r.TreeId <> 0 "
                           "order by r.Id, t.Id"),
            rows);
        error.isError())
        return error;
    for (const QVariantList &row : std::as_const(rows)) {
        const qint64 key = idOf(row.value(0));
        if (!targetTrees.contains(key))
            targetTrees.insert(key, {idOf(row.value(1)), idOf(row.value(2)), idOf(row.value(3))});
    }
    const auto referenceAt = [](const SourceTable &source, const QString &column) {
        for (int r = 0; r < source.referenceIndexes.size(); ++r) {
            if (references().at(source.referenceIndexes.at(r)).column.compare(column, Qt::CaseInsensitive) == 0)
                return r;
        }
        return -1;
    };
    const auto indexOf = [](const SourceTable &source) {
        QHash<qint64, qsizetype> rows;
        rows.reserve(source.rows.size());
        for (qsizetype i = source.rows.size() - 1; i >= 0; --i)
            rows.insert(source.rows.at(i).id, i);
        return rows;
    };
    const auto rowOf = [](SourceTable &source, const QHash<qint64, qsizetype> &index,
                          qint64 id) -> std::pair<SourceRow *, qsizetype> {
        const qsizetype at = id == 0 ? -1 : index.value(id, -1);
        return {at < 0 ? nullptr : &source.rows[at], at};
    };
    const auto take = [](KeyMap &map, SourceRow &row, qint64 there) {
        map.renumbered.remove(row.id);
        map.present.insert(row.id);
        map.ids.insert(row.id, there);
        row.held = true;
    };
    SourceTable &relations = m_sources[QStringLiteral("tbldossierrelations")];
    SourceTable &trees = m_sources[QStringLiteral("tbltree")];
    SourceTable &items = m_sources[QStringLiteral("tbltreeitem")];
    const int keyAt = referenceAt(relations, QStringLiteral("DossierId"));
    const int treeAt = referenceAt(relations, QStringLiteral("TreeId"));
    const int topAt = referenceAt(trees, QStringLiteral("TopItemId"));
    if (keyAt < 0 || treeAt < 0 || topAt < 0)
        return {};
    const qsizetype relationWidth = relations.referenceIndexes.size();
    const qsizetype treeWidth = trees.referenceIndexes.size();
    const QHash<qint64, qsizetype> treeIndex = indexOf(trees);
    const QHash<qint64, qsizetype> itemIndex = indexOf(items);
    QSet<qint64> merged;
    for (qsizetype i = 0; i < relations.rows.size(); ++i) {
        SourceRow &relation = relations.rows[i];
        const qint64 key = relations.refs.at(i * relationWidth + keyAt);
        const qint64 treeId = relations.refs.at(i * relationWidth + treeAt);
        if (!relation.alive || relation.held || treeId == 0 || !m_dbRelations.present.contains(key)
            || merged.contains(key))
            continue;
        const auto there = targetTrees.constFind(m_dbRelations.ids.value(key));
        if (there == targetTrees.cend())
            continue;
        const auto [tree, treeRow] = rowOf(trees, treeIndex, treeId);
        if (!tree || !tree->alive || tree->held)
            continue;
        const auto [top, topRow] = rowOf(items, itemIndex, trees.refs.at(treeRow * treeWidth + topAt));
        if (!top || !top->alive || top->held)
            continue;
        merged.insert(key);
        take(m_renumbering[0], relation, there->relation);
        take(m_renumbering[1], *tree, there->tree);
        take(m_renumbering[2], *top, there->top);
    }
    return {};
}

// Rows that cannot come over take with them what refers to them and what
// belongs to them, until nothing more goes: a row goes when an id it
// refers to will not be in the target, and a row that belongs to others
// (a tree, its top item, a document) when all of them go.
void ImportPlan::settleFates()
{
    const QList<Reference> &all = references();
    const auto countAlive = [this](const QString &table, const SourceTable &source) {
        QHash<qint64, qint32> &alive = m_alive[table];
        alive.clear();
        for (const SourceRow &row : source.rows) {
            if ((row.alive || row.held) && row.id != 0)
                ++alive[row.id];
        }
    };
    for (auto it = m_sources.cbegin(); it != m_sources.cend(); ++it)
        countAlive(it.key(), it.value());
    // Per owned table, how many rows own each of its ids (only the rows
    // that stay, or all).
    const auto ownersOf = [this, &all](bool staying) {
        QHash<QString, QHash<qint64, qint32>> owners;
        for (auto it = m_sources.cbegin(); it != m_sources.cend(); ++it) {
            const SourceTable &source = it.value();
            const int width = int(source.referenceIndexes.size());
            for (int r = 0; r < width; ++r) {
                const Reference &reference = all.at(source.referenceIndexes.at(r));
                if (!reference.owns)
                    continue;
                QHash<qint64, qint32> &count = owners[reference.parent.toLower()];
                for (qsizetype i = 0; i < source.rows.size(); ++i) {
                    const SourceRow &row = source.rows.at(i);
                    if (const qint64 id = source.refs.at(i * width + r); id && (!staying || row.alive || row.held))
                        ++count[id];
                }
            }
        }
        return owners;
    };
    const QHash<QString, QHash<qint64, qint32>> owned = ownersOf(false);
    bool changed = true;
    while (changed) {
        changed = refuseWholes();
        const QHash<QString, QHash<qint64, qint32>> owners = ownersOf(true);
        for (auto it = m_sources.begin(); it != m_sources.end(); ++it) {
            SourceTable &source = it.value();
            const int width = int(source.referenceIndexes.size());
            QVector<const QHash<qint64, qint32> *> parents;
            for (int r = 0; r < width; ++r)
                parents << keptIds(all.at(source.referenceIndexes.at(r)).parent);
            const QHash<qint64, qint32> ownedIds = owned.value(it.key());
            const QHash<qint64, qint32> ownersAlive = owners.value(it.key());
            for (qsizetype i = 0; i < source.rows.size(); ++i) {
                SourceRow &row = source.rows[i];
                if (!row.alive || row.held)
                    continue;
                bool goes = row.id != 0 && ownedIds.contains(row.id) && ownersAlive.value(row.id) == 0;
                for (int r = 0; r < width && !goes; ++r) {
                    const qint64 id = source.refs.at(i * width + r);
                    goes = id != 0 && parents.at(r) && !parents.at(r)->contains(id);
                }
                if (!goes)
                    continue;
                row.alive = false;
                source.refused = true;
                if (row.id != 0) {
                    QHash<qint64, qint32> &alive = m_alive[it.key()];
                    if (--alive[row.id] <= 0)
                        alive.remove(row.id);
                }
                changed = true;
            }
        }
    }
    for (auto it = m_sources.cbegin(); it != m_sources.cend(); ++it) {
        if (it.value().refused)
            m_refusing.insert(it.key());
    }
}

// The GUIDs that more than one row of the source's table holds, compared
// as GUIDs are: without braces, blanks or case.
DbError ImportPlan::findDoubledGuids(const DatabaseImport::Table &table)
{
    const QString guid = guidColumnFor(table);
    if (guid.isEmpty() || !holdsColumn(m_context.from, table.name, guid))
        return {};
    const QString bare = QStringLiteral("upper(trim(replace(replace(%1, '{', ''), '}', '')))").arg(guid);
    QList<QVariantList> rows;
    if (const DbError error = ImportValues::readRows(m_context.from,
                                                     QStringLiteral("select ") + bare + QStringLiteral(" from ")
                                                         + table.name + QStringLiteral(" where ") + guid
                                                         + QStringLiteral(" is not null group by ") + bare
                                                         + QStringLiteral(" having count(*) > 1"),
                                                     rows);
        error.isError())
        return error;
    QSet<QUuid> doubled;
    for (const QVariantList &row : std::as_const(rows)) {
        if (const QUuid found = guidOf(row.value(0)); !found.isNull())
            doubled.insert(found);
    }
    if (!doubled.isEmpty()) {
        m_doubledGuids.insert(table.name.toLower(), doubled);
        m_refusing.insert(table.name.toLower());
    }
    return {};
}

void ImportPlan::markDoubled(const QString &table, SourceTable &source) const
{
    const QSet<QUuid> *doubled = doubledGuids(table);
    if (!doubled)
        return;
    for (SourceRow &row : source.rows) {
        if (!row.guid.isNull() && doubled->contains(row.guid)) {
            row.doubled = true;
            row.own = true;
            row.alive = false;
            source.refused = true;
        }
    }
}

// A row refused for itself takes along the whole it is a part of (a field
// its type, a screen's element its screen), which is then refused for
// itself in turn. True when one went.
bool ImportPlan::refuseWholes()
{
    const QList<Reference> &all = references();
    bool changed = false;
    for (auto it = m_sources.begin(); it != m_sources.end(); ++it) {
        const SourceTable &source = it.value();
        const int width = int(source.referenceIndexes.size());
        for (int r = 0; r < width; ++r) {
            const Reference &reference = all.at(source.referenceIndexes.at(r));
            const auto parent = m_sources.find(reference.parent.toLower());
            if (!reference.part || parent == m_sources.end())
                continue;
            for (qsizetype i = 0; i < source.rows.size(); ++i) {
                const SourceRow &row = source.rows.at(i);
                const qint64 id = source.refs.at(i * width + r);
                if (row.alive || row.held || !row.own || id == 0)
                    continue;
                for (SourceRow &whole : parent.value().rows) {
                    if (whole.id != id || !whole.alive || whole.held)
                        continue;
                    whole.alive = false;
                    whole.own = true;
                    parent.value().refused = true;
                    QHash<qint64, qint32> &alive = m_alive[parent.key()];
                    if (--alive[id] <= 0)
                        alive.remove(id);
                    m_wholeRefusals[parent.key()].insert(
                        id, {QStringLiteral("een rij in $%$ die erbij hoort wordt geweigerd"), {reference.table}});
                    changed = true;
                }
            }
        }
    }
    return changed;
}

DbError ImportPlan::readTypeNames()
{
    const SourceTable &types = m_sources[QStringLiteral("tbldossiertypes")];
    for (qsizetype i = 0; i < types.rows.size() && i < types.picked.size(); ++i) {
        const QString name = looseKey({types.picked.at(i).value(0).toString().trimmed()});
        if (!m_sourceTypeNames.contains(name))
            m_sourceTypeNames.insert(name, types.rows.at(i).id);
    }
    QList<QVariantList> held;
    const DbError error =
        ImportValues::readRows(m_context.to, QStringLiteral("select DossierType from tblDossierTypes"), held);
    for (const QVariantList &row : std::as_const(held))
        m_targetTypeNames.insert(looseKey({row.value(0).toString().trimmed()}));
    return error;
}

// Whether a checklist definition or a setting names a type that will be
// nowhere: such rows are judged one by one.
DbError ImportPlan::findRowsOfGoneTypes()
{
    QList<QVariantList> rows;
    if (const DbError error =
            ImportValues::readRows(m_context.from, QStringLiteral("select TabType from tblCheckListFields"), rows);
        error.isError())
        return error;
    for (const QVariantList &row : std::as_const(rows)) {
        const QString type = typeOfTabKey(row.value(0));
        if (!type.isEmpty() && typeNamed(type) == TypeFate::Gone) {
            m_refusing.insert(QStringLiteral("tblchecklistfields"));
            break;
        }
    }
    return {};
}

DbError ImportPlan::countLeafRefusals(const QString &table)
{
    const QList<Reference> &all = references();
    QStringList columns;
    QList<int> indexes;
    for (int r = 0; r < all.size(); ++r) {
        if (all.at(r).table.compare(table, Qt::CaseInsensitive) == 0) {
            columns << all.at(r).column;
            indexes << r;
        }
    }
    if (columns.isEmpty())
        return {};
    tell(table);
    PreparedStatement rows(m_context.from, QStringLiteral("select ") + columns.join(QLatin1Char(','))
                                               + QStringLiteral(" from ") + table);
    if (!rows.exec())
        return rows.lastError();
    bool refused = false;
    while (!refused && rows.next()) {
        for (int r = 0; r < indexes.size() && !refused; ++r) {
            const Reference &reference = all.at(indexes.at(r));
            const qint64 id = referredId(reference, rows.value(r));
            refused = id != 0 && !isKept(reference.parent, id);
        }
    }
    const DbError error = rows.lastError();
    rows.finish();
    if (refused)
        m_refusing.insert(table.toLower());
    return error;
}

const QHash<qint64, qint32> *ImportPlan::keptIds(const QString &table) const
{
    const auto found = m_alive.constFind(table.toLower());
    return found == m_alive.cend() ? nullptr : &found.value();
}

bool ImportPlan::isKept(const QString &table, qint64 id) const
{
    const QHash<qint64, qint32> *kept = keptIds(table);
    return !kept || kept->contains(id);
}

bool ImportPlan::refusesRows(const QString &table) const
{
    return m_refusing.contains(table.toLower());
}

const QSet<qint64> *ImportPlan::clashes(const QString &table) const
{
    const auto found = m_clashes.constFind(table.toLower());
    return found == m_clashes.cend() || found.value().isEmpty() ? nullptr : &found.value();
}

const QSet<qint64> *ImportPlan::heldByGuid(const QString &table) const
{
    const auto found = m_heldByGuid.constFind(table.toLower());
    return found == m_heldByGuid.cend() || found.value().isEmpty() ? nullptr : &found.value();
}

const QSet<QUuid> *ImportPlan::doubledGuids(const QString &table) const
{
    const auto found = m_doubledGuids.constFind(table.toLower());
    return found == m_doubledGuids.cend() || found.value().isEmpty() ? nullptr : &found.value();
}

const DatabaseImport::Refusal *ImportPlan::refusalOf(const QString &table, qint64 id) const
{
    const auto found = m_wholeRefusals.constFind(table.toLower());
    if (found == m_wholeRefusals.cend())
        return nullptr;
    const auto refusal = found.value().constFind(id);
    return refusal == found.value().cend() ? nullptr : &refusal.value();
}

const QSet<QUuid> *ImportPlan::guidsHeld(const QString &table) const
{
    const auto found = m_guidsHeld.constFind(table.toLower());
    return found == m_guidsHeld.cend() || found.value().isEmpty() ? nullptr : &found.value();
}

DatabaseImport::Refusal ImportPlan::make(const ImportValues::Context &context)
{
    *this = ImportPlan();
    m_context = context;
    m_context.plan = nullptr;
    const auto unreadable = [](const QString &table, const DbError &error) {
        qWarning().noquote() << "The import could not read" << table << error.text();
        return DatabaseImport::Refusal{QStringLiteral("De tabel $%$ van de gekozen database kan niet worden gelezen."),
                                       {table}};
    };
    // A row that refers to a refused one is matched through it to nothing:
    // the refused row's id may be another record's in the target.
    const auto mapped = [](const KeyMap &map, const QVariant &value) {
        const qint64 id = idOf(value);
        return map.refused.contains(id) ? QVariant() : QVariant(map.ids.value(id, id));
    };
    // A type by its name; a type's tab by its type and tab type; a dossier
    // by its type and number; a dossier's tab by its dossier and tab type.
    // Each first by its GUID.
    const auto keyed = [&](const QString &table, const QStringList &keyColumns,
                           const std::function<QVariantList(const QVariantList &, bool)> &keyOf, KeyMap &map) {
        SourceTable &source = m_sources[table.toLower()];
        DbError error = readSource(table, keyColumns, isSettled(table), source);
        const DatabaseImport::Table &known = DatabaseImport::tables().at(source.index);
        if (!error.isError())
            error = findDoubledGuids(known);
        if (!error.isError()) {
            markDoubled(table, source);
            error = planKeys(table, keyColumns, guidColumnFor(known), keyOf, source, map);
        }
        return error;
    };
    if (const DbError error = keyed(QStringLiteral("tblDossierTypes"), {QStringLiteral("DossierType")},
                                    [](const QVariantList &key, bool) { return QVariantList{key.value(0)}; }, m_types);
        error.isError())
        return unreadable(QStringLiteral("tblDossierTypes"), error);
    if (const QStringList differing = typesWithOtherFields(); !differing.isEmpty())
        return {QStringLiteral("De gekozen database heeft dossiertypes met dezelfde naam maar andere velden: $%$. Er is "
                               "niets geïmporteerd."),
                {differing.join(QStringLiteral(", "))}};
    if (const DbError error = keyed(QStringLiteral("tblDossierTabs"), {QStringLiteral("DossierTypeId"), QStringLiteral("TabType")},
                                    [&](const QVariantList &key, bool fromSource) {
                                        return QVariantList{fromSource ? mapped(m_types, key.value(0)) : key.value(0),
                                                            key.value(1)};
                                    },
                                    m_tabs);
        error.isError())
        return unreadable(QStringLiteral("tblDossierTabs"), error);
    // A dossier's number as text came with 1.1.3; before, its number alone.
    const bool numberAsText = holdsColumn(m_context.from, QStringLiteral("tblDossierReference"), QStringLiteral("DossierIdText"));
    if (const DbError error = keyed(QStringLiteral("tblDossierReference"),
                                    {QStringLiteral("DossierType"),
                                     numberAsText ? QStringLiteral("DossierIdText") : QStringLiteral("DossierId"),
                                     QStringLiteral("DossierId")},
                                    [&](const QVariantList &key, bool fromSource) {
                                        // By the one rule for dossier keys: a number by its
                                        // number ("00123" is 123), a text with only the case of
                                        // a to z not counting.
                                        const QVariant number =
                                            key.value(1).toString().trimmed().isEmpty() ? key.value(2) : key.value(1);
                                        const QVariant type = fromSource ? mapped(m_types, key.value(0)) : key.value(0);
                                        return QVariantList{
                                            type.isNull() ? QVariant() : QVariant(QString::number(idOf(type))),
                                            number.isNull() ? QString()
                                                            : DossierKey::folded(DossierKey::shown(number.toString()))};
                                    },
                                    m_dossiers);
        error.isError())
        return unreadable(QStringLiteral("tblDossierReference"), error);
    if (const DbError error = keyed(QStringLiteral("tblDossierRefTabs"),
                                    {QStringLiteral("DossierReferenceId"), QStringLiteral("TabType")},
                                    [&](const QVariantList &key, bool fromSource) {
                                        return QVariantList{fromSource ? mapped(m_dossiers, key.value(0)) : key.value(0),
                                                            key.value(1)};
                                    },
                                    m_dossierTabs);
        error.isError())
        return unreadable(QStringLiteral("tblDossierRefTabs"), error);
    // The key of a tab's documents by the tab it names ("type;TabId;id"),
    // the tab as the target knows it; any other key by its text.
    if (const DbError error = keyed(QStringLiteral("tblDossierDbRelation"), {QStringLiteral("dbKey")},
                                    [&](const QVariantList &key, bool fromSource) {
                                        const QVariant text = key.value(0);
                                        const qint64 tab = referredId(
                                            {QString(), QString(), QString(), Reference::Kind::TabOfKey}, text);
                                        if (tab == 0)
                                            return QVariantList{text};
                                        const QStringList parts = text.toString().split(QLatin1Char(';'));
                                        const QVariant mappedTab =
                                            fromSource ? mapped(m_dossierTabs, tab) : QVariant(tab);
                                        return QVariantList{parts.at(0).trimmed(), parts.at(1).trimmed(),
                                                            mappedTab.isNull() ? QVariant() : QVariant(mappedTab.toString())};
                                    },
                                    m_dbRelations);
        error.isError())
        return unreadable(QStringLiteral("tblDossierDbRelation"), error);
    static const QSet<QString> keyedTables{QStringLiteral("tbldossiertypes"), QStringLiteral("tbldossiertabs"),
                                           QStringLiteral("tbldossierreference"), QStringLiteral("tbldossierreftabs"),
                                           QStringLiteral("tbldossierdbrelation")};
    for (const DatabaseImport::Table &table : DatabaseImport::tables()) {
        const QString name = table.name.toLower();
        if (keyedTables.contains(name))
            continue;
        if (const DbError error = findDoubledGuids(table); error.isError())
            return unreadable(table.name, error);
        if (isSettled(name)) {
            if (const DbError error = readSource(table.name, {}, true, m_sources[name],
                                                 doubledGuids(name) || targetHoldsGuids(table));
                error.isError())
                return unreadable(table.name, error);
            markDoubled(name, m_sources[name]);
        }
        SourceTable none;
        if (const DbError error = planGuids(table, isSettled(name) ? m_sources[name] : none); error.isError())
            return unreadable(table.name, error);
    }
    if (const DbError error = readTypeNames(); error.isError())
        return unreadable(QStringLiteral("tblDossierTypes"), error);
    if (const DbError error = mergeTrees(); error.isError())
        return unreadable(QStringLiteral("tblDossierRelations"), error);
    settleFates();
    if (const DbError error = findRowsOfGoneTypes(); error.isError())
        return unreadable(QStringLiteral("tblCheckListFields"), error);
    for (const DatabaseImport::Table &table : DatabaseImport::tables()) {
        if (isSettled(table.name))
            continue;
        if (const DbError error = countLeafRefusals(table.name); error.isError())
            return unreadable(table.name, error);
    }
    // The ids counted are those of rows that come over and have one.
    for (auto it = m_sources.cbegin(); it != m_sources.cend(); ++it) {
        if (!it.value().rows.isEmpty() && m_alive.value(it.key()).size() == it.value().rows.size())
            m_idsOnce.insert(it.key());
    }
    // Only the ids are kept from here on.
    for (SourceTable &source : m_sources) {
        source.picked.clear();
        source.refs.clear();
        source.rows.clear();
        source.rows.squeeze();
    }
    m_made = true;
    return {};
}
