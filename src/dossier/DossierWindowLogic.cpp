/*
 * Works out a dossier window's keys, texts, placement and tab choices from plain arguments; only
 * fncWriteValueFile touches the disk. fncPlacementText makes placement text and fncReadPlacement
 * reads it, clamping the numbers found. During a tab drag, fncDropTarget finds the tab at the
 * pointer through fncTabAtX, while fncMoveBefore turns a wanted place into orders. Positions count
 * from 1, and a tab's order is its position less 1.
 */
#include "DossierWindowLogic.h"

#include "FileHandling.h"
#include "SimpelFunc.h"

#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <cmath>

namespace dossierwindow {

namespace {

const QString kKeyPrefix = QStringLiteral("Key");
const QString kFieldSeparator = QStringLiteral("$@$");

// The leading number of a text, 0 when there is none, as stored
// placements have always been read.
double leadingNumber(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*[-+]?(\\d+(\\.\\d*)?|\\.\\d+)"));
    const QRegularExpressionMatch match = number.match(text);
    return match.hasMatch() ? match.captured(0).trimmed().toDouble() : 0.0;
}

int clampToInt(double value)
{
    // Converting a double outside int's range is undefined in C++, so both ends are cut off first;
    // within range the fraction is dropped, 12.9 giving 12.
    if (value > 2147483647.0)
        return 2147483647;
    if (value < -2147483648.0)
        return -2147483647 - 1;
    return int(value);
}

} // namespace

QString fncTabKey(qint32 prmTabId)
{
    return kKeyPrefix + QString::number(prmTabId);
}

qint32 fncTabIdOfKey(const QString &prmKey)
{
    // Skips the three characters of kKeyPrefix: "Key42" gives 42, and a rest that is no whole
    // number gives 0.
    return prmKey.mid(3).toInt();
}

QString fncTreeKey(const QString &prmDossierType, qint32 prmTabId)
{
    return prmDossierType + QStringLiteral(";TabId;") + QString::number(prmTabId);
}

QString fncQueueName(qint32 prmExternalDossierId, const QString &prmCoverKey, const QString &prmTabType,
                     const QString &prmTabDescription)
{
    const QString key = prmExternalDossierId != 0 ? QString::number(prmExternalDossierId) : prmCoverKey;
    return key + QLatin1Char(' ') + prmTabType + QLatin1Char(' ') + prmTabDescription;
}

QByteArray fncValueFileText(const QStringList &prmDossierFields, QString &prmEmailAddress)
{
    prmEmailAddress.clear();
    QByteArray text;
    for (const QString &entry : prmDossierFields) {
        // The first separator splits: "Plaats$@$Delft" becomes Plaats, a tab and Delft, while an
        // entry without one is all label with an empty value.
        const qsizetype at = entry.indexOf(kFieldSeparator);
        const QString label = at < 0 ? entry : entry.left(at);
        const QString value = at < 0 ? QString() : entry.mid(at + kFieldSeparator.size());
        // "E-mail" is as much an address field as "Emailadres".
        if (label.toLower().remove(QLatin1Char('-')).contains(QLatin1String("email")))
            prmEmailAddress = value;
        text += label.toUtf8() + '\t' + value.toUtf8() + "\r\n";
    }
    return text;
}

qint32 fncWriteValueFile(QString &prmPath, const QStringList &prmDossierFields, QString &prmEmailAddress)
{
    const QByteArray text = fncValueFileText(prmDossierFields, prmEmailAddress);
    if (prmPath.isEmpty()) {
        if (const qint32 why = FileHandling::fncGetTempFile(prmPath, QStringLiteral("txt")))
            return why;
    }
    // The file holds the dossier's data: only the user may read it.
    QFile file(prmPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return EACCES;
    // Comes before the write, while the file is still empty, so that the data is never in it under
    // the earlier permissions.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(text) != text.size()) {
        file.close();
        return EIO;
    }
    file.close();
    return 0;
}

Placement fncReadPlacement(const QString &prmSaveSettings, int prmStripTabs)
{
    Placement placement;
    if (prmSaveSettings.isEmpty())
        return placement;
    placement.given = true;
    const QString separator = QStringLiteral(";");
    auto item = [&](int n) { return SimpelFunc::fncGetItem(prmSaveSettings, n, separator); };
    placement.top = clampToInt(leadingNumber(item(1)));
    placement.left = clampToInt(leadingNumber(item(2)));
    const int height = clampToInt(leadingNumber(item(3)));
    const int width = clampToInt(leadingNumber(item(4)));
    placement.height = height > 0 ? height : kDefaultHeight;
    placement.width = width > 0 ? width : kDefaultWidth;
    placement.windowState = clampToInt(std::round(leadingNumber(item(5))));
    const double tab = leadingNumber(item(6));
    // A stored tab the strip no longer has leaves tabPosition at its default: 5 is ignored when 4
    // tabs remain.
    if (tab > 0 && tab <= prmStripTabs)
        placement.tabPosition = int(tab);
    return placement;
}

QString fncPlacementText(bool prmVisible, int prmWindowState, int prmTop, int prmLeft, int prmHeight, int prmWidth)
{
    if (!prmVisible)
        return {};
    if (prmWindowState == 1 || prmWindowState == 2)
        return QString::number(prmWindowState);
    return QStringLiteral("%1;%2;%3;%4;0").arg(prmTop).arg(prmLeft).arg(prmHeight).arg(prmWidth);
}

int fncTabAtX(const QList<QPair<int, int>> &prmTabs, int prmX)
{
    for (int i = 0; i < prmTabs.size(); ++i) {
        // The first tab whose right edge reaches prmX wins: with left and width (0,100) and
        // (100,80), 100 gives 1, 101 gives 2 and 181 gives 0.
        if (prmTabs.at(i).first + prmTabs.at(i).second >= prmX)
            return i + 1;
    }
    return 0;
}

TabMove fncMoveBefore(int prmPosition, qint32 prmBefore)
{
    TabMove move;
    move.currentOrder = prmPosition - 1;
    // Taking the tab out moves later ones down by one: from position 3 (order 2), before order 5
    // means new order 4, but before order 1 means 1.
    move.newOrder = prmBefore <= move.currentOrder ? prmBefore : prmBefore - 1;
    move.newPosition = move.newOrder + 1;
    return move;
}

DropTarget fncDropTarget(const QList<QPair<int, int>> &prmTabs, int prmDraggedPosition, int prmX, int prmMarkerWidth)
{
    DropTarget target;
    if (prmTabs.size() < 2)
        return target;
    int over = fncTabAtX(prmTabs, prmX);
    if (over == 0)
        over = int(prmTabs.size());
    // The first tab keeps its place: a pointer on it counts as the left half of the second, so
    // dropAfter is never below 1.
    if (over == 1)
        over = 2;
    if (over == prmDraggedPosition)
        return target;
    const QPair<int, int> tab = prmTabs.at(over - 1);
    // The tab's middle decides the side: over (100,80) with a marker 4 wide, 150 drops after it
    // with markerX 178, 130 before it with markerX 98.
    if (prmX > tab.first + tab.second / 2) {
        target.dropAfter = over;
        target.markerX = tab.first + tab.second - prmMarkerWidth / 2;
    } else {
        target.dropAfter = over - 1;
        target.markerX = tab.first - prmMarkerWidth / 2;
    }
    target.shown = true;
    return target;
}

TabMenu fncTabMenu(bool prmCoverTab, bool prmCreateTabs, bool prmEditDossiers, bool prmUploadEnabled)
{
    TabMenu menu;
    const bool both = prmCreateTabs && prmEditDossiers;
    menu.add = both;
    if (prmCoverTab) {
        // The cover tab names no dossier tab: nothing to delete, move or
        // rename there.
        return menu;
    }
    menu.del = both;
    menu.rename = both;
    menu.move = prmCreateTabs;
    menu.mail = true;
    menu.upload = prmUploadEnabled;
    return menu;
}

QString fncTabName(const QString &prmTyped)
{
    // The second trim removes a blank that the cut at kTabNameLength can leave at the end.
    return prmTyped.trimmed().left(kTabNameLength).trimmed();
}

} // namespace dossierwindow
