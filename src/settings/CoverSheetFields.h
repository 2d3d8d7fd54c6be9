#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class PromptService;
class clsDossierType;
class clsField;
class clsTranslate;

// The cover-sheet fields of the loaded dossier type as the settings window
// edits them, without the window: the field list (every field, in Order),
// the description list (the fields of the dossier description, in
// position), the search-field list and the key field. Every command
// changes only the type's fields in memory and the lists, and then reports
// a change (the type's "Opslaan" becomes enabled); the type's save writes
// them.
//
// Each list entry is bound to its own field by a tag the lists keep, also
// for fields added since the type was loaded (which have FieldId 0) and
// for fields that share a name. The window shows the lists, tells which
// entry is selected and calls the commands of the context menus.
class CoverSheetFields {
public:
    static constexpr int kMostFields = 30;
    enum class List { Fields, Description, Index };

    struct FieldMenu {
        bool newField = true;
        bool rename = false;
        bool remove = false;
        bool setExternal = false;
        bool delExternal = false;
        bool addDesc = false;
        bool addIndex = false;
        bool up = false;
        bool down = false;
    };
    struct DescMenu {
        bool remove = false;
        bool up = false;
        bool down = false;
    };

    explicit CoverSheetFields(PromptService &prompts);

    void setTranslate(const clsTranslate *prmTranslate) { m_translate = prmTranslate; }
    // The type whose fields are edited (the window's loaded type); nullptr
    // or a type that is not loaded: no commands.
    void setType(clsDossierType *prmType) { m_type = prmType; }
    // Without it the commands change nothing.
    void setAllowUpdate(bool prmAllowUpdate) { m_allowUpdate = prmAllowUpdate; }
    bool AllowUpdate() const { return m_allowUpdate; }
    // Called after every command that changed the fields.
    void setChanged(std::function<void()> prmChanged) { m_changed = std::move(prmChanged); }

    // Fills the lists from the type's fields; nothing is selected. Orders
    // and description positions that have gaps or repeats are numbered 1,
    // 2, 3 … in their order, so that every command finds them so.
    void load();
    // Empties the lists (no type loaded).
    void clear();

    QStringList entries(List prmList) const;
    QString externalIdText() const { return m_externalId; }
    // The selected entry of a list; -1 for none.
    int selected(List prmList) const;
    void setSelected(List prmList, int prmIndex);

    // What the context menus offer now; both need AllowUpdate to open.
    FieldMenu fieldMenu() const;
    DescMenu descMenu() const;
    bool indexMenuDelete() const;

    // The menu commands.
    void mnuNewField_Click();
    void mnuRenameField_Click();
    void mnuDelField_Click();
    void mnuSetExternal_Click() { fncSetExternalId(1); }
    void mnuDelExternal_Click() { fncSetExternalId(0); }
    void mnuAddDesc_Click();
    void mnuAddIndex_Click();
    void mnuUp_Click() { fncMoveField(true); }
    void mnuDown_Click() { fncMoveField(false); }
    void mnuDelFromDesc_Click() { fncRemoveFromDescription(); }
    void mnuUpFromDesc_Click() { fncMoveInDescription(true); }
    void mnuDownFromDesc_Click() { fncMoveInDescription(false); }
    void mnuDelIndex_Click() { fncRemoveFromIndex(); }

    // The operations the commands are made of. A field is named by its
    // tag; 0 is none.
    // The field of the selected entry of a list, with whether that entry is
    // the list's first or last and its index; 0 when none is selected.
    int fncGetSelectedField(List prmList, bool &prmIsFirst, bool &prmIsLast, int &prmListIndex) const;
    // Adds 1 (or, down, subtracts 1) to the Order of the other field at
    // prmPosition and, with prmAll, of every field after it.
    void fncShiftFieldOrders(int prmPosition, int prmLeave, bool prmDown, bool prmAll);
    // The highest description position; 0 when no field takes part.
    int fncMaxDescriptionPosition() const;
    // Adds 1 (up) or subtracts 1 from every description position above
    // prmPosition.
    void fncShiftDescriptionPositions(int prmPosition, bool prmUp);
    // Takes a field (0: the one selected in the description list) out of
    // the description and closes the gap.
    void fncRemoveFromDescription(int prmTag = 0);
    // Takes a field (0: the one selected in the search-field list) out of
    // the search fields.
    void fncRemoveFromIndex(int prmTag = 0);
    void fncMoveField(bool prmUp);
    void fncMoveInDescription(bool prmUp);
    // After a question: 1 makes the selected field the key field, 0 leaves
    // the type without one.
    void fncSetExternalId(int prmValue);

    // The field a tag names; nullptr when it names none.
    clsField *field(int prmTag);
    const clsField *field(int prmTag) const;

private:
    bool editable() const;
    // The field of the selected entry of a list; 0 for none.
    int selectedTag(List list) const;
    QString ask(const QString &prompt, const QString &title, const QString &defaultText) const;
    int indexOfTag(int tag) const;
    static int position(const clsField &field);
    QList<int> &listOf(List list);
    const QList<int> &listOf(List list) const;
    int &selectionOf(List list);
    int selectionOf(List list) const;
    // The selected entry's field when it can move one place up (or down)
    // in its list, with its index there; 0 otherwise.
    int movableSelection(List list, bool up, int &index) const;
    // Moves a list's entry at index one place up (or down), clears the
    // list's selection and marks the change.
    void moveEntry(List list, int index, bool up);
    void showExternal();
    void changed();

    PromptService &m_prompts;
    const clsTranslate *m_translate = nullptr;
    clsDossierType *m_type = nullptr;
    bool m_allowUpdate = false;
    std::function<void()> m_changed;

    // Parallel to the type's DossierFields: the tag of each field.
    QList<int> m_tags;
    int m_nextTag = 1;
    QList<int> m_fieldList;
    QList<int> m_descriptionList;
    QList<int> m_indexList;
    int m_selectedField = -1;
    int m_selectedDescription = -1;
    int m_selectedIndex = -1;
    QString m_externalId;
};
