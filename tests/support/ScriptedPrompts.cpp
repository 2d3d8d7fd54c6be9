/*
 * Stands in for the user: each prompt passes through ProgramHolds, is recorded, and then takes the
 * oldest answer queued for its kind, or a fallback when that queue is empty. Answers are used up
 * in the order they were queued.
 */
#include "ScriptedPrompts.h"

#include "ProgramHolds.h"

int ScriptedPrompts::msgBox(const QString &text, int style, const QString &title)
{
    ProgramHolds::beforePrompt(text);
    m_shown.append({text, style, title});
    // Runs before the answer is chosen, so the callback can still queue one. If it brings about
    // the state in which nobody answers, the box returns Cancel and the queued answer stays for
    // later.
    if (whileShown)
        whileShown(m_shown.last());
    // As the program's own service: nobody there, no button counts.
    if (PromptService::nobodyAnswers())
        return prompt::Cancel;
    return m_answers.isEmpty() ? prompt::defaultAnswer(style) : m_answers.takeFirst();
}

QString ScriptedPrompts::inputBox(const QString &prompt, const QString &, const QString &defaultText, bool *accepted)
{
    ProgramHolds::beforePrompt(prompt);
    m_asked.append(prompt);
    const QString typed = m_typed.isEmpty() ? defaultText : m_typed.takeFirst();
    // Only a null text is a cancel; an empty but non-null one is accepted. With nothing queued, a
    // null default therefore cancels too.
    if (accepted)
        *accepted = !typed.isNull();
    return typed.isNull() ? QString() : typed;
}

std::optional<prompt::FileDialogAnswer> ScriptedPrompts::fileDialog(const prompt::FileDialogRequest &request)
{
    ProgramHolds::beforePrompt(request.title);
    m_fileDialogs.append(request);
    const std::optional<QStringList> paths = m_fileAnswers.isEmpty() ? std::nullopt : m_fileAnswers.takeFirst();
    // An empty list of paths counts as a cancel, which also keeps first() below valid.
    if (!paths || paths->isEmpty())
        return std::nullopt;
    return prompt::FileDialogAnswer{paths->first(), request.flags, *paths};
}

QString ScriptedPrompts::folderDialog(const QString &title, quintptr owner)
{
    ProgramHolds::beforePrompt(title);
    m_folderDialogs.append({title, owner});
    return m_folderAnswers.isEmpty() ? QString() : m_folderAnswers.takeFirst();
}

std::optional<prompt::PrintDialogAnswer> ScriptedPrompts::printDialog(const prompt::PrintDialogRequest &request)
{
    ProgramHolds::beforePrompt(QStringLiteral("print dialog"));
    m_printDialogs.append(request);
    return m_printAnswers.isEmpty() ? std::nullopt : m_printAnswers.takeFirst();
}

// Empties the records only; answers still queued remain in force.
void ScriptedPrompts::clear()
{
    m_shown.clear();
    m_asked.clear();
    m_fileDialogs.clear();
    m_folderDialogs.clear();
    m_printDialogs.clear();
}
