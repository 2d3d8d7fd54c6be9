#pragma once

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

// A child program of the tests that stop a program part-way (see
// tests/schema/SchemaStartChild.cpp and tests/dossier/DossierWorkChild.cpp
// for the conventions): run to its end, or to its kill.
struct ChildRun {
    bool killed = false;
    bool finished = false;
    int exitCode = 0;
    // "title<TAB>text" of every message it would have shown.
    QStringList prompts;
    // What followed RESULT and STATEMENTS on its output.
    QString result;
    qint64 statements = 0;
    // All it wrote to standard output, for a failure's message.
    QString output;
};

inline ChildRun readChild(QProcess &child)
{
    ChildRun run;
    run.finished = child.waitForFinished(300000);
    if (!run.finished) {
        child.kill();
        child.waitForFinished();
    }
    run.killed = child.exitStatus() == QProcess::CrashExit;
    run.exitCode = child.exitCode();
    run.output = QString::fromUtf8(child.readAllStandardOutput());
    for (const QString &line : run.output.split(QLatin1Char('\n'))) {
        const QStringList parts = line.split(QLatin1Char('\t'));
        if (parts.first() == QLatin1String("PROMPT"))
            run.prompts << parts.mid(1).join(QLatin1Char('\t'));
        else if (parts.first() == QLatin1String("RESULT"))
            run.result = parts.value(1);
        else if (parts.first() == QLatin1String("STATEMENTS"))
            run.statements = parts.value(1).toLongLong();
    }
    return run;
}

inline ChildRun runChild(const QString &program, const QStringList &arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, arguments);
    return readChild(child);
}

// The statement numbers of a listing (--list FILE): those from the first
// statement that holds `from` up to and including the first one after it
// that holds `until` (an empty text: from the first, to the last).
inline QList<qint64> statementNumbers(const QString &listing, const QString &from = QString(),
                                      const QString &until = QString())
{
    QList<qint64> numbers;
    QFile file(listing);
    if (!file.open(QIODevice::ReadOnly))
        return numbers;
    bool inside = from.isEmpty();
    for (const QByteArray &line : file.readAll().split('\n')) {
        const qsizetype tab = line.indexOf('\t');
        if (tab <= 0)
            continue;
        const QString statement = QString::fromUtf8(line.mid(tab + 1));
        if (!inside && statement.contains(from, Qt::CaseInsensitive))
            inside = true;
        if (!inside)
            continue;
        numbers << line.left(tab).toLongLong();
        if (!until.isEmpty() && statement.contains(until, Qt::CaseInsensitive))
            break;
    }
    return numbers;
}
