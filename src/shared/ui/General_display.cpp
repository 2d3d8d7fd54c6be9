#include "General_display.h"

#include <QApplication>
#include <QCursor>
#include <QPalette>
#include <QScrollBar>
#include <QWidget>

namespace General {

namespace {

// The parts a scroll area is made of carry Qt's own object names.
bool isBuiltInPart(const QWidget *widget)
{
    return widget->objectName().startsWith(QLatin1String("qt_scrollarea_"))
        || qobject_cast<const QScrollBar *>(widget) != nullptr;
}

struct SystemColor {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// The system colours by index, each as the palette role that plays its
// part here.
constexpr SystemColor systemColors[] = {
    {QPalette::Active, QPalette::Button},          // 0 scroll bar
    {QPalette::Active, QPalette::Window},          // 1 desktop
    {QPalette::Active, QPalette::Highlight},       // 2 active caption
    {QPalette::Inactive, QPalette::Highlight},     // 3 inactive caption
    {QPalette::Active, QPalette::Window},          // 4 menu
    {QPalette::Active, QPalette::Base},            // 5 window
    {QPalette::Active, QPalette::Shadow},          // 6 window frame
    {QPalette::Active, QPalette::WindowText},      // 7 menu text
    {QPalette::Active, QPalette::WindowText},      // 8 window text
    {QPalette::Active, QPalette::HighlightedText}, // 9 caption text
    {QPalette::Active, QPalette::Button},          // 10 active border
    {QPalette::Inactive, QPalette::Button},        // 11 inactive border
    {QPalette::Active, QPalette::Dark},            // 12 application workspace
    {QPalette::Active, QPalette::Highlight},       // 13 highlight
    {QPalette::Active, QPalette::HighlightedText}, // 14 highlight text
    {QPalette::Active, QPalette::Button},          // 15 button face
    {QPalette::Active, QPalette::Dark},            // 16 button shadow
    {QPalette::Disabled, QPalette::Text},          // 17 grey text
    {QPalette::Active, QPalette::ButtonText},      // 18 button text
    {QPalette::Inactive, QPalette::HighlightedText}, // 19 inactive caption text
    {QPalette::Active, QPalette::Light},           // 20 button highlight
    {QPalette::Active, QPalette::Shadow},          // 21 3D dark shadow
    {QPalette::Active, QPalette::Midlight},        // 22 3D light
    {QPalette::Active, QPalette::ToolTipText},     // 23 info text
    {QPalette::Active, QPalette::ToolTipBase},     // 24 info background
    {QPalette::Active, QPalette::NoRole},          // 25 not in use
    {QPalette::Active, QPalette::Link},            // 26 hot light
    {QPalette::Active, QPalette::Highlight},       // 27 active caption gradient
    {QPalette::Inactive, QPalette::Highlight},     // 28 inactive caption gradient
    {QPalette::Active, QPalette::Highlight},       // 29 menu highlight
    {QPalette::Active, QPalette::Window},          // 30 menu bar
};

} // namespace

bool fncCursorOnWindow(QWidget *prmWindow)
{
    if (!prmWindow)
        return false;
    const QWidget *widget = QApplication::widgetAt(QCursor::pos());
    while (widget && widget != prmWindow && isBuiltInPart(widget))
        widget = widget->parentWidget();
    return widget == prmWindow;
}

qint32 fncTranslateColor(qint32 prmColor, qint32 prmPalette)
{
    const quint32 value = quint32(prmColor);
    switch (value >> 24) {
    case 0x00: // a plain colour
        return qint32(value);
    case 0x02: // a colour relative to a palette: its own value
        return qint32(value & 0xFFFFFF);
    case 0x80: {
        const quint32 index = value & 0xFFFFFF;
        if (index >= std::size(systemColors) || systemColors[index].role == QPalette::NoRole)
            return -1;
        const QColor color = QGuiApplication::palette().color(systemColors[index].group, systemColors[index].role);
        return qint32(quint32(color.red()) | quint32(color.green()) << 8 | quint32(color.blue()) << 16);
    }
    default:
        return -1;
    }
}

} // namespace General
