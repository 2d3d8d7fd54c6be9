#pragma once

#include <QString>

// One tab: of a dossier type (TabId is the type tab's stable id) or of a
// dossier (TabId is then its RefTabId). A plain carrier of values.
class clsDossierTab {
public:
    qint32 TabId() const { return m_tabId; }
    void setTabId(qint32 prmTabId) { m_tabId = prmTabId; }

    // The key of the tab's kind of documents.
    const QString &TabType() const { return m_tabType; }
    void setTabType(const QString &prmTabType) { m_tabType = prmTabType; }

    const QString &TabDescription() const { return m_tabDescription; }
    void setTabDescription(const QString &prmTabDescription) { m_tabDescription = prmTabDescription; }

    // Position among the tabs, from 1.
    qint32 Order() const { return m_order; }
    void setOrder(qint32 prmOrder) { m_order = prmOrder; }

    // Whether a new dossier gets this tab by itself; a tab never told
    // otherwise does.
    bool AutoCreate() const { return m_autoCreate; }
    void setAutoCreate(bool prmAutoCreate) { m_autoCreate = prmAutoCreate; }

    // A dossier's tab that was edited and still has to be written.
    bool Changed() const { return m_changed; }
    void setChanged(bool prmChanged) { m_changed = prmChanged; }

private:
    qint32 m_tabId = 0;
    QString m_tabType;
    QString m_tabDescription;
    qint32 m_order = 0;
    bool m_autoCreate = true;
    bool m_changed = false;
};
