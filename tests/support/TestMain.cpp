#include "TestMain.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

namespace testmain {

namespace {

QMap<QByteArray, Run> &registry()
{
    static QMap<QByteArray, Run> tests;
    return tests;
}

} // namespace

Registration::Registration(const char *name, Run run)
{
    registry().insert(QByteArray(name), run);
}

int runNamed(int argc, char *argv[])
{
    const Run run = argc >= 2 ? registry().value(QByteArray(argv[1])) : nullptr;
    if (!run) {
        std::fprintf(stderr, "Usage: %s <test> [QtTest arguments]\nTests in this program:\n",
                     argc >= 1 ? argv[0] : "tests");
        for (auto it = registry().cbegin(); it != registry().cend(); ++it)
            std::fprintf(stderr, "  %s\n", it.key().constData());
        return 2;
    }
    // What waits to be stored is listed in the user's state folder: each
    // test program (and the children it starts) has one of its own, so
    // that tests running side by side never see each other's list, and
    // none touches the real home's.
    const QString base = qEnvironmentVariableIsSet("XDG_STATE_HOME") ? qEnvironmentVariable("XDG_STATE_HOME")
                                                                      : QDir::tempPath();
    QDir().mkpath(base);
    QTemporaryDir state(base + QStringLiteral("/test-XXXXXX"));
    if (state.isValid())
        qputenv("XDG_STATE_HOME", QFile::encodeName(state.path()));
    // The test sees its own name as the program and its own arguments.
    return run(argc - 1, argv + 1);
}

} // namespace testmain

int main(int argc, char *argv[])
{
    return testmain::runNamed(argc, argv);
}
