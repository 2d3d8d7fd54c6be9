#include "modCopyToWindows.h"

#include "ArchivonDocs.h"
#include "DocumentTree.h"
#include "DossierWindowLogic.h"
#include "FileHandling.h"
#include "FileNames.h"
#include "Recordset.h"
#include "SimpelFunc.h"
#include "clsDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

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
// extension. Each clash adds its counter to the name as it stands, so that
// with "Report" and "Report (1)" taken a third Report becomes "Report (1)
// (2)". A folder whose name a file holds takes its counter without a blank
// ("Mail(1)"). A description that cannot be a name on its own takes a
// counter as well. Empty when none is free.
QString freePath(const QString &folder, const QString &description, const QString &extension, bool forFolder)
{
    const QString suffix = extension.isEmpty() ? QString() : QLatin1Char('.') + extension;
    const qsizetype room = FileNames::kMostNameBytes - QFile::encodeName(suffix).size();
    // Cut first, with room for a counter: a name cut later would lose it.
    QString name = FileNames::fncFit(SimpelFunc::fncSafeFileName(description), room - 8);
    for (int counter = 1; counter <= kMostClashes + 1; ++counter) {
        const QString path = FileHandling::safePathIn(folder, FileNames::fncFit(name, room) + suffix);
        if (!path.isEmpty() && !isTaken(path))
            return path;
        const bool fileOnFolder = forFolder && !path.isEmpty() && !QFileInfo(path).isDir();
        name += (fileOnFolder ? QStringLiteral("(%1)") : QStringLiteral(" (%1)")).arg(counter);
    }
    return {};
}

} // namespace

qint32 fncGetDossierTree(qint32 prmDossierReferenceId, clsFilesAndDirs &prmTree, const DbConnection &prmDbConnection,
                         const QString &prmDossierType)
{
    prmTree.clear();
    return fncAddDossierTabs(prmDossierReferenceId, prmTree, prmDbConnection, prmDossierType);
}

qint32 fncAddDossierTabs(qint32 prmDossierReferenceId, clsFilesAndDirs &prmList, const DbConnection &prmDbConnection,
                         const QString &prmDossierType)
{
    const RecordsetPtr tabs = Recordset::open(
        prmDbConnection,
        QStringLiteral("select RefTabId, TabDescription from tblDossierRefTabs where DossierReferenceId = ? order by intOrder"),
        {prmDossierReferenceId});
    if (!tabs->isOpen())
        return tabs->lastError().number;
    qint32 result = 0;
    for (; !tabs->Eof(); tabs->MoveNext()) {
        clsFilesAndDirs contents;
        const qint32 why = fncAddTabRelations(prmDossierType, tabs->Fields(QStringLiteral("RefTabId")).Value().toInt(),
                                              contents, prmDbConnection);
        if (result == 0)
            result = why;
        prmList.Add(tabs->Fields(QStringLiteral("TabDescription")).Value().toString().trimmed(), QString(), QString(),
                    true, contents);
    }
    return result;
}

qint32 fncAddTabRelations(const QString &prmDossierType, qint32 prmRefTabId, clsFilesAndDirs &prmList,
                          const DbConnection &prmDbConnection)
{
    // Every tree filed under the tab's key: their items all land in the
    // tab's folder.
    const RecordsetPtr relations =
        Recordset::open(prmDbConnection, QStringLiteral("select DbRelId from tblDossierDbRelation where dbKey = ? order by DbRelId"),
                        {dossierwindow::fncTreeKey(prmDossierType, prmRefTabId)});
    if (!relations->isOpen())
        return relations->lastError().number;
    qint32 result = 0;
    for (; !relations->Eof(); relations->MoveNext()) {
        const qint32 why = fncAddRelationTrees(relations->Fields(0).Value().toInt(), prmList, prmDbConnection);
        if (result == 0)
            result = why;
    }
    return result;
}

qint32 fncAddRelationTrees(qint32 prmDbRelId, clsFilesAndDirs &prmList, const DbConnection &prmDbConnection)
{
    const RecordsetPtr relations = Recordset::open(
        prmDbConnection, QStringLiteral("select TreeId from tblDossierRelations where DossierId = ? order by TreeId"),
        {prmDbRelId});
    if (!relations->isOpen())
        return relations->lastError().number;
    qint32 result = 0;
    for (; !relations->Eof(); relations->MoveNext()) {
        const qint32 why = fncAddTree(relations->Fields(0).Value().toInt(), prmList, prmDbConnection);
        if (result == 0)
            result = why;
    }
    return result;
}

qint32 fncAddTree(qint32 prmTreeId, clsFilesAndDirs &prmList, const DbConnection &prmDbConnection)
{
    const RecordsetPtr trees =
        Recordset::open(prmDbConnection, QStringLiteral("select TopItemId from tblTree where TreeId = ?"), {prmTreeId});
    if (!trees->isOpen())
        return trees->lastError().number;
    qint32 result = 0;
    for (; !trees->Eof(); trees->MoveNext()) {
        const qint32 why = fncAddTreeItems(trees->Fields(0).Value().toInt(), prmList, prmDbConnection);
        if (result == 0)
            result = why;
    }
    return result;
}

qint32 fncAddTreeItems(qint32 prmParentId, clsFilesAndDirs &prmList, const DbConnection &prmDbConnection)
{
    // The document tree reads its items, folders with their contents, the
    // one way it always does.
    QList<DocumentTreeNode> items;
    DbError error;
    const qint32 why = DocumentTree::fncLoad(prmDbConnection, prmParentId, items, &error);
    for (const DocumentTreeNode &node : std::as_const(items))
        prmList.append(fromNode(node));
    if (why != 0)
        return error.number != 0 ? error.number : qint32(ado::adErrEngine);
    return 0;
}

qint32 fncGetDocument(qint32 prmDocId, clsFileOrDir &prmItem, const DbConnection &prmDbConnection)
{
    prmItem.IsDirectory = false;
    clsDocument document;
    document.setDbConnection(prmDbConnection);
    document.setId(prmDocId);
    if (const qint32 why = document.SelectDocument())
        return why;
    document.ReadRecord();
    if (document.Eof())
        return 0;
    prmItem.DocId = document.DocId();
    prmItem.FileType = document.DocType();
    prmItem.InsertDate = document.Folder().toInt();
    return 0;
}

namespace {

QString reason(qint32 why)
{
    return QString::fromLocal8Bit(std::strerror(why));
}

qint32 copyTree(const clsFilesAndDirs &tree, const QString &folder, const QString &sourcePath, const QString &place,
                QStringList *failures)
{
    qint32 result = 0;
    auto failed = [&](const QString &what, qint32 why) {
        if (result == 0)
            result = why;
        if (failures)
            failures->append(QStringLiteral("%1: %2").arg(what, reason(why)));
    };
    if (!FileHandling::fncFolderExists(folder) && !QDir().mkdir(folder)) {
        failed(place.isEmpty() ? folder : place, errno != 0 ? errno : EIO);
        return result;
    }
    for (const clsFileOrDir &item : tree) {
        const QString what = place.isEmpty() ? item.Description : place + QLatin1Char('/') + item.Description;
        if (item.IsDirectory) {
            const QString target = freePath(folder, item.Description, QString(), true);
            if (target.isEmpty()) {
                failed(what, EEXIST);
                continue;
            }
            if (!QDir().mkdir(target)) {
                failed(what, errno != 0 ? errno : EIO);
                continue;
            }
            const qint32 why = copyTree(item.Contents, target, sourcePath, what, failures);
            if (result == 0)
                result = why;
            continue;
        }
        const QString shown = item.FileType.isEmpty() ? what : what + QLatin1Char('.') + item.FileType;
        // The stored file's name comes from the row's own values: one that
        // could lead out of the store names no file.
        const QString source = item.DocId > 0
            ? ArchivonDocs::fncBuildDocumentFileName(item.DocId, item.FileType, QString::number(item.InsertDate),
                                                     DbConnection(), sourcePath)
            : QString();
        // A document whose file is not in the store has nothing to copy;
        // the person learns which it was, the other items are written.
        if (source.isEmpty() || !QFileInfo(source).isFile()) {
            if (failures)
                failures->append(QStringLiteral("%1: %2").arg(shown, reason(ENOENT)));
            continue;
        }
        const QString target = freePath(folder, item.Description, SimpelFunc::fncSafeFileName(item.FileType), false);
        if (target.isEmpty()) {
            failed(shown, EEXIST);
            continue;
        }
        // Never over a file: the name was free a moment ago, and a file
        // that appeared since stays as it is.
        if (FileHandling::fncCopyFile(source, target, false) != 1)
            failed(shown, EIO);
    }
    return result;
}

} // namespace

qint32 fncCopyTreeToFolder(const clsFilesAndDirs &prmTree, const QString &prmPath, const QString &prmSourcePath,
                           QStringList *prmFailures)
{
    return copyTree(prmTree, prmPath, prmSourcePath, QString(), prmFailures);
}

} // namespace modCopyToWindows

// ------------------------------------------------------------ the tree's lists

clsFileOrDir &clsFilesAndDirs::Add(const QString &Description, const QString &FullPath, const QString &FileType,
                                   bool IsDirectory, const clsFilesAndDirs &Contents, const QString &sKey)
{
    clsFileOrDir item;
    item.Description = Description;
    item.IsDirectory = IsDirectory;
    if (!FullPath.isEmpty())
        item.setFullPath(FullPath);
    item.FileType = FileType;
    item.Contents = Contents;
    item.Key = sKey;
    append(item);
    return last();
}

clsFileOrDir *clsFilesAndDirs::Item(qint32 prmIndex)
{
    return prmIndex >= 1 && prmIndex <= size() ? &(*this)[prmIndex - 1] : nullptr;
}

clsFileOrDir *clsFilesAndDirs::Item(const QString &prmKey)
{
    if (prmKey.isEmpty())
        return nullptr;
    for (clsFileOrDir &item : *this) {
        if (item.Key == prmKey)
            return &item;
    }
    return nullptr;
}

bool clsFilesAndDirs::Remove(qint32 prmIndex)
{
    if (prmIndex < 1 || prmIndex > size())
        return false;
    removeAt(prmIndex - 1);
    return true;
}

bool clsFilesAndDirs::Remove(const QString &prmKey)
{
    const clsFileOrDir *item = Item(prmKey);
    if (!item)
        return false;
    removeAt(item - constData());
    return true;
}

QString clsFileOrDir::FullPath() const
{
    if (IsDirectory || DocId <= 0)
        return {};
    return QStringLiteral("%1/%2/%3.%2").arg(InsertDate).arg(FileType).arg(DocId);
}

bool clsFileOrDir::setFullPath(const QString &prmFullPath)
{
    const QStringList parts = QString(prmFullPath).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    if (parts.size() != 3)
        return false;
    const QString file = parts.at(2);
    const qsizetype dot = file.indexOf(QLatin1Char('.'));
    bool dateOk = false, idOk = false;
    const qint32 date = parts.at(0).toInt(&dateOk);
    const qint32 id = dot > 0 ? file.left(dot).toInt(&idOk) : 0;
    if (!dateOk || !idOk || id <= 0 || file.mid(dot + 1) != parts.at(1))
        return false;
    InsertDate = date;
    FileType = parts.at(1);
    DocId = id;
    return true;
}
