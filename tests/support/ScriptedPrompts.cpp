#include "ScriptedPrompts.h"

int ScriptedPrompts::msgBox(const QString &text, int style, const QString &title)
{
    m_shown.append({text, style, title});
    return m_answers.isEmpty() ? prompt::defaultAnswer(style) : m_answers.takeFirst();
}

QString ScriptedPrompts::inputBox(const QString &prompt, const QString &, const QString &defaultText, bool *accepted)
{
    m_asked.append(prompt);
    const QString typed = m_typed.isEmpty() ? defaultText : m_typed.takeFirst();
    if (accepted)
        *accepted = !typed.isNull();
    return typed.isNull() ? QString() : typed;
}
