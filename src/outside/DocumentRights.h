#pragma once

#include <QList>
#include <QString>

// The application rights the document view asks before it changes a tab's
// documents or lets them leave the program, each with the text under which
// the rights window lists it (a translation key). Reading, opening,
// showing, copying and the properties need none: whoever sees the dossier
// may look at its documents.
namespace DocumentRights {

// Files inserted, dropped or pasted into a tab, also documents from
// another dossier: "Invoegen bestanden", a drop, "Plakken".
inline const QString kInsertDocuments = QStringLiteral("InsertDocuments");
// Documents and folders taken out of a tab: "Verwijderen", "Knippen".
inline const QString kDeleteDocuments = QStringLiteral("DeleteDocuments");
// "Mailen" and "Mailen als PDF".
inline const QString kMailDocuments = QStringLiteral("MailDocuments");
// "Afdrukken".
inline const QString kPrintDocuments = QStringLiteral("PrintDocuments");
// "Nieuwe map".
inline const QString kCreateFolders = QStringLiteral("CreateFolders");
// "Naam wijzigen", a description changed in "Eigenschappen", and
// "Nieuwe notitie": the dossier itself is edited. The dossier window asks
// the same right for its tabs.
inline const QString kEditDossiers = QStringLiteral("EditDossiers");

struct Right {
    QString name;
    QString caption;
};

// Every right above with its caption, in the order the rights window
// lists them.
inline QList<Right> fncRights()
{
    return {
        {kEditDossiers, QStringLiteral("Dossiers wijzigen")},
        {kInsertDocuments, QStringLiteral("Externe documenten invoegen (ook van een ander dossier)")},
        {kDeleteDocuments, QStringLiteral("Verwijderen")},
        {kMailDocuments, QStringLiteral("Mailen")},
        {kPrintDocuments, QStringLiteral("Afdrukken")},
        {kCreateFolders, QStringLiteral("Mappen maken")},
    };
}

} // namespace DocumentRights
