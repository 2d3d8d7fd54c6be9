#include "SaveButtons.h"

#include "PromptService.h"
#include "clsTranslate.h"

void SaveButtons::setEnabled(Button prmButton, bool prmEnabled)
{
    if (m_enabled.at(prmButton) == prmEnabled)
        return;
    m_enabled.at(prmButton) = prmEnabled;
    if (m_changed)
        m_changed();
}

bool SaveButtons::anyEnabled() const
{
    for (const bool enabled : m_enabled) {
        if (enabled)
            return true;
    }
    return false;
}

void SaveButtons::fncAskSaveChanges(bool &prmCancel)
{
    prmCancel = false;
    const auto text = [this](const QString &dutch) { return m_translate ? m_translate->GetText(dutch) : dutch; };
    for (int button = 0; button < Count && !prmCancel; ++button) {
        if (!m_enabled.at(button))
            continue;
        const int answer = m_prompts.msgBox(text(QStringLiteral("Wilt u de wijzigingen opslaan?")),
                                            int(prompt::YesNoCancel) | int(prompt::Question),
                                            text(QStringLiteral("Wijzigingen opslaan")));
        if (answer == prompt::Cancel) {
            prmCancel = true;
        } else if (answer == prompt::Yes) {
            // A page whose save is not there yet cannot lose its changes by
            // being left: it keeps them, as after a refused save.
            const bool saved = m_save.at(button) && m_save.at(button)();
            if (!saved)
                prmCancel = true;
        }
    }
}
