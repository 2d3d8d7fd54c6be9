/*
 * Chooses the Dutch end of a sentence that fits the refusal an OutsideFile holds and passes it
 * through translatedText. Where the refusal itself does not explain the failure, the system's
 * error number does.
 */
#include "OutsideFileRefusal.h"

#include "OutsideFile.h"
#include "clsTranslate.h"

#include <cerrno>

namespace OutsideFileRefusal {

QString fncReason(const clsTranslate *prmTranslate, const OutsideFile &prmFile)
{
    // There is no default label, so a compiler that checks switches can point out a refusal added
    // without a text; at run time such a value would go on to the error number below.
    switch (prmFile.refusal()) {
    case OutsideFile::Refusal::NoName:
        return translatedText(prmTranslate, QStringLiteral("er is geen geldige bestandsnaam opgegeven."));
    case OutsideFile::Refusal::NotFullPath:
        return translatedText(prmTranslate, QStringLiteral("het is niet met zijn volledige pad opgegeven."));
    case OutsideFile::Refusal::Missing:
        return translatedText(prmTranslate, QStringLiteral("het bestaat niet."));
    case OutsideFile::Refusal::HiddenInHome:
        return translatedText(prmTranslate, QStringLiteral("het ligt in een verborgen map van uw persoonlijke map."));
    case OutsideFile::Refusal::Link:
        return translatedText(prmTranslate, QStringLiteral("het is een koppeling naar een ander bestand."));
    case OutsideFile::Refusal::NotPlainFile:
        return translatedText(prmTranslate, QStringLiteral("het is geen gewoon bestand."));
    case OutsideFile::Refusal::SystemFile:
        return translatedText(prmTranslate, QStringLiteral("het is een bestand van het systeem, geen document."));
    case OutsideFile::Refusal::NotOwn:
        return translatedText(prmTranslate, QStringLiteral("het is niet van u."));
    case OutsideFile::Refusal::TooLarge:
        return translatedText(prmTranslate, QStringLiteral("het is te groot."));
    case OutsideFile::Refusal::Changed:
        return translatedText(prmTranslate, QStringLiteral("het is veranderd terwijl het werd geopend."));
    // Neither value names a cause, so both leave the switch for the number.
    case OutsideFile::Refusal::SystemError:
    case OutsideFile::Refusal::None:
        break;
    }
    // Looked at only after the switch, so a specific refusal wins even when an error number is set
    // beside it.
    if (prmFile.errorNumber() == EACCES || prmFile.errorNumber() == EPERM)
        return translatedText(prmTranslate, QStringLiteral("geen toegang."));
    // The number fills $%$, so 5 reads "(foutnummer 5)".
    return translatedText(prmTranslate, QStringLiteral("het kan niet worden geopend (foutnummer $%$)."),
                          {QString::number(prmFile.errorNumber())});
}

} // namespace OutsideFileRefusal
