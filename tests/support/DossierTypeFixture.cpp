#include "DossierTypeFixture.h"

#include "clsDossierType.h"

namespace {

bool failed(QString *why, const QString &what, const clsDossierType &type)
{
    if (why)
        *why = what + QStringLiteral(": ") + type.lastError().text();
    return false;
}

} // namespace

bool makeDossierType(const DbConnection &prmDbConnection, const TypeSpec &prmSpec, clsDossierType &prmType,
                     QString *prmWhy)
{
    prmType.setDbConnection(prmDbConnection);
    if (prmType.CreateType(prmSpec.key, prmSpec.description.isEmpty() ? prmSpec.key : prmSpec.description) != 0)
        return failed(prmWhy, QStringLiteral("The type %1 was not made").arg(prmSpec.key), prmType);
    qint32 order = 0;
    for (const TypeSpec::Field &field : prmSpec.fields)
        prmType.CreateField(++order, field.name, field.isKey, field.isSearch, field.inDescription);
    prmType.setUseMemo(prmSpec.useMemo);
    if (!prmSpec.fields.isEmpty() || prmSpec.useMemo) {
        if (prmType.UpdateCurrentType() != 0)
            return failed(prmWhy, QStringLiteral("The fields of %1 were not written").arg(prmSpec.key), prmType);
    }
    for (const TypeSpec::Tab &tab : prmSpec.tabs) {
        if (prmType.CreateTab(tab.type, tab.description, tab.autoCreate) != 0)
            return failed(prmWhy, QStringLiteral("The tab %1 was not made").arg(tab.description), prmType);
    }
    if (prmSpec.ownTab != TypeSpec::OwnTab::Kept) {
        const QString sql = prmSpec.ownTab == TypeSpec::OwnTab::Removed
            ? QStringLiteral("delete from tblDossierTabs where DossierTypeId = ? and TabType = 'Dossier'")
            : QStringLiteral(
                "update tblDossierTabs set AutoCreate = 'no' where DossierTypeId = ? and TabType = 'Dossier'");
        const DbError error = dbExecute(prmDbConnection, sql, {prmType.DossierId()});
        if (error.isError()) {
            if (prmWhy)
                *prmWhy = error.text();
            return false;
        }
    }
    if (prmType.GetType(prmSpec.key) != 0)
        return failed(prmWhy, QStringLiteral("The type %1 could not be read back").arg(prmSpec.key), prmType);
    return true;
}
