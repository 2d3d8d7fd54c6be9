#pragma once

#include "PromptService.h"

#include <QList>
#include <QStringList>

// Answers message boxes from a script and records what was shown. With
// nothing scripted, a box is answered with its default button. Installed
// for its lifetime.
class ScriptedPrompts final : public PromptService {
public:
    struct Shown {
        QString text;
        int style = 0;
        QString title;
    };

    ScriptedPrompts() { PromptService::setInstance(this); }
    ~ScriptedPrompts() override
    {
        if (&PromptService::instance() == this)
            PromptService::setInstance(nullptr);
    }

    void answerNext(int answer) { m_answers.append(answer); }
    // The next input box is answered with text; a null QString cancels it.
    void typeNext(const QString &text) { m_typed.append(text); }
    int msgBox(const QString &text, int style, const QString &title) override;
    QString inputBox(const QString &prompt, const QString &title, const QString &defaultText, bool *accepted) override;
    const QStringList &asked() const { return m_asked; }

    const QList<Shown> &shown() const { return m_shown; }
    void clear() { m_shown.clear(); }

private:
    QList<int> m_answers;
    QStringList m_typed;
    QStringList m_asked;
    QList<Shown> m_shown;
};
