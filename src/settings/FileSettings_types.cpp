// The type bar of the settings window: choosing, loading, creating,
// copying, renaming, deleting and saving dossier types, with the memo flag
// and the cabinet colour.

#include "FileSettings.h"

#include "DefaultFolderSettings.h"
#include "PromptService.h"
#include "clsTranslate.h"
#include "modData.h"

namespace {

// The copy of a tab's default folders failed; the copy's error says why.
constexpr qint32 kCopySettingsFailed = -2;

} // namespace

// Finds the loaded type by its key, because descriptions need not be unique. The result stays -1
// when no type is loaded or when the loaded type is not among those listed for this user, so
// callers have to allow for -1.
void FileSettings::selectLoadedTypeEntry()
{
    m_selectedType = -1;
    if (!typeLoaded())
        return;
    for (int entry = 0; entry < m_typeEntries.size(); ++entry) {
        if (m_types.at(m_typeEntries.at(entry) - 1).DossierType == m_currentType.DossierType()) {
            m_selectedType = entry;
            return;
        }
    }
}

// The key is the type's own, such as "Invoice Type", or that key joined to a tab type, such as
// "Invoice Type^Letters". An unchanged key sends no signal, so receivers are not made to read the
// same folders again.
void FileSettings::setSettingKey(const QString &key)
{
    if (key == m_settingKey)
        return;
    m_settingKey = key;
    Q_EMIT settingKeyChanged(key);
}

// Brings the pages to the state of no type loaded. Pending changes are dropped without a question,
// so a caller that wants them saved must ask first.
void FileSettings::clearTypePages()
{
    // Assigning into the member keeps its address, which the fields and rights parts hold. The
    // fresh value has no connection yet, so the next line gives it one.
    m_currentType = clsDossierType();
    m_currentType.setDbConnection(m_connection);
    m_fields.clear();
    m_useMemo = false;
    m_selectedColor = 0;
    m_tabs.clear();
    m_selectedTab = -1;
    m_autoCreate = false;
    m_checkList.clear();
    m_typeRights.clear();
    setSettingKey(QString());
    // Done after the parts are cleared, so that both buttons end up off whatever the change
    // callbacks of those parts did meanwhile.
    m_saveButtons.setEnabled(SaveButtons::cmdSaveType, false);
    m_saveButtons.setEnabled(SaveButtons::btnSaveChecklist, false);
    Q_EMIT typeChanged();
    Q_EMIT tabsChanged();
    Q_EMIT checkListChanged();
    Q_EMIT enabledChanged();
}

// Takes an entry counted from 0, asks about pending changes and then loads the type. The selection
// is moved first and put back on Cancel, so that the box and the loaded type agree again.
void FileSettings::cmbType_Click(int prmEntry)
{
    if (prmEntry < 0 || prmEntry >= m_typeEntries.size())
        return;
    const QString key = m_types.at(m_typeEntries.at(prmEntry) - 1).DossierType;
    m_selectedType = prmEntry;
    // The key shown by the folder settings is the type's own only while a
    // type without tabs is loaded: choosing that type again changes nothing.
    if (key == m_settingKey) {
        Q_EMIT typesChanged();
        return;
    }
    bool cancel = false;
    fncAskSaveChanges(cancel);
    if (cancel) {
        // The loaded type is looked up again rather than remembered, since Form_Load may have
        // rebuilt the entries and so changed its place.
        selectLoadedTypeEntry();
        Q_EMIT typesChanged();
        return;
    }
    (void)fncLoadType(key); // told already: a type that does not load is reported there
    selectLoadedTypeEntry();
    // When the load failed, the lookup above gave -1. The chosen entry stays selected instead,
    // which also keeps Form_Load from going on to load the first entry because it found nothing
    // selected.
    if (!typeLoaded())
        m_selectedType = prmEntry;
    Q_EMIT typesChanged();
}

// Reads the type and fills every page of it. Returns 0 once a type is loaded; otherwise the pages
// are cleared, the person has been told and the result of GetType is returned, so callers need not
// report it again.
qint32 FileSettings::fncLoadType(const QString &prmDossierType)
{
    // The bare key must be set before the tabs are loaded. cmbTabs_Click takes a tab as already
    // shown when its type equals the second part of the key: going from "A^Letters" to type B,
    // which also has a tab "Letters", would otherwise leave the folders and checklist of A on
    // show.
    setSettingKey(prmDossierType);
    m_currentType.setDbConnection(m_connection);
    const qint32 result = m_currentType.GetType(prmDossierType);
    if (result == clsDossierType::kDatabaseError)
        reportError(QStringLiteral("fncLoadType"), m_currentType.lastError());
    if (!typeLoaded()) {
        // Another user deleted it since the list was read: nothing of it
        // may stay loaded, or a delete or save would reach another type.
        if (result != clsDossierType::kDatabaseError)
            message(QStringLiteral("Dit dossiertype bestaat niet meer. Het is mogelijk door een andere gebruiker "
                                   "verwijderd."),
                    prompt::Exclamation);
        clearTypePages();
        return result;
    }
    m_useMemo = m_currentType.UseMemo();
    // The fields part reads from m_currentType, so it can only be loaded after GetType has filled
    // that object.
    m_fields.load();
    showTypeColor(prmDossierType);
    // Off before the tabs are loaded, because cmbTabs_Click asks about unsaved changes and, on
    // Cancel, would not show the tab. Nothing of the type just loaded has been edited yet.
    m_saveButtons.setEnabled(SaveButtons::cmdSaveType, false);
    m_saveButtons.setEnabled(SaveButtons::btnSaveChecklist, false);
    // An empty tab type asks for no particular tab, so the first one is chosen unless a tab has an
    // empty type itself.
    fncLoadTabs(QString());
    // Off once more, since filling the tab and its checklist may have reported changes, and
    // showing stored values is not an edit.
    m_saveButtons.setEnabled(SaveButtons::cmdSaveType, false);
    m_saveButtons.setEnabled(SaveButtons::btnSaveChecklist, false);
    Q_EMIT typeChanged();
    Q_EMIT enabledChanged();
    // Sent last: the constructor connects it to the rights list, which has to find the type
    // complete.
    Q_EMIT typeLoadedIntoPages();
    return 0;
}

// Finds the row of the stored colour. "Bleu" is the seventh colour and gives row 7; "bleu" matches
// nothing and gives 0, as the comparison is exact.
void FileSettings::showTypeColor(const QString &dossierType)
{
    const QString section = QStringLiteral("Cabinet ") + dossierType;
    QString value;
    if (!m_settings.GetSetting(section, QStringLiteral("Color"), value, true)) {
        // After a failed read the stored value is unknown, so the method stops here; going on
        // would write "Grey" over a colour that may well exist.
        if (m_settings.lastError().isError()) {
            reportError(QStringLiteral("fncLoadType"), m_settings.lastError());
            m_selectedColor = 0;
            return;
        }
        value.clear();
    }
    // An absent or empty colour is written as "Grey" at once, without waiting for cmdSaveType. If
    // that write fails it is reported, but Grey is still shown.
    if (value.isEmpty()) {
        value = QStringLiteral("Grey");
        if (!m_settings.SaveSetting(section, QStringLiteral("Color"), value))
            reportError(QStringLiteral("fncLoadType"), m_settings.lastError());
    }
    // A value that matches no colour exactly shows none, and is kept: the
    // save writes a colour only when the box shows one.
    m_selectedColor = 0;
    for (int row = 0; row < m_colors.size(); ++row) {
        if (m_colors.at(row).value == value) {
            m_selectedColor = row + 1;
            break;
        }
    }
}

// Expects the key, such as "Invoice Type", and not the description. An open recordset that is at
// its begin and its end at once has no rows, which means the key is free. The answer may be out of
// date by the time the type is made, so callers also handle kDuplicateKey.
bool FileSettings::fncDossierTypeExists(const QString &prmText)
{
    if (prmText.isEmpty())
        return false;
    RecordsetPtr found = modData::fncOpenRecordset(
        QStringLiteral("Select Id from tblDossierTypes where Dossiertype = ?"), ado::adCmdText, m_connection, {prmText});
    // A read that fails says nothing; making the type checks again.
    return found->isOpen() && !(found->Eof() && found->Bof());
}

// Tells the person itself, so a caller only has to stop when it gets true. With a type key "A^B"
// and a tab "C" the joined key would be "A^B^C", and its second part would be "B" instead of the
// tab type "C".
bool FileSettings::refusedKey(const QString &answer) const
{
    // "^" joins a type's key to its tab types and ";" separates the parts
    // of the keys that lead to a dossier's documents.
    if (!answer.contains(QLatin1Char('^')) && !answer.contains(QLatin1Char(';')))
        return false;
    message(QStringLiteral("Een omschrijving mag de tekens ^ en ; niet bevatten."), prompt::Exclamation);
    return true;
}

void FileSettings::cmdNewType_Click()
{
    if (!canNewType())
        return;
    const QString answer =
        ask(translatedText(m_translate, QStringLiteral("Geef de omschrijving van het nieuwe dossier")), QString(),
            QString());
    if (answer.isEmpty() || refusedKey(answer))
        return;
    // "Invoice" becomes the key "Invoice Type" here and "Invoicetype" in cmdCopyType_Click. The
    // key also names the colour section and the settings of the tabs, so a changed ending affects
    // those as well.
    const QString key = answer + QStringLiteral(" Type");
    const QString exists = QStringLiteral("Er bestaat al een dossiertype met deze omschrijving.");
    if (fncDossierTypeExists(key)) {
        message(exists, prompt::Exclamation);
        return;
    }
    // Made through an object of its own, so that m_currentType and its unsaved edits stay as they
    // are until Form_Load asks about them.
    clsDossierType made;
    made.setDbConnection(m_connection);
    const qint32 result = made.CreateType(key, answer);
    if (result == clsDossierType::kDuplicateKey) {
        message(exists, prompt::Exclamation);
        return;
    }
    if (result != 0) {
        reportError(QStringLiteral("cmdNewType_Click"), made.lastError());
        return;
    }
    // Has to be set before Form_Load, which looks for this description among the listed types and
    // then clears it.
    m_typeToSelect = made.DossierDescription();
    Form_Load();
}

// Builds the copy step by step and stops at the first failure, with the reason in error. It undoes
// nothing itself, so it must run inside the caller's transaction, which takes back the steps
// already done.
qint32 FileSettings::copyType(const QString &key, const QString &description, DbError &error)
{
    clsDossierType copy;
    copy.setDbConnection(m_connection);
    // Whatever fails below, its reason is the copy's last error.
    const auto failed = [&copy, &error](qint32 result) {
        error = copy.lastError();
        return result;
    };
    if (const qint32 made = copy.CreateType(key, description))
        return failed(made);
    // Taken from the type in memory, so a memo flag that was changed but not yet saved goes into
    // the copy too.
    copy.setUseMemo(m_currentType.UseMemo());
    for (const clsField &field : m_currentType.DossierFields()) {
        // The description position is held as text: "3" gives 3, while an empty text, one that is
        // no number and a negative number all give 0.
        copy.CreateField(field.Order(), field.FieldDescription(), field.FieldIsExternal(), field.FieldIsIndex(),
                         qMax(0, field.Description().trimmed().toInt()), field.FieldType());
    }
    // setUseMemo changes only the object; this writes it, as cmdSaveType_Click does for the loaded
    // type.
    if (const qint32 written = copy.UpdateCurrentType())
        return failed(written);
    // Counts on the type having a tab right after CreateType, because first() may not be called on
    // an empty list. That tab is removed so that the copy ends up with just the tabs of the
    // original, in their order.
    if (const qint32 removed = copy.DeleteTab(copy.DossierTabs().first().TabId()))
        return failed(removed);
    for (const clsDossierTab &tab : std::as_const(m_tabs)) {
        if (const qint32 made = copy.CreateTab(tab.TabType(), tab.TabDescription(), true))
            return failed(made);
    }
    for (const clsDossierTab &tab : std::as_const(m_tabs)) {
        // For a tab "Letters" this pairs the new "Invoicetype^Letters" with the existing "Invoice
        // Type^Letters".
        const QString newKey = key + QLatin1Char('^') + tab.TabType();
        const QString existingKey = m_currentType.DossierType() + QLatin1Char('^') + tab.TabType();
        if (m_copySettings) {
            // The separate code lets cmdCopyType_Click report the failure under CopySettings
            // rather than under its own name.
            if (error = m_copySettings(newKey, existingKey); error.isError())
                return kCopySettingsFailed;
        } else if (error = DefaultFolderSettings::copySettings(m_connection, newKey, existingKey); error.isError()) {
            return -1;
        }
    }
    return 0;
}

void FileSettings::cmdCopyType_Click()
{
    if (!canCopyType())
        return;
    const QString answer =
        ask(translatedText(m_translate, QStringLiteral("Geef de omschrijving van het nieuwe dossier")), QString(),
            QString());
    if (answer.isEmpty() || refusedKey(answer))
        return;
    const QString key = answer + QStringLiteral("type");
    const QString exists = QStringLiteral("Er bestaat al een dossiertyper met deze omschrijving.");
    if (fncDossierTypeExists(key)) {
        message(exists, prompt::Exclamation);
        return;
    }
    // The copy is all there or not at all: the type, its fields, its tabs
    // and their default folders.
    DbTransaction unit(m_connection);
    if (!unit.isActive()) {
        reportError(QStringLiteral("cmdCopyType_Click"), unit.error());
        return;
    }
    DbError error;
    // The error stays empty unless copyType fails, and the code below uses that to tell its
    // failures from a failed commit.
    const qint32 result = copyType(key, answer, error);
    if (result == clsDossierType::kDuplicateKey) {
        // The transaction ends before the message appears, so it is not held open while the person
        // reads.
        unit.rollback();
        message(exists, prompt::Exclamation);
        return;
    }
    // The commit is tried only when the copy gave 0. If the commit itself fails, error is still
    // empty and the general message is shown.
    if (result != 0 || !unit.commit()) {
        unit.rollback();
        if (error.isError())
            reportError(result == kCopySettingsFailed ? QStringLiteral("CopySettings")
                                                      : QStringLiteral("cmdCopyType_Click"),
                        error);
        else
            message(QStringLiteral("Het dossiertype kon niet worden gekopieerd; er is niets gewijzigd."),
                    prompt::Critical);
        return;
    }
    m_typeToSelect = answer;
    Form_Load();
}

// Changes the description and leaves the key alone, so the colour, folders and checklists kept
// under the key still belong to the type. Nothing is written until cmdSaveType; the list already
// shows the new text.
void FileSettings::cmdRenameType_Click()
{
    if (!canRenameType())
        return;
    const QString answer =
        ask(translatedText(m_translate, QStringLiteral("Verander de naam van dit type")),
            translatedText(m_translate, QStringLiteral("Hernoem dossiertype")), m_currentType.DossierDescription());
    if (answer.isEmpty())
        return;
    m_currentType.setDossierDescription(answer);
    // The entry of the loaded type, not the first one that happens to
    // carry the same description.
    selectLoadedTypeEntry();
    // Without this the list would show the old description until the next load. A loaded type that
    // is not listed has no entry, and then the table is left as it is.
    if (m_selectedType >= 0)
        m_types[m_typeEntries.at(m_selectedType) - 1].DossierDescription = answer;
    m_saveButtons.setEnabled(SaveButtons::cmdSaveType, true);
    Q_EMIT typesChanged();
    Q_EMIT typeChanged();
}

// Returns whether the count could be read, with the answer itself in found. The two are kept apart
// so that a failed read is not taken for a type without dossiers, which would let the delete go
// ahead. It takes the numeric id and not the text key.
bool FileSettings::rowsOfType(qint32 typeId, bool &found, DbError &error)
{
    found = false;
    RecordsetPtr rows = modData::fncOpenRecordset(
        QStringLiteral("Select count(*) from tblDossierReference where DossierType = ?"), ado::adCmdText, m_connection,
        {typeId});
    // A count gives one row even when it counts nothing, so an empty result is treated as a failed
    // read.
    if (!rows->isOpen() || rows->Eof()) {
        error = rows->lastError();
        return false;
    }
    found = rows->Fields(0).Value().toLongLong() > 0;
    return true;
}

// Deletes the loaded type after a confirmation whose default answer is No. The test for dossiers
// and the delete share one transaction, and each branch that fails only stores its message in
// tell.
void FileSettings::cmdDelType_Click()
{
    if (!canDeleteType())
        return;
    if (m_prompts.msgBox(translatedText(m_translate, QStringLiteral("Wilt u het dossiertype $%$ verwijderen?"),
                                        {m_currentType.DossierDescription()}),
                         int(prompt::YesNo) | int(prompt::Question) | int(prompt::DefaultButton2),
                         translatedText(m_translate, QStringLiteral("Bevestigen verwijderen")))
        != prompt::Yes)
        return;
    // What went wrong is said once the unit has ended: a box inside it
    // would keep every other writer of the office waiting.
    std::function<void()> tell;
    {
        // No dossier of the type may be made between the test and the
        // delete.
        DbTransaction unit(m_connection);
        bool hasDossiers = false;
        DbError error;
        if (!unit.isActive()) {
            // The error is captured by value, because unit and the local error are gone by the
            // time tell runs.
            tell = [this, error = unit.error()] { reportError(QStringLiteral("cmdDelType_Click"), error); };
        } else if (!rowsOfType(m_currentType.DossierId(), hasDossiers, error)) {
            tell = [this, error] { reportError(QStringLiteral("cmdDelType_Click"), error); };
        } else if (hasDossiers) {
            tell = [this] {
                m_prompts.msgBox(
                    translatedText(
                        m_translate,
                        QStringLiteral("Er zijn nog dossiers van dit type aanwezig. Verwijderen is niet mogelijk")),
                    int(prompt::OkOnly), PromptService::applicationTitle());
            };
        } else if (const qint32 deleted = m_currentType.DeleteCurrentType(); deleted != 0 || !unit.commit()) {
            // Only a database error has a reason worth showing from lastError. Any other result,
            // and a failed commit after a delete that gave 0, gets the general message.
            if (deleted == clsDossierType::kDatabaseError)
                tell = [this, error = m_currentType.lastError()] {
                    reportError(QStringLiteral("cmdDelType_Click"), error);
                };
            else
                tell = [this] {
                    message(QStringLiteral("Het dossiertype kon niet worden verwijderd."), prompt::Critical);
                };
        } else {
            // The edits belonged to the type just deleted; with the buttons left on, Form_Load
            // would ask to save them when it chooses another type.
            m_saveButtons.setEnabled(SaveButtons::cmdSaveType, false);
            m_saveButtons.setEnabled(SaveButtons::btnSaveChecklist, false);
        }
    }
    if (tell)
        tell();
    // Also runs after a refusal or failure, so that the list matches the table again.
    Form_Load();
}

// Serves as the save command of the cmdSaveType button as well, and returns true only once the
// transaction is committed. Every other way out tells the person why, except when no type is
// loaded, and leaves the button on.
bool FileSettings::cmdSaveType_Click()
{
    if (!typeLoaded())
        return false;
    if (m_fields.entries(CoverSheetFields::List::Index).isEmpty()) {
        message(QStringLiteral("Kies minstens één veld als zoekveld"), prompt::Information);
        return false;
    }
    if (m_fields.entries(CoverSheetFields::List::Description).isEmpty()) {
        message(QStringLiteral("Kies minstens één veld als dossieromschrijving"), prompt::Information);
        return false;
    }
    // The colour and the type are saved together or not at all.
    DbTransaction unit(m_connection);
    if (!unit.isActive()) {
        reportError(QStringLiteral("cmdSaveType_Click"), unit.error());
        return false;
    }
    // Row 0 means the stored value matched no colour, and then it is left untouched. Row 7 writes
    // "Bleu", the value at index 6.
    if (m_selectedColor > 0
        && !m_settings.SaveSetting(QStringLiteral("Cabinet ") + m_currentType.DossierType(), QStringLiteral("Color"),
                                   m_colors.at(m_selectedColor - 1).value)) {
        // The unit ends before the person is told.
        unit.rollback();
        reportError(QStringLiteral("cmdSaveType_Click"), m_settings.lastError());
        return false;
    }
    const qint32 result = m_currentType.UpdateCurrentType();
    // The order in this test matters: a result other than 0 must not reach the commit, or the
    // colour would be saved without the type.
    if (result == 0 && unit.commit()) {
        // Pending checklist edits are not this button's: they stay pending.
        m_saveButtons.setEnabled(SaveButtons::cmdSaveType, false);
        Q_EMIT typeChanged();
        return true;
    }
    unit.rollback();
    // After a failed commit the result is still 0, which falls to the default branch.
    switch (result) {
    case clsDossierType::kChangedByOther:
        message(QStringLiteral("Dit dossiertype is intussen door een andere gebruiker gewijzigd. Uw wijzigingen zijn "
                               "niet opgeslagen."),
                prompt::Exclamation);
        break;
    case clsDossierType::kNotFound:
        message(QStringLiteral("Dit dossiertype bestaat niet meer. Het is mogelijk door een andere gebruiker "
                               "verwijderd."),
                prompt::Exclamation);
        break;
    case clsDossierType::kDatabaseError:
        reportError(QStringLiteral("cmdSaveType_Click"), m_currentType.lastError());
        break;
    default:
        message(QStringLiteral("Het dossiertype kon niet worden opgeslagen."), prompt::Critical);
        break;
    }
    return false;
}

void FileSettings::chkUseMemo_Click(bool prmChecked)
{
    if (!canEditType()) {
        Q_EMIT typeChanged(); // the box shows the type's value again
        return;
    }
    // The shown value and the type's own value are kept separately and have to change together:
    // the box reads the first, the save writes the second.
    m_useMemo = prmChecked;
    m_currentType.setUseMemo(prmChecked);
    m_saveButtons.setEnabled(SaveButtons::cmdSaveType, true);
    Q_EMIT typeChanged();
}

// Rows run from 1 up to the number of colours, so 0 is refused and the signal puts the box back.
// An accepted row only changes what is shown; cmdSaveType_Click reads m_selectedColor and stores
// the colour.
void FileSettings::cmbCabinetColor_Click(int prmRow)
{
    if (!canEditType() || prmRow < 1 || prmRow > m_colors.size()) {
        Q_EMIT typeChanged();
        return;
    }
    m_selectedColor = prmRow;
    m_saveButtons.setEnabled(SaveButtons::cmdSaveType, true);
    Q_EMIT typeChanged();
}
