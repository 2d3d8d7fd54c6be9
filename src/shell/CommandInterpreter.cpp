#include "CommandInterpreter.h"

#include "ArchivonDocs.h"
#include "DocumentSizeLimit.h"
#include "DossierKey.h"
#include "DossierRecords.h"
#include "FileHandling.h"
#include "ModUserAuth.h"
#include "OutsideFile.h"
#include "OutsideFileRefusal.h"
#include "PromptService.h"
#include "SimpelFunc.h"
#include "WaitingDocuments.h"
#include "clsDocument.h"
#include "clsDossierType.h"
#include "clsTranslate.h"
#include "modKarvelFunctions.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QMap>
#include <QSet>

#include <cerrno>

Q_LOGGING_CATEGORY(lcInterpreter, "archivon.commands.interpreter")

using CommandFile::Reading;

namespace {

const QString kSemicolon = QStringLiteral(";");

// An id as a command gives it: a whole number, blanks around it allowed,
// never below 0.
bool readId(const QString &text, qint32 &id)
{
    return SimpelFunc::isWholeNumber(text.trimmed(), &id) && id >= 0;
}

// Why a command file could not be opened, in Dutch for the
// translation object: the file layer's own reasons are English.
QString fileFailureText(const clsTranslate *prmTranslate, int prmNumber)
{
    switch (prmNumber) {
    case EINVAL:
        return translatedText(prmTranslate, QStringLiteral("het is geen gewoon bestand."));
    case EACCES:
    case EPERM:
        return translatedText(prmTranslate, QStringLiteral("geen toegang."));
    case ELOOP:
        return translatedText(prmTranslate, QStringLiteral("de koppelingen ernaartoe vormen een kring."));
    default:
        return translatedText(prmTranslate, QStringLiteral("het kan niet worden geopend (foutnummer $%$)."),
                              {QString::number(prmNumber)});
    }
}


} // namespace

CommandInterpreter::CommandInterpreter(MainState &prmState, CommandTarget &prmTarget,
                                       const WindowFactories &prmFactories, SharedWindowSet &prmWindows,
                                       PromptService &prmPrompts)
    : m_state(prmState)
    , m_target(prmTarget)
    , m_factories(prmFactories)
    , m_windows(prmWindows)
    , m_prompts(prmPrompts)
{
}

qint32 CommandInterpreter::fncHandleInputString(const QString &prmText)
{
    // A command may open a window that lets further commands in while it
    // waits for a person; each of them is a command of its own.
    const QStringList openFiles = std::exchange(m_openFiles, {});
    m_done.clear();
    // Never inside work of the program's own that holds a unit open: the
    // command would join that unit and be undone with it after its sender
    // heard it was done. The intake waits for such work to end; whatever
    // reaches the interpreter all the same is refused.
    const Outcome outcome = fncMustWait() ? Outcome(busy()) : handle(prmText);
    m_openFiles = openFiles;
    // Its sender hears how it ended before anything is shown.
    const bool heard = outcome
        ? fncTellEnding(InstanceChannel::Ending::failed(outcome->number, outcome->description))
        : fncTellEnding(InstanceChannel::Ending::done(m_done.isEmpty() ? QStringLiteral("carried out") : m_done));
    if (!outcome)
        return 0;
    // The log keeps what the message leaves out: the number and the
    // database's own words.
    const QString detail = outcome->detail.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(outcome->detail);
    if (outcome->quiet) {
        qCInfo(lcInterpreter).noquote() << "The command" << prmText << "was not carried out:" << outcome->description;
    } else if (outcome->own) {
        qCInfo(lcInterpreter).noquote() << "The command" << prmText << "opened nothing:" << outcome->description;
    } else {
        qCWarning(lcInterpreter).noquote() << "The command" << prmText << "failed:" << outcome->description
                                           << outcome->number << detail;
    }
    // A sender that heard the ending tells its own user; a box here would
    // only keep this program's user, and the commands after it, waiting.
    if (outcome->quiet || heard)
        return 0;
    PromptService &prompts = m_prompts;
    if (outcome->own) {
        const QString text = outcome->description;
        fncTellUser([&prompts, text] {
            prompts.msgBox(text, int(prompt::OkOnly) | int(prompt::Exclamation), PromptService::applicationTitle());
        });
    } else {
        const FailureMessage message =
            fncFailureMessage(m_state.glbTranslate.get(), outcome->description, outcome->number);
        fncTellUser([&prompts, message] {
            prompts.msgBox(message.text, int(prompt::OkOnly) | int(prompt::Critical), message.title);
        });
    }
    return 0;
}

bool CommandInterpreter::fncMustWait() const
{
    return m_state.glbConnection.inTransaction();
}

const clsTranslate *CommandInterpreter::fncTranslate() const
{
    return m_state.glbTranslate.get();
}

CommandInterpreter::FailureMessage CommandInterpreter::fncFailureMessage(const clsTranslate *prmTranslate,
                                                                         const QString &prmDescription,
                                                                         qint32 prmNumber)
{
    // The reason as the user reads it; its number is for the log and for
    // the sender, never for the box.
    Q_UNUSED(prmNumber)
    return {translatedText(prmTranslate, QStringLiteral("Opdracht niet uitgevoerd")),
            translatedText(prmTranslate, QStringLiteral("De opdracht is niet uitgevoerd.")) + QStringLiteral("\n")
                + prmDescription};
}

QString CommandInterpreter::userText(const QString &prmDutch, const QStringList &prmParameters) const
{
    return translatedText(m_state.glbTranslate.get(), prmDutch, prmParameters);
}

CommandInterpreter::Failure CommandInterpreter::failureOf(const DbError &error, qint32 otherwise) const
{
    // The database's words are English and technical: the user reads what
    // happened and what to do, the log keeps them.
    QString text;
    if (error.isLockConflict())
        text = userText(QStringLiteral("Een ander programma werkt op dit moment met dezelfde gegevens. "
                                       "Er is niets gewijzigd; probeer het over enkele ogenblikken opnieuw."));
    else if (error.number == ado::adErrDataOverflow)
        text = userText(QStringLiteral("Een waarde in de opdracht is te lang (een kenmerk heeft ten hoogste $%$ tekens). "
                                       "Er is niets gewijzigd; maak de waarde korter."),
                        {QString::number(DossierRecords::kMostKeyCharacters)});
    else
        text = userText(QStringLiteral("De database heeft de opdracht niet uitgevoerd. Er is niets gewijzigd; "
                                       "probeer het later opnieuw."));
    Failure failure{text, error.number ? error.number : otherwise};
    failure.detail = error.description;
    failure.lockConflict = error.isLockConflict();
    return failure;
}

CommandInterpreter::Failure CommandInterpreter::busy() const
{
    return {userText(QStringLiteral("Archivon is bezig met ander werk dat nog niet is afgerond. "
                                    "Probeer het opnieuw zodra dat werk klaar is.")),
            kErrBusy};
}

CommandInterpreter::Outcome CommandInterpreter::handle(const QString &text)
{
    const CommandFile::CommandString split = CommandFile::fncSplitCommandString(text);
    if (!split.valid)
        return {};
    // Everything after a NUL would be lost on the way to a file name or
    // the database, and another file or dossier reached.
    if (text.contains(QChar(u'\0')))
        return Failure{userText(QStringLiteral("De opdracht bevat een NUL-teken.")), kErrBadFile};
    const QString &command = split.command;
    if (command == QLatin1String("opendossier")) {
        const QString type = SimpelFunc::fncGetItem(split.argument, 1, kSemicolon);
        const QString idText = SimpelFunc::fncGetItem(split.argument, 2, kSemicolon);
        qint32 id = 0;
        if (!readId(idText, id))
            return Failure{userText(QStringLiteral("Het dossiernummer \"$%$\" is geen geheel getal."), {idText}), kErrTypeMismatch};
        return opened(m_target.fncOpenDossier(id, type, QString(), QString()));
    } else if (command == QLatin1String("createdossier")) {
        clsDossierType type;
        if (Outcome failed = loadType(split.argument, type))
            return failed;
        if (Outcome refused = mayCreate(type))
            return refused;
        return opened(m_target.fncOpenDossier(0, type.DossierType(), QString(), QString()));
    } else if (command == QLatin1String("searchdossier")) {
        m_target.mnuOpenDossier();
    } else if (command == QLatin1String("openpostboxes")) {
        m_target.openPostboxes();
    } else if (command == QLatin1String("open")) {
        return openCommandFile(split.argument);
    }
    return {};
}

CommandInterpreter::Outcome CommandInterpreter::openCommandFile(const QString &path)
{
    // A name that is not there puts up no message, as "open" has always
    // done; its sender hears that nothing was carried out.
    const auto gone = [&] {
        Failure failure{userText(QStringLiteral("Het opdrachtbestand $%$ is niet gevonden."), {path}), kErrFileNotFound};
        failure.quiet = true;
        return failure;
    };
    if (!FileHandling::fncFileExists(path))
        return gone();
    // Looked at before it is opened: a pipe or a device would never end,
    // and a file of gigabytes is no command file.
    OutsideFile file;
    if (const int why = file.open(path, OutsideFile::Kind::CommandFile, kMostFileBytes)) {
        if (why == ENOENT)
            return gone();
        qCInfo(lcInterpreter).noquote() << "The command file is refused:" << file.errorText();
        if (why == EFBIG)
            return Failure{userText(QStringLiteral("Het opdrachtbestand $%$ is te groot."), {path}), kErrBadFile};
        return Failure{userText(QStringLiteral("$%$ is geen opdrachtbestand: $%$"),
                                {path, fileFailureText(m_state.glbTranslate.get(), why)}),
                       kErrBadFile};
    }
    const QString real = file.realPath();
    if (m_openFiles.contains(real))
        return Failure{userText(QStringLiteral("Het opdrachtbestand $%$ verwijst naar zichzelf."), {path}), kErrTooDeep};
    if (m_openFiles.size() >= kMostNestedFiles)
        return Failure{userText(QStringLiteral("Opdrachtbestanden verwijzen meer dan $%$ niveaus diep naar elkaar."),
                            {QString::number(kMostNestedFiles)}),
                       kErrTooDeep};
    QByteArray content;
    const int read = file.readAll(content);
    // Closed here, whatever comes of the reading.
    file.close();
    if (read == EFBIG)
        return Failure{userText(QStringLiteral("Het opdrachtbestand $%$ is te groot."), {path}), kErrBadFile};
    if (read != 0)
        return Failure{userText(QStringLiteral("Het opdrachtbestand $%$ kan niet worden gelezen (foutnummer $%$)."),
                            {path, QString::number(read)}),
                       kErrBadFile};

    m_openFiles.append(real);
    const Outcome outcome = carryOut(CommandFile::fncReadCommandFile(content));
    m_openFiles.removeLast();
    return outcome;
}

CommandInterpreter::Outcome CommandInterpreter::carryOut(const Reading &reading)
{
    if (reading.failed()) {
        // The reader's words are English: the user reads them in the
        // user's language, the log keeps the reader's.
        const QString line = QString::number(reading.faultLine);
        Failure failure{QString(), kErrTypeMismatch};
        switch (reading.fault) {
        case CommandFile::Fault::TooManyTabs:
            failure = {userText(QStringLiteral("Het opdrachtbestand noemt meer dan $%$ tabbladen. Er is niets aangemaakt of gewijzigd."),
                                {QString::number(CommandFile::kMostTabs)}),
                       kErrOutOfRange};
            break;
        case CommandFile::Fault::TooManyColumns:
            failure = {userText(QStringLiteral("Het opdrachtbestand noemt meer dan $%$ kolommen. Er is niets aangemaakt of gewijzigd."),
                                {QString::number(CommandFile::kMostColumns)}),
                       kErrOutOfRange};
            break;
        case CommandFile::Fault::NulCharacter:
            failure.description = userText(QStringLiteral("Regel $%$ van het opdrachtbestand bevat een NUL-teken."), {line});
            break;
        case CommandFile::Fault::NoValueColumn:
            failure.description = userText(
                QStringLiteral("Regel $%$ van het opdrachtbestand noemt een kolom die een opdracht niet kan zetten; alleen Value1 tot en met Value$%$."),
                {line, QString::number(CommandFile::kValueColumns)});
            break;
        default:
            failure.description =
                userText(QStringLiteral("Regel $%$ van het opdrachtbestand noemt een nummer dat geen geheel getal is."), {line});
            break;
        }
        failure.detail = reading.faultText;
        return failure;
    }

    if (reading.storeDocument) {
        // A file anyone could send names the documents: only plain files
        // by their full paths wait, and the user is later shown each one
        // before anything is stored. One that may not be taken refuses the
        // whole file, so that nothing of it waits.
        const qint64 mostBytes = DocumentSizeLimit::fncMostBytes(m_state.glbConnection);
        // The intake listed them when it took the file: a refused one
        // comes off the list again, unless it waits from before.
        const auto refuse = [this, &reading](Failure failure) -> Outcome {
            QStringList listed;
            for (const QString &document : reading.documents) {
                if (!m_state.glbWaitingFiles.contains(WaitingDocuments::fncCanonical(document)))
                    listed << document;
            }
            if (const DbError failed = WaitingDocuments::fncForget(listed); failed.isError())
                qCWarning(lcInterpreter).noquote() << "Refused documents stay on the list of those that wait:"
                                                   << failed.text();
            // A copy an add-in saved for this hand-over is nobody's now: its
            // sender keeps the document open, or its mail, and hears why.
            // Only a plain file of the user's own goes.
            for (const QString &document : std::as_const(listed)) {
                OutsideFile copy;
                const bool own = WaitingDocuments::fncIsOwnCopy(document)
                    && copy.open(document, OutsideFile::Kind::Document) == 0;
                copy.close();
                if (own)
                    (void)FileHandling::fncDeleteFileIfExists(document); // one that stays is the program's own and harms nobody
            }
            return failure;
        };
        for (const QString &document : reading.documents) {
            // Checked by the name it will wait and be stored under.
            OutsideFile file;
            if (file.open(WaitingDocuments::fncCanonical(document), OutsideFile::Kind::Document) != 0) {
                // The log keeps the file layer's own words.
                qCInfo(lcInterpreter).noquote() << "Not taken:" << file.errorText();
                // The name comes from outside and may hold any bytes: the
                // box and the sender's message show it as the waiting
                // list's boxes do.
                return refuse(Failure{
                    userText(QStringLiteral("Het document $%$ wordt niet aangenomen: $%$"),
                             {WaitingDocuments::fncShownName(document),
                              OutsideFileRefusal::fncReason(m_state.glbTranslate.get(), file)}),
                    kErrPermissionDenied});
            }
            if (file.size() > mostBytes)
                return refuse(Failure{DocumentSizeLimit::fncRefusal(m_state.glbTranslate.get(),
                                                                    WaitingDocuments::fncShownName(document),
                                                                    file.size(), mostBytes),
                                      kErrTooLarge});
        }
        WaitingDocuments::fncAdd(m_state, reading.documents);
        m_done = QStringLiteral("waiting for a dossier");
        // Said in the log, so that who handed them over can see them taken.
        for (const QString &document : reading.documents)
            qCInfo(lcInterpreter).noquote() << "Waiting to be stored:" << document;
    }

    switch (reading.state) {
    case CommandFile::SearchDossier: {
        clsDossierType type;
        if (Outcome failed = loadType(reading.typeKey, type))
            return failed;
        if (Outcome refused = mayOpen(type))
            return refused;
        m_target.fncOpenTypeSearch(type.DossierType(), QString(), true);
        return {};
    }
    case CommandFile::OpenPostboxes:
        m_target.openPostboxes();
        return {};
    case CommandFile::OpenOrCreateDossier:
    case CommandFile::OpenDossier:
    case CommandFile::CreateDossier: {
        // A unit the database gave up to end a deadlock left nothing
        // behind: it runs once more, and a second time it is the
        // conflict it is.
        Outcome outcome = dossierCommand(reading);
        if (outcome && outcome->lockConflict)
            outcome = dossierCommand(reading);
        if (outcome && outcome->lockConflict)
            outcome->description =
                translatedText(m_state.glbTranslate.get(),
                               QStringLiteral("Dit dossier is intussen door een andere gebruiker gewijzigd. "
                                              "Uw wijzigingen zijn niet opgeslagen."));
        return outcome;
    }
    default:
        break;
    }
    if (reading.commandName() == QLatin1String("opendocument")) {
        if (reading.itemId != 0)
            return openDocument(reading.itemId);
        return {};
    }
    if (reading.command.isEmpty())
        return {};
    // The file's command as a command string: "open" with a parameter line
    // reads the file it names.
    return handle(reading.command);
}

CommandInterpreter::Outcome CommandInterpreter::dossierCommand(const Reading &reading)
{
    const DbConnection &connection = m_state.glbConnection;
    clsDossierType type;
    if (Outcome failed = loadType(reading.typeKey, type))
        return failed;

    const bool byInternalId = !reading.internalId.trimmed().isEmpty();
    qint32 internalId = 0;
    if (byInternalId && !readId(reading.internalId, internalId))
        return Failure{userText(QStringLiteral("Het interne nummer \"$%$\" is geen geheel getal."), {reading.internalId}),
                       kErrTypeMismatch};
    const DossierKey::Columns readKey = DossierKey::read(reading.key);
    const bool keyIsNumber = readKey.isNumber();
    const qint32 numericKey = keyIsNumber ? readKey.number.toInt() : 0;

    // Only the cover sheet's values: the keys, the type and the ids of a
    // dossier are never a command's to change. Later lines of the same
    // column win.
    QMap<qint32, QString> columns;
    for (const CommandFile::Column &column : reading.columns) {
        if (column.valueNumber < 1 || column.valueNumber > CommandFile::kValueColumns)
            return Failure{userText(QStringLiteral("De kolom \"$%$\" kan niet door een opdracht worden gezet; alleen Value1 tot en met "
                                              "Value$%$."),
                               {column.name, QString::number(CommandFile::kValueColumns)}),
                           kErrNoSuchColumn};
        columns.insert(column.valueNumber, column.value);
    }

    // Find, create and change the dossier in one unit: a failure part-way
    // leaves the database as it was.
    DbTransaction unit(connection);
    if (!unit.isActive())
        return failureOf(unit.error());

    const DossierRecords records(connection, m_state.glbTranslate.get());
    qint32 refId = 0;
    DbError error;
    if (byInternalId || !reading.key.isEmpty()) {
        const qint32 looked = byInternalId ? records.findById(type.DossierId(), internalId, refId, &error)
                                           : records.findByKey(type.DossierId(), reading.key, refId, nullptr, &error);
        if (looked != 0)
            return failureOf(error, looked);
    }
    bool found = refId != 0;

    const bool creates = reading.state == CommandFile::OpenOrCreateDossier || reading.state == CommandFile::CreateDossier;
    bool created = false;
    if (!found && creates) {
        if (Outcome refused = mayCreate(type))
            return refused;
        // The tabs of the file's tab lines, each in its line's place, or
        // else those the type gives a new dossier.
        QList<clsDossierTab> tabs;
        for (qsizetype i = 0; i < reading.tabs.size(); ++i) {
            clsDossierTab tab;
            tab.setOrder(qint32(i + 1));
            tab.setTabDescription(reading.tabs.at(i).TabDescription);
            tab.setTabType(reading.tabs.at(i).TabType);
            tabs.append(tab);
        }
        if (tabs.isEmpty())
            tabs = records.firstTabs(type);
        const qint32 result = records.create(type, {reading.key, reading.values, reading.displaySettings, true}, &tabs,
                                             DossierRecords::TabOrder::OwnOrder, refId, nullptr, &error);
        if (result == DossierRecords::kDossierExists)
            // Another program made it a moment ago: it is changed instead.
            found = true;
        else if (result != 0)
            return failureOf(error, result);
        created = !found;
    }
    if (found && (!columns.isEmpty() || !reading.tabs.isEmpty())) {
        if (Outcome refused = mayUpdate(type, !columns.isEmpty(), !reading.tabs.isEmpty()))
            return refused;
    }

    if (found) {
        if (const qint32 failed = records.setValues(type.DossierId(), refId, columns, &error)) {
            if (failed != DossierRecords::kDossierExists)
                return failureOf(error, failed);
            // The key the command gives is another dossier's: said by type
            // and key, never by the dossier's internal number.
            Failure taken{userText(QStringLiteral("Er bestaat al een dossier van het type $%$ met het kenmerk $%$. "
                                                  "De gegevens zijn niet opgeslagen."),
                                   {type.DossierType(), columns.value(type.ExternalId(), reading.key).trimmed()}),
                          failed};
            taken.detail = error.description;
            return taken;
        }
    }
    if (found && !reading.tabs.isEmpty()) {
        QList<clsDossierTab> given;
        for (const CommandFile::Tab &line : reading.tabs) {
            clsDossierTab tab;
            tab.setTabDescription(line.TabDescription);
            tab.setTabType(line.TabType);
            given.append(tab);
        }
        if (const qint32 failed = records.addMissingTabs(refId, type.DossierType(), given, &error))
            return failureOf(error, failed);
    }
    if (!unit.commit())
        return Failure{userText(QStringLiteral("Het dossier kon niet worden opgeslagen.")), ado::adErrEngine};

    switch (reading.state) {
    case CommandFile::OpenOrCreateDossier:
        return opened(m_target.fncOpenDossier(refId, type.DossierType(), reading.tabToOpen, reading.status));
    case CommandFile::OpenDossier:
        if (found) {
            return opened(m_target.fncOpenDossier(refId, type.DossierType(), reading.tabToOpen, reading.status));
        } else if (byInternalId) {
            // A shortcut whose dossier is gone.
            return Failure{userText(QStringLiteral("Dossier $%$ van het type $%$ bestaat niet."),
                                {QString::number(internalId), type.DossierType()}),
                           kErrNotFound};
        } else if (reading.key.isEmpty()) {
            // An empty new dossier window of the type.
            if (Outcome refused = mayCreate(type))
                return refused;
            return opened(m_target.fncOpenDossier(0, type.DossierType(), reading.tabToOpen, reading.status));
        } else if (keyIsNumber && numericKey > 0) {
            // Senders that hand the internal id as the key.
            return opened(m_target.fncOpenDossier(numericKey, type.DossierType(), reading.tabToOpen, reading.status));
        } else {
            return Failure{userText(QStringLiteral("Dossier $%$ van het type $%$ bestaat niet."), {reading.key, type.DossierType()}),
                           kErrNotFound};
        }
        break;
    default:
        m_done = created ? QStringLiteral("made") : QStringLiteral("updated");
        break;
    }
    return {};
}

CommandInterpreter::Outcome CommandInterpreter::opened(qint32 prmResult)
{
    if (prmResult < 0) {
        const QString why = m_target.fncWhyNotOpened();
        Failure failure{why.isEmpty() ? userText(QStringLiteral("Het dossier is niet geopend.")) : why, kErrNotFound};
        failure.own = true;
        return failure;
    }
    m_done = prmResult == 1 ? QStringLiteral("brought forward") : QStringLiteral("opened");
    return {};
}

CommandInterpreter::Outcome CommandInterpreter::openDocument(qint32 docId)
{
    const DbConnection &connection = m_state.glbConnection;
    if (!ModUserAuth::fncHasRight(m_state.glbUserAuth.get(), QStringLiteral("ReadDossiers")))
        return Failure{userText(QStringLiteral("U mag de documenten van dossiers niet lezen.")), kErrPermissionDenied};

    // The tree of a tab names its documents by their stable id.
    clsDocument document;
    document.setDbConnection(connection);
    document.setDocId(docId);
    const qint32 selected = document.SelectDocument();
    if (selected == 1)
        return Failure{userText(QStringLiteral("Document $%$ is niet gevonden."), {QString::number(docId)}), kErrNotFound};
    if (selected != 0)
        return Failure{userText(QStringLiteral("Document $%$ kan niet worden gelezen."), {QString::number(docId)}), selected};
    document.ReadRecord();
    if (document.Eof())
        return Failure{userText(QStringLiteral("Document $%$ is niet gevonden."), {QString::number(docId)}), kErrNotFound};
    if (fncIsExecutableType(document.DocType())) {
        document.CloseObject();
        return Failure{userText(QStringLiteral("Document $%$ is van het type $%$, dat niet vanuit een opdracht wordt geopend."),
                            {QString::number(docId), document.DocType()}),
                       kErrPermissionDenied};
    }
    // A file that cannot be named or is not there is the command's
    // failure, told to its sender before any message: the viewer would
    // only say so itself, after the sender was told it was done.
    DbError why;
    const QString fileName = ArchivonDocs::fncBuildDocumentFileName(document.DocId(), document.DocType(),
                                                                    document.Folder(), connection,
                                                                    document.DocumentPath(), &why);
    if (fileName.isEmpty()) {
        document.CloseObject();
        return Failure{why.isError() ? why.description
                                     : userText(QStringLiteral("Het bestand van document $%$ kan niet worden bepaald."),
                                                {QString::number(docId)}),
                       kErrFileNotFound};
    }
    if (!QFileInfo(fileName).isFile()) {
        const QString description = document.Description();
        document.CloseObject();
        return Failure{userText(QStringLiteral("Het bestand van document \"$%$\" is niet gevonden."), {description}),
                       kErrFileNotFound};
    }
    if (!m_factories.viewer) {
        document.CloseObject();
        fncNotBuiltYet(m_prompts, m_state.glbTranslate.get(), QStringLiteral("Het tonen van een document"));
        return {};
    }
    // Each document of a command gets a window of its own. An earlier one
    // stays open until the user closes it; those already gone are let go.
    if (m_windows.glbViewer)
        m_windows.glbEarlierViewers.push_back(std::move(m_windows.glbViewer));
    std::erase_if(m_windows.glbEarlierViewers,
                  [](const std::unique_ptr<ViewerWindow> &viewer) { return !viewer || !viewer->isOpen(); });
    std::unique_ptr<ViewerWindow> viewer = m_factories.viewer();
    if (viewer) {
        viewer->setAllowMultipleDocScroll(false);
        viewer->setContext({.connection = connection, .translate = m_state.glbTranslate.get()});
        viewer->ShowItem(fileName, document.DocType(), document.Description(), 0, true, false, true, QString());
        if (document.DocType().toLower() == QLatin1String("tif"))
            viewer->showWindow();
        m_windows.glbViewer = std::move(viewer);
    }
    document.CloseObject();
    return {};
}

bool CommandInterpreter::fncIsExecutableType(const QString &prmDocType)
{
    static const QSet<QString> kPrograms{
        // Windows programs, installers, scripts and shortcuts.
        QStringLiteral("exe"), QStringLiteral("com"), QStringLiteral("bat"), QStringLiteral("cmd"),
        QStringLiteral("msi"), QStringLiteral("msp"), QStringLiteral("scr"), QStringLiteral("pif"),
        QStringLiteral("cpl"), QStringLiteral("vbs"), QStringLiteral("vbe"), QStringLiteral("js"),
        QStringLiteral("jse"), QStringLiteral("wsf"), QStringLiteral("wsh"), QStringLiteral("ps1"),
        QStringLiteral("psm1"), QStringLiteral("hta"), QStringLiteral("lnk"), QStringLiteral("reg"),
        QStringLiteral("url"), QStringLiteral("jar"), QStringLiteral("dll"),
        // Programs, scripts, launchers and packages of the desktop here.
        QStringLiteral("sh"), QStringLiteral("bash"), QStringLiteral("csh"), QStringLiteral("ksh"),
        QStringLiteral("zsh"), QStringLiteral("fish"), QStringLiteral("desktop"), QStringLiteral("run"),
        QStringLiteral("bin"), QStringLiteral("appimage"), QStringLiteral("elf"), QStringLiteral("out"),
        QStringLiteral("so"), QStringLiteral("py"), QStringLiteral("pyc"), QStringLiteral("pyw"),
        QStringLiteral("pl"), QStringLiteral("rb"), QStringLiteral("php"), QStringLiteral("deb"),
        QStringLiteral("rpm"), QStringLiteral("flatpakref"), QStringLiteral("snap")};
    QString type = prmDocType.trimmed().toLower();
    while (type.startsWith(QLatin1Char('.')))
        type.remove(0, 1);
    return kPrograms.contains(type);
}

CommandInterpreter::Outcome CommandInterpreter::loadType(const QString &typeKey, clsDossierType &type) const
{
    type.setDbConnection(m_state.glbConnection);
    const qint32 result = typeKey.isEmpty() ? 0 : type.GetType(typeKey);
    if (result == clsDossierType::kDatabaseError)
        return failureOf(type.lastError());
    if (result != 0 || type.DossierId() == 0)
        return Failure{userText(QStringLiteral("Het dossiertype \"$%$\" bestaat niet."), {typeKey}), kErrNotFound};
    return {};
}

bool CommandInterpreter::userInList(const QString &list) const
{
    if (!ModUserAuth::fncRightsInUse(m_state.glbUserAuth.get()))
        return true;
    QString groups;
    const QString user = modKarvelFunctions::fncGetUserAndGroups(groups, m_state.glbConnection);
    return SimpelFunc::fncUserInList(user, groups, list);
}

CommandInterpreter::Outcome CommandInterpreter::mayCreate(const clsDossierType &type) const
{
    if (ModUserAuth::fncHasRight(m_state.glbUserAuth.get(), QStringLiteral("CreateDossiers"))
        && userInList(type.Create()))
        return {};
    return Failure{userText(QStringLiteral("U mag geen dossiers van het type $%$ aanmaken."), {type.DossierType()}),
                   kErrPermissionDenied};
}

CommandInterpreter::Outcome CommandInterpreter::mayOpen(const clsDossierType &type) const
{
    if (userInList(type.OpenDossier()))
        return {};
    return Failure{userText(QStringLiteral("U mag geen dossiers van het type $%$ openen."), {type.DossierType()}),
                   kErrPermissionDenied};
}

CommandInterpreter::Outcome CommandInterpreter::mayUpdate(const clsDossierType &type, bool columns, bool tabs) const
{
    const clsUserAuth *auth = m_state.glbUserAuth.get();
    if (userInList(type.OpenDossier())
        && (!columns || ModUserAuth::fncHasRight(auth, QStringLiteral("UpdateVoorblad")))
        && (!tabs || ModUserAuth::fncHasRight(auth, QStringLiteral("CreateTabs"))))
        return {};
    return Failure{userText(QStringLiteral("U mag geen dossiers van het type $%$ wijzigen."), {type.DossierType()}),
                   kErrPermissionDenied};
}
