#pragma once

#include <QString>

// Forwarding a dossier to an external server. No such server is part of
// this installation, so Forward says so and answers that nothing was sent.
class clsForwardDossier {
public:
    static constexpr qint32 kNotAvailable = -1;

    // kNotAvailable, after telling the user.
    qint32 Forward(const QString &prmDossierId);
};
