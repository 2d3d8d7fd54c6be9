#pragma once

#include "modScreenFunc.h"

class QWidget;

namespace modScreenFunc {

// Keeps a window on the desktop that the monitors' work areas make up
// (see fncKeepPlacementOnScreen); with no screens given, the monitors of
// the window system now. 1 when the window was moved or resized, 0 when
// not, -1 without a window.
qint32 fncKeepFormOnScreen(QWidget *prmForm);
qint32 fncKeepFormOnScreen(QWidget *prmForm, const Screens &prmScreens);

} // namespace modScreenFunc
