#pragma once

#include "DbConnection.h"

#include <QString>

class PromptService;
class clsTranslate;

// What the postboxes need to know of a dossier a person puts in by the
// number (key) the dossier shows: its record id, its type code and the
// description its window shows (read through the cover sheet, whose
// messages go to the prompts given). A deleted dossier (its type negated)
// is not found.
namespace PostboxDossier {

enum Found : qint32 {
    Yes = 0,
    // No dossier has that number; prmWhy holds the database's error when
    // the look-up failed.
    No = 1,
    // The number exists in several types and the person chose none.
    Cancelled = 2,
};

// Where the number exists in more than one dossier type, the person is
// asked which type through the prompts given.
[[nodiscard]] Found fncFindDossier(const DbConnection &prmDbConnection, const QString &prmKey, qint32 &prmRefId,
                                   QString &prmType, QString &prmDescription, QString &prmWhy,
                                   PromptService &prmPrompts, clsTranslate *prmTranslate = nullptr);

// The description of a dossier type by its code, as the postboxes list
// it; empty when the type cannot be read.
QString fncTypeDescription(const DbConnection &prmDbConnection, const QString &prmType);

} // namespace PostboxDossier
