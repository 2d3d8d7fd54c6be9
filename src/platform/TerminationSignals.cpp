#include "TerminationSignals.h"

#include <QLoggingCategory>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcSignals, "archivon.signals")

namespace {

// The handler only writes the number into a socket; everything else runs
// on the program's thread when the notifier reads it.
int g_pipe[2] = {-1, -1};
const int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

unsigned g_deadlineSeconds = 0;
volatile sig_atomic_t g_deadlineArmed = 0;

// The deadline ran out: the program ends here, whatever holds its thread.
extern "C" void onDeadline(int)
{
    static const char kText[] = "archivon: told to stop, and not ended in time: ended now\n";
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, kText, sizeof kText - 1);
    ::_exit(1);
}

extern "C" void onTerminationSignal(int number)
{
    const int saved = errno;
    // Armed here, not on the program's thread: a thread held in a call
    // that does not return would never arm it.
    if (!g_deadlineArmed && g_deadlineSeconds > 0) {
        g_deadlineArmed = 1;
        ::alarm(g_deadlineSeconds);
    }
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[0], &byte, 1);
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent)
{
}

TerminationSignals *TerminationSignals::install(QObject *parent, int prmDeadlineSeconds)
{
    if (g_pipe[0] >= 0)
        return nullptr;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0) {
        qCWarning(lcSignals) << "No channel for termination signals:" << strerror(errno);
        return nullptr;
    }
    for (const int end : g_pipe)
        ::fcntl(end, F_SETFL, ::fcntl(end, F_GETFL) | O_NONBLOCK);
    auto *self = new TerminationSignals(parent);
    self->m_notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, self);
    connect(self->m_notifier, &QSocketNotifier::activated, self, &TerminationSignals::readSignal);
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : kSignals)
        ::sigaction(number, &action, nullptr);
    g_deadlineSeconds = unsigned(qMax(0, prmDeadlineSeconds));
    g_deadlineArmed = 0;
    ::alarm(0);
    struct sigaction deadline {};
    deadline.sa_handler = onDeadline;
    sigemptyset(&deadline.sa_mask);
    ::sigaction(SIGALRM, &deadline, nullptr);
    return self;
}

TerminationSignals::~TerminationSignals()
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int number : kSignals)
        ::sigaction(number, &action, nullptr);
    // A deadline that runs keeps running: the program is on its way out,
    // and what comes after the window must not hold it either.
    if (!g_deadlineArmed) {
        ::sigaction(SIGALRM, &action, nullptr);
        g_deadlineSeconds = 0;
    }
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void TerminationSignals::readSignal()
{
    unsigned char byte = 0;
    while (::read(g_pipe[1], &byte, 1) == 1)
        Q_EMIT requested(int(byte));
}
