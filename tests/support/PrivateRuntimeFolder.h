#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// A runtime folder and a home of the test's own for as long as the object
// lives: the program's private temporary folder (and whatever else it keeps
// in the runtime folder) then lies inside it, away from other tests of the
// same program; so does the state folder, where documents wait to be
// stored, in its default place in that home ("home/.local/state"), as a
// desktop session has it. The runtime folder and the home the environment
// named before come back when the object goes.
class PrivateRuntimeFolder {
public:
    PrivateRuntimeFolder()
        : m_savedRuntime(qgetenv("XDG_RUNTIME_DIR"))
        , m_hadRuntime(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
        , m_savedHome(qgetenv("HOME"))
        , m_hadHome(qEnvironmentVariableIsSet("HOME"))
    {
        if (m_dir.isValid() && QDir(m_dir.path()).mkdir(QStringLiteral("home"))) {
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir.path()));
            qputenv("HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("home"))));
        }
    }
    ~PrivateRuntimeFolder()
    {
        restore("XDG_RUNTIME_DIR", m_hadRuntime, m_savedRuntime);
        restore("HOME", m_hadHome, m_savedHome);
    }
    PrivateRuntimeFolder(const PrivateRuntimeFolder &) = delete;
    PrivateRuntimeFolder &operator=(const PrivateRuntimeFolder &) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    static void restore(const char *variable, bool had, const QByteArray &value)
    {
        if (had)
            qputenv(variable, value);
        else
            qunsetenv(variable);
    }

    QTemporaryDir m_dir;
    QByteArray m_savedRuntime;
    bool m_hadRuntime = false;
    QByteArray m_savedHome;
    bool m_hadHome = false;
};
