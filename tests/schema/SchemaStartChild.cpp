// A program's start on one database, run as a child process by the schema
// tests: the schema creation and the upgrade, nothing else.
//
//   archivon_schema_start_child <file or server database> [--kill-before N] [--list FILE]
//
// The engine comes from ARCHIVON_TEST_ENGINE, the server from the test
// variables. With --kill-before the program kills itself just before it
// runs statement N, as a power cut or a killed program stops it, without
// any clean-up. With --list it writes one line per statement it runs: the
// statement's number and its text. Every message it would show is written
// to standard output as "PROMPT<TAB>title<TAB>text".

#include "PromptService.h"
#include "TestDatabase.h"
#include "clsSettings.h"
#include "clsUpdateDb.h"
#include "modDataBase.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

class PrintedPrompts final : public PromptService {
public:
    int msgBox(const QString &text, int style, const QString &title) override
    {
        std::printf("PROMPT\t%s\t%s\n", qPrintable(title), qPrintable(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '))));
        std::fflush(stdout);
        return prompt::defaultAnswer(style);
    }
    QString inputBox(const QString &, const QString &, const QString &, bool *accepted) override
    {
        if (accepted)
            *accepted = false;
        return {};
    }
};

qint64 statements = 0;
qint64 killBefore = 0;
QFile *listing = nullptr;

void beforeStatement(const QString &sql)
{
    ++statements;
    if (statements == killBefore)
        ::kill(::getpid(), SIGKILL);
    if (listing) {
        listing->write(QByteArray::number(statements) + '\t' + sql.simplified().toUtf8() + '\n');
        listing->flush();
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: %s <database> [--kill-before N] [--list FILE]\n", argv[0]);
        return 2;
    }
    QFile list;
    for (int i = 2; i + 1 < args.size(); i += 2) {
        if (args.at(i) == QLatin1String("--kill-before")) {
            killBefore = args.at(i + 1).toLongLong();
        } else if (args.at(i) == QLatin1String("--list")) {
            list.setFileName(args.at(i + 1));
            if (!list.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return 2;
            listing = &list;
        }
    }
    PrintedPrompts prompts;
    PromptService::setInstance(&prompts);

    QString why;
    const DbConnection connection = TestDatabase::openByName(args.at(1), &why);
    if (connection.isNull()) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 3;
    }
    setStatementHook(beforeStatement);

    if (connection.engine() == DbEngine::Sqlite) {
        const DbError made = modDataBase::fncCreateFileDatabase(connection);
        if (made.isError())
            std::printf("ERROR\t%s\n", qPrintable(made.text()));
    } else {
        clsSettings settings;
        settings.setDbConnection(connection);
        std::printf("CREATED\t%d\n", modDataBase::fncCheckDatabase(connection, settings, 1));
    }
    clsUpdateDb update;
    update.setDbConnection(connection);
    update.fncUpdateDb();
    if (update.lastError().isError())
        std::printf("ERROR\t%s\n", qPrintable(update.lastError().text()));
    std::printf("STATEMENTS\t%lld\n", statements);
    PromptService::setInstance(nullptr);
    return 0;
}
