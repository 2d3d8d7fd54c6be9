#pragma once

#include "DossierWindow.h"
#include "LocalCopyRun.h"
#include "SchemaFixture.h"
#include "TestDatabase.h"
#include "clsSettings.h"
#include "../schema/ImportOffice.h"

#include <QDir>
#include <QFile>
#include <QStringList>

// The offices of the local-copy tests: the shared database holds the small
// import office (a row or two in each of the sixteen tables); the local
// file database a few rows of its own, some with keys the shared one has
// too, and its own document path.
namespace copyoffice {

// A dossier window that exports nothing but a file named after the
// dossier, and writes what it was given into a log.
class ExportWindow final : public DossierWindow {
public:
    explicit ExportWindow(QStringList *log) : m_log(log) { }
    void setEvents(DossierWindowEvents *) override { }
    void setContext(const AppContext &context) override
    {
        m_connected = !context.connection.isNull();
        m_rights = context.userAuth != nullptr;
    }
    void setDossierId(qint32 id) override { m_id = id; }
    qint32 DossierId() override { return m_id; }
    void setDossierType(const QString &type) override { m_type = type; }
    void setAllowCopyToLocal(bool) override { }
    void setWorkLocal(bool) override { }
    void setDossierStatus(const QString &) override { }
    void setExternalDossierId(qint32) override { }
    void setExServerActive(bool) override { }
    qint32 OpenDossier(const QString &) override
    {
        *m_log << QStringLiteral("open %1 %2 connection=%3 rights=%4")
                      .arg(m_type)
                      .arg(m_id)
                      .arg(m_connected)
                      .arg(m_rights);
        return m_id < 0 ? -1 : 0;
    }
    QString Description() override { return QStringLiteral("Dossier %1").arg(m_id); }
    qint32 fncAddFiles(const QStringList &, const QString &, bool, QStringList *) override { return 0; }
    bool fncShowsDocumentTab() override { return true; }
    qint32 CopyTolocal(const QString &path) override
    {
        QDir().mkpath(path);
        QFile file(QDir(path).filePath(QStringLiteral("%1.txt").arg(m_id)));
        return file.open(QIODevice::WriteOnly) && file.write("copied") == 6 ? 0 : 5;
    }
    qint32 fncRestoreWhenMinimized() override { return 0; }
    void Show() override { }
    void SetFocus() override { }
    bool Unload() override { return true; }
    void Release() override { delete this; }

private:
    QStringList *m_log;
    qint32 m_id = 0;
    QString m_type;
    bool m_connected = false;
    bool m_rights = false;
};

// Opens the local file database at prmPath for the data source
// "ArchivonLocalDb", and no other.
inline LocalCopyRun::LocalOpener localFile(const QString &prmPath)
{
    return [prmPath](const QString &name, DbConnection &connection) {
        if (name != QLatin1String("ArchivonLocalDb"))
            return DbError{ado::adErrItemNotFound, QStringLiteral("No database is named for %1.").arg(name), {}};
        QString why;
        connection = DbConnection::openSqlite(prmPath, &why);
        return connection.isNull() ? DbError{ado::adErrEngine, why, {}} : DbError();
    };
}

// The local database's own rows: a dossier only it has (a replaced table
// loses it), a type with the shared type's TypeId but its own description
// (a merged table keeps it) and a setting only it has.
inline bool fillLocal(const DbConnection &local, const QString &documentPath, QString *why)
{
    if (!bringToCurrentSchema(local, why))
        return false;
    clsSettings settings;
    settings.setDbConnection(local);
    if (!settings.SaveSetting(QStringLiteral("Storage"), QStringLiteral("DocumentPath"), documentPath)) {
        *why = QStringLiteral("the document path was not written");
        return false;
    }
    const auto c = [](std::initializer_list<const char *> names) {
        QStringList list;
        for (const char *name : names)
            list << QLatin1String(name);
        return list;
    };
    const QList<importoffice::Row> own{
        {"tblDossierReference", c({"DossierId", "DossierType", "Description", "RefId"}), {99, 700, "Alleen lokaal", 5}},
        {"tblDossierTypes", c({"DossierType", "DossierDescription", "TypeId"}), {"KLANT", "Klanten (lokaal)", 700}},
        {"tblSettings", c({"Section", "SKey", "Value"}), {"Lokaal", "Eigen", "ja"}},
        {"tblTree", c({"Description", "TopItemId", "TreeId"}), {"Lokale boom", 5000, 4000}},
    };
    for (const importoffice::Row &row : own) {
        if (!importoffice::insert(local, row, why))
            return false;
    }
    return true;
}

inline bool fillShared(const DbConnection &shared, QString *why)
{
    if (!bringToCurrentSchema(shared, why))
        return false;
    for (const importoffice::Row &row : importoffice::rows()) {
        if (!importoffice::insert(shared, row, why))
            return false;
    }
    return true;
}

} // namespace copyoffice
