/*
 * Turns a window tree into a flat list of class and text, where the indentation of a text shows
 * how deep its window lies. fncGetWindowTexts climbs from the window under the pointer to the top
 * of its parent chain, then fncAddWindowTexts walks down from there through addWindow. Controls
 * reported by the inspector come after the child windows, starting one level below the start
 * window.
 */
#include "modGetWindowTexts.h"

namespace modGetWindowTexts {

namespace {

const QString kLevel = QStringLiteral("   ");
// Deeper than any real program nests its windows; a broken tree cannot
// hold the program up.
constexpr int kMaxDepth = 64;

QString deeper(const QString &indent)
{
    // The marker must pass through unchanged, since append recognises it only by its exact value.
    return indent == kNoIndent ? kNoIndent : indent + kLevel;
}

void append(QList<clsScreenSetting> &list, const QString &indent, const QString &className, const QString &text)
{
    if (text.isEmpty())
        return;
    clsScreenSetting element;
    element.setClass(className.left(kMaxClass));
    // The text is cut before the indentation goes on, so at depth 2 an entry can reach 6 + 1024 =
    // 1030 characters.
    element.setWindowText((indent == kNoIndent ? QString() : indent) + text.left(kMaxText));
    list.append(element);
}

void addControls(const QList<ControlInspector::Control> &controls, QList<clsScreenSetting> &list,
                 const QString &indent)
{
    for (const ControlInspector::Control &control : controls) {
        append(list, indent, control.role, control.text);
        // Children go one level deeper even when this control has no text and was left out.
        addControls(control.children, list, deeper(indent));
    }
}

void addWindow(WindowSystem::WindowId window, QList<clsScreenSetting> &list, const QString &indent, int depth,
               bool topLevel, WindowSystem &windows, ControlInspector &inspector)
{
    const QString text = windows.windowText(window);
    if (!text.isEmpty())
        append(list, indent, windows.windowClass(window), text);
    // The start window has depth 0, so the walk reaches windows down to depth 64 and skips their
    // children.
    if (depth < kMaxDepth) {
        for (const WindowSystem::WindowId child : windows.childrenOf(window))
            addWindow(child, list, deeper(indent), depth + 1, false, windows, inspector);
    }
    if (topLevel) {
        addControls(inspector.controls(window, windows.processId(window), text, kControlsBudgetMs), list,
                    deeper(indent));
    }
}

} // namespace

WindowSystem::WindowId fncGetWindowTexts(QList<clsScreenSetting> &prmWindowTexts, WindowSystem &prmWindows,
                                         ControlInspector &prmInspector)
{
    const std::optional<QPoint> pointer = prmWindows.pointerPosition();
    if (!pointer)
        return 0;
    const WindowSystem::WindowId under = prmWindows.windowAt(*pointer);
    if (under == 0)
        return under;
    prmWindowTexts.clear();
    // Up to the top-level window; an owned window leads to its owner.
    WindowSystem::WindowId top = under;
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        const WindowSystem::WindowId parent = prmWindows.parentOf(top);
        // A chain that leads back to the start ends here; a loop that bypasses the start ends
        // after kMaxDepth steps.
        if (parent == 0 || parent == under)
            break;
        top = parent;
    }
    fncAddWindowTexts(top, prmWindowTexts, QString(), prmWindows, prmInspector);
    return under;
}

void fncAddWindowTexts(WindowSystem::WindowId prmHwnd, QList<clsScreenSetting> &prmWindowTexts,
                       const QString &prmIndent, WindowSystem &prmWindows, ControlInspector &prmInspector)
{
    // The window the walk starts at is the one whose program is asked for
    // its controls.
    addWindow(prmHwnd, prmWindowTexts, prmIndent, 0, true, prmWindows, prmInspector);
}

} // namespace modGetWindowTexts
