/*
 * Edits the items of one checklist directly in the fields of m_checkList, until
 * btnSaveChecklist_Click stores them. Items are known by tags: m_tags runs parallel to
 * CheckListFields(), while m_itemList holds the same tags in the order shown. An edit takes the
 * tag of the chosen entry, finds its field with item(), changes it and reports through changed().
 * Adding, deleting and moving must keep both tag lists and the Order numbers in step.
 * fncShowCheckList builds the lists and records whether the checklist may be edited.
 */
#include "CheckListItems.h"

#include "PromptService.h"
#include "clsCheckListType.h"
#include "clsField.h"
#include "clsTranslate.h"

namespace {

// Separates the descriptions inside one field's DescriptionsToCheck; showing, adding and deleting
// must split and join on the same character.
const QChar kTab = QLatin1Char('\t');

} // namespace

CheckListItems::CheckListItems(PromptService &prompts) : m_prompts(prompts) { }

QString CheckListItems::ask(const QString &prompt, const QString &title, const QString &defaultText) const
{
    bool accepted = false;
    const QString answer = m_prompts.inputBox(translatedText(m_translate, prompt), translatedText(m_translate, title),
                                              defaultText, &accepted);
    // An answer of blanks only is no name; any other keeps its blanks.
    return accepted && !answer.trimmed().isEmpty() ? answer : QString();
}

// m_loaded is false after an incomplete read, so a partly read checklist can be looked at but not
// changed.
bool CheckListItems::editable() const
{
    return m_allowUpdate && m_loaded && m_checkList;
}

void CheckListItems::changed()
{
    if (m_changed)
        m_changed(true);
}

// selectedTag() gives 0 when nothing is chosen, so 0 and below mean no item and are not searched
// for.
int CheckListItems::indexOfTag(int tag) const
{
    return tag > 0 ? int(m_tags.indexOf(tag)) : -1;
}

// The result points into the field list itself. Adding or removing a field can invalidate it, so
// look it up again by tag afterwards.
clsField *CheckListItems::item(int prmTag)
{
    const int index = indexOfTag(prmTag);
    if (!m_checkList || index < 0 || index >= m_checkList->CheckListFields().size())
        return nullptr;
    return &m_checkList->CheckListFields()[index];
}

const clsField *CheckListItems::item(int prmTag) const
{
    const int index = indexOfTag(prmTag);
    if (!m_checkList || index < 0 || index >= m_checkList->CheckListFields().size())
        return nullptr;
    return &m_checkList->CheckListFields().at(index);
}

// m_nextTag keeps counting, so a tag of the previous list does not match an item of the next one.
void CheckListItems::clear()
{
    m_loaded = false;
    m_tags.clear();
    m_itemList.clear();
    m_selectedItem = -1;
    m_descriptions.clear();
    m_selectedDescription = -1;
}

void CheckListItems::fncLoadCheckList(const QString &prmTabType, const QString &prmDossierType)
{
    clear();
    if (!m_checkList)
        return;
    // An empty checklist (kNoItems) counts as completely read, so that its first item can be
    // added.
    const qint32 result = m_checkList->GetType(prmTabType, prmDossierType);
    if (result == clsCheckListType::kDatabaseError)
        showError(m_prompts, QStringLiteral("fncLoadCheckList"), m_checkList->lastError().description,
                  m_checkList->lastError().number);
    // Items read before a failure are shown, but such a checklist is not
    // saved: that would drop the items that were not read.
    fncShowCheckList(result == 0 || result == clsCheckListType::kNoItems);
}

void CheckListItems::fncShowCheckList(bool prmComplete)
{
    clear();
    if (!m_checkList)
        return;
    for (qsizetype i = 0; i < m_checkList->CheckListFields().size(); ++i) {
        // Entries start in the order of the field list. moveItem relies on entry b having Order b
        // + 1, so the fields have to arrive sorted by Order.
        m_tags << m_nextTag++;
        m_itemList << m_tags.last();
    }
    m_loaded = prmComplete;
}

QStringList CheckListItems::itemEntries() const
{
    QStringList names;
    for (const int tag : m_itemList) {
        const clsField *i = item(tag);
        // A tag without a field still gets an empty name, which keeps the indexes equal to those
        // of m_itemList.
        names << (i ? i->FieldDescription() : QString());
    }
    return names;
}

int CheckListItems::selectedItem() const
{
    return m_selectedItem >= 0 && m_selectedItem < m_itemList.size() ? m_selectedItem : -1;
}

int CheckListItems::selectedDescription() const
{
    return m_selectedDescription >= 0 && m_selectedDescription < m_descriptions.size() ? m_selectedDescription : -1;
}

void CheckListItems::setSelectedDescription(int prmIndex)
{
    m_selectedDescription = prmIndex >= 0 && prmIndex < m_descriptions.size() ? prmIndex : -1;
}

int CheckListItems::selectedTag() const
{
    bool first = false, last = false;
    int index = -1;
    return fncGetSelectedCheckListField(first, last, index);
}

int CheckListItems::fncGetSelectedCheckListField(bool &prmIsFirst, bool &prmIsLast, int &prmListIndex) const
{
    prmIsFirst = prmIsLast = false;
    prmListIndex = selectedItem();
    if (prmListIndex < 0)
        return 0;
    const int tag = m_itemList.at(prmListIndex);
    if (!item(tag))
        return 0;
    // A single item is both first and last, so itemMenu then offers neither up nor down.
    prmIsFirst = prmListIndex == 0;
    prmIsLast = prmListIndex == m_itemList.size() - 1;
    return tag;
}

CheckListItems::ItemMenu CheckListItems::itemMenu() const
{
    ItemMenu menu;
    bool first = false, last = false;
    int index = -1;
    if (!fncGetSelectedCheckListField(first, last, index))
        return menu;
    menu.remove = true;
    menu.up = !first;
    menu.down = !last;
    return menu;
}

void CheckListItems::showItem()
{
    m_descriptions.clear();
    m_selectedDescription = -1;
    const clsField *i = item(selectedTag());
    if (!i)
        return;
    // Splitting an empty text yields one empty part, which would show as a blank description.
    if (!i->DescriptionsToCheck().isEmpty())
        m_descriptions = i->DescriptionsToCheck().split(kTab);
    // The limit applies to the number shown: a stored 12 shows as 9 and stays 12 in the field
    // until a number is chosen.
    m_number = qBound(0, int(i->NumberToRecieve()), 9);
    m_detailsEnabled = true;
}

void CheckListItems::lstCheckListFields_Click(int prmIndex)
{
    m_selectedItem = prmIndex >= 0 && prmIndex < m_itemList.size() ? prmIndex : -1;
    showItem();
}

void CheckListItems::cmbNumberOfNeeded_Click(int prmNumber)
{
    if (!editable())
        return;
    clsField *i = item(selectedTag());
    if (!i || prmNumber == i->NumberToRecieve())
        return;
    i->setNumberToRecieve(prmNumber);
    m_number = prmNumber;
    changed();
}

// Shifts Order by one, at prmPosition alone or, with prmAll, from there on; prmDown lowers it,
// otherwise it rises. The field with tag prmLeave is skipped. Raising from position 3 with prmAll
// turns 1, 2, 3, 4 into 1, 2, 4, 5.
void CheckListItems::fncShiftCheckListOrders(int prmPosition, int prmLeave, bool prmDown, bool prmAll)
{
    if (!m_checkList)
        return;
    QList<clsField> &items = m_checkList->CheckListFields();
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (m_tags.value(i) == prmLeave)
            continue;
        const int order = items.at(i).Order();
        if (order == prmPosition || (prmAll && order > prmPosition))
            items[i].setOrder(order + (prmDown ? -1 : 1));
    }
}

// Removes field and tag at the same index, so that the two lists stay paired. The selection must
// still be set when this runs, and the caller takes the tag out of m_itemList.
void CheckListItems::fncRemoveSelectedCheckListField()
{
    const int at = indexOfTag(selectedTag());
    if (at < 0)
        return;
    m_checkList->CheckListFields().removeAt(at);
    m_tags.removeAt(at);
}

void CheckListItems::mnuNewCItem_Click()
{
    if (!editable())
        return;
    // Directly below the chosen item, or at the top.
    const int at = selectedItem() >= 0 ? selectedItem() + 1 : 0;
    const QString name = ask(QStringLiteral("Geef de omschrijving van het nieuwe checklist item."),
                             QStringLiteral("Toevoegen nieuw checklist item"), QString());
    if (name.isEmpty())
        return;
    // With three items and the second chosen, at is 2: the new field gets Order 3 and the shift
    // below makes the old 3 a 4, skipping the new tag. That tag goes to the end of m_tags, so the
    // pairing needs CreateField to append its field.
    m_checkList->CreateField(at + 1, name, 1, QString(), QString());
    const int tag = m_nextTag++;
    m_tags << tag;
    m_itemList.insert(at, tag);
    fncShiftCheckListOrders(at + 1, tag, false, true);
    lstCheckListFields_Click(at);
    changed();
}

void CheckListItems::mnuRenameCItem_Click()
{
    if (!editable())
        return;
    clsField *i = item(selectedTag());
    if (!i)
        return;
    const QString name = ask(QStringLiteral("Geef de gewijzigde omschrijving van het checklist item."),
                             QStringLiteral("Wijzigen checklist item"), i->FieldDescription());
    if (!name.isEmpty() && name != i->FieldDescription())
        i->setFieldDescription(name);
    changed();
}

void CheckListItems::mnuDelCItem_Click()
{
    if (!editable())
        return;
    const int tag = selectedTag();
    const clsField *i = item(tag);
    if (!i)
        return;
    // Read before the removal, after which i is no longer valid. The shift then closes the gap:
    // deleting Order 2 from 1, 2, 3 leaves 1, 3, which becomes 1, 2.
    const int order = i->Order();
    fncRemoveSelectedCheckListField();
    fncShiftCheckListOrders(order, tag, true, true);
    m_itemList.removeAll(tag);
    m_selectedItem = -1;
    m_descriptions.clear();
    m_selectedDescription = -1;
    changed();
}

void CheckListItems::moveItem(bool up)
{
    if (!editable())
        return;
    bool first = false, last = false;
    int b = -1;
    const int tag = fncGetSelectedCheckListField(first, last, b);
    clsField *i = item(tag);
    if (!i || (up && first) || (!up && last))
        return;
    // The item at entry b has Order b + 1.
    if (up) {
        // Moving the second item up has b = 1: its Order goes from 2 to 1, and the shift raises
        // the other field with Order 1 to 2. For a moment both hold 1; the tag tells them apart.
        i->setOrder(b);
        fncShiftCheckListOrders(b, tag, false, false);
    } else {
        // Moving the same item down gives it Order 3, and the shift lowers the former third item
        // to 2.
        i->setOrder(b + 2);
        fncShiftCheckListOrders(b + 2, tag, true, false);
    }
    const int to = up ? b - 1 : b + 1;
    m_itemList.move(b, to);
    // Selects the item at its new entry, so that repeated moves act on the same item.
    lstCheckListFields_Click(to);
    changed();
}

void CheckListItems::mnuCItemUp_Click()
{
    moveItem(true);
}

void CheckListItems::mnuCItemDown_Click()
{
    moveItem(false);
}

void CheckListItems::mnuCitemDescNew_Click()
{
    if (!editable())
        return;
    const int tag = selectedTag();
    if (!item(tag))
        return;
    // Below the chosen description, or at the top when none is chosen. The place is fixed before
    // the question opens, so the insert limits it to the length the list has afterwards.
    const int at = selectedDescription() >= 0 ? selectedDescription() + 1 : 0;
    const QString description = m_askDescription ? m_askDescription(m_checkList->CheckListTabType()) : QString();
    if (!description.isEmpty()) {
        // Stored where it is shown, so that the item shows the same order
        // when it is chosen again.
        m_descriptions.insert(qMin(at, int(m_descriptions.size())), description);
        item(tag)->setDescriptionsToCheck(m_descriptions.join(kTab));
        m_selectedDescription = qMin(at, int(m_descriptions.size()) - 1);
    }
    changed();
}

void CheckListItems::mnuCItemDescDel_Click()
{
    if (!editable())
        return;
    clsField *i = item(selectedTag());
    const int row = selectedDescription();
    if (!i || row < 0)
        return;
    // Deletes by text, not by row: from A, B, A, choosing either A leaves B. The field and the
    // shown list are filtered alike, so they stay equal.
    const QString gone = m_descriptions.at(row);
    QStringList kept;
    for (const QString &part : i->DescriptionsToCheck().split(kTab)) {
        if (part != gone)
            kept << part;
    }
    i->setDescriptionsToCheck(kept.join(kTab));
    m_descriptions.removeAll(gone);
    m_selectedDescription = -1;
    changed();
}

bool CheckListItems::btnSaveChecklist_Click()
{
    if (!m_checkList)
        return false;
    // After an incomplete read UpdateCurrentType is not called, so the stored checklist stays
    // untouched.
    const qint32 result = m_loaded ? m_checkList->UpdateCurrentType() : clsCheckListType::kNotLoaded;
    switch (result) {
    case 0:
        // The callback hears false after a successful save alone; after the other results the
        // edits remain in memory.
        if (m_changed)
            m_changed(false);
        return true;
    case clsCheckListType::kNotLoaded:
        m_prompts.msgBox(
            translatedText(m_translate,
                           QStringLiteral("De checklist kon niet volledig worden gelezen en wordt daarom niet "
                                          "opgeslagen. Kies de tab opnieuw om de checklist opnieuw te lezen.")),
            int(prompt::OkOnly) | int(prompt::Exclamation), PromptService::applicationTitle());
        return false;
    case clsCheckListType::kChangedByOther:
        m_prompts.msgBox(
            translatedText(m_translate,
                           QStringLiteral("Deze checklist is intussen door een andere gebruiker gewijzigd. "
                                          "Uw wijzigingen zijn niet opgeslagen.")),
            int(prompt::OkOnly) | int(prompt::Exclamation), PromptService::applicationTitle());
        return false;
    case clsCheckListType::kDatabaseError:
        showError(m_prompts, QStringLiteral("btnSaveChecklist_Click"), m_checkList->lastError().description,
                  m_checkList->lastError().number);
        return false;
    // Results without a case of their own return false without a message.
    default:
        return false;
    }
}
