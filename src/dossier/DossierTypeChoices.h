#pragma once

#include "DbConnection.h"

#include <QList>
#include <QString>

// One dossier type offered to open or to create dossiers of.
struct DossierTypeChoice {
    QString DossierType;
    QString DossierDescription;
};

// The types whose OpenDossier list (prmUseOpen) or Createdossier list
// admits the user, in the order the database gives the rows. The lists
// decide whether or not the office uses application rights.
QList<DossierTypeChoice> dossierTypeChoices(const DbConnection &prmDbConnection, bool prmUseOpen,
                                            const QString &prmUser, const QString &prmGroups);
