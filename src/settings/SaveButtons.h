#pragma once

#include <QString>

#include <array>
#include <functional>

class PromptService;
class clsTranslate;

// The settings window's record of unsaved changes: four "Opslaan" buttons,
// one per page that keeps edits, each enabled exactly while its page has
// changes that are not saved. Leaving a page, a type or a tab, or closing
// the window, asks about each enabled button in turn.
class SaveButtons {
public:
    // In the order the questions come.
    enum Button { cmdSaveType = 0, btnSaveChecklist, cmdSaveFileLocations, cmdSaveBacklog, Count };

    explicit SaveButtons(PromptService &prompts) : m_prompts(prompts) { }

    void setTranslate(const clsTranslate *prmTranslate) { m_translate = prmTranslate; }

    bool isEnabled(Button prmButton) const { return m_enabled.at(prmButton); }
    void setEnabled(Button prmButton, bool prmEnabled);
    bool anyEnabled() const;
    // What the button's click does: true when the page was saved, false
    // when the save refused (it has told the user why).
    void setSave(Button prmButton, std::function<bool()> prmSave) { m_save.at(prmButton) = std::move(prmSave); }
    // Called whenever a button changes state.
    void setChanged(std::function<void()> prmChanged) { m_changed = std::move(prmChanged); }

    // For each enabled button, in button order: "Wilt u de wijzigingen
    // opslaan?" with Yes, No and Cancel. Yes saves that page, No leaves its
    // changes pending, Cancel sets prmCancel and asks no further. A save
    // that refuses counts as Cancel: what was typed is kept and the action
    // that asked does not go on.
    void fncAskSaveChanges(bool &prmCancel);

private:
    PromptService &m_prompts;
    const clsTranslate *m_translate = nullptr;
    std::array<bool, Count> m_enabled{};
    std::array<std::function<bool()>, Count> m_save;
    std::function<void()> m_changed;
};
