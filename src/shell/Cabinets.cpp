/*
 * Keeps the dossier types in glbTypes and answers from that list what the current user may see,
 * open, quick-open or create. fncLoadTypes fills the list and setUser supplies the name, groups
 * and rights flag; the filters then work out access afresh through fncAccess on every call.
 * CanCreate is the exception: fncApplyAccess stores it in the entries, so it has to run after a
 * load or a change of user and before fncOpenTypeSearch reads it. That method passes a series of
 * checks before it touches the search window, and reports a refusal as a DbError.
 */
#include "Cabinets.h"

#include "ModUserAuth.h"
#include "PromptService.h"
#include "Recordset.h"
#include "SharedWindows.h"
#include "SimpelFunc.h"
#include "clsDossierType.h"
#include "clsSettings.h"
#include "clsTable.h"
#include "clsTranslate.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcCabinets, "archivon.cabinets")

namespace {

using SimpelFunc::kCrLf;
// The key under which the users tree stands in both relation tables; fncLoadTypes binds it as the
// parameter of its two deletes.
const QString kUsersTree = QStringLiteral("InternalUserRightsTree");

} // namespace

// The result is the name's position in the table plus one, compared without case: "Pink" is found
// at index 2 and gives 3. An empty or unknown name gives 1, so a caller cannot tell it from grey.
qint32 Cabinets::fncColorIndex(const QString &prmColor)
{
    // The order is the numbering: a name inserted or moved here shifts the picture of every name
    // after it. The spellings have to match the stored ones, so add new names at the end.
    static const char *const names[] = {"grey",  "red",     "pink",      "green", "yellow", "cyaan",
                                        "bleu",  "black",   "darkred",   "darkgreen", "white"};
    const QString lower = prmColor.toLower();
    for (int i = 0; i < int(std::size(names)); ++i) {
        if (lower == QLatin1String(names[i]))
            return i + 1;
    }
    return 1;
}

QString Cabinets::fncReadColor(const DbConnection &prmDbConnection, const QString &prmDossierType)
{
    clsSettings settings;
    settings.setDbConnection(prmDbConnection);
    QString color;
    // Without a stored colour the answer is an empty string, whatever the call left in the
    // variable; fncColorIndex turns that into 1.
    if (!settings.GetSetting(QStringLiteral("Cabinet ") + prmDossierType, QStringLiteral("Color"), color, true))
        color.clear();
    return color;
}

Cabinets::Access Cabinets::fncAccess(const DossierTypeEntry &prmEntry, bool prmRightsInUse, const QString &prmUser,
                                     const QString &prmGroups)
{
    Access access;
    // With rights out of use the lists are not looked at, and the defaults of Access, all true,
    // stand.
    if (!prmRightsInUse)
        return access;
    access.visible = SimpelFunc::fncUserInList(prmUser, prmGroups, prmEntry.ShowCabinet);
    access.enabled = SimpelFunc::fncUserInList(prmUser, prmGroups, prmEntry.OpenDossier);
    // Quick-open follows OpenDossier and not ShowCabinet: a type whose cabinet is hidden from the
    // user is still offered there if its OpenDossier list admits them.
    access.quickOpen = access.enabled;
    access.canCreate = SimpelFunc::fncUserInList(prmUser, prmGroups, prmEntry.CreateDossier);
    return access;
}

// Reads the whole table into plain entries, so nothing of the recordset is needed afterwards. The
// caller has to look at failed before types, because the list is empty in both cases.
Cabinets::TypesRead Cabinets::fncReadTypes(const DbConnection &prmDbConnection)
{
    TypesRead read;
    clsTable table;
    table.setDbConnection(prmDbConnection);
    table.setTableName(QStringLiteral("tblDossierTypes"));
    // A set that does not open is a failure, never an empty table: an
    // empty table leads to clearing rows and the settings window.
    if (!table.OpenDbConnection() || !table.RecordSet() || !table.RecordSet()->isOpen()) {
        read.failed = true;
        // The recordset's own error is preferred; the table's is used when there is no recordset
        // to ask.
        read.error = table.RecordSet() ? table.RecordSet()->lastError() : table.lastError();
        // A failure that left no error behind still gets a number and a text, as the caller logs
        // and shows both.
        if (!read.error.isError())
            read.error = {-1, QStringLiteral("The dossier types could not be read."), {}};
        return read;
    }
    for (table.MoveFirst(); !table.Eof(); table.MoveNext()) {
        // CanCreate is not read here: it keeps its default of true until fncApplyAccess works it
        // out.
        DossierTypeEntry entry;
        entry.DossierType = table.GetField(QStringLiteral("DossierType")).toString();
        entry.DossierDescription = table.GetField(QStringLiteral("DossierDescription")).toString();
        entry.TypeId = table.GetField(QStringLiteral("TypeId")).toInt();
        entry.ShowCabinet = table.GetField(QStringLiteral("ShowCabinet")).toString();
        entry.OpenDossier = table.GetField(QStringLiteral("OpenDossier")).toString();
        entry.CreateDossier = table.GetField(QStringLiteral("Createdossier")).toString();
        read.types.append(entry);
    }
    return read;
}

Cabinets::Loaded Cabinets::fncLoadTypes(const DbConnection &prmDbConnection, const clsTranslate *prmTranslate,
                                        const clsUserAuth *prmUserAuth, bool prmWorkLocal,
                                        const NoTypesSeams &prmSeams, PromptService &prmPrompts)
{
    Q_UNUSED(prmWorkLocal)
    PromptService &prompts = prmPrompts;
    // Each pass reads the table anew. The loop is left with Ready once there is at least one type,
    // or with EndProgram when the user gives up; until then glbTypes keeps its former content.
    for (;;) {
        TypesRead read = fncReadTypes(prmDbConnection);
        if (read.failed) {
            qCWarning(lcCabinets).noquote() << "The dossier types could not be read:" << read.error.description
                                             << read.error.number;
            const int answer = prompts.msgBox(
                translatedText(prmTranslate, QStringLiteral("De dossiertypen kunnen niet worden gelezen.")) + kCrLf
                    + prompt::errorText(read.error.description, read.error.number),
                int(prompt::RetryCancel) | int(prompt::Critical) | int(prompt::DefaultButton2),
                PromptService::applicationTitle());
            if (answer == prompt::Retry)
                continue;
            return Loaded::EndProgram;
        }
        if (!read.types.isEmpty()) {
            // The list is replaced whole: pointers handed out by fncFindType no longer hold, and
            // each CanCreate is back at true.
            glbTypes = read.types;
            return Loaded::Ready;
        }
        // Only now that the table was read and found empty.
        for (const QString &sql : {QStringLiteral("Delete from tblDossierRelations where type = ?"),
                                   QStringLiteral("Delete from tblDossierDbRelation where dbKey = ?")}) {
            // A failed delete is logged and does not stop the loading. Both deletes run again on
            // every pass that finds the table empty.
            if (const DbError error = dbExecute(prmDbConnection, sql, {kUsersTree}); error.isError())
                qCWarning(lcCabinets).noquote() << "The users tree's relations were not cleared:" << error.text();
        }
        const bool allowCreate = ModUserAuth::fncHasRight(prmUserAuth, QStringLiteral("CreateDossierType"));
        // The seam may be unset, and calling an empty std::function throws; without it the user
        // gets the second message below.
        if (allowCreate && prmSeams.openSettings) {
            // Who may make a type is sent to the settings window, and may
            // end the program instead.
            const int answer =
                prompts.msgBox(translatedText(prmTranslate, QStringLiteral("Er zijn nog geen dossierstypen aangemaakt. Voer dit eerst uit."))
                                   + QStringLiteral("\r\n")
                                   + translatedText(prmTranslate, QStringLiteral("Kies OK om ze nu aan te maken, of Annuleren "
                                                                                 "om het programma af te sluiten.")),
                               int(prompt::OkCancel) | int(prompt::Information),
                               translatedText(prmTranslate, QStringLiteral("Aanmaken dossiertypen")));
            if (answer != prompt::Ok)
                return Loaded::EndProgram;
            // True leads to a new read, which asks again if still no type was made. False means
            // there was no settings window to open, and control falls through to the message
            // below.
            if (prmSeams.openSettings(allowCreate,
                                      ModUserAuth::fncHasRight(prmUserAuth, QStringLiteral("DeleteDossierType")),
                                      ModUserAuth::fncHasRight(prmUserAuth, QStringLiteral("UpdateDossierType"))))
                continue;
        }
        // Nothing this user can do here makes a type: someone else may, or
        // the program ends. Said once per attempt, Cancel the way out.
        const int answer = prompts.msgBox(
            translatedText(prmTranslate, QStringLiteral("U kunt hier geen dossiertypen aanmaken. Laat de beheerder een dossiertype aanmaken "
                              "en kies Opnieuw, of kies Annuleren om het programma af te sluiten.")),
            int(prompt::RetryCancel) | int(prompt::Exclamation) | int(prompt::DefaultButton2),
            translatedText(prmTranslate, QStringLiteral("Aanmaken dossiertypen")));
        if (answer != prompt::Retry)
            return Loaded::EndProgram;
    }
}

// Only stores the values. The filters use them from the next call on, but each entry's CanCreate
// stays as it was until fncApplyAccess runs.
void Cabinets::setUser(const QString &prmUser, const QString &prmGroups, bool prmRightsInUse)
{
    m_user = prmUser;
    m_groups = prmGroups;
    m_rightsInUse = prmRightsInUse;
}

// The answer runs parallel to glbTypes: item i is the access of entry i, hidden and closed types
// included.
QList<Cabinets::Access> Cabinets::fncApplyAccess()
{
    QList<Access> result;
    for (DossierTypeEntry &entry : glbTypes) {
        const Access access = fncAccess(entry, m_rightsInUse, m_user, m_groups);
        entry.CanCreate = access.canCreate;
        result.append(access);
    }
    return result;
}

// Both lists are built in one pass, so the nth description belongs to the nth key.
void Cabinets::fncQuickOpenLists(QString &prmTypes, QString &prmTypeIds) const
{
    prmTypes.clear();
    prmTypeIds.clear();
    for (const DossierTypeEntry &entry : glbTypes) {
        if (!fncAccess(entry, m_rightsInUse, m_user, m_groups).quickOpen)
            continue;
        // Every item is added with a separator in front, and the first one is cut off after the
        // loop: ";Letters;Invoices" becomes "Letters;Invoices". With no type to offer both strings
        // stay empty.
        prmTypes += QLatin1Char(';') + entry.DossierDescription;
        prmTypeIds += QLatin1Char(';') + entry.DossierType;
    }
    prmTypes = prmTypes.mid(1);
    prmTypeIds = prmTypeIds.mid(1);
}

// The pointer leads into glbTypes itself: it holds only until that list is loaded again or
// changed, and is not the caller's to delete.
const DossierTypeEntry *Cabinets::fncFindType(const QString &prmDossierType) const
{
    for (const DossierTypeEntry &entry : glbTypes) {
        if (entry.DossierType == prmDossierType)
            return &entry;
    }
    return nullptr;
}

// Both conditions count. glbReadDossiers starts as false, so nothing may be opened until it is
// set, even while rights are out of use.
bool Cabinets::fncMayOpen(const DossierTypeEntry &prmEntry) const
{
    return glbReadDossiers && fncAccess(prmEntry, m_rightsInUse, m_user, m_groups).enabled;
}

QList<DossierTypeEntry> Cabinets::fncOpenableTypes() const
{
    return typesWhere([](const Access &access) { return access.enabled; });
}

QList<DossierTypeEntry> Cabinets::fncVisibleTypes() const
{
    return typesWhere([](const Access &access) { return access.visible; });
}

// Gives copies in the order of glbTypes; changing one does not reach the kept list.
QList<DossierTypeEntry> Cabinets::typesWhere(const std::function<bool(const Access &)> &prmAllowed) const
{
    QList<DossierTypeEntry> types;
    for (const DossierTypeEntry &entry : glbTypes) {
        if (prmAllowed(fncAccess(entry, m_rightsInUse, m_user, m_groups)))
            types.append(entry);
    }
    return types;
}

// The checks run in a fixed order: known type, right to open, window present, type readable. The
// window gets its first setting only after the last check, so a refusal leaves it as it was.
DbError Cabinets::fncOpenTypeSearch(SearchWindow *prmSearchForm, const QString &prmDossierType,
                                    const QString &prmSearchString, bool prmShow, bool prmAllowNew, qint32 prmDbMode,
                                    const DbConnection &prmDbConnection, const clsTranslate *prmTranslate,
                                    PromptService &prmPrompts) const
{
    const DossierTypeEntry *entry = fncFindType(prmDossierType);
    if (!entry) {
        // A type added elsewhere since the cabinets were built, or one that
        // another program named: there is no cabinet to search.
        qCInfo(lcCabinets).noquote() << "No cabinet of type" << prmDossierType << "to search.";
        return {UnknownType, QStringLiteral("No cabinet of type %1 to search.").arg(prmDossierType), {}};
    }
    if (!fncMayOpen(*entry)) {
        prmPrompts.msgBox(translatedText(prmTranslate,
                                         QStringLiteral("U heeft geen rechten om dossiers van het type $%$ te openen."),
                                         {entry->DossierDescription}),
                          int(prompt::OkOnly) | int(prompt::Exclamation), PromptService::applicationTitle());
        return {NotAllowed, QStringLiteral("The user may not open dossiers of type %1.").arg(prmDossierType), {}};
    }
    if (!prmSearchForm) {
        fncNotBuiltYet(prmPrompts, prmTranslate, QStringLiteral("Het zoeken in een kast"));
        return {NoWindow, QStringLiteral("There is no search window."), {}};
    }
    clsDossierType type;
    type.setDbConnection(prmDbConnection);
    // A search without the type's fields would search nothing the user
    // could see: a type that cannot be read is said, not searched.
    if (const qint32 failed = type.GetType(prmDossierType)) {
        // GetType answers zero for success. Its code serves as the number in the message only when
        // the type holds no error of its own.
        const DbError &error = type.lastError();
        const QString why = error.isError() ? error.description
                                            : QStringLiteral("The dossier type %1 could not be read.").arg(prmDossierType);
        showError(prmPrompts, QStringLiteral("fncOpenTypeSearch"),
                  error.isError() ? why
                                  : QStringLiteral("Het dossiertype kon niet worden gelezen. Probeer het later opnieuw; "
                                                   "lukt het dan nog niet, meld het dan aan uw beheerder."),
                  error.isError() ? error.number : failed);
        // The returned number is the refusal, not the database's number; that one is shown in the
        // message, and the native code travels along.
        return {TypeNotRead, why, error.nativeCode};
    }
    prmSearchForm->setGlbRegAppl(QStringLiteral("ArchivonDesk"));
    prmSearchForm->setGlbRegSection(QStringLiteral("Settings"));
    prmSearchForm->setAllowCopyToLocal(prmDbMode == 2);
    prmSearchForm->setIdField(QStringLiteral("RefId"));
    prmSearchForm->setDossierType(entry->DossierType);
    prmSearchForm->setDossierDescription(entry->DossierDescription);
    prmSearchForm->setFields(type.DossierFields());
    prmSearchForm->setAllowNew(prmAllowNew);
    // New dossiers need both the menu state and the user's right: if prmAllowNew is false,
    // CanCreate is not consulted and cannot switch it on.
    if (prmSearchForm->AllowNew())
        prmSearchForm->setAllowNew(entry->CanCreate);
    prmSearchForm->PaintForm();
    prmSearchForm->setSearchString(prmSearchString);
    if (prmShow) {
        prmSearchForm->showWindow();
    } else {
        // Searched without being shown; a search window the person has open
        // is left as it is, not hidden under the dossier it finds.
        prmSearchForm->fncStartSearch();
    }
    // An empty error says that the search was handed to the window, not that it found anything.
    return {};
}

// The function's name is translated by itself first and then takes the place of $%$, so callers
// pass the untranslated Dutch text.
void fncNotBuiltYet(PromptService &prmPrompts, const clsTranslate *prmTranslate, const QString &prmFunction)
{
    prmPrompts.msgBox(
        translatedText(prmTranslate, QStringLiteral("$%$ is in deze versie van het programma nog niet beschikbaar."),
                       {translatedText(prmTranslate, prmFunction)}),
        int(prompt::OkOnly) | int(prompt::Information), PromptService::applicationTitle());
}
