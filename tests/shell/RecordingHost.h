/*
 * Plays the main window for tests of starting up and shutting down. Actions asked of it are logged
 * by name in one list, in call order, and arguments worth checking are kept in members beside it.
 * The answers come from members that a test sets beforehand. Plain questions, such as the number
 * of open dossiers, are answered without a log entry, so asking them does not disturb a sequence
 * that is being compared.
 */
#pragma once

#include "MainWindowHost.h"

#include <QStringList>

// A main window that records what the start-up and the shut-down ask of
// it, and answers as a test sets it up.
class RecordingHost final : public MainWindowHost {
public:
    QStringList calls;
    QString caption;
    QString userName;
    Placement placement;
    bool tray = false;
    // The answer of selectDatabase, whatever lines it is offered; the lines end up in
    // databaseLines.
    qint32 chosenDatabase = 0;
    QStringList databaseLines;
    qint32 openDossiers = 0;
    bool dossiersToCopy = false;
    // Whether the host has an import window.
    bool importWindow = true;

    void createSpeedOpen(qint32, qint32) override { calls << QStringLiteral("createSpeedOpen"); }
    void makeSharedWindows() override { calls << QStringLiteral("makeSharedWindows"); }
    void showUserName(const QString &name) override
    {
        calls << QStringLiteral("showUserName");
        userName = name;
    }
    void setMainCaption(const QString &text) override
    {
        calls << QStringLiteral("setMainCaption");
        caption = text;
    }
    void showSplash() override { calls << QStringLiteral("showSplash"); }
    void fncSetMenuRights() override { calls << QStringLiteral("fncSetMenuRights"); }
    void fncFillMRU() override { calls << QStringLiteral("fncFillMRU"); }
    void fncLoadCopyList() override { calls << QStringLiteral("fncLoadCopyList"); }
    void placeWindow(const Placement &p) override
    {
        calls << QStringLiteral("placeWindow");
        placement = p;
    }
    // Lets a test make SetButtons return something other than 0; the call is logged either way.
    qint32 setButtonsResult = 0;
    qint32 SetButtons() override
    {
        calls << QStringLiteral("SetButtons");
        return setButtonsResult;
    }
    void showMode(bool inTray) override
    {
        calls << QStringLiteral("showMode");
        tray = inTray;
    }
    void fncStartOpenFromWindow() override { calls << QStringLiteral("fncStartOpenFromWindow"); }
    void translateCaptions() override { calls << QStringLiteral("translateCaptions"); }
    qint32 selectDatabase(const QStringList &lines) override
    {
        calls << QStringLiteral("selectDatabase");
        databaseLines = lines;
        return chosenDatabase;
    }
    bool canImport() const override { return importWindow; }
    // Logged even when importWindow is false, so an attempt without a window still shows in the
    // list.
    bool showImport(clsTranslate *, const DbConnection &, const DbConnection &) override
    {
        calls << QStringLiteral("showImport");
        return importWindow;
    }
    qint32 openDossierCount() const override { return openDossiers; }
    bool hasDossiersToCopy() const override { return dossiersToCopy; }
    void fncSaveCopyList() override { calls << QStringLiteral("fncSaveCopyList"); }
    // Also clears the flag behind hasDossiersToCopy, so the same question asked after the release
    // gets false. Saving or copying the list leaves the flag alone.
    void releaseCopyList() override
    {
        calls << QStringLiteral("releaseCopyList");
        dossiersToCopy = false;
    }
    void fncCopyDossiersToLocal() override { calls << QStringLiteral("fncCopyDossiersToLocal"); }
    void releaseSharedWindows() override { calls << QStringLiteral("releaseSharedWindows"); }
};
