#pragma once

#include "DbConnection.h"

#include <QString>
#include <QStringList>

class clsTranslate;

// What the start-up and the shut-down ask of the main window: the steps
// that belong to its controls and to the windows it owns. The main window
// implements it; tests put a recording fake in its place.
class MainWindowHost {
public:
    // The window's placement in twips.
    struct Placement {
        qint32 top = 0;
        qint32 left = 0;
        qint32 height = 0;
        qint32 width = 0;
    };

    virtual ~MainWindowHost() = default;

    // Start-up.
    virtual void createSpeedOpen(qint32 top, qint32 left) = 0;
    // The shared windows, each made once for the program's whole run.
    virtual void makeSharedWindows() = 0;
    virtual void showUserName(const QString &name) = 0;
    virtual void setMainCaption(const QString &caption) = 0;
    virtual void showSplash() = 0;
    virtual void fncSetMenuRights() = 0;
    virtual void fncFillMRU() = 0;
    virtual void fncLoadCopyList() = 0;
    // Moves the window and keeps it inside the monitors' work areas.
    virtual void placeWindow(const Placement &placement) = 0;
    // Builds the cabinets: 0, or kEndProgram when there is no dossier type
    // and the user chose to end the program.
    static constexpr qint32 kEndProgram = -1;
    virtual qint32 SetButtons() = 0;
    // Tray mode: hidden with its tray icon; otherwise shown.
    virtual void showMode(bool tray) = 0;
    virtual void fncStartOpenFromWindow() = 0;
    virtual void translateCaptions() = 0;
    // The database choice dialog: the index chosen.
    virtual qint32 selectDatabase(const QStringList &lines) = 0;
    // Whether there is an import window to show.
    virtual bool canImport() const = 0;
    // The import window on an open source, shown modally: false when there
    // is none to show.
    virtual bool showImport(clsTranslate *translate, const DbConnection &from, const DbConnection &to) = 0;

    // Shut-down.
    virtual qint32 openDossierCount() const = 0;
    virtual bool hasDossiersToCopy() const = 0;
    virtual void fncSaveCopyList() = 0;
    virtual void releaseCopyList() = 0;
    virtual void fncCopyDossiersToLocal() = 0;
    // Releases every shared window that still exists (the quick-open bar
    // after writing its position).
    virtual void releaseSharedWindows() = 0;
};
