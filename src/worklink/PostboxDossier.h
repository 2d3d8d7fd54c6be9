#pragma once

#include "DbConnection.h"

#include <QString>

class PromptService;
class clsTranslate;

// What the postboxes need to know of a dossier a person puts in by its
// number: its type code and the description its window shows (read
// through the cover sheet, whose messages go to the prompts given). A deleted
// dossier (its type negated) is not found.
namespace PostboxDossier {

// True with the type and description; false with why (not found, or the
// database's error).
bool fncFindDossier(const DbConnection &prmDbConnection, qint32 prmDossierId, QString &prmType,
                    QString &prmDescription, QString &prmWhy, PromptService &prmPrompts,
                    clsTranslate *prmTranslate = nullptr);

} // namespace PostboxDossier
