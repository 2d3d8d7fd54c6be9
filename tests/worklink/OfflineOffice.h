#pragma once

#include "DatabaseImport.h"
#include "SchemaFixture.h"
#include "TestDatabase.h"
#include "clsSettings.h"
#include "../schema/ImportOffice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// An office and the local database of someone who worked away from it:
// the shared database (the engine under test) holds the small import
// office, the local file database a copy of it, each with a document store
// of its own, and the local one besides a dossier made offline ("14
// Bakker", with its tab, its documents' tree and one document, "Brief
// Bakker") whose file is only in the local store.
namespace offlineoffice {

// The dossier as the person sees it: its values 1 and 2.
inline const QString kDossier = QStringLiteral("14 Bakker");
inline const QString kDossierKey = QStringLiteral("14");
inline const QString kDocument = QStringLiteral("Brief Bakker");
// Where the store keeps the offline document, below its root.
inline const QString kDocumentFile = QStringLiteral("20261218/pdf/903.pdf");

// Every byte value, so that a copy that is not byte for byte shows.
inline QByteArray documentBytes()
{
    QByteArray bytes;
    for (int round = 0; round < 3; ++round) {
        for (int b = 0; b < 256; ++b)
            bytes.append(char(b));
    }
    return bytes;
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

inline bool setDocumentPath(const DbConnection &connection, const QString &path)
{
    clsSettings settings;
    settings.setDbConnection(connection);
    return settings.SaveSetting(QStringLiteral("Storage"), QStringLiteral("DocumentPath"), path);
}

// The office in prmShared (stores at prmSharedStore) and its copy in a new
// file database at prmLocalPath (store at prmLocalStore), as the copy at
// the end of a day leaves it.
inline DbConnection makeOffice(const DbConnection &prmShared, const QString &prmSharedStore,
                               const QString &prmLocalPath, const QString &prmLocalStore, QString *why)
{
    if (!bringToCurrentSchema(prmShared, why))
        return {};
    for (const importoffice::Row &row : importoffice::rows()) {
        if (!importoffice::insert(prmShared, row, why))
            return {};
    }
    if (!setDocumentPath(prmShared, prmSharedStore)) {
        *why = QStringLiteral("the shared document path was not written");
        return {};
    }
    DbConnection local = DbConnection::openSqlite(prmLocalPath, why, {.createIfMissing = true});
    if (local.isNull() || !bringToCurrentSchema(local, why))
        return {};
    {
        DatabaseImport copy(prmShared, local);
        for (const DatabaseImport::TableResult &result : copy.fncImport(true)) {
            if (result.failure.isError() || result.refused > 0) {
                *why = QStringLiteral("the copy of %1 failed").arg(result.table);
                return {};
            }
        }
    }
    if (!setDocumentPath(local, prmLocalStore)) {
        *why = QStringLiteral("the local document path was not written");
        return {};
    }
    return local;
}

// The work done offline: a dossier of the office's type with its tab, the
// tree of its documents and one document, its file in the local store.
inline bool workOffline(const DbConnection &prmLocal, const QString &prmLocalStore, QString *why)
{
    using importoffice::guid;
    const auto c = [](std::initializer_list<const char *> names) {
        QStringList list;
        for (const char *name : names)
            list << QLatin1String(name);
        return list;
    };
    const QList<importoffice::Row> rows{
        {"tblDossierReference", c({"DossierId", "DossierType", "Field1", "Value1", "Field2", "Value2", "Description",
                                   "RefId", "DossierIdText", "RefGuid"}),
         {14, 700, "Klantnummer", "14", "Naam", "Bakker", "1;2", 760, "14", guid()}},
        {"tblDossierRefTabs", c({"DossierReferenceId", "TabDescription", "TabType", "intOrder", "RefTabId",
                                 "TabChanged", "RefTabGuid"}),
         {760, "Brieven", "Brieven", 1, 811, "0", guid()}},
        {"tblDossierDbRelation", c({"dbKey", "DbRelId", "DbRelGuid"}), {"KLANT;TabId;811", 952, guid()}},
        {"tblDossierRelations", c({"DossierId", "Type", "DossierDescription", "TreeId", "RelId", "RelGuid"}),
         {952, "Tree", "Documenten van 14 Bakker", 972, 962, guid()}},
        {"tblTree", c({"Description", "NewEnabled", "DeleteEnabled", "UpdateEnabled", "TopItemId", "TreeId",
                       "TreeGuid"}),
         {"Documenten van 14 Bakker", 1, 1, 0, 1010, 972, guid()}},
        {"tblTreeItem", c({"Type", "ItemId", "ParentId", "Description", "TreeItemId", "TreeItemGuid"}),
         {"Tree", 0, 0, "Documenten van 14 Bakker", 1010, guid()}},
        {"tblTreeItem", c({"Type", "ItemId", "ParentId", "Description", "TreeItemId", "TreeItemGuid"}),
         {"Document", 903, 1010, kDocument, 1011, guid()}},
        {"tblDocument", c({"InsertedBy", "InsertDate", "InsertTime", "Description", "ReadOnly", "Type", "DocId",
                           "DocGuid"}),
         {"jan", 20261218, 1130, kDocument, 0, "pdf", 903, guid()}},
    };
    for (const importoffice::Row &row : rows) {
        if (!importoffice::insert(prmLocal, row, why))
            return false;
    }
    if (!writeFile(QDir(prmLocalStore).filePath(kDocumentFile), documentBytes())) {
        *why = QStringLiteral("the offline document's file was not written");
        return false;
    }
    return true;
}

} // namespace offlineoffice
