#pragma once

#include "DbConnection.h"
#include "clsDossierType.h"
#include "clsSettings.h"
#include "frmDossier.h"
#include "modDossierFunctions.h"

#include <QApplication>
#include <QDir>
#include <QString>

// The office of the tests that drive real dossier windows: the type Klant
// (fields Klantnummer and Naam; tabs Correspondentie and Facturen) and a
// document store in a folder of the test's own.
namespace KlantOffice {

// Makes the type into prmType (which then holds it) and names the store;
// empty on success, else what went wrong.
inline QString make(const DbConnection &prmConnection, clsDossierType &prmType, const QString &prmStore)
{
    prmType.setDbConnection(prmConnection);
    if (prmType.CreateType(QStringLiteral("Klant"), QStringLiteral("Klanten")) != 0)
        return QStringLiteral("The type Klant could not be made.");
    prmType.CreateField(1, QStringLiteral("Klantnummer"), 1, 1, 1);
    prmType.CreateField(2, QStringLiteral("Naam"), 0, 1, 2);
    if (prmType.UpdateCurrentType() != 0 || prmType.CreateTab(QStringLiteral("Corr"), QStringLiteral("Correspondentie")) != 0
        || prmType.CreateTab(QStringLiteral("Fact"), QStringLiteral("Facturen")) != 0
        || prmType.GetType(QStringLiteral("Klant")) != 0)
        return QStringLiteral("The fields and tabs of Klant could not be made.");
    if (!QDir().mkpath(prmStore))
        return prmStore + QStringLiteral(" could not be made.");
    clsSettings settings;
    settings.setDbConnection(prmConnection);
    if (!settings.SaveSetting(QStringLiteral("Storage"), QStringLiteral("DocumentPath"), prmStore))
        return QStringLiteral("The store could not be named.");
    return {};
}

// A dossier of the type with that key and the name Jansen: its RefId, 0
// when it could not be made.
inline qint32 dossier(const DbConnection &prmConnection, clsDossierType &prmType, const QString &prmKey)
{
    RecordsetPtr row;
    DbError error;
    if (modDossierFunctions::fncCreateDossierRecord(prmConnection, QStringLiteral("Klant"), prmKey,
                                                    prmKey + QStringLiteral(";Jansen"), true, &prmType, row, QString(),
                                                    &error)
        != 0)
        return 0;
    return row->Fields(QStringLiteral("RefId")).Value().toInt();
}

// The one dossier window shown.
inline frmDossier *shownWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<frmDossier *>(widget); window && window->isVisible())
            return window;
    }
    return nullptr;
}

} // namespace KlantOffice
