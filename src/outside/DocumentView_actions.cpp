// The user's actions on the documents of the shown tab: insert files,
// delete, rename, properties, cut, copy and paste (also between tabs and
// dossiers), show in a window of its own, print and mail. The face offers
// them in its menu and on its keys; everything it needs to decide lives
// here, so that a test drives it without a window.
#include "DocumentView.h"

#include "DocumentRights.h"
#include "DocumentStore.h"
#include "ErrorWording.h"
#include "PromptService.h"
#include "clsSettings.h"
#include "clsTranslate.h"
#include "modData.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace {

const QString kInsertFiles = QStringLiteral("Invoegen bestanden");

// The items of prmItems, folders' contents included, in tree order.
void collectBelow(const DocumentTreeNode &prmItem, QList<const DocumentTreeNode *> &prmDocuments)
{
    // A document ends the descent, so children under a document node are not visited. A folder
    // itself is not listed, only the documents found below it.
    if (prmItem.isDocument()) {
        // The list holds pointers into the caller's tree, so it may be used only as long as those
        // nodes exist.
        prmDocuments << &prmItem;
        return;
    }
    for (const DocumentTreeNode &child : prmItem.children)
        collectBelow(child, prmDocuments);
}

// Counts the item itself when it is a document, and everything below it. A folder with two
// documents and a subfolder holding one gives 0 + 2 + 1 = 3; an empty folder gives 0.
qint32 documentsIn(const DocumentTreeNode &prmItem)
{
    qint32 count = prmItem.isDocument() ? 1 : 0;
    for (const DocumentTreeNode &child : prmItem.children)
        count += documentsIn(child);
    return count;
}

} // namespace

// The one watch that all views in the process share, made on the first call. A view that changed a
// tree emits treeChanged on it with the top item and itself as the sender.
DocumentTreeWatch &DocumentTreeWatch::instance()
{
    static DocumentTreeWatch watch;
    return watch;
}

// Replaces the check and announces it even when the new one answers the same, because what
// fncOffer allows may differ from now on. An empty prmCheck lifts all limits.
void DocumentView::setRightCheck(RightCheck prmCheck)
{
    lclRightCheck = std::move(prmCheck);
    Q_EMIT captionsChanged();
}

// Without a check every right counts as held, so a host that wants limits must call setRightCheck
// before it offers any action.
bool DocumentView::fncHasRight(const QString &prmRight) const
{
    return !lclRightCheck || lclRightCheck(prmRight);
}

// Records the refusal in lclError and hands back kRefused, so that an action can do both in its
// return statement. No message is shown from here.
qint32 DocumentView::refused(const QString &prmRight)
{
    lclError = {kRefused, QStringLiteral("The user does not hold the right %1.").arg(prmRight), {}};
    return kRefused;
}

void DocumentView::treeChangedElsewhere(qint32 prmTopItemId, const DocumentView *prmBy)
{
    // The view that made the change has already refreshed itself, and a change under another top
    // item does not touch this tree.
    if (prmBy == this || !isOpen() || prmTopItemId != lclTopItemId)
        return;
    fncRefresh();
    // Only EvChanged is emitted here. Emitting treeChanged as well would make two views on the
    // same dossier keep answering each other without end.
    Q_EMIT EvChanged();
}

// Reduces a selection to the items an action must handle, in the order given: unknown ids,
// duplicates and items below a chosen folder drop out. With 11 and 12 inside folder 10, the
// selection 11, 10, 12, 10, 20 becomes 10, 20. Without this a folder's contents would be deleted,
// moved or copied twice.
QList<qint32> DocumentView::outermost(const QList<qint32> &prmTreeItemIds) const
{
    QList<qint32> chosen;
    for (const qint32 id : prmTreeItemIds) {
        const DocumentTreeNode *item = findItem(id);
        if (!item || chosen.contains(id))
            continue;
        // An item whose folder is chosen as well goes with the folder.
        bool inChosenFolder = false;
        // Climbs from the item towards the top and stops at the first chosen folder, at the tab's
        // top item or at 0. A parent that the tree does not know also ends the climb.
        for (qint32 parent = item->parentId; parent != 0 && parent != lclTopItemId && !inChosenFolder;) {
            // Compares with the whole selection and not with chosen, so that a folder listed after
            // its contents counts too.
            inChosenFolder = prmTreeItemIds.contains(parent);
            const DocumentTreeNode *folder = findItem(parent);
            parent = folder ? folder->parentId : 0;
        }
        if (!inChosenFolder)
            chosen << id;
    }
    return chosen;
}

// Works out which actions the face may enable for this selection. The actions check open state and
// rights again themselves, so a change in a condition here usually needs the same change there.
DocumentView::Offer DocumentView::fncOffer(const QList<qint32> &prmSelected, bool prmClipWaiting) const
{
    Offer offer;
    if (!isOpen())
        return offer;
    const QList<qint32> chosen = outermost(prmSelected);
    // Counts after outermost has run, so a folder selected together with its own contents still is
    // a single item and can be renamed.
    const DocumentTreeNode *single = chosen.size() == 1 ? findItem(chosen.first()) : nullptr;
    const bool any = !chosen.isEmpty();
    bool anyDocument = false;
    for (const qint32 id : chosen) {
        QList<const DocumentTreeNode *> documents;
        // The result of findItem needs no null check: outermost keeps only ids that it found in
        // this same tree.
        collectBelow(*findItem(id), documents);
        anyDocument = anyDocument || !documents.isEmpty();
    }
    offer.insertFiles = fncHasRight(DocumentRights::kInsertDocuments);
    offer.newFolder = fncHasRight(DocumentRights::kCreateFolders);
    offer.newNote = fncHasRight(DocumentRights::kEditDossiers);
    offer.open = single && single->isDocument();
    offer.showInNewWindow = offer.open;
    // Cutting asks for the right to delete, as fncCut does, because the paste takes the item away
    // from here.
    offer.cut = any && fncHasRight(DocumentRights::kDeleteDocuments);
    offer.copy = any;
    // Pasting depends on the waiting clip and the right to insert, not on the selection; with
    // nothing selected it can still be offered.
    offer.paste = prmClipWaiting && offer.insertFiles;
    offer.remove = offer.cut;
    offer.rename = single && fncHasRight(DocumentRights::kEditDossiers);
    offer.properties = single != nullptr;
    // A folder may be printed or mailed as soon as a document lies somewhere below it, however
    // deep. A selection of empty folders offers neither.
    offer.print = anyDocument && fncHasRight(DocumentRights::kPrintDocuments);
    offer.mail = anyDocument && fncHasRight(DocumentRights::kMailDocuments);
    return offer;
}

qint32 DocumentView::fncInsertFiles(qint32 prmParentId)
{
    if (!isOpen())
        return kCancelled;
    // The right is checked before the dialog opens, so that nobody picks files only to be refused
    // afterwards.
    if (!fncHasRight(DocumentRights::kInsertDocuments))
        return refused(DocumentRights::kInsertDocuments);
    prompt::FileDialogRequest request;
    request.open = true;
    request.title = translatedText(lclTranslate, kInsertFiles);
    request.initialFolder = QDir::homePath();
    request.flags = prompt::AllowMultiSelect | prompt::FileMustExist | prompt::PathMustExist | prompt::HideReadOnly;
    const std::optional<prompt::FileDialogAnswer> answer = prompts().fileDialog(request);
    if (!answer)
        return kCancelled;
    // The answer may carry its choice in fileNames or, when that list is empty, in fileName; both
    // forms end up in one list.
    QStringList files = answer->fileNames;
    if (files.isEmpty() && !answer->fileName.isEmpty())
        files << answer->fileName;
    if (files.isEmpty())
        return kCancelled;
    return fncAddFilesInto(files, prmParentId, false);
}

// Takes the same road as fncInsertFiles once the files are known, with the same right but without
// a dialog. An empty list counts as cancelled.
qint32 DocumentView::fncAddDroppedFiles(const QStringList &prmFiles, qint32 prmParentId)
{
    if (!isOpen() || prmFiles.isEmpty())
        return kCancelled;
    if (!fncHasRight(DocumentRights::kInsertDocuments))
        return refused(DocumentRights::kInsertDocuments);
    return fncAddFilesInto(prmFiles, prmParentId, false);
}

// Asks for confirmation and then removes the chosen items in one transaction: a database failure
// on one of them ends the whole action. The result is also 0 when every item turned out to have
// gone already.
qint32 DocumentView::fncDeleteItems(const QList<qint32> &prmTreeItemIds)
{
    // A closed view or an empty selection yields an empty list and so kCancelled, before the right
    // is looked at and without touching lclError.
    const QList<qint32> chosen = isOpen() ? outermost(prmTreeItemIds) : QList<qint32>();
    if (chosen.isEmpty())
        return kCancelled;
    if (!fncHasRight(DocumentRights::kDeleteDocuments))
        return refused(DocumentRights::kDeleteDocuments);
    // The second button, No, is the default, so that a hasty Enter deletes nothing.
    const int answer = prompts().msgBox(
        translatedText(lclTranslate,
                       QStringLiteral("Weet u zeker dat u alle geselecteerde documenten wilt verwijderen?")),
        int(prompt::YesNo) | prompt::Question | prompt::DefaultButton2,
        translatedText(lclTranslate, QStringLiteral("Bevestigen verwijderen")));
    if (answer != prompt::Yes)
        return kCancelled;

    DbError error;
    {
        // The inner block ends the transaction's life before the refresh reads the tree again and
        // before other views are told.
        DbTransaction transaction(lclDbConnection);
        if (!transaction.isActive())
            return failWith(transaction.error(), QStringLiteral("fncDeleteItems"));
        for (const qint32 id : chosen) {
            // Only what still lies in this tab goes: another user may have
            // moved it meanwhile.
            qint32 top = 0;
            // Three outcomes: 0 fills top with the item's present top item, 1 means that the item
            // is no longer there, and anything else is a failure described in error.
            const qint32 found = DocumentTree::fncTopOf(lclDbConnection, id, top, &error);
            if (found == 1 || (found == 0 && top != lclTopItemId))
                continue;
            if (found != 0 || DocumentTree::fncRemoveItem(lclDbConnection, id, &error) != 0)
                return failWith(transaction, error, QStringLiteral("fncDeleteItems"));
        }
        if (!transaction.commit())
            return failWith(transaction,
                            {ado::adErrEngine,
                             translatedText(lclTranslate, QStringLiteral("De documenten konden niet worden verwijderd. Er is niets gewijzigd; probeer het later opnieuw.")),
                             {}},
                            QStringLiteral("fncDeleteItems"));
    }
    fncRefresh();
    Q_EMIT EvChanged();
    // Sent after the commit, so that other views on this dossier read the new state. Passing this
    // keeps the view from refreshing a second time.
    Q_EMIT DocumentTreeWatch::instance().treeChanged(lclTopItemId, this);
    return 0;
}

// Only asks for the text, with the present description filled in; fncSetDescription does the
// storing and repeats the checks, since it can also be called without the dialog.
qint32 DocumentView::fncRenameItem(qint32 prmTreeItemId)
{
    const DocumentTreeNode *item = isOpen() ? findItem(prmTreeItemId) : nullptr;
    if (!item)
        return kCancelled;
    if (!fncHasRight(DocumentRights::kEditDossiers))
        return refused(DocumentRights::kEditDossiers);
    bool accepted = false;
    const QString typed =
        prompts().inputBox(translatedText(lclTranslate,
                                          item->isDocument() ? QStringLiteral("Nieuwe omschrijving")
                                                             : QStringLiteral("Omschrijving voor map:")),
                           translatedText(lclTranslate, QStringLiteral("Wijzigen van documentomschrijving")),
                           item->description, &accepted);
    // Spaces around the text do not count: typing " Brief " for an item called "Brief" is no
    // change and writes nothing.
    if (!accepted || typed.trimmed().isEmpty() || typed.trimmed() == item->description)
        return kCancelled;
    return fncSetDescription(prmTreeItemId, typed);
}

// Stores a new description for a document or folder. Blank text, an unknown item, or an item that
// has left this dossier gives kCancelled; a missing right gives kRefused.
qint32 DocumentView::fncSetDescription(qint32 prmTreeItemId, const QString &prmDescription)
{
    const DocumentTreeNode *item = isOpen() ? findItem(prmTreeItemId) : nullptr;
    // What the table holds; a longer text would be refused as a whole.
    const QString description = prmDescription.trimmed().left(255);
    if (!item || description.isEmpty())
        return kCancelled;
    if (!fncHasRight(DocumentRights::kEditDossiers))
        return refused(DocumentRights::kEditDossiers);
    // A folder passes 0 as its document id. The type is copied now because the signal needs it
    // after fncRefresh, when item must no longer be relied on.
    const qint32 docId = item->isDocument() ? item->docId : 0;
    const QString type = item->itemType;
    DbError error;
    {
        DbTransaction transaction(lclDbConnection);
        if (!transaction.isActive())
            return failWith(transaction.error(), QStringLiteral("fncSetDescription"));
        qint32 top = 0;
        const qint32 found = DocumentTree::fncTopOf(lclDbConnection, prmTreeItemId, top, &error);
        // The loaded tree is out of date here: the item was removed or now lies under another top
        // item. The transaction is rolled back first, then the refresh brings the shown tree in
        // line with the table.
        if (found == 1 || (found == 0 && top != lclTopItemId)) {
            transaction.rollback();
            fncRefresh();
            return kCancelled;
        }
        if (found != 0 || DocumentTree::fncSetDescription(lclDbConnection, prmTreeItemId, docId, description, &error) != 0)
            return failWith(transaction, error, QStringLiteral("fncSetDescription"));
        if (!transaction.commit())
            return failWith(transaction,
                            {ado::adErrEngine,
                             translatedText(lclTranslate, QStringLiteral("De nieuwe naam kon niet worden opgeslagen. Er is niets gewijzigd; probeer het later opnieuw.")),
                             {}},
                            QStringLiteral("fncSetDescription"));
    }
    fncRefresh();
    // Carries the description as stored, trimmed and cut to 255 characters, so that listeners show
    // the same text as the table.
    Q_EMIT EvItemChanged(lclTreeId, prmTreeItemId, type, description);
    Q_EMIT DocumentTreeWatch::instance().treeChanged(lclTopItemId, this);
    return 0;
}

// Gathers what the properties window shows. An unknown item leaves the defaults; a folder gets a
// document count and returns early, so its document fields keep their defaults as well.
DocumentView::Properties DocumentView::fncProperties(qint32 prmTreeItemId)
{
    Properties properties;
    const DocumentTreeNode *item = isOpen() ? findItem(prmTreeItemId) : nullptr;
    if (!item)
        return properties;
    properties.description = item->description;
    properties.itemType = item->itemType;
    properties.mayRename = fncHasRight(DocumentRights::kEditDossiers);
    if (!item->isDocument()) {
        properties.documents = documentsIn(*item);
        return properties;
    }
    properties.docType = item->docType;
    properties.docId = item->docId;
    properties.insertDate = item->insertDate;
    properties.insertedBy = item->insertedBy;
    properties.file = fncFileOf(*item);
    const QFileInfo file(properties.file);
    // A size of -1 marks a file that cannot be found, which keeps it apart from an empty file of 0
    // bytes.
    properties.size = file.isFile() ? file.size() : -1;
    const RecordsetPtr rs = modData::fncOpenRecordset(QStringLiteral("select InsertTime from tblDocument where DocId = ?"),
                                                      ado::adCmdText, lclDbConnection, {item->docId});
    // When the query fails or finds no row, insertTime keeps its default and the other properties
    // are still returned.
    if (rs->isOpen() && !rs->Eof())
        properties.insertTime = rs->Fields(0).Value().toInt();
    return properties;
}

// Names the database a clip was taken from, as identifier, kind of database and database name
// joined by bars, such as "A1|X|Y". Tree item ids mean something only within their own database,
// so fncPaste compares this text before it uses them.
QString DocumentView::fncDatabaseIdentity() const
{
    clsSettings settings;
    settings.setDbConnection(lclDbConnection);
    QString identifier;
    settings.GetSetting(QStringLiteral("Unique"), QStringLiteral("Identifier"), identifier, true);
    return QStringLiteral("%1|%2|%3").arg(identifier.trimmed(), lclDbConnection.dbmsName(), lclDbConnection.databaseName());
}

// Changes nothing in the database: the clip only notes the ids and the dossier they lie in, and
// the move happens in fncPaste. An empty clip means nothing to cut or a refusal; in the latter
// case lclError tells why.
DocumentClip DocumentView::fncCut(const QList<qint32> &prmTreeItemIds)
{
    const QList<qint32> chosen = isOpen() ? outermost(prmTreeItemIds) : QList<qint32>();
    if (chosen.isEmpty())
        return {};
    if (!fncHasRight(DocumentRights::kDeleteDocuments)) {
        refused(DocumentRights::kDeleteDocuments);
        return {};
    }
    return {DocumentClip::Mode::Cut, fncDatabaseIdentity(), lclTopItemId, chosen};
}

// Asks for no right, just as fncOffer offers copying for any selection. The right to insert is
// asked where the clip is pasted.
DocumentClip DocumentView::fncCopy(const QList<qint32> &prmTreeItemIds)
{
    const QList<qint32> chosen = isOpen() ? outermost(prmTreeItemIds) : QList<qint32>();
    if (chosen.isEmpty())
        return {};
    return {DocumentClip::Mode::Copy, fncDatabaseIdentity(), lclTopItemId, chosen};
}

qint32 DocumentView::fncPaste(const DocumentClip &prmClip, qint32 prmParentId)
{
    if (!isOpen() || prmClip.isEmpty())
        return kCancelled;
    if (!fncHasRight(DocumentRights::kInsertDocuments))
        return refused(DocumentRights::kInsertDocuments);
    // Checked before any id is looked up, since the same numbers could belong to quite different
    // items here.
    if (prmClip.database != fncDatabaseIdentity())
        return failWith(
            {EXDEV,
             translatedText(lclTranslate,
                            QStringLiteral("De documenten komen uit een andere database en kunnen hier niet worden geplakt.")),
             {}},
            QStringLiteral("fncPaste"));
    // A parent of 0 stands for the top of this tab: with top item 500, a paste into 0 goes into
    // 500.
    const qint32 parentId = prmParentId != 0 ? prmParentId : lclTopItemId;
    // Copies leave here and do not share the single transaction below; pasteCopies stores them one
    // by one.
    if (prmClip.mode == DocumentClip::Mode::Copy)
        return pasteCopies(prmClip.treeItemIds, parentId);

    // The whole move is one unit: after a failure or a kill every item is
    // still where it was cut, or every item is here.
    qint32 moved = 0;
    DbError error;
    {
        DbTransaction transaction(lclDbConnection);
        if (!transaction.isActive())
            return failWith(transaction.error(), QStringLiteral("fncPaste"));
        qint32 parentTop = 0;
        // The target is looked up in the table, not in the loaded tree, as it may have been
        // removed or moved to another dossier. A failed read passes on its own error; otherwise
        // the user is told that the folder is gone.
        if (DocumentTree::fncTopOf(lclDbConnection, parentId, parentTop, &error) != 0 || parentTop != lclTopItemId)
            return failWith(transaction,
                            error.isError()
                                ? error
                                : DbError{ENOENT,
                                          translatedText(lclTranslate,
                                                         QStringLiteral("De map waarin u wilt plakken bestaat niet meer. Er is niets geplakt; kies een andere map.")),
                                          {}},
                            QStringLiteral("fncPaste"));
        for (const qint32 id : prmClip.treeItemIds) {
            // Only items still where they were cut: a second paste of the
            // same clip, or an item another user moved, is left alone.
            qint32 top = 0;
            const qint32 found = DocumentTree::fncTopOf(lclDbConnection, id, top, &error);
            if (found != 0 && found != 1)
                return failWith(transaction, error, QStringLiteral("fncPaste"));
            // An item cut from dossier 500 and pasted into 700 has top 700 afterwards, so pasting
            // the clip again finds 700 instead of 500 and skips it.
            if (found == 1 || top != prmClip.sourceTopItemId)
                continue;
            // A folder never goes into itself or into a folder it holds.
            bool intoItself = false;
            // Climbs from the target itself upwards. Pasting folder 10 into 12, which lies in 11,
            // which lies in 10, visits 12, 11 and 10 and finds the match. Without this the folder
            // would hang below itself, in a ring cut off from the top.
            for (qint32 at = parentId; at != 0 && !intoItself;) {
                intoItself = at == id;
                DocumentTreeNode above;
                if (DocumentTree::fncReadItem(lclDbConnection, at, above, &error) != 0)
                    break;
                at = above.parentId;
            }
            if (intoItself)
                continue;
            if (DocumentTree::fncMoveItem(lclDbConnection, id, parentId, &error) != 0)
                return failWith(transaction, error, QStringLiteral("fncPaste"));
            ++moved;
        }
        // Every item was skipped, so there is nothing to commit, to refresh or to announce.
        if (moved == 0)
            return kCancelled;
        if (!transaction.commit())
            return failWith(transaction,
                            {ado::adErrEngine,
                             translatedText(lclTranslate, QStringLiteral("De documenten konden niet worden verplaatst. Er is niets gewijzigd; probeer het later opnieuw.")),
                             {}},
                            QStringLiteral("fncPaste"));
    }
    fncRefresh();
    Q_EMIT EvChanged();
    Q_EMIT DocumentTreeWatch::instance().treeChanged(prmClip.sourceTopItemId, this);
    return 0;
}

// Copies documents by storing their files anew and folders by making new ones. Part of it may
// succeed: what was stored stays when a later item fails. Missing files are reported but are no
// failure, so two stored copies and one missing file still return 0.
qint32 DocumentView::pasteCopies(const QList<qint32> &prmTreeItemIds, qint32 prmParentId)
{
    QString root;
    // Without a store root no file can be placed, so the paste stops before any folder is made.
    if (const qint32 why = storeRoot(root))
        return why;
    qint32 result = 0;
    qint32 stored = 0;
    QStringList missing;
    QStringList failed;
    // Each copy is stored as a dropped file is: its own unit of work, whole
    // or not at all.
    std::function<void(const DocumentTreeNode &, qint32)> copy = [&](const DocumentTreeNode &item, qint32 parentId) {
        if (item.isDocument()) {
            const QString file = fncFileOf(item);
            if (file.isEmpty() || !QFileInfo(file).isFile()) {
                missing << item.description;
                return;
            }
            // Cleared for each document, so that an error found after storeOne belongs to this
            // item and not to an earlier one.
            lclError = {};
            const qint32 why = storeOne(file, parentId, item.description, root, item.itemType.isEmpty()
                                                                                  ? DocumentTree::kDocumentType
                                                                                  : item.itemType);
            if (why == 0) {
                ++stored;
                return;
            }
            // Holds the number of the latest failure only; the list failed keeps a line for every
            // one.
            result = why;
            // The text in lclError goes first. Without it a positive code is read as an errno
            // value, and a negative one, which has no system text, becomes EIO.
            failed << ErrorWording::fncNamedText(
                lclTranslate, item.description,
                lclError.isError() ? lclError.description : QString::fromLocal8Bit(std::strerror(why > 0 ? why : EIO)),
                lclError.isError() ? lclError.number : (why > 0 ? why : EIO));
            return;
        }
        // The folder is made before its contents because the children need its id as their parent.
        // If that fails, its whole contents are left out.
        qint32 folderId = 0;
        DbError error;
        if (DocumentTree::fncAddItem(lclDbConnection, parentId, item.itemType.isEmpty() ? insertType(0, DocumentTree::kFolderType)
                                                                                        : item.itemType,
                                     0, item.description, folderId, &error)
            != 0) {
            result = error.number;
            failed << ErrorWording::fncNamedText(lclTranslate, item.description, error.description, error.number);
            return;
        }
        // A folder counts as stored by itself, so copying an empty one is a success and leads to a
        // refresh.
        ++stored;
        for (const DocumentTreeNode &child : item.children)
            copy(child, folderId);
    };
    for (const qint32 id : prmTreeItemIds) {
        // The items are read before anything is made, folders with all they
        // hold: a folder pasted into itself is copied as it was.
        DocumentTreeNode item;
        DbError error;
        const qint32 found = DocumentTree::fncReadItem(lclDbConnection, id, item, &error);
        if (found == 1)
            continue;
        if (found != 0)
            return failWith(error, QStringLiteral("fncPaste"));
        // Reading an item does not bring its contents, so a folder's children are loaded
        // separately before the copying walks through them.
        if (!item.isDocument() && DocumentTree::fncLoad(lclDbConnection, id, item.children, &error) != 0)
            return failWith(error, QStringLiteral("fncPaste"));
        copy(item, prmParentId);
    }
    // Also done when some items failed, because the copies that did succeed are in the table and
    // must appear.
    if (stored > 0) {
        fncRefresh();
        Q_EMIT EvChanged();
    }
    reportMissing(missing);
    if (!failed.isEmpty()) {
        // Puts all failures together in lclError, which by now holds at most what the last stored
        // document left behind.
        lclError = {result, failed.join(QLatin1Char('\n')), {}};
        showFailure(QStringLiteral("fncPaste"),
                    translatedText(lclTranslate, QStringLiteral("Niet opgeborgen:")) + QLatin1Char('\n')
                        + lclError.description,
                    result);
        return result;
    }
    return stored > 0 ? 0 : kCancelled;
}

// Turns a selection into the documents whose files exist, with folders replaced by the documents
// below them. A document without a file adds its description to prmMissing and does not hold up
// the others.
QList<DocumentFile> DocumentView::documentsOf(const QList<qint32> &prmTreeItemIds, QStringList &prmMissing)
{
    QList<DocumentFile> documents;
    QList<const DocumentTreeNode *> items;
    for (const qint32 id : outermost(prmTreeItemIds))
        collectBelow(*findItem(id), items);
    for (const DocumentTreeNode *item : std::as_const(items)) {
        const QString file = fncFileOf(*item);
        if (file.isEmpty() || !QFileInfo(file).isFile()) {
            prmMissing << item->description;
            continue;
        }
        documents << DocumentFile{file, item->docType, item->description, item->docId};
    }
    return documents;
}

// Shows one box with a line for each missing file, however many there are, and no box when nothing
// is missing.
void DocumentView::reportMissing(const QStringList &prmMissing)
{
    if (prmMissing.isEmpty())
        return;
    QStringList lines;
    for (const QString &description : prmMissing)
        lines << translatedText(lclTranslate, QStringLiteral("Het bestand van $%$ is niet gevonden."), {description});
    prompts().msgBox(lines.join(QLatin1Char('\n')), int(prompt::OkOnly) | prompt::Exclamation,
                     PromptService::applicationTitle());
}

qint32 DocumentView::fncShowInNewWindow(qint32 prmTreeItemId)
{
    const DocumentTreeNode *item = isOpen() ? findItem(prmTreeItemId) : nullptr;
    if (!item || !item->isDocument())
        return kCancelled;
    QStringList missing;
    // Looks up one document, so the list holds at most one entry, and the missing file is handled
    // as it is for printing and mailing.
    const QList<DocumentFile> documents = documentsOf({prmTreeItemId}, missing);
    reportMissing(missing);
    // The item exists but its file does not, so the caller gets ENOENT and not kCancelled; the
    // user has already seen the message.
    if (documents.isEmpty())
        return ENOENT;
    Q_EMIT EvShowDocument(documents.first());
    return 0;
}

// The shared road of printing and mailing: check, gather, report what is missing, then pass the
// rest to prmTo. With three documents and one missing file, the user sees the message first and
// two go on. A result of 0 says that they were handed over, not that they were printed or sent.
qint32 DocumentView::handOn(const QList<qint32> &prmTreeItemIds, const QString &prmRight,
                            const std::function<void(const QList<DocumentFile> &)> &prmTo)
{
    if (!isOpen() || outermost(prmTreeItemIds).isEmpty())
        return kCancelled;
    if (!fncHasRight(prmRight))
        return refused(prmRight);
    QStringList missing;
    const QList<DocumentFile> documents = documentsOf(prmTreeItemIds, missing);
    reportMissing(missing);
    // Happens with empty folders as well as when every file is missing; prmTo is never called with
    // an empty list.
    if (documents.isEmpty())
        return kCancelled;
    prmTo(documents);
    return 0;
}

qint32 DocumentView::fncPrintItems(const QList<qint32> &prmTreeItemIds)
{
    // The view prints nothing itself: whoever listens to EvPrintDocuments gets the files and does
    // the work.
    return handOn(prmTreeItemIds, DocumentRights::kPrintDocuments,
                  [this](const QList<DocumentFile> &documents) { Q_EMIT EvPrintDocuments(documents); });
}

qint32 DocumentView::fncMailItems(const QList<qint32> &prmTreeItemIds, bool prmAsPdf)
{
    // The wish for PDF only travels along with the signal; the files in the list are still the
    // stored ones, unconverted.
    return handOn(prmTreeItemIds, DocumentRights::kMailDocuments, [this, prmAsPdf](const QList<DocumentFile> &documents) {
        Q_EMIT EvMailDocuments(documents, prmAsPdf);
    });
}
