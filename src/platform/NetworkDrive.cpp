#include "NetworkDrive.h"

#include "ProcessRunner.h"

#include <QLoggingCategory>
#include <QRegularExpression>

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

QString GioNetworkDrive::shareUrl(const QString &remoteName)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    const QString name = remoteName.trimmed();
    if (scheme.match(name).hasMatch())
        return name;
    QString path = name;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!path.startsWith(QLatin1String("//")) || path.size() < 3 || path.at(2) == QLatin1Char('/'))
        return QString();
    return QStringLiteral("smb:") + path;
}

int GioNetworkDrive::codeForMessage(const QString &message)
{
    if (containsAny(message, {"already mounted"}))
        return netresult::AlreadyRemembered;
    if (containsAny(message, {"not mounted", "containing mount"}))
        return netresult::NotConnected;
    if (containsAny(message, {"permission denied", "access denied"}))
        return netresult::AccessDenied;
    if (containsAny(message, {"password", "cancelled", "canceled", "aborted", "login", "logon",
                              "authenticat", "credential"}))
        return netresult::LogonFailure;
    if (containsAny(message, {"not found", "no such", "does not exist", "doesn't exist", "host is down",
                              "no route", "refused", "not known", "unreachable", "timed out",
                              "share list"}))
        return netresult::BadNetPath;
    if (containsAny(message, {"not supported"}))
        return netresult::NotSupported;
    return netresult::UnexpectedNetError;
}

int GioNetworkDrive::addConnection(const QString &remoteName, const QString &localName,
                                   const QString &userName, const QString &password)
{
    const QString url = shareUrl(remoteName);
    if (url.isEmpty()) {
        qCWarning(lcNetwork).noquote() << remoteName << "is no network share";
        return netresult::BadNetPath;
    }
    // Each answer is one line for gio; a line break inside one would shift
    // the next answer into the wrong question.
    if (userName.contains(QLatin1Char('\n')) || password.contains(QLatin1Char('\n'))
        || userName.contains(QLatin1Char('\r')) || password.contains(QLatin1Char('\r'))) {
        qCWarning(lcNetwork).noquote() << "user name or password for" << url << "holds a line break";
        return netresult::InvalidPassword;
    }
    // gio asks for the user, the domain and the password, one line each;
    // an empty line takes its default (the login name, the workgroup).
    QString user = userName;
    QString domain;
    const qsizetype backslash = user.indexOf(QLatin1Char('\\'));
    if (backslash >= 0) {
        domain = user.left(backslash);
        user = user.mid(backslash + 1);
    }
    const QByteArray answers
        = (user + QLatin1Char('\n') + domain + QLatin1Char('\n') + password + QLatin1Char('\n')).toUtf8();
    // A server that does not answer in time is as good as not there.
    return runGio({QStringLiteral("mount"), url}, answers, netresult::BadNetPath);
}

int GioNetworkDrive::cancelConnection(const QString &name)
{
    const QString url = shareUrl(name);
    if (url.isEmpty())
        return netresult::NotConnected;
    return runGio({QStringLiteral("mount"), QStringLiteral("--unmount"), QStringLiteral("--force"), url}, QByteArray(),
                  netresult::UnexpectedNetError);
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
    qCWarning(lcNetwork).noquote() << "gio" << request.arguments.join(QLatin1Char(' ')) << "failed:" << message
                                   << "->" << code;
    return code;
}
