#pragma once

#include "DbConnection.h"

#include <QList>
#include <QString>

// One tab of a dossier type offered for inserting into a dossier: its tab
// type and its description as the dossier's tab will be called.
struct TabTypeChoice {
    QString TabType;
    QString TabDescription;
};

// Every tab of the dossier type prmTypeId (its TypeId), whatever tabs a
// dossier has already, in the order the database gives them; the
// descriptions' date codes are filled in for today, no sequence number.
QList<TabTypeChoice> tabTypeChoices(const DbConnection &prmDbConnection, qint32 prmTypeId);
