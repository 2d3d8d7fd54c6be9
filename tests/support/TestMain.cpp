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
    // Each test program runs in a session of its own, laid out as a desktop
    // gives one: a private home, a private runtime folder, and none of the
    // other base folders named, so that the state, settings, data and cache
    // folders are the defaults in that home (the state folder, where
    // documents wait to be stored, lies hidden in it). Tests running side
    // by side never see each other's files, none touches the real home's,
    // and every test meets the layout users have. A test that needs another
    // layout sets it itself.
    QTemporaryDir session(QDir::tempPath() + QStringLiteral("/archivon-session-XXXXXX"));
    if (!session.isValid()) {
        std::fprintf(stderr, "No session folder could be made in %s.\n", qPrintable(QDir::tempPath()));
        return 2;
    }
    const QString home = session.filePath(QStringLiteral("home"));
    const QString runtime = session.filePath(QStringLiteral("runtime"));
    for (const QString &folder : {home, runtime}) {
        if (!QDir().mkdir(folder) || !QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
            std::fprintf(stderr, "The folder %s could not be made.\n", qPrintable(folder));
            return 2;
        }
    }
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    for (const char *variable : {"XDG_STATE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qunsetenv(variable);
    // The test sees its own name as the program and its own arguments.
    return run(argc - 1, argv + 1);
}

} // namespace testmain

int main(int argc, char *argv[])
{
    return testmain::runNamed(argc, argv);
}
