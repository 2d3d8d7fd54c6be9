/*
 * Turns a message into an xdg-email command line and starts it detached. compose() looks for the
 * tool and checks the recipients before it starts anything, so one bad recipient keeps the whole
 * message back. programName() asks for the desktop's mailto: handler, while isAvailable() looks
 * only for xdg-email, so one may find something where the other does not.
 */
#include "MailClient.h"

#include "DesktopPrograms.h"

#include <QFileInfo>
#include <QLoggingCategory>

#include <cerrno>

Q_LOGGING_CATEGORY(lcMail, "archivon.mail")

namespace {

MailClient *g_mailClient = nullptr;

} // namespace

MailClient &MailClient::instance()
{
    static XdgMailClient desktop;
    return g_mailClient ? *g_mailClient : desktop;
}

void MailClient::setInstance(MailClient *client)
{
    g_mailClient = client;
}

QString XdgMailClient::programName()
{
    return DesktopPrograms::programName(DesktopPrograms::defaultEntry(QStringLiteral("x-scheme-handler/mailto"), runner()));
}

bool XdgMailClient::isAvailable()
{
    return !runner().findProgram(QStringLiteral("xdg-email")).isEmpty();
}

bool XdgMailClient::isPlainAddress(const QString &address)
{
    if (address.isEmpty() || address.startsWith(QLatin1Char('-'))
        || address.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
        return false;
    for (const QChar c : address) {
        // In a mailto: address "?" begins the header fields, "&" joins another, "%" begins an
        // encoded character and a comma separates recipients: "office?subject=x" is refused at the
        // "?". No "@" is asked for, so a local name such as "office" passes.
        if (c.isSpace() || c.category() == QChar::Other_Control || QStringLiteral("?&#%,;<>\"").contains(c))
            return false;
    }
    return true;
}

int XdgMailClient::compose(const MailMessage &message, QString *errorText)
{
    auto fail = [errorText](int number, const QString &text) {
        if (errorText)
            *errorText = text;
        qCWarning(lcMail).noquote() << text;
        return number;
    };
    const QString program = runner().findProgram(QStringLiteral("xdg-email"));
    if (program.isEmpty())
        return fail(ENOENT, QStringLiteral("No mail program can be reached: xdg-email is not installed"));

    QStringList arguments{QStringLiteral("--utf8")};
    if (!message.subject.isEmpty())
        arguments << QStringLiteral("--subject") << message.subject;
    if (!message.body.isEmpty())
        arguments << QStringLiteral("--body") << message.body;
    // Made absolute, so that the path holds whatever folder the mail program works in.
    for (const QString &attachment : message.attachments)
        arguments << QStringLiteral("--attach") << QFileInfo(attachment).absoluteFilePath();
    for (const QString &recipient : message.recipients) {
        if (!isPlainAddress(recipient))
            return fail(EINVAL, QStringLiteral("%1 is not a mail address").arg(recipient));
        arguments << recipient;
    }
    // Started, not awaited: the mail program may run for as long as the
    // user keeps the message open, and it reads the attachments meanwhile.
    if (!runner().startDetached(program, arguments, QString()))
        return fail(EIO, QStringLiteral("The mail program could not be started"));
    return 0;
}
