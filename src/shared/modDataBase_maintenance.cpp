#include "modDataBase_maintenance.h"

#include "BusyIndicator.h"
#include "DatabaseFileLock.h"
#include "FileHandling.h"
#include "basRegistry.h"
#include "PromptService.h"
#include "clsTranslate.h"
#include "modData.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace modDataBase {

namespace {

// The database file and the names derived from it.
struct DbFile {
    QString path;
    QString folder;
    QString stem;
    QString extension; // with its dot; empty for a name without one

    QString dated(const QDate &day) const
    {
        return folder + QLatin1Char('/') + stem + day.toString(QStringLiteral("yyyyMMdd")) + extension;
    }
};

DbFile dbFileOf(const QString &path)
{
    const QFileInfo info(path);
    // Backups go beside the file itself, also when the path reaches it
    // through a link.
    const QString canonical = info.canonicalFilePath();
    const QFileInfo real(canonical.isEmpty() ? info.absoluteFilePath() : canonical);
    DbFile file;
    file.path = real.absoluteFilePath();
    file.folder = real.absolutePath();
    const QString name = real.fileName();
    file.extension = real.suffix().isEmpty() ? QString() : QLatin1Char('.') + real.suffix();
    file.stem = name.left(name.size() - file.extension.size());
    return file;
}

// Closes the busy box on every way out.
class Busy {
public:
    Busy(const QString &caption, const QString &text)
        : m_box(BusyIndicator::create())
    {
        m_box->setCaption(caption);
        m_box->setText(text);
        m_box->refresh();
        m_box->showBusy();
        m_box->refresh();
    }
    ~Busy() { m_box->closeBusy(); }
    void setText(const QString &text)
    {
        m_box->setText(text);
        m_box->refresh();
    }

private:
    std::unique_ptr<BusyIndicator> m_box;
};

// A connection of its own to one file, for maintenance only: it does not
// take the file's lock, which the maintenance holds exclusively itself.
class ScratchDb {
public:
    explicit ScratchDb(const QString &path)
    {
        static QAtomicInteger<quint64> counter;
        m_name = QStringLiteral("archivon-maintenance-%1").arg(counter.fetchAndAddRelaxed(1));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open())
            m_error = {ado::adErrEngine, db.lastError().text(), {}};
    }
    ~ScratchDb()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    ScratchDb(const ScratchDb &) = delete;
    ScratchDb &operator=(const ScratchDb &) = delete;

    const DbError &error() const { return m_error; }

    // Runs one statement; the first value of its first row, if any, goes to
    // *first.
    DbError run(const QString &sql, const QVariantList &values = {}, QVariant *first = nullptr)
    {
        if (m_error.isError())
            return m_error;
        callStatementHook(sql);
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        bool ok = query.prepare(sql);
        for (const QVariant &value : values)
            query.addBindValue(value);
        ok = ok && query.exec();
        if (!ok) {
            const QString text = query.lastError().text().trimmed();
            return {ado::adErrEngine, text.isEmpty() ? QStringLiteral("The database refused the statement.") : text, {}};
        }
        if (first)
            *first = query.next() ? query.value(0) : QVariant();
        return {};
    }

private:
    QString m_name;
    DbError m_error;
};

// A good copy of the database: the engine finds nothing wrong with it, and
// it is a database of ours (an empty file opens too, and passes the check).
DbError checkDatabase(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return FileHandling::errnoError(ENOENT, path);
    ScratchDb db(path);
    QVariant verdict;
    if (DbError error = db.run(QStringLiteral("PRAGMA integrity_check"), {}, &verdict); error.isError())
        return error;
    if (verdict.toString().compare(QLatin1String("ok"), Qt::CaseInsensitive) != 0)
        return {ado::adErrEngine, QStringLiteral("The database %1 is damaged: %2").arg(path, verdict.toString()), {}};
    QVariant tables;
    if (DbError error = db.run(QStringLiteral("select count(*) from sqlite_master where type = 'table' "
                                              "and name = 'tblSettings' collate nocase"),
                               {}, &tables);
        error.isError())
        return error;
    if (tables.toInt() == 0)
        return {ado::adErrEngine, QStringLiteral("The file %1 holds no database of this program.").arg(path), {}};
    return {};
}

// Work files of one database's maintenance go into a folder of their own
// beside the database, named after it: a run that was killed leaves it
// behind, and the next run on that database (holding its lock, so no other
// run is using it) removes it.
QString workPrefix(const DbFile &file)
{
    return QLatin1Char('.') + file.stem + file.extension + QStringLiteral("-work-");
}

std::unique_ptr<WorkFolder> workFolder(const DbFile &file, DbError *error)
{
    auto work = std::make_unique<WorkFolder>(file.folder, workPrefix(file));
    if (!work->isValid()) {
        *error = work->error();
        return nullptr;
    }
    return work;
}

void removeLeftovers(const DbFile &file)
{
    fncRemoveWorkFolders(file.folder, workPrefix(file));
}

// Has the engine write a copy of source to a fresh file, checks the copy,
// gives it the source's permissions and only then puts it at target: a
// copy that fails never takes a name.
// The checked copy of source in a work folder of its own, not yet under
// any name of the database's.
struct PendingCopy {
    std::unique_ptr<WorkFolder> work;
    QString path;
};

DbError makeCopy(const DbFile &file, const QString &source, PendingCopy &copy)
{
    DbError error;
    copy.work = workFolder(file, &error);
    if (!copy.work)
        return error;
    copy.path = copy.work->filePath(QStringLiteral("copy"));
    {
        ScratchDb db(source);
        if (error = db.run(QStringLiteral("VACUUM INTO ?"), {copy.path}); error.isError())
            return error;
    }
    if (error = checkDatabase(copy.path); error.isError())
        return error;
    QFile::setPermissions(copy.path, QFile::permissions(source)
                                         & ~(QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup
                                             | QFileDevice::ExeOther));
    return {};
}

DbError placeCopy(const PendingCopy &copy, const QString &target, bool replace)
{
    return FileHandling::placeFile(copy.path, target, replace);
}

DbError copyDatabase(const DbFile &file, const QString &source, const QString &target, bool replace)
{
    PendingCopy copy;
    if (DbError error = makeCopy(file, source, copy); error.isError())
        return error;
    return placeCopy(copy, target, replace);
}

// Keeps a second name for a file under a name no other file has: first
// base, then base with "-2", "-3" … before the extension. The file keeps
// its own name as well.
DbError keepAside(const QString &path, const QString &base, const QString &extension, QString *asidePath)
{
    const QByteArray from = QFile::encodeName(path);
    for (int n = 1; n < 1000; ++n) {
        const QString aside = base + (n == 1 ? QString() : QStringLiteral("-%1").arg(n)) + extension;
        const QByteArray to = QFile::encodeName(aside);
        int why = ::link(from.constData(), to.constData()) == 0 ? 0 : errno;
        if (why != 0 && why != EEXIST && !QFileInfo::exists(aside)) {
            // A file system without hard links: a copy does as well.
            why = QFile::copy(path, aside) ? 0 : (QFileInfo::exists(aside) ? EEXIST : EIO);
        }
        if (why == 0) {
            if (asidePath)
                *asidePath = aside;
            return {};
        }
        if (why != EEXIST)
            return FileHandling::errnoError(why, path);
    }
    return FileHandling::errnoError(EEXIST, base);
}

// Keeps a damaged database file under its put-aside name. The live name
// stays until something sound is put in its place, so that a program that
// stops in between finds the file where it was.
DbError putAside(const DbFile &file, const QDate &today, QString *asidePath = nullptr)
{
    return keepAside(file.path,
                     file.folder + QLatin1Char('/') + file.stem + QStringLiteral("Corrupt") + today.toString(QStringLiteral("yyyyMMdd")),
                     file.extension, asidePath);
}

// Checks the file and, when the check fails, has the engine rebuild it
// into a fresh file that replaces it; the damaged one is kept aside. A file
// whose tables themselves cannot be read is beyond repair: that is what
// the backups are for.
DbError repairDatabase(const DbFile &file, const QDate &today)
{
    if (!checkDatabase(file.path).isError())
        return {};
    DbError error;
    const std::unique_ptr<WorkFolder> work = workFolder(file, &error);
    if (!work)
        return error;
    const QString rebuilt = work->filePath(QStringLiteral("rebuilt"));
    {
        ScratchDb db(file.path);
        if (error = db.run(QStringLiteral("VACUUM INTO ?"), {rebuilt}); error.isError())
            return error;
    }
    {
        // The copy takes the indexes over as they were; built again from
        // the tables, they hold what the tables hold.
        ScratchDb db(rebuilt);
        if (error = db.run(QStringLiteral("REINDEX")); error.isError())
            return error;
    }
    if (error = checkDatabase(rebuilt); error.isError())
        return error;
    QFile::setPermissions(rebuilt, QFile::permissions(file.path));
    QString aside;
    if (error = putAside(file, today, &aside); error.isError())
        return error;
    // One step from the damaged file to the rebuilt one: the live name is
    // never missing.
    if (DbError placed = FileHandling::placeFile(rebuilt, file.path, true); placed.isError()) {
        QFile::remove(aside);
        return placed;
    }
    return {};
}

// A dated backup beside the database: its day and its path.
struct Backup {
    QDate day;
    QString path;
};

QList<Backup> datedBackups(const DbFile &file)
{
    const QRegularExpression dated(QStringLiteral("^%1(\\d{8})%2$")
                                       .arg(QRegularExpression::escape(file.stem),
                                            QRegularExpression::escape(file.extension)));
    QList<Backup> backups;
    const QDir folder(file.folder);
    for (const QString &name : folder.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        const QRegularExpressionMatch match = dated.match(name);
        if (!match.hasMatch())
            continue;
        const QDate day = QDate::fromString(match.captured(1), QStringLiteral("yyyyMMdd"));
        if (day.isValid())
            backups.append({day, folder.filePath(name)});
    }
    return backups;
}

// Keeps the newest prmKept dated backups that pass the integrity check
// and deletes the older good ones. A backup counts only once it has passed
// the check: a damaged one is put aside under a name that no longer reads
// as a dated backup (stem, date, "Corrupt"), so that it neither takes the
// place of a good one nor is ever restored.
void pruneBackups(const DbFile &file, int prmKept)
{
    QList<Backup> backups = datedBackups(file);
    std::sort(backups.begin(), backups.end(), [](const Backup &a, const Backup &b) { return a.day > b.day; });
    int kept = 0;
    for (const Backup &backup : backups) {
        if (checkDatabase(backup.path).isError()) {
            const QString base = file.folder + QLatin1Char('/') + file.stem
                + backup.day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("Corrupt");
            // A backup that will not go is checked again at the next
            // round; nothing depends on its going now.
            if (!keepAside(backup.path, base, file.extension, nullptr).isError())
                (void)FileHandling::fncDeleteFile(backup.path);
        } else if (kept < prmKept) {
            ++kept;
        } else {
            (void)FileHandling::fncDeleteFile(backup.path);
        }
    }
}

// Takes the file's lock exclusively; while others hold the file the person
// is asked to have them log off, and OK tries again. 0 when the lock is
// held; kCancelled; or the number of the error, which report was given.
qint32 lockForMaintenance(PromptService &prompts, const clsTranslate *translate, const QString &path,
                          std::unique_ptr<DatabaseFileLock> &lock, const std::function<void(const DbError &)> &report)
{
    for (;;) {
        DatabaseFileLock::Outcome outcome = DatabaseFileLock::Outcome::Failed;
        QString why;
        lock = DatabaseFileLock::acquire(path, DatabaseFileLock::Mode::Exclusive, 0, &outcome, &why);
        if (lock)
            return 0;
        if (outcome == DatabaseFileLock::Outcome::Failed) {
            const DbError error{EACCES, why, {}};
            report(error);
            return error.number;
        }
        const int answer = prompts.msgBox(
            translatedText(translate,
                           QStringLiteral("Er zijn nog gebruikers ingelogd. Laat iedereen afloggen en klik dan op OK")),
            prompt::OkCancel, PromptService::applicationTitle());
        if (answer != prompt::Ok)
            return kCancelled;
    }
}

// Told in the person's words like every error report; the engine's own
// text and its number go to the log.
void reportUnlockError(PromptService &prompts, const DbError &error)
{
    showError(prompts, QStringLiteral("fncUnlockAndRepair"), error.description, error.number);
}

bool isPlainName(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(name).hasMatch();
}

} // namespace

qint32 fncFixDatabase(PromptService &prmPrompts, const QString &prmDbPath, const QDate &prmToday,
                      const clsTranslate *prmTranslate)
{
    if (prmDbPath.isEmpty() || !QFileInfo(prmDbPath).isFile())
        return 0;
    const DbFile file = dbFileOf(prmDbPath);

    DatabaseFileLock::Outcome outcome = DatabaseFileLock::Outcome::Failed;
    std::unique_ptr<DatabaseFileLock> lock =
        DatabaseFileLock::acquire(file.path, DatabaseFileLock::Mode::Exclusive, 0, &outcome);
    if (outcome == DatabaseFileLock::Outcome::Busy)
        return kNothingDone;
    if (!lock)
        return kFileError;
    removeLeftovers(file);
    if (QFileInfo::exists(file.dated(prmToday))) {
        // The day's maintenance is done, unless a run stopped between the
        // backup and its pruning (as a program that placed the backup
        // first could): then the pruning is finished now.
        if (datedBackups(file).size() > kBackupsKept) {
            Busy busy(translatedText(prmTranslate, QStringLiteral("Database compress")),
                      translatedText(prmTranslate, QStringLiteral("Compressing database.")));
            pruneBackups(file, kBackupsKept);
        }
        return kNothingDone;
    }

    Busy busy(translatedText(prmTranslate, QStringLiteral("Database compress")),
              translatedText(prmTranslate, QStringLiteral("Compressing database.")));
    // Repaired first, so that the day's backup is a sound copy; a file that
    // cannot be repaired gets none, and no good backup is pruned for it.
    if (repairDatabase(file, prmToday).isError())
        return kFileError;
    // The day's backup takes its name last, after the pruning (which keeps
    // room for it): its name is what tells a later run that the day's
    // maintenance is done, so a run stopped anywhere before is run again
    // in full, pruning included.
    PendingCopy copy;
    DbError backedUp = makeCopy(file, file.path, copy);
    pruneBackups(file, backedUp.isError() ? kBackupsKept : kBackupsKept - 1);
    if (!backedUp.isError())
        backedUp = placeCopy(copy, file.dated(prmToday), false);
    // The file is sound, so the copy failed for a reason of its own (a full
    // disk, a folder we may not write): the person must hear of it, once
    // the others may open the file again.
    lock.reset();
    if (backedUp.isError())
        showError(prmPrompts, QStringLiteral("Fix Database"), backedUp.description, backedUp.number);
    return 0;
}

qint32 fncFillIdField(const QString &prmTable, const QString &prmFromField, const QString &prmToField,
                      const DbConnection &prmDbConnection, DbError *prmError)
{
    DbError error;
    if (!isPlainName(prmTable) || !isPlainName(prmFromField) || !isPlainName(prmToField)) {
        error = {ado::adErrIllegalOperation,
                 QStringLiteral("%1.%2, %3 is no table and column name.").arg(prmTable, prmFromField, prmToField), {}};
    } else {
        error = dbExecute(prmDbConnection, QStringLiteral("update %1 set %3 = %2 where %3 = 0 or %3 is null")
                                               .arg(prmTable, prmFromField, prmToField));
    }
    if (prmError)
        *prmError = error;
    return error.number;
}

qint32 fncUnlockAndRepair(PromptService &prmPrompts, const QString &prmDbPath, const QDate &prmToday,
                          const clsTranslate *prmTranslate)
{
    struct Refill {
        const char *table;
        const char *from;
        const char *to;
    };
    static const Refill refills[] = {
        {"tblDocument", "Id", "DocId"},
        {"tblDossierDbRelation", "DossierId", "DbRelId"},
        {"tblDossierReference", "Id", "RefId"},
        {"tblDossierRefTabs", "Id", "RefTabId"},
        {"tblDossierRelations", "Id", "RelId"},
        {"tblDossierTabs", "Id", "TabId"},
        {"tblDossierTypes", "Id", "TypeId"},
        {"tblScreens", "Id", "ScreenId"},
        {"tblScreenSettings", "Id", "ScreenSettingsId"},
        {"tblTree", "Id", "TreeId"},
        {"tblTreeItem", "Id", "TreeItemId"},
    };

    if (prmDbPath.isEmpty() || !QFileInfo(prmDbPath).isFile())
        return fncCreateNewFromOldDb(prmPrompts, prmDbPath, prmToday, prmTranslate);
    const DbFile file = dbFileOf(prmDbPath);
    Busy busy(translatedText(prmTranslate, QStringLiteral("Unlock and repair")),
              translatedText(prmTranslate, QStringLiteral("Bezig met vrijgeven database.")));
    auto report = [&prmPrompts](const DbError &error) { reportUnlockError(prmPrompts, error); };
    auto stop = [&report](const DbError &error) {
        report(error);
        return error.number;
    };

    {
        std::unique_ptr<DatabaseFileLock> lock;
        if (const qint32 locked = lockForMaintenance(prmPrompts, prmTranslate, file.path, lock, report))
            return locked;
        removeLeftovers(file);
        if (DbError repaired = repairDatabase(file, prmToday); repaired.isError()) {
            // Said once the others may open the file again.
            lock.reset();
            return stop(repaired);
        }
    }

    QString why;
    const DbConnection connection = DbConnection::openSqlite(file.path, &why);
    if (connection.isNull())
        return stop({ado::adErrEngine, why, {}});
    const RecordsetPtr probe = modData::fncOpenRecordset(
        QStringLiteral("Select * from tblSettings where Section = 'Storage' and SKey = 'DocumentPath'"), ado::adCmdText,
        connection);
    if (!probe->isOpen())
        return stop(probe->lastError());
    probe->Close();

    busy.setText(translatedText(prmTranslate, QStringLiteral("Het herstellen van de indexen is gestart.")));
    for (const Refill &refill : refills) {
        DbError error;
        if (fncFillIdField(QLatin1String(refill.table), QLatin1String(refill.from), QLatin1String(refill.to),
                           connection, &error)
            != 0)
            return stop(error);
    }
    return 0;
}

WorkFolder::WorkFolder(const QString &prmFolder, const QString &prmPrefix)
{
    // The temporary folder is made with mode 0700 under a name nobody
    // else has.
    QTemporaryDir made(QDir(prmFolder).absoluteFilePath(prmPrefix + QStringLiteral("XXXXXX")));
    if (!made.isValid()) {
        m_error = FileHandling::errnoError(errno ? errno : EACCES, prmFolder);
        return;
    }
    QString mark;
    if (DbError held = FileHandling::createHiddenFile(made.path(), QStringLiteral("work"), mark); held.isError()) {
        m_error = held;
        return;
    }
    made.setAutoRemove(false);
    m_path = made.path();
    m_mark = mark;
}

WorkFolder::~WorkFolder()
{
    if (m_path.isEmpty())
        return;
    FileHandling::releaseHiddenFile(m_mark);
    QDir(m_path).removeRecursively();
}

QString WorkFolder::markName()
{
    return FileHandling::hiddenPrefix() + QStringLiteral("work");
}

namespace {

// The name a WorkFolder of prefix gets: the prefix as it is, then six
// letters or digits.
bool isWorkFolderName(const QString &name, const QString &prefix)
{
    if (name.size() != prefix.size() + 6 || !name.startsWith(prefix, Qt::CaseSensitive))
        return false;
    for (const QChar c : QStringView(name).mid(prefix.size())) {
        if (!((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
              || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))))
            return false;
    }
    return true;
}

// A folder itself (not a link to one), and this user's.
bool isOwnEntry(const QString &path, bool folder)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || st.st_uid != ::geteuid())
        return false;
    return folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode);
}

} // namespace

void fncRemoveWorkFolders(const QString &prmFolder, const QString &prmPrefix)
{
    if (prmPrefix.isEmpty())
        return;
    const QDir folder(prmFolder);
    const QStringList names = folder.entryList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        const QString path = folder.filePath(name);
        const QString mark = path + QLatin1Char('/') + WorkFolder::markName();
        if (!isWorkFolderName(name, prmPrefix) || !isOwnEntry(path, true) || !isOwnEntry(mark, false))
            continue;
        // A run that still holds its mark is working in it.
        if (FileHandling::holdHiddenFile(mark).isError())
            continue;
        QDir(path).removeRecursively();
        FileHandling::releaseHiddenFile(mark);
    }
}

bool fncHasBackups(const QString &prmDbPath)
{
    return !prmDbPath.isEmpty() && !datedBackups(dbFileOf(prmDbPath)).isEmpty();
}

qint32 fncCreateNewFromOldDb(PromptService &prmPrompts, const QString &prmDbPath, const QDate &prmToday,
                             const clsTranslate *prmTranslate)
{
    Busy busy(translatedText(prmTranslate, QStringLiteral("Database restore")),
              translatedText(prmTranslate, QStringLiteral("Restore database from backup files.")));
    if (prmDbPath.isEmpty())
        return kNoBackup;
    const DbFile file = dbFileOf(prmDbPath);
    std::unique_ptr<DatabaseFileLock> lock;
    // Every other program waits on the file's lock: it goes before the
    // person is told.
    auto report = [&prmPrompts, &lock](const DbError &error) {
        lock.reset();
        showError(prmPrompts, QStringLiteral("fncCreateNewFromOldDb"), error.description, error.number);
    };
    if (const qint32 locked = lockForMaintenance(prmPrompts, prmTranslate, file.path, lock, report))
        return locked;
    removeLeftovers(file);

    const bool present = QFileInfo::exists(file.path);
    if (present) {
        if (DbError aside = putAside(file, prmToday); aside.isError()) {
            report(aside);
            return aside.number;
        }
    }
    for (int n = 0; n <= 20; ++n) {
        const QString candidate = file.dated(prmToday.addDays(-n));
        if (!QFileInfo::exists(candidate) || checkDatabase(candidate).isError())
            continue;
        if (DbError restored = copyDatabase(file, candidate, file.path, true); restored.isError()) {
            report(restored);
            return restored.number;
        }
        return 0;
    }
    // Nothing to put in its place: the damaged file lives on under its
    // put-aside name only.
    if (present)
        QFile::remove(file.path);
    lock.reset();
    prmPrompts.msgBox(translatedText(prmTranslate, QStringLiteral("Fout bij het openen van de database en herstellen "
                                                                  "van oude databases. Neem contact op met uw beheerder.")),
                      int(prompt::OkOnly) | int(prompt::Critical), PromptService::applicationTitle());
    return kNoBackup;
}

DataSourceKind fncDataSourceKind(const QString &prmDriver)
{
    const QString driver = prmDriver.trimmed().toLower();
    if (driver.isEmpty())
        return DataSourceKind::None;
    if (driver.contains(QLatin1String("myodbc")) || driver.contains(QLatin1String("mysql"))
        || driver.contains(QLatin1String("mariadb")))
        return DataSourceKind::MySql;
    if (driver.contains(QLatin1String("sqlite")))
        return DataSourceKind::File;
    if (driver.contains(QLatin1String("sql")) || driver.contains(QLatin1String("freetds")))
        return DataSourceKind::SqlServer;
    return DataSourceKind::Other;
}

DataSourceEntry fncReadDataSource(const QString &prmSource)
{
    const QString key = QStringLiteral("SOFTWARE\\ODBC\\ODBC.INI\\") + prmSource;
    auto value = [&key](const char *name, bool *present = nullptr) {
        const QVariant v = basRegistry::fncQueryValue(basRegistry::HKEY_LOCAL_MACHINE, key, QLatin1String(name));
        if (present)
            *present = v.isValid();
        return v.toString().trimmed();
    };
    DataSourceEntry entry;
    entry.name = prmSource;
    entry.kind = fncDataSourceKind(value("Driver"));
    switch (entry.kind) {
    case DataSourceKind::MySql:
        if (!value("Server").isEmpty())
            entry.server.host = value("Server");
        if (!value("Port").isEmpty())
            entry.server.port = value("Port").toInt();
        entry.server.socket = value("Socket");
        entry.server.database = value("Database");
        entry.server.user = value("User");
        entry.server.password = value("Password", &entry.hasPassword);
        break;
    case DataSourceKind::File:
        entry.file = value("Database");
        if (entry.file.isEmpty())
            entry.file = value("DBQ");
        break;
    default:
        entry.file = value("DBQ");
        break;
    }
    return entry;
}

DbConnection fncOpenDataSource(const DataSourceEntry &prmSource, const QString &prmPassword, DbError *prmError)
{
    DbConnection connection;
    qint32 number = ado::adErrEngine;
    QString why;
    switch (prmSource.kind) {
    case DataSourceKind::None:
        number = ENOENT;
        why = QStringLiteral("The data source %1 is not defined.").arg(prmSource.name);
        break;
    case DataSourceKind::MySql:
        connection = DbConnection::openMySql(prmSource.server, &why);
        break;
    case DataSourceKind::File:
        // Opening a file that is not there would make an empty database.
        if (!QFileInfo(prmSource.file).isFile()) {
            number = ENOENT;
            why = QStringLiteral("The database file %1 does not exist.").arg(prmSource.file);
        } else {
            connection = DbConnection::openSqlite(prmSource.file, &why);
        }
        break;
    default:
        connection = DbConnection::openOdbc(QStringLiteral("DSN=") + prmSource.name, QString(), prmPassword, &why);
        break;
    }
    if (connection.isNull() && prmError)
        *prmError = {number, why, {}};
    return connection;
}

bool fncOpenExServer(DbConnection &prmDbConnection, const QString &prmDatabasePassword)
{
    prmDbConnection = DbConnection();
    const DataSourceEntry source = fncReadDataSource(QStringLiteral("ArchivonExS"));
    if (source.kind == DataSourceKind::None)
        return false;
    prmDbConnection = fncOpenDataSource(source, prmDatabasePassword);
    return !prmDbConnection.isNull() && prmDbConnection.isOpen();
}

} // namespace modDataBase
