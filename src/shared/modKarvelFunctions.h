#pragma once

#include "DbConnection.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

class clsTreeItem;

namespace modKarvelFunctions {

// The session's user name; the groups that hold the user are written into
// prmGroups unless it holds "notpresent" or no connection is given.
QString fncGetUserAndGroups(QString &prmGroups, const DbConnection &prmDbConnection);
// The ";"-list of groups that hold the user directly, from the users tree:
// 0, or the database's error number after a warning in the log, and then
// no groups.
[[nodiscard]] qint32 fncGetUserGroups(const QString &prmUserName, QString &prmGroups,
                                      const DbConnection &prmDbConnection);
// ";" and the group's name for every user entry named like the user, in
// tree order.
QString fncCollectUserGroups(const QString &prmUserName, const clsTreeItem *prmItem);

// Fills the counter, date and time placeholders of a description (the
// clock is read once). -1 when the text ended with a lone "%", else 0.
qint32 fncExpandDescription(QString &prmText, qint32 prmCounter);
qint32 fncExpandDescription(QString &prmText, qint32 prmCounter, const QDateTime &prmNow);
// 0 when the character at prmPosition + prmRun - 1 (counted from 1) equals
// prmLetter ignoring case; prmPosition then moves on by prmRun - 1.
qint32 fncIsRepeatedLetter(qint32 prmRun, qint32 &prmPosition, const QString &prmText, QChar prmLetter);
// Collects the numbered descriptions the shared settings hold for a
// settings key (or a folder path), expanded and without duplicates.
QString fncGetDescriptions(QStringList &prmDescriptions, const DbConnection &prmDbConnection, const QString &prmKey,
                           const QString &prmFolderPath, bool prmKeySearch, QStringList *prmTabNames,
                           qint32 prmCounter, const QDateTime &prmNow = QDateTime());

} // namespace modKarvelFunctions
