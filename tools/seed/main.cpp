// archivon-seed <program>: makes the sample office the program starts on
// when no database is configured next to it (see SampleOffice.h).
//
// archivon-seed --mariadb <database> [--socket <path> | --server <host>[:<port>]]
//               [--user <name>] <program>
// makes it in a database on a MariaDB server instead; the password, when
// the server wants one, comes from ARCHIVON_SEED_PASSWORD (never from the
// command line, which every user of the machine can read).

#include "SampleOffice.h"
#include "UserIdentity.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("archivon-seed"));
    QCommandLineParser parser;
    const QCommandLineOption mariadb(QStringLiteral("mariadb"), QStringLiteral("The database on the server."),
                                     QStringLiteral("database"));
    const QCommandLineOption socket(QStringLiteral("socket"), QStringLiteral("The server's local socket."),
                                    QStringLiteral("path"));
    const QCommandLineOption server(QStringLiteral("server"), QStringLiteral("The server's address."),
                                    QStringLiteral("host[:port]"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("The user on the server."),
                                  QStringLiteral("name"));
    parser.addOptions({mariadb, socket, server, user});
    parser.addPositionalArgument(QStringLiteral("program"), QStringLiteral("The path of the main program."));
    parser.process(app);
    QTextStream err(stderr);
    if (parser.positionalArguments().size() != 1) {
        err << "usage: archivon-seed [--mariadb <database> [--socket <path> | --server <host>[:<port>]] "
               "[--user <name>]] <path of the main program>\n";
        return 2;
    }
    const QString program = parser.positionalArguments().first();
    QString message;
    SampleOffice::Outcome outcome;
    if (parser.isSet(mariadb)) {
        MySqlParams params;
        params.database = parser.value(mariadb);
        params.socket = parser.value(socket);
        if (parser.isSet(server)) {
            const QString address = parser.value(server);
            params.host = address.section(QLatin1Char(':'), 0, 0);
            if (address.contains(QLatin1Char(':')))
                params.port = address.section(QLatin1Char(':'), 1).toInt();
        } else if (params.socket.isEmpty()) {
            params.host = QStringLiteral("localhost");
        }
        params.user = parser.isSet(user) ? parser.value(user) : UserIdentity::instance().logonName();
        params.password = qEnvironmentVariable("ARCHIVON_SEED_PASSWORD");
        outcome = SampleOffice::prepareServer(SampleOffice::serverLayoutFor(program, params.database), params, &message);
    } else {
        outcome = SampleOffice::prepare(SampleOffice::layoutFor(program), &message);
    }
    err << message << '\n';
    return outcome == SampleOffice::Outcome::Failed ? 1 : 0;
}
