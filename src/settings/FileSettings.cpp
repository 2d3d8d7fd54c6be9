/*
 * Wires the parts of the settings window together and runs its frame: loading the list of types,
 * applying rights, switching pages and closing. The constructor ties the parts to one shared
 * dossier type and one checklist held here, and turns their change reports into enabled save
 * buttons and signals. setContext must come before Form_Load, which does nothing without a
 * translator and reads through the connection given there. Form_Load reads the types, filters them
 * by rights and hands one to cmbType_Click, which loads it into the pages. Leaving a page or the
 * window first passes through the question about unsaved changes.
 */
#include "FileSettings.h"

#include "ModUserAuth.h"
#include "PromptService.h"
#include "SimpelFunc.h"
#include "clsTranslate.h"
#include "modData.h"
#include "modKarvelFunctions.h"

namespace {

// A database null and a text of blanks both come back empty, so a null TypeId turns into 0 in
// Form_Load and a null ShowCabinet into an empty list.
QString trimmedText(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString().trimmed();
}

// The cabinet colours in the order the colour box lists them: the Dutch
// caption and the value stored ("Pink" for purple, "Bleu", "Cyaan" and
// "Darkred" are the values the main window reads).
const char *const kColors[][2] = {
    {"Grijs", "Grey"},     {"Rood", "Red"},          {"Paars", "Pink"},          {"Groen", "Green"},
    {"Geel", "Yellow"},    {"Cyaan", "Cyaan"},       {"Blauw", "Bleu"},          {"Zwart", "Black"},
    {"Donkerrood", "Darkred"}, {"Donkergroen", "DarkGreen"}, {"Wit", "White"},
};

} // namespace

FileSettings::FileSettings(PromptService &prompts, QObject *parent)
    : QObject(parent)
    , m_prompts(prompts)
    , m_fields(prompts)
    , m_checkList(prompts)
    , m_saveButtons(prompts)
    , m_options(prompts)
    , m_backlog(prompts)
    , m_maintenance(prompts)
{
    // The parts keep the address of m_currentType, so that member may be given a new value but
    // must not be replaced by another object; clearTypePages relies on this.
    m_fields.setType(&m_currentType);
    m_fields.setChanged([this] {
        m_saveButtons.setEnabled(SaveButtons::cmdSaveType, true);
        Q_EMIT typeChanged();
    });
    m_checkList.setCheckList(&m_checkListType);
    // Unlike the fields, the checklist says whether edits are pending, so this report can switch
    // its button off as well as on.
    m_checkList.setChanged([this](bool pending) {
        m_saveButtons.setEnabled(SaveButtons::btnSaveChecklist, pending);
        Q_EMIT checkListChanged();
    });
    m_saveButtons.setSave(SaveButtons::cmdSaveType, [this] { return cmdSaveType_Click(); });
    m_saveButtons.setSave(SaveButtons::btnSaveChecklist, [this] { return m_checkList.btnSaveChecklist_Click(); });
    m_saveButtons.setSave(SaveButtons::cmdSaveFileLocations, [this] { return m_options.cmdSaveFileLocations_Click(); });
    m_saveButtons.setSave(SaveButtons::cmdSaveBacklog, [this] { return m_backlog.cmdSaveBacklog_Click(); });
    m_typeRights.setType(&m_currentType);
    m_typeRights.setChanged([this] {
        m_saveButtons.setEnabled(SaveButtons::cmdSaveType, true);
        Q_EMIT typeChanged();
    });
    // A loaded type shows its list of who sees the cabinet.
    connect(this, &FileSettings::typeLoadedIntoPages, this,
            [this] { m_typeRights.fncShowRightsList(QStringLiteral("show")); });
    m_options.setChanged([this](bool pending) { m_saveButtons.setEnabled(SaveButtons::cmdSaveFileLocations, pending); });
    m_backlog.setChanged([this](bool pending) { m_saveButtons.setEnabled(SaveButtons::cmdSaveBacklog, pending); });
    m_saveButtons.setChanged([this] { Q_EMIT saveButtonsChanged(); });
    fillColors();
    m_fields.clear();
}

FileSettings::~FileSettings() = default;

QString FileSettings::ask(const QString &prompt, const QString &title, const QString &defaultText) const
{
    bool accepted = false;
    const QString answer =
        m_prompts.inputBox(prompt, title.isEmpty() ? PromptService::applicationTitle() : title, defaultText, &accepted);
    // Cancel, and an answer of blanks only, are no answer; the blanks
    // around a name would not survive being read back.
    return accepted ? answer.trimmed() : QString();
}

// The Dutch text is also the key for the translation; parameters fill its $%$ places, as with the
// tab name in cmdNewTab_Click.
void FileSettings::message(const QString &dutch, int icon, const QStringList &parameters) const
{
    m_prompts.msgBox(translatedText(m_translate, dutch, parameters), int(prompt::OkOnly) | icon,
                     PromptService::applicationTitle());
}

void FileSettings::reportError(const QString &procedure, const DbError &error) const
{
    showError(m_prompts, procedure, error.description, error.number);
}

// The connection and translator are handed to each part separately, so a new part that needs them
// has to be added here. The rights come last because fncApplyRights emits enabledChanged, and
// whoever answers that signal must find the new connection and translator in place.
void FileSettings::setContext(const AppContext &prmContext)
{
    m_connection = prmContext.connection;
    m_settings.setDbConnection(m_connection);
    m_checkListType.setDbConnection(m_connection);
    m_currentType.setDbConnection(m_connection);
    m_translate = prmContext.translate;
    m_fields.setTranslate(m_translate);
    m_checkList.setTranslate(m_translate);
    m_saveButtons.setTranslate(m_translate);
    m_typeRights.setTranslate(m_translate);
    // The pages ask no rights of their own: the flags below say what they
    // may do.
    const AppContext pages{.connection = m_connection, .translate = m_translate};
    m_options.setContext(pages);
    m_backlog.setContext(pages);
    m_maintenance.setContext(pages);
    fncApplyRights(prmContext.userAuth);
}

// No page is told: the can... methods read this flag at each call, so the signal is enough to make
// the window ask them again.
void FileSettings::setAllowCreate(bool prmAllow)
{
    m_allowCreate = prmAllow;
    Q_EMIT enabledChanged();
}

void FileSettings::setAllowDelete(bool prmAllow)
{
    m_allowDelete = prmAllow;
    Q_EMIT enabledChanged();
}

// The flag is passed on because these parts take edits directly from the window, without going
// through canEditType or canEditTab.
void FileSettings::setAllowUpdate(bool prmAllow)
{
    m_allowUpdate = prmAllow;
    m_fields.setAllowUpdate(prmAllow);
    m_checkList.setAllowUpdate(prmAllow);
    m_typeRights.setAllowUpdate(prmAllow);
    m_options.setAllowUpdate(prmAllow);
    Q_EMIT enabledChanged();
}

void FileSettings::fncApplyRights(const clsUserAuth *prmUserAuth)
{
    m_allowEditSettings = ModUserAuth::fncHasRight(prmUserAuth, QStringLiteral("EditSettings"));
    m_allowEditRights = ModUserAuth::fncHasRight(prmUserAuth, QStringLiteral("ReadEditRights"));
    m_options.setAllowEdit(m_allowEditSettings);
    m_backlog.setAllowEdit(m_allowEditSettings);
    m_maintenance.setAllowEdit(m_allowEditSettings);
    Q_EMIT enabledChanged();
}

// An id of 0 stands for no type loaded. The commands that work on a type test this, so whatever
// unloads a type has to leave the id at 0.
bool FileSettings::typeLoaded() const
{
    return m_currentType.DossierId() != 0;
}

// m_selectedTab counts from 0 and is -1 when no tab is chosen. Both bounds are tested because
// callers index m_tabs with it directly.
bool FileSettings::tabShown() const
{
    return typeLoaded() && m_selectedTab >= 0 && m_selectedTab < m_tabs.size();
}

// Only the exact text "0" switches the test off. An empty value, which Form_Load passes when the
// setting is absent, still goes through the user list, just as "1" does.
bool FileSettings::fncTypeListed(const QString &prmRightsUse, const QString &prmUser, const QString &prmGroups,
                                 const QString &prmShowCabinet)
{
    return prmRightsUse == QLatin1String("0") || SimpelFunc::fncUserInList(prmUser, prmGroups, prmShowCabinet);
}

void FileSettings::fillColors()
{
    m_colors.clear();
    for (const auto &color : kColors)
        m_colors.append({QString::fromUtf8(color[0]), QString::fromUtf8(color[1])});
    // Rows count from 1, so 0 means that no colour is shown until a type is loaded.
    m_selectedColor = 0;
}

// The list keeps the Dutch captions and translates them at each call, so a new translator takes
// effect without a refill. The order must stay that of m_colors, since cmbCabinetColor_Click gets
// back a row number and not a caption.
QStringList FileSettings::colorCaptions() const
{
    QStringList captions;
    for (const Color &color : m_colors)
        captions << translatedText(m_translate, color.caption);
    return captions;
}

QStringList FileSettings::typeEntryTexts() const
{
    QStringList texts;
    // Entries hold rows counted from 1, hence the minus one. value() gives an empty description
    // for a row outside the table, where at() would not allow it.
    for (const int row : m_typeEntries)
        texts << m_types.value(row - 1).DossierDescription;
    return texts;
}

QStringList FileSettings::tabEntryTexts() const
{
    QStringList texts;
    for (const clsDossierTab &tab : m_tabs)
        texts << tab.TabDescription();
    return texts;
}

void FileSettings::Form_Load()
{
    // Nothing is cleared yet, so m_typeToSelect still stands for the run that follows once a
    // translator is set.
    if (!m_translate)
        return;
    // Rights/Use guards what is listed: a store that cannot be read counts
    // as rights in use, an absent row as empty.
    QString rightsUse;
    if (!m_settings.GetSetting(QStringLiteral("Rights"), QStringLiteral("Use"), rightsUse, true)) {
        rightsUse.clear();
        if (m_settings.lastError().isError())
            rightsUse = QStringLiteral("1");
    }
    QString groups;
    // The call returns the user name and fills groups; both are needed to test the ShowCabinet
    // list of each row below.
    const QString user = modKarvelFunctions::fncGetUserAndGroups(groups, m_connection);
    fillColors();

    m_types.clear();
    m_typeEntries.clear();
    m_selectedType = -1;
    RecordsetPtr rows = modData::fncOpenRecordset(
        QStringLiteral("select DossierType, DossierDescription, TypeId, ShowCabinet from tblDossierTypes"),
        ado::adCmdText, m_connection);
    if (!rows->isOpen()) {
        reportError(QStringLiteral("Form_Load"), rows->lastError());
    } else {
        for (; !rows->Eof(); rows->MoveNext()) {
            TypeRow row;
            row.DossierType = trimmedText(rows->Fields(0).Value());
            row.DossierDescription = trimmedText(rows->Fields(1).Value());
            row.TypeId = trimmedText(rows->Fields(2).Value()).toInt();
            m_types.append(row);
            // m_types takes in every row read, m_typeEntries only the rows this user may see. The
            // size just after the append is the row counted from 1: if the first and third types
            // are listed, the entries are 1 and 3, and entry 1 leads to m_types.at(2).
            if (fncTypeListed(rightsUse, user, groups, trimmedText(rows->Fields(3).Value())))
                m_typeEntries << int(m_types.size());
        }
    }
    Q_EMIT typesChanged();

    // Each entry described as asked is chosen in turn; the last one stays.
    for (int entry = 0; entry < m_typeEntries.size(); ++entry) {
        if (!m_typeToSelect.isEmpty()
            && m_types.at(m_typeEntries.at(entry) - 1).DossierDescription == m_typeToSelect)
            cmbType_Click(entry);
    }
    // Applies when no type was asked for, when none carries the description asked for, or when the
    // choice above left nothing selected.
    if (!m_typeEntries.isEmpty() && m_selectedType < 0)
        cmbType_Click(0);
    // With nothing to choose, cmbType_Click is not run, so a type loaded earlier has to be removed
    // from the pages here.
    if (m_typeEntries.isEmpty())
        clearTypePages();
    Q_EMIT typeListsLoaded();
    // Cleared only after typeListsLoaded, whose receivers may still read it, and before the next
    // load, which would otherwise select the same type again.
    m_typeToSelect.clear();
    Q_EMIT typesChanged();
    Q_EMIT enabledChanged();
}

void FileSettings::fncAskSaveChanges(bool &prmCancel)
{
    m_saveButtons.fncAskSaveChanges(prmCancel);
}

void FileSettings::SSTabMain_Click(int prmPage)
{
    if (m_translating)
        return;
    // A Cancel is not acted on here: the chosen page stays.
    bool cancel = false;
    fncAskSaveChanges(cancel);
    // The type pages keep their state; the other pages read their values
    // again each time they are chosen.
    switch (prmPage) {
    case PageOptions:
        // The registry place has to be set before fncLoad, which reads the page's values.
        m_options.setRegistry(m_regAppl, m_regSection);
        m_options.fncLoad();
        break;
    case PageBacklog:
        m_backlog.fncLoad();
        break;
    case PageMaintenance:
        m_maintenance.setWorkLocal(m_workLocal);
        // Loading gives the caption of lblDb, which is kept for the window to fetch when
        // pageLoading arrives.
        m_lblDb = m_maintenance.fncLoad();
        m_maintenance.fncListDoubleKeys();
        break;
    default:
        break;
    }
    // The links page has no case above, so this signal is all it gets from here.
    if (prmPage != PageTypes)
        Q_EMIT pageLoading(prmPage);
}

// Here a Cancel does count, unlike in SSTabMain_Click: it turns into false and the window stays
// open.
bool FileSettings::Form_Unload()
{
    bool cancel = false;
    fncAskSaveChanges(cancel);
    return !cancel;
}
