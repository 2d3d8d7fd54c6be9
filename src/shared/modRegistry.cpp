/*
 * Turns the mail program's name into a MailProgram code by comparing the whole name, trimmed and
 * in lower case, so a name with anything added gives MailOther.
 */
#include "modRegistry.h"

namespace modRegistry {

qint16 fncGetMailClient(MailClient &prmClient)
{
    const QString name = prmClient.programName().trimmed().toLower();
    if (name == QLatin1String("microsoft outlook"))
        return MailOutlook;
    if (name == QLatin1String("outlook express"))
        return MailOutlookExpress;
    if (name == QLatin1String("lotus notes"))
        return MailLotusNotes;
    if (name == QLatin1String("tobit"))
        return MailTobit;
    return MailOther;
}

} // namespace modRegistry
