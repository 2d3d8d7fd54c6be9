#pragma once

#include "DocumentShare.h"
#include "MainState.h"
#include "MainWindowHost.h"

class CommandIntake;
class Companions;
class PromptService;

// The main window's shut-down: its unload, which may refuse while work is
// open or waiting, and its terminate, which runs when the window finally
// goes.
class ShutDown {
public:
    // The unload's questions go through prompts.
    ShutDown(MainState &state, MainWindowHost &host, DocumentShare &share, PromptService &prompts,
             CommandIntake *intake = nullptr, Companions *companions = nullptr);

    // The unload: false when the window must stay (the unload's Cancel).
    bool Form_Unload();
    // The terminate: empties the private temporary folder, releases what
    // is left and stops the companion programs this program started.
    void Form_Terminate();
    // The end of a start-up that did not finish: what was made is
    // released without any question, then the terminate runs.
    void endCleanly();

private:
    void releaseAll();

    MainState &m_state;
    MainWindowHost &m_host;
    DocumentShare &m_share;
    PromptService &m_prompts;
    CommandIntake *m_intake;
    Companions *m_companions;
};
