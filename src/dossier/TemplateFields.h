#pragma once

#include "DbConnection.h"
#include "Recordset.h"

// The fields of a dossier template: Id, FieldDescription and FieldType of
// each tblFieldTemplate row that tblTemplateDossierFields links to the
// template. No schema of the system makes these two tables; where they are
// missing the set comes back closed and nothing is shown.
RecordsetPtr templateFields(const DbConnection &prmDbConnection, qint32 prmDossierTemplateId);
