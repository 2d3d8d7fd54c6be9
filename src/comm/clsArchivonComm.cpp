#include "clsArchivonComm.h"

#include "ArchivonDocs.h"
#include "CommandSender.h"
#include "DatabaseLocation.h"
#include "DocumentSizeLimit.h"
#include "DossierRecords.h"
#include "DossierWindowLogic.h"
#include "FileHandling.h"
#include "PromptService.h"
#include "Recordset.h"
#include "SimpelFunc.h"
#include "clsDocument.h"
#include "clsSettings.h"
#include "modData.h"
#include "modDataBase_maintenance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScopeGuard>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

// Quiet in the caller's program unless asked for (ARCHIVON_COMM_LOG through the C
// face, QT_LOGGING_RULES otherwise): results say what went wrong.
Q_LOGGING_CATEGORY(lcComm, "archivon.comm", QtWarningMsg)

namespace {

// A list argument holds at most this many items, as it always has.
constexpr qsizetype kMostItems = 32767;
// Names tried for a delivery whose name waits in the import folder already.
constexpr int kMostNumberedNames = 1000;
// The longest file name the file systems take, in bytes.
constexpr qsizetype kMostNameBytes = 255;

std::atomic<clsArchivonComm::PlaceHook> placeHook{nullptr};

// "Blank" is the space alone: a list of one TAB holds two empty items.
bool isBlank(const QString &text)
{
    for (const QChar c : text) {
        if (c != QLatin1Char(' '))
            return false;
    }
    return true;
}

// The items of a TAB list, unchanged, blanks and empty items included; none
// for a blank text. No when there are too many.
bool listItems(const QString &text, QStringList &items)
{
    items.clear();
    if (isBlank(text))
        return true;
    items = text.split(QLatin1Char('\t'));
    return items.size() <= kMostItems;
}

// A name that starts with a dot would be hidden, and the dossier window
// takes in no hidden files: they are copies still being written.
QString visibleName(QString name)
{
    for (qsizetype i = 0; i < name.size() && name.at(i) == QLatin1Char('.'); ++i)
        name[i] = QLatin1Char('_');
    return name;
}

// Whether a name made from the caller's text is longer than the file
// systems take, once made safe for a file name.
bool isTooLongName(const QString &name)
{
    return QFile::encodeName(SimpelFunc::fncSafeFileName(visibleName(name))).size() > kMostNameBytes;
}

// "Offerte.pdf" as "Offerte (2).pdf": the number goes before the first dot,
// where the extension begins.
QString numberedName(const QString &name, int number)
{
    const qsizetype dot = name.indexOf(QLatin1Char('.'), 1);
    const QString base = dot < 0 ? name : name.left(dot);
    const QString rest = dot < 0 ? QString() : name.mid(dot);
    return QStringLiteral("%1 (%2)%3").arg(base).arg(number).arg(rest);
}

// The value of one field of a report line, as text in the user's regional
// settings (without thousands separators).
QString reportText(const QVariant &value)
{
    QLocale locale = QLocale::system();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return locale.toString(value.toDouble(), 'g', 15);
    case QMetaType::QDate:
        return locale.toString(value.toDate(), QLocale::ShortFormat);
    case QMetaType::QTime:
        return locale.toString(value.toTime(), QLocale::ShortFormat);
    case QMetaType::QDateTime:
        return locale.toString(value.toDateTime(), QLocale::ShortFormat);
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    default:
        return value.toString();
    }
}

// The permission bits of a path without any execute bit; fallback when it
// cannot be read.
mode_t readWriteBitsOf(const QString &path, mode_t fallback)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return fallback;
    return st.st_mode & 0666;
}

} // namespace

clsArchivonComm::clsArchivonComm() = default;

clsArchivonComm::clsArchivonComm(Seams seams)
    : m_seams(std::move(seams))
{
}

QString clsArchivonComm::fncMainProgram()
{
    const QString chosen = qEnvironmentVariable("ARCHIVON_DESK");
    return chosen.isEmpty() ? QStringLiteral(ARCHIVON_DESK_DEFAULT) : chosen;
}

DbError clsArchivonComm::fncOpenMainDatabase(DbConnection &prmConnection)
{
    prmConnection = {};
    const QString ini = DatabaseLocation::iniPathBeside(fncMainProgram());
    QString path;
    DbError error;
    // Where the main program offers a choice of databases, the first is
    // the one a person who does not choose gets.
    const qint32 kind = DatabaseLocation::fncGetDbPath(ini, QStringLiteral("ArchivonDb"), path, {}, &error);
    if (error.isError())
        return {ARCHIVONCOMM_E_NO_DATABASE, QStringLiteral("%1 cannot be read: %2").arg(ini, error.text()), {}};
    if (kind == 0 && path.isEmpty())
        return {ARCHIVONCOMM_E_NO_DATABASE,
                QStringLiteral("No database is configured: neither %1 nor the data source ArchivonDb names one.")
                    .arg(ini),
                {}};
    DbConnection connection;
    DbError why;
    if (kind == 0) {
        connection = DatabaseLocation::openFile(path, &why);
    } else {
        // A server database is opened with the user and password its data
        // source names, so that the server's own rights for that user hold.
        connection = modDataBase::fncOpenDataSource(modDataBase::fncReadDataSource(QStringLiteral("ArchivonDb")),
                                                    QString(), &why);
    }
    if (connection.isNull() || !connection.isOpen())
        return {ARCHIVONCOMM_E_NO_DATABASE,
                why.description.isEmpty() ? QStringLiteral("The database ArchivonDb did not open.") : why.description,
                {}};
    prmConnection = connection;
    return {};
}

void clsArchivonComm::setPlaceHook(PlaceHook hook)
{
    placeHook.store(hook);
}

qint32 clsArchivonComm::fail(qint32 result, const QString &why)
{
    m_lastError = why;
    qCDebug(lcComm).noquote() << why;
    return result;
}

qint32 clsArchivonComm::failDb(const DbError &error)
{
    // Database errors are negative, so that no failure reads as a success
    // or as a number of rows.
    const qint32 number = error.number < 0 ? error.number : error.number > 0 ? -error.number : ARCHIVONCOMM_E_INTERNAL;
    return fail(number, error.text());
}

qint32 clsArchivonComm::send(const QStringList &lines)
{
    DbError sent;
    if (m_seams.send) {
        sent = m_seams.send(lines);
    } else {
        CommandSender::Options options;
        options.program = fncMainProgram();
        // The caller hears how the command ended in the program, not only
        // that the program has it.
        options.waitForEnding = true;
        sent.number = CommandSender(options).send(lines, &sent.description);
    }
    const QString &why = sent.description;
    switch (sent.number) {
    case CommandSender::Sent:
        return 0;
    case CommandSender::BadLine:
        return fail(ARCHIVONCOMM_E_ARGUMENT, why);
    case CommandSender::NoFile:
        return fail(ARCHIVONCOMM_E_FILE, why);
    case CommandSender::NotReached:
        return fail(ARCHIVONCOMM_E_NOT_REACHED, why);
    case CommandSender::NoAnswer:
        return fail(ARCHIVONCOMM_E_NO_ANSWER, why);
    case CommandSender::Refused:
        return fail(ARCHIVONCOMM_E_REFUSED, why);
    case CommandSender::Waiting:
        return fail(ARCHIVONCOMM_E_WAITING, why);
    default:
        return fail(ARCHIVONCOMM_E_INTERNAL, why);
    }
}

DbConnection clsArchivonComm::openDatabase()
{
    DbConnection connection;
    const DbError opened = m_seams.openDatabase ? m_seams.openDatabase(connection) : fncOpenMainDatabase(connection);
    if (opened.isError() || connection.isNull() || !connection.isOpen()) {
        // Kept for lastError(); the caller ends on the null connection.
        (void)fail(ARCHIVONCOMM_E_NO_DATABASE,
                   opened.description.isEmpty() ? QStringLiteral("The database did not open.") : opened.description);
        return {};
    }
    return connection;
}

qint32 clsArchivonComm::fncWriteDossierCommand(bool prmCreate, bool prmOpen, const QString &prmDossierId,
                                               const QString &prmDossierType, const QString &prmDossierValues,
                                               const QString &prmDossierTabs, const QString &prmTabToOpen,
                                               const QString &prmStatus, const QString &prmDisplaySettings)
{
    QStringList values, tabs;
    if (!listItems(prmDossierValues, values) || !listItems(prmDossierTabs, tabs))
        return fail(ARCHIVONCOMM_E_OVERFLOW, QStringLiteral("A list holds more than %1 items.").arg(kMostItems));
    const QString command = prmCreate && prmOpen ? QStringLiteral("OpenOrCreateDossier")
        : prmCreate                               ? QStringLiteral("CreateDossier")
                                                  : QStringLiteral("OpenDossier");
    QStringList lines{QStringLiteral("Command=") + command, QStringLiteral("Type=") + prmDossierType,
                      QStringLiteral("Key=") + prmDossierId, QStringLiteral("TabToOpen=") + prmTabToOpen,
                      QStringLiteral("Status=") + prmStatus};
    for (qsizetype i = 0; i < values.size(); ++i)
        lines << QStringLiteral("Value%1=").arg(i + 1) + values.at(i);
    for (const QString &tab : std::as_const(tabs))
        lines << QStringLiteral("Tab=") + tab;
    if (!prmDisplaySettings.isEmpty())
        lines << QStringLiteral("DisplaySettings=") + prmDisplaySettings;
    return send(lines);
}

qint32 clsArchivonComm::fncCreateDossier(const QString &prmDossierId, const QString &prmDossierType,
                                         const QString &prmDossierValues, const QString &prmDossierTabs,
                                         const QString &prmTabToOpen, const QString &prmStatus,
                                         const QString &prmDisplaySettings)
{
    m_lastError.clear();
    return fncWriteDossierCommand(true, false, prmDossierId, prmDossierType, prmDossierValues, prmDossierTabs,
                                  prmTabToOpen, prmStatus, prmDisplaySettings);
}

qint32 clsArchivonComm::fncOpenOrCreateDossier(const QString &prmDossierId, const QString &prmDossierType,
                                               const QString &prmDossierValues, const QString &prmDossierTabs,
                                               const QString &prmTabToOpen, const QString &prmStatus,
                                               const QString &prmDisplaySettings)
{
    m_lastError.clear();
    return fncWriteDossierCommand(true, true, prmDossierId, prmDossierType, prmDossierValues, prmDossierTabs,
                                  prmTabToOpen, prmStatus, prmDisplaySettings);
}

qint32 clsArchivonComm::fncOpenDossier(const QString &prmDossierId, const QString &prmDossierType,
                                       const QString &prmTabToOpen)
{
    m_lastError.clear();
    return fncWriteDossierCommand(false, true, prmDossierId, prmDossierType, QString(), QString(), prmTabToOpen,
                                  QString(), QString());
}

qint32 clsArchivonComm::fncSearchDossier(const QString &prmDossierType)
{
    m_lastError.clear();
    return send({QStringLiteral("Command=SearchDossier"), QStringLiteral("Type=") + prmDossierType});
}

qint32 clsArchivonComm::fncStoreDocument(const QString &prmDocumentString)
{
    m_lastError.clear();
    QStringList documents;
    if (!listItems(prmDocumentString, documents))
        return fail(ARCHIVONCOMM_E_OVERFLOW, QStringLiteral("A list holds more than %1 items.").arg(kMostItems));
    QStringList lines{QStringLiteral("Command=StoreDocument")};
    for (const QString &document : std::as_const(documents)) {
        // The main program runs in a folder of its own: a path relative to
        // the caller's folder would name another file there.
        const bool relative = !document.isEmpty() && QDir::isRelativePath(document);
        lines << QStringLiteral("Document=") + (relative ? QFileInfo(document).absoluteFilePath() : document);
    }
    return send(lines);
}

qint32 clsArchivonComm::fncOpenPostBoxes()
{
    m_lastError.clear();
    return send({QStringLiteral("Command=OpenPostboxes")});
}

qint32 clsArchivonComm::fncOpenDocument(const QString &prmDocumentName, const QString &prmDossierId,
                                        const QString &prmDossierType, const QString &prmTabToStore,
                                        const QString &prmTabType)
{
    m_lastError.clear();
    const qint32 result = fncFindDocument(prmDocumentName, prmDossierId, prmDossierType, prmTabToStore, prmTabType, true);
    return result < 0 ? result : 0;
}

qint32 clsArchivonComm::fncFindDocument(const QString &prmDocumentName, const QString &prmDossierId,
                                        const QString &prmDossierType, const QString &prmTabToStore,
                                        const QString &prmTabType, bool prmOpen)
{
    m_lastError.clear();
    const DbConnection connection = openDatabase();
    if (connection.isNull())
        return ARCHIVONCOMM_E_NO_DATABASE;
    auto firstRow = [&connection](const QString &sql, const QVariantList &values) {
        return modData::fncOpenRecordset(sql, ado::adCmdText, connection, values);
    };

    qint32 typeId = 0;
    if (const qint32 why = fncTypeId(connection, prmDossierType, typeId))
        return why;
    RecordsetPtr rs;

    // The dossier by its key, a whole number or any other text, as every
    // road looks it up.
    qint32 refId = 0;
    if (DbError unread; DossierRecords(connection).findByKey(typeId, prmDossierId, refId, nullptr, &unread) != 0)
        return failDb(unread);
    if (refId == 0)
        return fail(ARCHIVONCOMM_NO_DOSSIER,
                    QStringLiteral("There is no dossier %1 of the type %2.").arg(prmDossierId, prmDossierType));

    rs = firstRow(QStringLiteral("select RefTabId from tblDossierRefTabs where DossierReferenceId = ? and TabType = ? "
                                 "and TabDescription = ?"),
                  {refId, prmTabType, prmTabToStore});
    if (!rs->isOpen())
        return failDb(rs->lastError());
    if (rs->Eof())
        return fail(ARCHIVONCOMM_NO_TAB,
                    QStringLiteral("The dossier has no tab %1 of the tab type %2.").arg(prmTabToStore, prmTabType));
    const qint32 refTabId = rs->Fields(0).Value().toInt();
    rs.reset();

    qint32 treeId = 0, topItemId = 0, missing = 0;
    DbError error;
    const qint32 found = DocumentTree::fncFindTree(connection, dossierwindow::fncTreeKey(prmDossierType, refTabId),
                                                   treeId, topItemId, &error, &missing);
    if (found == 1) {
        const qint32 code = missing == 1 ? ARCHIVONCOMM_NO_TREE_KEY
            : missing == 2               ? ARCHIVONCOMM_NO_TREE_RELATION
                                         : ARCHIVONCOMM_NO_TREE;
        return fail(code, QStringLiteral("The tab %1 holds no documents.").arg(prmTabToStore));
    }
    if (found != 0)
        return failDb(error);
    QList<DocumentTreeNode> items;
    if (DocumentTree::fncLoad(connection, topItemId, items, &error) != 0)
        return failDb(error);

    bool sent = false;
    const qint32 result = fncFindItemInTree(prmDocumentName, items, prmOpen, sent);
    if (prmOpen && !sent)
        return fail(ARCHIVONCOMM_NO_TYPE, QStringLiteral("The tab holds no document %1.").arg(prmDocumentName));
    return result;
}

qint32 clsArchivonComm::fncTypeId(const DbConnection &prmConnection, const QString &prmDossierType, qint32 &prmTypeId)
{
    const RecordsetPtr rs =
        modData::fncOpenRecordset(QStringLiteral("select TypeId from tblDossierTypes where DossierType = ?"),
                                  ado::adCmdText, prmConnection, {prmDossierType});
    if (!rs->isOpen())
        return failDb(rs->lastError());
    if (rs->Eof())
        return fail(ARCHIVONCOMM_NO_TYPE, QStringLiteral("There is no dossier type %1.").arg(prmDossierType));
    prmTypeId = rs->Fields(0).Value().toInt();
    return 0;
}

qint32 clsArchivonComm::fncFindItemInTree(const QString &prmDocumentName, const QList<DocumentTreeNode> &prmLevel,
                                          bool prmOpen, bool &prmSent)
{
    qint32 result = 0;
    for (const DocumentTreeNode &item : prmLevel) {
        if (item.isDocument()) {
            if (item.description != prmDocumentName)
                continue;
            if (!prmOpen)
                return item.itemId;
            // One document is opened, the first met, and the walk ends
            // with the hand-over's own result.
            prmSent = true;
            return send({QStringLiteral("Command=OpenDocument"), QStringLiteral("ItemId=") + QString::number(item.itemId)});
        }
        const qint32 below = fncFindItemInTree(prmDocumentName, item.children, prmOpen, prmSent);
        if (prmSent || below >= 1)
            return below;
        result = -1;
    }
    return result;
}

qint32 clsArchivonComm::fncStoreDocumentInDossier(const QString &prmDocumentString, const QString &prmDossierId,
                                                  const QString &prmDossierType, const QString &prmTabToStore,
                                                  const QString &prmTabType, const QString &prmFolderToStore,
                                                  const QString &prmDocumentNamesString, qint16 prmOverwrite)
{
    m_lastError.clear();
    QStringList sources, names;
    if (!listItems(prmDocumentString, sources) || !listItems(prmDocumentNamesString, names))
        return fail(ARCHIVONCOMM_E_OVERFLOW, QStringLiteral("A list holds more than %1 items.").arg(kMostItems));

    const DbConnection connection = openDatabase();
    if (connection.isNull())
        return ARCHIVONCOMM_E_NO_DATABASE;
    QString importPath;
    {
        clsSettings settings;
        settings.setDbConnection(connection);
        const bool exists = settings.GetSetting(QStringLiteral("DossierSettings"), QStringLiteral("ImportDocumentsPath"),
                                                importPath, true);
        const DbError error = settings.lastError();
        settings.CloseObject();
        if (!exists && error.isError())
            return failDb(error);
        // An empty or relative import path would put the files wherever
        // the caller happens to run.
        if (!exists || importPath.trimmed().isEmpty() || !QDir::isAbsolutePath(importPath))
            return fail(ARCHIVONCOMM_NO_IMPORT_PATH,
                        QStringLiteral("The setting DossierSettings/ImportDocumentsPath names no import folder."));
    }

    // The tab's folder names the dossier by its key alone, and a dossier
    // window of any type with that key and tab takes in what lies there:
    // a type that does not exist would send the files into another type's
    // dossier. A dossier that does not exist yet is another matter: its
    // files wait until it is made and opened.
    qint32 typeId = 0;
    if (const qint32 why = fncTypeId(connection, prmDossierType, typeId))
        return why;
    // A folder name the file system cannot hold would be cut, and the
    // files would wait where no dossier window looks.
    const QString queue = dossierwindow::fncQueueName(0, prmDossierId, prmTabType, prmTabToStore);
    if (isTooLongName(queue))
        return fail(ARCHIVONCOMM_E_ARGUMENT, QStringLiteral("The tab's folder name %1 (key, tab type and tab "
                                                            "description) is longer than %2 bytes.")
                                                 .arg(queue)
                                                 .arg(kMostNameBytes));

    // Every file is tried; the first failure is the answer.
    qint32 first = 0;
    QString firstWhy;
    for (qsizetype i = 0; i < sources.size(); ++i) {
        const qint32 result = storeOne(connection, importPath, sources.at(i), i < names.size() ? names.at(i) : QString(),
                                       prmDossierId, prmDossierType, prmTabToStore, prmTabType, prmFolderToStore,
                                       prmOverwrite);
        if (result != 0 && first == 0) {
            first = result;
            firstWhy = m_lastError;
        }
    }
    m_lastError = firstWhy;
    return first;
}

qint32 clsArchivonComm::storeOne(const DbConnection &connection, const QString &importFolder, const QString &source,
                                 const QString &name, const QString &dossierId, const QString &dossierType,
                                 const QString &tabToStore, const QString &tabType, const QString &folderToStore,
                                 qint16 overwrite)
{
    // A file over the office's limit would only be refused when a dossier
    // window takes it in: it is not delivered, and stays where it is.
    if (const qint64 size = QFileInfo(source).size(), most = DocumentSizeLimit::fncMostBytes(connection); size > most)
        return fail(ARCHIVONCOMM_E_TOO_LARGE,
                    QStringLiteral("%1 (%2) is larger than the office's limit of %3; it is not delivered.")
                        .arg(source, DocumentSizeLimit::fncSizeText(size), DocumentSizeLimit::fncSizeText(most)));
    const QString sourceName = source.section(QLatin1Char('/'), -1);
    // A name without a dot takes the source's extension: everything from
    // the source name's first dot.
    QString fileName = name;
    if (fileName.isEmpty())
        fileName = sourceName;
    else if (!fileName.contains(QLatin1Char('.')) && sourceName.contains(QLatin1Char('.')))
        fileName += sourceName.mid(sourceName.indexOf(QLatin1Char('.')));

    bool replace = false;
    qint32 storedId = 0;
    if (overwrite > 0) {
        const QString lookUp = (name.isEmpty() ? sourceName : name).section(QLatin1Char('.'), 0, 0);
        const qint32 found = fncFindDocument(lookUp, dossierId, dossierType, tabToStore, tabType, false);
        // Not found, or no way to the tab's documents: a new document.
        if (found < ARCHIVONCOMM_NO_TREE)
            return found;
        if (found > 0) {
            storedId = found;
            if (overwrite != 2) {
                replace = true;
            } else if (m_seams.prompts) {
                replace = m_seams.prompts->msgBox(
                              QStringLiteral("Dit document bestaat al in het dossier, wilt u dit overschrijven?"),
                              int(prompt::YesNo) | int(prompt::DefaultButton2),
                              QStringLiteral("Bevestigen overschrijven document"))
                    == prompt::Yes;
            } else {
                qCInfo(lcComm).noquote() << "Nobody to ask whether document" << found << "is to be replaced: not replaced.";
            }
        }
    }

    if (replace) {
        // The tree names its documents by their stable id.
        clsDocument document;
        document.setDbConnection(connection);
        document.setDocId(storedId);
        // A document that cannot be read has no stored file: it reads as
        // at its end.
        (void)document.SelectDocument();
        document.ReadRecord();
        const QString stored = document.Eof() ? QString()
                                              : ArchivonDocs::fncBuildDocumentFileName(document.DocId(), document.DocType(),
                                                                                       document.Folder(), connection,
                                                                                       document.DocumentPath());
        document.CloseObject();
        if (stored.isEmpty())
            return fail(ARCHIVONCOMM_E_FILE, QStringLiteral("The file of stored document %1 is not known.").arg(storedId));
        // The stored file keeps its name, and its name says its type: a
        // file of another type is stored as a new document instead.
        if (QFileInfo(stored).suffix().compare(QFileInfo(sourceName).suffix(), Qt::CaseInsensitive) == 0) {
            QString temporary;
            if (const DbError copied = FileHandling::copyBeside(source, stored, temporary); copied.isError())
                return fail(ARCHIVONCOMM_E_FILE, copied.description);
            // Whoever could read the stored document still can.
            ::chmod(QFile::encodeName(temporary).constData(), readWriteBitsOf(stored, 0644));
            if (const PlaceHook hook = placeHook.load())
                hook(temporary, stored);
            if (const DbError placed = FileHandling::placeFile(temporary, stored, true); placed.isError()) {
                // A copy that stays behind is hidden and swept later.
                (void)FileHandling::fncDeleteFile(temporary);
                return fail(ARCHIVONCOMM_E_FILE, placed.description);
            }
            return 0;
        }
        qCInfo(lcComm).noquote() << source << "is no" << QFileInfo(stored).suffix()
                                 << "file; it is stored as a new document, not over document" << storedId;
    }

    // Everything is named before anything is made, so that a command that
    // is refused leaves nothing behind. The tab's folder lies right inside
    // the import folder; the import folder itself must be there (it is a
    // shared folder, and a new one would hide that the share is missing).
    const QString tabFolder =
        FileHandling::safePathIn(importFolder, dossierwindow::fncQueueName(0, dossierId, tabType, tabToStore));
    if (tabFolder.isEmpty())
        return fail(ARCHIVONCOMM_E_ARGUMENT, QStringLiteral("The tab's folder cannot be named."));
    // A name the file system cannot hold would be cut, and the file
    // delivered where nobody asked (a sub-folder), or without its
    // extension (a file): the caller hears so instead.
    QStringList folders{tabFolder};
    for (const QString &level : folderToStore.split(QRegularExpression(QStringLiteral("[/\\\\]")), Qt::SkipEmptyParts)) {
        if (isTooLongName(level))
            return fail(ARCHIVONCOMM_E_ARGUMENT,
                        QStringLiteral("The folder name %1 is longer than %2 bytes.").arg(level).arg(kMostNameBytes));
        const QString folder = FileHandling::safePathIn(folders.last(), visibleName(level));
        if (folder.isEmpty())
            return fail(ARCHIVONCOMM_E_ARGUMENT,
                        QStringLiteral("%1 cannot be a folder of the import folder.").arg(folderToStore));
        folders << folder;
    }
    if (isTooLongName(fileName))
        return fail(ARCHIVONCOMM_E_ARGUMENT,
                    QStringLiteral("The file name %1 is longer than %2 bytes.").arg(fileName).arg(kMostNameBytes));
    const QString target = FileHandling::safePathIn(folders.last(), visibleName(fileName));
    if (target.isEmpty())
        return fail(ARCHIVONCOMM_E_ARGUMENT, QStringLiteral("%1 cannot be a file name.").arg(fileName));
    if (!QFileInfo(importFolder).isDir())
        return fail(ARCHIVONCOMM_E_FILE, FileHandling::errnoError(ENOENT, importFolder).description);

    // The folders this delivery made go again when it fails: only while
    // they are empty, so that what another delivery put there meanwhile
    // stays.
    QStringList made;
    QStringList levels;
    for (const QString &folder : std::as_const(folders)) {
        levels << QFileInfo(folder).fileName();
        if (!QFileInfo::exists(folder) && !QFileInfo(folder).isSymLink())
            made << folder;
    }
    const auto failed = [&](qint32 result, const QString &why) {
        for (auto folder = made.crbegin(); folder != made.crend(); ++folder)
            ::rmdir(QFile::encodeName(*folder).constData());
        return fail(result, why);
    };
    // Entered one level at a time and held open, never through a link: a
    // link in the import folder may lead anywhere, and nothing is made
    // below one. The copy is made and named in the folder held.
    int held = -1;
    if (const DbError entered = FileHandling::realFolderBelow(importFolder, levels.join(QLatin1Char('/')), true, &held);
        entered.isError()) {
        if (entered.number == ELOOP || entered.number == ENOTDIR)
            return failed(ARCHIVONCOMM_E_ARGUMENT,
                          QStringLiteral("%1 is a link or no folder; nothing is delivered through it.")
                              .arg(entered.description.section(QStringLiteral(": "), 0, -2)));
        return failed(ARCHIVONCOMM_E_FILE, entered.description);
    }
    const auto closeFolder = qScopeGuard([held] { ::close(held); });
    const QString &folder = folders.last();
    // Whoever may read the tab's folder may read the file, as one made
    // there.
    struct stat folderStat {};
    const int mode = ::fstat(held, &folderStat) == 0 ? int(folderStat.st_mode & 0666) : 0600;

    QString temporary;
    if (const DbError copied = FileHandling::copyToHiddenFileAt(source, held, folder, QString(), temporary, mode);
        copied.isError())
        return failed(ARCHIVONCOMM_E_FILE, copied.description);
    if (const PlaceHook hook = placeHook.load())
        hook(temporary, target);
    // Never over a file that waits there: two deliveries of one name keep
    // both, the later one numbered.
    DbError placed = FileHandling::placeFileAt(temporary, held, held, QFileInfo(target).fileName(), target, false);
    for (int number = 2; placed.number == EEXIST && number <= kMostNumberedNames; ++number) {
        const QString numbered = FileHandling::safePathIn(folder, numberedName(QFileInfo(target).fileName(), number));
        placed = numbered.isEmpty()
            ? FileHandling::errnoError(EINVAL, target)
            : FileHandling::placeFileAt(temporary, held, held, QFileInfo(numbered).fileName(), numbered, false);
    }
    if (placed.isError()) {
        // A copy that stays behind is hidden and swept later.
        ::unlinkat(held, QFile::encodeName(QFileInfo(temporary).fileName()).constData(), 0);
        FileHandling::releaseHiddenFile(temporary);
        // The name the caller gave, not the last numbered one tried.
        return failed(ARCHIVONCOMM_E_FILE, FileHandling::errnoError(placed.number, target).description);
    }
    return 0;
}

qint32 clsArchivonComm::fncExecuteQuery(const QString &prmQuery, const QString &prmOutputPath, const QString &prmDbPath)
{
    m_lastError.clear();
    DbConnection connection;
    if (prmDbPath.isEmpty()) {
        connection = openDatabase();
    } else {
        DbError why;
        connection = DatabaseLocation::openFile(prmDbPath, &why);
        // Kept for lastError(); the null connection ends the call below.
        if (connection.isNull())
            (void)fail(ARCHIVONCOMM_E_NO_DATABASE, why.description);
    }
    if (connection.isNull())
        return ARCHIVONCOMM_E_NO_DATABASE;

    // Whether the statement gives rows is the engine's answer, not a guess
    // from its words.
    const RecordsetPtr rs = Recordset::open(connection, prmQuery);
    if (!rs->isOpen()) {
        if (rs->lastError().isError())
            return failDb(rs->lastError());
        return qint32(std::clamp<qint64>(rs->RowsAffected(), 0, std::numeric_limits<qint32>::max()));
    }
    const qint32 count = rs->RecordCount();
    if (prmOutputPath.isEmpty())
        return count;

    // A plain file is written under a temporary name and renamed over the
    // report, so that a report is whole or the old one stays. Anything
    // else (the caller's standard output, a pipe, a device) is written in
    // place: renamed over, it would be replaced by a file.
    const QFileInfo place(prmOutputPath);
    const bool plain = !place.exists() || place.isFile();
    QSaveFile atomic(prmOutputPath);
    QFile inPlace(prmOutputPath);
    QFileDevice &report = plain ? static_cast<QFileDevice &>(atomic) : static_cast<QFileDevice &>(inPlace);
    if (!report.open(QIODevice::WriteOnly))
        return fail(ARCHIVONCOMM_E_FILE, QStringLiteral("%1: %2").arg(prmOutputPath, report.errorString()));
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
        QString line;
        for (int i = 0; i < rs->fieldCount(); ++i) {
            const QVariant value = rs->Fields(i).Value();
            line += value.isNull() ? QStringLiteral(" NULL")
                                   : QLatin1Char(' ') + SimpelFunc::fncTrimSpaces(reportText(value));
        }
        report.write(line.toUtf8() + "\r\n");
    }
    report.write(" \r\n" + QByteArray::number(count) + " records gevonden\r\n \r\n");
    const bool written = plain ? atomic.commit() : inPlace.flush() && inPlace.error() == QFileDevice::NoError;
    if (!written)
        return fail(ARCHIVONCOMM_E_FILE, QStringLiteral("%1: %2").arg(prmOutputPath, report.errorString()));
    return count;
}
