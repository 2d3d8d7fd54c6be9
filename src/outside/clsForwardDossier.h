#pragma once

#include <QString>

class PromptService;

// Forwarding a dossier to an external server. No forwarder is part of
// this installation, so Forward says so and answers that nothing was sent.
class clsForwardDossier {
public:
    static constexpr qint32 kNotAvailable = -1;

    // prmPrompts tells the user; the window that offers forwarding hands it.
    explicit clsForwardDossier(PromptService &prmPrompts) : lclPrompts(prmPrompts) { }

    // Whether a dossier can be forwarded here at all; the dossier window
    // offers forwarding only then.
    static bool CanForward() { return false; }

    // kNotAvailable, after telling the user.
    qint32 Forward(const QString &prmDossierId);

private:
    PromptService &lclPrompts;
};
