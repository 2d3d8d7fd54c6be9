#pragma once

#include <QtGlobal>

class QWidget;

namespace modwindowOnTop {

// Puts the window in the topmost band, in front of the other windows
// there, without moving or sizing it. Not 0 on success; 0 without a window.
qint32 fncSetWindowOnTop(QWidget *prmWindow);

} // namespace modwindowOnTop
