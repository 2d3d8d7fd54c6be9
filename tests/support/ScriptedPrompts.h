#pragma once

#include "PromptService.h"

#include <QList>
#include <QStringList>

#include <functional>

// Answers every prompt from a script and records what was asked. With
// nothing scripted, a message box is answered with its default button, an
// input box with its default text, and every dialog is cancelled.
// Installed for its lifetime.
class ScriptedPrompts final : public PromptService {
public:
    struct Shown {
        QString text;
        int style = 0;
        QString title;
    };
    struct FolderAsked {
        QString title;
        quintptr owner = 0;
    };

    ScriptedPrompts() { PromptService::setInstance(this); }
    ~ScriptedPrompts() override
    {
        if (&PromptService::instance() == this)
            PromptService::setInstance(nullptr);
    }

    // Message boxes.
    void answerNext(int answer) { m_answers.append(answer); }
    // The next input box is answered with text; a null QString cancels it.
    void typeNext(const QString &text) { m_typed.append(text); }
    // File dialogs: the path chosen, or a cancel.
    void chooseFileNext(const QString &path) { m_fileAnswers.append(QStringList{path}); }
    // A dialog that lets several files be chosen: the paths chosen.
    void chooseFilesNext(const QStringList &paths) { m_fileAnswers.append(paths); }
    void cancelFileNext() { m_fileAnswers.append(std::nullopt); }
    // Folder pickers: the folder chosen; an empty text is a cancel.
    void chooseFolderNext(const QString &path) { m_folderAnswers.append(path); }
    // Print dialogs: the choices made, or a cancel.
    void choosePrintNext(const prompt::PrintDialogAnswer &answer) { m_printAnswers.append(answer); }
    void cancelPrintNext() { m_printAnswers.append(std::nullopt); }

    int msgBox(const QString &text, int style, const QString &title) override;
    QString inputBox(const QString &prompt, const QString &title, const QString &defaultText, bool *accepted) override;
    std::optional<prompt::FileDialogAnswer> fileDialog(const prompt::FileDialogRequest &request) override;
    QString folderDialog(const QString &title, quintptr owner) override;
    std::optional<prompt::PrintDialogAnswer> printDialog(const prompt::PrintDialogRequest &request) override;

    // Called with each message box while it is "open", before its answer
    // is given: what happens meanwhile (a stop signal) happens there.
    std::function<void(const Shown &)> whileShown;

    const QList<Shown> &shown() const { return m_shown; }
    // The prompts of the input boxes shown.
    const QStringList &asked() const { return m_asked; }
    const QList<prompt::FileDialogRequest> &fileDialogs() const { return m_fileDialogs; }
    const QList<FolderAsked> &folderDialogs() const { return m_folderDialogs; }
    const QList<prompt::PrintDialogRequest> &printDialogs() const { return m_printDialogs; }
    void clear();

private:
    QList<int> m_answers;
    QStringList m_typed;
    QList<std::optional<QStringList>> m_fileAnswers;
    QList<QString> m_folderAnswers;
    QList<std::optional<prompt::PrintDialogAnswer>> m_printAnswers;

    QList<Shown> m_shown;
    QStringList m_asked;
    QList<prompt::FileDialogRequest> m_fileDialogs;
    QList<FolderAsked> m_folderDialogs;
    QList<prompt::PrintDialogRequest> m_printDialogs;
};
