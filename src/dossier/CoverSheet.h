#pragma once

#include "DbConnection.h"
#include "PromptService.h"
#include "clsDossierTab.h"
#include "clsDossierType.h"
#include "clsTable.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class clsTranslate;

// The cover sheet of a dossier without its face: the record side (one row
// of tblDossierReference: open, show, edit, save, create, close, delete)
// and the tabs side (the dossier's rows of tblDossierRefTabs: list, insert,
// delete, move, rename, mark changed). The window half (ctrlVoorblad) shows
// rows() and memo(), hands typed text to setValue() and setMemo(), and
// shows the Save button while saveVisible() says so.
//
// Rows are contiguous: the sheet ends at the first row whose label is
// empty, and never goes past row 30.
class CoverSheet : public QObject {
    Q_OBJECT

public:
    static constexpr qint32 kMostRows = 30;
    // Column widths of Field n and Value n: SQLite does not enforce them,
    // so the sheet does.
    static constexpr qint32 kLabelWidth = 50;
    // A longer value is refused at the save, with the reason.
    static constexpr qint32 kValueWidth = 100;
    // Joins label and value in DossierFields.
    static const QString kFieldSeparator;

    // Results of OpenObject.
    static constexpr qint32 kOpened = 1;
    static constexpr qint32 kNoRow = 0;
    static constexpr qint32 kNotOpened = -2;

    struct Row {
        QString label;
        QString value;
        bool editable = true;
    };

    // Questions and messages go to prmPrompts, the window's.
    explicit CoverSheet(PromptService &prmPrompts, QObject *parent = nullptr);
    ~CoverSheet() override;

    // Texts the user sees go through the translator; without one they stay
    // Dutch.
    void setTranslate(clsTranslate *prmTranslate) { lclTranslate = prmTranslate; }
    clsTranslate *Translate() const { return lclTranslate; }

    // One text per shown row: the label, "$@$", the value.
    QStringList DossierFields() const { return lclDossierFields; }

    // The type key; loads the type once the sheet has a connection.
    void setDossierType(const QString &prmDossierType);
    QString DossierType() const { return lclDossierType; }

    // Whether the rows and memo of a shown record may be edited; takes
    // effect the next time a record is shown.
    void setEnabled(bool prmEnabled) { lclEnabled = prmEnabled; }
    bool Enabled() const { return lclEnabled; }

    // The type's TypeId.
    qint32 DossierTypeId() const { return lclType.DossierId(); }

    void setDbConnection(const DbConnection &prmDbConnection);
    DbConnection dbConnection() const { return lclDbConnection; }

    // The dossier: the RefId of the current row, or the id given when there
    // is none.
    void setId(qint32 prmId);
    qint32 Id();

    // The dossier's key: the value of its key row, or its RefId when the
    // type has no key field; empty without a current row.
    QString ExternalId();
    // The values of the description rows, in description order, joined by
    // blanks; the translation of "Nog niet bekend" when that is empty.
    QString Description();

    // Opens the dossier given by setId: kOpened (and the record shown),
    // kNoRow (no such dossier: nothing shown, and a save is refused) or
    // kNotOpened. Settings receives the stored window placement.
    qint32 OpenObject();
    qint32 OpenObject(QString &Settings);
    // Asks whether to save pending changes, and saves on yes: false when
    // nothing had changed.
    bool fncSaveIfChanged();
    // Stores the window placement (prmLastUseTabIndex the window's last
    // tab, Position its placement, empty when the window was never shown),
    // or offers to delete a dossier this sheet made and nobody filled in:
    // false when the window must stay open.
    bool CloseObject(qint32 prmLastUseTabIndex = 0, const QString &Position = QString());
    // Makes a new dossier of the type, with the tabs new dossiers get.
    bool AddNew();
    // Marks the dossier deleted: 0; -1 when the user said no; else the
    // error number.
    [[nodiscard]] qint32 fncDeleteDossier(bool prmConfirm = false);

    // The dossier's tabs in order: TabId is the RefTabId.
    QList<clsDossierTab> Tabs();
    // Inserts a tab at prmOrder; the tabs from there on move one up. The
    // new tab, or one with TabId 0 when it could not be made.
    clsDossierTab CreateTab(const QString &prmDescription, const QString &prmType, qint32 prmOrder);
    // Deletes the tab of RefTabId prmIndex and closes the gap: 0.
    [[nodiscard]] qint32 DeleteTab(qint32 prmIndex);
    // Moves the tab at prmCurrentOrder to prmOrder (above the last: to the
    // end); the others keep their order: 0.
    [[nodiscard]] qint32 MoveTab(qint32 prmCurrentOrder, qint32 prmOrder);
    [[nodiscard]] qint32 RenameTab(const QString &prmDescription, qint32 prmOrder);
    // Sets or clears the changed mark of the tab of RefTabId prmOrder.
    [[nodiscard]] qint32 fncSetTabChanged(qint32 prmOrder, bool prmChanged);
    // The order to move a tab of prmCurrentOrder to, so that it lands
    // before the tab now at prmBefore (the number of tabs + 1: the end).
    static qint32 orderBefore(qint32 prmBefore, qint32 prmCurrentOrder);
    // Why the last tab operation answered other than 0.
    const DbError &lastError() const { return lclError; }

    // The face.
    const QList<Row> &rows() const { return lclRows; }
    QString memo() const { return lclMemo; }
    bool usesMemo() const { return lclUsesMemo; }
    bool memoEditable() const { return lclMemoEditable; }
    // The RefId the sheet shows.
    QString shownId() const { return lclShownId; }
    bool saveVisible() const { return lclSaveVisible; }
    bool isChanged() const { return lclChanged; }
    // Typed text of row n (from 1), cut to the column's width.
    void setValue(qint32 n, const QString &prmText);
    void setMemo(const QString &prmText);
    // The Save button: true when the record was written.
    bool fncSave();

Q_SIGNALS:
    // A save of an existing dossier's row was tried (whether it worked or
    // not): the description may have changed.
    void Changed();
    // Rows, memo or id were replaced: the face shows them again.
    void recordShown();
    void saveVisibleChanged(bool visible);
    // A tab operation found or left the tabs other than the sheet held them
    // (another program changed them too): the window shows Tabs() again.
    void tabsChanged();

private:
    void report(const DbError &error) const;
    void reportConflict() const;
    bool onRow() const;
    QString field(const QString &name);
    void setField(const QString &name, const QVariant &value);
    void fncShowRecord();
    // After a save refused because another user changed the row: that
    // user's values in the rows this user did not edit.
    void fncShowOthersValues();
    void fncSetChanged(bool prmChanged);
    bool fncWriteRecord(bool prmNew, qint32 &prmNewId);
    // The key the key row holds, when the row's key columns do not hold it
    // yet; nullopt when they do, when the type has no key row, and for an
    // empty key row left alone.
    std::optional<QString> movedKey();
    // What row n stores: its value, the key row's in the key's one form.
    QString storedValue(qint32 n) const;
    bool saveIfChanged(bool *saveFailed);
    void openTabTable(qint32 refId);
    void loadType();
    QString tabField(const QString &name);
    bool requeryTabs();
    bool tabFailed(const DbError &error);
    bool deleteUnfilledDossier();
    // Deletes the dossier row with its uplink rows; nothing calls it.
    bool fncDeleteRecord();

    clsDossierTab fncAddRefTab(const QString &prmDescription, const QString &prmType, qint32 prmOrder);
    bool fncShiftTabsUp(qint32 prmOrder);
    bool fncShiftTabsDown(qint32 prmOrder);
    bool fncSetTabOrder(qint32 prmFrom, qint32 prmTo);
    bool writeTabRow();
    // Runs a tab operation in one unit of work, on the tabs read again
    // under the dossier's tab lock, and reads the tabs again whatever the
    // outcome: 0, or the error number. The work gets the RefTabIds of the
    // tabs as the sheet held them before, in order.
    qint32 tabWork(const std::function<bool(const QList<qint32> &)> &work);
    QList<qint32> heldTabIds();
    // The order of the tab of RefTabId prmTabId; 0 when it is not there.
    qint32 orderOf(qint32 prmTabId);
    // Another program changed the tabs so that the operation no longer
    // means what the user asked: refused as a conflict.
    bool lostRace();

    int ask(const QString &text, prompt::Buttons buttons, prompt::Icon icon, const QString &title) const;

    PromptService &lclPrompts;
    clsTranslate *lclTranslate = nullptr;
    DbConnection lclDbConnection;
    clsTable lclDossier;
    clsTable lclTabs;
    clsDossierType lclType;
    QString lclDossierType;
    qint32 lclId = 0;
    qint32 lclKeyField = 0;
    QString lclDescriptionList;
    QStringList lclDossierFields;
    QList<Row> lclRows;
    // Rows (from 1) and memo typed into since the record was last shown:
    // a save writes these values and no others.
    QSet<qint32> lclEditedRows;
    bool lclMemoEdited = false;
    QString lclMemo;
    QString lclShownId;
    bool lclRecordOpened = false;
    bool lclChanged = false;
    bool lclNew = false;
    // Opened for an id without a row: there is nothing to save into.
    bool lclNotFound = false;
    // Made by AddNew in this sheet: the only dossier closing may delete.
    bool lclMadeHere = false;
    bool lclLoading = false;
    // The last save was refused because another dossier holds its key.
    bool lclKeyTaken = false;
    bool lclUsesMemo = false;
    bool lclMemoEditable = true;
    bool lclEnabled = true;
    bool lclSaveVisible = false;
    DbError lclError;
};
