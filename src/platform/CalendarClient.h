#pragma once

#include "ProcessRunner.h"

#include <QString>

// The user's calendar program: the one the desktop opens iCalendar files
// with. The program keeps no appointments or tasks itself; it hands a new
// item to that program, where the user checks and saves it.
class CalendarClient {
public:
    virtual ~CalendarClient() = default;

    // Whether the desktop has a program for iCalendar files.
    virtual bool isAvailable() = 0;
    // Hands the iCalendar file prmFile to that program. 0 when it was
    // handed over; else an error number, with its description in
    // *errorText. The program reads the file after this returns, so the
    // file must stay.
    virtual int open(const QString &prmFile, QString *errorText) = 0;

    // The client in force: the desktop's, unless a test installed another.
    static CalendarClient &instance();
    // Takes no ownership; nullptr restores the desktop's client.
    static void setInstance(CalendarClient *client);
};

// Asks xdg-mime for the program of text/calendar and opens the file with
// xdg-open.
class XdgCalendarClient final : public CalendarClient {
public:
    // nullptr: the runner in force at each call.
    explicit XdgCalendarClient(ProcessRunner *runner = nullptr) : m_runner(runner) {}

    bool isAvailable() override;
    int open(const QString &prmFile, QString *errorText) override;

private:
    ProcessRunner &runner() const { return m_runner ? *m_runner : ProcessRunner::instance(); }
    ProcessRunner *m_runner;
};
