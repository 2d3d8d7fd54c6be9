#pragma once

#include "WindowSystem.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QProcess;

// The companion programs that run beside the main program when they are
// installed in its folder: an Outlook monitor and ClickYes. Each is
// started when present and not already running, and at the end only the
// copies this program started are stopped, through the processes it
// holds: a window of the same title may belong to a copy somebody else
// started.
class Companions {
public:
    struct Program {
        QString titlePart; // a window title that shows it runs
        QString fileName;  // in the program's folder
    };
    static const QList<Program> &programs();

    // An empty folder means the program's own.
    explicit Companions(const QString &programFolder = QString(), WindowSystem *windows = nullptr);
    ~Companions();
    Companions(const Companions &) = delete;
    Companions &operator=(const Companions &) = delete;

    // Starts each program that is present and shows no window yet.
    void startAll();
    // Asks the programs this object started to end, and ends those that
    // do not within a few seconds.
    void stopStarted();
    // The file names of the programs running because this object started them.
    QStringList started() const;

private:
    QString m_folder;
    WindowSystem *m_windows;
    struct Running;
    std::vector<std::unique_ptr<Running>> m_running;
};
