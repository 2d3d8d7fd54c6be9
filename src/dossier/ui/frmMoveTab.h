#pragma once

#include "clsDossierTab.h"

#include <QDialog>
#include <QList>

class QLabel;
class QListWidget;
class QPushButton;
class clsTranslate;

// Asks before which tab the selected tab is to go, or whether it goes to
// the end. Only collects the choice: BeforeIndex counts from 1, the number
// of tabs + 1 is the end, 0 means cancelled.
class frmMoveTab final : public QDialog {
    Q_OBJECT

public:
    explicit frmMoveTab(QWidget *parent = nullptr);

    void setTranslate(clsTranslate *New_Translate);
    clsTranslate *Translate() const { return m_translate; }
    qint32 BeforeIndex() const { return m_beforeIndex; }
    // The dossier's tabs, in order; the list is filled from them by
    // fncInitialize.
    void setTabs(const QList<clsDossierTab> &prmTabs) { m_tabs = prmTabs; }
    QList<clsDossierTab> Tabs() const { return m_tabs; }
    qint32 fncInitialize();


private:
    void cmdOk_Click();

    QLabel *m_lblBefore;
    QListWidget *m_lstTabs;
    QPushButton *m_cmdOk;
    QPushButton *m_cmdCancel;
    clsTranslate *m_translate = nullptr;
    QList<clsDossierTab> m_tabs;
    qint32 m_beforeIndex = 0;
};
