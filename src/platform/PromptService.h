#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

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

// File dialog flags the program's callers pass; the others are carried
// through untouched.
enum FileFlag : int {
    ReadOnly = 0x1,
    OverwritePrompt = 0x2,
    HideReadOnly = 0x4,
    NoChangeDir = 0x8,
    // An open dialog in which several files may be chosen at once.
    AllowMultiSelect = 0x200,
    PathMustExist = 0x800,
    FileMustExist = 0x1000,
};

// One entry of a file dialog's type list. The pattern keeps the program's
// form: several patterns separated by ";", "*.*" for every file.
struct FileFilter {
    QString description;
    QString pattern;
    bool operator==(const FileFilter &other) const = default;
};

struct FileDialogRequest {
    bool open = true;           // no: a save dialog
    QString fileName;           // proposed name
    QString initialFolder;
    QList<FileFilter> filters;
    int filterIndex = 1;        // counted from 1
    QString defaultExtension;   // without the dot
    QString title;
    int flags = 0;              // FileFlag values
    quintptr owner = 0;         // window id of the owner, 0 for none
};

struct FileDialogAnswer {
    QString fileName;           // the first file chosen
    int flags = 0;              // the flags as the dialog left them
    QStringList fileNames;      // every file chosen, in order (AllowMultiSelect)
};

// Page and printer choices in the values the printer settings use:
// orientation 1 portrait, 2 landscape; duplex 1 simplex, 2 long edge,
// 3 short edge; colour 1 monochrome, 2 colour.
struct PrintDialogRequest {
    QString printerName;        // the printer to preselect, empty for the default
    int maxPage = 1;            // 1: no page range offered
    bool allowSelection = false;
    int copies = 1;
    int orientation = 1;
    int duplex = 1;
    int colorMode = 2;
    quintptr owner = 0;
};

struct PrintDialogAnswer {
    QString printerName;
    int fromPage = 0;           // 0 and 0: all pages
    int toPage = 0;
    bool selection = false;
    int copies = 1;
    int orientation = 1;
    int duplex = 1;
    int colorMode = 2;
};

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

    // Asks for a secret: like inputBox, but what is typed is not shown.
    // The default asks through inputBox (a scripted service answers both
    // alike); the window-based service masks the entry.
    virtual QString passwordBox(const QString &prompt, const QString &title, bool *accepted);

    // File-open or file-save dialog; nothing when the user cancelled.
    virtual std::optional<prompt::FileDialogAnswer> fileDialog(const prompt::FileDialogRequest &request);

    // Folder picker; the chosen folder's path, or an empty text.
    virtual QString folderDialog(const QString &title, quintptr owner);

    // Print dialog; nothing when the user cancelled.
    virtual std::optional<prompt::PrintDialogAnswer> printDialog(const prompt::PrintDialogRequest &request);

    // The service in force: the program installs its window-based one at
    // start-up, tests install a scripted one. Until then messages are
    // logged and answered with the default button, and every other question
    // is taken as cancelled.
    static PromptService &instance();
    // Takes no ownership; nullptr restores the logging service.
    static void setInstance(PromptService *service);
    // Nobody is there to answer any more (the program was told to stop by
    // a signal): from now on every service answers each message box at
    // once as one closed without a button (Cancel) and cancels every other
    // question, without showing it; a box already shown answers so once it
    // is closed. The program never turns it back (a test does).
    static void setNobodyAnswers(bool prmNobody = true);
    static bool nobodyAnswers();

    // The program's title, shown on plain message boxes.
    static QString applicationTitle();
};

// The shared form of an error report: the program's title, the
// description in the person's words, critical icon. The procedure, the
// description as given and the number go to the log (archivon.errors), not
// into the box: a person reads what happened and what to do.
void showError(const QString &procedure, const QString &description, int number);
// The same through a given service, with the critical icon unless style
// says otherwise.
void showError(PromptService &prompts, const QString &procedure, const QString &description, int number,
               int style = int(prompt::OkOnly) | int(prompt::Critical));

namespace prompt {
// Turns an error report's description into the person's words (a known
// text into the user's language, an engine's own text into a sentence
// that says what happened and what to do). The program sets it at
// start-up with its translator, since this layer has none; until then,
// and after a reset with an empty function, the description is shown as
// it is.
using ErrorWording = std::function<QString(const QString &description, int number)>;
void setErrorWording(ErrorWording wording);
// The text showError shows for description and number.
QString errorText(const QString &description, int number);
} // namespace prompt
