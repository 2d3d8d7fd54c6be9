/*
 * Works out where a database lives and opens it when it is a SQLite file. fncGetDbPath looks in
 * the INI file first, for a numbered choice or a plain entry, and turns to the data source only
 * when that yields no path. Its result tells the kind of source, and a path it gives can go to
 * openFile, which proves the file by reading from it. Both report a failure through an optional
 * DbError and leave showing it to the caller.
 */
#include "DatabaseLocation.h"

#include "FileHandling.h"
#include "PrivateProfile.h"
#include "modData.h"
#include "modDataBase_maintenance.h"

#include <QFileInfo>

#include <cerrno>
#include <cmath>

namespace DatabaseLocation {

namespace {

const QString kSection = QStringLiteral("settings");

// A whole number the way the profile's counts have always been read:
// blanks around it allowed, a fraction rounded half to even.
bool readCount(const QString &text, qint32 &count, DbError &error)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok) {
        error = {13, QStringLiteral("Type mismatch"), {}};
        return false;
    }
    // In the default rounding mode 2.5 becomes 2 and 3.5 becomes 4.
    const double rounded = std::nearbyint(value);
    // The range is tested after rounding, so 32767.4 passes as 32767 while 32767.5 becomes 32768
    // and overflows.
    if (rounded < -32768 || rounded > 32767) {
        error = {6, QStringLiteral("Overflow"), {}};
        return false;
    }
    count = qint32(rounded);
    return true;
}

} // namespace

QString iniPathBeside(const QString &prmProgramPath)
{
    const QFileInfo program(prmProgramPath);
    // Only the last extension is dropped: /opt/app/main.v2.bin gives /opt/app/main.v2.ini.
    return program.absolutePath() + QLatin1Char('/') + program.completeBaseName() + QStringLiteral(".ini");
}

qint32 fncGetDbPath(const QString &prmIniPath, const QString &prmName, QString &prmPath, const Chooser &prmChoose,
                    DbError *prmError)
{
    QString path;
    if (FileHandling::fncFileExists(prmIniPath)) {
        const PrivateProfile ini(prmIniPath);
        const QString name = prmName.toLower();
        // Only the shared database may be one of several; the local one
        // is always this computer's own.
        if (!name.contains(QLatin1String("local"))) {
            qint32 count = 0;
            DbError error;
            // A missing count reads as 0, which skips the choice and leaves the plain entry to
            // decide.
            if (!readCount(ini.value(kSection, QStringLiteral("numberofDb"), QStringLiteral("0")), count, error)) {
                if (prmError)
                    *prmError = error;
                return 0;
            }
            if (count > 0) {
                QStringList lines;
                for (qint32 i = 1; i <= count; ++i) {
                    // The description serves the list only; an entry without one is shown by its
                    // path.
                    QString line = ini.value(kSection, QStringLiteral("Desc ") + name + QString::number(i));
                    if (line.isEmpty())
                        line = ini.value(kSection, name + QString::number(i));
                    lines << line;
                }
                const qint32 chosen = prmChoose ? prmChoose(lines) : 0;
                // The chooser counts from 0 and the entries from 1, so index 1 reads entry 2. An
                // answer of -1 reads entry 0, and when that is empty the plain entry is tried
                // next.
                path = ini.value(kSection, name + QString::number(chosen + 1));
            }
        }
        if (path.isEmpty())
            path = ini.value(kSection, name);
    }
    if (!path.isEmpty()) {
        prmPath = path;
        return 0;
    }

    const modDataBase::DataSourceEntry source = modDataBase::fncReadDataSource(prmName);
    switch (source.kind) {
    case modDataBase::DataSourceKind::MySql:
        prmPath.clear();
        return -2;
    case modDataBase::DataSourceKind::SqlServer:
        prmPath.clear();
        return -1;
    default:
        prmPath = source.file;
        return 0;
    }
}

DbConnection openFile(const QString &prmPath, DbError *prmError)
{
    DbError error;
    // Tested before opening, so a missing file or a folder ends here and never reaches openSqlite.
    if (prmPath.isEmpty() || !QFileInfo(prmPath).isFile()) {
        error = {ENOENT, QStringLiteral("The database file %1 does not exist.").arg(prmPath), {}};
    } else {
        QString why;
        DbConnection connection = DbConnection::openSqlite(prmPath, &why);
        if (connection.isNull()) {
            error = {ado::adErrEngine, why, {}};
        } else {
            // A file that is no database opens all the same; the first read
            // tells.
            const RecordsetPtr probe = modData::fncOpenRecordset(QStringLiteral("select count(*) from sqlite_master"),
                                                                 ado::adCmdText, connection);
            if (probe->isOpen())
                return connection;
            const DbError &refused = probe->lastError();
            error = {refused.number, refused.text(), refused.nativeCode};
        }
    }
    if (prmError)
        *prmError = std::move(error);
    return {};
}

} // namespace DatabaseLocation
