// archivonaddin register [application] | unregister [application]
//
// Without an application the add-in is registered with (or taken away
// from) every office program it knows, the office suite and the mail
// program included, whose extensions are installed for the user.
#include "clsConnect.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    QTextStream err(stderr);
    if (arguments.isEmpty() || arguments.size() > 2
        || (arguments.first() != QLatin1String("register") && arguments.first() != QLatin1String("unregister"))) {
        err << "Usage: archivonaddin register|unregister [application]\n"
               "Applications: LibreOffice, Thunderbird; none: both.\n";
        return 2;
    }
    clsConnect connect;
    const QString application = arguments.value(1);
    const qint32 result = arguments.first() == QLatin1String("register") ? connect.Register(application)
                                                                         : connect.UnRegister(application);
    if (result != 0) {
        err << connect.lastError() << '\n';
        return 1;
    }
    return 0;
}
