#pragma once

#include "DbConnection.h"
#include "Recordset.h"
#include "clsDossierType.h"

#include <QMap>
#include <QStringList>
#include <QVariant>

// The dossier types and dossiers the search tests share.
namespace searchfixture {

// Makes a type whose fields are named in order; a name ending in "*" is
// a search field. The type's TypeId, or 0.
inline qint32 makeType(const DbConnection &connection, const QString &key, const QStringList &fields)
{
    clsDossierType type;
    type.setDbConnection(connection);
    if (type.CreateType(key, key + QStringLiteral(" dossiers")) != 0)
        return 0;
    for (int n = 1; n <= fields.size(); ++n) {
        QString name = fields.at(n - 1);
        const bool searched = name.endsWith(QLatin1Char('*'));
        if (searched)
            name.chop(1);
        type.CreateField(n, name, n == 1 ? 1 : 0, searched ? 1 : 0, 0);
    }
    return type.UpdateCurrentType() == 0 ? type.DossierId() : 0;
}

// A dossier of a type (its TypeId; negated for a deleted one) with values
// by field number; its RefId is the one given.
inline bool addDossier(const DbConnection &connection, qint32 typeId, qint32 refId,
                       const QMap<int, QVariant> &values)
{
    QString columns = QStringLiteral("DossierType, RefId");
    QString marks = QStringLiteral("?, ?");
    QVariantList bound{typeId, refId};
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        columns += QStringLiteral(", Value%1").arg(it.key());
        marks += QStringLiteral(", ?");
        bound << it.value();
    }
    return !dbExecute(connection,
                      QStringLiteral("insert into tblDossierReference (%1) values (%2)").arg(columns, marks), bound)
                .isError();
}

} // namespace searchfixture
