#pragma once

#include "PromptService.h"

#include <QStringList>

class QWidget;

// The program's prompt service: Qt's message box, input dialog, file,
// folder and print dialogs, each over the owner window given or else the
// active window.
class QtPromptService final : public PromptService {
public:
    int msgBox(const QString &text, int style, const QString &title) override;
    QString inputBox(const QString &prompt, const QString &title, const QString &defaultText,
                     bool *accepted) override;
    QString passwordBox(const QString &prompt, const QString &title, bool *accepted) override;
    std::optional<prompt::FileDialogAnswer> fileDialog(const prompt::FileDialogRequest &request) override;
    QString folderDialog(const QString &title, quintptr owner) override;
    std::optional<prompt::PrintDialogAnswer> printDialog(const prompt::PrintDialogRequest &request) override;

    // The type list as the file dialog shows it: "description (patterns)",
    // patterns separated by blanks, and "*.*" as "*" so that it also lists
    // files without an extension.
    static QStringList nameFilters(const QList<prompt::FileFilter> &filters);
};
