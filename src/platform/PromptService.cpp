/*
 * Routes the program's questions to the installed prompt service, or to a built-in one that logs
 * them and answers at once. The base class's dialogs report to ProgramHolds, log and return a
 * cancelled result, so a service need implement just the message and input boxes. Error reports
 * are logged first, then worded through an exchangeable function and shown by the chosen service.
 * The installed service, the nobody-answers flag and the wording function are process-wide state.
 */
#include "PromptService.h"

#include "ProgramHolds.h"

#include <QCoreApplication>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPrompt, "archivon.prompt")
Q_LOGGING_CATEGORY(lcErrorReport, "archivon.errors")

namespace prompt {

int defaultAnswer(int style)
{
    // Rows follow the numeric order of Buttons, columns the default button; a row with fewer than
    // three buttons repeats its last answer.
    static const int answers[][3] = {
        {Ok, Ok, Ok},               // OkOnly
        {Ok, Cancel, Cancel},       // OkCancel
        {Abort, Retry, Ignore},     // AbortRetryIgnore
        {Yes, No, Cancel},          // YesNoCancel
        {Yes, No, No},              // YesNo
        {Retry, Cancel, Cancel},    // RetryCancel
    };
    const int buttons = buttonsOf(style);
    // Style 292 (YesNo 4 + Question 32 + DefaultButton2 256) gives row 4, column 1: No. With both
    // default bits set the third button wins, and button values above 5 fall back to Ok instead of
    // reading past the table.
    const int index = (style & DefaultButton3) ? 2 : (style & DefaultButton2) ? 1 : 0;
    return buttons <= RetryCancel ? answers[buttons][index] : Ok;
}

} // namespace prompt

QString PromptService::passwordBox(const QString &prompt, const QString &title, bool *accepted)
{
    return inputBox(prompt, title, QString(), accepted);
}

// Without a window-based service nobody can answer: every dialog is
// logged and taken as cancelled, which every caller handles as "nothing
// chosen".
std::optional<prompt::FileDialogAnswer> PromptService::fileDialog(const prompt::FileDialogRequest &request)
{
    // Reported although no dialog opens here, so that a prompt made while something is held is
    // noticed without windows too.
    ProgramHolds::beforePrompt(request.title);
    qCWarning(lcPrompt).noquote() << "file dialog" << request.title << "-> cancelled";
    return std::nullopt;
}

QString PromptService::folderDialog(const QString &title, quintptr owner)
{
    ProgramHolds::beforePrompt(title);
    qCWarning(lcPrompt).noquote() << "folder dialog" << title << "-> cancelled";
    return QString();
}

std::optional<prompt::PrintDialogAnswer> PromptService::printDialog(const prompt::PrintDialogRequest &request)
{
    // The request carries no title, so a fixed text names the prompt.
    ProgramHolds::beforePrompt(QStringLiteral("print dialog"));
    qCWarning(lcPrompt).noquote() << "print dialog -> cancelled";
    return std::nullopt;
}

namespace {

class LoggingPromptService final : public PromptService {
public:
    int msgBox(const QString &text, int style, const QString &title) override
    {
        ProgramHolds::beforePrompt(text);
        const int answer = prompt::defaultAnswer(style);
        qCWarning(lcPrompt).noquote() << title << ":" << text << "-> answered" << answer;
        return answer;
    }

    // Nobody can answer: taken as cancelled.
    QString inputBox(const QString &prompt, const QString &title, const QString &, bool *accepted) override
    {
        ProgramHolds::beforePrompt(prompt);
        qCWarning(lcPrompt).noquote() << title << ":" << prompt << "-> no one to answer";
        // The caller may pass no flag; the empty text returned is then its sole sign.
        if (accepted)
            *accepted = false;
        return {};
    }
};

LoggingPromptService &loggingService()
{
    static LoggingPromptService service;
    return service;
}

// Not owned: whoever installs a service must reset this before destroying it, or instance() hands
// out a dangling reference.
PromptService *g_service = nullptr;
bool g_nobodyAnswers = false;

} // namespace

PromptService &PromptService::instance()
{
    return g_service ? *g_service : loggingService();
}

void PromptService::setInstance(PromptService *service)
{
    g_service = service;
}

void PromptService::setNobodyAnswers(bool prmNobody)
{
    g_nobodyAnswers = prmNobody;
}

bool PromptService::nobodyAnswers()
{
    return g_nobodyAnswers;
}

QString PromptService::applicationTitle()
{
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("ArchivonDesk") : name;
}

void showError(const QString &procedure, const QString &description, int number)
{
    showError(PromptService::instance(), procedure, description, number);
}

void showError(PromptService &prompts, const QString &procedure, const QString &description, int number, int style)
{
    // Logged before the box, which may block until a person answers, and with the description as
    // given, not as reworded.
    qCWarning(lcErrorReport).noquote() << "Error in" << procedure << ":" << description << "(" << number << ")";
    prompts.msgBox(prompt::errorText(description, number), style, PromptService::applicationTitle());
}

namespace prompt {

namespace {
ErrorWording &errorWording()
{
    // Built on first use, so a wording can be set even during static initialisation.
    static ErrorWording wording;
    return wording;
}
} // namespace

void setErrorWording(ErrorWording wording)
{
    errorWording() = std::move(wording);
}

QString errorText(const QString &description, int number)
{
    const ErrorWording &wording = errorWording();
    // Calling an empty std::function would throw, hence the test.
    return wording ? wording(description, number) : description;
}

} // namespace prompt
