/*
 * Makes a dossier type in the database step by step: the type itself, its fields and memo setting,
 * its extra tabs, then the fate of its own tab, and last a fresh load. The first step that reports
 * an error ends the work with a reason; what earlier steps wrote is not undone here.
 */
#include "DossierTypeFixture.h"

#include "clsDossierType.h"

namespace {

// Returns false in every case, so that a caller can set the reason and leave in one statement.
bool failed(QString *why, const QString &what, const clsDossierType &type)
{
    if (why)
        *why = what + QStringLiteral(": ") + type.lastError().text();
    return false;
}

} // namespace

bool makeDossierType(const DbConnection &prmDbConnection, const TypeLayout &prmLayout, clsDossierType &prmType,
                     QString *prmWhy)
{
    prmType.setDbConnection(prmDbConnection);
    if (prmType.CreateType(prmLayout.key, prmLayout.description.isEmpty() ? prmLayout.key : prmLayout.description) != 0)
        return failed(prmWhy, QStringLiteral("The type %1 was not made").arg(prmLayout.key), prmType);
    qint32 order = 0;
    for (const TypeLayout::Field &field : prmLayout.fields)
        prmType.CreateField(++order, field.name, field.isKey, field.isSearch, field.inDescription);
    prmType.setUseMemo(prmLayout.useMemo);
    // CreateField and setUseMemo come first, so that this one update covers both; a layout with
    // neither skips it.
    if (!prmLayout.fields.isEmpty() || prmLayout.useMemo) {
        if (prmType.UpdateCurrentType() != 0)
            return failed(prmWhy, QStringLiteral("The fields of %1 were not written").arg(prmLayout.key), prmType);
    }
    for (const TypeLayout::Tab &tab : prmLayout.tabs) {
        if (prmType.CreateTab(tab.type, tab.description, tab.autoCreate) != 0)
            return failed(prmWhy, QStringLiteral("The tab %1 was not made").arg(tab.description), prmType);
    }
    if (prmLayout.ownTab != TypeLayout::OwnTab::Kept) {
        const QString sql = prmLayout.ownTab == TypeLayout::OwnTab::Removed
            ? QStringLiteral("delete from tblDossierTabs where DossierTypeId = ? and TabType = 'Dossier'")
            : QStringLiteral(
                "update tblDossierTabs set AutoCreate = 'no' where DossierTypeId = ? and TabType = 'Dossier'");
        const DbError error = dbExecute(prmDbConnection, sql, {prmType.DossierId()});
        if (error.isError()) {
            // This error comes from the statement run directly, not from prmType, so failed()
            // would report the wrong text.
            if (prmWhy)
                *prmWhy = error.text();
            return false;
        }
    }
    // The statement above changes the tabs behind prmType's back; loading again brings the object
    // in line with the database.
    if (prmType.GetType(prmLayout.key) != 0)
        return failed(prmWhy, QStringLiteral("The type %1 could not be read back").arg(prmLayout.key), prmType);
    return true;
}
