#pragma once

#include <QString>

// Every message box and question of the program goes through one prompt
// service, so that a test can answer it and nothing waits for a person.
// The values follow the message-box conventions the program's code uses:
// a style is buttons + icon + default button, an answer is one of Answer.
namespace prompt {

enum Buttons : int { OkOnly = 0, OkCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5 };
enum Icon : int { NoIcon = 0, Critical = 16, Question = 32, Exclamation = 48, Information = 64 };
enum DefaultButton : int { DefaultButton1 = 0, DefaultButton2 = 256, DefaultButton3 = 512 };
enum Answer : int { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

constexpr int buttonsOf(int style) { return style & 0x0F; }
constexpr int iconOf(int style) { return style & 0xF0; }
// The answer of the style's default button.
int defaultAnswer(int style);

} // namespace prompt

class PromptService {
public:
    virtual ~PromptService() = default;

    // Shows text with the buttons and icon of style under title and returns
    // the answer.
    virtual int msgBox(const QString &text, int style, const QString &title) = 0;
    // Asks for a line of text; accepted is false when the person cancelled,
    // and the answer is then the empty text.
    virtual QString inputBox(const QString &prompt, const QString &title, const QString &defaultText,
                             bool *accepted) = 0;

    // The service in force: the program installs its window-based one at
    // start-up, tests install a scripted one. Until then messages are
    // logged and answered with the default button.
    static PromptService &instance();
    // Takes no ownership; nullptr restores the logging service.
    static void setInstance(PromptService *service);

    // The program's title, shown on plain message boxes.
    static QString applicationTitle();
};

// The shared form of an error report: title "Error in " and the
// procedure's name, text the description and the number in parentheses,
// critical icon.
void showError(const QString &procedure, const QString &description, int number);
