#include "clsConnect.h"

#include "CommandSender.h"
#include "FileHandling.h"
#include "FileNames.h"
#include "OfficeExtension.h"
#include "PromptService.h"
#include "ScriptedAnswers.h"
#include "SimpelFunc.h"
#include "ThunderbirdExtension.h"
#include "UserSettingsStore.h"
#include "clsArchivonComm.h"
#include "clsTranslate.h"
#include "modRegister.h"

#include <QFile>
#include <QLoggingCategory>

#include <cerrno>
#include <exception>
#include <fcntl.h>
#include <unistd.h>

// The host's own log shows what the add-in passed over.
Q_LOGGING_CATEGORY(lcAddin, "archivon.addin", QtWarningMsg)

using namespace AddinHost;

namespace {

const QString kStandardBar = QStringLiteral("Standard");
const QString kDatabaseBar = QStringLiteral("Database");
const QString kContactBar = QStringLiteral("Archivon");
const QString kOnAction = QStringLiteral("!<ArchivonAddIn.clsConnect>");
const QString kContactsType = QStringLiteral("Outlook contacts Type");
// Texts the add-in shows in more than one place.
const QString kNoTemporaryFile = QStringLiteral("Er kon geen tijdelijk bestand voor Archivon worden gemaakt. "
                                                "Controleer of er schijfruimte vrij is en probeer het opnieuw.");
const QString kNoCommand = QStringLiteral("Er kon geen opdracht voor Archivon worden gemaakt. Probeer het opnieuw.");
const QString kWaitsForQuestion = QStringLiteral("Archivon heeft het aangenomen en voert het uit zodra u de vraag in "
                                                 "Archivon hebt beantwoord.");
const QChar kTab = QLatin1Char('\t');

// Room left in a saved item's name for the counters that make it free.
constexpr qsizetype kCounterRoom = 64;
// Names tried for one item. The saved items of a session stay in the
// folder until the main program ends, so a name is taken many times over;
// only a folder that refuses a million names is taken to be full.
constexpr int kMostTries = 1000000;

bool sameText(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A name that the command file's reader and the file system both take
// whole: the characters a file name cannot hold, the "=" that would end
// the reader's value and control characters are replaced, and a leading
// dot, which would hide the file from the dossier window, too.
QString cleanName(const QString &name)
{
    QString clean = SimpelFunc::fncSafeFileName(name);
    for (QChar &c : clean) {
        if (c == QLatin1Char('=') || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    }
    // A half of a surrogate pair has no UTF-8 of its own: the file system
    // and the command file would each write something else in its place,
    // and the command would name another file than the one written.
    for (qsizetype i = 0; i < clean.size(); ++i) {
        if (clean.at(i).isHighSurrogate() && i + 1 < clean.size() && clean.at(i + 1).isLowSurrogate())
            ++i;
        else if (clean.at(i).isSurrogate())
            clean[i] = QLatin1Char('_');
    }
    for (qsizetype i = 0; i < clean.size() && clean.at(i) == QLatin1Char('.'); ++i)
        clean[i] = QLatin1Char('_');
    return clean.isEmpty() ? QStringLiteral("_") : clean;
}

} // namespace

Kind Application::kind() const
{
    const QString host = name().toLower();
    if (host == QLatin1String("microsoft word"))
        return Kind::Documents;
    if (host == QLatin1String("outlook"))
        return Kind::Mail;
    return Kind::Other;
}

clsConnect::clsConnect() = default;

clsConnect::clsConnect(Seams seams)
    : m_seams(std::move(seams))
{
}

DbError clsConnect::fncReserveFileName(const QString &prmFolder, const QString &prmName, const QString &prmExtension,
                                       QString &prmPath)
{
    prmPath.clear();
    QString base = cleanName(prmName);
    const QString suffix = QLatin1Char('.') + prmExtension;
    if (base.size() > suffix.size() && base.endsWith(suffix, Qt::CaseInsensitive))
        base.chop(suffix.size());
    base = FileNames::fncFit(base, FileNames::kMostNameBytes - suffix.toUtf8().size() - kCounterRoom);
    // Each counter extends the name before it (Brief1, Brief12 ...) as long
    // as the room takes it; after that the counter alone follows the name,
    // so that a free name is found however many items share it.
    QString grown = base;
    bool growing = true;
    for (int counter = 0; counter < kMostTries; ++counter) {
        QString name = base;
        if (counter > 0) {
            const QString number = QString::number(counter);
            growing = growing && grown.size() - base.size() + number.size() <= kCounterRoom;
            if (growing) {
                grown += number;
                name = grown;
            } else {
                name = base + number;
            }
        }
        const QString path = prmFolder + name + suffix;
        // Made here and now, never over a file that exists: two stores at
        // once get two files.
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              0600);
        if (fd >= 0) {
            ::close(fd);
            prmPath = path;
            return {};
        }
        if (errno != EEXIST)
            return FileHandling::errnoError(errno, path);
    }
    return {EEXIST, QStringLiteral("No free name for %1 in %2.").arg(prmName, prmFolder), {}};
}

QStringList clsConnect::installExtensions(const QString &prmApplication, bool prmInstall, QStringList &prmFailures)
{
    const std::pair<QString, const std::function<DbError(bool)> *> programs[] = {
        {kOfficeSuite, &m_seams.installExtension}, {kMailProgram, &m_seams.installMailExtension}};
    QStringList failed;
    for (const auto &[program, seam] : programs) {
        if (!prmApplication.isEmpty() && !sameText(prmApplication, program))
            continue;
        const DbError result = *seam ? (*seam)(prmInstall)
            : program == kOfficeSuite ? OfficeExtension::fncInstall(prmInstall)
                                      : ThunderbirdExtension::fncInstall(prmInstall);
        if (result.isError()) {
            failed << program;
            prmFailures << result.description;
        }
    }
    return failed;
}

qint32 clsConnect::Register(const QString &prmApplication)
{
    m_lastError.clear();
    UserSettingsStore &store = settingsStore();
    QStringList failures;
    QString why;
    // A program is registered only once its extension is there.
    const QStringList notInstalled = installExtensions(prmApplication, true, failures);
    const QStringList applications = prmApplication.isEmpty() ? modRegister::fncApplications()
                                                              : QStringList{prmApplication};
    for (const QString &application : applications) {
        if (notInstalled.contains(application, Qt::CaseInsensitive))
            continue;
        if (modRegister::fncRegisterAddIn(store, application, kProgId, kDescription, 3, 0, &why) != 0)
            failures << why;
    }
    m_lastError = failures.join(QLatin1Char('\n'));
    return failures.isEmpty() ? 0 : -1;
}

qint32 clsConnect::UnRegister(const QString &prmApplication)
{
    m_lastError.clear();
    UserSettingsStore &store = settingsStore();
    QStringList failures;
    QString why;
    installExtensions(prmApplication, false, failures);
    const qint32 result = prmApplication.isEmpty()
        ? modRegister::fncUnRegisterAddIns(store, kProgId, &why)
        : modRegister::fncUnRegisterAddIn(store, prmApplication, kProgId, &why);
    if (result != 0)
        failures << why;
    m_lastError = failures.join(QLatin1Char('\n'));
    return failures.isEmpty() ? 0 : -1;
}

void clsConnect::OnConnection(ApplicationPtr Application, int ConnectMode)
{
    glbApplication = std::move(Application);
    // Loaded after the host started: the host will not call it.
    if (ConnectMode != ext_cm_Startup)
        OnStartupComplete();
}

void clsConnect::OnDisconnection(int RemoveMode)
{
    // Unloaded by the person: the host will not call it.
    if (RemoveMode != ext_dm_HostShutdown)
        OnBeginShutdown();
    glbApplication.reset();
}

void clsConnect::OnAddInsUpdate()
{
}

void clsConnect::OnStartupComplete()
{
    if (!glbApplication) {
        passOver(QStringLiteral("The add-in started without a host application."));
        return;
    }
    glbInspectors = glbApplication->hasInspectors();

    CommandBarsPtr bars = glbApplication->commandBars();
    if (!bars) {
        if (const ExplorerPtr explorer = glbApplication->activeExplorer())
            bars = explorer->commandBars();
    }
    if (!bars) {
        passOver(QStringLiteral("The host has no command bars; no button is made."));
        return;
    }
    CommandBarPtr bar = bars->item(kStandardBar);
    if (!bar)
        bar = bars->item(kDatabaseBar);
    if (!bar) {
        passOver(QStringLiteral("The host has neither a Standard nor a Database bar; no button is made."));
        return;
    }

    // A button left by a run that did not end in order is taken as it is.
    glbButton.reset();
    for (int i = 1; i <= bar->controlCount(); ++i) {
        const ButtonPtr control = bar->control(i);
        if (control && control->caption() == kCaption) {
            glbButton = control;
            return;
        }
    }
    glbButton = bar->addControl(msoControlButton);
    if (!glbButton) {
        passOver(QStringLiteral("The host refused the button on its %1 bar.").arg(bar->name()));
        return;
    }
    if (!glbButton->setCaption(kCaption))
        passOver(QStringLiteral("The button's caption was refused."));
    if (!glbButton->setStyle(msoButtonCaption))
        passOver(QStringLiteral("The button's style was refused."));
    if (!glbButton->setTag(QStringLiteral("Archivon button 1")))
        passOver(QStringLiteral("The button's tag was refused."));
    if (!glbButton->setOnAction(kOnAction))
        passOver(QStringLiteral("The button's action was refused."));
    if (!glbButton->setVisible(true))
        passOver(QStringLiteral("The button could not be shown."));
}

void clsConnect::OnBeginShutdown()
{
    if (glbButton) {
        if (!glbButton->setVisible(false))
            passOver(QStringLiteral("The button could not be hidden."));
        if (!glbButton->deleteControl())
            passOver(QStringLiteral("The button could not be removed."));
        glbButton.reset();
    }
}

void clsConnect::glbButton_Click()
{
    if (!glbApplication)
        return;
    switch (glbApplication->kind()) {
    case Kind::Documents:
        storeDocument();
        break;
    case Kind::Mail:
        storeMailItems();
        break;
    case Kind::Other:
        break;
    }
}

void clsConnect::storeDocument()
{
    if (glbApplication->documentCount() <= 0) {
        msgBox(userText(QStringLiteral("Maak eerst een document aan dat u wilt opslaan!")), prompt::OkOnly, QString());
        return;
    }
    if (msgBox(userText(QStringLiteral("Dit document wordt opgeslagen in een dossier en afgesloten. Wilt u dit?")),
               int(prompt::YesNo) | int(prompt::Question), userText(QStringLiteral("Document opslaan in dossier?")))
        != prompt::Yes)
        return;

    const DocumentPtr document = glbApplication->activeDocument();
    if (!document) {
        showFailure(userText(QStringLiteral("Er is geen actief document. Klik in het document dat u wilt opslaan en "
                                            "probeer het opnieuw.")),
                    QStringLiteral("There is no active document to store."));
        return;
    }
    const QString notStored = userText(QStringLiteral("Het document is niet aan Archivon gegeven en blijft open."));
    QString folder;
    if (const DbError error = temporaryFolder(folder); error.isError()) {
        showFailure(notStored + QLatin1Char(' ') + userText(kNoTemporaryFile), error.description);
        return;
    }
    QString file;
    if (const DbError error = fncReserveFileName(folder, document->name(), document->fileExtension(), file);
        error.isError()) {
        showFailure(notStored + QLatin1Char(' ') + userText(kNoTemporaryFile), error.description);
        return;
    }
    // A document that was not saved is not handed over and stays open:
    // closing it would lose it.
    QString why;
    if (!document->saveAs(file, &why)) {
        FileHandling::fncDeleteFileIfExists(file);
        showFailure(notStored + QLatin1Char(' ')
                        + userText(QStringLiteral("Er kon geen kopie van het document voor Archivon worden bewaard. "
                                                  "Probeer het opnieuw; lukt dat niet, bewaar het document dan eerst "
                                                  "zelf.")),
                    QStringLiteral("The document could not be saved as %1: %2").arg(file, why));
        return;
    }
    // On the disk before the main program lists it: after a power cut the
    // list never names an empty file.
    if (const DbError synced = FileHandling::fncSyncToDisk(file); synced.isError()) {
        FileHandling::fncDeleteFileIfExists(file);
        showFailure(notStored + QLatin1Char(' ')
                        + userText(QStringLiteral("Er kon geen kopie van het document voor Archivon worden bewaard. "
                                                  "Probeer het opnieuw; lukt dat niet, bewaar het document dan eerst "
                                                  "zelf.")),
                    QStringLiteral("The copy %1 could not be put on the disk: %2").arg(file, synced.description));
        return;
    }
    // Waited for until the main program has checked the copy and taken it
    // into its waiting list: only then may the document close. A refusal
    // reaches the person with the document still open.
    const DbError sent = send({QStringLiteral("Command=StoreDocument"), QStringLiteral("Document1=") + file}, true);
    if (sent.number == CommandSender::Waiting) {
        // The main program has the copy, and checks it once its own
        // question is answered: until then the document stays open.
        msgBox(userText(QStringLiteral("Archivon heeft het document aangenomen en neemt het op zodra u de vraag in "
                                       "Archivon hebt beantwoord. Het document blijft tot dan open.")),
               int(prompt::OkOnly) | int(prompt::Exclamation), QString());
        return;
    }
    if (sent.isError()) {
        // Without an answer the main program may still take the file; else
        // nobody has it.
        if (sent.number != CommandSender::NoAnswer)
            FileHandling::fncDeleteFileIfExists(file);
        showFailure(notStored + QLatin1Char(' ') + handOverFailure(sent, folder),
                    QStringLiteral("The document was not handed to Archivon: %1 (%2)").arg(sent.description).arg(sent.number));
        return;
    }
    // The reminder comes while the document is still open, over its window.
    // Closing the document hands the keyboard to the window the desktop had
    // before, often a dossier window of the main program, which at once
    // asks about the documents waiting for it: a reminder shown after the
    // close would come up under that window and its question, unseen.
    msgBox(userText(QStringLiteral("Vergeet niet om het juiste dossier te selecteren om het document op te slaan!")),
           int(prompt::OkOnly) | int(prompt::Exclamation), QString());
    // Only now, with the main program holding the file, may it go.
    if (!document->close())
        passOver(QStringLiteral("The stored document could not be closed."));
    if (glbApplication->documentCount() == 0 && !glbApplication->setVisible(false))
        passOver(QStringLiteral("The host could not be hidden."));
}

void clsConnect::storeMailItems()
{
    const QString notStored = userText(QStringLiteral("De mails zijn niet aan Archivon gegeven."));
    QString folder;
    if (const DbError error = temporaryFolder(folder); error.isError()) {
        showFailure(notStored + QLatin1Char(' ') + userText(kNoTemporaryFile), error.description);
        return;
    }
    QList<ItemPtr> selection;
    if (const ExplorerPtr explorer = glbApplication->activeExplorer())
        selection = explorer->selection();
    else
        passOver(QStringLiteral("The mail program has no explorer."));

    QStringList lines{QStringLiteral("Command=StoreDocument")};
    QStringList saved;
    // The items that were not saved, by the names the person knows them by.
    QStringList failures;
    for (qsizetype n = 1; n <= selection.size(); ++n) {
        const ItemPtr &item = selection.at(n - 1);
        QString name = item ? item->subject() : QString();
        if (name.isEmpty()) {
            name = QStringLiteral("Leeg onderwerp ") + QString::number(n);
        } else {
            for (QChar &c : name) {
                if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':'))
                    c = QLatin1Char(' ');
            }
        }
        const QString shown = item && !item->subject().isEmpty() ? item->subject() : name;
        // Two items of one subject get two files.
        QString file;
        if (const DbError error = fncReserveFileName(folder, name, QStringLiteral("eml"), file); error.isError()) {
            passOver(error.description);
            failures << shown;
            continue;
        }
        QString why;
        if (!item || !item->saveAs(file, &why)) {
            // A file that was not saved is not named: the main program
            // would offer an empty document.
            FileHandling::fncDeleteFileIfExists(file);
            passOver(QStringLiteral("%1: %2").arg(name, item ? why : QStringLiteral("no item")));
            failures << shown;
            continue;
        }
        // On the disk before the main program lists it.
        if (const DbError synced = FileHandling::fncSyncToDisk(file); synced.isError()) {
            FileHandling::fncDeleteFileIfExists(file);
            passOver(QStringLiteral("%1: %2").arg(name, synced.description));
            failures << shown;
            continue;
        }
        saved << file;
        lines << QStringLiteral("Document%1=%2").arg(saved.size()).arg(file);
    }

    const auto tellUnsaved = [&] {
        showFailure(userText(QStringLiteral("Deze mails zijn niet opgeslagen, omdat ze niet als bestand konden worden "
                                            "bewaard: $%$. Probeer het voor deze mails opnieuw."),
                             {failures.join(QStringLiteral(", "))}),
                    QStringLiteral("%1 items were not saved.").arg(failures.size()));
    };
    // Items of which none was saved leave nothing to hand over.
    if (!selection.isEmpty() && saved.isEmpty()) {
        tellUnsaved();
        return;
    }

    // Waited for until the main program has carried the command out: one
    // item it cannot take refuses the whole command, and the person hears
    // why.
    const DbError sent = send(lines, true);
    if (sent.number == CommandSender::Waiting) {
        // The main program has the command and takes the items once its
        // own question is answered.
        msgBox(userText(kWaitsForQuestion), int(prompt::OkOnly) | int(prompt::Exclamation), QString());
    } else if (sent.isError()) {
        // Without an answer the main program may still read the files; a
        // command it refused or never saw leaves them to nobody.
        if (sent.number != CommandSender::NoAnswer) {
            for (const QString &file : std::as_const(saved))
                FileHandling::fncDeleteFileIfExists(file);
        }
        showFailure(notStored + QLatin1Char(' ') + handOverFailure(sent, folder),
                    QStringLiteral("The items were not handed to Archivon: %1 (%2)").arg(sent.description).arg(sent.number));
        return;
    }
    if (!failures.isEmpty())
        tellUnsaved();
}

void clsConnect::glbInspectors_NewInspector(const InspectorPtr &Inspector)
{
    if (!glbInspectors || !Inspector)
        return;
    glbInspector = Inspector;
    CommandBarsPtr bars = Inspector->commandBars();
    if (!glbCommandBar && bars)
        glbCommandBar = bars->item(kContactBar);
    if (glbCommandBar && !glbCommandBar->setVisible(false))
        passOver(QStringLiteral("The contact bar could not be hidden."));

    const ItemPtr item = Inspector->currentItem();
    if (!item) {
        passOver(QStringLiteral("The new item window shows no item."));
        return;
    }
    switch (item->itemClass()) {
    case olMail:
        if (bars) {
            if (const CommandBarPtr bar = bars->item(kContactBar); bar && !bar->deleteBar())
                passOver(QStringLiteral("The contact bar of a mail window could not be removed."));
        }
        break;
    case olContact:
        glbContactItem = item;
        fncCreateContactToolbar(bars);
        break;
    default:
        break;
    }
}

void clsConnect::fncCreateContactToolbar(CommandBarsPtr &prmCommandBars)
{
    if (!prmCommandBars && glbApplication) {
        if (const ExplorerPtr explorer = glbApplication->activeExplorer())
            prmCommandBars = explorer->commandBars();
    }
    glbCommandBar.reset();
    if (prmCommandBars) {
        glbCommandBar = prmCommandBars->item(kContactBar);
        if (!glbCommandBar) {
            glbCommandBar = prmCommandBars->add(kContactBar);
            if (glbCommandBar && !glbCommandBar->setPosition(msoBarTop))
                passOver(QStringLiteral("The contact bar's position was refused."));
        }
    }
    if (!glbCommandBar) {
        passOver(QStringLiteral("The contact bar could be neither found nor made."));
        return;
    }
    if (!glbCommandBar->setEnabled(true) || !glbCommandBar->setVisible(true))
        passOver(QStringLiteral("The contact bar could not be shown."));
    // Every control goes, the first each time; one that will not go ends
    // the clearing instead of looping.
    for (int count = glbCommandBar->controlCount(); count > 0; count = glbCommandBar->controlCount()) {
        const ButtonPtr first = glbCommandBar->control(1);
        if (!first || !first->deleteControl() || glbCommandBar->controlCount() >= count) {
            passOver(QStringLiteral("A control of the contact bar could not be removed."));
            break;
        }
    }
    glbOpenButton = glbCommandBar->addControl(msoControlButton);
    if (!glbOpenButton) {
        passOver(QStringLiteral("The contact bar refused the button."));
        return;
    }
    const bool set = glbOpenButton->setCaption(QStringLiteral("Open dossier"))
        && glbOpenButton->setStyle(msoButtonCaption) && glbOpenButton->setTag(QStringLiteral("Archivonbutton3"))
        && glbOpenButton->setOnAction(kOnAction) && glbOpenButton->setVisible(true)
        && glbOpenButton->setEnabled(true)
        && glbOpenButton->setTooltipText(QStringLiteral("Open het bijbehorende dossier"));
    if (!set)
        passOver(QStringLiteral("A property of the Open dossier button was refused."));
}

void clsConnect::glbOpenButton_Click()
{
    const QString notOpened = userText(QStringLiteral("Het dossier van dit contact is niet geopend."));
    // Nothing of this click may end the host.
    try {
        if (!glbContactItem) {
            passOver(QStringLiteral("Open dossier was clicked without a contact."));
            return;
        }
        const Item &contact = *glbContactItem;
        QString values = contact.property(QStringLiteral("FullName"));
        if (!contact.property(QStringLiteral("HomeAddress")).isEmpty()) {
            values += kTab + contact.property(QStringLiteral("HomeAddressStreet")) + kTab
                + contact.property(QStringLiteral("HomeAddressPostalCode")) + kTab
                + contact.property(QStringLiteral("HomeAddressCity"));
        } else if (!contact.property(QStringLiteral("BusinessAddress")).isEmpty()) {
            values += kTab + contact.property(QStringLiteral("BusinessAddressStreet")) + kTab
                + contact.property(QStringLiteral("BusinessAddressPostalCode")) + kTab
                + contact.property(QStringLiteral("BusinessAddressCity"));
        }
        clsArchivonComm::Seams seams;
        // As every caller of the library: the person hears how the main
        // program carried it out, a refusal with its reason.
        DbError sent;
        seams.send = [this, &sent](const QStringList &lines) { return sent = send(lines, true); };
        clsArchivonComm comm(std::move(seams));
        const qint32 result = comm.fncOpenOrCreateDossier(contact.property(QStringLiteral("EntryID")), kContactsType,
                                                          values, QString(), QString(), QString(), QString());
        if (result == ARCHIVONCOMM_E_WAITING) {
            msgBox(userText(kWaitsForQuestion), int(prompt::OkOnly) | int(prompt::Exclamation), QString());
        } else if (result != 0) {
            // A failure before the hand-over is the command's own.
            QString folder;
            (void)temporaryFolder(folder); // only to take the folder out of the program's reason
            showFailure(notOpened + QLatin1Char(' ') + (sent.isError() ? handOverFailure(sent, folder) : userText(kNoCommand)),
                        QStringLiteral("The dossier was not opened: %1 (%2)").arg(comm.lastError()).arg(result));
        }
    } catch (const std::exception &error) {
        showFailure(notOpened + QLatin1Char(' ') + userText(kNoCommand), QString::fromLocal8Bit(error.what()));
    } catch (...) {
        showFailure(notOpened + QLatin1Char(' ') + userText(kNoCommand), QStringLiteral("The dossier could not be opened."));
    }
}

DbError clsConnect::send(const QStringList &lines, bool prmToItsEnd)
{
    if (m_seams.send)
        return m_seams.send(lines, prmToItsEnd);
    CommandSender::Options options;
    options.program = clsArchivonComm::fncMainProgram();
    options.waitForEnding = prmToItsEnd;
    DbError sent;
    QString reason;
    sent.number = CommandSender(options).send(lines, &sent.description, &reason);
    if (sent.number == CommandSender::Refused) {
        // The person hears the program's own reason, in their language; the
        // log keeps the whole of it.
        qCWarning(lcAddin).noquote() << sent.description;
        sent.description = reason;
    }
    return sent;
}

DbError clsConnect::temporaryFolder(QString &prmFolder)
{
    prmFolder.clear();
    if (!m_seams.temporaryFolder.isEmpty()) {
        prmFolder = m_seams.temporaryFolder.endsWith(QLatin1Char('/')) ? m_seams.temporaryFolder
                                                                       : m_seams.temporaryFolder + QLatin1Char('/');
        return {};
    }
    // The copy may be the only one of its text (a document never saved):
    // it waits where a log-out or a reboot leaves it, not in the
    // temporary folder.
    QString folder;
    if (const qint32 why = FileHandling::fncGetWaitingPath(folder); why != 0 || folder.isEmpty())
        return FileHandling::errnoError(why != 0 ? why : ENOENT,
                                        QStringLiteral("The folder for documents waiting to be stored could not be made"));
    prmFolder = folder;
    return {};
}

UserSettingsStore &clsConnect::settingsStore() const
{
    return m_seams.settings ? *m_seams.settings : UserSettingsStore::instance();
}

QString clsConnect::userText(const QString &prmDutch, const QStringList &prmValues) const
{
    bool found = false;
    const QString country = settingsStore().value(QStringLiteral("ArchivonDesk"), QStringLiteral("Settings"),
                                                  QStringLiteral("Country"), &found);
    clsTranslate translate;
    translate.setLanguage(found ? clsTranslate::fncLanguageOf(country.trimmed()) : clsTranslate::Dutch);
    return translatedText(&translate, prmDutch, prmValues);
}

QString clsConnect::handOverFailure(const DbError &prmSent, const QString &prmFolder) const
{
    switch (prmSent.number) {
    case CommandSender::NotReached:
        return userText(QStringLiteral("Archivon kon niet worden gestart. Start Archivon zelf en probeer het opnieuw."));
    case CommandSender::NoAnswer:
        return userText(QStringLiteral("Archivon heeft niet op tijd geantwoord. Kijk in Archivon of het toch is "
                                       "aangekomen voordat u het opnieuw probeert."));
    case CommandSender::Refused:
        if (!prmSent.description.trimmed().isEmpty()) {
            // The program names the copies it was handed by their paths in
            // the private temporary folder; the person knows them by name.
            QString reason = prmSent.description.trimmed();
            if (!prmFolder.isEmpty())
                reason.replace(prmFolder, QString());
            return userText(QStringLiteral("Archivon heeft het geweigerd: $%$"), {reason});
        }
        return userText(QStringLiteral("Archivon heeft de opdracht geweigerd. Probeer het opnieuw; gebeurt dit weer, "
                                       "vraag dan uw beheerder het logboek van Archivon te bekijken."));
    default:
        return userText(kNoCommand);
    }
}

void clsConnect::passOver(const QString &what)
{
    qCWarning(lcAddin).noquote() << what;
    m_errors << what;
}

void clsConnect::showFailure(const QString &prmText, const QString &prmDetail)
{
    passOver(prmDetail);
    msgBox(prmText, int(prompt::OkOnly) | int(prompt::Critical), QString());
}

int clsConnect::msgBox(const QString &text, int style, const QString &title)
{
    if (m_seams.prompts)
        return m_seams.prompts->msgBox(text, style, title);
    qCInfo(lcAddin).noquote() << title << text;
    return ScriptedAnswers::fncUnanswered(style);
}
