// archivon-seed <program>: makes the sample office the program starts on
// when no database is configured next to it (see SampleOffice.h).

#include "SampleOffice.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("archivon-seed"));
    const QStringList arguments = QCoreApplication::arguments();
    QTextStream err(stderr);
    if (arguments.size() != 2) {
        err << "usage: archivon-seed <path of the main program>\n";
        return 2;
    }
    QString message;
    const SampleOffice::Outcome outcome = SampleOffice::prepare(SampleOffice::layoutFor(arguments.at(1)), &message);
    err << message << '\n';
    return outcome == SampleOffice::Outcome::Failed ? 1 : 0;
}
