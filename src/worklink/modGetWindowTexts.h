#pragma once

#include "ControlInspector.h"
#include "WindowSystem.h"
#include "clsScreenSetting.h"

#include <QList>
#include <QString>

// The capture: the class and text of every window with a text in the
// window tree of another program's top-level window, read from the window
// under the mouse pointer. Walked depth first, a window before the windows
// in it, siblings from the top; each level below the top-level window
// indents its texts by three spaces. The controls a toolkit draws inside
// its window count as windows of that window.
namespace modGetWindowTexts {

// How long reading one program's controls may take, in milliseconds: a
// program that does not answer in time is read without its controls.
constexpr int kControlsBudgetMs = 500;
// The longest text and class name kept of one window.
constexpr int kMaxText = 1024;
constexpr int kMaxClass = 127;
// The indentation that means "none at any depth".
inline const QString kNoIndent = QStringLiteral("999");

// Fills prmWindowTexts with a new capture of the window under the pointer
// and returns that window; 0 when there is none, and prmWindowTexts is
// then left as it was.
WindowSystem::WindowId fncGetWindowTexts(QList<clsScreenSetting> &prmWindowTexts,
                                         WindowSystem &prmWindows = WindowSystem::instance(),
                                         ControlInspector &prmInspector = ControlInspector::instance());

// Appends the window prmHwnd and the windows in it to prmWindowTexts, its
// own text indented by prmIndent ("999": no indentation at any depth),
// followed by the controls its program describes in it.
void fncAddWindowTexts(WindowSystem::WindowId prmHwnd, QList<clsScreenSetting> &prmWindowTexts,
                       const QString &prmIndent, WindowSystem &prmWindows = WindowSystem::instance(),
                       ControlInspector &prmInspector = ControlInspector::instance());

} // namespace modGetWindowTexts
