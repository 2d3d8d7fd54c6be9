#pragma once

#include "PromptService.h"
#include "Recordset.h"
#include "TestDatabase.h"

#include <QFile>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <functional>
#include <unistd.h>

// The child half of the tests that stop a program part-way (the parent
// half is ChildProgram.h): messages go to standard output as
// "PROMPT<TAB>title<TAB>text", and the options --kill-before N (the
// program kills itself just before it runs statement N, as a power cut or
// a killed program stops it, without any clean-up) and --list FILE (one
// line per statement: its number and its text) are read and obeyed.
namespace childside {

// Answers every question with its default; a child that must answer
// otherwise overrides what it answers and keeps the printing.
class PrintedPrompts : public PromptService {
public:
    PrintedPrompts() { PromptService::setInstance(this); }
    ~PrintedPrompts() override { PromptService::setInstance(nullptr); }
    int msgBox(const QString &text, int style, const QString &title) override
    {
        std::printf("PROMPT\t%s\t%s\n", qPrintable(title),
                    qPrintable(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '))));
        std::fflush(stdout);
        return prompt::defaultAnswer(style);
    }
    // Input boxes are answered with their default text.
    QString inputBox(const QString &, const QString &, const QString &defaultText, bool *accepted) override
    {
        if (accepted)
            *accepted = true;
        return defaultText;
    }
};

inline qint64 statements = 0;
inline qint64 killBefore = 0;
inline QFile listing;

inline void beforeStatement(const QString &sql)
{
    ++statements;
    if (statements == killBefore)
        ::kill(::getpid(), SIGKILL);
    if (listing.isOpen()) {
        listing.write(QByteArray::number(statements) + '\t' + sql.simplified().toUtf8() + '\n');
        listing.flush();
    }
}

// The index of the first option ("--…") in args, after the positional
// arguments, whose number may vary; args.size() when there is none.
inline qsizetype firstOption(const QStringList &args)
{
    qsizetype first = 1;
    while (first < args.size() && !args.at(first).startsWith(QLatin1String("--")))
        ++first;
    return first;
}

// Reads the options among args from index first on (pairs of an option
// and its value); those it does not know go to other. False on a listing
// that cannot be written.
inline bool readOptions(const QStringList &args, int first,
                        const std::function<void(const QString &, const QString &)> &other = {})
{
    for (int i = first; i + 1 < args.size(); i += 2) {
        if (args.at(i) == QLatin1String("--kill-before")) {
            killBefore = args.at(i + 1).toLongLong();
        } else if (args.at(i) == QLatin1String("--list")) {
            listing.setFileName(args.at(i + 1));
            if (!listing.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return false;
        } else if (other) {
            other(args.at(i), args.at(i + 1));
        }
    }
    return true;
}

// From here on every statement counts, and may be the last.
inline void watchStatements()
{
    setStatementHook(beforeStatement);
}

// The test database a parent names: the file, or the server database of
// the tests' server; null with *why set when it does not open.
inline DbConnection openDatabase(const QString &database, QString *why)
{
    return TestDatabase::openByName(database, why);
}

// The test database a parent names, opened, and every statement from
// then on watched; null, with the reason on standard error, when it does
// not open.
inline DbConnection openWatched(const QString &database)
{
    QString why;
    const DbConnection connection = openDatabase(database, &why);
    if (connection.isNull())
        std::fprintf(stderr, "%s\n", qPrintable(why));
    else
        watchStatements();
    return connection;
}

// The end of a run that was not killed.
inline void report(qint32 result)
{
    std::printf("RESULT\t%d\n", result);
    std::printf("STATEMENTS\t%lld\n", statements);
    std::fflush(stdout);
}

} // namespace childside
