#pragma once

#include <QString>

// One dossier marked for the copy to the local database: a plain carrier
// of values. A dossier is in the copy list at most once, judged by Id.
class clsDossierToCopy {
public:
    // The dossier's internal id (RefId) as the marking window knows it.
    qint32 Id = 0;
    qint32 DossierId = 0;
    // The type key.
    QString DossierType;
    QString DossierDescription;

    bool operator==(const clsDossierToCopy &other) const = default;
};
