#include "NetworkDrive.h"

#include "ProcessRunner.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QUrl>

Q_LOGGING_CATEGORY(lcNetwork, "archivon.network")

namespace {

NetworkDrive *g_drive = nullptr;

// gio's messages are read to tell the outcomes apart, so they must not be
// translated.
const QStringList untranslated = {QStringLiteral("LC_ALL=C")};

bool containsAny(const QString &text, std::initializer_list<const char *> parts)
{
    for (const char *part : parts) {
        if (text.contains(QLatin1String(part), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// gio writes "doesn’t" with a typographic apostrophe, which the C locale
// turns into "?"; either way it is matched as a plain one.
QString plainApostrophes(const QString &message)
{
    static const QRegularExpression apostrophe(QStringLiteral("(\\w)[?\\x{2019}\\x{2018}\\x{02BC}`\\x{00B4}](\\w)"));
    QString text = message;
    return text.replace(apostrophe, QStringLiteral("\\1'\\2"));
}

// A share address as it may be logged: an address with a scheme may carry
// a password, so of that only the scheme is told.
QString forTheLog(const QString &remoteName)
{
    const qsizetype separator = remoteName.indexOf(QLatin1String("://"));
    return separator < 0 ? remoteName : remoteName.left(separator) + QStringLiteral("://…");
}

} // namespace

NetworkDrive &NetworkDrive::instance()
{
    static GioNetworkDrive gio;
    return g_drive ? *g_drive : gio;
}

void NetworkDrive::setInstance(NetworkDrive *drive)
{
    g_drive = drive;
}

GioNetworkDrive::GioNetworkDrive(ProcessRunner *runner)
    : m_runner(runner)
{
}

ProcessRunner &GioNetworkDrive::runner() const
{
    return m_runner ? *m_runner : ProcessRunner::instance();
}

bool GioNetworkDrive::driveExists(const QString &drive)
{
    return false;
}

std::optional<GioNetworkDrive::ShareAddress> GioNetworkDrive::shareAddress(const QString &remoteName)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    const QString name = remoteName.trimmed();
    ShareAddress address;
    QUrl url;
    if (scheme.match(name).hasMatch()) {
        // An address written out already; a part after "#" or "?" would
        // make gio reach another share than the text seems to name.
        url = QUrl(name, QUrl::StrictMode);
        if (!url.isValid() || url.host().isEmpty() || url.hasFragment() || url.hasQuery())
            return std::nullopt;
        address.user = url.userName(QUrl::FullyDecoded);
        address.password = url.password(QUrl::FullyDecoded);
        url.setUserInfo(QString());
        // An SMB address names the domain as "domain;user".
        const qsizetype semicolon = address.user.indexOf(QLatin1Char(';'));
        if (semicolon >= 0) {
            address.domain = address.user.left(semicolon);
            address.user = address.user.mid(semicolon + 1);
        }
    } else {
        // \\server\share\folder: every part is a name of its own and is
        // encoded as one, so that "#", "%" or "?" in a name stays in it.
        QString path = name;
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (!path.startsWith(QLatin1String("//")))
            return std::nullopt;
        QStringList parts = path.mid(2).split(QLatin1Char('/'));
        const QString server = parts.takeFirst();
        parts.removeAll(QString());
        if (server.isEmpty())
            return std::nullopt;
        url.setScheme(QStringLiteral("smb"));
        url.setHost(server, QUrl::DecodedMode);
        if (!parts.isEmpty())
            url.setPath(QLatin1Char('/') + parts.join(QLatin1Char('/')), QUrl::DecodedMode);
        if (!url.isValid() || url.host().isEmpty())
            return std::nullopt;
    }
    address.url = url.toString(QUrl::FullyEncoded);
    return address;
}

bool GioNetworkDrive::lacksSmbBackend(const QString &message)
{
    // What gio says when nothing on the system can mount an smb:// address.
    return containsAny(plainApostrophes(message), {"doesn't implement mount", "location is not supported"});
}

int GioNetworkDrive::codeForMessage(const QString &message)
{
    const QString text = plainApostrophes(message);
    if (lacksSmbBackend(text))
        return netresult::NotSupported;
    if (containsAny(text, {"already mounted"}))
        return netresult::AlreadyRemembered;
    if (containsAny(text, {"not mounted", "containing mount"}))
        return netresult::NotConnected;
    if (containsAny(text, {"permission denied", "access denied"}))
        return netresult::AccessDenied;
    if (containsAny(text, {"password", "cancelled", "canceled", "aborted", "login", "logon",
                           "authenticat", "credential"}))
        return netresult::LogonFailure;
    if (containsAny(text, {"not found", "no such", "does not exist", "doesn't exist", "host is down",
                           "no route", "refused", "not known", "unreachable", "timed out",
                           "share list"}))
        return netresult::BadNetPath;
    if (containsAny(text, {"not supported"}))
        return netresult::NotSupported;
    return netresult::UnexpectedNetError;
}

int GioNetworkDrive::addConnection(const QString &remoteName, const QString &localName,
                                   const QString &userName, const QString &password)
{
    const std::optional<ShareAddress> address = shareAddress(remoteName);
    if (!address) {
        qCWarning(lcNetwork).noquote() << forTheLog(remoteName) << "is no network share";
        return netresult::BadNetPath;
    }
    // gio asks for the user, the domain and the password, one line each;
    // an empty line takes its default (the login name, the workgroup).
    // Those the caller gives count; else those the address carried, which
    // are taken out of it so that they appear in no argument and no log.
    QString user = userName.isEmpty() ? address->user : userName;
    QString domain = userName.isEmpty() ? address->domain : QString();
    const QString secret = password.isEmpty() ? address->password : password;
    const qsizetype backslash = user.indexOf(QLatin1Char('\\'));
    if (backslash >= 0) {
        domain = user.left(backslash);
        user = user.mid(backslash + 1);
    }
    // Each answer is one line for gio; a line break inside one would shift
    // the next answer into the wrong question.
    for (const QString &answer : {user, domain, secret}) {
        if (answer.contains(QLatin1Char('\n')) || answer.contains(QLatin1Char('\r'))) {
            qCWarning(lcNetwork).noquote() << "user name or password for" << address->url << "holds a line break";
            return netresult::InvalidPassword;
        }
    }
    const QByteArray answers
        = (user + QLatin1Char('\n') + domain + QLatin1Char('\n') + secret + QLatin1Char('\n')).toUtf8();
    // A server that does not answer in time is as good as not there.
    return runGio({QStringLiteral("mount"), address->url}, answers, netresult::BadNetPath);
}

int GioNetworkDrive::cancelConnection(const QString &name)
{
    const std::optional<ShareAddress> address = shareAddress(name);
    if (!address)
        return netresult::NotConnected;
    return runGio({QStringLiteral("mount"), QStringLiteral("--unmount"), QStringLiteral("--force"), address->url},
                  QByteArray(), netresult::UnexpectedNetError);
}

int GioNetworkDrive::runGio(const QStringList &arguments, const QByteArray &input, int timeoutCode)
{
    ProcessRequest request;
    request.program = runner().findProgram(QStringLiteral("gio"));
    if (request.program.isEmpty()) {
        qCWarning(lcNetwork) << "Connecting a network share needs the program gio (GLib with GVfs);"
                                " it is not installed.";
        return netresult::NotSupported;
    }
    request.arguments = arguments;
    request.input = input;
    request.environment = untranslated;
    const ProcessResult result = runner().run(request);
    if (result.succeeded())
        return netresult::Ok;
    if (!result.started)
        return netresult::NotSupported;
    // The message names the share, never the answers given on standard
    // input, so it can be logged as it is.
    const QString message = QString::fromUtf8(result.standardError).trimmed();
    const int code = result.timedOut ? timeoutCode : codeForMessage(message);
    if (!result.timedOut && lacksSmbBackend(message))
        qCWarning(lcNetwork) << "Connecting a network share needs the SMB backend of GVfs (package gvfs-backends);"
                                " it is missing, so gio cannot mount smb:// addresses.";
    qCWarning(lcNetwork).noquote() << "gio" << request.arguments.join(QLatin1Char(' ')) << "failed:" << message
                                   << "->" << code;
    return code;
}
