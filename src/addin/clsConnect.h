#pragma once

#include "AddinHost.h"
#include "DbError.h"

#include <QString>
#include <QStringList>

#include <functional>

class PromptService;
class UserSettingsStore;

// The office add-in. The host program creates one when it runs and calls
// its connection events; once the host has started, the add-in puts the
// caption button "Archivon" on the host's standard bar. The button stores
// the active document (a word processor, spreadsheet or presentation) or
// the selected mail items into a dossier: saved into the private temporary
// folder and handed to the main program in a StoreDocument command file.
// In a mail host the add-in follows the item windows that open: a
// contact's window gets a bar with the button "Open dossier", which opens
// or makes the contact's dossier through the automation library.
//
// Every step of the host's object model that fails is passed over and the
// next one runs, as the host expects of an add-in; what failed is logged
// and kept in errors(). What the person must know (a document that was not
// stored) is shown through the prompt seam: every question and message in
// the language the user chose in the main program, saying what happened
// and what to do, titled as the add-in's; the technical detail (paths,
// numbers, the host's own words) goes to the log alone.
class clsConnect {
public:
    static inline const QString kProgId = QStringLiteral("ArchivonAddIn.clsConnect");
    static inline const QString kDescription = QStringLiteral("Archivon Add In for Office");
    static inline const QString kCaption = QStringLiteral("Archivon");
    // The application name under which the office suite of this system
    // registers; Register installs the host extension for it too.
    static inline const QString kOfficeSuite = QStringLiteral("LibreOffice");
    // The mail program of this system; Register installs its extension and
    // the add-in's native host for it too.
    static inline const QString kMailProgram = QStringLiteral("Thunderbird");

    struct Seams {
        // Hands the lines of a command file to the main program: no error,
        // or a CommandSender::Result as its number with why not; toItsEnd as
        // send() below. Empty: the automation library's sender, which starts
        // the main program when none runs.
        std::function<DbError(const QStringList &lines, bool toItsEnd)> send;
        // Messages and questions; nullptr: messages are logged and every
        // question is answered No.
        PromptService *prompts = nullptr;
        // The registration values, and the main program's settings the
        // add-in follows (the user's language); nullptr: the user's
        // settings store.
        UserSettingsStore *settings = nullptr;
        // Installs (yes) or removes (no) the office suite's extension for
        // the user: no error, or why not. Empty: OfficeExtension::fncInstall.
        std::function<DbError(bool install)> installExtension;
        // The same for the mail program's extension and native host.
        // Empty: ThunderbirdExtension::fncInstall.
        std::function<DbError(bool install)> installMailExtension;
        // Where the copies handed over are saved, "/" at its end; empty:
        // the user's folder of waiting documents
        // (FileHandling::fncGetWaitingPath).
        QString temporaryFolder;
    };

    clsConnect();
    explicit clsConnect(Seams seams);

    // Registers the add-in with one office program, or with all of them
    // when prmApplication is empty; for the office suite and the mail
    // program the extension is installed first. 0, or -1 with lastError() saying what failed.
    [[nodiscard]] qint32 Register(const QString &prmApplication = QString());
    // Takes the registration away again (and the extensions).
    [[nodiscard]] qint32 UnRegister(const QString &prmApplication = QString());

    // The host's connection events.
    void OnConnection(AddinHost::ApplicationPtr Application, int ConnectMode);
    void OnDisconnection(int RemoveMode);
    void OnAddInsUpdate();
    void OnStartupComplete();
    void OnBeginShutdown();

    // The host's button, the opening of an item window and the contact
    // bar's button.
    void glbButton_Click();
    void glbInspectors_NewInspector(const AddinHost::InspectorPtr &Inspector);
    void fncCreateContactToolbar(AddinHost::CommandBarsPtr &prmCommandBars);
    void glbOpenButton_Click();

    // The name of a saved item's file right inside prmFolder: prmName made
    // safe for a file name (no "/", no "=", no control characters, no half
    // of a surrogate pair, no leading dot, cut to what the file system
    // takes), without a final "." + prmExtension, then "." + prmExtension.
    // When that name is taken, the base name grows by a counter (Brief,
    // Brief1, Brief12 ...) while the room for counters lasts, and then takes
    // the counter alone (Brief37, Brief38 ...), until a free name is found;
    // that file is made, empty, so that nobody else takes the name, and
    // prmPath names it. When no file could be made, prmPath is emptied and
    // the result says why: the errno number and the path, or EEXIST when
    // every name tried was taken.
    [[nodiscard]] static DbError fncReserveFileName(const QString &prmFolder, const QString &prmName,
                                                    const QString &prmExtension, QString &prmPath);

    // What the add-in holds, for the host and for tests.
    AddinHost::ApplicationPtr application() const { return glbApplication; }
    AddinHost::ButtonPtr button() const { return glbButton; }
    AddinHost::ButtonPtr openButton() const { return glbOpenButton; }
    AddinHost::CommandBarPtr commandBar() const { return glbCommandBar; }
    AddinHost::ItemPtr contactItem() const { return glbContactItem; }
    AddinHost::InspectorPtr inspector() const { return glbInspector; }
    bool followsInspectors() const { return glbInspectors; }

    // The steps that failed since the add-in was made, oldest first.
    const QStringList &errors() const { return m_errors; }
    // What the last failing Register or UnRegister said.
    const QString &lastError() const { return m_lastError; }

    // A Dutch text of the add-in in the user's language, each "$%$" taken
    // by the next of prmValues. The add-in reads no database: the program's
    // own texts stand in for the office's table.
    QString userText(const QString &prmDutch, const QStringList &prmValues = {}) const;

private:
    // Installs or removes the extension of each program that has one and
    // is named (all of them when prmApplication is empty); the programs
    // whose extension failed, with the failures in prmFailures.
    QStringList installExtensions(const QString &prmApplication, bool prmInstall, QStringList &prmFailures);
    void storeDocument();
    void storeMailItems();
    // Hands the lines to the main program. A command it did not take is
    // CommandSender::Refused. With prmToItsEnd the answer is how the
    // program carried the command out: a refusal is an error with the
    // program's reason (CommandSender::Refused too), and a command it took
    // but holds behind a question of its own is CommandSender::Waiting.
    [[nodiscard]] DbError send(const QStringList &lines, bool prmToItsEnd);
    // The private temporary folder, "/" at its end, in prmFolder.
    [[nodiscard]] DbError temporaryFolder(QString &prmFolder);
    UserSettingsStore &settingsStore() const;
    // Why a hand-over to the main program failed and what to do, in the
    // user's language; the program's own reason for a refusal, without the
    // private folder prmFolder in the names of the files it speaks of.
    QString handOverFailure(const DbError &prmSent, const QString &prmFolder) const;
    // Logs and keeps a step that failed.
    void passOver(const QString &what);
    // Shows a failure to the person: prmText, in their language, with the
    // critical icon; prmDetail goes to the log and errors().
    void showFailure(const QString &prmText, const QString &prmDetail);
    int msgBox(const QString &text, int style, const QString &title);

    Seams m_seams;
    QStringList m_errors;
    QString m_lastError;

    AddinHost::ApplicationPtr glbApplication;
    AddinHost::ButtonPtr glbButton;
    AddinHost::ButtonPtr glbOpenButton;
    // Whether the host reports its item windows.
    bool glbInspectors = false;
    AddinHost::InspectorPtr glbInspector;
    AddinHost::ItemPtr glbContactItem;
    AddinHost::CommandBarPtr glbCommandBar;
};
