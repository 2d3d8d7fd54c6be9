/*
 * Turns the menu commands on a dossier type's fields into changes of the fields themselves and of
 * three lists that hold tags instead of names. A command goes from the selected row to a tag, and
 * from the tag through m_tags to the field at the same index in DossierFields, so those two must
 * grow and shrink together. load has to run after the type is set and before any command, because
 * it hands out the tags and makes Orders and description positions consecutive, which the moves
 * and shifts count on. Each command updates field and list side by side and then calls changed.
 */
#include "CoverSheetFields.h"

#include "PromptService.h"
#include "SimpelFunc.h"
#include "clsDossierType.h"
#include "clsField.h"
#include "clsTranslate.h"

#include <algorithm>
#include <numeric>

namespace {

using SimpelFunc::kCrLf;

} // namespace

CoverSheetFields::CoverSheetFields(PromptService &prompts) : m_prompts(prompts) { }

// Cancel and a blank answer both come back as an empty string, so callers need only test isEmpty.
QString CoverSheetFields::ask(const QString &prompt, const QString &title, const QString &defaultText) const
{
    bool accepted = false;
    const QString answer = m_prompts.inputBox(translatedText(m_translate, prompt), translatedText(m_translate, title),
                                              defaultText, &accepted);
    // Cancel, and an answer of blanks only, are no name.
    return accepted ? answer.trimmed() : QString();
}

bool CoverSheetFields::editable() const
{
    // A type with DossierId 0 counts as not loaded. The commands use m_type without a further null
    // check once this has returned true.
    return m_allowUpdate && m_type && m_type->DossierId() != 0;
}

void CoverSheetFields::changed()
{
    // The callback is optional, and calling an empty std::function would throw.
    if (m_changed)
        m_changed();
}

int CoverSheetFields::position(const clsField &field)
{
    // The position is kept as text in Description. toInt gives 0 for empty or non-numeric text and
    // qMax lifts negatives, so "", "x" and "-2" all mean that the field is not in the description.
    return qMax(0, field.Description().trimmed().toInt());
}

int CoverSheetFields::indexOfTag(int tag) const
{
    // Tags are handed out from 1, so 0 can stand for no field and gives -1 here.
    return tag > 0 ? int(m_tags.indexOf(tag)) : -1;
}

// The pointer goes into the type's own list, so adding or removing a field can invalidate it. Keep
// the tag across such steps and look the field up again.
clsField *CoverSheetFields::field(int prmTag)
{
    const int index = indexOfTag(prmTag);
    if (!m_type || index < 0 || index >= m_type->DossierFields().size())
        return nullptr;
    return &m_type->DossierFields()[index];
}

const clsField *CoverSheetFields::field(int prmTag) const
{
    const int index = indexOfTag(prmTag);
    if (!m_type || index < 0 || index >= m_type->DossierFields().size())
        return nullptr;
    return &m_type->DossierFields().at(index);
}

QList<int> &CoverSheetFields::listOf(List list)
{
    return list == List::Fields ? m_fieldList : list == List::Description ? m_descriptionList : m_indexList;
}

const QList<int> &CoverSheetFields::listOf(List list) const
{
    return list == List::Fields ? m_fieldList : list == List::Description ? m_descriptionList : m_indexList;
}

// m_nextTag is left alone, so a tag from before a reload does not come to name a different field
// afterwards.
void CoverSheetFields::clear()
{
    m_tags.clear();
    m_fieldList.clear();
    m_descriptionList.clear();
    m_indexList.clear();
    m_selectedField = m_selectedDescription = m_selectedIndex = -1;
    m_externalId = translatedText(m_translate, QStringLiteral("(automatisch)"));
}

void CoverSheetFields::load()
{
    clear();
    if (!m_type)
        return;
    QList<clsField> &fields = m_type->DossierFields();
    for (qsizetype i = 0; i < fields.size(); ++i)
        m_tags << m_nextTag++;

    // The field list in Order; Order then numbers its entries 1 to n.
    QList<int> byOrder(fields.size());
    // Indexes are sorted rather than the fields, because moving the fields would break their match
    // with m_tags.
    std::iota(byOrder.begin(), byOrder.end(), 0);
    // The stable sort keeps fields with equal Orders in their stored sequence. Orders 5, 2, 5
    // become 2, 1, 3.
    std::stable_sort(byOrder.begin(), byOrder.end(),
                     [&fields](int a, int b) { return fields.at(a).Order() < fields.at(b).Order(); });
    for (qsizetype k = 0; k < byOrder.size(); ++k) {
        fields[byOrder.at(k)].setOrder(int(k) + 1);
        m_fieldList << m_tags.at(byOrder.at(k));
    }

    // The description list in position order, whatever order the fields
    // come in; positions then number its entries 1 to m.
    QList<int> described;
    // Starting from byOrder lets fields that share a position fall in field-list order after the
    // stable sort below.
    for (const int index : std::as_const(byOrder)) {
        if (position(fields.at(index)) > 0)
            described << index;
    }
    std::stable_sort(described.begin(), described.end(),
                     [&fields](int a, int b) { return position(fields.at(a)) < position(fields.at(b)); });
    for (qsizetype k = 0; k < described.size(); ++k) {
        // Positions 2, 4, 4 become 1, 2, 3. Fields outside the description keep their text as it
        // is.
        fields[described.at(k)].setDescription(QString::number(k + 1));
        m_descriptionList << m_tags.at(described.at(k));
    }

    for (const int index : std::as_const(byOrder)) {
        if (fields.at(index).FieldIsIndex() > 0)
            m_indexList << m_tags.at(index);
    }
    showExternal();
}

void CoverSheetFields::showExternal()
{
    m_externalId = translatedText(m_translate, QStringLiteral("(automatisch)"));
    // The loop runs to the end, so if several fields carry the flag the last one in the field list
    // is shown; with none the automatic text remains.
    for (const int tag : std::as_const(m_fieldList)) {
        if (const clsField *f = field(tag); f && f->FieldIsExternal() > 0)
            m_externalId = f->FieldDescription();
    }
}

QStringList CoverSheetFields::entries(List prmList) const
{
    QStringList names;
    for (const int tag : listOf(prmList)) {
        const clsField *f = field(tag);
        // A tag without a field still yields an empty entry, so row numbers keep matching the tag
        // list.
        names << (f ? f->FieldDescription() : QString());
    }
    return names;
}

int &CoverSheetFields::selectionOf(List list)
{
    return list == List::Fields ? m_selectedField : list == List::Description ? m_selectedDescription : m_selectedIndex;
}

int CoverSheetFields::selectionOf(List list) const
{
    return list == List::Fields ? m_selectedField : list == List::Description ? m_selectedDescription : m_selectedIndex;
}

int CoverSheetFields::selected(List prmList) const
{
    // The stored index is checked on every read, so one that has fallen outside a shortened list
    // counts as no selection.
    const int index = selectionOf(prmList);
    return index >= 0 && index < listOf(prmList).size() ? index : -1;
}

void CoverSheetFields::setSelected(List prmList, int prmIndex)
{
    selectionOf(prmList) = prmIndex >= 0 && prmIndex < listOf(prmList).size() ? prmIndex : -1;
}

int CoverSheetFields::selectedTag(List list) const
{
    bool first = false, last = false;
    int index = -1;
    return fncGetSelectedField(list, first, last, index);
}

int CoverSheetFields::fncGetSelectedField(List prmList, bool &prmIsFirst, bool &prmIsLast, int &prmListIndex) const
{
    // The outputs are set before the early returns, so a caller that gets 0 finds both flags
    // false.
    prmIsFirst = prmIsLast = false;
    prmListIndex = selected(prmList);
    if (prmListIndex < 0)
        return 0;
    const int tag = listOf(prmList).at(prmListIndex);
    if (!field(tag))
        return 0;
    prmIsFirst = prmListIndex == 0;
    prmIsLast = prmListIndex == listOf(prmList).size() - 1;
    return tag;
}

CoverSheetFields::FieldMenu CoverSheetFields::fieldMenu() const
{
    FieldMenu menu;
    bool first = false, last = false;
    int index = -1;
    // With nothing selected the tag is 0 and field gives nullptr, so the menu keeps its defaults
    // and offers only a new field.
    const clsField *f = field(fncGetSelectedField(List::Fields, first, last, index));
    if (!f)
        return menu;
    menu.rename = menu.remove = true;
    menu.setExternal = f->FieldIsExternal() != 1;
    menu.delExternal = f->FieldIsExternal() == 1;
    menu.addDesc = position(*f) == 0;
    menu.addIndex = f->FieldIsIndex() <= 0;
    menu.up = !first;
    menu.down = !last;
    return menu;
}

CoverSheetFields::DescMenu CoverSheetFields::descMenu() const
{
    DescMenu menu;
    bool first = false, last = false;
    int index = -1;
    if (!fncGetSelectedField(List::Description, first, last, index))
        return menu;
    menu.remove = true;
    menu.up = !first;
    menu.down = !last;
    return menu;
}

bool CoverSheetFields::indexMenuDelete() const
{
    return selectedTag(List::Index) != 0;
}

// Serves three uses: a new field at 3 raises the others from 3 on by 1, a deleted field lowers
// those after it, and a move without prmAll touches just the neighbour whose place is taken.
// prmLeave exempts the field that already has its final Order.
void CoverSheetFields::fncShiftFieldOrders(int prmPosition, int prmLeave, bool prmDown, bool prmAll)
{
    if (!m_type)
        return;
    QList<clsField> &fields = m_type->DossierFields();
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (m_tags.value(i) == prmLeave)
            continue;
        const int order = fields.at(i).Order();
        if (order == prmPosition || (prmAll && order > prmPosition))
            fields[i].setOrder(order + (prmDown ? -1 : 1));
    }
}

int CoverSheetFields::fncMaxDescriptionPosition() const
{
    int highest = 0;
    if (m_type) {
        for (const clsField &f : m_type->DossierFields())
            highest = qMax(highest, position(f));
    }
    return highest;
}

void CoverSheetFields::fncShiftDescriptionPositions(int prmPosition, bool prmUp)
{
    if (!m_type)
        return;
    for (clsField &f : m_type->DossierFields()) {
        if (f.Description().trimmed().isEmpty())
            continue;
        const int p = position(f);
        // Only positions strictly above prmPosition move. After position 2 of 4 is taken out, 3
        // becomes 2 and 4 becomes 3.
        if (p > prmPosition)
            f.setDescription(QString::number(p + (prmUp ? 1 : -1)));
    }
}

void CoverSheetFields::fncRemoveFromDescription(int prmTag)
{
    if (!editable())
        return;
    if (prmTag == 0) {
        prmTag = selectedTag(List::Description);
    }
    clsField *f = field(prmTag);
    if (!f)
        return;
    // The position must be read before it is set to "0", as it tells where the gap is. Once at 0
    // the field itself is not shifted along with the others.
    const int p = position(*f);
    f->setDescription(QStringLiteral("0"));
    m_descriptionList.removeAll(prmTag);
    // Removing an entry shifts the rows after it, so the old index could point at a different
    // field.
    m_selectedDescription = -1;
    if (p > 0)
        fncShiftDescriptionPositions(p, false);
    changed();
}

void CoverSheetFields::fncRemoveFromIndex(int prmTag)
{
    if (!editable())
        return;
    if (prmTag == 0) {
        prmTag = selectedTag(List::Index);
    }
    clsField *f = field(prmTag);
    if (!f)
        return;
    // Search fields have no position of their own, so unlike the description there is no gap to
    // close.
    f->setFieldIsIndex(0);
    m_indexList.removeAll(prmTag);
    m_selectedIndex = -1;
    changed();
}

int CoverSheetFields::movableSelection(List list, bool up, int &index) const
{
    if (!editable())
        return 0;
    bool first = false, last = false;
    const int tag = fncGetSelectedField(list, first, last, index);
    // A 0 here makes the callers' field lookup give nullptr, which stops a move past either end of
    // the list.
    return (up && first) || (!up && last) ? 0 : tag;
}

void CoverSheetFields::moveEntry(List list, int index, bool up)
{
    // QList::move needs both indexes in range, which movableSelection has ensured. The field's own
    // Order or position must already be changed by the caller.
    listOf(list).move(index, index + (up ? -1 : 1));
    selectionOf(list) = -1;
    changed();
}

void CoverSheetFields::fncMoveField(bool prmUp)
{
    int index = -1;
    const int tag = movableSelection(List::Fields, prmUp, index);
    clsField *f = field(tag);
    if (!f)
        return;
    const int order = f->Order() + (prmUp ? -1 : 1);
    f->setOrder(order);
    // Both fields hold the same Order at this moment, so the tag is passed to spare the moved one.
    // Moving up from 3 sets it to 2, and the other field at 2 goes to 3.
    fncShiftFieldOrders(order, tag, !prmUp, false);
    moveEntry(List::Fields, index, prmUp);
}

void CoverSheetFields::fncMoveInDescription(bool prmUp)
{
    int index = -1;
    const int tag = movableSelection(List::Description, prmUp, index);
    clsField *f = field(tag);
    if (!f)
        return;
    const int p = position(*f);
    const int moved = p + (prmUp ? -1 : 1);
    // The neighbour takes over the old position before the field gets its new one: moving down
    // from 2, the entry at 3 becomes 2 and the field becomes 3.
    for (const int other : std::as_const(m_descriptionList)) {
        clsField *o = field(other);
        if (other != tag && o && position(*o) == moved)
            o->setDescription(QString::number(p));
    }
    f->setDescription(QString::number(moved));
    moveEntry(List::Description, index, prmUp);
}

void CoverSheetFields::fncSetExternalId(int prmValue)
{
    if (!editable())
        return;
    const QString question =
        translatedText(m_translate,
                       QStringLiteral("Hiermee veranderd u de relatie tussen uw ingevoerde gegevens en uw dossiers."))
        + kCrLf
        + translatedText(m_translate,
                         QStringLiteral("Als er al dossiers van dit type gemaakt zijn wordt dit NIET aangeraden."))
        + kCrLf + translatedText(m_translate, QStringLiteral("Weet u zeker dat u door wilt gaan?"));
    // Any answer other than Yes leaves the fields, the lists and the change state untouched.
    if (m_prompts.msgBox(question, int(prompt::YesNo) | int(prompt::Question),
                         translatedText(m_translate, QStringLiteral("Veranderd external id")))
        != prompt::Yes)
        return;
    // All flags are cleared first, so at most one field is the key field afterwards.
    for (clsField &f : m_type->DossierFields())
        f.setFieldIsExternal(0);
    if (prmValue == 1) {
        if (clsField *f = field(selectedTag(List::Fields)))
            f->setFieldIsExternal(1);
    }
    showExternal();
    changed();
}

void CoverSheetFields::mnuNewField_Click()
{
    if (!editable())
        return;
    if (m_type->DossierFields().size() >= kMostFields) {
        m_prompts.msgBox(translatedText(m_translate, QStringLiteral("U kunt maar maximaal 30 velden opnemen")),
                         int(prompt::OkOnly) | int(prompt::Exclamation),
                         translatedText(m_translate, QStringLiteral("Beperking aantal velden")));
        return;
    }
    const clsField *selectedField = field(selectedTag(List::Fields));
    // A new field goes directly after the selected one, or at the end when none is selected. The
    // Order is worked out before CreateField, since the pointer may not survive the list growing.
    const int newPosition = selectedField ? selectedField->Order() + 1 : int(m_type->DossierFields().size()) + 1;
    const QString name = ask(QStringLiteral("Omschrijving van het veld"), QStringLiteral("Geef veldomschrijving"), QString());
    if (name.isEmpty())
        return;
    m_type->CreateField(newPosition, name, 0, 0, 0, QStringLiteral("string"));
    const int tag = m_nextTag++;
    // The tag goes last in m_tags, which relies on CreateField having put its field last in
    // DossierFields.
    m_tags << tag;
    // Orders count from 1 and list rows from 0: with the field at Order 2 selected, the new one
    // gets Order 3 and row 2.
    m_fieldList.insert(qBound(0, newPosition - 1, int(m_fieldList.size())), tag);
    // The tag must be in m_tags by now, or the new field would not be recognised as prmLeave and
    // would be shifted too.
    fncShiftFieldOrders(newPosition, tag, false, true);
    m_selectedField = int(m_fieldList.indexOf(tag));
    changed();
}

void CoverSheetFields::mnuRenameField_Click()
{
    if (!editable())
        return;
    const int tag = selectedTag(List::Fields);
    clsField *f = field(tag);
    if (!f)
        return;
    const QString name = ask(QStringLiteral("Geef de gewijzigde omschrijving van het veld."),
                             QStringLiteral("Wijzigen veldnaam"), f->FieldDescription());
    if (!name.isEmpty() && name != f->FieldDescription()) {
        // Every list shows the name through the field, the key-field box
        // through showExternal.
        f->setFieldDescription(name);
        showExternal();
    }
    changed();
}

// Takes the field out of its roles while its tag still resolves, then drops field and tag. The
// helpers report changes themselves, so the callback can run several times in one delete, also
// while the field still exists.
void CoverSheetFields::mnuDelField_Click()
{
    if (!editable())
        return;
    const int tag = selectedTag(List::Fields);
    clsField *f = field(tag);
    if (!f)
        return;
    const int order = f->Order();
    if (f->FieldIsExternal() != 0)
        fncSetExternalId(0);
    // The field is looked up anew by tag after the question instead of reusing the earlier
    // pointer.
    if (field(tag)->FieldIsIndex() > 0)
        fncRemoveFromIndex(tag);
    if (position(*field(tag)) > 0)
        fncRemoveFromDescription(tag);
    // One index serves both removals, which keeps m_tags parallel to DossierFields.
    const int at = indexOfTag(tag);
    m_type->DossierFields().removeAt(at);
    m_tags.removeAt(at);
    m_fieldList.removeAll(tag);
    // Closes the gap: after Order 2 of 4 is deleted, 3 becomes 2 and 4 becomes 3. The tag no
    // longer names a field, so no remaining field is exempted.
    fncShiftFieldOrders(order, tag, true, true);
    m_selectedField = -1;
    // The field is gone, whatever the answer about the key field was.
    showExternal();
    changed();
}

void CoverSheetFields::mnuAddDesc_Click()
{
    if (!editable())
        return;
    const int tag = selectedTag(List::Fields);
    clsField *f = field(tag);
    if (!f || position(*f) > 0)
        return;
    // The highest position plus one matches adding the tag at the end of the list, so rows and
    // positions stay in step.
    f->setDescription(QString::number(fncMaxDescriptionPosition() + 1));
    m_descriptionList << tag;
    changed();
}

void CoverSheetFields::mnuAddIndex_Click()
{
    if (!editable())
        return;
    const int tag = selectedTag(List::Fields);
    clsField *f = field(tag);
    if (!f || f->FieldIsIndex() > 0)
        return;
    f->setFieldIsIndex(1);
    // A new search field is shown last until the next load, which lists the search fields in Order
    // again.
    m_indexList << tag;
    changed();
}
