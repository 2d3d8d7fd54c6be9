#pragma once

#include <QLibrary>
#include <QString>

// A library of the system opened when it is first needed rather than with
// the program, whose start would otherwise load it and all it brings for
// nothing. Its functions are looked up by name into pointers of the types
// its header declares.
class LateLibrary {
public:
    LateLibrary(const QString &name, int version)
        : m_file(name, version)
    {
        if (!m_file.load())
            m_error = m_file.errorString();
    }

    // Null when the library did not open or lacks the function.
    template <typename Function>
    void resolve(Function &function, const char *name)
    {
        function = m_error.isEmpty() ? reinterpret_cast<Function>(m_file.resolve(name)) : nullptr;
        m_lacksOne = m_lacksOne || !function;
    }

    // Why it cannot be used: it did not open, or lacks a function of
    // whose's (the library's, e.g. "libtiff's"); empty when it can.
    QString failure(const QString &whose) const
    {
        if (!m_error.isEmpty())
            return m_error;
        return m_lacksOne ? QStringLiteral("%1 lacks a function of %2").arg(m_file.fileName(), whose) : QString();
    }

private:
    QLibrary m_file;
    QString m_error;
    bool m_lacksOne = false;
};
