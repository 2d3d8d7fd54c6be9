#include "DossierHub.h"

#include "Cabinets.h"
#include "General.h"
#include "ModUserAuth.h"
#include "PromptService.h"
#include "SimpelFunc.h"
#include "UserSettingsStore.h"
#include "WaitingDocuments.h"
#include "clsTranslate.h"
#include "modData.h"

#include <QLoggingCategory>
#include <QScopedValueRollback>

#include <algorithm>
#include <cmath>
#include <limits>

Q_LOGGING_CATEGORY(lcHub, "archivon.hub")

namespace {

const QString kSettingsApplication = QStringLiteral("ArchivonDesk");
const QString kSettings = QStringLiteral("Settings");
const QString kMru = QStringLiteral("MRU");
const QString kCopyList = QStringLiteral("DTCList");
const QChar kTab = QLatin1Char('\t');

enum Policy : qint32 { Ask = 0, AlwaysAgain = 1, NeverAgain = 2 };

// A stored count or policy: the number its leading digits make, rounded.
qint32 storedNumber(const QString &prmText)
{
    const double value = std::nearbyint(SimpelFunc::fncVal(prmText));
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        return 0;
    return qint32(value);
}

// The busy pointer for as long as the object lives.
class BusyPointer {
public:
    explicit BusyPointer(const std::function<void(bool)> &prmSeam)
        : m_seam(prmSeam)
    {
        if (m_seam)
            m_seam(true);
    }
    ~BusyPointer()
    {
        if (m_seam)
            m_seam(false);
    }
    BusyPointer(const BusyPointer &) = delete;
    BusyPointer &operator=(const BusyPointer &) = delete;

private:
    const std::function<void(bool)> &m_seam;
};

} // namespace

DossierHub::DossierHub(MainState &prmState, const Cabinets &prmCabinets, PromptService &prmPrompts, Seams prmSeams)
    : m_state(prmState)
    , m_cabinets(prmCabinets)
    , m_prompts(&prmPrompts)
    , m_seams(std::move(prmSeams))
{
}

DossierHub::~DossierHub()
{
    // A control let go of here must not report to a hub that is going.
    for (auto &[index, control] : m_controls)
        control->setEvents(nullptr, index);
}

qint32 DossierHub::fncKeyToId(const QString &prmKey)
{
    const qint32 id = storedNumber(prmKey);
    return id > 0 ? id : 0;
}

QList<qint32> DossierHub::glbOpenDossiers() const
{
    QList<qint32> indices;
    for (const auto &entry : m_controls)
        indices.append(entry.first);
    return indices;
}

DossierControl *DossierHub::ctrlDossierForm(qint32 prmIndex) const
{
    const auto found = m_controls.find(prmIndex);
    return found == m_controls.end() ? nullptr : found->second.get();
}

// ------------------------------------------------------------ opening

DossierHub::OwnType DossierHub::fncDossierOwnType(qint32 prmId, const QString &prmType) const
{
    // The TypeId of the type named: the cabinet's, else the database's
    // (a type without a cabinet).
    qint32 typeId = fncGetTypeId(prmType);
    if (typeId == 0) {
        const RecordsetPtr type = modData::fncOpenRecordset(
            QStringLiteral("Select TypeId from tblDossierTypes where DossierType = ?"), ado::adCmdText,
            m_state.glbConnection, {prmType});
        if (!type || !type->isOpen())
            return OwnType::Unknown;
        typeId = type->Eof() ? 0 : type->Fields(0).Value().toInt();
    }
    // Every row that carries the id counts: the dossier window reads it by
    // the id alone.
    const RecordsetPtr rows =
        modData::fncOpenRecordset(QStringLiteral("Select DossierType from tblDossierReference where RefId = ?"),
                                  ado::adCmdText, m_state.glbConnection, {prmId});
    if (!rows || !rows->isOpen()) {
        qCWarning(lcHub).noquote() << "The type of dossier" << prmId << "could not be read:"
                                   << (rows ? rows->lastError().text() : QString());
        return OwnType::Unknown;
    }
    if (rows->Eof())
        return OwnType::NoDossier;
    for (; !rows->Eof(); rows->MoveNext()) {
        // A deleted dossier carries its type negated and so is of none.
        const QVariant own = rows->Fields(0).Value();
        if (typeId == 0 || own.isNull() || own.toInt() != typeId)
            return OwnType::Other;
    }
    return OwnType::Named;
}

bool DossierHub::fncMayOpenDossier(qint32 prmId, const QString &prmType) const
{
    const clsUserAuth *auth = m_state.glbUserAuth.get();
    const bool rightsInUse = ModUserAuth::fncRightsInUse(auth);
    // A new dossier is made by the window as soon as it opens: that is
    // creating, as the menu's "Nieuw" and the search window's New button
    // allow it; any other is opening, as the cabinets allow it.
    const bool creating = prmId <= 0;
    const DossierTypeEntry *entry = m_cabinets.fncFindType(prmType);
    const QString description = entry ? entry->DossierDescription : prmType;

    // An existing dossier is judged by its own type, read with it: a road
    // that names a type the user may open and the id of a dossier of
    // another type opens nothing.
    if (!creating) {
        const OwnType own = fncDossierOwnType(prmId, prmType);
        if (own == OwnType::Other) {
            qCInfo(lcHub).noquote() << "Refused to open dossier" << prmId << "as one of type" << prmType
                                    << "which it is not";
            return fncRefuse(QStringLiteral("Dossier $%$ is geen dossier van het type $%$."),
                             {QString::number(prmId), description});
        }
        // A window on a dossier that is not there would show an empty
        // cover sheet, and the recent list would offer it again.
        if (own == OwnType::NoDossier) {
            qCInfo(lcHub).noquote() << "Refused to open dossier" << prmId << "of type" << prmType
                                    << "which does not exist";
            return fncRefuse(QStringLiteral("Dossier $%$ van het type $%$ bestaat niet."),
                             {QString::number(prmId), description});
        }
        // While rights are in use, a dossier whose type cannot be read is
        // not opened.
        if (own == OwnType::Unknown && rightsInUse)
            return fncRefuse(QStringLiteral("U heeft geen rechten om dossiers van het type $%$ te openen."),
                             {description});
    }
    if (!rightsInUse)
        return true;
    bool allowed = false;
    if (entry) {
        const Cabinets::Access access = Cabinets::fncAccess(*entry, true, m_cabinets.user(), m_cabinets.groups());
        allowed = creating ? ModUserAuth::fncHasRight(auth, QStringLiteral("CreateDossiers")) && access.canCreate
                           : ModUserAuth::fncHasRight(auth, QStringLiteral("ReadDossiers")) && access.enabled;
    }
    if (allowed)
        return true;
    // A type without a cabinet has no lists to grant anything.
    qCInfo(lcHub).noquote() << "Refused to" << (creating ? "create" : "open") << "a dossier of type" << prmType;
    return fncRefuse(creating ? QStringLiteral("U heeft geen rechten om dossiers van het type $%$ aan te maken.")
                              : QStringLiteral("U heeft geen rechten om dossiers van het type $%$ te openen."),
                     {description});
}

bool DossierHub::fncRefuse(const QString &prmText, const QStringList &prmValues) const
{
    m_whyNotOpened = translatedText(m_state.glbTranslate.get(), prmText, prmValues);
    if (!m_quietRefusals)
        m_prompts->msgBox(m_whyNotOpened, int(prompt::OkOnly) | int(prompt::Exclamation),
                          PromptService::applicationTitle());
    return false;
}

qint32 DossierHub::fncOpenDossier(qint32 prmId, const QString &prmType, const QString &prmTabToOpen,
                                  const QString &prmStatus)
{
    const BusyPointer busy(m_seams.busyPointer);
    m_whyNotOpened.clear();
    if (!fncMayOpenDossier(prmId, prmType))
        return kNotOpened;

    qint32 policy = storedNumber(
        General::fncGetSetting(kSettingsApplication, kSettings, QStringLiteral("OpenDoubles"), QStringLiteral("2"),
                               m_state.glbConnection)
            .toString());

    bool openAgain = true;
    qint32 remembered = 0;
    if (policy != AlwaysAgain) {
        PromptService &prompts = *m_prompts;
        const int style = int(prompt::YesNo) | int(prompt::Question);
        const QString title = translatedText(m_state.glbTranslate.get(), QStringLiteral("Bevestigen openen dossier"));
        // The questions may let events through; walk a copy.
        for (const qint32 index : glbOpenDossiers()) {
            const DossierControl *control = ctrlDossierForm(index);
            if (!control || prmId == 0 || control->longId() != prmId)
                continue;
            remembered = index;
            if (policy == Ask) {
                if (prompts.msgBox(
                        translatedText(
                            m_state.glbTranslate.get(),
                            QStringLiteral("Dit dossier is al geopend. Wilt u dit dossier toch nogmaals openen?")),
                        style, title)
                    == prompt::Yes) {
                    openAgain = true;
                    if (prompts.msgBox(
                            translatedText(m_state.glbTranslate.get(),
                                           QStringLiteral("Wilt u altijd alle dossiers toch nogmaals openen?")),
                            style, title)
                        == prompt::Yes)
                        policy = AlwaysAgain;
                } else {
                    openAgain = false;
                    if (prompts.msgBox(translatedText(m_state.glbTranslate.get(),
                                                      QStringLiteral("Wilt u nooit een dossiers nogmaals openen?")),
                                       style, title)
                        == prompt::Yes)
                        policy = NeverAgain;
                }
                // An answer that cannot be kept (fncSaveSetting logs it)
                // is asked for again next time.
                (void)General::fncSaveSetting(kSettingsApplication, kSettings, QStringLiteral("OpenDoubles"),
                                              QString::number(policy), m_state.glbConnection);
            } else if (policy == NeverAgain) {
                openAgain = false;
            }
        }
    }

    if (!openAgain) {
        // The window may have closed while the question was asked.
        if (DossierControl *control = ctrlDossierForm(remembered))
            control->SetFocus();
        return 1;
    }

    const qint32 index = ++m_state.glbDossierFormCount;
    std::unique_ptr<DossierControl> made = m_seams.makeControl ? m_seams.makeControl(index) : nullptr;
    if (!made) {
        // Nothing was loaded, so nothing may keep the program from closing.
        qCWarning(lcHub).noquote() << "No dossier control could be made for dossier" << prmId << "of type" << prmType;
        m_whyNotOpened = QStringLiteral("No dossier window could be made.");
        return kNotOpened;
    }
    DossierControl *control = made.get();
    m_controls.emplace(index, std::move(made));
    control->setEvents(this, index);

    control->setContext({.connection = m_state.glbConnection,
                         .translate = m_state.glbTranslate.get(),
                         .userAuth = m_state.glbUserAuth.get()});
    control->setExServerActive(m_state.glbExServerActive);
    control->setLongId(prmId);
    control->setDossierType(prmType);
    control->setExternalDossierId(fncGetExternalDossierId(prmId, fncGetTypeId(prmType)));
    control->setAllowCopyToLocal(m_state.glbDbMode == 2);
    control->setWorkLocal(m_state.glbDbMode == 1);
    if (!prmStatus.isEmpty())
        control->setDossierStatus(prmStatus);

    if (control->OpenDossier(prmTabToOpen) != 0) {
        // A control without a window can never report its closing: its
        // entry would keep the program from ever being closed.
        qCWarning(lcHub).noquote() << "Dossier" << prmId << "of type" << prmType << "could not be opened.";
        unloadControl(index);
        m_whyNotOpened = QStringLiteral("The dossier window could not be opened.");
        return kNotOpened;
    }
    // The window may have closed itself while it opened.
    if (ctrlDossierForm(index) != control)
        return 0;
    control->Show();
    if (prmId > 0 && ctrlDossierForm(index) == control) {
        fncAddToMRU(QString::number(prmId), prmType, control->Description());
        fncFillMRU();
    }
    return 0;
}

qint32 DossierHub::fncGetExternalDossierId(qint32 prmRefId, qint32 prmTypeId) const
{
    const RecordsetPtr set = modData::fncOpenRecordset(
        QStringLiteral("Select DossierId,Value1,Value2,Value3,Value4,Value5 from tblDossierReference "
                       "where DossierType = ? and RefId = ?"),
        1, m_state.glbConnection, {prmTypeId, prmRefId});
    if (!set || !set->isOpen()) {
        qCWarning(lcHub).noquote() << "The outside number of dossier" << prmRefId << "could not be read:"
                                   << (set ? set->lastError().text() : QString());
        return 0;
    }
    qint32 result = 0;
    if (!set->Eof()) {
        const QVariant dossierId = set->Fields(0).Value();
        if (!dossierId.isNull())
            result = storedNumber(dossierId.toString());
        for (int column = 0; result == 0 && column < set->fieldCount(); ++column) {
            Field field = set->Fields(column);
            if (!field.Name().startsWith(QLatin1String("Value")))
                continue;
            const QVariant value = field.Value();
            bool numeric = false;
            const double number = value.isNull() ? 0 : value.toString().trimmed().toDouble(&numeric);
            if (!numeric)
                continue;
            const double rounded = std::nearbyint(number);
            if (rounded >= std::numeric_limits<qint32>::min() && rounded <= std::numeric_limits<qint32>::max())
                result = qint32(rounded);
            break;
        }
    }
    set->Close();
    return result;
}

qint32 DossierHub::fncGetTypeId(const QString &prmType) const
{
    const DossierTypeEntry *entry = m_cabinets.fncFindType(prmType);
    return entry ? entry->TypeId : 0;
}

bool DossierHub::fncCloseAll()
{
    // Each window closes through its own unload, which reports back here;
    // the questions it asks may let events through, so walk a copy.
    for (const qint32 index : glbOpenDossiers()) {
        if (DossierControl *control = ctrlDossierForm(index))
            control->Hide();
    }
    return m_controls.empty();
}

void DossierHub::unloadControl(qint32 prmIndex)
{
    const auto found = m_controls.find(prmIndex);
    if (found == m_controls.end())
        return;
    std::unique_ptr<DossierControl> control = std::move(found->second);
    m_controls.erase(found);
    control->setEvents(nullptr, prmIndex);
}

qint32 DossierHub::fncOpenDossierByKey(const QString &prmKey, const QString &prmType, const QString &prmTabToOpen)
{
    const qint32 id = fncKeyToId(prmKey);
    if (id == 0) {
        // A key that names no dossier would make a new, empty one.
        qCInfo(lcHub).noquote() << "No dossier to open for key" << prmKey << "of type" << prmType;
        return 0;
    }
    return fncOpenDossier(id, prmType, prmTabToOpen, QString());
}

// ------------------------------------------------------------ events

void DossierHub::EvOpenDossier(qint32 prmIndex, qint32 Id, qint32 DossierId, const QString &DossierType)
{
    Q_UNUSED(prmIndex)
    Q_UNUSED(Id)
    fncOpenDossier(DossierId, DossierType, QString(), QString());
}

void DossierHub::EvfncGotFocus(qint32 prmIndex, qint32 Id, qint32 DossierId, const QString &DossierType,
                               const QString &DossierDescription)
{
    Q_UNUSED(Id)
    Q_UNUSED(DossierId)
    Q_UNUSED(DossierType)
    if (!m_state.glbDocumentsWaiting || m_state.glbWaitingFiles.isEmpty() || m_offering || m_sessionEnding)
        return;
    // A window that was told to pick a tab is asked again once it shows a
    // tab of documents, not at every focus while it shows its cover sheet.
    if (prmIndex == m_waitsForTab) {
        const DossierControl *control = ctrlDossierForm(prmIndex);
        if (control && !control->ShowsDocumentTab())
            return;
    }
    // The documents offered are those waiting now, but for those this very
    // dossier did not store; documents handed over while the question is
    // open wait for the next offer.
    m_notStoredBy.removeIf([this](const auto &entry) { return !m_state.glbWaitingFiles.contains(entry.key()); });
    QStringList offered;
    for (const QString &file : std::as_const(m_state.glbWaitingFiles)) {
        if (m_notStoredBy.value(file) != prmIndex)
            offered << file;
    }
    if (offered.isEmpty())
        return;
    const QScopedValueRollback<bool> offering(m_offering, true);
    PromptService &prompts = *m_prompts;
    const int style = int(prompt::YesNo) | int(prompt::Question);
    const QString title = translatedText(m_state.glbTranslate.get(), QStringLiteral("Bevestigen opslaan documenten"));
    // The files came from a command file anyone could have written: the
    // user sees each one, by its full path and size, before it is stored.
    const int answer =
        prompts.msgBox(translatedText(m_state.glbTranslate.get(),
                                      QStringLiteral("Wilt u de op te bergen documenten in dossier $%$ opslaan?"),
                                      {DossierDescription})
                           + QStringLiteral("\n\n") + WaitingDocuments::fncListWithSizes(offered),
                       style, title);
    if (answer == prompt::Yes) {
        // The window may have closed while the question was open.
        DossierControl *control = ctrlDossierForm(prmIndex);
        m_state.glbWaitingRename = true;
        QStringList notStored;
        const qint32 stored =
            control ? control->fncStoreDocuments(offered, m_state.glbWaitingDescription, m_state.glbWaitingRename,
                                                 notStored)
                    : -1;
        m_state.glbWaitingRename = false;
        if (stored == DossierWindow::kNoDocumentTab) {
            // The window asked the user to pick a tab and took nothing.
            m_waitsForTab = prmIndex;
            return;
        }
        if (stored == -1) {
            // No window took them: they wait for the next dossier.
            qCWarning(lcHub) << "The waiting documents could not be handed to dossier control" << prmIndex;
            return;
        }
        // Handed to the store, which said what it could not store and why.
        // What it stored waits no more, so that none is stored twice; what
        // it did not store keeps waiting for the next dossier, and the
        // person hears which.
        m_waitsForTab = 0;
        QStringList done = offered;
        for (const QString &file : std::as_const(notStored))
            done.removeAll(file);
        WaitingDocuments::fncRelease(m_state, done);
        QStringList keep;
        for (const QString &file : offered) {
            m_notStoredBy.remove(file);
            if (notStored.contains(file)) {
                keep << file;
                m_notStoredBy.insert(file, prmIndex);
            }
        }
        if (!keep.isEmpty()) {
            qCWarning(lcHub).noquote() << "Not stored, still waiting:" << keep.join(QStringLiteral(", "));
            prompts.msgBox(translatedText(m_state.glbTranslate.get(),
                                          QStringLiteral("Deze documenten zijn niet opgeslagen en wachten op een "
                                                         "volgend dossier:"))
                               + QStringLiteral("\n\n") + WaitingDocuments::fncShownNames(keep),
                           int(prompt::OkOnly) | int(prompt::Exclamation), PromptService::applicationTitle());
        }
        return;
    }
    if (answer != prompt::No) {
        // The question was not answered: nothing is handed over or lost.
        qCWarning(lcHub) << "The question about the waiting documents got no answer; they keep waiting.";
        return;
    }
    // A copy in the program's own folders may be the only copy of its text
    // (a document an add-in handed over before it was ever saved): the
    // question names those and says that No deletes them.
    const clsTranslate *translate = m_state.glbTranslate.get();
    QString another = translatedText(translate, QStringLiteral("Wilt u de op te bergen documenten in een ander dossier "
                                                               "opslaan?"));
    QStringList own;
    for (const QString &file : std::as_const(offered)) {
        if (WaitingDocuments::fncIsOwnCopy(file))
            own << file;
    }
    if (!own.isEmpty()) {
        another += QStringLiteral("\n\n")
            + translatedText(translate, QStringLiteral("Van deze documenten heeft alleen Archivon nog een kopie:"))
            + QLatin1Char('\n') + WaitingDocuments::fncShownNames(own) + QStringLiteral("\n\n")
            + translatedText(translate, QStringLiteral("Ja: de documenten blijven wachten tot u een ander dossier "
                                                       "kiest."))
            + QLatin1Char('\n')
            + translatedText(translate,
                             own.size() == offered.size()
                                 ? QStringLiteral("Nee: deze kopieën worden verwijderd en zijn daarna nergens meer te "
                                                  "vinden.")
                                 : QStringLiteral("Nee: deze kopieën worden verwijderd en zijn daarna nergens meer te "
                                                  "vinden; de andere documenten blijven waar ze staan en worden niet "
                                                  "meer aangeboden."));
    }
    if (prompts.msgBox(another, style, title) == prompt::No) {
        m_waitsForTab = 0;
        WaitingDocuments::fncDiscard(m_state, offered);
        return;
    }
    // They wait for another dossier, as the person was told: this one does
    // not ask again at its next focus, which would come at once and leave
    // no way out but storing them here or throwing them away.
    for (const QString &file : std::as_const(offered))
        m_notStoredBy.insert(file, prmIndex);
}

void DossierHub::EvUnload(qint32 prmIndex, qint32 Id)
{
    Q_UNUSED(Id)
    if (prmIndex == m_waitsForTab)
        m_waitsForTab = 0;
    m_notStoredBy.removeIf([prmIndex](const auto &entry) { return entry.value() == prmIndex; });
    unloadControl(prmIndex);
}

void DossierHub::EvMarkDossierForCopy(qint32 prmIndex, qint32 Id, qint32 DossierId, const QString &DossierType,
                                      const QString &DossierDescription)
{
    Q_UNUSED(prmIndex)
    clsDossierToCopy dossier;
    dossier.Id = Id;
    dossier.DossierId = DossierId;
    dossier.DossierType = DossierType;
    dossier.DossierDescription = DossierDescription;
    fncMarkForCopy(dossier);
}

void DossierHub::fncMarkForCopy(const clsDossierToCopy &prmDossier)
{
    for (const clsDossierToCopy &listed : std::as_const(m_glbDossiersToCopy)) {
        if (listed.Id == prmDossier.Id)
            return;
    }
    m_glbDossiersToCopy.append(prmDossier);
    // Kept at once: a mark must outlast a session that ends without its
    // shut-down.
    fncSaveCopyList();
}

void DossierHub::glbSearchForm_RecordSelected(const QString &prmId, const QString &prmType)
{
    fncOpenDossierByKey(prmId, prmType, QString());
}

void DossierHub::glbSearchForm_NewRequest(const QString &prmType)
{
    fncOpenDossier(0, prmType, QString(), QString());
}

void DossierHub::glbSearchForm_MarkForCopy(const QString &prmId, const QString &prmType)
{
    const qint32 id = fncKeyToId(prmId);
    if (id == 0)
        return;
    clsDossierToCopy dossier;
    dossier.Id = id;
    dossier.DossierId = id;
    dossier.DossierType = prmType;
    fncMarkForCopy(dossier);
}

void DossierHub::glbSearchFiles_OpenDossier(const QString &prmKey, const QString &prmType, const QString &prmTabName)
{
    fncOpenDossierByKey(prmKey, prmType, prmTabName);
}

void DossierHub::glbWorkLoad_EvOpenDossier(const QString &prmKey, const QString &prmType, const QString &prmTab)
{
    fncOpenDossierByKey(prmKey, prmType, prmTab);
}

void DossierHub::glbDistributionContainer_EvOpenDossier(const QString &prmKey, const QString &prmType)
{
    fncOpenDossierByKey(prmKey, prmType, QString());
}

void DossierHub::glbOpenFromWindow_OpenDossier(const QString &prmType, const QString &prmSearchFor)
{
    if (m_seams.typeSearch)
        m_seams.typeSearch(prmType, prmSearchFor, false);
}

// ------------------------------------------------ recently used dossiers

QString DossierHub::mruValue(const QString &prmKey) const
{
    return General::fncGetSetting(kSettingsApplication, kMru, prmKey, QString(), m_state.glbConnection).toString();
}

bool DossierHub::saveMruValue(const QString &prmKey, const QString &prmValue) const
{
    return General::fncSaveSetting(kSettingsApplication, kMru, prmKey, prmValue, m_state.glbConnection) == 0;
}

void DossierHub::fncAddToMRU(const QString &prmId, const QString &prmType, const QString &prmDescription)
{
    const QString index = QStringLiteral("Index");
    qint32 used = storedNumber(mruValue(QStringLiteral("NumberOfUsed")));
    bool found = false;
    for (qint32 j = 1; j <= used; ++j) {
        const QString entry = mruValue(index + QString::number(j));
        if (found) {
            if (!saveMruValue(index + QString::number(j - 1), entry))
                return;
            continue;
        }
        if (entry.section(kTab, 0, 0) == prmId && entry.section(kTab, 1, 1) == prmType) {
            found = true;
            if (!UserSettingsStore::instance().remove(kSettingsApplication, kMru, index + QString::number(j)))
                return;
        }
    }
    if (found)
        --used;
    for (qint32 k = used; k >= 1; --k) {
        if (k >= kMruEntries) {
            --used;
            continue;
        }
        if (!saveMruValue(index + QString::number(k + 1), mruValue(index + QString::number(k))))
            return;
    }
    if (!saveMruValue(index + QLatin1Char('1'), prmId + kTab + prmType + kTab + prmDescription))
        return;
    saveMruValue(QStringLiteral("NumberOfUsed"), QString::number(used + 1));
}

void DossierHub::fncFillMRU()
{
    if (!m_seams.showMruEntry)
        return;
    for (qint32 i = 1; i <= kMruEntries; ++i)
        m_seams.showMruEntry(i, false, QString());
    const qint32 used = qMin(storedNumber(mruValue(QStringLiteral("NumberOfUsed"))), kMruEntries);
    for (qint32 i = 1; i <= used; ++i)
        m_seams.showMruEntry(i, true, mruValue(QStringLiteral("Index%1").arg(i)).section(kTab, 2));
}

void DossierHub::mnuMRU_Click(qint32 prmIndex)
{
    const QString entry = mruValue(QStringLiteral("Index%1").arg(prmIndex));
    fncOpenDossierByKey(entry.section(kTab, 0, 0), entry.section(kTab, 1, 1), QString());
}

// ------------------------------------------------------------ copy list

void DossierHub::fncLoadCopyList()
{
    const qint32 counter = storedNumber(
        General::fncGetSetting(kSettingsApplication, kCopyList, QStringLiteral("Counter"), QString(), m_state.glbConnection)
            .toString());
    for (qint32 i = 1; i <= counter; ++i) {
        const QString entry = General::fncGetSetting(kSettingsApplication, kCopyList, QStringLiteral("DTC%1").arg(i), QString(),
                                                     m_state.glbConnection)
                                  .toString();
        clsDossierToCopy dossier;
        if (!SimpelFunc::isWholeNumber(entry.section(kTab, 0, 0), &dossier.Id)
            || !SimpelFunc::isWholeNumber(entry.section(kTab, 1, 1), &dossier.DossierId)) {
            // One damaged entry costs only itself.
            qCWarning(lcHub).noquote() << "Entry" << i << "of the copy list is not a dossier:" << entry;
            continue;
        }
        dossier.DossierType = entry.section(kTab, 2, 2);
        dossier.DossierDescription = entry.section(kTab, 3);
        if (std::any_of(m_glbDossiersToCopy.cbegin(), m_glbDossiersToCopy.cend(),
                        [&dossier](const clsDossierToCopy &listed) { return listed.Id == dossier.Id; }))
            continue;
        m_glbDossiersToCopy.append(dossier);
    }
    // The stored list stays until the dossiers are copied or the person
    // lets it go at shut-down: a session that ends without its shut-down
    // (killed, the power gone) must not take the marked dossiers with it.
}

void DossierHub::fncSaveCopyList()
{
    // The stored list becomes the list in memory; an empty list leaves no
    // section behind.
    if (m_glbDossiersToCopy.isEmpty()) {
        if (!UserSettingsStore::instance().removeSection(kSettingsApplication, kCopyList))
            qCWarning(lcHub) << "The stored copy list could not be removed.";
        return;
    }
    qint32 written = 0;
    for (const clsDossierToCopy &dossier : std::as_const(m_glbDossiersToCopy)) {
        const QString entry = QString::number(dossier.Id) + kTab + QString::number(dossier.DossierId) + kTab
                              + dossier.DossierType + kTab + dossier.DossierDescription;
        if (General::fncSaveSetting(kSettingsApplication, kCopyList, QStringLiteral("DTC%1").arg(written + 1), entry,
                                    m_state.glbConnection)
            != 0)
            break;
        ++written;
    }
    // Only the entries the counter covers are read back: it is written
    // last, so that a list cut short is read as far as it was kept, and
    // entries of a longer list stored before are passed over.
    if (written > 0
        && General::fncSaveSetting(kSettingsApplication, kCopyList, QStringLiteral("Counter"), QString::number(written),
                                   m_state.glbConnection)
            != 0)
        written = 0;
    if (written < m_glbDossiersToCopy.size())
        qCWarning(lcHub).noquote() << "Of the" << m_glbDossiersToCopy.size() << "dossiers to copy" << written
                                   << "were kept for the next start.";
}

void DossierHub::fncCopyDossiersToLocal()
{
    // Kept before the copy starts: a copy that is refused, cancelled,
    // fails part-way or is killed leaves the list for the next start.
    fncSaveCopyList();
    std::unique_ptr<CopyToLocalWindow> window = m_seams.copyToLocal ? m_seams.copyToLocal() : nullptr;
    if (!window) {
        qCWarning(lcHub) << "No window copies dossiers to the local database; the list is kept.";
        return;
    }
    window->setContext({.connection = m_state.glbConnection,
                        .translate = m_state.glbTranslate.get(),
                        .userAuth = m_state.glbUserAuth.get()});
    window->setDossiersToCopy(m_glbDossiersToCopy);
    window->setDbName(QStringLiteral("ArchivonLocalDb"));
    // A copy that cannot start says why when it is shown, and copiedAll()
    // then keeps the list.
    (void)window->fncCopyDossiers();
    window->showModal();
    if (!window->copiedAll())
        return;
    m_glbDossiersToCopy.clear();
    fncSaveCopyList();
}
