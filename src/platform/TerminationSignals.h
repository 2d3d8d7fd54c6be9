#pragma once

#include <QObject>

class QSocketNotifier;

// The end of the desktop session, or a request to stop, reaches a program
// as a signal (SIGTERM, SIGHUP, SIGINT). Left to the default, the program
// would end on the spot: dossier windows that never stored their
// placement, a new dossier without key left behind, the private temporary
// folder full. This turns each such signal into an event on the program's
// own thread, where it can close as its menu does.
class TerminationSignals final : public QObject {
    Q_OBJECT

public:
    // A program told to stop ends within this time, however it is held
    // (a question, a job, a server that does not answer): the first
    // signal arms it, and when it runs out the program ends at once.
    // Nothing handed over is lost by that: what waits is on the disk.
    static constexpr int kDeadlineSeconds = 12;

    // Installs the handlers; one object per program. Null when it could
    // not (the signals then keep their default). prmDeadlineSeconds: see
    // kDeadlineSeconds.
    static TerminationSignals *install(QObject *parent = nullptr, int prmDeadlineSeconds = kDeadlineSeconds);
    ~TerminationSignals() override;

Q_SIGNALS:
    // A termination signal arrived (its number).
    void requested(int signalNumber);

private:
    explicit TerminationSignals(QObject *parent);
    void readSignal();

    QSocketNotifier *m_notifier = nullptr;
};
