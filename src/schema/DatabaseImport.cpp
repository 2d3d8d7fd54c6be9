/*
 * Copies the rows of a fixed list of tables from a source database into a target, with both
 * connections, the limits and the plan kept in one shared state. A whole import runs in a set
 * order: hold the source as one snapshot, check it, plan the keys, mark the target, copy table by
 * table, remove the mark, release the source. Checking, planning and row copying are handed to
 * ImportCheck, ImportPlan and ImportRowCopy. What is decided here is how the source is held, when
 * the mark stands, and how far a table's autonumber is raised after its rows are in.
 */
#include "DatabaseImport.h"

#include "ImportCheck.h"
#include "ImportPlan.h"
#include "ImportRowCopy.h"
#include "FileHandling.h"
#include "ImportValues.h"
#include "PreparedStatement.h"
#include "modProgramIndexes.h"

#include <QDebug>
#include <QFileInfo>
#include <QSqlDriver>

using ImportValues::quoted;
using ImportValues::settingOf;

struct DatabaseImport::State {
    // Once a table is copied, the context points at the plan beside it. Both live in this one heap
    // object, so the pointer stays good as long as the import does.
    ImportValues::Context context;
    ImportPlan plan;
    bool holding = false;
};

// The list is built once and lives until the program ends, so the reference may be kept. fncImport
// walks it from top to bottom, so the order here is the order of copying. An empty third entry
// means the table has no stable id, and fncCopyTable then leaves its autonumber alone.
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

DatabaseImport::DatabaseImport(const DbConnection &prmFrom, const DbConnection &prmTo)
    : m_state(std::make_unique<State>())
{
    m_state->context.from = prmFrom;
    m_state->context.to = prmTo;
}

DatabaseImport::~DatabaseImport()
{
    // An import given up halfway, or refused after the source was held, still ends its snapshot
    // here.
    fncReleaseSource();
}

// Does nothing when the source is already held, is not open, or is the target's own connection.
// Otherwise it may first exchange the source for a private copy, and then begins the snapshot.
DbError DatabaseImport::fncHoldSource()
{
    DbConnection &from = m_state->context.from;
    if (m_state->holding || from.isNull() || !from.isOpen() || from == m_state->context.to)
        return {};
    // A file in the rollback journal's mode, opened where it lies, would be
    // held for the whole import: its own programs could not commit. It is
    // read through a copy of its own, taken while they wait a moment (in
    // the log's mode a reader holds no writer off).
    if (from.engine() == DbEngine::Sqlite && from.originalFile() == from.databaseName() && !from.inTransaction()
        && QFileInfo(from.databaseName()).isFile()) {
        QString mode;
        {
            // The inner block ends this statement before the copy is taken. When the mode cannot
            // be read, the text stays empty, which counts as not being the log's mode, so a copy
            // is made.
            PreparedStatement journal(from, QStringLiteral("PRAGMA journal_mode"));
            if (journal.exec() && journal.next())
                mode = journal.value(0).toString();
        }
        if (mode.compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0) {
            QString folder;
            // Both calls give 0 on success. The temporary folder is tried only when the first call
            // fails, and the name is cleared only when both do.
            if (FileHandling::fncGetDatabaseCopyPath(folder) != 0 && FileHandling::fncGetTempPath(folder) != 0)
                folder.clear();
            QString why;
            const DbConnection copy =
                DbConnection::openSqlite(from.databaseName(), &why, {.readOnly = true, .privateCopyFolder = folder});
            if (copy.isNull())
                return {ado::adErrEngine, why, {}};
            // From here on the check, the plan and the row copy all read the private copy. Its
            // file name differs from the original's, so a later hold does not copy it a second
            // time.
            from = copy;
        }
    }
    DbError error;
    if (!from.beginSnapshot(&error))
        return error;
    // Set only once the snapshot has begun, so that fncReleaseSource never ends one that was not
    // started.
    m_state->holding = true;
    return {};
}

DatabaseImport::Refusal DatabaseImport::fncHoldAgain()
{
    const DbConnection &from = m_state->context.from;
    // Asked before holding, because fncHoldSource may itself put a new copy in place. Such a copy
    // is a state the earlier check and plan never saw, and it must go through both again.
    const bool privateCopy = from.engine() == DbEngine::Sqlite && from.originalFile() != from.databaseName();
    if (const DbError held = fncHoldSource(); held.isError()) {
        qWarning().noquote() << "The database to import could not be read as one state:" << held.text();
        return {QStringLiteral("De gekozen database kan niet worden gelezen."), {}};
    }
    if (privateCopy && m_state->plan.isMade())
        return {};
    if (const Refusal refusal = fncCheckSource(); refusal.isRefused())
        return refusal;
    return fncPlanKeys();
}

void DatabaseImport::fncReleaseSource()
{
    if (!m_state->holding)
        return;
    m_state->holding = false;
    m_state->context.from.endSnapshot();
}

void DatabaseImport::setProgress(std::function<void(const Progress &)> prmProgress)
{
    m_state->context.progress = std::move(prmProgress);
}

void DatabaseImport::setUnitLimits(qint64 prmRows, int prmMilliseconds)
{
    m_state->context.unitRows = prmRows;
    m_state->context.unitMilliseconds = prmMilliseconds;
}

void DatabaseImport::setKnownKeysLimit(qint64 prmKeys)
{
    m_state->context.mostKnownKeys = prmKeys;
}

void DatabaseImport::setEngineCopyFrom(qint64 prmRows)
{
    m_state->context.engineCopyFrom = prmRows;
}

DatabaseImport::Refusal DatabaseImport::fncCheckSource() const
{
    return ImportCheck::fncCheckSource(m_state->context.from, m_state->context.to);
}

DatabaseImport::Refusal DatabaseImport::fncPlanKeys()
{
    return m_state->plan.make(m_state->context);
}

// Takes the renumbered documents, less those the target already has and those the plan does not
// keep, since neither comes over as a new row. If source document 12 is to become 57, the result
// holds 12 with 57.
QHash<qint64, qint64> DatabaseImport::fncRenumberedDocuments() const
{
    QHash<qint64, qint64> renumbered;
    const ImportPlan &plan = m_state->plan;
    if (!plan.isMade())
        return renumbered;
    const ImportPlan::KeyMap &documents = plan.documents();
    for (const qint64 id : documents.renumbered) {
        if (!documents.present.contains(id) && plan.isKept(QStringLiteral("tblDocument"), id))
            renumbered.insert(id, documents.ids.value(id));
    }
    return renumbered;
}

namespace {
// The one settings row that serves as the mark: written, removed and looked up under these same
// two names.
const QString kMarkSection = QStringLiteral("Import");
const QString kMarkKey = QStringLiteral("Interrupted");
} // namespace

DbError DatabaseImport::fncMarkRunning()
{
    const DbConnection &from = m_state->context.from;
    const DbConnection &to = m_state->context.to;
    // The original file is named, not the private copy that may be read in its place. An absolute
    // path still points to it when the program is next started from another folder.
    QString source = from.originalFile();
    if (from.engine() == DbEngine::Sqlite)
        source = QFileInfo(source).absoluteFilePath();
    DbTransaction unit(to);
    if (!unit.isActive())
        return unit.error();
    // An older mark goes in the same transaction that writes the new one, so a repeated run does
    // not pile up rows.
    if (const DbError error = dbExecute(to, QStringLiteral("delete from tblSettings where Section = ? and SKey = ?"),
                                        {kMarkSection, kMarkKey});
        error.isError())
        return error;
    // The end of a long path is kept, since it holds the file name: of 300 characters the first 45
    // are dropped.
    if (const DbError error = dbExecute(to, QStringLiteral("insert into tblSettings (Section, SKey, Value) values (?, ?, ?)"),
                                        {kMarkSection, kMarkKey, source.right(255)});
        error.isError())
        return error;
    if (!unit.commit())
        return {ado::adErrEngine, QStringLiteral("The mark of the import could not be written."), {}};
    return {};
}

DbError DatabaseImport::fncMarkFinished()
{
    return dbExecute(m_state->context.to, QStringLiteral("delete from tblSettings where Section = ? and SKey = ?"),
                     {kMarkSection, kMarkKey});
}

QString DatabaseImport::fncInterruptedImport(const DbConnection &prmTarget)
{
    return settingOf(prmTarget, kMarkSection, kMarkKey);
}

QString DatabaseImport::fncSourceDocumentPath() const
{
    return settingOf(m_state->context.from, QStringLiteral("Storage"), QStringLiteral("DocumentPath"));
}

DbError DatabaseImport::fncEnsureProbeIndexes()
{
    // The probe keys that no index of the schema begins with.
    static const QVector<modProgramIndexes::ProgramIndex> indexes{
        {QStringLiteral("axProbeDbKey"), QStringLiteral("tblDossierDbRelation"), QStringLiteral("dbKey")},
        {QStringLiteral("axProbeLinks"), QStringLiteral("tblDossierLinks"), QStringLiteral("DossierFrom, DossierTo")},
        {QStringLiteral("axProbeCheckList"), QStringLiteral("tblCheckListFields"),
         QStringLiteral("TabType, FieldDescription")},
    };
    return modProgramIndexes::fncEnsureIndexes(m_state->context.to, indexes);
}

QList<DatabaseImport::TableResult> DatabaseImport::fncImport(bool prmCheck)
{
    // Nothing is written before the source has passed its check and its
    // keys are matched, all of it read as one state.
    if (const DbError held = fncHoldSource(); held.isError()) {
        qWarning().noquote() << "The database to import could not be read as one state:" << held.text();
        return {};
    }
    if (fncCheckSource().isRefused())
        return {};
    // A plan the caller had made beforehand is used as it stands, so the import carries out the
    // decisions already reported.
    if (!m_state->plan.isMade() && fncPlanKeys().isRefused())
        return {};
    // A missing index only makes the probes slow; the import goes on.
    if (prmCheck)
        (void)fncEnsureProbeIndexes();
    // Without its mark a stopped run would go unnoticed; the import goes
    // on all the same, as it always did.
    (void)fncMarkRunning();
    QList<TableResult> results;
    // A table that fails does not stop the ones after it; its failure is in its own result.
    for (const Table &table : tables())
        results << fncCopyTable(table, prmCheck ? Mode::Merge : Mode::Insert);
    (void)fncMarkFinished();
    fncReleaseSource();
    return results;
}

DatabaseImport::TableResult DatabaseImport::fncCopyTable(const Table &prmTable, Mode prmMode)
{
    // Without a made plan the row copy gets a null pointer.
    m_state->context.plan = m_state->plan.isMade() ? &m_state->plan : nullptr;
    TableResult result = ImportRowCopy(m_state->context, prmTable, prmMode).fncRun();
    if (!prmTable.stableId.isEmpty()) {
        // Runs after the rows are in, as it reads the highest stable id from the target. Its error
        // is reported only when the copy has none of its own, so the first cause is not
        // overwritten.
        if (const DbError raised = raiseAutonumber(prmTable); raised.isError() && !result.failure.isError())
            result.failure = raised;
    }
    return result;
}

DbError DatabaseImport::raiseAutonumber(const Table &table)
{
    const DbConnection &to = m_state->context.to;
    PreparedStatement highest(to, QStringLiteral("select max(") + quoted(to, table.stableId, QSqlDriver::FieldName)
                                        + QStringLiteral(") from ") + quoted(to, table.name, QSqlDriver::TableName));
    if (!highest.exec() || !highest.next())
        return highest.lastError();
    // The maximum over an empty table is null, and there is nothing to stay above.
    if (highest.value(0).isNull())
        return {};
    const qint64 stable = highest.value(0).toLongLong();
    highest.finish();
    if (to.engine() == DbEngine::Sqlite) {
        // The key's counter only ever goes up: a key once given names a
        // document's file, and no row may take it again.
        DbTransaction unit(to);
        if (!unit.isActive())
            return unit.error();
        // SQLite keeps the last key given. With 57 as the highest stable id, a counter at 40
        // becomes 57 and the next key is 58, while one at 90 is left alone.
        PreparedStatement raise(to, QStringLiteral("update sqlite_sequence set seq = ? where name = ? collate nocase "
                                                     "and seq < ?"));
        if (!raise.exec({stable, table.name, stable}))
            return raise.lastError();
        // SQLite makes a table's counter row only at its first insert, so the update may have
        // found none. The condition keeps a second row from being added beside an existing one.
        PreparedStatement add(to, QStringLiteral("insert into sqlite_sequence (name, seq) select ?, ? where not exists "
                                                   "(select 1 from sqlite_sequence where name = ? collate nocase)"));
        if (!add.exec({table.name, stable, table.name}))
            return add.lastError();
        if (!unit.commit())
            return {ado::adErrEngine, QStringLiteral("The counter of %1 could not be raised.").arg(table.name), {}};
        return {};
    }
    if (to.engine() == DbEngine::MySql) {
        PreparedStatement next(to, QStringLiteral("select AUTO_INCREMENT from information_schema.TABLES where "
                                                    "TABLE_SCHEMA = DATABASE() and TABLE_NAME = ?"));
        if (!next.exec({table.name.toLower()}))
            return next.lastError();
        const qint64 current = next.next() ? next.value(0).toLongLong() : 0;
        next.finish();
        // MySQL keeps the next key, not the last one. With 57 as the highest stable id, 58 is
        // enough, while 57 or an unknown value, read as 0, leads to the statement below, which
        // sets 58.
        if (current > stable)
            return {};
        // A schema statement: it ends any unit, so it runs outside them.
        return dbExecute(to, QStringLiteral("alter table ") + quoted(to, table.name, QSqlDriver::TableName)
                                   + QStringLiteral(" auto_increment = ") + QString::number(stable + 1));
    }
    return {};
}
