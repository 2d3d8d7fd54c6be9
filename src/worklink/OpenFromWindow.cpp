/*
 * Runs the wait that turns a window of another program into a request to open a dossier. The type
 * list and settings are loaded first; then a toggle starts the wait, and a timer calls the wait
 * step until a rule fires or the user cancels. A step tries window titles, then the Outlook
 * selection, then the resting pointer, and the first rule that fires keeps the later ones from
 * running. Results leave as signals, whose receivers may delete this object, so members are
 * touched after such a signal just where a guard shows it still exists.
 */
#include "OpenFromWindow.h"

#include "General.h"
#include "PromptService.h"
#include "SimpelFunc.h"
#include "clsSettings.h"
#include "clsTranslate.h"
#include "modGetWindowTexts.h"
#include "modRegistry.h"
#include "ScreenMatch.h"

#include <QLoggingCategory>
#include <QPointer>

#include <cmath>
#include <limits>

Q_LOGGING_CATEGORY(lcLink, "archivon.worklink")

namespace {

const char *const kRestTip = "Dubbelklik en ga op het venster met gegevens staan";
const char *const kWaitTip = "Dubbelklik om het open te annuleren";

// The text between the first "(" of a title and the ")" after it.
QString betweenBrackets(const QString &title)
{
    // "X (Jansen) (2)" gives "Jansen". Without a closing bracket the length is -1, which makes
    // mid() take the whole rest of the title.
    const qsizetype open = title.indexOf(QLatin1Char('('));
    if (open < 0)
        return QString();
    const qsizetype close = title.indexOf(QLatin1Char(')'), open + 1);
    return title.mid(open + 1, close < 0 ? -1 : close - open - 1).trimmed();
}

// Everything after the second "-" of a title.
QString afterSecondDash(const QString &title)
{
    // "Medicom - Dossier - 47-11" gives "47-11": later dashes belong to the value. With fewer than
    // two dashes the result is empty.
    const qsizetype first = title.indexOf(QLatin1Char('-'));
    const qsizetype second = first < 0 ? -1 : title.indexOf(QLatin1Char('-'), first + 1);
    return second < 0 ? QString() : title.mid(second + 1).trimmed();
}

qint64 wholeNumber(const QString &value)
{
    // In the default rounding mode halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes
    // 4.
    return qint64(std::nearbyint(SimpelFunc::fncVal(value)));
}

} // namespace

OpenFromWindow::OpenFromWindow(WindowSystem &prmWindows, ControlReader &prmReader, QObject *parent)
    : QObject(parent), m_windows(prmWindows), m_reader(prmReader), m_toolTip(QString::fromUtf8(kRestTip))
{
    m_mailClient = [] { return modRegistry::fncGetMailClient(); };
    // Outlook's object model is not on this desktop.
    m_outlookSelection = [] { return std::optional<QList<OutlookItem>>(); };
    ClearTypes();
    m_menu << QString();
}

OpenFromWindow::~OpenFromWindow() = default;

bool OpenFromWindow::fncCanWork(PromptService &prmPrompts, const clsTranslate *prmTranslate)
{
    if (!WindowSystem::waylandWithoutX11())
        return true;
    static bool said = false;
    if (!said) {
        // Set before the box is shown, so that a call arriving while the box is open does not put
        // up a second one.
        said = true;
        const QString dutch = QStringLiteral(
            "De koppeling met vensters van andere programma's werkt niet in een Wayland-sessie zonder X11. "
            "De koppeling blijft uit.");
        prmPrompts.msgBox(translatedText(prmTranslate, dutch),
                          int(prompt::OkOnly) | int(prompt::Information), PromptService::applicationTitle());
    }
    return false;
}


QString OpenFromWindow::setting(const QString &key, const QString &defaultValue) const
{
    return General::fncGetSetting(glbRegAppl, glbRegSection, key, defaultValue, glbDbConnection).toString();
}

// ------------------------------------------------------------------ types

qint32 OpenFromWindow::ClearTypes()
{
    // One blank entry stays, so the list has an entry 0 while the count is 0. Room for more than
    // one type has to be made with RedimTypes before AddTypes.
    m_types = {TypeEntry()};
    m_typeCount = 0;
    return 0;
}

qint32 OpenFromWindow::RedimTypes(qint32 prmNumberOfItems)
{
    // Replaces the entries instead of resizing them, so types added before are lost. The count is
    // left alone; ClearTypes is what sets it back to 0.
    m_types = QList<TypeEntry>(qMax(0, prmNumberOfItems));
    return 0;
}

qint32 OpenFromWindow::AddTypes(const QString &prmType, const QString &prmDescription, qint32 prmId)
{
    ++m_typeCount;
    // With room for two types, a third call raises the count to 3 and sets a menu entry, but
    // stores no type; mnuType_Click ignores that entry.
    const qint32 position = m_typeCount - 1;
    // Beyond the room made for them a type is counted, not kept; beyond
    // ten it gets no menu entry.
    if (position < m_types.size())
        m_types[position] = {prmType, prmDescription, prmId};
    if (position < kMenuEntries) {
        while (m_menu.size() <= position)
            m_menu << QString();
        m_menu[position] = prmDescription;
    }
    return 0;
}

QStringList OpenFromWindow::menuEntries() const
{
    return m_menu;
}

void OpenFromWindow::setCurrent(int index)
{
    // at() needs an index inside the list; the callers check this beforehand.
    const TypeEntry &entry = m_types.at(index);
    m_currentType = entry.type;
    m_currentTypeId = entry.id;
    m_caption = entry.description;
}

// ---------------------------------------------------------------- loading

void OpenFromWindow::Form_Load()
{
    if (m_loaded)
        return;
    // Set ahead of the type check: a load that finds no types counts as loaded too and leaves
    // m_screens null.
    m_loaded = true;
    if (m_typeCount == 0 || m_types.isEmpty())
        return;
    // A stored position outside the list, or no number at all, shows the
    // first type.
    const qint64 position = wholeNumber(setting(QStringLiteral("OpenViaWindowDefaultType"), QStringLiteral("0")));
    setCurrent(position >= 0 && position < m_types.size() ? int(position) : 0);
    fncLoadScreens();
    if (wholeNumber(setting(QStringLiteral("OpenViaWindowInSystray"), QStringLiteral("0"))) == 1) {
        m_trayMode = true;
        m_trayTip = QStringLiteral("Open dossier '") + m_caption + QLatin1Char('\'');
    }
    Q_EMIT shownChanged();
}

bool OpenFromWindow::hasKeptPlace() const
{
    return !setting(QStringLiteral("OpenViaWindowTop"), QString()).trimmed().isEmpty()
           || !setting(QStringLiteral("OpenViaWindowleft"), QString()).trimmed().isEmpty();
}

QPoint OpenFromWindow::floatingPosition(const QSize &prmScreenTwips) const
{
    qint64 top = wholeNumber(setting(QStringLiteral("OpenViaWindowTop"), QStringLiteral("500")));
    qint64 left = wholeNumber(setting(QStringLiteral("OpenViaWindowleft"), QStringLiteral("500")));
    if (top > prmScreenTwips.height())
        top = 0;
    // The two axes are checked separately, so a place too far right keeps its height. A value
    // equal to the screen's size is still kept.
    if (left > prmScreenTwips.width())
        left = 0;
    return QPoint(int(left), int(top));
}

void OpenFromWindow::Form_Unload(qint32 prmTop, qint32 prmLeft)
{
    // Comes before the loaded check, so the pictures and the tip go back to rest in either case.
    // The place is stored just for a window that was loaded.
    stopWaiting();
    if (!m_loaded)
        return;
    const qint32 top = General::fncSaveSetting(glbRegAppl, glbRegSection, QStringLiteral("OpenViaWindowTop"),
                                               QString::number(prmTop), glbDbConnection);
    const qint32 left = General::fncSaveSetting(glbRegAppl, glbRegSection, QStringLiteral("OpenViaWindowleft"),
                                                QString::number(prmLeft), glbDbConnection);
    if (top != 0 || left != 0)
        qCWarning(lcLink) << "the window link's place was not kept:" << top << left;
}

void OpenFromWindow::fncLoadScreens()
{
    // A new object for each load, so screens of the previous type cannot take part in the match. A
    // failed read is logged and does not stop the link.
    m_screens = std::make_unique<clsAllScreens>();
    if (m_screens->GetScreens(m_currentTypeId, glbDbConnection) != 0)
        qCWarning(lcLink) << "the screens of type" << m_currentType
                          << "could not all be read:" << m_screens->lastError().text();
}

qint32 OpenFromWindow::fncGetSearchValues(const QList<clsScreenSetting> &prmCaptureList, QString &prmResult) const
{
    prmResult = m_screens ? ScreenMatch::fncGetSearchValues(prmCaptureList, *m_screens) : QString();
    return 0;
}

// ---------------------------------------------------------------- waiting

void OpenFromWindow::setUseForSetting(bool prmUse)
{
    m_useForSetting = prmUse;
    if (!prmUse)
        return;
    // Loading comes first because it picks the stored default type, which entry 0 then replaces.
    // The toggle at the end means that a second call with true while waiting ends the wait.
    Form_Load();
    if (!m_types.isEmpty())
        setCurrent(0);
    fncToggle(Source::Label);
}

void OpenFromWindow::startWaiting()
{
    m_waiting = true;
    // Forgets the last answer, so the first step of this wait that reaches the Outlook rule asks
    // again. The rest counter is not reset: after a capture it stands at 6, and a pointer still on
    // the saved pixel counts on to 7 without a second capture.
    m_mailProgram.reset();
    m_toolTip = QString::fromUtf8(kWaitTip);
    Q_EMIT waitingChanged(true);
    Q_EMIT shownChanged();
}

void OpenFromWindow::stopWaiting()
{
    // The fields are settled before the signals go out, so receivers read the resting state.
    // Calling this while not waiting is harmless: waitingChanged is then left out.
    const bool was = m_waiting;
    m_waiting = false;
    m_picOpenVisible = true;
    m_trayPicture = Picture::Open;
    m_toolTip = QString::fromUtf8(kRestTip);
    if (was)
        Q_EMIT waitingChanged(false);
    Q_EMIT shownChanged();
}

void OpenFromWindow::fncToggle(Source prmSource)
{
    if (!m_waiting) {
        startWaiting();
        return;
    }
    // Ending the wait from the open picture or the tray still runs one step when a title rule is
    // on, so a matching window is picked up at once.
    stopWaiting();
    if ((prmSource == Source::PicOpen || prmSource == Source::Tray) && (m_useDare || m_useMedicom))
        tmrWaitForOpen_Timer();
}

void OpenFromWindow::tmrLight_Timer()
{
    // From rest, the first tick hides the open picture and leaves the tray at Open; the second
    // shows it again and sets the tray to Close. From there the two states alternate.
    if (m_picOpenVisible || (m_trayMode && m_trayPicture == Picture::Close)) {
        m_picOpenVisible = false;
        m_trayPicture = Picture::Open;
    } else {
        m_picOpenVisible = true;
        m_trayPicture = Picture::Close;
    }
    Q_EMIT shownChanged();
}

bool OpenFromWindow::titleRules()
{
    QString title;
    // DARE goes first and returns either way, so with both modes on Medicom is not looked for.
    if (m_useDare) {
        if (General::fncFindWindowByTitle(QStringLiteral("TOEGANG RELATIES"), title, m_windows) == 0)
            return false;
        // The wait ends before the signal, because the receiver may delete this object or start a
        // new wait.
        stopWaiting();
        Q_EMIT OpenDossier(m_currentType, betweenBrackets(title));
        return true;
    }
    if (m_useMedicom) {
        if (General::fncFindWindowByTitle(QStringLiteral("Medicom - Dossier"), title, m_windows) == 0)
            return false;
        stopWaiting();
        Q_EMIT OpenDossier(m_currentType, afterSecondDash(title));
        return true;
    }
    return false;
}

bool OpenFromWindow::outlookRule()
{
    if (!m_mailProgram)
        m_mailProgram = m_mailClient ? m_mailClient() : qint16(modRegistry::MailOther);
    if (*m_mailProgram != modRegistry::MailOutlook)
        return false;
    QString use;
    {
        // The inner block ends the settings object before any receiver of the signal runs.
        clsSettings settings;
        settings.setDbConnection(glbDbConnection);
        settings.GetSetting(m_currentType, QStringLiteral("UseOutlook"), use, true);
    }
    if (use != QLatin1String("1") || !m_outlookSelection)
        return false;
    const std::optional<QList<OutlookItem>> selection = m_outlookSelection();
    if (!selection)
        return false;
    bool raised = false;
    // One signal goes out per selected contact, and a receiver may delete this object in between;
    // the guard ends the loop then. The selection is a local copy and does not depend on the
    // object.
    QPointer<OpenFromWindow> alive(this);
    for (const OutlookItem &item : *selection) {
        if (item.MessageClass != QLatin1String("IPM.Contact"))
            continue;
        raised = true;
        Q_EMIT OpenDossier(m_currentType, item.FileAs);
        if (!alive)
            return true;
    }
    if (raised)
        stopWaiting();
    return raised;
}

void OpenFromWindow::cursorRule(std::optional<QPoint> &read)
{
    // Handed back to the caller, which saves it for comparison in the next step.
    read = m_windows.pointerPosition();
    if (!read)
        return;
    if (*read != m_savedPosition) {
        m_restCounter = 0;
        return;
    }
    // It stops growing where it would overflow: after hours at rest it
    // would otherwise come round to the capture again.
    if (m_restCounter < std::numeric_limits<qint16>::max())
        ++m_restCounter;
    // Equality gives one capture per rest. The step that first sees a new pixel sets 0 and the
    // next six count 1 to 6, so at 250 ms the capture comes about 1.5 seconds after that first
    // step.
    if (m_restCounter != kRestSteps)
        return;
    stopWaiting();
    QList<clsScreenSetting> capture;
    modGetWindowTexts::fncGetWindowTexts(capture, m_windows, m_reader);
    if (capture.isEmpty()) {
        // A window without any text: wait again.
        m_restCounter = 0;
        // The wait was stopped just above, so this toggle starts it again; with the counter at 0
        // the pointer must rest its full time once more.
        fncToggle(Source::Label);
        return;
    }
    if (m_useForSetting) {
        Q_EMIT FormSelected(m_currentTypeId, capture);
    } else {
        QString values;
        fncGetSearchValues(capture, values);
        Q_EMIT OpenDossier(m_currentType, values);
    }
}

void OpenFromWindow::tmrWaitForOpen_Timer()
{
    QPointer<OpenFromWindow> alive(this);
    std::optional<QPoint> read;
    bool raised = titleRules();
    if (alive && !raised)
        raised = outlookRule();
    if (alive && !raised)
        cursorRule(read);
    // When an earlier rule fired, the pointer was not read and (0, 0) is saved, so a pointer
    // elsewhere starts its rest count afresh in the next step.
    if (alive)
        m_savedPosition = read.value_or(QPoint(0, 0));
}

void OpenFromWindow::mnuType_Click(int prmIndex)
{
    // Both limits are needed: the list can have room for more types than were added, and the count
    // can exceed the room.
    if (prmIndex < 0 || prmIndex >= m_types.size() || prmIndex >= m_typeCount)
        return;
    // Must precede the loading, which reads the screens by the current type's id.
    setCurrent(prmIndex);
    fncLoadScreens();
    if (m_trayMode)
        m_trayTip = translatedText(m_translate, QStringLiteral("Open dossier '$%$'"), {m_caption});
    Q_EMIT shownChanged();
}
