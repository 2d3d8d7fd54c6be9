/*
 * Keeps the state of the settings page that links screens of other applications to dossier types,
 * and carries out its clicks. A chosen type loads its screens, a chosen screen loads its rows, and
 * the changed signal tells the view to read again. Four switches stand beside this, two kept in
 * the frame's settings object and two saved through General. Recording a screen takes two steps:
 * cmdAddScreen_Click asks for names and starts the recorder, and the recorder's later callback
 * stores the result under those names. The click handlers that write ask refusedEdit first.
 */
#include "ApplicationLinks.h"

#include "FileSettings.h"
#include "General.h"
#include "PromptService.h"
#include "ScreenDefinitions.h"
#include "SimpelFunc.h"
#include "clsDossierType.h"
#include "clsTranslate.h"

#include <QLoggingCategory>

#include <cmath>

Q_LOGGING_CATEGORY(lcAppLinks, "archivon.settings.links")

namespace {

// A stored switch: its leading number, not 0.
bool switchedOn(const QString &value)
{
    // Any number other than 0 counts as on, so "1" and "2" both do; the OpenViaWindow switches are
    // read more strictly, as 1 only.
    return SimpelFunc::fncVal(value) != 0;
}

} // namespace

// Holds references to the frame and the prompts, so both must outlive this object. Recording is
// allowed until another check is set. The connections let the page fill itself: loaded type lists
// choose a type, and a loading links page reads the switches.
ApplicationLinks::ApplicationLinks(FileSettings &prmFrame, PromptService &prmPrompts, QObject *parent)
    : QObject(parent), m_frame(prmFrame), m_prompts(prmPrompts), m_canRecord([] { return true; })
{
    connect(&m_frame, &FileSettings::typeListsLoaded, this, &ApplicationLinks::selectAfterLoad);
    connect(&m_frame, &FileSettings::pageLoading, this, [this](int prmPage) {
        if (prmPage == FileSettings::PageLinks)
            fncShowPage();
    });
}

ApplicationLinks::~ApplicationLinks() = default;


void ApplicationLinks::report(const QString &procedure, const QString &description, qint32 number) const
{
    showError(m_prompts, procedure, description, number);
}

bool ApplicationLinks::AllowEdit() const
{
    return m_frame.AllowEditSettings();
}

// True means the user has been told and the caller must return before it changes a member or
// writes a setting. The changed signal is needed because a clicked box may already show the new
// state while the members hold the old one.
bool ApplicationLinks::refusedEdit()
{
    if (AllowEdit())
        return false;
    m_prompts.msgBox(translatedText(m_frame.Translate(),
                                    QStringLiteral("U heeft geen recht om de instellingen te wijzigen.")),
                     int(prompt::OkOnly) | int(prompt::Exclamation), PromptService::applicationTitle());
    // The page shows again what is stored.
    Q_EMIT changed();
    return true;
}

void ApplicationLinks::sayWhenLinkChanges() const
{
    // The main window makes its link anew when the settings window closes.
    m_prompts.msgBox(translatedText(m_frame.Translate(),
                                    QStringLiteral("De koppeling wordt aangepast zodra u het venster Instellingen "
                                                   "sluit.")),
                     int(prompt::OkOnly) | int(prompt::Information), PromptService::applicationTitle());
}

// Entries of the type list map to rows counted from 1, with 0 for none. An entry mapped to row 5
// reads glbTypes at 4; with nothing chosen (-1) the lookup gives 0 and the result is an empty key.
QString ApplicationLinks::chosenType() const
{
    const int row = m_frame.typeEntries().value(m_selectedType, 0);
    return row > 0 ? m_frame.glbTypes().value(row - 1).DossierType : QString();
}

qint32 ApplicationLinks::chosenTypeId() const
{
    const int row = m_frame.typeEntries().value(m_selectedType, 0);
    return row > 0 ? m_frame.glbTypes().value(row - 1).TypeId : 0;
}

QList<ApplicationLinks::FieldItem> ApplicationLinks::fncFieldItems(const DbConnection &prmDbConnection,
                                                                   const QString &prmDossierType)
{
    QList<FieldItem> items;
    if (prmDossierType.isEmpty())
        return items;
    clsDossierType type;
    type.setDbConnection(prmDbConnection);
    // A type that cannot be read offers only the empty choice, and the log
    // says why.
    if (const qint32 failed = type.GetType(prmDossierType))
        qCWarning(lcAppLinks).noquote() << "The fields of" << prmDossierType << "could not be read:"
                                        << type.lastError().text() << failed;
    // 0 marks the empty choice; glbFieldForm_FieldSelected takes an order of 0 as no field. Below
    // it come only the fields whose index value is above 0.
    items.append({QStringLiteral("- leeg -"), 0});
    for (const clsField &field : type.DossierFields()) {
        if (field.FieldIsIndex() > 0)
            items.append({field.FieldDescription(), field.Order()});
    }
    return items;
}

// ------------------------------------------------------------- the options

void ApplicationLinks::fncShowPage()
{
    // Only shown: the click handlers, which write, are not run.
    QString dare = QStringLiteral("0");
    QString medicom = QStringLiteral("0");
    // A failed read counts as off, whatever it left in the text.
    if (!m_frame.glbSettings().GetSetting(QStringLiteral("Connect"), QStringLiteral("DARE"), dare, true))
        dare = QStringLiteral("0");
    if (!m_frame.glbSettings().GetSetting(QStringLiteral("Connect"), QStringLiteral("Medicom"), medicom, true))
        medicom = QStringLiteral("0");
    m_useDare = switchedOn(dare);
    m_useMedicom = switchedOn(medicom);
    const QString openVia = General::fncGetSetting(m_frame.glbRegAppl(), m_frame.glbRegSection(),
                                                   QStringLiteral("OpenViaWindow"), QStringLiteral("0"),
                                                   m_frame.dbConnection())
                                .toString();
    // Rounded and compared with 1: a value of 1.4 is on, 2 is off.
    m_useApplAttatch = std::nearbyint(SimpelFunc::fncVal(openVia)) == 1;
    m_linkSettingsEnabled = m_useApplAttatch;
    const QString tray = General::fncGetSetting(m_frame.glbRegAppl(), m_frame.glbRegSection(),
                                                QStringLiteral("OpenViaWindowInSystray"), QStringLiteral("0"),
                                                m_frame.dbConnection())
                             .toString();
    // The tray option shows as ticked only together with the window option; a stored 1 stays
    // stored while it shows clear.
    m_attSystray = m_useApplAttatch && std::nearbyint(SimpelFunc::fncVal(tray)) == 1;
    Q_EMIT changed();
    if (!m_screenTexts.isEmpty())
        cmbApplications_Click(m_selectedScreen);
}

void ApplicationLinks::saveShared(const QString &procedure, const QString &key, const QString &value)
{
    // A failure is reported and not returned, so callers go on with the next write and keep the
    // state they set.
    if (!m_frame.glbSettings().SaveSetting(QStringLiteral("Connect"), key, value)) {
        const DbError &error = m_frame.glbSettings().lastError();
        report(procedure, error.description, error.number);
    }
}

void ApplicationLinks::saveUser(const QString &key, const QString &value)
{
    const qint32 result =
        General::fncSaveSetting(m_frame.glbRegAppl(), m_frame.glbRegSection(), key, value, m_frame.dbConnection());
    if (result != 0)
        report(key, translatedText(m_frame.Translate(), QStringLiteral("De instelling kon niet worden opgeslagen.")), result);
}

void ApplicationLinks::chkUseApplAttatch_Click(bool prmChecked)
{
    if (refusedEdit())
        return;
    m_useApplAttatch = prmChecked;
    m_linkSettingsEnabled = prmChecked;
    // Switching the link off also stores 0 for both systems and clears their marks. Switching it
    // on leaves the two as they are, so this click chooses neither.
    if (!prmChecked) {
        saveShared(QStringLiteral("chkUseApplAttatch_Click"), QStringLiteral("DARE"), QStringLiteral("0"));
        saveShared(QStringLiteral("chkUseApplAttatch_Click"), QStringLiteral("Medicom"), QStringLiteral("0"));
        m_useDare = false;
        m_useMedicom = false;
    }
    saveUser(QStringLiteral("OpenViaWindow"), prmChecked ? QStringLiteral("1") : QStringLiteral("0"));
    Q_EMIT changed();
    sayWhenLinkChanges();
}

void ApplicationLinks::chkAttSystray_Click(bool prmChecked)
{
    if (refusedEdit())
        return;
    m_attSystray = prmChecked;
    saveUser(QStringLiteral("OpenViaWindowInSystray"), prmChecked ? QStringLiteral("1") : QStringLiteral("0"));
    Q_EMIT changed();
    sayWhenLinkChanges();
}

void ApplicationLinks::chkUseDare_Click()
{
    if (refusedEdit())
        return;
    // No checked state comes in: a click on either of these two always chooses it and clears the
    // other, in the members and in the store. After this one DARE is 1 and Medicom 0. The two
    // writes are separate, so a failure of one does not stop the other.
    m_useDare = true;
    m_useMedicom = false;
    saveShared(QStringLiteral("chkUseDare_Click"), QStringLiteral("DARE"), QStringLiteral("1"));
    saveShared(QStringLiteral("chkUseDare_Click"), QStringLiteral("Medicom"), QStringLiteral("0"));
    Q_EMIT changed();
    sayWhenLinkChanges();
}

void ApplicationLinks::chkUseMedicom_Click()
{
    if (refusedEdit())
        return;
    m_useMedicom = true;
    m_useDare = false;
    saveShared(QStringLiteral("chkUseMedicom_Click"), QStringLiteral("Medicom"), QStringLiteral("1"));
    saveShared(QStringLiteral("chkUseMedicom_Click"), QStringLiteral("DARE"), QStringLiteral("0"));
    Q_EMIT changed();
    sayWhenLinkChanges();
}

// ------------------------------------------------------------- the screens

void ApplicationLinks::selectAfterLoad()
{
    // The same type as the type bar: the one asked for, else the first.
    const QStringList entries = m_frame.typeEntryTexts();
    // -1 without entries, else 0 until a match is found. With entries A, B, C and C asked for,
    // wanted becomes 2; an unknown text leaves 0. The loop runs on after a match, so of equal
    // texts the last wins.
    int wanted = entries.isEmpty() ? -1 : 0;
    for (int entry = 0; entry < entries.size(); ++entry) {
        if (!m_frame.glbTypeToSelect().isEmpty() && entries.at(entry) == m_frame.glbTypeToSelect())
            wanted = entry;
    }
    m_selectedType = -1;
    if (wanted >= 0) {
        cmbTypeForAtt_Click(wanted);
    } else {
        m_screenTexts.clear();
        m_screenNumbers.clear();
        m_selectedScreen = -1;
        m_rows.clear();
        m_gridVisible = false;
        m_delEnabled = false;
        Q_EMIT changed();
    }
}

void ApplicationLinks::cmbTypeForAtt_Click(int prmEntry)
{
    if (prmEntry < 0 || prmEntry >= m_frame.typeEntries().size())
        return;
    m_selectedType = prmEntry;
    m_screenTexts.clear();
    m_screenNumbers.clear();
    m_selectedScreen = -1;
    QList<ScreenDefinitions::Screen> screens;
    if (const DbError error = ScreenDefinitions::fncScreensOfTypeKey(m_frame.dbConnection(), chosenType(), screens);
        error.isError())
        report(QStringLiteral("cmbTypeForAtt_Click"), error.description, error.number);
    for (const ScreenDefinitions::Screen &screen : screens) {
        // The two lists run side by side: the text at n has its screen id at n of the numbers.
        // cmbApplications_Click searches for this exact joined form, so both places must change
        // together.
        m_screenTexts << screen.ApplicationName + QStringLiteral(" - ") + screen.Description;
        m_screenNumbers << screen.ScreenId;
    }
    m_delEnabled = false;
    if (!m_screenTexts.isEmpty()) {
        cmbApplications_Click(0);
        m_delEnabled = true;
    }
    // With no screens this call hides the grid and sends changed; otherwise it loads the rows of
    // the screen chosen above once more.
    cmbApplications_Click(m_selectedScreen);
}

void ApplicationLinks::cmbApplications_Click(int prmItem)
{
    if (m_screenTexts.isEmpty()) {
        m_gridVisible = false;
        m_rows.clear();
        Q_EMIT changed();
        return;
    }
    // Any number is brought into range: with three screens -1 becomes 0 and 7 becomes 2.
    m_selectedScreen = qBound(0, prmItem, int(m_screenTexts.size()) - 1);
    m_gridVisible = true;
    if (!glbNewApplicationName.isEmpty()) {
        // The screen just recorded, when its names come back as typed.
        const int found = int(m_screenTexts.indexOf(glbNewApplicationName + QStringLiteral(" - ") + glbNewScreenName));
        if (found >= 0) {
            // Emptied before the method calls itself: the second pass then skips this search and
            // loads the rows, instead of going round for ever.
            glbNewApplicationName.clear();
            glbNewScreenName.clear();
            cmbApplications_Click(found);
            return;
        }
    }
    fncLoadScreenEntries(m_screenNumbers.at(m_selectedScreen));
}

void ApplicationLinks::fncLoadScreenEntries(qint32 prmScreenId)
{
    if (const DbError error =
            ScreenDefinitions::fncScreenRows(m_frame.dbConnection(), chosenTypeId(), prmScreenId, m_rows);
        error.isError())
        report(QStringLiteral("fncLoadScreenEntries"), error.description, error.number);
    Q_EMIT changed();
}

void ApplicationLinks::cmdAddScreen_Click()
{
    if (refusedEdit())
        return;
    if (m_selectedType < 0 || (m_canRecord && !m_canRecord()))
        return;
    const auto ask = [this](const QString &prompt, const QString &title) {
        bool accepted = false;
        const QString answer = m_prompts.inputBox(translatedText(m_frame.Translate(), prompt), translatedText(m_frame.Translate(), title), QString(), &accepted);
        // Cancel is turned into an empty text, which the trimmed checks below treat like a blank
        // name: both stop the recording.
        return accepted ? answer : QString();
    };
    // Kept in members, not locals: the recorder reports later, and its callback needs the names to
    // store the screen and then to find it in the list.
    glbNewApplicationName =
        ask(QStringLiteral("Geef een naam voor de applicatie waarvan u een scherm wilt toevoegen."),
            QStringLiteral("Naam voor applicatie"));
    if (glbNewApplicationName.trimmed().isEmpty())
        return;
    glbNewScreenName = ask(QStringLiteral("Geef een naam voor het scherm."), QStringLiteral("Naam voor scherm"));
    if (glbNewScreenName.trimmed().isEmpty())
        return;
    bool exists = false;
    if (const DbError error = ScreenDefinitions::fncScreenExists(m_frame.dbConnection(), chosenTypeId(),
                                                                 glbNewApplicationName, glbNewScreenName, exists);
        error.isError()) {
        report(QStringLiteral("cmdAddScreen_Click"), error.description, error.number);
        return;
    }
    if (exists)
        return;
    m_prompts.msgBox(translatedText(m_frame.Translate(), QStringLiteral("Nadat u dit venster met OK wegklikt kunt u het scherm selecteren. Als u "
                                         "vervolgens twee seconden de muis op dit scherm blijft, zonder de muis te "
                                         "verplaatsen, zal dit scherm opgeslagen worden")),
                     int(prompt::OkOnly), translatedText(m_frame.Translate(), QStringLiteral("Uitleg toevoegen scherm")));
    // Made on first use and kept, with the callback set once. Without a factory, or when it gives
    // nothing, no recording starts.
    if (!m_recorder) {
        if (!m_recorderFactory)
            return;
        m_recorder = m_recorderFactory();
        if (!m_recorder)
            return;
        m_recorder->setFormSelected([this](qint32 prmTypeId, const QList<clsScreenSetting> &prmCol) {
            glbOpenFromWindow_FormSelected(prmTypeId, prmCol);
        });
    }
    const int row = m_frame.typeEntries().value(m_selectedType, 0);
    const FileSettings::TypeRow type = m_frame.glbTypes().value(row - 1);
    m_recorder->start(m_frame.glbRegAppl(), m_frame.glbRegSection(), m_frame.dbConnection(), m_frame.Translate(),
                      type.DossierType, type.DossierDescription, type.TypeId);
}

void ApplicationLinks::glbOpenFromWindow_FormSelected(qint32 prmTypeId, const QList<clsScreenSetting> &prmCol)
{
    const QString first = prmCol.isEmpty() ? QString() : prmCol.first().WindowText();
    const int answer = m_prompts.msgBox(
        translatedText(m_frame.Translate(), QStringLiteral("Scherm met als tekst '$%$' is gekozen. Wilt u dit scherm opslaan?"), {first}),
        int(prompt::YesNoCancel), translatedText(m_frame.Translate(), QStringLiteral("Bevestiging geselecteerd scherm")));
    // Yes stores and reloads, No sends the recorder back to waiting with the names kept, Cancel
    // does neither. The type id is the one the recorder reports, so a type chosen meanwhile does
    // not change where the screen is stored.
    if (answer == prompt::Yes) {
        qint32 screenId = 0;
        if (const DbError error = ScreenDefinitions::fncAddScreen(m_frame.dbConnection(), prmTypeId,
                                                                  glbNewApplicationName, glbNewScreenName, prmCol,
                                                                  screenId);
            error.isError())
            report(QStringLiteral("glbOpenFromWindow_FormSelected"), error.description, error.number);
        // The reload is what selects the new screen, through the names still held. It runs after a
        // failed save too.
        cmbTypeForAtt_Click(m_selectedType);
    } else if (answer == prompt::No) {
        m_prompts.msgBox(translatedText(m_frame.Translate(), QStringLiteral("Nadat u dit venster met OK wegklikt kunt u het scherm selecteren. Als u "
                                             "vervolgens twee seconden de muis op dit scherm blijft, zonder de muis "
                                             "te verplaatsen, zal dit scherm opgeslagen worden.")),
                         int(prompt::OkOnly), translatedText(m_frame.Translate(), QStringLiteral("Uitleg toevoegen scherm")));
        if (m_recorder)
            m_recorder->waitAgain();
    }
}

void ApplicationLinks::cmdDelScreen_Click()
{
    if (refusedEdit())
        return;
    if (!m_delEnabled || m_selectedScreen < 0 || m_selectedScreen >= m_screenNumbers.size())
        return;
    // A recorded screen is the administrator's work: it goes only when
    // asked for.
    const int answer = m_prompts.msgBox(
        translatedText(m_frame.Translate(), QStringLiteral("Wilt u het scherm '$%$' verwijderen?"), {m_screenTexts.at(m_selectedScreen)}),
        int(prompt::YesNo) | int(prompt::Question) | int(prompt::DefaultButton2),
        translatedText(m_frame.Translate(), QStringLiteral("Bevestigen verwijderen scherm")));
    if (answer != prompt::Yes)
        return;
    if (const DbError error =
            ScreenDefinitions::fncDeleteScreen(m_frame.dbConnection(), m_screenNumbers.at(m_selectedScreen));
        error.isError())
        report(QStringLiteral("cmdDelScreen_Click"), error.description, error.number);
    // Reloaded whether or not the delete succeeded, so the list is read from the database again
    // and the old position is not kept.
    cmbTypeForAtt_Click(m_selectedType);
}

// Links one element of the screen to a field, or takes the link away. With order 3 the word choice
// is asked and its answer stored; with order 0 nothing is asked and the element gets order 0 and
// an empty text.
void ApplicationLinks::glbFieldForm_FieldSelected(int prmRow, const QString &prmNameOfField, qint32 prmOrder)
{
    if (refusedEdit())
        return;
    Q_UNUSED(prmNameOfField)
    if (prmRow < 0 || prmRow >= m_rows.size())
        return;
    m_fieldFormBusy = true;
    // A copy, so it stays valid if m_rows is filled anew while the word choice is open.
    const clsScreenSetting row = m_rows.at(prmRow);
    // Starts as a present but empty text; only a cancelled word choice makes it absent, and then
    // nothing is written. Without a word chooser the text stays empty.
    std::optional<QString> tokens = QString();
    // A field: which words of the element are not searched on. A cancel
    // leaves the element as it was.
    if (prmOrder > 0)
        tokens = m_wordChoice ? m_wordChoice(row.WindowText().trimmed()) : std::optional<QString>(QString());
    if (tokens) {
        if (const DbError error =
                ScreenDefinitions::fncLinkElement(m_frame.dbConnection(), row.Id(), prmOrder, *tokens);
            error.isError())
            report(QStringLiteral("glbFieldForm_FieldSelected"), error.description, error.number);
        if (m_selectedScreen >= 0 && m_selectedScreen < m_screenNumbers.size())
            fncLoadScreenEntries(m_screenNumbers.at(m_selectedScreen));
    }
    m_fieldFormBusy = false;
}
