#pragma once

#include "CommandFile.h"
#include "CommandIntake.h"
#include "CommandTarget.h"
#include "MainState.h"
#include "SharedWindows.h"

#include <QString>
#include <QStringList>

#include <optional>

class PromptService;
class clsDossierType;
class clsTranslate;

// Carries out the program's command strings and the command files they
// name: opens, creates and updates dossiers, opens a cabinet's search and
// the postboxes, collects documents waiting to be stored and shows stored
// documents. Works on the main window's state and asks the main window for
// its windows through CommandTarget; it shows nothing itself but its
// messages, through the prompt service.
//
// Everything a command asks is checked before anything changes: ids are
// whole numbers, a command writes only the dossier's values Value1 to
// Value30, every value reaches the database bound, and while rights are in
// use a command may create, change or open no more than the user's menus
// and cabinets allow. A command that fails changes nothing and says why in
// one message.
class CommandInterpreter final : public CommandHandler {
public:
    // Command files that name further command files: at most this deep.
    static constexpr qint32 kMostNestedFiles = 4;
    static constexpr qint64 kMostFileBytes = CommandFile::kMostFileBytes;

    // Error numbers of the failures the interpreter reports itself.
    static constexpr qint32 kErrOutOfRange = CommandFile::kErrOutOfRange;
    static constexpr qint32 kErrTypeMismatch = CommandFile::kErrTypeMismatch;
    static constexpr qint32 kErrTooDeep = 28;
    static constexpr qint32 kErrPermissionDenied = 70;
    static constexpr qint32 kErrBadFile = 54;
    // A command file, or a document's file, that is not there.
    static constexpr qint32 kErrFileNotFound = 53;
    // A document larger than the office takes.
    static constexpr qint32 kErrTooLarge = 7;
    static constexpr qint32 kErrNotFound = 3021;
    static constexpr qint32 kErrNoSuchColumn = 3265;
    // Work of the program's own held a unit open when the command came.
    static constexpr qint32 kErrBusy = 3260;

    CommandInterpreter(MainState &prmState, CommandTarget &prmTarget, const WindowFactories &prmFactories,
                       SharedWindowSet &prmWindows, PromptService &prmPrompts);

    // A command string: command "=" argument; always 0. A failure is told
    // to the command's sender; when no sender heard it, it shows one
    // message (fncFailureMessage), after the command has ended.
    qint32 fncHandleInputString(const QString &prmText) override;
    // While a unit of work is open on the program's connection.
    bool fncMustWait() const override;
    const clsTranslate *fncTranslate() const override;

    // The message of a failed command in the user's language: a title that
    // says a command failed, and the reason. The number goes to the log and
    // to the sender, not into the message.
    struct FailureMessage {
        QString title;
        QString text;
    };
    static FailureMessage fncFailureMessage(const clsTranslate *prmTranslate, const QString &prmDescription,
                                            qint32 prmNumber);

    // Types of stored documents that are programs or start programs; such
    // a document is never handed to the desktop's program for its type.
    static bool fncIsExecutableType(const QString &prmDocType);

private:
    struct Failure {
        QString description;
        qint32 number = 0;
        // The database gave the unit up to end a deadlock.
        bool lockConflict = false;
        // The dossier hub's own refusal: said as it stands, not as an error
        // of the interpreter.
        bool own = false;
        // Told to the sender and logged, but shown to nobody: "open" of a
        // file that is not there has never put up a message.
        bool quiet = false;
        // For the log: the words of the layer below, which the user is not
        // shown.
        QString detail {};
    };
    using Outcome = std::optional<Failure>;
    // A failure of the database, in the user's words.
    Failure failureOf(const DbError &error, qint32 otherwise = 0) const;
    Failure busy() const;

    Outcome handle(const QString &text);
    Outcome openCommandFile(const QString &path);
    Outcome carryOut(const CommandFile::Reading &reading);
    Outcome dossierCommand(const CommandFile::Reading &reading);
    Outcome openDocument(qint32 docId);
    // The result of a dossier window's opening: a failure when nothing
    // opened.
    Outcome opened(qint32 prmResult);

    // A text of the interpreter's in the user's language.
    QString userText(const QString &prmDutch, const QStringList &prmParameters = {}) const;
    // The type of a key, or a failure when there is none.
    Outcome loadType(const QString &typeKey, clsDossierType &type) const;
    // Whether the user stands in a type's list of users and groups (always
    // while rights are not in use).
    bool userInList(const QString &list) const;
    Outcome mayCreate(const clsDossierType &type) const;
    Outcome mayOpen(const clsDossierType &type) const;
    Outcome mayUpdate(const clsDossierType &type, bool columns, bool tabs) const;

    MainState &m_state;
    CommandTarget &m_target;
    const WindowFactories &m_factories;
    SharedWindowSet &m_windows;
    PromptService &m_prompts;
    // The command files being read, outermost first, by their real paths.
    QStringList m_openFiles;
    // What the command did, for its sender.
    QString m_done;
};
