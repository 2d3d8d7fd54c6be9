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
        // The first page walks the type's dossiers in the order of their
        // first value and asks for each dossier's tabs by its key: with the
        // key in the index the walk never reads the wide dossier rows.
        {QStringLiteral("axRefTypeFirstValue"), QStringLiteral("tblDossierReference"),
         QStringLiteral("DossierType, Value1, RefId")},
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
