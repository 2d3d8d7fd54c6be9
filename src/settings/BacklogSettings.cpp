/*
 * Holds the image folder and the rows of one number of tabs in memory, between the stored settings
 * and the page. fncLoad and cmbNumberOfTabs_Click fill them from the settings; the setters change
 * them and raise the pending flag through setPending, which tells the callback.
 * cmdSaveBacklog_Click writes the folder and the rows shown in one transaction and then lowers the
 * flag. setContext comes first, since reading and saving use its connection.
 */
#include "BacklogSettings.h"

#include "PromptService.h"
#include "clsTranslate.h"

void BacklogSettings::setContext(const AppContext &prmContext)
{
    m_connection = prmContext.connection;
    m_settings.setDbConnection(prmContext.connection);
    m_translate = prmContext.translate;
}

// keyOf(3, true, 7) gives "3 NameDoc07": the row is padded to two digits, the number of tabs is
// not. Loading and saving both take their keys from here, so another format would no longer find
// the stored rows.
QString BacklogSettings::keyOf(int prmTabs, bool prmName, int prmRow)
{
    return QStringLiteral("%1 %2%3")
        .arg(prmTabs)
        .arg(prmName ? QStringLiteral("NameDoc") : QStringLiteral("Doc"))
        .arg(prmRow, 2, 10, QLatin1Char('0'));
}

void BacklogSettings::setPending(bool pending)
{
    m_pending = pending;
    if (m_changed)
        m_changed(pending);
}

QString BacklogSettings::read(const QString &key)
{
    QString value;
    if (m_settings.GetSetting(kSection, key, value, true))
        return value;
    // GetSetting can also return false without an error; that gives an empty text and no message.
    if (m_settings.lastError().isError())
        showError(m_prompts, QStringLiteral("fncLoadSettings"), m_settings.lastError().description,
                  m_settings.lastError().number);
    return QString();
}

void BacklogSettings::fncLoad()
{
    m_path = read(QStringLiteral("Path"));
    cmbNumberOfTabs_Click(1);
    // The click above opens rows 0 and 1 and may lock the number. A load lifts that lock and
    // leaves just row 0 open.
    m_numberEnabled = true;
    fncEnableBacklogRows(0, false);
    setPending(false);
}

void BacklogSettings::cmbNumberOfTabs_Click(int prmTabs)
{
    if (prmTabs < 1 || prmTabs > kMostTabs)
        return;
    m_tabs = prmTabs;
    for (int i = 0; i < kRowCount; ++i) {
        m_rows[i].folder = read(keyOf(prmTabs, false, i));
        m_rows[i].name = read(keyOf(prmTabs, true, i));
    }
    fncEnableBacklogRows(prmTabs, false);
    if (m_lockNumber)
        m_numberEnabled = false;
}

qint32 BacklogSettings::fncEnableBacklogRows(int prmCount, bool prmDisable)
{
    // With a count of 3, rows 0 to 3 open and 4 to 19 close. prmDisable reverses both groups.
    for (int i = 0; i < kRowCount; ++i)
        m_rows[i].enabled = (i <= prmCount) != prmDisable;
    return 0;
}

void BacklogSettings::setPath(const QString &prmPath)
{
    // Setting the path already held does not count as a change.
    if (!m_allowEdit || prmPath == m_path)
        return;
    m_path = prmPath;
    setPending(true);
}

void BacklogSettings::setFolder(int prmRow, const QString &prmText)
{
    if (!m_allowEdit || prmRow < 0 || prmRow >= kRowCount || !m_rows[prmRow].enabled
        || m_rows[prmRow].folder == prmText)
        return;
    m_rows[prmRow].folder = prmText;
    setPending(true);
}

void BacklogSettings::setName(int prmRow, const QString &prmText)
{
    if (!m_allowEdit || prmRow < 0 || prmRow >= kRowCount || !m_rows[prmRow].enabled || m_rows[prmRow].name == prmText)
        return;
    m_rows[prmRow].name = prmText;
    setPending(true);
}

bool BacklogSettings::cmdSaveBacklog_Click()
{
    const auto text = [this](const QString &dutch) { return translatedText(m_translate, dutch); };
    if (!m_allowEdit) {
        m_prompts.msgBox(text(QStringLiteral("U heeft geen recht om de instellingen te wijzigen.")),
                         int(prompt::OkOnly) | int(prompt::Exclamation), PromptService::applicationTitle());
        return false;
    }
    // The folder and the 40 keys together, or nothing.
    DbTransaction unit(m_connection);
    // The unit ends before the person is told.
    const auto fail = [this, &unit](const DbError &error) {
        unit.rollback();
        showError(m_prompts, QStringLiteral("cmdSaveBacklog_Click"), error.description, error.number);
        return false;
    };
    if (!unit.isActive())
        return fail(unit.error());
    if (!m_settings.SaveSetting(kSection, QStringLiteral("Path"), m_path))
        return fail(m_settings.lastError());
    // Before the first load m_tabs is 0 and just the folder is written. Closed rows are saved
    // along with the open ones.
    if (m_tabs >= 1) {
        for (int i = 0; i < kRowCount; ++i) {
            if (!m_settings.SaveSetting(kSection, keyOf(m_tabs, false, i), m_rows[i].folder)
                || !m_settings.SaveSetting(kSection, keyOf(m_tabs, true, i), m_rows[i].name))
                return fail(m_settings.lastError());
        }
    }
    if (!unit.commit())
        return fail({ado::adErrEngine, QStringLiteral("The backlog settings could not be committed."), {}});
    // Reached after a successful commit; a failure leaves the edits in memory and the pending flag
    // as it was, so the save can be repeated.
    m_numberEnabled = true;
    setPending(false);
    return true;
}

void BacklogSettings::cmdBrowseBackLogPath_Click(quintptr prmOwner)
{
    if (!m_allowEdit)
        return;
    const QString title = QStringLiteral("Selecteer de map met backlog bestanden");
    const QString folder = m_prompts.folderDialog(translatedText(m_translate, title), prmOwner);
    if (!folder.isEmpty())
        setPath(folder);
}
