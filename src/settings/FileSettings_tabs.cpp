// The tabs of the loaded dossier type: the tab list, the tab shown with its
// default folders and checklist, and the tab commands, which write at once.

#include "FileSettings.h"

#include "PromptService.h"
#include "SimpelFunc.h"
#include "clsTranslate.h"

namespace {

// The tab type a settings key shows: its second "^"-separated part.
QString tabTypeOf(const QString &key)
{
    return SimpelFunc::fncGetItem(key, 2, QStringLiteral("^"));
}

} // namespace

void FileSettings::fncLoadTabs(const QString &prmTabType)
{
    m_loadingTabs = true;
    m_tabs = m_currentType.DossierTabs();
    m_selectedTab = -1;
    int remembered = 0;
    for (int i = 0; i < m_tabs.size(); ++i) {
        if (m_tabs.at(i).TabType() == prmTabType)
            remembered = i;
    }
    Q_EMIT tabsChanged();
    if (!m_tabs.isEmpty()) {
        cmbTabs_Click(remembered);
    } else {
        // A type without tabs shows no checklist.
        m_autoCreate = false;
        m_checkList.clear();
        Q_EMIT checkListChanged();
    }
    m_loadingTabs = false;
    Q_EMIT tabsChanged();
}

void FileSettings::cmbTabs_Click(int prmEntry)
{
    if (prmEntry < 0 || prmEntry >= m_tabs.size())
        return;
    const clsDossierTab &tab = m_tabs.at(prmEntry);
    const int before = m_selectedTab;
    m_selectedTab = prmEntry;
    if (tabTypeOf(m_settingKey) == tab.TabType()) {
        Q_EMIT tabsChanged();
        return;
    }
    bool cancel = false;
    fncAskSaveChanges(cancel);
    if (cancel) {
        // Back to the tab whose folders and checklist are still shown.
        m_selectedTab = before;
        for (int i = 0; i < m_tabs.size(); ++i) {
            if (tabTypeOf(m_settingKey) == m_tabs.at(i).TabType())
                m_selectedTab = i;
        }
        Q_EMIT tabsChanged();
        return;
    }
    setSettingKey(m_currentType.DossierType() + QLatin1Char('^') + tab.TabType());
    // Showing the tab's value is no change by the user: nothing is written.
    m_autoCreate = tab.AutoCreate();
    m_checkList.fncLoadCheckList(tab.TabType(), m_currentType.DossierType());
    m_saveButtons.setEnabled(SaveButtons::btnSaveChecklist, false);
    Q_EMIT checkListChanged();
    Q_EMIT tabsChanged();
    Q_EMIT enabledChanged();
}

void FileSettings::chkAutoCreate_Click(bool prmChecked)
{
    if (m_loadingTabs)
        return;
    if (!canEditTab() || prmChecked == m_tabs.at(m_selectedTab).AutoCreate()) {
        Q_EMIT tabsChanged(); // the box shows the tab's value again
        return;
    }
    clsDossierTab tab = m_tabs.at(m_selectedTab);
    tab.setAutoCreate(prmChecked);
    const qint32 result = m_currentType.UpdateTab(tab);
    if (result == 0) {
        m_tabs[m_selectedTab] = tab;
        for (clsDossierTab &held : m_currentType.DossierTabs()) {
            if (held.TabId() == tab.TabId())
                held.setAutoCreate(prmChecked);
        }
        m_autoCreate = prmChecked;
    } else if (result == clsDossierType::kNotFound) {
        message(QStringLiteral("Deze tab bestaat niet meer. Het is mogelijk door een andere gebruiker verwijderd."),
                prompt::Exclamation);
    } else {
        reportError(QStringLiteral("chkAutoCreate_Click"), m_currentType.lastError());
    }
    Q_EMIT tabsChanged();
}

void FileSettings::cmdNewTab_Click()
{
    if (!canNewTab())
        return;
    const QString tabType =
        ask(translatedText(m_translate, QStringLiteral("Geef de naam van het dossier dat behoort in deze nieuwe tab")),
            QString(), QString());
    if (tabType.isEmpty() || refusedKey(tabType))
        return;
    // The tab type names the tab's folders and checklist within the type:
    // two tabs of one type must not share it.
    for (const clsDossierTab &tab : std::as_const(m_tabs)) {
        if (tab.TabType().compare(tabType, Qt::CaseInsensitive) == 0) {
            message(QStringLiteral("Dit dossiertype heeft al een tab met de naam $%$."), prompt::Exclamation,
                    {tab.TabType()});
            return;
        }
    }
    const QString description =
        ask(translatedText(m_translate, QStringLiteral("Geef de omschrijving die u wilt tonen voor deze nieuwe tab")),
            QString(), QString());
    if (description.isEmpty())
        return;
    if (m_currentType.CreateTab(tabType, description, true) != 0) {
        reportError(QStringLiteral("cmdNewTab_Click"), m_currentType.lastError());
        return;
    }
    // Selects the new tab, the last one, which shows it.
    fncLoadTabs(tabType);
}

void FileSettings::cmdRenameTab_Click()
{
    if (!canEditTab())
        return;
    const clsDossierTab tab = m_tabs.at(m_selectedTab);
    const QString answer = ask(translatedText(m_translate, QStringLiteral("Geef de nieuwe naam van deze tab")),
                               translatedText(m_translate, QStringLiteral("Hernomen tab $%$"), {tab.TabDescription()}),
                               tab.TabDescription());
    if (answer.isEmpty() || answer == tab.TabDescription())
        return;
    const qint32 result = m_currentType.RenameTab(tab.TabId(), answer);
    if (result == clsDossierType::kNotFound) {
        message(QStringLiteral("Deze tab bestaat niet meer. Het is mogelijk door een andere gebruiker verwijderd."),
                prompt::Exclamation);
        return;
    }
    if (result != 0) {
        reportError(QStringLiteral("cmdRenameTab_Click"), m_currentType.lastError());
        return;
    }
    m_tabs[m_selectedTab].setTabDescription(answer);
    for (clsDossierTab &held : m_currentType.DossierTabs()) {
        if (held.TabId() == tab.TabId())
            held.setTabDescription(answer);
    }
    Q_EMIT tabsChanged();
}

void FileSettings::cmdDelTab_Click()
{
    if (!canEditTab())
        return;
    const clsDossierTab tab = m_tabs.at(m_selectedTab);
    if (m_prompts.msgBox(
            translatedText(m_translate, QStringLiteral("Wilt u de tab $%$ verwijderen?"), {tab.TabDescription()}),
            int(prompt::YesNo) | int(prompt::Question) | int(prompt::DefaultButton2),
            translatedText(m_translate, QStringLiteral("Bevestigen verwijderen")))
        != prompt::Yes)
        return;
    const qint32 result = m_currentType.DeleteTab(tab.TabId());
    if (result == clsDossierType::kDatabaseError) {
        reportError(QStringLiteral("cmdDelTab_Click"), m_currentType.lastError());
        return;
    }
    if (result != 0) {
        message(QStringLiteral("De tab kon niet worden verwijderd."), prompt::Critical);
        return;
    }
    // The copies follow the rows: the tab is gone, the others are numbered
    // 1, 2, 3 … as the delete numbered them.
    m_tabs.removeAt(m_selectedTab);
    QList<clsDossierTab> &held = m_currentType.DossierTabs();
    for (qsizetype i = held.size() - 1; i >= 0; --i) {
        if (held.at(i).TabId() == tab.TabId())
            held.removeAt(i);
    }
    for (qsizetype i = 0; i < m_tabs.size(); ++i)
        m_tabs[i].setOrder(qint32(i) + 1);
    for (qsizetype i = 0; i < held.size(); ++i)
        held[i].setOrder(qint32(i) + 1);
    m_selectedTab = -1;
    if (!m_tabs.isEmpty()) {
        cmbTabs_Click(0);
    } else {
        // Nothing of the deleted tab stays shown.
        setSettingKey(m_currentType.DossierType());
        m_autoCreate = false;
        m_checkList.clear();
        m_saveButtons.setEnabled(SaveButtons::btnSaveChecklist, false);
        Q_EMIT checkListChanged();
    }
    Q_EMIT tabsChanged();
    Q_EMIT enabledChanged();
}
