#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The dossier window's rules that need no window: keys, the value file,
// the stored placement, and the sums behind moving, dragging, renaming and
// the tab menu. Positions on the tab strip count from 1 (the cover tab);
// a dossier tab's order is its position - 1.
namespace dossierwindow {

// Default size of a window whose stored size is missing or not positive,
// in twips.
constexpr int kDefaultHeight = 7800;
constexpr int kDefaultWidth = 10000;
// A tab's description is kept to what the table holds everywhere.
constexpr int kTabNameLength = 50;

// The key of a strip tab: "Key" and the tab's RefTabId.
QString fncTabKey(qint32 prmTabId);
// The RefTabId in a strip tab's key: the text from the fourth character
// on; 0 for the cover tab, whose key is empty.
qint32 fncTabIdOfKey(const QString &prmKey);
// The key under which a dossier tab's document tree is filed:
// "type;TabId;id".
QString fncTreeKey(const QString &prmDossierType, qint32 prmTabId);
// The name of the tab's folder in the import folder: the outside id when
// not 0, else the cover sheet's key, then the tab type and description,
// joined by blanks.
QString fncQueueName(qint32 prmExternalDossierId, const QString &prmCoverKey, const QString &prmTabType,
                     const QString &prmTabDescription);

// The value file's text for the cover sheet's fields ("label$@$value"):
// one line "label TAB value CR LF" per field; prmEmailAddress receives the
// value of the last field whose label holds "email" in any case, a hyphen
// ("E-mail") not counting.
QByteArray fncValueFileText(const QStringList &prmDossierFields, QString &prmEmailAddress);
// Writes the value file: made in the private temporary folder, readable by
// the user alone, when prmPath is empty; rewritten otherwise. 0 or an error
// number.
[[nodiscard]] qint32 fncWriteValueFile(QString &prmPath, const QStringList &prmDossierFields, QString &prmEmailAddress);

// The placement stored with a dossier: "top;left;height;width;state;tab".
struct Placement {
    bool given = false;
    int top = 0;
    int left = 0;
    int height = kDefaultHeight;
    int width = kDefaultWidth;
    int windowState = 0;
    // The strip position to select; 0 for none.
    int tabPosition = 0;
};
// Reads a stored placement for a strip of prmStripTabs tabs. A size that
// is missing or not positive gives the default size: a window of no size
// cannot be found again.
Placement fncReadPlacement(const QString &prmSaveSettings, int prmStripTabs);
// What the window hands to the cover sheet at closing: the normal window's
// "top;left;height;width;0", the state alone ("1" or "2") when minimized
// or maximized, nothing when it was never shown.
QString fncPlacementText(bool prmVisible, int prmWindowState, int prmTop, int prmLeft, int prmHeight, int prmWidth);

// The strip position of the first tab whose right edge lies at or beyond
// x (tabs given as left and width, in strip order); 0 beyond the last.
int fncTabAtX(const QList<QPair<int, int>> &prmTabs, int prmX);

// Moving the tab at strip position prmPosition before the tab of order
// prmBefore (the number of tabs + 1: the end).
struct TabMove {
    qint32 currentOrder = 0;
    qint32 newOrder = 0;
    qint32 newPosition = 0;
};
TabMove fncMoveBefore(int prmPosition, qint32 prmBefore);

// Where a dragged tab would land while the pointer is at x: the strip
// position after which it goes (1 is the cover tab: first of the dossier
// tabs), 0 when it stays where it is; the marker's x and whether it shows.
struct DropTarget {
    int dropAfter = 0;
    int markerX = 0;
    bool shown = false;
};
DropTarget fncDropTarget(const QList<QPair<int, int>> &prmTabs, int prmDraggedPosition, int prmX, int prmMarkerWidth);

// Which items of the tab menu are enabled.
struct TabMenu {
    bool add = false;
    bool del = false;
    bool rename = false;
    bool move = false;
    bool mail = false;
    bool upload = false;
};
TabMenu fncTabMenu(bool prmCoverTab, bool prmCreateTabs, bool prmEditDossiers, bool prmUploadEnabled);

// The name a renamed tab gets: trimmed and cut to what the table holds;
// empty when the name is refused (nothing typed).
QString fncTabName(const QString &prmTyped);

} // namespace dossierwindow
