#include "modWorkLoadIndexes.h"

#include "modKeyIndexes.h"
#include "modProgramIndexes.h"

namespace modWorkLoadIndexes {

namespace {

const QVector<modProgramIndexes::ProgramIndex> &workLoadIndexes()
{
    static const QVector<modProgramIndexes::ProgramIndex> all{
        {QStringLiteral("axCheckNeeded"), QStringLiteral("tblCheckListRefFields"),
         QStringLiteral("IsNeeded, IsPresent, TabRefId")},
        {QStringLiteral("axCheckTabText"), QStringLiteral("tblCheckListRefFields"),
         QStringLiteral("TabRefId, FieldDescription, IsNeeded")},
        {QStringLiteral("axRefTypeRefId"), QStringLiteral("tblDossierReference"), QStringLiteral("DossierType, RefId")},
        // The workload's first page walks the type's dossiers in the order
        // of their first value; the search's index on that value, by its
        // name, so that the two never make it twice.
        {modKeyIndexes::fncSearchIndexName(1), QStringLiteral("tblDossierReference"),
         QStringLiteral("DossierType, Value1")},
        {QStringLiteral("axRefTabType"), QStringLiteral("tblDossierRefTabs"),
         QStringLiteral("DossierReferenceId, TabType, RefTabId")},
    };
    return all;
}

} // namespace

QStringList fncWorkLoadIndexNames()
{
    return modProgramIndexes::fncIndexNames(workLoadIndexes());
}

DbError fncEnsureWorkLoadIndexes(const DbConnection &prmDbConnection)
{
    return modProgramIndexes::fncEnsureIndexes(prmDbConnection, workLoadIndexes());
}

} // namespace modWorkLoadIndexes
