#pragma once

#include "PromptService.h"

#include <QList>

// Messages kept for later. Work that holds a unit of work or a lock of the
// office says what went wrong through one of these, and the boxes are
// shown through the real service once it has let go: a box shown while
// the unit or the lock is held would keep every other program waiting for
// as long as it stays open. Only a message (a box with one button) can
// wait; a question needs its answer now and goes to the real service.
//
// Declared before the unit or the lock it outlives, it shows what it still
// keeps when it goes; showNow() shows it earlier.
class DeferredMessages final : public PromptService {
public:
    explicit DeferredMessages(PromptService &prmLater) : m_later(prmLater) { }
    ~DeferredMessages() override { showNow(); }
    DeferredMessages(const DeferredMessages &) = delete;
    DeferredMessages &operator=(const DeferredMessages &) = delete;

    int msgBox(const QString &text, int style, const QString &title) override;
    QString inputBox(const QString &prompt, const QString &title, const QString &defaultText, bool *accepted) override
    {
        return m_later.inputBox(prompt, title, defaultText, accepted);
    }
    QString passwordBox(const QString &prompt, const QString &title, bool *accepted) override
    {
        return m_later.passwordBox(prompt, title, accepted);
    }
    std::optional<prompt::FileDialogAnswer> fileDialog(const prompt::FileDialogRequest &request) override
    {
        return m_later.fileDialog(request);
    }
    QString folderDialog(const QString &title, quintptr owner) override { return m_later.folderDialog(title, owner); }
    std::optional<prompt::PrintDialogAnswer> printDialog(const prompt::PrintDialogRequest &request) override
    {
        return m_later.printDialog(request);
    }

    // Shows what is kept, in the order it came, and forgets it.
    void showNow();
    bool isEmpty() const { return m_kept.isEmpty(); }

private:
    struct Kept {
        QString text;
        int style = 0;
        QString title;
    };
    PromptService &m_later;
    QList<Kept> m_kept;
};
