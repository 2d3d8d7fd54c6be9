/*
 * Copies the tabs of one dossier type from tblDossierTabs into a plain list; the connection, table
 * name and bound criterion must be set before the table is opened.
 */
#include "TabTypeChoices.h"

#include "clsTable.h"
#include "modKarvelFunctions.h"

QList<TabTypeChoice> tabTypeChoices(const DbConnection &prmDbConnection, qint32 prmTypeId)
{
    clsTable table;
    table.setDbConnection(prmDbConnection);
    table.setTableName(QStringLiteral("tblDossierTabs"));
    table.setCriteria(QStringLiteral("DossierTypeId = ?"), {prmTypeId});
    table.OpenDbConnection();
    QList<TabTypeChoice> choices;
    for (table.MoveFirst(); !table.Eof(); table.MoveNext()) {
        QString description = table.GetField(QStringLiteral("TabDescription")).toString();
        // Changes the local copy in place; the stored description keeps its codes.
        modKarvelFunctions::fncExpandDescription(description, -1);
        choices.append({table.GetField(QStringLiteral("TabType")).toString(), description});
    }
    return choices;
}
