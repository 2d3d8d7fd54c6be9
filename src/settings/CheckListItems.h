#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class PromptService;
class clsCheckListType;
class clsField;
class clsTranslate;

// The checklist of the shown tab type as the settings window edits it,
// without the window: the items (kinds of documents) in Order, the
// descriptions that count for the chosen item and the number of documents
// it needs. Edits stay in the checklist object until btnSaveChecklist_Click
// writes all items of the key at once; every edit reports a change (the
// checklist's "Opslaan" becomes enabled).
//
// Each entry of the item list is bound to its own item by a tag, also for
// items added since the checklist was read and for items that share a
// name.
class CheckListItems {
public:
    struct ItemMenu {
        bool newItem = true;
        bool rename = true;
        bool remove = false;
        bool up = false;
        bool down = false;
    };

    explicit CheckListItems(PromptService &prompts);

    void setTranslate(const clsTranslate *prmTranslate) { m_translate = prmTranslate; }
    // The window's checklist object.
    void setCheckList(clsCheckListType *prmCheckList) { m_checkList = prmCheckList; }
    void setAllowUpdate(bool prmAllowUpdate) { m_allowUpdate = prmAllowUpdate; }
    bool AllowUpdate() const { return m_allowUpdate; }
    // Called with true after every edit, with false after a save.
    void setChanged(std::function<void(bool)> prmChanged) { m_changed = std::move(prmChanged); }
    // Asks for a description to add, offering those kept for the key:
    // the description dialog. Empty when the user cancelled.
    void setAskDescription(std::function<QString(const QString &prmKey)> prmAsk) { m_askDescription = std::move(prmAsk); }

    // Reads the checklist of prmDossierType "^" prmTabType: the item list
    // is filled, no item is chosen.
    void fncLoadCheckList(const QString &prmTabType, const QString &prmDossierType);
    // Shows the items the checklist object holds: the item list is filled,
    // no item is chosen. An incomplete checklist is shown, but can be
    // neither edited nor saved.
    void fncShowCheckList(bool prmComplete);
    // Shows no checklist (a type without tabs).
    void clear();
    // Whether a checklist is shown that can be edited and saved.
    bool isLoaded() const { return m_loaded; }

    QStringList itemEntries() const;
    int selectedItem() const;
    QStringList descriptionEntries() const { return m_descriptions; }
    int selectedDescription() const;
    void setSelectedDescription(int prmIndex);
    // The number shown for the chosen item, 0 to 9.
    int numberShown() const { return m_number; }
    // The description list and the number box become usable when an item
    // is first chosen and stay so.
    bool detailsEnabled() const { return m_detailsEnabled; }

    ItemMenu itemMenu() const;
    bool descriptionMenuDelete() const { return m_selectedItem >= 0 && selectedDescription() >= 0; }

    // Choosing an item (a click in the item list).
    void lstCheckListFields_Click(int prmIndex);
    // Choosing a number for the chosen item.
    void cmbNumberOfNeeded_Click(int prmNumber);
    void mnuNewCItem_Click();
    void mnuRenameCItem_Click();
    void mnuDelCItem_Click();
    void mnuCItemUp_Click();
    void mnuCItemDown_Click();
    void mnuCitemDescNew_Click();
    void mnuCItemDescDel_Click();
    // Writes the checklist: true when it was saved; false when it was
    // refused or failed (the user was told, the edits stay pending).
    [[nodiscard]] bool btnSaveChecklist_Click();

    // The operations the commands are made of.
    // The tag of the chosen item, with whether it is the first or last
    // entry and its index; 0 when none is chosen.
    int fncGetSelectedCheckListField(bool &prmIsFirst, bool &prmIsLast, int &prmListIndex) const;
    void fncShiftCheckListOrders(int prmPosition, int prmLeave, bool prmDown, bool prmAll);
    // Removes the chosen item from the checklist.
    void fncRemoveSelectedCheckListField();

    clsField *item(int prmTag);
    const clsField *item(int prmTag) const;

private:
    bool editable() const;
    // The chosen item; 0 for none.
    int selectedTag() const;
    QString ask(const QString &prompt, const QString &title, const QString &defaultText) const;
    int indexOfTag(int tag) const;
    void showItem();
    void moveItem(bool up);
    void changed();

    PromptService &m_prompts;
    const clsTranslate *m_translate = nullptr;
    clsCheckListType *m_checkList = nullptr;
    bool m_allowUpdate = false;
    std::function<void(bool)> m_changed;
    std::function<QString(const QString &)> m_askDescription;

    bool m_loaded = false;
    // Parallel to the checklist's items: the tag of each.
    QList<int> m_tags;
    int m_nextTag = 1;
    QList<int> m_itemList;
    int m_selectedItem = -1;
    QStringList m_descriptions;
    int m_selectedDescription = -1;
    int m_number = 0;
    bool m_detailsEnabled = false;
};
