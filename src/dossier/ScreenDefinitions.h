#pragma once

#include "DbConnection.h"
#include "DbError.h"
#include "clsScreenSetting.h"

#include <QList>
#include <QString>

// The recorded screens of other programs (tblScreens) and their elements
// (tblScreenSettings): the one road to those tables, for the settings
// window that records and links them and the window link that matches
// against them. Every name and text reaches the database bound.
//
// A screen belongs to a dossier type by its TypeId; an element belongs to
// its screen by the screen's ScreenId, which stays its id when the rows
// are copied into another database.
namespace ScreenDefinitions {

struct Screen {
    qint32 Id = 0;
    qint32 ScreenId = 0;
    QString Description;
    QString ApplicationName;
};

// The longest element text a row holds; a longer capture is cut to it.
constexpr int kMaxWindowText = 255;

// The screens of the dossier type with this TypeId, in the order they were
// recorded, their names with the blanks around them removed.
[[nodiscard]] DbError fncScreensOfType(const DbConnection &prmDbConnection, qint32 prmTypeId,
                                       QList<Screen> &prmScreens);
// The same for the type with this key (tblDossierTypes.DossierType).
[[nodiscard]] DbError fncScreensOfTypeKey(const DbConnection &prmDbConnection, const QString &prmDossierType,
                                          QList<Screen> &prmScreens);

// The elements of one screen in the order they were recorded, which is the
// order the match pairs them with a capture. An element linked to a field
// that the type (prmTypeId) has gets that field's description; one linked
// to a field the type no longer has keeps its place, linked to nothing.
// Class, text, description and search tokens come without the blanks
// around them.
[[nodiscard]] DbError fncScreenRows(const DbConnection &prmDbConnection, qint32 prmTypeId, qint32 prmScreenId,
                                    QList<clsScreenSetting> &prmRows);

// Whether the type already has a screen of this application with this
// name (compared as typed).
[[nodiscard]] DbError fncScreenExists(const DbConnection &prmDbConnection, qint32 prmTypeId,
                                      const QString &prmApplicationName, const QString &prmScreenName,
                                      bool &prmExists);

// Records a screen with its captured elements in capture order, all or
// nothing; prmScreenId receives the new screen's id.
[[nodiscard]] DbError fncAddScreen(const DbConnection &prmDbConnection, qint32 prmTypeId,
                                   const QString &prmApplicationName, const QString &prmScreenName,
                                   const QList<clsScreenSetting> &prmElements, qint32 &prmScreenId);

// Links one element to the field of this order, leaving out the words
// listed in prmSearchTokens.
[[nodiscard]] DbError fncLinkElement(const DbConnection &prmDbConnection, qint32 prmElementId, qint32 prmFieldOrder,
                                     const QString &prmSearchTokens);

// Deletes a screen and its elements, all or nothing.
[[nodiscard]] DbError fncDeleteScreen(const DbConnection &prmDbConnection, qint32 prmScreenId);

} // namespace ScreenDefinitions
