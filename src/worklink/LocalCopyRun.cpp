#include "LocalCopyRun.h"

#include "DatabaseLocation.h"
#include "FileDatabaseCopy.h"
#include "General.h"
#include "OfflineWork.h"
#include "PreparedStatement.h"
#include "Recordset.h"
#include "clsSettings.h"
#include "clsTranslate.h"
#include "modDataBase_maintenance.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLocalCopy, "archivon.localcopy")

namespace {

using Mode = DatabaseImport::Mode;

} // namespace

const QList<LocalCopyRun::Table> &LocalCopyRun::tables()
{
    // The import's tables, in its order, with their keys; the local copy
    // merges the type and screen definitions and the settings (the local
    // ones win) and replaces the dossiers and their documents.
    static const QList<Table> all = [] {
        static const QStringList merged{QStringLiteral("tblSettings"),     QStringLiteral("tblChecklistFields"),
                                        QStringLiteral("tblDossierTabs"),  QStringLiteral("tblDossierTypes"),
                                        QStringLiteral("tblScreens"),      QStringLiteral("tblScreenSettings")};
        QList<Table> list;
        for (const DatabaseImport::Table &table : DatabaseImport::tables())
            list << Table{table, merged.contains(table.name, Qt::CaseInsensitive) ? Mode::Merge : Mode::Replace};
        return list;
    }();
    return all;
}

LocalCopyRun::LocalCopyRun(ctrlDossierForm::WindowFactory prmWindows)
    : m_control(std::make_unique<ctrlDossierForm>(std::move(prmWindows)))
{
}

LocalCopyRun::~LocalCopyRun()
{
    // A dossier window still open (the run was dropped half-way) goes with
    // the run.
    if (m_control)
        (void)m_control->Hide(); // a window that refuses keeps itself; nothing more to do here
}

// The hidden control has the connection and the rights before it opens
// its first dossier.
void LocalCopyRun::setContext(const AppContext &prmContext)
{
    m_shared = prmContext.connection;
    m_translate = prmContext.translate;
    m_userAuth = prmContext.userAuth;
    m_control->setContext(prmContext);
}

QString LocalCopyRun::text(const QString &dutch, const QStringList &parameters) const
{
    return translatedText(m_translate, dutch, parameters);
}

void LocalCopyRun::changed()
{
    if (m_changed)
        m_changed();
}

void LocalCopyRun::fail(const QString &line)
{
    qCWarning(lcLocalCopy).noquote() << line;
    m_failures << line;
}

DbError LocalCopyRun::openLocal(DbConnection &local) const
{
    DbError error = m_opener ? m_opener(m_dbName, local) : OfflineWork::fncOpenDataSource(m_dbName, local);
    // An opener that said nothing of a connection it did not open still
    // refuses.
    if (!error.isError() && local.isNull())
        error = DbError{ado::adErrObjectClosed, QStringLiteral("The database %1 did not open.").arg(m_dbName), {}};
    return error;
}

qint32 LocalCopyRun::fncCopyDossiers()
{
    {
        DbConnection local;
        if (const DbError refused = openLocal(local); refused.isError()) {
            fail(text(QStringLiteral("De lokale database kan niet worden geopend: $%$"), {refused.description}));
            m_end = End::Refused;
            return -1;
        }
        if (local == m_shared || (local.engine() == m_shared.engine()
                                  && local.databaseName() == m_shared.databaseName())) {
            fail(text(QStringLiteral("De lokale database is de database waarmee u werkt.")));
            m_end = End::Refused;
            return -1;
        }
        const QFileInfo file(local.databaseName());
        m_localDir = local.engine() == DbEngine::Sqlite ? file.absolutePath() + QLatin1Char('/') + file.completeBaseName()
                                                         : local.databaseName();
        clsSettings settings;
        settings.setDbConnection(local);
        if (!settings.GetSetting(QStringLiteral("Storage"), QStringLiteral("DocumentPath"), m_docPath, true)
            && settings.lastError().isError()) {
            // A store that cannot be read is that failure, not a database
            // without a document path.
            fail(text(QStringLiteral("Het documentpad van de lokale database kan niet worden gelezen: $%$"),
                      {settings.lastError().text()}));
            m_end = End::Refused;
            return -1;
        }
    }
    // Without a document store of its own there is no place for the
    // documents: nothing is copied rather than the wrong thing.
    if (m_docPath.trimmed().isEmpty()) {
        fail(text(QStringLiteral("De lokale database heeft geen documentpad. Kies de lokale database opnieuw op de "
                                 "pagina Overigen van de instellingen; dan wordt om een map gevraagd.")));
        m_end = End::Refused;
        return -1;
    }
    const QFileInfo shared(m_shared.databaseName());
    m_serverDir = m_shared.engine() == DbEngine::Sqlite ? shared.absolutePath() + QLatin1Char('/') + shared.completeBaseName()
                                                        : m_shared.databaseName();
    m_value = 0;
    m_maximum = m_dossiers.size();
    m_prepared = true;
    changed();
    return 0;
}

void LocalCopyRun::fncCancel()
{
    if (m_copyingDatabase || m_end != End::Running)
        return;
    m_cancelled = true;
}

bool LocalCopyRun::tmrProcess_Timer()
{
    if (!m_prepared || m_end != End::Running)
        return false;
    if (m_cancelled) {
        (void)m_control->Hide(); // nothing is open between dossiers
        m_end = End::Cancelled;
        return false;
    }
    if (m_value < m_dossiers.size()) {
        copyDossier(m_dossiers.at(int(m_value)));
        ++m_value;
        changed();
        if (m_value < m_dossiers.size())
            return true;
    }
    // Cancelled while the last dossier was copied: the database stays.
    if (m_cancelled) {
        m_end = End::Cancelled;
        return false;
    }
    copyDatabase();
    m_end = m_failures.isEmpty() ? End::Done : End::Failed;
    return false;
}

void LocalCopyRun::copyDossier(const clsDossierToCopy &dossier)
{
    ctrlDossierForm &control = *m_control;
    control.setLongId(dossier.DossierId);
    control.setDossierType(dossier.DossierType);
    control.setContext({.connection = m_shared, .translate = m_translate, .userAuth = m_userAuth});
    const qint32 opened = control.OpenDossier();
    const QString description = opened == 0 ? control.Description() : QString();
    const QString named = description.isEmpty()
        ? (dossier.DossierDescription.isEmpty() ? QStringLiteral("%1 %2").arg(dossier.DossierType).arg(dossier.DossierId)
                                                : dossier.DossierDescription)
        : description;
    m_label = text(QStringLiteral("Bezig met verwerken van dossier \"$%$\""), {named});
    changed();
    if (opened != 0) {
        fail(text(QStringLiteral("Dossier $%$ kon niet worden geopend."), {named}));
        return;
    }
    if (const qint32 why = control.CopyTolocal(m_docPath))
        fail(text(QStringLiteral("Niet alle documenten van dossier $%$ zijn gekopieerd ($%$)."),
                  {named, QString::number(why)}));
    if (control.Hide() != 0)
        fail(text(QStringLiteral("Dossier $%$ kon niet worden gesloten."), {named}));
}

void LocalCopyRun::copyDatabase()
{
    m_copyingDatabase = true;
    m_label = text(QStringLiteral("Bezig met kopieren van de database"));
    changed();
    DbConnection local;
    if (const DbError refused = openLocal(local); refused.isError()) {
        fail(text(QStringLiteral("De lokale database kan niet worden geopend: $%$"), {refused.description}));
    } else if (!keepOfflineWork(local)) {
        fail(text(QStringLiteral("De lokale database is niet vervangen: zij bevat werk van buiten kantoor dat nog niet "
                                 "in de gedeelde database staat, en zij kon niet apart worden bewaard.")));
    } else if (General::fncIsMsAccess(m_shared)) {
        if (!copyFile(local))
            fail(text(QStringLiteral(
                "Fout bij het kopieren van de database. Kopieren naar lokale omgeving is mislukt!")));
    } else {
        (void)copyTables(local); // each failure is in the list
    }
    m_copyingDatabase = false;
}

bool LocalCopyRun::keepOfflineWork(const DbConnection &local)
{
    // What was made away from the office and not brought home lives only
    // in this database: before the copy replaces it, it is kept whole
    // beside it, under a dated name.
    const OfflineWork::Found found = OfflineWork::fncFind(local, m_shared);
    if (found.isEmpty())
        return true;
    DbError why;
    const QString aside = OfflineWork::fncKeepAside(local, &why);
    if (aside.isEmpty()) {
        qCWarning(lcLocalCopy).noquote() << "The local database could not be kept aside:" << why.text();
        return false;
    }
    m_keptAside = aside;
    m_notices << text(QStringLiteral("De lokale database bevatte werk van buiten kantoor dat nog niet in de gedeelde "
                                     "database staat. Zij is bewaard als $%$. Breng het werk naar kantoor via Extra, "
                                     "Instellingen, pagina Onderhoud, Importeren."),
                      {aside});
    for (const QString &line : found.lines(m_translate))
        m_notices << line;
    return true;
}

bool LocalCopyRun::copyFile(const DbConnection &local)
{
    // The shared file is in use: the engine copies it, never byte by
    // byte. It goes into a work file first, which takes the local document
    // path, and from there into the local file in one step: whenever the
    // copy stops, the local file is as it was or the shared file with its
    // own document path, never a file that points at the shared documents.
    if (local.engine() != DbEngine::Sqlite || m_shared.engine() != DbEngine::Sqlite || local.inTransaction()) {
        qCWarning(lcLocalCopy) << "The database files cannot be reached for the copy.";
        return false;
    }
    const QFileInfo localFile(local.databaseName());
    // A copy that was stopped (a killed program, a power cut) left its work
    // folder, a whole copy of the shared database: gone before this one.
    fncSweepWorkFolders(localFile.absoluteFilePath());
    modDataBase::WorkFolder work(localFile.absolutePath(), workPrefix(localFile.absoluteFilePath()));
    if (!work.isValid()) {
        qCWarning(lcLocalCopy).noquote() << "The copy of the database failed:" << work.error().text();
        return false;
    }
    DbError failure = [&] {
        QString why;
        SqliteOpenOptions create;
        create.createIfMissing = true;
        const DbConnection copy = DbConnection::openSqlite(work.filePath(QStringLiteral("copy")), &why, create);
        if (copy.isNull())
            return DbError{ado::adErrEngine, why, {}};
        // The engine's copy runs no statement of ours: its steps are told
        // to whoever watches the statements (a test that stops the program).
        callStatementHook(QStringLiteral("-- copy: the shared database into the work file"));
        if (DbError error = copyFileDatabase(m_shared, copy); error.isError())
            return error;
        callStatementHook(QStringLiteral("-- copy: the local document path into the work file"));
        clsSettings settings;
        settings.setDbConnection(copy);
        if (!settings.SaveSetting(QStringLiteral("Storage"), QStringLiteral("DocumentPath"), m_docPath))
            return settings.lastError();
        callStatementHook(QStringLiteral("-- copy: the work file into the local file"));
        return copyFileDatabase(copy, local);
    }();
    if (failure.isError()) {
        qCWarning(lcLocalCopy).noquote() << "The copy of the database failed:" << failure.text();
        return false;
    }
    return true;
}

QString LocalCopyRun::workPrefix(const QString &prmLocalFile)
{
    return QLatin1Char('.') + QFileInfo(prmLocalFile).fileName() + QStringLiteral("-copy-");
}

void LocalCopyRun::fncSweepWorkFolders(const QString &prmLocalFile)
{
    modDataBase::fncRemoveWorkFolders(QFileInfo(prmLocalFile).absolutePath(), workPrefix(prmLocalFile));
}

bool LocalCopyRun::copyTables(const DbConnection &local)
{
    DatabaseImport copier(m_shared, local);
    copier.setProgress([this](const DatabaseImport::Progress &) { changed(); });
    if (m_prepare)
        m_prepare(copier);
    m_value = 0;
    m_maximum = tables().size();
    changed();
    // The probes of the merged tables need their indexes; a missing one
    // only makes them slow.
    if (const DbError error = copier.fncEnsureProbeIndexes(); error.isError())
        qCWarning(lcLocalCopy).noquote() << "A probe index is missing:" << error.description;

    // The local file database takes the whole copy in one unit: a copy
    // stopped half-way leaves it as it was, never some tables new and the
    // others old. (A server database ends a unit at every schema
    // statement, so there each table stands on its own.)
    std::unique_ptr<DbTransaction> unit;
    if (local.engine() == DbEngine::Sqlite) {
        unit = std::make_unique<DbTransaction>(local);
        if (!unit->isActive()) {
            fail(text(QStringLiteral("De lokale database kan niet worden bijgewerkt: $%$"), {unit->error().description}));
            return false;
        }
    }
    m_results.clear();
    for (const Table &table : tables()) {
        const DatabaseImport::TableResult result = copier.fncCopyTable(table.table, table.mode);
        m_results << result;
        // One line per table, however many of its rows went wrong.
        if (result.failure.isError())
            fail(text(QStringLiteral("Tabel $%$ is niet gekopieerd: $%$"), {table.table.name, result.failure.description}));
        else if (result.refused > 0)
            fail(text(QStringLiteral("Tabel $%$: $%$ rijen zijn geweigerd ($%$)."),
                      {table.table.name, QString::number(result.refused), result.refusal.description}));
        ++m_value;
        changed();
    }
    // The copied settings may hold the shared document path; the local one
    // is written back in the same unit.
    clsSettings settings;
    settings.setDbConnection(local);
    const bool pathKept = settings.SaveSetting(QStringLiteral("Storage"), QStringLiteral("DocumentPath"), m_docPath);
    if (!pathKept)
        fail(text(QStringLiteral("Het documentpad van de lokale database kon niet worden teruggezet.")));
    if (unit && (!pathKept || !unit->commit())) {
        if (pathKept)
            fail(text(QStringLiteral("De lokale database is niet bijgewerkt; zij is gebleven zoals zij was.")));
        return false;
    }
    return true;
}

QString LocalCopyRun::fncSummary() const
{
    if (m_end == End::Cancelled)
        return {};
    if (m_failures.isEmpty())
        return m_notices.join(QLatin1Char('\n'));
    QString summary = text(QStringLiteral("Niet alles is naar de lokale omgeving gekopieerd:"));
    for (const QString &line : m_failures)
        summary += QLatin1Char('\n') + line;
    summary += QLatin1Char('\n') + text(QStringLiteral("De dossiers blijven gemarkeerd om te kopieren."));
    for (const QString &line : m_notices)
        summary += QLatin1Char('\n') + line;
    return summary;
}
