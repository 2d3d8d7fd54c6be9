/*
 * Turns the description and number of a failure into a sentence the user can act on. fncUserText
 * runs its tests from the most specific to the most general and the first match decides, so their
 * order is part of the result. fncNamedText puts a name in front of that answer, or inside it when
 * the failure is a bare system reason. install gives the prompt layer a function that sends
 * reports through fncUserText.
 */
#include "ErrorWording.h"

#include "DbError.h"
#include "PromptService.h"
#include "clsTranslate.h"

#include <cerrno>
#include <cstring>
#include <optional>

namespace {

// An engine's own text for a lock it waited for in vain, or a deadlock:
// the file engine's and the server's words.
bool isLockText(const QString &prmDescription)
{
    // A phrase may stand anywhere in the text and in any case, so "Lock wait timeout exceeded" is
    // caught by the third one.
    static const char *const phrases[] = {"database is locked", "database table is locked", "lock wait timeout",
                                          "deadlock"};
    for (const char *phrase : phrases) {
        if (prmDescription.contains(QLatin1String(phrase), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// The numbers the data layer gives together with an engine's or its own
// English text.
bool isDatabaseNumber(int prmNumber)
{
    switch (prmNumber) {
    case ado::adErrNoCurrentRecord:
    case ado::adErrItemNotFound:
    case ado::adErrIllegalOperation:
    case ado::adErrObjectClosed:
    case ado::adErrFeatureNotAvailable:
    case ado::adErrDataOverflow:
    case ado::adErrRowChanged:
    case ado::adErrEngine:
        return true;
    default:
        return false;
    }
}

// The file layer's form: "<path>: <the system's reason>", with the
// system's error number. Hands back the path, or nothing when the text
// has another form.
std::optional<QString> fileLayerPath(const QString &prmDescription, int prmNumber)
{
    // strerror gives some text for unknown numbers too, so this range only sorts out numbers that
    // are not worth looking up; the match of the tail below is what decides.
    if (prmNumber <= 0 || prmNumber >= 4096)
        return std::nullopt;
    // The tail is rebuilt from the number instead of splitting at ": ", so a path that contains ":
    // " stays whole. With ENOENT, "/data/a: b.txt: No such file or directory" gives "/data/a:
    // b.txt".
    const QString tail = QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(prmNumber));
    if (!prmDescription.endsWith(tail))
        return std::nullopt;
    return prmDescription.left(prmDescription.size() - tail.size());
}

QString fileText(const clsTranslate *prmTranslate, const QString &prmPath, int prmNumber)
{
    switch (prmNumber) {
    case ENOENT:
    case ENOTDIR:
        return translatedText(prmTranslate,
                              QStringLiteral("'$%$' bestaat niet (meer). Controleer of het bestand of de map er nog "
                                             "is en probeer het opnieuw."),
                              {prmPath});
    case EACCES:
    case EPERM:
    case EROFS:
        return translatedText(prmTranslate,
                              QStringLiteral("U hebt geen toegang tot '$%$'. Vraag uw beheerder om toegang en "
                                             "probeer het daarna opnieuw."),
                              {prmPath});
    case ENOSPC:
    case EDQUOT:
        return translatedText(prmTranslate,
                              QStringLiteral("Er is geen ruimte meer om '$%$' te schrijven. Maak ruimte vrij en "
                                             "probeer het opnieuw."),
                              {prmPath});
    // Reached by every other system number, such as EIO; the sentence then leaves open what went
    // wrong.
    default:
        return translatedText(prmTranslate,
                              QStringLiteral("'$%$' kon niet worden gelezen of geschreven. Controleer of het "
                                             "bestand of de map bereikbaar is en probeer het opnieuw."),
                              {prmPath});
    }
}

} // namespace

namespace ErrorWording {

QString fncUserText(const clsTranslate *prmTranslate, const QString &prmDescription, int prmNumber)
{
    // Tested before the number: the same text given with adErrEngine would otherwise end in the
    // general database sentence, which does not tell the user that waiting a moment helps.
    if (isLockText(prmDescription))
        return translatedText(prmTranslate,
                              QStringLiteral("Een ander programma werkt op dit moment met dezelfde gegevens. "
                                             "Er is niets gewijzigd; probeer het over enkele ogenblikken opnieuw."));
    // The program's own text, given with the number of the failure it
    // explains.
    if (clsTranslate::isOwnText(prmDescription))
        return translatedText(prmTranslate, prmDescription);
    if (clsTranslate::isOwnWording(prmDescription))
        return prmDescription;
    // This number and adErrRowChanged are also in isDatabaseNumber, so both tests must stay ahead
    // of that one or their own sentences would never be reached.
    if (prmNumber == ado::adErrDataOverflow)
        return translatedText(prmTranslate,
                              QStringLiteral("Een waarde is te lang voor de plaats waar zij wordt bewaard. "
                                             "Maak de waarde korter en probeer het opnieuw."));
    if (prmNumber == ado::adErrRowChanged)
        return translatedText(prmTranslate,
                              QStringLiteral("De gegevens zijn intussen door een andere gebruiker gewijzigd. "
                                             "Uw wijzigingen zijn niet opgeslagen; open de gegevens opnieuw en "
                                             "probeer het nog eens."));
    if (isDatabaseNumber(prmNumber))
        return translatedText(prmTranslate,
                              QStringLiteral("De database kon dit niet uitvoeren. Probeer het later opnieuw; lukt "
                                             "het dan nog niet, meld het dan aan uw beheerder."));
    // The database numbers have been answered by now, so what is left can be tried as a system
    // error number.
    if (const std::optional<QString> path = fileLayerPath(prmDescription, prmNumber))
        return fileText(prmTranslate, *path, prmNumber);
    // A text of the program's own: a Dutch key is translated, a text
    // already in the user's words stays as it is.
    return translatedText(prmTranslate, prmDescription);
}

QString fncNamedText(const clsTranslate *prmTranslate, const QString &prmName, const QString &prmDescription,
                     int prmNumber)
{
    const QString reason = fncUserText(prmTranslate, prmDescription, prmNumber);
    // A reason that differs from the description was recognised or translated. The two-argument
    // arg() fills both places in one pass, so a "%2" inside a file name is not taken for a
    // placeholder.
    if (reason != prmDescription)
        return QStringLiteral("%1: %2").arg(prmName, reason);
    // A system reason without a path does not fit the form fileLayerPath looks for, so the name
    // takes the place of the path: "a.txt" with EACCES gives "U hebt geen toegang tot 'a.txt'...",
    // without a prefix because the sentence names the file already.
    if (prmNumber > 0 && prmDescription == QString::fromLocal8Bit(std::strerror(prmNumber)))
        return fileText(prmTranslate, prmName, prmNumber);
    return QStringLiteral("%1: %2").arg(prmName, prmDescription);
}

void install(std::function<const clsTranslate *()> translator)
{
    // Calling an empty std::function throws, so it is caught here and not at the moment an error
    // has to be shown.
    if (!translator) {
        prompt::setErrorWording({});
        return;
    }
    prompt::setErrorWording([translator = std::move(translator)](const QString &description, int number) {
        return fncUserText(translator(), description, number);
    });
}

} // namespace ErrorWording
