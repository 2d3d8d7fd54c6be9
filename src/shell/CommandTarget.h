#pragma once

#include <QString>

// What the command interpreter asks of the main window: the roads into
// its windows that a command may take. The main window implements it;
// tests put a recording fake in its place.
class CommandTarget {
public:
    virtual ~CommandTarget() = default;

    // Opens a dossier window (0: a new dossier of the type); 1 when an
    // open window of it was brought forward instead, 0 when it opened, -1
    // when nothing opened. A refusal is not said to the user: the caller
    // says fncWhyNotOpened.
    virtual qint32 fncOpenDossier(qint32 prmId, const QString &prmType, const QString &prmTabToOpen,
                                  const QString &prmStatus) = 0;
    // Why the last dossier that was asked for did not open; empty when it
    // did.
    virtual QString fncWhyNotOpened() const { return {}; }
    // The search of a cabinet for a type key, with a text to search for.
    virtual void fncOpenTypeSearch(const QString &prmDossierType, const QString &prmSearchString, bool prmShow) = 0;
    // As a click on the postbox button.
    virtual void openPostboxes() = 0;
    // As the Dossier menu's "Open" entry: a type the user may open, then
    // its search window.
    virtual void mnuOpenDossier() = 0;
};
