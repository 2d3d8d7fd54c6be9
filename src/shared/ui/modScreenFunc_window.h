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

// Moves a small window that has no place of its own yet to a free place of
// the work area: one under none of the program's other visible windows
// (see fncFreePlace). With no screens given, the monitors of the window
// system now.
void fncPlaceInFreeSpot(QWidget *prmForm);
void fncPlaceInFreeSpot(QWidget *prmForm, const Screens &prmScreens);

// A window's placement as windows store it, in twips: the position of its
// outer corner and its size. A maximised or minimised window answers with
// the placement it has when restored, so that a stored placement never
// holds the whole screen or a task-bar button.
FormPlacement fncGetFormPlacement(const QWidget *prmForm);
// Places a window as fncGetFormPlacement reads it.
void fncSetFormPlacement(QWidget *prmForm, const FormPlacement &prmPlacement);

} // namespace modScreenFunc
