#pragma once

#include "InstanceChannel.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class ProcessRunner;

// How long a sender waits for a taken command's ending. The main program of
// a build under the address sanitizer runs several times slower, and would
// answer a sender of its own build as if a question held it.
#if defined(__SANITIZE_ADDRESS__)
#define ARCHIVON_SLOW_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ARCHIVON_SLOW_BUILD 1
#endif
#endif
#ifdef ARCHIVON_SLOW_BUILD
inline constexpr int kCommandEndingMs = 16000;
#else
inline constexpr int kCommandEndingMs = 4000;
#endif

// Hands a command file to the main program, for every program that asks
// the main program for something (the automation library, the add-in).
//
// The file is written into the user's private temporary folder and named
// to the running copy over its socket as "open=" and the file's path. When
// no copy runs, the main program is started and the file is handed to it
// as soon as it serves its socket. The file is deleted once the main
// program has answered, for by then it has read or copied the file, or
// will never look at it; a hand-over that gets no answer in time is a
// failure, never a silent success.
class CommandSender {
public:
    // What send() answers; 0 is success.
    enum Result : qint32 {
        Sent = 0,
        BadLine = 1,    // a line holds a line break (it would forge further lines)
        NoFile = 2,     // the command file could not be made or written
        NotReached = 3, // no copy runs, and none could be started
        NoAnswer = 4,   // the main program did not answer "OK" in time
        // The main program did not take the command (it answered at once
        // that it would not: with Options::waitForEnding *error gives its
        // reason where it gave one, otherwise its log says why), or, with
        // Options::waitForEnding, took it and then refused or failed it
        // (*error gives its reason).
        Refused = 5,
        // Only with Options::waitForEnding:
        // The main program took the command, which waits its turn (its
        // user, or work of its own, holds the program): it is carried out
        // once, as soon as the program is free, and the program tells its
        // user how it ended.
        Waiting = 6,
    };

    struct Options {
        // The main program to start when no copy runs; empty: none is
        // started.
        QString program;
        // The folder of the running copy's lock and socket; empty: the
        // user's.
        QString instanceFolder;
        // How long a running copy has to answer, and how long a copy that
        // is started has to come up and answer.
        int answerTimeoutMs = 10000;
        int startTimeoutMs = 30000;
        // Starts the main program; nullptr: ProcessRunner::instance().
        ProcessRunner *runner = nullptr;
        // Waits, once the command was taken, until the main program has
        // carried it out, for at most endingTimeoutMs (the main program
        // keeps the connection open until it tells the ending), and answers
        // how it ended.
        bool waitForEnding = false;
        int endingTimeoutMs = kCommandEndingMs;
    };

    CommandSender();
    explicit CommandSender(Options options);

    // The text of a command file: every line followed by CR LF, in UTF-8
    // (which the main program's reader takes as such). No when a line
    // holds CR or LF; *prmError then says which.
    static bool fncCommandFileText(const QStringList &prmLines, QByteArray &prmText, QString *prmError = nullptr);

    // Writes the lines as a command file and hands it over; 0 or a Result.
    // *prmError says why not. When the main program refused the command with
    // a reason of its own (Refused with waitForEnding), *prmReason holds
    // that reason alone, as the program worded it for its user; otherwise
    // it is emptied.
    [[nodiscard]] qint32 send(const QStringList &prmLines, QString *prmError = nullptr,
                              QString *prmReason = nullptr) const;

    // Hands one command string to the main program, starting it when no
    // copy runs; with prmEnding, waits for its ending as the options say.
    InstanceChannel::Outcome handOver(const QString &prmCommand, QString *prmError = nullptr,
                                      InstanceChannel::Ending *prmEnding = nullptr) const;

private:
    Options m_options;
};
