#include "MailClient.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <cerrno>

Q_LOGGING_CATEGORY(lcMail, "archivon.mail")

namespace {

MailClient *g_client = nullptr;

// The Name of a desktop entry's main group; empty when it has none.
QString desktopEntryName(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    bool inEntry = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inEntry)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && line.left(eq).trimmed() == QLatin1String("Name"))
            return line.mid(eq + 1).trimmed();
    }
    return {};
}

} // namespace

MailClient &MailClient::instance()
{
    static XdgMailClient desktop;
    return g_client ? *g_client : desktop;
}

void MailClient::setInstance(MailClient *client)
{
    g_client = client;
}

QString XdgMailClient::programName()
{
    const QString xdgMime = runner().findProgram(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return {};
    ProcessRequest request;
    request.program = xdgMime;
    request.arguments = {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/mailto")};
    request.timeoutMs = 10000;
    const ProcessResult result = runner().run(request);
    if (!result.succeeded())
        return {};
    const QString id = QString::fromUtf8(result.standardOutput).trimmed();
    // The answer names a desktop entry; anything that could lead out of the
    // applications folders is no such name.
    if (!id.endsWith(QLatin1String(".desktop")) || id.contains(QLatin1Char('/')) || id.startsWith(QLatin1Char('.')))
        return {};
    const QString path = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, id);
    const QString name = path.isEmpty() ? QString() : desktopEntryName(path);
    return name.isEmpty() ? id.chopped(8) : name;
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
