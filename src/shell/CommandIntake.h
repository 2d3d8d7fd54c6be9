#pragma once

#include "InstanceChannel.h"
#include "ModalJob.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <utility>

class clsTranslate;

// Carries out a command string (command=argument), from the command line,
// another start of the program or a command file.
class CommandHandler {
public:
    virtual ~CommandHandler() = default;
    virtual qint32 fncHandleInputString(const QString &prmText) = 0;

    // Whether a command must wait before it runs: work of the program's
    // own holds a unit open on its connection (a box is open inside it, or
    // it lets the event loop run), and a command run now would join that
    // unit, to be undone with it after its sender heard it was done.
    virtual bool fncMustWait() const { return false; }

    // The user's language, for what is said about a command before it
    // runs (why the intake refused it); nullptr: Dutch.
    virtual const clsTranslate *fncTranslate() const { return nullptr; }

    // Where the ending of the command about to be carried out is told;
    // empty when nobody asks.
    void setEndingReply(InstanceChannel::EndingReply prmReply) { m_endingReply = std::move(prmReply); }
    // Tells the ending of the command being carried out, once: a handler
    // tells it as soon as it is known (before a message about it keeps it
    // waiting on the user); later calls do nothing. Yes when a sender
    // heard it: the sender then tells its own user, and the program says
    // nothing.
    bool fncTellEnding(const InstanceChannel::Ending &prmEnding)
    {
        if (InstanceChannel::EndingReply reply = std::exchange(m_endingReply, {}))
            return reply(prmEnding);
        return false;
    }

    // A message about the command being carried out. While the intake runs
    // its queue it is kept and shown once the command has ended and the
    // queue is free again, so that a box left open holds no command after
    // it; otherwise it is shown at once.
    void fncTellUser(std::function<void()> prmShow)
    {
        if (m_keepMessages)
            m_messages.append(std::move(prmShow));
        else
            prmShow();
    }
    void setKeepMessages(bool prmKeep) { m_keepMessages = prmKeep; }
    QList<std::function<void()>> takeMessages() { return std::exchange(m_messages, {}); }

private:
    InstanceChannel::EndingReply m_endingReply;
    bool m_keepMessages = false;
    QList<std::function<void()>> m_messages;
};

// Until the command interpreter is there: each command is logged as not
// carried out, so that nothing is lost without a trace.
class UnavailableCommandHandler final : public CommandHandler {
public:
    qint32 fncHandleInputString(const QString &prmText) override;
};

// Where the commands of other starts arrive (the execute strings of the
// "system" topic). While the program starts up they wait in a queue, in
// the order they came; the timer tmrOpenViaDDE, enabled as the last step
// of the start-up, runs them all once, one second later. From then on
// (its interval is then 60000, the mark that start-up has ended) a command
// runs as soon as the sender has its answer: a command may open windows
// and ask questions, and the sender must not wait for a person.
// While a modal job runs (an import, an export) the commands wait until the
// last job ended, and then run in the order they came; while the handler
// says a command must wait (a unit of work of the program is open), they
// wait until it has ended. A command's message is shown after it ended,
// and the commands after it run meanwhile as they come.
//
// A sender deletes its command file once the command was taken, so the
// command "open" is taken only after its file was copied into the private
// temporary folder; the copy is carried out in its place and deleted
// afterwards. Only a plain file named by its full path and no larger than
// a command file may be is taken; anything else (a pipe, a device, a
// folder, a file of gigabytes, a relative or missing name, a NUL in the
// command) is refused before it is opened or copied, and the sender hears
// so. A store command whose documents cannot join the list of those that
// wait is refused too, and a sender that waits for the ending hears why,
// in the user's language.
class CommandIntake : public QObject {
    Q_OBJECT

public:
    static constexpr int kStartUpDelayMs = 1000;
    static constexpr int kEndedInterval = 60000;
    // How often a command that waits for a unit of work looks again.
    static constexpr int kUnitWaitMs = 100;
    // The number a sender hears with a store command whose documents
    // could not be listed (a file that cannot be reached).
    static constexpr qint32 kErrNotListed = 75;

    // Takes no ownership; nullptr means the unavailable handler. The jobs
    // are the ones the commands wait for.
    explicit CommandIntake(CommandHandler *handler = nullptr, QObject *parent = nullptr,
                           ModalJobs &jobs = ModalJobs::instance());

    void setHandler(CommandHandler *handler);
    CommandHandler &handler() const;

    // An execute string arrived: taken into the queue, which runs at the
    // end of the start-up or, after it, at once. Yes when it was taken.
    // prmReply hears how it ended once it ran.
    bool LinkExecute(const QString &prmCommand, InstanceChannel::EndingReply prmReply = {});

    // The start-up's last step: the queue runs in a second.
    void enableTimer();
    bool startUpEnded() const { return m_timer.interval() == kEndedInterval; }
    const QTimer &tmrOpenViaDDE() const { return m_timer; }

    struct Queued {
        QString command;   // as it will be run
        QString tempCopy;  // the copy of a command file, deleted after the run
        InstanceChannel::EndingReply reply; // hears how it ended
    };
    const QList<Queued> &glbDdeQueue() const { return m_queue; }

    // Forgets what waits, deleting the copies (the program ends before the
    // queue ran).
    void discardQueue();

private:
    void tmrOpenViaDDE_Timer();
    void scheduleRun();
    void runQueue();

    CommandHandler *m_handler = nullptr;
    ModalJobs &m_jobs;
    bool m_runScheduled = false;
    bool m_running = false;
    QTimer m_timer;
    QTimer m_unitWait;
    QList<Queued> m_queue;
};
