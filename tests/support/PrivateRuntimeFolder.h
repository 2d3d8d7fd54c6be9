#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// A runtime folder of the test's own for as long as the object lives: the
// program's private temporary folder (and whatever else it keeps in the
// runtime folder) then lies inside it, away from the user's and from other
// tests running at the same time; so does the state folder, where documents
// wait to be stored (its "state" folder). The folders the environment named
// before come back when the object goes.
class PrivateRuntimeFolder {
public:
    PrivateRuntimeFolder()
        : m_hadOne(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
        , m_saved(qgetenv("XDG_RUNTIME_DIR"))
        , m_hadState(qEnvironmentVariableIsSet("XDG_STATE_HOME"))
        , m_savedState(qgetenv("XDG_STATE_HOME"))
    {
        if (m_dir.isValid()) {
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir.path()));
            qputenv("XDG_STATE_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("state"))));
        }
    }
    ~PrivateRuntimeFolder()
    {
        if (m_hadOne)
            qputenv("XDG_RUNTIME_DIR", m_saved);
        else
            qunsetenv("XDG_RUNTIME_DIR");
        if (m_hadState)
            qputenv("XDG_STATE_HOME", m_savedState);
        else
            qunsetenv("XDG_STATE_HOME");
    }
    PrivateRuntimeFolder(const PrivateRuntimeFolder &) = delete;
    PrivateRuntimeFolder &operator=(const PrivateRuntimeFolder &) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    bool m_hadOne = false;
    QByteArray m_saved;
    bool m_hadState = false;
    QByteArray m_savedState;
};
