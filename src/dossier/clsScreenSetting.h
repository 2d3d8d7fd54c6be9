#pragma once

#include <QString>

// One element of another program's window: in a fresh capture its class
// and its text (indented by its depth in the window), in a recorded screen
// also the row's id, the dossier field it feeds and the words of its text
// that are left out of the search. A plain record.
class clsScreenSetting {
public:
    // The order (intOrder) of the dossier field the element feeds; 0: none.
    qint32 FieldOrder() const { return m_fieldOrder; }
    void setFieldOrder(qint32 value) { m_fieldOrder = value; }
    // The numbers of the words left out, ";"-separated; "" leaves none out.
    QString SearchTokens() const { return m_searchTokens; }
    void setSearchTokens(const QString &value) { m_searchTokens = value; }
    // The linked field's description; "" when the element feeds no field.
    QString FieldDescription() const { return m_fieldDescription; }
    void setFieldDescription(const QString &value) { m_fieldDescription = value; }
    QString WindowText() const { return m_windowText; }
    void setWindowText(const QString &value) { m_windowText = value; }
    QString Class() const { return m_class; }
    void setClass(const QString &value) { m_class = value; }
    // tblScreenSettings.Id of a loaded row; 0 in a fresh capture.
    qint32 Id() const { return m_id; }
    void setId(qint32 value) { m_id = value; }

    bool operator==(const clsScreenSetting &other) const = default;

private:
    qint32 m_fieldOrder = 0;
    QString m_searchTokens;
    QString m_fieldDescription;
    QString m_windowText;
    QString m_class;
    qint32 m_id = 0;
};
