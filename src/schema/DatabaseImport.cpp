#include "DatabaseImport.h"

#include "PreparedStatement.h"
#include "modProgramIndexes.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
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

QString quoted(const DbConnection &connection, const QString &name, QSqlDriver::IdentifierType type)
{
    const QSqlDriver *driver = connection.database().driver();
    return driver ? driver->escapeIdentifier(name, type) : name;
}

bool sameText(const QVariant &value, const char *text)
{
    return value.toString().trimmed().compare(QLatin1String(text), Qt::CaseInsensitive) == 0;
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
    // A missing index only makes the probes slow; the import goes on.
    if (prmCheck)
        (void)fncEnsureProbeIndexes();
    QList<TableResult> results;
    for (const Table &table : tables())
        results << fncCopyTable(table, prmCheck ? Mode::Merge : Mode::Insert);
    return results;
}

DatabaseImport::TableResult DatabaseImport::fncCopyTable(const Table &prmTable, Mode prmMode)
{
    TableResult result;
    result.table = prmTable.name;
    Progress progress{prmTable.name, 0, 0};
    const auto tell = [this, &progress] {
        if (m_progress)
            m_progress(progress);
    };
    tell();

    const QString sourceTable = quoted(m_from, prmTable.name, QSqlDriver::TableName);
    const QString targetTable = quoted(m_to, prmTable.name, QSqlDriver::TableName);
    {
        PreparedStatement count(m_from, QStringLiteral("select count(*) from ") + sourceTable);
        if (!count.exec() || !count.next()) {
            result.failure = count.lastError();
            return result;
        }
        progress.total = count.value(0).toLongLong();
    }
    // The source is read before anything of the target goes: a table that
    // cannot be read leaves the target's rows as they were.
    PreparedStatement rows(m_from, QStringLiteral("select * from ") + sourceTable);
    if (!rows.exec()) {
        result.failure = rows.lastError();
        return result;
    }
    if (prmMode == Mode::Replace) {
        DbTransaction unit(m_to);
        PreparedStatement empty(m_to, QStringLiteral("delete from ") + targetTable);
        if (!unit.isActive() || !empty.exec() || !unit.commit()) {
            result.failure = unit.isActive() ? empty.lastError() : unit.error();
            return result;
        }
    }

    // Every column but the first, typed as the target takes it: a yes/no
    // column of the target gets 1 or 0 whatever the source stored.
    const int fieldCount = rows.fieldCount();
    QStringList columns;
    QVector<ado::DataType> types;
    QHash<QString, bool> targetYesNo;
    for (const DbConnection::ColumnInfo &column : m_to.columnsOf(prmTable.name)) {
        const QString declared = column.declaredType.toUpper();
        targetYesNo.insert(column.name.toLower(),
                           declared.contains(QLatin1String("BIT")) || declared.contains(QLatin1String("BOOL")));
    }
    for (int i = 1; i < fieldCount; ++i) {
        columns << rows.fieldName(i);
        types << (targetYesNo.value(rows.fieldName(i).toLower()) ? ado::adBoolean : rows.fieldType(i));
    }
    const int columnCount = int(columns.size());
    QStringList quotedColumns;
    for (const QString &column : columns)
        quotedColumns << quoted(m_to, column, QSqlDriver::FieldName);
    const QString oneRow =
        QLatin1Char('(') + QStringList(columnCount, QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
    const QString insertHead = QStringLiteral("insert into ") + targetTable + QStringLiteral(" (")
        + quotedColumns.join(QLatin1Char(',')) + QStringLiteral(") values ");
    const int rowsPerStatement =
        columnCount == 0 ? 1 : qBound(1, kMostValuesPerStatement / columnCount, kMostRowsPerStatement);

    std::unique_ptr<PreparedStatement> insertOne;
    std::unique_ptr<PreparedStatement> insertMany;
    if (columnCount > 0) {
        insertOne = std::make_unique<PreparedStatement>(m_to, insertHead + oneRow);
        if (rowsPerStatement > 1)
            insertMany = std::make_unique<PreparedStatement>(
                m_to, insertHead + QStringList(rowsPerStatement, oneRow).join(QLatin1Char(',')));
    }
    if (columnCount == 0 || !insertOne->isPrepared()) {
        // Not one row can go in: a column the target lacks, for instance.
        result.refused = progress.total;
        result.refusal = columnCount == 0
            ? DbError{ado::adErrIllegalOperation, QStringLiteral("The table %1 has no columns to copy.").arg(prmTable.name), {}}
            : insertOne->lastError();
        progress.done = progress.total;
        tell();
        return result;
    }

    // The probe's key columns, by their place among the copied columns
    // (-1: a key the source lacks, which probes as empty).
    const bool probing = prmMode == Mode::Merge;
    QStringList keyNames;
    QList<int> keyColumns;
    for (const QString &key : prmTable.keys.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        keyNames << key.trimmed();
        int found = -1;
        for (int i = 0; i < columnCount; ++i) {
            if (columns.at(i).compare(key.trimmed(), Qt::CaseInsensitive) == 0)
                found = i;
        }
        keyColumns << found;
    }
    // One probe per pattern of empty keys: an empty key is compared with
    // "is null", as it is stored, so that a row copied before is found.
    std::map<quint32, std::unique_ptr<PreparedStatement>> probes;
    const auto probe = [&](const QVariantList &keyValues, DbError &error) -> bool {
        quint32 pattern = 0;
        QVariantList bound;
        for (int k = 0; k < keyValues.size(); ++k) {
            if (keyValues.at(k).isNull())
                pattern |= 1u << k;
            else
                bound << keyValues.at(k);
        }
        std::unique_ptr<PreparedStatement> &statement = probes[pattern];
        if (!statement) {
            QStringList condition;
            for (int k = 0; k < keyNames.size(); ++k) {
                const QString name = quoted(m_to, keyNames.at(k), QSqlDriver::FieldName);
                condition << name + ((pattern & (1u << k)) ? QStringLiteral(" is null") : QStringLiteral(" = ?"));
            }
            statement = std::make_unique<PreparedStatement>(
                m_to, QStringLiteral("select ") + quoted(m_to, keyNames.value(0), QSqlDriver::FieldName)
                          + QStringLiteral(" from ") + targetTable + QStringLiteral(" where ")
                          + condition.join(QStringLiteral(" and ")));
        }
        if (!statement->exec(bound)) {
            error = statement->lastError();
            return false;
        }
        const bool found = statement->next();
        statement->finish();
        return found;
    };

    // The keys the target holds, read once, and those of the rows copied
    // since: a row whose key of whole numbers is not among them is not
    // there, and needs no probe. Whole numbers compare alike everywhere;
    // any other key, a target too large to hold in memory, or a value
    // that is not a whole number leaves it to the probe, row by row.
    QSet<QByteArray> known;
    bool knownInUse = false;
    if (probing && m_mostKnownKeys > 0 && !keyNames.isEmpty() && !keyColumns.contains(-1)) {
        bool wholeNumbers = true;
        const QVector<DbConnection::ColumnInfo> targetColumns = m_to.columnsOf(prmTable.name);
        for (const QString &key : std::as_const(keyNames)) {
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
        if (wholeNumbers) {
            QStringList quotedKeys;
            for (const QString &key : std::as_const(keyNames))
                quotedKeys << quoted(m_to, key, QSqlDriver::FieldName);
            PreparedStatement count(m_to, QStringLiteral("select count(*) from ") + targetTable);
            const qint64 held = count.exec() && count.next() ? count.value(0).toLongLong() : -1;
            count.finish();
            if (held >= 0 && held <= m_mostKnownKeys) {
                PreparedStatement keys(m_to, QStringLiteral("select ") + quotedKeys.join(QLatin1Char(','))
                                                  + QStringLiteral(" from ") + targetTable);
                knownInUse = keys.exec();
                QVariantList keyValues(keyNames.size());
                QByteArray key;
                known.reserve(held);
                while (knownInUse && keys.next()) {
                    for (int k = 0; k < keyNames.size(); ++k)
                        keyValues[k] = keys.value(k);
                    knownInUse = wholeNumberKey(keyValues, key);
                    known.insert(key);
                }
                knownInUse = knownInUse && !keys.lastError().isError();
                keys.finish();
                if (!knownInUse)
                    known.clear();
            }
        }
    }

    // Rows wait here until a statement's worth is together.
    QList<QVariantList> pending;
    QSet<QString> pendingKeys;
    std::unique_ptr<DbTransaction> unit;
    qint64 unitRows = 0;
    qint64 unitInserted = 0;
    QElapsedTimer unitClock;

    const auto refuse = [&result](const DbError &error) {
        ++result.refused;
        if (!result.refusal.isError())
            result.refusal = error;
    };
    const auto flush = [&]() {
        if (pending.isEmpty())
            return;
        if (insertMany && insertMany->isPrepared() && pending.size() == rowsPerStatement) {
            QVariantList values;
            values.reserve(rowsPerStatement * columnCount);
            for (const QVariantList &row : std::as_const(pending))
                values << row;
            if (insertMany->exec(values)) {
                result.inserted += pending.size();
                unitInserted += pending.size();
                pending.clear();
                pendingKeys.clear();
                return;
            }
        }
        // One at a time: a row the target refuses is counted alone, and the
        // others of its statement still go in.
        for (const QVariantList &row : std::as_const(pending)) {
            if (insertOne->exec(row)) {
                ++result.inserted;
                ++unitInserted;
            } else {
                refuse(insertOne->lastError());
            }
        }
        pending.clear();
        pendingKeys.clear();
    };
    // Ends the unit of work: false when what it wrote did not stay.
    const auto commit = [&]() -> bool {
        flush();
        bool kept = true;
        if (unit) {
            if (!unit->commit()) {
                kept = false;
                result.failure = {ado::adErrEngine,
                                  QStringLiteral("The rows of %1 could not be committed.").arg(prmTable.name), {}};
                result.inserted -= unitInserted;
            }
            unit.reset();
        }
        unitRows = 0;
        unitInserted = 0;
        return kept;
    };

    const bool settingsTable = prmTable.name.compare(QLatin1String("tblSettings"), Qt::CaseInsensitive) == 0;
    const int sectionColumn = int(columns.indexOf(QRegularExpression(QStringLiteral("^section$"),
                                                                     QRegularExpression::CaseInsensitiveOption)));
    const int keyColumn = int(columns.indexOf(QRegularExpression(QStringLiteral("^skey$"),
                                                                 QRegularExpression::CaseInsensitiveOption)));
    QVariantList values(columnCount);
    QByteArray knownKey;
    while (rows.next()) {
        if (!unit) {
            unit = std::make_unique<DbTransaction>(m_to);
            if (!unit->isActive()) {
                result.failure = unit->error();
                unit.reset();
                break;
            }
            unitClock.start();
        }
        for (int i = 0; i < columnCount; ++i)
            values[i] = copiedValue(rows.value(i + 1), types.at(i));
        ++progress.done;
        ++unitRows;

        // The source's schema version and identifier are its own: the
        // target keeps its own rows of them.
        if (settingsTable && sectionColumn >= 0 && keyColumn >= 0
            && ((sameText(values.at(sectionColumn), "Build") && sameText(values.at(keyColumn), "DbVersion"))
                || (sameText(values.at(sectionColumn), "Unique") && sameText(values.at(keyColumn), "Identifier")))) {
            ++result.skipped;
        } else {
            bool insert = true;
            QString loose;
            bool unknown = false;
            if (probing) {
                QVariantList keyValues;
                for (const int column : std::as_const(keyColumns))
                    keyValues << (column >= 0 ? values.at(column) : QVariant());
                if (knownInUse) {
                    if (wholeNumberKey(keyValues, knownKey)) {
                        unknown = !known.contains(knownKey);
                    } else {
                        // Only the target can compare this key with the
                        // rows copied so far: the probe decides from here on.
                        flush();
                        known.clear();
                        knownInUse = false;
                    }
                }
                if (!unknown) {
                    loose = looseKey(keyValues);
                    // A row that waits to go in is found by the probe only
                    // once it is in.
                    if (knownInUse ? !pending.isEmpty() : pendingKeys.contains(loose))
                        flush();
                    DbError error;
                    if (probe(keyValues, error)) {
                        insert = false;
                        ++result.present;
                    } else if (error.isError()) {
                        // A row that cannot be probed is not copied: it might
                        // be there already.
                        insert = false;
                        refuse(error);
                    }
                }
            }
            if (insert) {
                pending << values;
                if (knownInUse) {
                    known.insert(knownKey);
                    if (known.size() > m_mostKnownKeys) {
                        // Too many to keep: the probe decides from here on,
                        // once every row copied so far is in.
                        flush();
                        known.clear();
                        knownInUse = false;
                    }
                } else if (probing) {
                    pendingKeys.insert(loose);
                }
                if (pending.size() >= rowsPerStatement)
                    flush();
            }
        }
        if (unitRows >= m_unitRows || unitClock.elapsed() >= m_unitMilliseconds) {
            if (!commit())
                break;
            tell();
        }
    }
    if (!result.failure.isError() && rows.lastError().isError())
        result.failure = rows.lastError();
    rows.finish();
    if (!result.failure.isError())
        commit();
    else if (unit)
        unit->rollback();

    if (!prmTable.stableId.isEmpty()) {
        if (const DbError raised = raiseAutonumber(prmTable); raised.isError() && !result.failure.isError())
            result.failure = raised;
    }
    tell();
    return result;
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
