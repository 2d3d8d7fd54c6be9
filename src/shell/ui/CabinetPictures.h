#pragma once

#include <QColor>
#include <QPixmap>

// The pictures of the main window, drawn here: the filing cabinets in
// their colours, the scanner, the postboxes and the status-bar notices.
namespace CabinetPictures {

// The front colour of cabinet picture prmIndex (1 to 11).
QColor cabinetColor(int prmIndex);
// A 32 x 32 two-drawer filing cabinet of picture prmIndex.
QPixmap cabinet(int prmIndex);
QPixmap scanner();
// Two people: the postboxes.
QPixmap postboxes();
// 16 x 16: a computer (dossiers to copy), a blank page (documents waiting).
QPixmap computer();
QPixmap page();

} // namespace CabinetPictures
