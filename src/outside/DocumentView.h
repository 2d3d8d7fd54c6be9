#pragma once

#include "AppContext.h"
#include "DbConnection.h"
#include "DocumentClip.h"
#include "DocumentTree.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cerrno>
#include <functional>

class DocumentStore;
class PromptService;
class clsTranslate;
class clsUserAuth;

// The document view without its face: the documents of one dossier tab.
// The dossier window drives it through the members below, in a fixed order
// for every tab it opens (CloseObject, Id = 0, the options, the value file,
// OpenOrCreate, then DossierType, DossierStatus, Description,
// ShowCheckList and fncCheckDocumentQueue); its face (ctrlCorrespondence)
// shows items() and checkList() and calls the user's actions.
//
// Each document is a row of tblDocument, its file in the document store
// (through the DocumentStore the host gives) and an item of the tab's tree.
// Storing one is all or nothing: the file is staged in the store, the row
// and the tree item are written and committed in one unit of work, and
// then the file takes its name; when anything fails, the work is rolled
// back (or the committed rows taken back) and the file removed. A program
// stopped part-way leaves a staged copy, which the store puts in place or
// removes the next time it is used: no file is left without a row, and no
// row for long without its file.
class DocumentView final : public QObject {
    Q_OBJECT

public:
    struct CheckLine {
        QString description;
        qint32 needed = 0;
        qint32 present = 0;
        bool complete() const { return present >= needed; }
    };

    // What may be done with the items selected in the face, by the rights
    // the user holds and what the items are.
    struct Offer {
        bool insertFiles = false;
        bool newFolder = false;
        bool newNote = false;
        bool open = false;
        bool showInNewWindow = false;
        bool cut = false;
        bool copy = false;
        bool paste = false;
        bool remove = false;
        bool rename = false;
        bool properties = false;
        bool print = false;
        bool mail = false;
    };

    // What the properties of an item show.
    struct Properties {
        QString description;
        QString itemType;
        // Of a document; empty for a folder.
        QString docType;
        qint32 docId = 0;
        QString file;
        qint64 size = -1;
        qint32 insertDate = 0;
        qint32 insertTime = 0;
        QString insertedBy;
        // The folder's documents, at any depth; 0 for a document.
        qint32 documents = 0;
        bool mayRename = false;
    };

    // The answer to whether the user holds an application right (the host
    // asks its rights object); without one every right is held, as when
    // the office does not use rights.
    using RightCheck = std::function<bool(const QString &prmRight)>;

    // Results of the user's actions besides 0 and an error number: the
    // user said no or there was nothing to do; the user lacks the right.
    static constexpr qint32 kCancelled = 1;
    static constexpr qint32 kRefused = EACCES;

    // The user's actions ask their questions and show their messages
    // through prmPrompts, which the window that shows the view hands over.
    explicit DocumentView(PromptService &prmPrompts, QObject *parent = nullptr);
    ~DocumentView() override;

    // The store the view keeps its files in; the host's, not owned.
    void setDocumentStore(DocumentStore *prmStore) { lclStore = prmStore; }
    DocumentStore *documentStore() const { return lclStore; }

    // The database, the translator (the captions follow it at once) and
    // the user's rights, which the view keeps for the host and asks
    // nothing of itself.
    void setContext(const AppContext &prmContext);
    clsTranslate *Translate() const { return lclTranslate; }
    // What the user is told when a tab's documents cannot be opened.
    static QString fncOpenFailureText(const clsTranslate *prmTranslate);
    // What the person is told when the desktop has no program that opens
    // file, a document described as prmDescription.
    static QString notOpenedText(const clsTranslate *prmTranslate, const QString &prmDescription,
                                 const QString &prmFile);
    // Another service for the questions and messages from now on.
    void setPrompts(PromptService &prmPrompts) { lclPrompts = &prmPrompts; }
    clsUserAuth *UserAuth() const { return lclUserAuth; }
    // How the view asks whether the user holds a right (DocumentRights).
    void setRightCheck(RightCheck prmCheck);
    bool fncHasRight(const QString &prmRight) const;
    DbConnection dbConnection() const { return lclDbConnection; }
    // "Local" when the window works on the local copy.
    void setAlternateScanSetting(const QString &prmSetting) { lclAlternateScanSetting = prmSetting; }
    QString AlternateScanSetting() const { return lclAlternateScanSetting; }
    // The view has no log-on of its own, so there is nothing to skip: the
    // code is accepted and forgotten, never kept or compared.
    void fncSkipLogon(const QString &prmCode);

    // Lets go of the shown tree; the view is empty afterwards.
    void CloseObject();
    // The shown tree's TreeId; 0 while none is shown.
    qint32 Id() const { return lclTreeId; }
    void setId(qint32 prmId);

    void setAllowSettings(bool prmAllow) { lclAllowSettings = prmAllow; }
    bool AllowSettings() const { return lclAllowSettings; }
    void setShowExternalViewer(bool prmShow) { lclShowExternalViewer = prmShow; }
    bool ShowExternalViewer() const { return lclShowExternalViewer; }
    // The names of a new folder and a new note, joined by ";".
    void setNameForInsert(const QString &prmNames);
    QString NameForInsert() const { return lclNameForInsert; }
    // The item types of a new folder and a new note, joined by ";".
    void setTypeForInsert(const QString &prmTypes) { lclTypeForInsert = prmTypes; }
    QString TypeForInsert() const { return lclTypeForInsert; }
    // A file of "label TAB value" lines of the dossier's cover sheet.
    void setValueFile(const QString &prmPath) { lclValueFile = prmPath; }
    QString ValueFile() const { return lclValueFile; }
    void setEmailAddress(const QString &prmAddress) { lclEmailAddress = prmAddress; }
    QString EmailAddress() const { return lclEmailAddress; }

    // Shows the tree filed under prmKey, made (titled prmTitle) when the tab
    // has none yet: 0, or the error number after a message. The other
    // arguments (settings key, document key, outside key) are kept.
    qint32 OpenOrCreate(const QString &prmKey, const QString &prmTitle, const QString &prmSettingsKey,
                        const QString &prmDocumentKey, const QString &prmExternalId);
    // The dossier type and the tab type, joined by "^".
    void setDossierType(const QString &prmType) { lclDossierType = prmType; }
    QString DossierType() const { return lclDossierType; }
    void setDossierStatus(const QString &prmStatus) { lclDossierStatus = prmStatus; }
    QString DossierStatus() const { return lclDossierStatus; }
    void setDescription(const QString &prmDescription) { lclDescription = prmDescription; }
    QString Description() const { return lclDescription; }
    // "tab type TAB tab id TAB dossier type": the tab's checklist is brought
    // up to date with its type's and counted against the tab's documents.
    void setShowCheckList(const QString &prmCheckList);
    QString ShowCheckList() const { return lclShowCheckList; }
    // Takes in the files waiting in the tab's folder of the import folder
    // (the shared setting DossierSettings/ImportDocumentsPath); the folder's
    // name is prmQueueName made safe, and only what lies inside it is
    // taken. Each file taken in is removed from the queue. 0, or the error
    // number of the last file that could not be taken in.
    qint32 fncCheckDocumentQueue(const QString &prmQueueName);

    // Stores files into the shown tab: into its folder called
    // IntoDescription (made when missing) or at the top; with prmRenameDocs
    // the user names each document. 0, or the error number of the last file
    // that could not be stored. The files are another program's, named in
    // a command file: each is read only as a plain file named by its full
    // path, never through a link in its place nor from a hidden place of
    // the home, and without waiting on a pipe or a device.
    // *prmNotStored gets the files of Data that were not stored, as Data
    // names them (all of them when the store failed as a whole).
    [[nodiscard]] qint32 AddFiles(const QStringList &Data, const QString &IntoDescription = QString(),
                                  const QVariant &prmOmitted = QVariant(), bool prmRenameDocs = false,
                                  QStringList *prmNotStored = nullptr);
    // Copies the files of the tab's documents into the document store
    // rooted at prmFolder, in the store's own layout: 0, or the error number
    // of the last file that could not be copied.
    [[nodiscard]] qint32 ExportFiles(const QString &prmFolder);
    // Not 0 when the shown tab holds documents.
    qint32 ContainsDocuments();

    // For the face.
    bool isOpen() const { return lclTopItemId != 0; }
    QString treeTitle() const { return lclTitle; }
    const QList<DocumentTreeNode> &items() const { return lclItems; }
    const DocumentTreeNode *findItem(qint32 prmTreeItemId) const;
    const QList<CheckLine> &checkList() const { return lclCheckLines; }
    // Stores files into the folder prmParentId (0: the top) of the tab;
    // prmFromOutside: the files are read as AddFiles reads them.
    // *prmNotStored gets those that were not stored.
    qint32 fncAddFilesInto(const QStringList &prmFiles, qint32 prmParentId, bool prmRename,
                           bool prmFromOutside = false, QStringList *prmNotStored = nullptr);
    // A new folder or note below prmParentId (0: the top); the user names
    // it. 0, 1 when the user cancelled, kRefused without the right
    // (CreateFolders, EditDossiers), or the error number.
    qint32 fncNewFolder(qint32 prmParentId);
    qint32 fncNewNote(qint32 prmParentId);
    // Opens a document with the desktop's program; a stored dossier
    // shortcut asks for its dossier instead (EvOpenDossier).
    qint32 fncOpenItem(qint32 prmTreeItemId);
    // The stored file of a document item; empty when there is none.
    QString fncFileOf(const DocumentTreeNode &prmItem);
    // Copies of the documents picked for mailing, named by their
    // descriptions (cut to what the file system takes), in a folder of
    // their own in the private temporary folder: whatever the mail does
    // with them, the stored files stay. 0, or the error number after a
    // message: a document that cannot be attached stops the mail, and no
    // copies are left then.
    [[nodiscard]] qint32 fncCopiesForMail(const QList<qint32> &prmTreeItemIds, QStringList &prmCopies);
    // Reads the tree and the checklist again.
    void fncRefresh();

    // The user's actions on the items of the shown tab (tree item ids, as
    // the face shows them). Each asks the right it needs (DocumentRights)
    // and answers EPERM without it, and each change is one unit of work.
    // 0, kCancelled when the user said no or there was nothing to do, or
    // an error number after a message.
    Offer fncOffer(const QList<qint32> &prmSelected, bool prmClipWaiting) const;
    // "Invoegen bestanden": files the user chooses, stored as a drop
    // stores them, into the folder prmParentId (0: the top).
    qint32 fncInsertFiles(qint32 prmParentId);
    // "Verwijderen": after the question, the items go out of the tab, a
    // folder with what it holds. The documents are not lost: their rows
    // and files stay, and they are then documents without a dossier.
    qint32 fncDeleteItems(const QList<qint32> &prmTreeItemIds);
    // "Naam wijzigen": the user types the item's new description.
    qint32 fncRenameItem(qint32 prmTreeItemId);
    // Gives an item (and its document) a new description.
    qint32 fncSetDescription(qint32 prmTreeItemId, const QString &prmDescription);
    // "Eigenschappen": the facts of an item; an empty description when
    // there is no such item.
    Properties fncProperties(qint32 prmTreeItemId);
    // "Knippen" and "Kopieren": the clip to put on the clipboard; empty
    // when nothing can be taken (lastError() then says why).
    DocumentClip fncCut(const QList<qint32> &prmTreeItemIds);
    DocumentClip fncCopy(const QList<qint32> &prmTreeItemIds);
    // "Plakken" of cut or copied documents into the folder prmParentId (0:
    // the top) of the shown tab, also from another tab or dossier. Cut
    // items move in one unit of work; copied documents are stored anew
    // from their files, each as a drop stores a file.
    qint32 fncPaste(const DocumentClip &prmClip, qint32 prmParentId);
    // Files dropped on the view, or pasted after they were copied elsewhere
    // (a file manager), stored into the folder prmParentId (0: the top).
    qint32 fncAddDroppedFiles(const QStringList &prmFiles, qint32 prmParentId);
    // The identity of the view's database, which a clip carries.
    QString fncDatabaseIdentity() const;
    // "Toon in nieuw venster": EvShowDocument for the document.
    qint32 fncShowInNewWindow(qint32 prmTreeItemId);
    // "Afdrukken", "Mailen" and "Mailen als PDF": the documents among the
    // items (those in selected folders too) go to the host with
    // EvPrintDocuments and EvMailDocuments; documents whose files are gone
    // are named in a message and left out.
    qint32 fncPrintItems(const QList<qint32> &prmTreeItemIds);
    qint32 fncMailItems(const QList<qint32> &prmTreeItemIds, bool prmAsPdf);
    const DbError &lastError() const { return lclError; }

    // The date and time a document is stored on; today when not set.
    void setClock(const std::function<QDateTime()> &clock);

Q_SIGNALS:
    // The items or the checklist were read again: the face shows them.
    void treeChanged();
    // Another translator, or other names to insert: the face's captions.
    void captionsChanged();
    // Documents were added to the shown tab.
    void EvChanged();
    // Documents were taken in from the queue.
    void EvItemsChanged(qint32 prmTreeId, qint32 prmParentId, qint32 prmCount, const QString &prmType,
                        const QString &prmDescription);
    // A folder or note was made.
    void EvItemChanged(qint32 prmTreeId, qint32 prmTreeItemId, const QString &prmType, const QString &prmDescription);
    // A stored dossier shortcut asks for its dossier: the numeric key and
    // the dossier type.
    void EvOpenDossier(const QString &prmKey, const QString &prmType);
    // A document to show in a window of its own.
    void EvShowDocument(const DocumentFile &prmDocument);
    // Documents the user prints, or mails (as PDF files where they can be
    // made into one); the host shows its dialogs.
    void EvPrintDocuments(const QList<DocumentFile> &prmDocuments);
    void EvMailDocuments(const QList<DocumentFile> &prmDocuments, bool prmAsPdf);

private:
    QString insertName(int index, const QString &fallback) const;
    QString insertType(int index, const QString &fallback) const;
    // The name the user gives a new folder or note; empty when cancelled.
    QString askName(int prmIndex, const QString &prmFallback, const QString &prmPrompt) const;
    qint32 failWith(const DbError &error, const QString &procedure);
    // The same for a failure inside a unit: the unit is rolled back first,
    // so that nobody waits on the box.
    qint32 failWith(DbTransaction &unit, const DbError &error, const QString &procedure);
    // The error box: "Error in " and the procedure, the description and
    // the number, through the view's prompts.
    void showFailure(const QString &procedure, const QString &description, qint32 number) const;
    // prmReadFrom: where the content is read (prmSource when empty); the
    // type comes from prmSource's name.
    [[nodiscard]] qint32 storeOne(const QString &prmSource, qint32 prmParentId, const QString &prmDescription,
                                  const QString &prmRoot, const QString &prmItemType = DocumentTree::kDocumentType,
                                  qint32 *prmTreeItemId = nullptr, const QString &prmReadFrom = QString());
    [[nodiscard]] qint32 storeText(const QString &prmText, qint32 prmParentId, const QString &prmDescription,
                                   const QString &prmItemType, qint32 &prmTreeItemId);
    [[nodiscard]] qint32 takeInFolder(const QString &prmFolder, qint32 prmParentId, const QString &prmRoot,
                                      qint32 &prmTaken);
    qint32 fncTargetFolder(const QString &prmDescription, qint32 &prmParentId);
    void loadItems();
    void refreshCheckList();
    [[nodiscard]] qint32 storeRoot(QString &prmRoot);
    PromptService &prompts() const { return *lclPrompts; }
    // The store's name of a document; a root or folder that is not there
    // is said to the user.
    QString storeFileName(qint32 prmDocId, const QString &prmType, const QString &prmFolder, const QString &prmRoot);
    // The selected items without those that lie below another selected
    // one (a folder takes what it holds along), in the order given.
    QList<qint32> outermost(const QList<qint32> &prmTreeItemIds) const;
    // The documents among the items, folders' contents included, with the
    // files that are there; the descriptions of the others go to
    // prmMissing.
    QList<DocumentFile> documentsOf(const QList<qint32> &prmTreeItemIds, QStringList &prmMissing);
    void reportMissing(const QStringList &prmMissing);
    qint32 refused(const QString &prmRight);
    qint32 pasteCopies(const QList<qint32> &prmTreeItemIds, qint32 prmParentId);
    // The documents of the items, with the right asked and the missing
    // ones named, to prmTo.
    qint32 handOn(const QList<qint32> &prmTreeItemIds, const QString &prmRight,
                  const std::function<void(const QList<DocumentFile> &)> &prmTo);
    // Another view changed the tree whose top item is prmTopItemId.
    void treeChangedElsewhere(qint32 prmTopItemId, const DocumentView *prmBy);

    DocumentStore *lclStore = nullptr;
    PromptService *lclPrompts;
    RightCheck lclRightCheck;
    clsTranslate *lclTranslate = nullptr;
    clsUserAuth *lclUserAuth = nullptr;
    DbConnection lclDbConnection;
    QString lclAlternateScanSetting;
    bool lclAllowSettings = true;
    bool lclShowExternalViewer = false;
    QString lclNameForInsert;
    QString lclTypeForInsert;
    QString lclValueFile;
    QString lclEmailAddress;
    QString lclKey;
    QString lclTitle;
    QString lclSettingsKey;
    QString lclDocumentKey;
    QString lclExternalId;
    QString lclDossierType;
    QString lclDossierStatus;
    QString lclDescription;
    QString lclShowCheckList;
    // The store root whose leftovers this view has dealt with.
    QString lclRecoveredRoot;
    qint32 lclTreeId = 0;
    qint32 lclTopItemId = 0;
    QList<DocumentTreeNode> lclItems;
    QList<CheckLine> lclCheckLines;
    std::function<QDateTime()> lclClock;
    DbError lclError;
};

// The document views of one program tell each other when one changes a
// tree another may show (documents cut in one tab and pasted in another),
// so that the other reads it again.
class DocumentTreeWatch final : public QObject {
    Q_OBJECT

public:
    static DocumentTreeWatch &instance();

Q_SIGNALS:
    void treeChanged(qint32 prmTopItemId, const DocumentView *prmBy);
};
