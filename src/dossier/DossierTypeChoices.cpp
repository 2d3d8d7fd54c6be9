/*
 * Scans tblDossierTypes from the first row to the last on each call and lets
 * SimpelFunc::fncUserInList test the user and groups against one rights column per row.
 */
#include "DossierTypeChoices.h"

#include "SimpelFunc.h"
#include "clsTable.h"

QList<DossierTypeChoice> dossierTypeChoices(const DbConnection &prmDbConnection, bool prmUseOpen,
                                            const QString &prmUser, const QString &prmGroups)
{
    clsTable table;
    table.setDbConnection(prmDbConnection);
    table.setTableName(QStringLiteral("tblDossierTypes"));
    table.OpenDbConnection();
    const QString column = prmUseOpen ? QStringLiteral("OpenDossier") : QStringLiteral("Createdossier");
    QList<DossierTypeChoice> choices;
    for (table.MoveFirst(); !table.Eof(); table.MoveNext()) {
        // With prmUseOpen false a type is judged by Createdossier alone, whatever its OpenDossier
        // holds.
        if (!SimpelFunc::fncUserInList(prmUser, prmGroups, table.GetField(column).toString()))
            continue;
        choices.append({table.GetField(QStringLiteral("DossierType")).toString(),
                        table.GetField(QStringLiteral("DossierDescription")).toString()});
    }
    return choices;
}
