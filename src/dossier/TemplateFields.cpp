/*
 * Runs one join query for a template and returns the recordset unread, so the caller must check
 * that it is open before walking its rows.
 */
#include "TemplateFields.h"

#include "modData.h"

RecordsetPtr templateFields(const DbConnection &prmDbConnection, qint32 prmDossierTemplateId)
{
    return modData::fncOpenRecordset(
        QStringLiteral("SELECT tblFieldTemplate.Id, tblFieldTemplate.FieldDescription, tblFieldTemplate.FieldType "
                       "FROM tblFieldTemplate INNER JOIN tblTemplateDossierFields "
                       "ON tblFieldTemplate.Id = tblTemplateDossierFields.FieldTemplateId where DossierTemplateId = ?"),
        ado::adCmdText, prmDbConnection, {prmDossierTemplateId});
}
