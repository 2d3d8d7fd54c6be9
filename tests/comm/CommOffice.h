#pragma once

#include "DocChain.h"
#include "TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QString>

// Points the automation library at a test database the way an office
// points the main program at it: a file database through the INI file
// beside the main program, a server database through the data source
// ArchivonDb with its own user and password. The main program is taken to
// live in folder; nothing runs there.
inline bool pointLibraryAt(const DbConnection &connection, const QString &folder, QString *why,
                           const QString &user = QString(), const QString &password = QString())
{
    const QString program = folder + QStringLiteral("/archivondesk");
    qputenv("ARCHIVON_DESK", QFile::encodeName(program));
    const QString odbc = folder + QStringLiteral("/odbc.ini");
    qputenv("ODBCINI", QFile::encodeName(odbc));
    QFile ini(program + QStringLiteral(".ini"));
    QFile sources(odbc);
    if (!sources.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *why = sources.errorString();
        return false;
    }
    if (connection.engine() == DbEngine::Sqlite) {
        if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            *why = ini.errorString();
            return false;
        }
        ini.write("[settings]\r\narchivondb=" + QFile::encodeName(connection.databaseName()) + "\r\n");
        return true;
    }
    ini.remove();
    const MySqlParams server = TestDatabase::serverParams();
    sources.write(QStringLiteral("[ArchivonDb]\nDriver=MariaDB Unicode\nServer=%1\nPort=%2\nDatabase=%3\nUser=%4\n"
                                 "Password=%5\n")
                      .arg(server.host)
                      .arg(server.port)
                      .arg(connection.databaseName(), user.isEmpty() ? server.user : user,
                           user.isEmpty() ? server.password : password)
                      .toUtf8());
    return true;
}

// One dossier with its tabs and documents, as the look-ups and the store
// meet them. Rows come with stable ids that differ from their keys, as in
// a database that was filled by an import.
struct CommOffice {
    qint32 typeId = 0;
    qint32 refId = 0;
    // Tab "In/Uit" of tab type "Brieven": folder "Map" holding "Contract"
    // (contractInFolder), then "Contract" (contractAtTop) and "Offerte" at
    // the top, then an empty folder "Leeg".
    qint32 lettersTab = 0;
    qint32 contractInFolder = 0;
    qint32 contractAtTop = 0;
    qint32 offerte = 0;
    // Tab "Notities" of type "Notitie": documents only, no folder.
    qint32 notesTab = 0;
    // Tabs whose way to their documents ends early: no tree key, a key
    // without a tree relation, a relation to a tree that is not there.
    qint32 bareTab = 0;
    qint32 keyOnlyTab = 0;
    qint32 lostTreeTab = 0;
    QString error;

    static constexpr qint32 kKey = 1234;
    static constexpr qint32 kInsertDate = 20240131;

    bool build(const DbConnection &connection)
    {
        DocChain chain(connection, 1000, 1);
        typeId = chain.addType(QStringLiteral("Relatie"));
        chain.addType(QStringLiteral("Project"));
        refId = chain.addDossier(typeId, {QStringLiteral("Jansen")});
        lettersTab = chain.addTab(refId, QStringLiteral("In/Uit"));
        notesTab = chain.addTab(refId, QStringLiteral("Notities"));
        bareTab = chain.addTab(refId, QStringLiteral("Leeg"));
        keyOnlyTab = chain.addTab(refId, QStringLiteral("Alleen sleutel"));
        lostTreeTab = chain.addTab(refId, QStringLiteral("Kwijt"));

        const qint32 top = chain.addTree(DocChain::tabKey(QStringLiteral("Relatie"), lettersTab));
        const qint32 folder = chain.addFolder(top, QStringLiteral("Map"));
        contractInFolder = chain.addDocument(QStringLiteral("pdf"), kInsertDate, QStringLiteral("Contract"));
        chain.file(folder, contractInFolder, QStringLiteral("Contract"));
        contractAtTop = chain.addDocument(QStringLiteral("pdf"), kInsertDate, QStringLiteral("Contract"));
        chain.file(top, contractAtTop, QStringLiteral("Contract"));
        offerte = chain.addDocument(QStringLiteral("pdf"), kInsertDate, QStringLiteral("Offerte"));
        chain.file(top, offerte, QStringLiteral("Offerte"));
        chain.addFolder(top, QStringLiteral("Leeg"));

        const qint32 notesTop = chain.addTree(DocChain::tabKey(QStringLiteral("Relatie"), notesTab));
        chain.file(notesTop, chain.addDocument(QStringLiteral("txt"), kInsertDate, QStringLiteral("Notitie")),
                   QStringLiteral("Notitie"));

        const QVariantList none;
        QStringList statements{
            QStringLiteral("update tblDossierReference set DossierId = %1 where RefId = %2").arg(kKey).arg(refId),
            QStringLiteral("update tblDossierRefTabs set TabType = 'Brieven' where RefTabId = %1").arg(lettersTab),
            QStringLiteral("update tblDossierRefTabs set TabType = 'Notitie' where RefTabId = %1").arg(notesTab),
            QStringLiteral("insert into tblDossierDbRelation (DossierId, dbKey, DbRelId) values (900, '%1', 1900)")
                .arg(DocChain::tabKey(QStringLiteral("Relatie"), keyOnlyTab)),
            QStringLiteral("insert into tblDossierDbRelation (DossierId, dbKey, DbRelId) values (901, '%1', 1901)")
                .arg(DocChain::tabKey(QStringLiteral("Relatie"), lostTreeTab)),
            QStringLiteral("insert into tblDossierRelations (Id, DossierId, Type, TreeId, RelId) "
                           "values (902, 1901, 'Tree', 7777, 1902)"),
        };
        for (const QString &statement : statements) {
            const DbError failed = dbExecute(connection, statement, none);
            if (failed.isError()) {
                error = statement + QStringLiteral(": ") + failed.text();
                return false;
            }
        }
        if (!chain.ok())
            error = chain.error();
        return chain.ok();
    }
};
