#include "ScriptedPrompts.h"

int ScriptedPrompts::msgBox(const QString &text, int style, const QString &title)
{
    m_shown.append({text, style, title});
    return m_answers.isEmpty() ? prompt::defaultAnswer(style) : m_answers.takeFirst();
}
