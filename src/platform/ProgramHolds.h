#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// What this program holds of the office at a moment: an open unit of work
// on one of its connections, or a lock of the program (the schema lock,
// the tab work's lock, a file database's exclusive lock). Whoever else
// wants the same waits meanwhile, another program as much as a colleague
// on the server; so nothing may wait for a person then: a box left open
// would hold the whole office for as long as it stays. The unit ends (or
// the lock goes) first, and then the person is told or asked.
//
// The data layer and the locks sign on here; the prompt services and the
// busy box ask before anything waits for a person.
class ProgramHolds {
public:
    // One hold, from its making until it goes.
    class Hold {
    public:
        explicit Hold(const QString &what);
        ~Hold();
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;

    private:
        quint64 m_id;
    };

    // What the calling thread holds now, in the order it was taken; empty
    // when nothing. Only its own holds count: a thread waiting on a box
    // keeps what it holds, while another thread's unit ends meanwhile.
    static QStringList held();
    static bool any();

    // Called by a prompt service before it shows what (a box's text, a
    // dialog's title): when something is held the check in force hears
    // of it. The program's check logs it; the tests' fails the test.
    static void beforePrompt(const QString &what);
    using Check = std::function<void(const QString &what, const QStringList &held)>;
    // An empty check restores the logging one.
    static void setCheck(Check check);
};
