#pragma once

#include "ProcessRunner.h"

#include <QString>
#include <QStringList>

// A new message as the user's mail program is asked to show it: the user
// checks it there and sends it.
struct MailMessage {
    QStringList recipients;
    QString subject;
    QString body;
    QStringList attachments; // full paths; the mail program names each after its file
};

// The user's mail program. The program never sends mail itself: it hands
// a composed message to the desktop's mail program.
class MailClient {
public:
    virtual ~MailClient() = default;

    // The name of the mail program the desktop opens for mailto: addresses,
    // as its desktop entry names it; empty when none is set.
    virtual QString programName() = 0;
    // Whether a message can be handed to a mail program at all.
    virtual bool isAvailable() = 0;
    // Opens a new message in the mail program. 0 when it was handed over;
    // else an error number, with its description in *errorText.
    [[nodiscard]] virtual int compose(const MailMessage &message, QString *errorText) = 0;

    // The client in force: the desktop's, unless a test installed another.
    static MailClient &instance();
    // Takes no ownership; nullptr restores the desktop's client.
    static void setInstance(MailClient *client);
};

// Composes through xdg-email and asks xdg-mime for the mailto: handler.
class XdgMailClient final : public MailClient {
public:
    // nullptr: the runner in force at each call.
    explicit XdgMailClient(ProcessRunner *runner = nullptr) : m_runner(runner) {}

    QString programName() override;
    bool isAvailable() override;
    [[nodiscard]] int compose(const MailMessage &message, QString *errorText) override;

    // Whether a text can stand as a recipient on xdg-email's command line:
    // one plain address that cannot add parts of a mailto: address (such
    // as further attachments) nor be read as an option.
    static bool isPlainAddress(const QString &address);

private:
    ProcessRunner &runner() const { return m_runner ? *m_runner : ProcessRunner::instance(); }
    ProcessRunner *m_runner;
};
