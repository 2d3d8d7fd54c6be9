// The main program: one running copy per user, started in the user's
// language on the databases it finds next to it or among the data sources.

#include "BusyIndicator.h"
#include "CopyToLocalAdapter.h"
#include "DeferredIconStyle.h"
#include "DocumentListAdapter.h"
#include "ErrorWording.h"
#include "FileSettingsAdapter.h"
#include "FontWarmUp.h"
#include "LostWindowWatch.h"
#include "QtPromptService.h"
#include "QtScreens.h"
#include "RightsAdapter.h"
#include "SearchFormAdapter.h"
#include "TerminationSignals.h"
#include "ViewerAdapter.h"
#include "WindowLinkAdapter.h"
#include "WorkLoadAdapters.h"
#include "frmBusy.h"
#include "frmMain.h"
#include "frmSearch.h"
#include "frmSearchFiles.h"
#include "frmWodFiles.h"

#include <QApplication>
#include <QStyleFactory>

int main(int argc, char *argv[])
{
    FontWarmUp fonts;
    // The menus stay in the window they belong to, where its layout leaves
    // room for them, also on a desktop with a menu bar of its own; nor does
    // each start ask the session bus for such a bar.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    QApplication app(argc, argv);
    // Over the style Qt chose: the desktop's, or the one asked for with
    // -style or QT_STYLE_OVERRIDE.
    QApplication::setStyle(new DeferredIconStyle(QStyleFactory::create(QApplication::style()->name())));
    QApplication::setApplicationName(QStringLiteral("ArchivonDesk"));
    QApplication::setApplicationVersion(QStringLiteral(ARCHIVON_VERSION));
    // In tray mode there is no window; the program ends when its main
    // window has been unloaded, not when the last window closes.
    QApplication::setQuitOnLastWindowClosed(false);

    QtPromptService prompts;
    PromptService::setInstance(&prompts);
    // Placements are kept on the monitors the window system reports.
    QtScreens screens;
    Screens::setInstance(&screens);
    BusyIndicator::setFactory([] { return std::make_unique<frmBusy>(); });
    // A window the window system takes away is closed as by its close
    // button.
    LostWindowWatch lostWindows;
    app.installNativeEventFilter(&lostWindows);

    // The command line is one command string, as the program has always
    // taken it: the arguments as one text.
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    frmMain::Options options;
    options.commandLine = arguments.join(QLatin1Char(' '));
    // The windows of the other parts of the program that this version has.
    options.windows.search = [] { return std::make_unique<SearchFormAdapter<frmSearch>>(); };
    options.windows.searchFiles = [] { return std::make_unique<DocumentListAdapter<frmSearchFiles>>(); };
    options.windows.wodFiles = [] { return std::make_unique<DocumentListAdapter<frmWodFiles>>(); };
    options.windows.viewer = [] { return std::make_unique<ViewerAdapter>(); };
    options.windows.fileSettings = [] { return std::make_unique<FileSettingsAdapter>(); };
    options.windows.openFromWindow = [] { return std::make_unique<WindowLinkAdapter>(); };
    options.windows.rights = [] { return std::make_unique<RightsAdapter>(); };
    options.windows.copyToLocal = [&prompts] { return std::make_unique<CopyToLocalAdapter>(prompts); };
    options.windows.workLoad = [&prompts] { return std::make_unique<WorkLoadAdapter>(prompts); };
    options.windows.distributionContainer = [&prompts] { return std::make_unique<PostboxesAdapter>(prompts); };

    int exitCode = 0;
    {
        fonts.wait();
        frmMain window(options);
        // Error reports speak the user's language from the moment it is known.
        ErrorWording::install([&window] { return window.state().glbTranslate.get(); });
        QObject::connect(&window, &frmMain::unloaded, &app, &QApplication::quit);
        const LoadOutcome outcome = window.Form_Load();
        if (outcome.kind == LoadOutcome::Running) {
            // From now on the end of the session closes the program as its
            // menu does.
            if (TerminationSignals *ending = TerminationSignals::install(&window))
                QObject::connect(ending, &TerminationSignals::requested, &window,
                                 [&window](int signalNumber) { window.fncEndOnSignal(signalNumber); });
            exitCode = app.exec();
        } else {
            exitCode = outcome.exitCode;
        }
        ErrorWording::install({});
    }
    BusyIndicator::setFactory(nullptr);
    Screens::setInstance(nullptr);
    PromptService::setInstance(nullptr);
    return exitCode;
}
