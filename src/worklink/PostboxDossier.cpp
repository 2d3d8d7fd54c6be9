#include "PostboxDossier.h"

#include "CoverSheet.h"
#include "Recordset.h"

namespace PostboxDossier {

bool fncFindDossier(const DbConnection &prmDbConnection, qint32 prmDossierId, QString &prmType,
                    QString &prmDescription, QString &prmWhy, PromptService &prmPrompts, clsTranslate *prmTranslate)
{
    prmType.clear();
    prmDescription.clear();
    prmWhy.clear();
    const RecordsetPtr found = Recordset::open(
        prmDbConnection,
        QStringLiteral("SELECT tblDossierTypes.DossierType AS TypeCode FROM tblDossierReference INNER JOIN tblDossierTypes "
                       "ON tblDossierReference.DossierType = tblDossierTypes.TypeId WHERE tblDossierReference.RefId = ?"),
        {prmDossierId});
    if (!found->isOpen()) {
        prmWhy = found->lastError().text();
        return false;
    }
    if (found->Eof())
        return false;
    prmType = found->Fields(QStringLiteral("TypeCode")).Value().toString().trimmed();
    // The description as the dossier's own window makes it.
    CoverSheet sheet(prmPrompts);
    sheet.setTranslate(prmTranslate);
    sheet.setDbConnection(prmDbConnection);
    sheet.setDossierType(prmType);
    sheet.setId(prmDossierId);
    if (sheet.OpenObject() == CoverSheet::kOpened)
        prmDescription = sheet.Description();
    return true;
}

} // namespace PostboxDossier
