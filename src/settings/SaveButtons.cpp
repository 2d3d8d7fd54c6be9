/*
 * Keeps one flag of unsaved changes per page and turns an attempt to leave into questions, one per
 * raised flag. Asking does not lower a flag itself; that is left to the save callbacks and other
 * callers of setEnabled.
 */
#include "SaveButtons.h"

#include "PromptService.h"
#include "clsTranslate.h"

void SaveButtons::setEnabled(Button prmButton, bool prmEnabled)
{
    // Setting the same state again is silent, so a listener that repeats it does not call itself
    // endlessly.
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
    for (int button = 0; button < Count && !prmCancel; ++button) {
        // Read at each turn, so a flag lowered by an earlier save is not asked about.
        if (!m_enabled.at(button))
            continue;
        const int answer =
            m_prompts.msgBox(translatedText(m_translate, QStringLiteral("Wilt u de wijzigingen opslaan?")),
                             int(prompt::YesNoCancel) | int(prompt::Question),
                             translatedText(m_translate, QStringLiteral("Wijzigingen opslaan")));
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
