#include "modWorkLoadIndexes.h"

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
