#pragma once

#include <QAbstractNativeEventFilter>

class QWidget;

// A window of this program that the window system destroys without asking
// (a tool that takes windows away, a window manager that goes wrong) sends
// no close request: the program would go on with a window nobody can see,
// an open dossier that can never be reopened, or a main window whose
// process holds the single running copy without a face. The watch turns
// such a loss into what the window's close button does: the window is
// made anew, shown, and asked to close; when its closing is refused it
// stays, visible again.
class LostWindowWatch final : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

    // The handling of one lost window; a window that is not shown is left
    // alone.
    static void fncWindowLost(QWidget *prmWindow);
};
