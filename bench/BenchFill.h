#pragma once

#include "DbConnection.h"
#include "Recordset.h"

#include <QStringList>
#include <QVariantList>

#include <cstdio>
#include <functional>

// What the database benchmarks share: their settings from the environment,
// their messages, and the filling of tblDossierReference.
namespace benchfill {

// A positive whole number from the environment, or the default.
inline int setting(const char *name, int otherwise)
{
    bool ok = false;
    const int value = qEnvironmentVariable(name).toInt(&ok);
    return ok && value > 0 ? value : otherwise;
}

// Says why on standard error; false.
inline bool fail(const char *benchmark, const QString &why)
{
    std::fprintf(stderr, "%s: %s\n", benchmark, qPrintable(why));
    return false;
}

// Inserts dossiers 0 to dossiers - 1 into tblDossierReference (columns
// given), a thousand rows to a statement and fifty thousand to a unit of
// work: row(k, values) gives the row text of dossier k, "(...)", and
// appends the values its placeholders take. False, with *why, on the first
// failure.
inline bool fill(const DbConnection &connection, int dossiers, const QString &columns,
                 const std::function<QString(int, QVariantList &)> &row, QString *why)
{
    constexpr int rowsPerStatement = 1000;
    constexpr int rowsPerUnit = 50000;
    for (int first = 0; first < dossiers; first += rowsPerUnit) {
        DbTransaction unit(connection);
        if (!unit.isActive())
            return *why = unit.error().text(), false;
        for (int start = first; start < qMin(first + rowsPerUnit, dossiers); start += rowsPerStatement) {
            QStringList rows;
            QVariantList values;
            for (int k = start; k < qMin(start + rowsPerStatement, dossiers); ++k)
                rows << row(k, values);
            const DbError error = dbExecute(connection,
                                            QStringLiteral("insert into tblDossierReference (%1) values ").arg(columns)
                                                + rows.join(QLatin1Char(',')),
                                            values);
            if (error.isError())
                return *why = error.text(), false;
        }
        if (!unit.commit())
            return *why = QStringLiteral("The filling could not be committed."), false;
    }
    return true;
}

} // namespace benchfill
