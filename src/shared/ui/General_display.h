#pragma once

#include <QtGlobal>

class QWidget;

namespace General {

// Yes when the widget under the mouse pointer is prmWindow itself, or one
// of the parts Qt builds it from (a list's viewport and scroll bars); a
// child control under the pointer counts as another window.
bool fncCursorOnWindow(QWidget *prmWindow);

// The 0x00bbggrr value of a colour: a plain colour as it is, a system
// colour (0x80000000 plus its index; 0x80000001 is the desktop) as the
// desktop's palette now shows it. -1 when it cannot be translated (an
// unknown index, a palette index). The palette argument is not used.
qint32 fncTranslateColor(qint32 prmColor, qint32 prmPalette = 0);

} // namespace General
