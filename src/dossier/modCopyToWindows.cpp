#include "modCopyToWindows.h"

#include "ArchivonDocs.h"
#include "DocumentTree.h"
#include "DossierWindowLogic.h"
#include "FileHandling.h"
#include "FileNames.h"
#include "Recordset.h"
#include "SimpelFunc.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace modCopyToWindows {

namespace {

// Names are tried with a counter until one is free; far more than any
// folder holds of one name.
constexpr int kMostClashes = 10000;

clsFileOrDir fromNode(const DocumentTreeNode &node)
{
    clsFileOrDir item;
    item.Description = node.description;
    item.IsDirectory = !node.isDocument();
    if (item.IsDirectory) {
        for (const DocumentTreeNode &child : node.children)
            item.Contents.append(fromNode(child));
    } else {
        item.FileType = node.docType;
        item.DocId = node.docId;
        item.InsertDate = node.insertDate;
    }
    return item;
}

// Whether anything, even a dangling link, holds the name.
bool isTaken(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// The first free path in prmFolder for the description (made safe) and
// extension: "name", then "name (1)", "name (2)" ...; a description that
// cannot be a name on its own takes a counter as well. Empty when none is
// free.
QString freePath(const QString &folder, const QString &description, const QString &extension)
{
    const QString suffix = extension.isEmpty() ? QString() : QLatin1Char('.') + extension;
    // Cut first, with room for the counter: a name cut later would lose it.
    const QString stem = FileNames::fncFit(SimpelFunc::fncSafeFileName(description),
                                           FileNames::kMostNameBytes - 8 - QFile::encodeName(suffix).size());
    for (int counter = 0; counter <= kMostClashes; ++counter) {
        const QString name = counter == 0 ? stem : QStringLiteral("%1 (%2)").arg(stem).arg(counter);
        const QString path = FileHandling::safePathIn(folder, name + suffix);
        if (!path.isEmpty() && !isTaken(path))
            return path;
    }
    return {};
}

} // namespace

qint32 fncGetDossierTree(qint32 prmDossierReferenceId, clsFilesAndDirs &prmTree, const DbConnection &prmDbConnection,
                         const QString &prmDossierType)
{
    prmTree.clear();
    const RecordsetPtr tabs = Recordset::open(
        prmDbConnection,
        QStringLiteral("select RefTabId, TabDescription from tblDossierRefTabs where DossierReferenceId = ? order by intOrder"),
        {prmDossierReferenceId});
    if (!tabs->isOpen())
        return tabs->lastError().number;
    qint32 result = 0;
    for (; !tabs->Eof(); tabs->MoveNext()) {
        clsFileOrDir tab;
        tab.IsDirectory = true;
        tab.Description = tabs->Fields(QStringLiteral("TabDescription")).Value().toString().trimmed();
        const qint32 tabId = tabs->Fields(QStringLiteral("RefTabId")).Value().toInt();
        // Every tree filed under the tab's key: their items all land in the
        // tab's folder.
        const RecordsetPtr trees = Recordset::open(
            prmDbConnection,
            QStringLiteral("select t.TopItemId from tblDossierDbRelation d"
                           " inner join tblDossierRelations r on r.DossierId = d.DbRelId"
                           " inner join tblTree t on t.TreeId = r.TreeId"
                           " where d.dbKey = ? order by d.DbRelId, t.TreeId"),
            {dossierwindow::fncTreeKey(prmDossierType, tabId)});
        if (!trees->isOpen() && result == 0)
            result = trees->lastError().number;
        for (; trees->isOpen() && !trees->Eof(); trees->MoveNext()) {
            QList<DocumentTreeNode> items;
            DbError error;
            if (DocumentTree::fncLoad(prmDbConnection, trees->Fields(0).Value().toInt(), items, &error) != 0
                && result == 0)
                result = error.number != 0 ? error.number : qint32(ado::adErrEngine);
            for (const DocumentTreeNode &node : std::as_const(items))
                tab.Contents.append(fromNode(node));
        }
        prmTree.append(tab);
    }
    return result;
}

qint32 fncCopyTreeToFolder(const clsFilesAndDirs &prmTree, const QString &prmPath, const QString &prmSourcePath)
{
    // A long export keeps the program answering between its folders.
    QCoreApplication::processEvents();
    const QString &folder = prmPath;
    if (!FileHandling::fncFolderExists(folder) && !QDir().mkdir(folder))
        return EIO;
    qint32 result = 0;
    auto failed = [&result](qint32 why) {
        if (result == 0)
            result = why;
    };
    for (const clsFileOrDir &item : prmTree) {
        if (item.IsDirectory) {
            const QString target = freePath(folder, item.Description, QString());
            if (target.isEmpty() || !QDir().mkdir(target)) {
                failed(target.isEmpty() ? EEXIST : EIO);
                continue;
            }
            failed(fncCopyTreeToFolder(item.Contents, target, prmSourcePath));
            continue;
        }
        const QString source = item.DocId > 0
            ? ArchivonDocs::fncBuildDocumentFileName(item.DocId, item.FileType, QString::number(item.InsertDate),
                                                     DbConnection(), prmSourcePath)
            : QString();
        // A document whose file is not in the store has nothing to copy.
        if (source.isEmpty() || !QFileInfo(source).isFile())
            continue;
        const QString target = freePath(folder, item.Description, item.FileType);
        if (target.isEmpty()) {
            failed(EEXIST);
            continue;
        }
        // Never over a file: the name was free a moment ago, and a file
        // that appeared since stays as it is.
        if (FileHandling::fncCopyFile(source, target, false) != 1) {
            failed(EIO);
            continue;
        }
    }
    return result;
}

} // namespace modCopyToWindows
