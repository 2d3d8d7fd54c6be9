#include "CommandIntake.h"

#include "CommandFile.h"
#include "FileHandling.h"
#include "OutsideFile.h"
#include "WaitingDocuments.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcCommands, "archivon.commands")

qint32 UnavailableCommandHandler::fncHandleInputString(const QString &prmText)
{
    qCWarning(lcCommands).noquote() << "The command" << prmText
                                    << "is not carried out: commands are not available in this version.";
    fncTellEnding(InstanceChannel::Ending::failed(0, QStringLiteral("Commands are not available in this version.")));
    return 0;
}

namespace {

UnavailableCommandHandler &unavailable()
{
    static UnavailableCommandHandler handler;
    return handler;
}

// Writes the content read from a command file into its private copy.
bool writeCopy(const QString &copy, const QByteArray &content)
{
    QFile file(copy);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size()
        && file.flush();
}

} // namespace

CommandIntake::CommandIntake(CommandHandler *handler, QObject *parent, ModalJobs &jobs)
    : QObject(parent)
    , m_handler(handler)
    , m_jobs(jobs)
{
    // What waited for a job runs once the last one ended.
    connect(&m_jobs, &ModalJobs::allEnded, this, [this] {
        if (startUpEnded() && !m_queue.isEmpty())
            scheduleRun();
    });
    m_timer.setObjectName(QStringLiteral("tmrOpenViaDDE"));
    m_timer.setInterval(kStartUpDelayMs);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &CommandIntake::tmrOpenViaDDE_Timer);
    m_unitWait.setSingleShot(true);
    m_unitWait.setInterval(kUnitWaitMs);
    connect(&m_unitWait, &QTimer::timeout, this, [this] {
        if (startUpEnded() && !m_queue.isEmpty())
            runQueue();
    });
}

void CommandIntake::setHandler(CommandHandler *handler)
{
    m_handler = handler;
}

CommandHandler &CommandIntake::handler() const
{
    return m_handler ? *m_handler : unavailable();
}

bool CommandIntake::LinkExecute(const QString &prmCommand, InstanceChannel::EndingReply prmReply)
{
    if (prmCommand.contains(QChar(u'\0'))) {
        qCWarning(lcCommands) << "A command holding a NUL character is not taken.";
        return false;
    }
    // Every command waits as it came, in its turn; only "open" is taken in
    // a copy of its file, read as the interpreter reads it (the path runs
    // to the end, "=" included).
    Queued queued{prmCommand, QString(), std::move(prmReply)};
    const CommandFile::CommandString split = CommandFile::fncSplitCommandString(prmCommand);
    if (split.valid && split.command == QLatin1String("open")) {
        const QString &file = split.argument;
        // Another program's relative name means nothing in this program's
        // folder; its sender makes it whole.
        // (By its first character: Qt also counts a name that starts with
        // ":" as absolute.)
        if (!file.startsWith(QLatin1Char('/'))) {
            qCWarning(lcCommands).noquote() << "The command file" << file << "is not named by its full path; not taken.";
            return false;
        }
        // Looked at before anything is opened or copied: a pipe would
        // hold the window until something writes into it, and a huge file
        // would be copied whole on the window's thread.
        OutsideFile source;
        QByteArray content;
        int why = source.open(file, OutsideFile::Kind::CommandFile, CommandFile::kMostFileBytes);
        if (why == 0)
            why = source.readAll(content);
        source.close();
        if (why != 0) {
            // Not taken: the sender keeps its file and hears so.
            qCWarning(lcCommands).noquote() << "The command file" << file << "is not taken:"
                                            << (source.errorText().isEmpty() ? QString::number(why) : source.errorText());
            return false;
        }
        // The documents of a store command wait from the moment the
        // sender hears "OK", whatever becomes of this program before the
        // command's turn comes: they are listed first, or not taken.
        const CommandFile::Reading reading = CommandFile::fncReadCommandFile(content);
        QStringList listed;
        if (!reading.failed() && reading.storeDocument) {
            DbError unreadable;
            const QStringList before = WaitingDocuments::fncRecorded(&unreadable);
            for (const QString &document : reading.documents) {
                if (!before.contains(QDir::cleanPath(QFileInfo(document).absoluteFilePath())))
                    listed << document;
            }
            if (const DbError failed = WaitingDocuments::fncRecord(reading.documents); failed.isError()) {
                qCWarning(lcCommands).noquote() << "The command file" << file
                                                << "is not taken: its documents could not be listed:" << failed.text();
                // Its sender keeps what it handed over, and hears why.
                if (queued.reply)
                    queued.reply(InstanceChannel::Ending::failed(
                        kErrNotListed,
                        WaitingDocuments::fncNotListedText(unreadable.isError(), failed, handler().fncTranslate())));
                return false;
            }
        }
        QString copy;
        if (FileHandling::fncGetTempFile(copy, QString()) != 0 || !writeCopy(copy, content)) {
            if (!copy.isEmpty())
                FileHandling::fncDeleteFileIfExists(copy);
            // Not taken: its sender keeps them. Those listed by an
            // earlier hand-over wait as they did.
            (void)WaitingDocuments::fncForget(listed); // a failure leaves them listed: offered, never lost
            qCWarning(lcCommands).noquote() << "The command file" << file << "could not be copied; not taken.";
            return false;
        }
        queued.command = prmCommand.left(prmCommand.indexOf(QLatin1Char('=')) + 1) + copy;
        queued.tempCopy = copy;
    }
    m_queue.append(queued);
    if (startUpEnded())
        scheduleRun();
    return true;
}

void CommandIntake::scheduleRun()
{
    // From the event loop, never from inside the caller: the sender has
    // its answer first.
    if (m_runScheduled)
        return;
    m_runScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_runScheduled = false;
        runQueue();
    });
}

void CommandIntake::enableTimer()
{
    if (!startUpEnded())
        m_timer.start(kStartUpDelayMs);
}

void CommandIntake::tmrOpenViaDDE_Timer()
{
    // From here on commands run at once, also those that arrive while the
    // queue runs.
    m_timer.stop();
    m_timer.setInterval(kEndedInterval);
    runQueue();
}

void CommandIntake::runQueue()
{
    // A command that waits for a person lets new ones arrive; they join
    // the queue this loop works through, in their order.
    if (m_running)
        return;
    m_running = true;
    QList<std::function<void()>> messages;
    // A job started by a command holds the ones after it too; the end of
    // the job runs the rest.
    while (!m_queue.isEmpty() && !m_jobs.isRunning()) {
        CommandHandler &handling = handler();
        // Nothing tells when a unit ends: it is looked at again shortly,
        // also from inside the box or loop that keeps it open.
        if (handling.fncMustWait()) {
            m_unitWait.start();
            break;
        }
        const Queued queued = m_queue.takeFirst();
        handling.setEndingReply(queued.reply);
        handling.setKeepMessages(true);
        handling.fncHandleInputString(queued.command);
        // A handler that told nothing carried the command out.
        handling.fncTellEnding(InstanceChannel::Ending::done(QStringLiteral("carried out")));
        handling.setKeepMessages(false);
        messages += handling.takeMessages();
        if (!queued.tempCopy.isEmpty())
            FileHandling::fncDeleteFileIfExists(queued.tempCopy);
    }
    m_running = false;
    // Shown once the queue is free: a command that arrives while a box is
    // open runs as it comes, not when someone closes the box.
    for (const std::function<void()> &show : std::as_const(messages))
        show();
}

void CommandIntake::discardQueue()
{
    for (const Queued &queued : std::exchange(m_queue, {})) {
        // Its sender may have heard that it would still be carried out: the
        // log says that it was not.
        qCWarning(lcCommands).noquote() << "The program ends; the command" << queued.command
                                        << "that waited was not carried out.";
        if (!queued.tempCopy.isEmpty())
            FileHandling::fncDeleteFileIfExists(queued.tempCopy);
    }
}
