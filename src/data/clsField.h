#pragma once

#include <QString>

// One field of a dossier type's cover sheet, or one item of a tab type's
// checklist. A plain carrier of values: the classes that load and save the
// types fill it, the search and the settings window read and edit it.
class clsField {
public:
    clsField();

    // Checklist item: the document descriptions that count for it, as a
    // TAB-separated list.
    const QString &DescriptionsToCheck() const { return m_descriptionsToCheck; }
    void setDescriptionsToCheck(const QString &prmDescriptionsToCheck)
    {
        m_descriptionsToCheck = prmDescriptionsToCheck;
    }

    // The name shown on the cover sheet and in the search, or the checklist
    // item's text.
    const QString &FieldDescription() const { return m_fieldDescription; }
    void setFieldDescription(const QString &prmFieldDescription)
    {
        m_fieldDescription = prmFieldDescription;
    }

    // The field's place in the dossier's description, kept as the text it
    // was stored as: "1" for the first part, "0" or empty when not part of it.
    const QString &Description() const { return m_description; }
    void setDescription(const QString &prmDescription) { m_description = prmDescription; }

    // Position among the type's fields (or the checklist's items), from 1.
    qint32 Order() const { return m_order; }
    void setOrder(qint32 prmOrder) { m_order = prmOrder; }

    const QString &FieldType() const { return m_fieldType; }
    void setFieldType(const QString &prmFieldType) { m_fieldType = prmFieldType; }

    // The row's Id.
    qint32 FieldId() const { return m_fieldId; }
    void setFieldId(qint32 prmFieldId) { m_fieldId = prmFieldId; }

    // Checklist item: how many documents are expected.
    qint32 NumberToRecieve() const { return m_numberToRecieve; }
    void setNumberToRecieve(qint32 prmNumberToRecieve) { m_numberToRecieve = prmNumberToRecieve; }

    // 1 when the field holds the dossier's key (its external id), else 0.
    qint32 FieldIsExternal() const { return m_fieldIsExternal; }
    void setFieldIsExternal(qint32 prmFieldIsExternal) { m_fieldIsExternal = prmFieldIsExternal; }

    // 1 when the search shows a search box and a result column for it.
    qint32 FieldIsIndex() const { return m_fieldIsIndex; }
    void setFieldIsIndex(qint32 prmFieldIsIndex) { m_fieldIsIndex = prmFieldIsIndex; }

    // Placement in a field-layout window, in window units. Not stored, so
    // a loaded field holds 0.
    qint32 Top() const { return m_top; }
    void setTop(qint32 prmTop) { m_top = prmTop; }
    qint32 Left() const { return m_left; }
    void setLeft(qint32 prmLeft) { m_left = prmLeft; }
    qint32 Height() const { return m_height; }
    void setHeight(qint32 prmHeight) { m_height = prmHeight; }
    qint32 Width() const { return m_width; }
    void setWidth(qint32 prmWidth) { m_width = prmWidth; }

private:
    QString m_descriptionsToCheck;
    QString m_fieldDescription;
    QString m_description;
    qint32 m_order = 0;
    QString m_fieldType;
    qint32 m_fieldId = 0;
    qint32 m_numberToRecieve = 0;
    qint32 m_fieldIsExternal = 0;
    qint32 m_fieldIsIndex = 0;
    qint32 m_top = 0;
    qint32 m_left = 0;
    qint32 m_height = 0;
    qint32 m_width = 0;
};
