/*
 * Answers a request to forward a dossier with an information box and kNotAvailable, without
 * contacting a server.
 */
#include "clsForwardDossier.h"

#include "PromptService.h"

qint32 clsForwardDossier::Forward(const QString &prmDossierId)
{
    lclPrompts.msgBox(
        QStringLiteral("Doorsturen van dossier %1 is niet beschikbaar: er is geen externe server ingesteld.").arg(prmDossierId),
        int(prompt::OkOnly) | int(prompt::Information), PromptService::applicationTitle());
    return kNotAvailable;
}
