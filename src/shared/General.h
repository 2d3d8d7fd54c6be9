#pragma once

#include "DbConnection.h"
#include "MailClient.h"
#include "WindowSystem.h"

#include <QString>
#include <QVariant>

class PromptService;

namespace General {

// Yes when the connection reaches the file database (the SQLite file that
// stands where the embedded file database stands).
bool fncIsMsAccess(const DbConnection &prmDbConnection);

// A per-user setting: the user's own store first; a value that is absent
// there (or the absent marker "$%$") is looked up in the shared database,
// in the section application\section\user, while the connection is open.
// Otherwise the default comes back unchanged.
QVariant fncGetSetting(const QString &prmApplication, const QString &prmSection, const QString &prmKey,
                       const QVariant &prmDefault, const DbConnection &prmDbConnection = DbConnection());
// Stores a per-user setting; when the user's store cannot take it, the
// database does, where a connection is given. 0 when it was stored
// somewhere, else an error number.
[[nodiscard]] qint32 fncSaveSetting(const QString &prmApplication, const QString &prmSection, const QString &prmKey,
                                    const QVariant &prmValue, const DbConnection &prmDbConnection = DbConnection());

// The name the user works under this session (the arguments are not used).
QString fncGetUserName(const QVariant &prmUnused1 = QVariant(), const QVariant &prmUnused2 = QVariant());

// The first top-level window, in stacking order from the top, that
// belongs to no other window and whose title contains prmTitlePart
// without regard to case; titles are compared on their first 255
// characters. Unless prmTitle holds "notgiven" it receives that window's
// title. 0 when no window matches, and an empty title part matches none.
WindowSystem::WindowId fncFindWindowByTitle(const QString &prmTitlePart, QString &prmTitle,
                                            WindowSystem &prmWindows = WindowSystem::instance());

// Makes a blank A4 page at 200 dots per inch (2100 x 2970 pixels) with
// prmStampText on it and appends it to the TIFF file prmTarget; an empty
// prmTarget receives a new one-page TIFF file in the temporary folder
// instead. 0; on a failure the error is shown through prmPrompts and its
// number returned, and prmTarget is left as it was.
[[nodiscard]] qint32 fncAddPageToTiff(PromptService &prmPrompts, QString &prmTarget, const QString &prmStampText);

// Whether a message can be handed to the user's mail program: 1, else 0.
// Nothing is shown; the caller reports a failure.
[[nodiscard]] qint32 fncMapiSignOn(MailClient &prmMapiSession = MailClient::instance());

} // namespace General
