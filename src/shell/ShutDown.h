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
    // At the end of the session nobody is there to answer: nothing is
    // asked, the documents that wait stay where they are (named in the
    // log, kept by the terminate) and the copy list stays stored.
    bool Form_Unload(bool prmSessionEnds = false);
    // The terminate: empties the private temporary folder, releases what
    // is left and stops the companion programs this program started. The
    // documents that still wait stay, and wait again at the next start.
    void Form_Terminate();
    // The end of a start-up that did not finish: what was made is
    // released without any question, then the terminate runs.
    void endCleanly();

private:
    void releaseAll();
    // Keeps the waiting documents' files out of the terminate's emptying;
    // the list that outlives the program names them for the next start.
    void keepWaitingDocuments();

    MainState &m_state;
    MainWindowHost &m_host;
    DocumentShare &m_share;
    PromptService &m_prompts;
    CommandIntake *m_intake;
    Companions *m_companions;
    // Files the terminate leaves in the temporary folder, by their real
    // paths.
    QStringList m_kept;
};
