#pragma once

#include "AppContext.h"
#include "DbConnection.h"
#include "clsSettings.h"

#include <QString>

#include <array>
#include <functional>

class PromptService;
class clsTranslate;

// The settings of the backlog conversion without widgets, for the page
// "Backlog instellingen" and for the control ctrlBackLogSettings: the
// folder of the conversion images and, per number of tabs from 1 to 19,
// twenty rows of a target ("Naar:") and a name ("Naam:"), all shared
// settings of section "BackLogSettings". Edits wait for fncSave.
class BacklogSettings {
public:
    static constexpr int kRowCount = 20;
    static constexpr int kMostTabs = 19;
    static inline const QString kSection = QStringLiteral("BackLogSettings");

    struct Row {
        QString folder; // txtFolder(i)
        QString name;   // txtName(i)
        bool enabled = false;
    };

    explicit BacklogSettings(PromptService &prompts) : m_prompts(prompts) { }

    // The database and the translator of the messages; the page asks no
    // rights of the context (setAllowEdit says what it may do).
    void setContext(const AppContext &prmContext);
    // The right to change the program's settings ("EditSettings").
    void setAllowEdit(bool prmAllow) { m_allowEdit = prmAllow; }
    bool AllowEdit() const { return m_allowEdit; }
    // The control's way: once a number is chosen the choice stays until
    // the rows are saved or loaded again.
    void setLockNumberAfterChoice(bool prmLock) { m_lockNumber = prmLock; }
    // Called with true when there are unsaved changes, false when not.
    void setChanged(std::function<void(bool)> prmChanged) { m_changed = std::move(prmChanged); }

    // "<n> Doc<ii>" or "<n> NameDoc<ii>".
    static QString keyOf(int prmTabs, bool prmName, int prmRow);

    // Reads the folder, shows the rows of 1 tab; only row 0 can be edited.
    void fncLoad();
    // Shows the rows of that number of tabs (1 to 19); rows 0 to n can be
    // edited. Unsaved edits of the rows are dropped.
    void cmbNumberOfTabs_Click(int prmTabs);
    // Rows 0 to prmCount editable (unless prmDisable), the rest the other way.
    qint32 fncEnableBacklogRows(int prmCount, bool prmDisable);
    // Stores the folder and the 40 keys of the number shown: true when
    // stored, false when refused or failed (told).
    [[nodiscard]] bool cmdSaveBacklog_Click();
    void cmdBrowseBackLogPath_Click(quintptr prmOwner = 0);

    // Changes made by the person.
    void setPath(const QString &prmPath);
    void setFolder(int prmRow, const QString &prmText);
    void setName(int prmRow, const QString &prmText);

    QString txtBackLogPath() const { return m_path; }
    // The number shown in the combo box; 0 before the first load.
    int numberOfTabs() const { return m_tabs; }
    bool numberEnabled() const { return m_numberEnabled && m_allowEdit; }
    const Row &row(int prmRow) const { return m_rows.at(prmRow); }
    bool isChanged() const { return m_pending; }

private:
    QString read(const QString &key);
    void setPending(bool pending);

    PromptService &m_prompts;
    clsSettings m_settings;
    DbConnection m_connection;
    const clsTranslate *m_translate = nullptr;
    bool m_allowEdit = true;
    bool m_lockNumber = false;
    std::function<void(bool)> m_changed;
    QString m_path;
    int m_tabs = 0;
    bool m_numberEnabled = true;
    bool m_pending = false;
    std::array<Row, kRowCount> m_rows;
};
