/*
 * Passes an iCalendar file to the desktop through xdg-open, once the file, a handler for its type
 * and the tool have been found. Both isAvailable() and open() ask the runner afresh, so a handler
 * set or removed between the two calls changes the answer. Failures come back as errno numbers,
 * with the text logged and, when the caller gave a place for it, stored.
 */
#include "CalendarClient.h"

#include "DesktopPrograms.h"

#include <QFileInfo>
#include <QLoggingCategory>

#include <cerrno>

Q_LOGGING_CATEGORY(lcCalendar, "archivon.calendar")

namespace {

CalendarClient *g_calendarClient = nullptr;

const QString kCalendarType = QStringLiteral("text/calendar");

} // namespace

CalendarClient &CalendarClient::instance()
{
    static XdgCalendarClient desktop;
    return g_calendarClient ? *g_calendarClient : desktop;
}

void CalendarClient::setInstance(CalendarClient *client)
{
    g_calendarClient = client;
}

bool XdgCalendarClient::isAvailable()
{
    return !runner().findProgram(QStringLiteral("xdg-open")).isEmpty()
        && !DesktopPrograms::defaultEntry(kCalendarType, runner()).isEmpty();
}

int XdgCalendarClient::open(const QString &prmFile, QString *errorText)
{
    auto fail = [errorText](int number, const QString &text) {
        if (errorText)
            *errorText = text;
        qCWarning(lcCalendar).noquote() << text;
        return number;
    };
    const QFileInfo file(prmFile);
    // A folder fails here too, and gets the same text.
    if (!file.isFile())
        return fail(ENOENT, QStringLiteral("%1 does not exist").arg(prmFile));
    // The start below is not awaited, so a missing handler has to be found beforehand to be
    // reported.
    if (DesktopPrograms::defaultEntry(kCalendarType, runner()).isEmpty())
        return fail(ENOENT, QStringLiteral("The desktop has no program for calendar items"));
    const QString program = runner().findProgram(QStringLiteral("xdg-open"));
    if (program.isEmpty())
        return fail(ENOENT, QStringLiteral("No calendar program can be reached: xdg-open is not installed"));
    // An absolute path: never read as an option. Started, not awaited: the
    // calendar program shows the item for as long as the user likes.
    if (!runner().startDetached(program, {file.absoluteFilePath()}, QString()))
        return fail(EIO, QStringLiteral("The calendar program could not be started"));
    return 0;
}
