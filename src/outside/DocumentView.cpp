/*
 * Keeps the document tree of one tab open and lets the user add to it, open, mail, export and
 * check it: rows go through DocumentTree, files through lclStore, questions and messages through
 * the prompt service. OpenOrCreate sets the tree's ids and loads lclItems, the copy in memory that
 * look-ups, export, mail and the checklist read. fncRefresh reads that copy anew, so pointers into
 * it must not be kept across a refresh. Added files, new notes and the import folder all end in
 * storeOne. setContext has to give the connection before a tree is opened, and lclError carries a
 * failure from the helpers to the methods that report it.
 */
#include "DocumentView.h"

#include "BusyIndicator.h"
#include "DocumentRights.h"
#include "DocumentSizeLimit.h"
#include "DocumentStore.h"
#include "ErrorWording.h"
#include "FileNames.h"
#include "OutsideFile.h"
#include "OutsideFileRefusal.h"
#include "PromptService.h"
#include "clsSettings.h"
#include "clsTranslate.h"
#include "modCreateGuid.h"
#include "modData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>

#include <cerrno>
#include <cstring>
#include <memory>

Q_LOGGING_CATEGORY(lcDocumentView, "archivon.documentview")

namespace {

// A file's type is its extension, which becomes a folder and the stored
// file's extension: only a plain one will do.
const QString kUnknownType = QStringLiteral("dat");
// Compared without case in fncOpenItem, where a stored file of this type may name a dossier to
// open instead of going to the desktop's program.
const QString kShortcutType = QStringLiteral("edf");

// Takes 1 to 20 ASCII letters, digits, underscores or hyphens. isLetterOrNumber() alone would also
// take a letter such as é, so the code must be below 128 as well. "docx" passes; a type with a
// dot, a slash or a space does not.
bool isPlainType(const QString &type)
{
    if (type.isEmpty() || type.size() > 20)
        return false;
    for (const QChar c : type) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('_') && c != QLatin1Char('-'))
            return false;
    }
    return true;
}

// suffix() is what follows the last dot: "Report.PDF" gives "pdf" and "scan.tar.gz" gives "gz". A
// name without a dot, or with a suffix such as "a b", gives "dat".
QString typeOf(const QFileInfo &file)
{
    const QString suffix = file.suffix().toLower();
    return isPlainType(suffix) ? suffix : kUnknownType;
}

// completeBaseName() drops the last suffix only, so "offer.v2.pdf" becomes "offer.v2". A name such
// as ".pdf" has nothing before its dot; the whole file name then serves, so that the description
// is not empty.
QString descriptionOf(const QFileInfo &file)
{
    const QString base = file.completeBaseName().trimmed();
    return base.isEmpty() ? file.fileName() : base;
}

} // namespace

// The clock starts as the system's own. storeOne and the checklist take their dates from it, so
// setClock changes both.
DocumentView::DocumentView(PromptService &prmPrompts, QObject *parent)
    : QObject(parent)
    , lclPrompts(&prmPrompts)
    , lclClock([]() { return QDateTime::currentDateTime(); })
{
    // The watch is shared and may outlive this view. Qt drops the connection when the view is
    // destroyed, so the destructor has nothing to undo.
    connect(&DocumentTreeWatch::instance(), &DocumentTreeWatch::treeChanged, this, &DocumentView::treeChangedElsewhere);
}

DocumentView::~DocumentView() = default;

// An empty function brings the system's clock back, so lclClock can be called without testing it
// first.
void DocumentView::setClock(const std::function<QDateTime()> &clock)
{
    lclClock = clock ? clock : []() { return QDateTime::currentDateTime(); };
}

// The captions depend on the language, hence the signal. A tree that is open is not read again
// here under the new connection.
void DocumentView::setContext(const AppContext &prmContext)
{
    lclDbConnection = prmContext.connection;
    lclUserAuth = prmContext.userAuth;
    lclTranslate = prmContext.translate;
    Q_EMIT captionsChanged();
}

void DocumentView::setNameForInsert(const QString &prmNames)
{
    lclNameForInsert = prmNames;
    Q_EMIT captionsChanged();
}

void DocumentView::fncSkipLogon(const QString &prmCode)
{
    Q_UNUSED(prmCode)
}

// The names are separated by semicolons and read by position: 0 is proposed for a new folder, 1
// for a new note. A position that is missing or blank gives the fallback, so "Map" alone names
// folders and leaves notes as they were. The fallback is translated; a configured name is used as
// it stands.
QString DocumentView::insertName(int index, const QString &fallback) const
{
    const QStringList names = lclNameForInsert.split(QLatin1Char(';'));
    const QString name = names.value(index).trimmed();
    return name.isEmpty() ? translatedText(lclTranslate, fallback) : name;
}

// Uses the same positions as insertName. The result is stored as the item's type in its row, so
// the fallback must stay the same in every language and is not translated.
QString DocumentView::insertType(int index, const QString &fallback) const
{
    const QString type = lclTypeForInsert.split(QLatin1Char(';')).value(index).trimmed();
    return type.isEmpty() ? fallback : type;
}

// Shows the failure and hands its number back, so that a caller can report and return in one
// statement. An error that was never filled in is turned into adErrEngine, so that the caller does
// not answer success by accident.
qint32 DocumentView::failWith(const DbError &error, const QString &procedure)
{
    lclError = error.isError() ? error : DbError{ado::adErrEngine, error.description, {}};
    showFailure(procedure, lclError.description, lclError.number);
    return lclError.number;
}

// The rollback comes before the message: the message may wait for the user, and the unit of work
// would keep its locks all that time.
qint32 DocumentView::failWith(DbTransaction &unit, const DbError &error, const QString &procedure)
{
    unit.rollback();
    return failWith(error, procedure);
}

void DocumentView::showFailure(const QString &procedure, const QString &description, qint32 number) const
{
    showError(prompts(), procedure, description, number);
}

QString DocumentView::fncOpenFailureText(const clsTranslate *prmTranslate)
{
    return translatedText(prmTranslate,
                          QStringLiteral("De documenten van dit tabblad kunnen nu niet worden getoond: de database is "
                                         "bezig of niet bereikbaar. Kies het tabblad over enkele ogenblikken opnieuw."));
}

// Forgets the tree without touching its rows. The wanted checklist goes too, so setShowCheckList
// has to be called again once another tree is open.
void DocumentView::CloseObject()
{
    lclKey.clear();
    lclTitle.clear();
    lclTreeId = 0;
    lclTopItemId = 0;
    lclItems.clear();
    lclCheckLines.clear();
    lclShowCheckList.clear();
    Q_EMIT treeChanged();
}

void DocumentView::setId(qint32 prmId)
{
    // Only "no tree" can be asked for; a tree is opened by its key.
    if (prmId == 0 && lclTreeId != 0)
        CloseObject();
}

// Opens the tab's tree, with its rows made where they are missing. The ids go into locals first:
// the open tree is replaced on success, and on failure it is closed, so one tab's documents do not
// stay on show under another tab. A read that fails halfway is logged by loadItems and not passed
// on, so 0 means that the tree is open, not that every item was read.
qint32 DocumentView::OpenOrCreate(const QString &prmKey, const QString &prmTitle, const QString &prmSettingsKey,
                                  const QString &prmDocumentKey, const QString &prmExternalId)
{
    lclSettingsKey = prmSettingsKey;
    lclDocumentKey = prmDocumentKey;
    lclExternalId = prmExternalId;
    DbError error;
    qint32 treeId = 0;
    qint32 topItemId = 0;
    if (DocumentTree::fncOpenOrCreate(lclDbConnection, prmKey, prmTitle, treeId, topItemId, &error) != 0) {
        CloseObject();
        // Met on everyday roads (another program holds the database for a
        // while): the user reads what it means and what to do, the log
        // keeps the database's words.
        lclError = error.isError() ? error : DbError{ado::adErrEngine, error.description, {}};
        qCWarning(lcDocumentView).noquote() << "The document tree" << prmKey << "could not be opened:"
                                            << lclError.description << lclError.number;
        prompts().msgBox(fncOpenFailureText(lclTranslate), int(prompt::OkOnly) | int(prompt::Exclamation),
                         PromptService::applicationTitle());
        return lclError.number;
    }
    lclKey = prmKey;
    lclTitle = prmTitle;
    lclTreeId = treeId;
    lclTopItemId = topItemId;
    // Needs lclTopItemId, set just above, and comes before the signal so that whoever listens
    // finds the new tree's items.
    loadItems();
    Q_EMIT treeChanged();
    return 0;
}

// Fills lclItems with everything below the top item, or leaves it empty when no tree is open.
// Clearing destroys the old nodes, so pointers got earlier from findItem or fncCollectDocuments
// are dead after this call.
void DocumentView::loadItems()
{
    lclItems.clear();
    if (!isOpen())
        return;
    DbError error;
    if (DocumentTree::fncLoad(lclDbConnection, lclTopItemId, lclItems, &error) != 0)
        qCWarning(lcDocumentView).noquote() << "the tree" << lclKey << "was read in part:" << error.text();
}

// Searches the copy in memory, not the database: an item added since the last load is not found
// until fncRefresh has run. The pointer leads into lclItems.
const DocumentTreeNode *DocumentView::findItem(qint32 prmTreeItemId) const
{
    return DocumentTree::fncFindNode(lclItems, prmTreeItemId);
}

// The order matters: the checklist counts the documents in lclItems, so these are loaded first,
// and the signal goes last so that listeners see items and counts that belong together.
void DocumentView::fncRefresh()
{
    loadItems();
    refreshCheckList();
    Q_EMIT treeChanged();
}

// Asks the database instead of lclItems, so documents that another program has added since the
// last load count as well. Three documents give 1, none gives 0, and the -1 of a failed count
// gives 1.
qint32 DocumentView::ContainsDocuments()
{
    if (!isOpen())
        return 0;
    const qint32 count = DocumentTree::fncCountDocuments(lclDbConnection, lclKey);
    // When the database cannot tell, the tab counts as holding documents,
    // so that a question before deleting it is asked rather than skipped.
    return count != 0 ? 1 : 0;
}

// Gives the root folder of the store. When it answers anything but 0 it has already shown its
// message, which is why fncAddFilesInto and fncCheckDocumentQueue return the number without saying
// more.
qint32 DocumentView::storeRoot(QString &prmRoot)
{
    if (!lclStore)
        return failWith({ado::adErrIllegalOperation,
                          translatedText(lclTranslate, QStringLiteral("De documenten zijn nu niet bereikbaar. Sluit het "
                                                                      "venster en open het opnieuw.")),
                          {}},
                        QStringLiteral("AddFiles"));
    if (DbError error = lclStore->documentPath(lclDbConnection, prmRoot); error.isError()) {
        lclError = error;
        // The store says it in Dutch; the view in the user's language.
        prompts().msgBox(translatedText(lclTranslate, lclError.description), prompt::OkOnly,
                         PromptService::applicationTitle());
        return lclError.number;
    }
    // The first time the view uses a store: what a stopped program left in
    // it is finished first. What cannot be finished now waits for the next
    // time and blocks nothing.
    if (lclRecoveredRoot != prmRoot) {
        // Noted before the recovery runs, so that one that succeeds only in part is not repeated
        // by this view at each later storing while the root stays the same.
        lclRecoveredRoot = prmRoot;
        if (const qint32 why = lclStore->recoverStore(prmRoot, lclDbConnection))
            qCWarning(lcDocumentView).noquote() << "the store" << prmRoot << "was recovered in part:" << why;
    }
    return 0;
}

// Stores one file in three steps: a copy is staged under a new GUID, the document row and its tree
// item are committed, and the copy gets its final name. It shows no message. The answer is 0, a
// database error number or an errno; an errno may come without lclError being filled, so callers
// clear lclError beforehand and word the bare number themselves. prmReadFrom, when given, is where
// the bytes are read, while the type still follows from prmSource.
qint32 DocumentView::storeOne(const QString &prmSource, qint32 prmParentId, const QString &prmDescription,
                              const QString &prmRoot, const QString &prmItemType, qint32 *prmTreeItemId,
                              const QString &prmReadFrom)
{
    const QFileInfo source(prmSource);
    const QString readFrom = prmReadFrom.isEmpty() ? source.absoluteFilePath() : prmReadFrom;
    // With prmReadFrom the caller holds the file open already, and its name may lead elsewhere by
    // now, so the name is not tested.
    if (prmReadFrom.isEmpty() && (!source.isFile() || !source.isReadable()))
        return ENOENT;
    // The clock is read once, so that date and time cannot fall on different sides of midnight. 5
    // March 2024 at 09:07:03 gives 20240305 and 90703: as a number the time loses its leading
    // zero.
    const QDateTime now = lclClock();
    const qint32 insertDate = now.date().toString(QStringLiteral("yyyyMMdd")).toInt();
    const qint32 insertTime = now.time().toString(QStringLiteral("HHmmss")).toInt();
    // The same number goes into the document row, and fncFileOf rebuilds the folder's name from
    // that column. If the two differed, the file would not be found again.
    const QString folder = QString::number(insertDate);
    const QString type = typeOf(source);
    QString guid;
    if (modCreateGuid::fncCreateGuid(guid) != 0)
        return EIO;

    // The copy, the slow part, is done before the database is locked. It
    // waits under the GUID its row will carry, so that whatever stops this
    // program, the next one to use the store can tell what it belongs to.
    QString staged;
    DbError whyNot;
    if (const qint32 why = lclStore->stageDocument(readFrom, prmRoot, guid, type, staged, &whyNot)) {
        if (whyNot.isError())
            lclError = whyNot;
        return why;
    }

    // The rows are made and committed before the file takes its name: a
    // file never stands under a name whose row may yet be rolled back
    // (the file database would hand that number out again). This runs
    // outside any unit of the caller's, so the commit below is the real one.
    qint32 docId = 0;
    qint32 treeItemId = 0;
    {
        DbTransaction transaction(lclDbConnection);
        DbError error;
        bool stored = transaction.isActive();
        if (!stored)
            error = transaction.error();
        // Each step runs only when the one before it succeeded, so error keeps the first failure,
        // and no tree item is made without the docId it has to carry.
        stored = stored
            && DocumentTree::fncAddDocument(lclDbConnection, type, prmDescription, insertDate, insertTime,
                                            lclStore->userName(), docId, &error, guid)
                == 0
            && DocumentTree::fncAddItem(lclDbConnection, prmParentId, prmItemType, docId, prmDescription, treeItemId,
                                        &error)
                == 0;
        if (stored && !transaction.commit()) {
            stored = false;
            error = {ado::adErrEngine, QStringLiteral("The document could not be committed."), {}};
        }
        if (!stored) {
            lclError = error.isError() ? error : DbError{ado::adErrEngine, QStringLiteral("The document could not be stored."), {}};
            lclStore->removeFile(staged);
            return lclError.number;
        }
    }

    // A name the store refuses (a folder that cannot be made, a link in
    // its place) is this document's failure, said with the others.
    QString target;
    // The file's name is built from docId, which exists only once the row has been inserted. That
    // is why the rows have to come before the name.
    const DbError named = lclStore->documentFileName(docId, type, folder, lclDbConnection, prmRoot, target);
    // With a target, the store's answer to placing the file decides. Without one, the number of
    // the store's error counts, and an empty target that came without an error still counts as a
    // failure.
    const qint32 placed = !target.isEmpty() ? lclStore->placeDocument(staged, target)
                          : named.isError() ? named.number
                                            : EACCES;
    if (placed != 0) {
        lclError = named.isError() ? named : DbError{placed, QString::fromLocal8Bit(std::strerror(placed)), {}};
        // The document is taken back; should even that fail, the staged
        // copy stays with its row, and the next recovery puts it in place.
        DbError error;
        if (DocumentTree::fncRemoveUnplacedDocument(lclDbConnection, docId, treeItemId, &error) == 0)
            lclStore->removeFile(staged);
        else
            qCWarning(lcDocumentView).noquote() << "document" << docId << "waits in" << staged << ":" << error.text();
        return placed;
    }
    if (prmTreeItemId)
        *prmTreeItemId = treeItemId;
    return 0;
}

// Turns a folder's description into the TreeItemId to store under. An empty one means the top
// item, a known one is reused without regard to case, and a new one makes a folder right below the
// top: files added into "Invoices" and later into "invoices" share one folder. On failure
// prmParentId is 0 and the error waits in lclError for AddFiles to show.
qint32 DocumentView::fncTargetFolder(const QString &prmDescription, qint32 &prmParentId)
{
    prmParentId = lclTopItemId;
    const QString name = prmDescription.trimmed();
    if (name.isEmpty())
        return 0;
    if (const qint32 found = DocumentTree::fncFindFolder(lclDbConnection, lclTopItemId, name)) {
        prmParentId = found;
        return 0;
    }
    DbError error;
    if (DocumentTree::fncAddItem(lclDbConnection, lclTopItemId, insertType(0, DocumentTree::kFolderType), 0, name,
                                 prmParentId, &error)
        != 0) {
        prmParentId = 0;
        lclError = error;
        return error.number;
    }
    return 0;
}

// Finds or makes the folder and leaves the files to fncAddFilesInto, which treats them as coming
// from outside. The folder is made before the first file is looked at, so it stays even when no
// file can be stored. When there is no open tree or no folder, the whole of Data comes back in
// prmNotStored.
qint32 DocumentView::AddFiles(const QStringList &Data, const QString &IntoDescription, const QVariant &prmOmitted,
                              bool prmRenameDocs, QStringList *prmNotStored)
{
    Q_UNUSED(prmOmitted)
    if (prmNotStored)
        prmNotStored->clear();
    if (!isOpen()) {
        if (prmNotStored)
            *prmNotStored = Data;
        return failWith({ado::adErrIllegalOperation,
                         translatedText(lclTranslate, QStringLiteral("Er is geen tabblad geopend.")),
                         {}},
                        QStringLiteral("AddFiles"));
    }
    qint32 parentId = 0;
    if (const qint32 why = fncTargetFolder(IntoDescription, parentId)) {
        if (prmNotStored)
            *prmNotStored = Data;
        return failWith(lclError, QStringLiteral("AddFiles"));
    }
    return fncAddFilesInto(Data, parentId, prmRenameDocs, true, prmNotStored);
}

// Stores each file by itself: one that fails neither stops the others nor undoes those already
// stored. The answer is the number of the last failure, or 0 when there was none. Of three files
// whose second is over the limit, two are stored, the answer is EFBIG, and prmNotStored holds the
// second. A prmParentId of 0 means the top item.
qint32 DocumentView::fncAddFilesInto(const QStringList &prmFiles, qint32 prmParentId, bool prmRename,
                                     bool prmFromOutside, QStringList *prmNotStored)
{
    if (prmNotStored)
        prmNotStored->clear();
    if (prmFiles.isEmpty())
        return 0;
    // This answers 0 although nothing was stored; a caller that has to know looks in prmNotStored,
    // which then holds every file.
    if (!isOpen()) {
        if (prmNotStored)
            *prmNotStored = prmFiles;
        return 0;
    }
    if (prmParentId == 0)
        prmParentId = lclTopItemId;
    QString root;
    if (const qint32 why = storeRoot(root)) {
        if (prmNotStored)
            *prmNotStored = prmFiles;
        return why;
    }

    // The busy box names the document at hand, also while the user is
    // asked for its description: shown before it has a text, or before that
    // question, it would stand there empty.
    std::unique_ptr<BusyIndicator> busy;
    // A single file gets no box. The first call makes and shows it; later ones change the text and
    // redraw it, since the loop itself gives the event loop no turn between files.
    const auto showAtHand = [&](const QString &prmDescription) {
        if (prmFiles.size() < 2)
            return;
        if (!busy) {
            busy = BusyIndicator::create();
            busy->setCaption(translatedText(lclTranslate, QStringLiteral("Documenten opbergen")));
            busy->setText(prmDescription);
            busy->showBusy();
            return;
        }
        busy->setText(prmDescription);
        busy->refresh();
    };
    qint32 result = 0;
    qint32 stored = 0;
    QStringList failed;
    // Read once, so that one limit holds for the whole batch.
    const qint64 mostBytes = DocumentSizeLimit::fncMostBytes(lclDbConnection);
    for (const QString &file : prmFiles) {
        const QFileInfo info(file);
        // Another program's file is opened once, as a plain file, before
        // anyone is asked about it; the copy then reads that very file,
        // whatever happens to its name meanwhile.
        OutsideFile outside;
        // The object lives until the end of this turn of the loop, because storeOne reads through
        // its descriptor path and the file has to be open until then.
        if (prmFromOutside) {
            if (const qint32 why = outside.open(file, OutsideFile::Kind::Document)) {
                result = why;
                qCWarning(lcDocumentView).noquote() << "Not taken:" << outside.errorText();
                failed << QStringLiteral("%1: %2").arg(file, OutsideFileRefusal::fncReason(lclTranslate, outside));
                if (prmNotStored)
                    prmNotStored->append(file);
                continue;
            }
        }
        // A file over the office's limit is not copied; it stays where it is.
        if (const qint64 size = prmFromOutside ? outside.size() : info.size(); size > mostBytes) {
            // Reached when the size is above the limit; a file of exactly mostBytes is stored. An
            // outside file is measured as it was opened, so the size is that of the file the copy
            // reads.
            result = EFBIG;
            failed << DocumentSizeLimit::fncRefusal(lclTranslate, file, size, mostBytes);
            if (prmNotStored)
                prmNotStored->append(file);
            continue;
        }
        QString description = descriptionOf(info);
        showAtHand(description);
        if (prmRename) {
            bool accepted = false;
            const QString typed = prompts().inputBox(
                translatedText(lclTranslate, QStringLiteral("Omschrijving van het document:")),
                translatedText(lclTranslate, QStringLiteral("Document opbergen")), description, &accepted);
            // Cancelling the name keeps the file's own; nothing is left out.
            if (accepted && !typed.trimmed().isEmpty())
                description = typed.trimmed();
            showAtHand(description);
        }
        // storeOne may fail with a number alone. An error left by an earlier file would then be
        // shown as the reason for this one.
        lclError = {};
        const qint32 why = storeOne(file, prmParentId, description, root, DocumentTree::kDocumentType, nullptr,
                                    outside.descriptorPath());
        if (why == 0) {
            ++stored;
            continue;
        }
        result = why;
        // Without an error in lclError the number is taken as an errno. A negative one has no
        // system wording, so EIO takes its place.
        const QString reason = lclError.isError() ? lclError.description
                                                  : QString::fromLocal8Bit(std::strerror(why > 0 ? why : EIO));
        failed << ErrorWording::fncNamedText(lclTranslate, info.fileName(), reason,
                                             lclError.isError() ? lclError.number : (why > 0 ? why : EIO));
        if (prmNotStored)
            prmNotStored->append(file);
    }
    // Closed before the message below, so that the box does not stay up while the user reads what
    // went wrong.
    if (busy)
        busy->closeBusy();
    // One refresh and one signal serve the whole batch, and neither comes when nothing was stored.
    // They precede the message, so the documents that did get in are on show while the failures
    // are read.
    if (stored > 0) {
        fncRefresh();
        Q_EMIT EvChanged();
    }
    if (!failed.isEmpty()) {
        // The joined text replaces the error of the last file: one message covers everything that
        // was left out, and lclError keeps it afterwards.
        lclError = {result, failed.join(QLatin1Char('\n')), {}};
        showError(prompts(), QStringLiteral("AddFiles"),
                  translatedText(lclTranslate, QStringLiteral("Niet opgeborgen:")) + QLatin1Char('\n')
                      + lclError.description,
                  result);
    }
    return result;
}

// Writes the text as UTF-8 to a draft file and stores that like any other, so a note is a document
// of type "txt" under its own item type. The draft goes whether or not storing worked, since
// storeOne makes its own copy.
qint32 DocumentView::storeText(const QString &prmText, qint32 prmParentId, const QString &prmDescription,
                               const QString &prmItemType, qint32 &prmTreeItemId)
{
    prmTreeItemId = 0;
    QString root;
    if (const qint32 why = storeRoot(root))
        return why;
    const QString folder = lclStore->temporaryFolder();
    if (folder.isEmpty())
        return EACCES;
    // The name is put straight behind folder, so the path from temporaryFolder has to end in a
    // separator for the draft to lie inside it.
    QFile draft(folder + QStringLiteral("note-%1.txt").arg(QDateTime::currentMSecsSinceEpoch()));
    // NewOnly refuses a name that exists: of two drafts begun in the same millisecond the second
    // answers EEXIST instead of overwriting the first.
    if (!draft.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return EEXIST;
    draft.write(prmText.toUtf8());
    draft.close();
    const qint32 why = storeOne(draft.fileName(), prmParentId, prmDescription, root, prmItemType, &prmTreeItemId);
    draft.remove();
    return why;
}

// An empty answer means stop. It stands for Cancel as well as for a name that was cleared or holds
// only spaces, so callers need one test.
QString DocumentView::askName(int prmIndex, const QString &prmFallback, const QString &prmPrompt) const
{
    const QString proposed = insertName(prmIndex, prmFallback);
    bool accepted = false;
    const QString name =
        prompts().inputBox(translatedText(lclTranslate, prmPrompt), proposed, proposed, &accepted).trimmed();
    return accepted ? name : QString();
}

// The right is checked before the question, so that nobody types a name in vain. Without an open
// tree neither is asked: the empty name leads to the same 1 as a cancelled question. A prmParentId
// of 0 puts the folder below the top item.
qint32 DocumentView::fncNewFolder(qint32 prmParentId)
{
    if (isOpen() && !fncHasRight(DocumentRights::kCreateFolders))
        return refused(DocumentRights::kCreateFolders);
    const QString name = isOpen() ? askName(0, QStringLiteral("Nieuwe map"), QStringLiteral("Naam van de map:")) : QString();
    if (name.isEmpty())
        return 1;
    const QString type = insertType(0, DocumentTree::kFolderType);
    qint32 treeItemId = 0;
    DbError error;
    if (DocumentTree::fncAddItem(lclDbConnection, prmParentId ? prmParentId : lclTopItemId, type, 0, name, treeItemId,
                                 &error)
        != 0)
        return failWith(error, QStringLiteral("fncNewFolder"));
    // Refreshed before the signal, so that the new item is already in lclItems when a listener
    // reacts to its id.
    fncRefresh();
    Q_EMIT EvItemChanged(lclTreeId, treeItemId, type, name);
    return 0;
}

// Follows the steps of fncNewFolder, but a note is a file as well as a row: an empty text is
// stored as its document, so the store has to be within reach.
qint32 DocumentView::fncNewNote(qint32 prmParentId)
{
    if (isOpen() && !fncHasRight(DocumentRights::kEditDossiers))
        return refused(DocumentRights::kEditDossiers);
    const QString name =
        isOpen() ? askName(1, QStringLiteral("Nieuwe notitie"), QStringLiteral("Naam van de notitie:")) : QString();
    if (name.isEmpty())
        return 1;
    const QString type = insertType(1, DocumentTree::kNoteType);
    qint32 treeItemId = 0;
    // storeText may answer a bare number. Clearing the error first makes the general wording below
    // appear then, not the reason of some earlier failure.
    lclError = {};
    if (const qint32 why = storeText(QString(), prmParentId ? prmParentId : lclTopItemId, name, type, treeItemId))
        return failWith(lclError.isError() ? lclError
                                           : DbError{why,
                                                     translatedText(lclTranslate,
                                                                    QStringLiteral("De notitie kon niet worden gemaakt. "
                                                                                   "Controleer of de documentenmap "
                                                                                   "bereikbaar is en probeer het "
                                                                                   "opnieuw.")),
                                                     {}},
                        QStringLiteral("fncNewNote"));
    fncRefresh();
    Q_EMIT EvItemChanged(lclTreeId, treeItemId, type, name);
    // A note is for writing in: it opens in the desktop's editor at once.
    fncOpenItem(treeItemId);
    // The note exists whatever came of opening it, so the answer of fncOpenItem is not passed on.
    return 0;
}

// The path is worked out from the row each time: an item with docId 812, type "pdf" and insertDate
// 20240305 is asked for as 812, "pdf" and "20240305". It is empty for a folder, for an item whose
// document row is gone and when there is no store. A path does not prove that the file exists;
// fncOpenItem and fncCopiesForMail test that themselves.
QString DocumentView::fncFileOf(const DocumentTreeNode &prmItem)
{
    if (!lclStore || !prmItem.isDocument() || prmItem.docId == 0)
        return {};
    return storeFileName(prmItem.docId, prmItem.docType, QString::number(prmItem.insertDate), QString());
}

// Needs a store, which both callers test for first. fncFileOf passes an empty prmRoot for the
// document's own place, ExportFiles its folder for the name that the copy takes there. A refusal
// is shown here, so callers have only an empty name to deal with.
QString DocumentView::storeFileName(qint32 prmDocId, const QString &prmType, const QString &prmFolder,
                                    const QString &prmRoot)
{
    QString name;
    if (const DbError error = lclStore->documentFileName(prmDocId, prmType, prmFolder, lclDbConnection, prmRoot, name);
        error.isError())
        prompts().msgBox(error.description, prompt::OkOnly, PromptService::applicationTitle());
    return name;
}

// The values fill the $%$ marks in order: for the description "Offer" and the file "812.pdf", the
// text speaks of the type .pdf first and then of "Offer". A file without a suffix gets the shorter
// sentence.
QString DocumentView::notOpenedText(const clsTranslate *prmTranslate, const QString &prmDescription,
                                   const QString &prmFile)
{
    const QString suffix = QFileInfo(prmFile).suffix();
    if (suffix.isEmpty())
        return translatedText(prmTranslate, QStringLiteral("Er is geen programma gevonden om \"$%$\" te openen."),
                              {prmDescription});
    return translatedText(prmTranslate,
                          QStringLiteral("Er is geen programma dat bestanden van het type .$%$ opent; \"$%$\" is niet "
                                         "geopend."),
                          {suffix, prmDescription});
}

// Hands the item's file to the desktop, or asks for a dossier through EvOpenDossier when it is a
// shortcut. An unknown id or a folder answers 1 without a message. 0 does not yet mean that a
// program took the file; when none does, the callback says so later.
qint32 DocumentView::fncOpenItem(qint32 prmTreeItemId)
{
    const DocumentTreeNode *item = findItem(prmTreeItemId);
    if (!item || !item->isDocument())
        return 1;
    const QString file = fncFileOf(*item);
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return failWith(
            {ENOENT,
             translatedText(lclTranslate, QStringLiteral("Het bestand van $%$ is niet gevonden."), {item->description}),
             {}},
            QStringLiteral("fncOpenItem"));
    if (item->docType.compare(kShortcutType, Qt::CaseInsensitive) == 0) {
        // A dossier shortcut stored in the tab: "Param=type;id".
        QFile shortcut(file);
        // A shortcut that cannot be read, or that lacks the command or the two parts, falls
        // through to the desktop's opener like any other file.
        if (shortcut.open(QIODevice::ReadOnly | QIODevice::Text)) {
            QString command;
            QString param;
            while (!shortcut.atEnd()) {
                // At most 4096 bytes are read at a time, so a file without line ends does not come
                // into memory in one piece; a longer line is treated as several.
                const QString line = QString::fromUtf8(shortcut.readLine(4096)).trimmed();
                const qsizetype equals = line.indexOf(QLatin1Char('='));
                // A line without "=" or with nothing before it is passed over. Keys are matched
                // without case, and a later line with the same key replaces an earlier one.
                if (equals <= 0)
                    continue;
                const QString key = line.left(equals).trimmed().toLower();
                if (key == QLatin1String("command"))
                    command = line.mid(equals + 1).trimmed().toLower();
                else if (key == QLatin1String("param"))
                    param = line.mid(equals + 1).trimmed();
            }
            // The file gives the type before the id, the signal takes the id first: with
            // "Command=OpenDossier" and "Param=Client;4711" it carries "4711" and then "Client".
            const QStringList parts = param.split(QLatin1Char(';'));
            if (command == QLatin1String("opendossier") && parts.size() >= 2) {
                Q_EMIT EvOpenDossier(parts.at(1).trimmed(), parts.at(0).trimmed());
                return 0;
            }
        }
    }
    // The desktop's opener answers after it has looked for a program for
    // the type: a type that none opens is said then, by a view that is
    // still there.
    const QString notOpened = notOpenedText(lclTranslate, item->description, file);
    // The text is made beforehand and captured by value, because item points into lclItems, which
    // a refresh may have replaced by the time the callback runs.
    auto tell = [view = QPointer<DocumentView>(this), notOpened] {
        if (view)
            view->prompts().msgBox(notOpened, int(prompt::OkOnly) | int(prompt::Exclamation),
                                   PromptService::applicationTitle());
    };
    if (const qint32 why = lclStore->openFile(file, tell))
        return failWith({why,
                         translatedText(lclTranslate, QStringLiteral("Er is geen programma gevonden om $%$ te openen."),
                                        {item->description}),
                         {}},
                        QStringLiteral("fncOpenItem"));
    return 0;
}

// Copies the chosen documents into a new folder under names made from their descriptions, for a
// mail to attach. Folders and unknown ids among the ids are skipped silently, so 0 may come with
// an empty prmCopies. After success the copies stay where they are for the caller to use.
qint32 DocumentView::fncCopiesForMail(const QList<qint32> &prmTreeItemIds, QStringList &prmCopies)
{
    prmCopies.clear();
    if (!lclStore)
        return failWith({ado::adErrIllegalOperation,
                          translatedText(lclTranslate, QStringLiteral("De documenten zijn nu niet bereikbaar. Sluit het "
                                                                      "venster en open het opnieuw.")),
                          {}},
                        QStringLiteral("fncCopiesForMail"));
    const QString temporary = lclStore->temporaryFolder();
    if (temporary.isEmpty())
        return failWith({EACCES,
                          translatedText(lclTranslate, QStringLiteral("De tijdelijke map kan niet worden gebruikt. Er "
                                                                      "is niets gemaild; meld het aan uw beheerder.")),
                          {}},
                        QStringLiteral("fncCopiesForMail"));
    QString folder;
    // When another program has taken the name, the next attempt carries another number. After 100
    // attempts the loop gives up, as it must when the folder cannot be written to at all.
    for (int attempt = 0; attempt < 100 && folder.isEmpty(); ++attempt) {
        const QString candidate = temporary + QStringLiteral("mail-%1-%2").arg(QDateTime::currentMSecsSinceEpoch()).arg(attempt);
        // mkdir fails on a name that exists: the folder is new and ours.
        if (QDir().mkdir(candidate))
            folder = candidate;
    }
    if (folder.isEmpty())
        return failWith({EEXIST,
                          translatedText(lclTranslate,
                                         QStringLiteral("In de tijdelijke map '$%$' kon geen map voor de mail worden "
                                                        "gemaakt. Er is niets gemaild; probeer het opnieuw."),
                                         {temporary}),
                          {}},
                        QStringLiteral("fncCopiesForMail"));
    // A mail without one of the documents picked is not what the user
    // asked for: the first that cannot be attached stops it, and the
    // copies made so far go.
    auto stop = [&](const QString &description, qint32 why) {
        for (const QString &copy : std::as_const(prmCopies))
            lclStore->removeFile(copy);
        prmCopies.clear();
        // rmdir removes an empty folder only, so the copies have to be gone before it is called.
        QDir().rmdir(folder);
        return failWith(
            {why, translatedText(lclTranslate, QStringLiteral("Niet gemaild:")) + QLatin1Char('\n') + description, {}},
            QStringLiteral("fncCopiesForMail"));
    };
    for (const qint32 id : prmTreeItemIds) {
        const DocumentTreeNode *item = findItem(id);
        if (!item || !item->isDocument())
            continue;
        const QString source = fncFileOf(*item);
        QString description = item->description.isEmpty() ? QString::number(item->docId) : item->description;
        // Room for " (99)" when the name is taken: the file system takes
        // 255 bytes, and a description may well be longer.
        description = FileNames::fncFit(description, FileNames::kMostNameBytes - 8 - item->docType.toUtf8().size());
        QString target = lclStore->safePathIn(folder, description + QLatin1Char('.') + item->docType);
        // Two documents "Offer" of type pdf become "Offer.pdf" and "Offer (2).pdf". The numbers
        // end at 99 because the room kept above is meant for two digits: of its 8 bytes " (99)"
        // takes 5 and the dot 1, while the type's bytes are taken off separately.
        for (int n = 2; !target.isEmpty() && QFileInfo::exists(target) && n < 100; ++n)
            target = lclStore->safePathIn(folder, QStringLiteral("%1 (%2).%3").arg(description).arg(n).arg(item->docType));
        // Either the store gave no path for the name or the numbers up to 99 are taken; the mail
        // stops here so that no earlier copy is overwritten.
        if (target.isEmpty() || QFileInfo::exists(target))
            return stop(item->description, EEXIST);
        if (source.isEmpty() || !QFileInfo(source).isFile())
            return stop(translatedText(lclTranslate, QStringLiteral("Het bestand van $%$ is niet gevonden."),
                                       {item->description}),
                        ENOENT);
        if (const qint32 why = lclStore->copyFile(source, target))
            return stop(QStringLiteral("%1: %2").arg(item->description, QString::fromLocal8Bit(std::strerror(why))), why);
        prmCopies << target;
    }
    return 0;
}

// Copies the documents as last loaded, under the names storeFileName builds and not under their
// descriptions. Unlike the copies for a mail, a failure does not stop the rest: the number of the
// last one is the answer, and the other copies stay. Without an open tree there is nothing to
// export, which is 0; an empty folder name or a missing store is an error.
qint32 DocumentView::ExportFiles(const QString &prmFolder)
{
    if (!lclStore || !isOpen() || prmFolder.trimmed().isEmpty())
        return isOpen() ? ado::adErrIllegalOperation : 0;
    QList<const DocumentTreeNode *> documents;
    DocumentTree::fncCollectDocuments(lclItems, documents);
    qint32 result = 0;
    for (const DocumentTreeNode *item : std::as_const(documents)) {
        const QString source = fncFileOf(*item);
        const QString target = storeFileName(item->docId, item->docType, QString::number(item->insertDate), prmFolder);
        if (source.isEmpty() || target.isEmpty()) {
            result = ENOENT;
            continue;
        }
        if (const qint32 why = lclStore->copyFile(source, target))
            result = why;
    }
    return result;
}

// Takes in what lies in the queue's folder inside the import folder: files become documents,
// subfolders become folders of the tree, and a file is deleted there once it is stored. No open
// tree, no store, no absolute import path or no such queue folder is an ordinary case and answers
// 0 without a message.
qint32 DocumentView::fncCheckDocumentQueue(const QString &prmQueueName)
{
    if (!isOpen() || !lclStore)
        return 0;
    clsSettings settings;
    settings.setDbConnection(lclDbConnection);
    QString importPath;
    if (!settings.GetSetting(QStringLiteral("DossierSettings"), QStringLiteral("ImportDocumentsPath"), importPath, true)
        || importPath.trimmed().isEmpty() || !QDir::isAbsolutePath(importPath))
        return 0;
    // The folder's name comes from dossier data: made safe, it stays one
    // folder right inside the import folder, and only what lies inside
    // that folder is taken.
    const QString queue = lclStore->safePathIn(importPath, prmQueueName);
    const QFileInfo queueInfo(queue);
    // isDir() is also true for a link that leads to a folder, so a link is tested for by itself.
    if (queue.isEmpty() || !queueInfo.isDir() || queueInfo.isSymLink() || !lclStore->isInsideFolder(queue, importPath))
        return 0;
    // Asked for only once there is a queue folder, so that a tab without one brings up no message
    // about the store.
    QString root;
    if (const qint32 why = storeRoot(root))
        return why;
    qint32 taken = 0;
    const qint32 result = takeInFolder(queue, lclTopItemId, root, taken);
    // taken counts the documents stored at every depth, so what came in is shown and announced
    // even when other files failed.
    if (taken > 0) {
        fncRefresh();
        Q_EMIT EvItemsChanged(lclTreeId, lclTopItemId, taken, DocumentTree::kDocumentType, prmQueueName);
    }
    if (result != 0)
        showError(prompts(), QStringLiteral("fncCheckDocumentQueue"), lclError.description, result);
    return result;
}

// Walks one folder, files by name first and subfolders last, and calls itself for each subfolder
// with the tree folder of that name, which is made when missing. A failure is kept in result and
// the walk goes on. prmTaken is added to and not reset: a queue with "a.pdf" and "Scans/b.pdf"
// ends at 2.
qint32 DocumentView::takeInFolder(const QString &prmFolder, qint32 prmParentId, const QString &prmRoot,
                                  qint32 &prmTaken)
{
    qint32 result = 0;
    // Hidden names are copies still being written; links may lead anywhere.
    const QFileInfoList entries =
        QDir(prmFolder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                                      QDir::Name | QDir::DirsLast);
    for (const QFileInfo &entry : entries) {
        if (entry.isSymLink() || !lclStore->isInsideFolder(entry.absoluteFilePath(), prmFolder))
            continue;
        if (entry.isDir()) {
            qint32 folderId = DocumentTree::fncFindFolder(lclDbConnection, prmParentId, entry.fileName());
            DbError error;
            if (folderId == 0
                && DocumentTree::fncAddItem(lclDbConnection, prmParentId, insertType(0, DocumentTree::kFolderType), 0,
                                            entry.fileName(), folderId, &error)
                    != 0) {
                lclError = error;
                result = error.number;
                continue;
            }
            if (const qint32 why = takeInFolder(entry.absoluteFilePath(), folderId, prmRoot, prmTaken))
                result = why;
            // rmdir leaves a folder that is not empty, so one that still holds a failed file, a
            // hidden name or a link stays for the next check.
            QDir().rmdir(entry.absoluteFilePath());
            continue;
        }
        lclError = {};
        const qint32 why = storeOne(entry.absoluteFilePath(), prmParentId, descriptionOf(entry), prmRoot);
        if (why != 0) {
            // A bare errno gets the file's name and the system's wording, since the number alone
            // would not tell which file was meant.
            if (!lclError.isError())
                lclError = {why, QStringLiteral("%1: %2").arg(entry.fileName(), QString::fromLocal8Bit(std::strerror(why > 0 ? why : EIO))), {}};
            result = why;
            continue;
        }
        ++prmTaken;
        // The original goes only after the rows are committed and the copy is in place. A program
        // stopped between the two leaves the file in the queue, where the next check stores it a
        // second time; the other order could lose it.
        lclStore->removeFile(entry.absoluteFilePath());
    }
    return result;
}

// A text with fewer than three TAB-separated parts empties the list and so turns the checklist
// off.
void DocumentView::setShowCheckList(const QString &prmCheckList)
{
    lclShowCheckList = prmCheckList;
    refreshCheckList();
    Q_EMIT treeChanged();
}

// Sets the documents a tab should hold against those in lclItems. The wanted fields come from
// tblCheckListFields, the counts are made here, and the result goes into lclCheckLines and into
// the tab's rows in tblCheckListRefFields. The lines are cleared at the start, so each early
// return leaves an empty list.
void DocumentView::refreshCheckList()
{
    lclCheckLines.clear();
    const QStringList parts = lclShowCheckList.split(QLatin1Char('\t'));
    if (!isOpen() || parts.size() < 3)
        return;
    const QString tabType = parts.at(0).trimmed();
    const qint32 tabId = parts.at(1).trimmed().toInt();
    // The parts "Invoices", "12" and "Client" give the tab id 12 and the key "Client^Invoices",
    // which is looked up in the TabType column.
    const QString key = parts.at(2).trimmed() + QLatin1Char('^') + tabType;
    // toInt() gives 0 for text that is not a number, so a broken id ends here and no rows are made
    // for a tab 0.
    if (tabId <= 0)
        return;

    struct Line {
        qint32 order;
        QString description;
        QString type;
        qint32 needed;
        QString toCheck;
    };
    // The definition is read into memory in full before the lock is taken, so that the lock does
    // not cover this query. When the recordset does not open, the list stays empty and nothing is
    // written.
    QList<Line> lines;
    const RecordsetPtr definition = modData::fncOpenRecordset(
        QStringLiteral("select intOrder, FieldDescription, FieldType, NumberToRecieve, DescriptionsToCheck "
                       "from tblCheckListFields where TabType = ? order by intOrder"),
        ado::adCmdText, lclDbConnection, {key});
    for (; definition->isOpen() && !definition->Eof(); definition->MoveNext()) {
        lines.append({definition->Fields(0).Value().toInt(), definition->Fields(1).Value().toString().trimmed(),
                      definition->Fields(2).Value().toString().trimmed(), definition->Fields(3).Value().toInt(),
                      definition->Fields(4).Value().toString().trimmed()});
    }
    if (lines.isEmpty())
        return;

    QList<const DocumentTreeNode *> documents;
    DocumentTree::fncCollectDocuments(lclItems, documents);
    auto present = [&](const Line &line) {
        return DocumentTree::fncCheckListCount(documents, line.description, line.toCheck);
    };

    // The tab's rows are made once, however many programs show the tab.
    const DocumentTree::WorkLock lock(lclDbConnection, QStringLiteral("archivon-checklist-"));
    // Declared after the lock and so destroyed before it: the unit of work has ended by the time
    // the lock is let go, and the next program to get the lock finds the rows committed here.
    DbTransaction transaction(lclDbConnection);
    const QDateTime now = lclClock();
    const QString user = lclStore ? lclStore->userName() : QString();
    for (const Line &line : std::as_const(lines)) {
        const qint32 count = present(line);
        // Looked for under the lock, so that two programs cannot both find the row missing and
        // both add it. Without the lock an existing row is still updated, but none is added.
        // Should a description have several rows, the one with the lowest Id is used.
        const RecordsetPtr row = modData::fncOpenRecordset(
            QStringLiteral("select Id, IsNeeded, IsPresent from tblCheckListRefFields where TabRefId = ? "
                           "and FieldDescription = ? order by Id"),
            ado::adCmdText, lclDbConnection, {tabId, line.description});
        qint32 needed = line.needed;
        // The list shows the counts made here either way: a row the
        // database refuses (which the log says) is made again the next time
        // the tab is shown, and one without a GUID is not made at all.
        if (lock.isHeld() && row->isOpen() && row->Eof()) {
            (void)DocumentTree::fncAddCheckListRow(lclDbConnection, tabId, line.order, line.description, line.type,
                                                   line.needed, count, now, user, line.toCheck);
        } else if (row->isOpen() && !row->Eof()) {
            // The row follows the checklist as it is now: a number changed
            // since the row was made counts from here on. best effort: a
            // refused update (the log says why) is tried again the next time.
            if (row->Fields(1).Value().toInt() != needed || row->Fields(2).Value().toInt() != count)
                (void)dbExecute(
                    lclDbConnection,
                    QStringLiteral("update tblCheckListRefFields set IsNeeded = ?, IsPresent = ?, CheckDate = ?, "
                                   "Checkuser = ? where Id = ?"),
                    {needed, count, now.toString(QStringLiteral("dd-MM-yyyy HH:mm")), user.left(50),
                     row->Fields(0).Value()});
        }
        lclCheckLines.append({line.description, needed, count});
    }
    // The outcome is not examined: lclCheckLines already has the counts, and the next refresh
    // compares the rows again and writes what still differs.
    transaction.commit();
}
