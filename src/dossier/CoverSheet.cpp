#include "CoverSheet.h"

#include "DocumentTree.h"
#include "DossierKey.h"
#include "DossierRecords.h"
#include "DossierWindowLogic.h"
#include "PromptService.h"
#include "SimpelFunc.h"
#include "clsTranslate.h"
#include "modDossierFunctions.h"
#include "modKarvelFunctions.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcCoverSheet, "archivon.coversheet")

namespace {

const QString kList = QStringLiteral(";");
const QString kDossierTable = QStringLiteral("tblDossierReference");
const QString kTabTable = QStringLiteral("tblDossierRefTabs");

QString fieldName(qint32 n)
{
    return QStringLiteral("Field%1").arg(n);
}

QString valueName(qint32 n)
{
    return QStringLiteral("Value%1").arg(n);
}

} // namespace

const QString CoverSheet::kFieldSeparator = QStringLiteral("$@$");

CoverSheet::CoverSheet(PromptService &prmPrompts, QObject *parent)
    : QObject(parent)
    , lclPrompts(prmPrompts)
{
    lclDossier.setTableName(kDossierTable);
    lclTabs.setTableName(kTabTable);
    // The sheet's writes are said where the sheet asks its questions.
    lclDossier.setPromptService(&lclPrompts);
    lclTabs.setPromptService(&lclPrompts);
}

CoverSheet::~CoverSheet() = default;

int CoverSheet::ask(const QString &text, prompt::Buttons buttons, prompt::Icon icon, const QString &title) const
{
    return lclPrompts.msgBox(text, int(buttons) | int(icon), title);
}

// Plain box, the program's title: the description, a blank and the number.
void CoverSheet::report(const DbError &error) const
{
    ask(QStringLiteral("%1 %2").arg(error.description).arg(error.number), prompt::OkOnly, prompt::NoIcon,
        PromptService::applicationTitle());
}

// Another user changed the row since it was read; the caller keeps what
// was typed.
void CoverSheet::reportConflict() const
{
    ask(translatedText(lclTranslate,
                       QStringLiteral("Dit dossier is intussen door een andere gebruiker gewijzigd. "
                                      "Uw wijzigingen zijn niet opgeslagen.")),
        prompt::OkOnly, prompt::Exclamation, PromptService::applicationTitle());
}

bool CoverSheet::onRow() const
{
    return lclDossier.Connected() && !lclDossier.Eof() && !lclDossier.Bof();
}

QString CoverSheet::field(const QString &name)
{
    return lclDossier.GetField(name).toString();
}

void CoverSheet::setField(const QString &name, const QVariant &value)
{
    QVariant given = value;
    lclDossier.SetField(name, given);
}

void CoverSheet::loadType()
{
    if (lclDbConnection.isNull())
        return;
    if (lclType.GetType(lclDossierType) == clsDossierType::kDatabaseError)
        showError(lclPrompts, QStringLiteral("Set DbConnection of ctrlVoorblad"), lclType.lastError().description,
                  lclType.lastError().number);
}

void CoverSheet::setDossierType(const QString &prmDossierType)
{
    lclDossierType = prmDossierType;
    loadType();
}

void CoverSheet::setDbConnection(const DbConnection &prmDbConnection)
{
    lclDbConnection = prmDbConnection;
    lclDossier.setDbConnection(prmDbConnection);
    lclTabs.setDbConnection(prmDbConnection);
    lclType.setDbConnection(prmDbConnection);
    if (!lclDossierType.isEmpty())
        loadType();
}

void CoverSheet::setId(qint32 prmId)
{
    lclId = prmId;
    lclDossier.setCriteria(QStringLiteral("RefId = ?"), {prmId});
}

qint32 CoverSheet::Id()
{
    if (onRow()) {
        const qint32 refId = field(QStringLiteral("RefId")).toInt();
        if (refId != 0)
            return refId;
    }
    return lclId;
}

QString CoverSheet::ExternalId()
{
    if (!onRow())
        return {};
    lclKeyField = field(QStringLiteral("ExternalField")).toInt();
    return lclKeyField != 0 ? field(valueName(lclKeyField)) : field(QStringLiteral("RefId"));
}

QString CoverSheet::Description()
{
    const QString list = field(QStringLiteral("Description")).trimmed();
    if (!list.isEmpty())
        lclDescriptionList = list;
    QString result;
    const qint32 items = SimpelFunc::fncCountItems(lclDescriptionList, kList);
    for (qint32 k = 1; k <= items; ++k) {
        // An item that names no row (empty, no number, beyond the sheet)
        // contributes nothing.
        qint32 row = 0;
        if (!SimpelFunc::isWholeNumber(SimpelFunc::fncGetItem(lclDescriptionList, k, kList).trimmed(), &row)
            || row < 1 || row > kMostRows)
            continue;
        if (!result.trimmed().isEmpty())
            result += QLatin1Char(' ');
        result += field(valueName(row)).trimmed();
    }
    return result.isEmpty() ? translatedText(lclTranslate, QStringLiteral("Nog niet bekend")) : result;
}

void CoverSheet::openTabTable(qint32 refId)
{
    lclTabs.setCriteria(QStringLiteral("DossierReferenceId = ?"), {refId});
    // Id after the order: rows another program left at one order still
    // come in one order every time.
    lclTabs.setOrdering(QStringLiteral("intOrder, Id"));
    lclTabs.OpenDbConnection();
}

qint32 CoverSheet::OpenObject()
{
    QString settings;
    return OpenObject(settings);
}

qint32 CoverSheet::OpenObject(QString &Settings)
{
    Settings.clear();
    lclNew = false;
    lclNotFound = false;
    lclMadeHere = false;
    lclDossier.OpenDbConnection();
    const RecordsetPtr rows = lclDossier.RecordSet();
    lclRecordOpened = rows && rows->isOpen();
    openTabTable(lclId);

    qint32 result = kNotOpened;
    if (!lclRecordOpened) {
        report(lclDossier.lastError());
    } else if (lclDossier.Eof()) {
        // No such dossier: there is nothing to show, and nothing a save
        // could write into.
        lclNew = true;
        lclNotFound = true;
        lclSaveVisible = true;
        Q_EMIT saveVisibleChanged(true);
        result = kNoRow;
    } else {
        fncShowRecord();
        result = kOpened;
    }
    Settings = field(QStringLiteral("SaveSettings"));
    return result;
}

void CoverSheet::fncShowRecord()
{
    lclLoading = true;
    lclShownId = field(QStringLiteral("RefId"));
    // A sheet whose memo flag cannot be read shows the memo rather than
    // hide what it may hold.
    const QVariant useMemo = lclDossier.GetField(QStringLiteral("UseMemo"));
    lclUsesMemo = !useMemo.isValid() || useMemo.toString() == QLatin1String("1");
    lclKeyField = field(QStringLiteral("ExternalField")).toInt();
    const QString list = field(QStringLiteral("Description"));
    if (!list.trimmed().isEmpty())
        lclDescriptionList = list;

    lclDossierFields.clear();
    for (qint32 n = 1; n <= kMostRows; ++n) {
        const QString label = field(fieldName(n));
        if (label.isEmpty())
            break;
        if (lclRows.size() < n)
            lclRows.append(Row());
        Row &row = lclRows[n - 1];
        row.label = label;
        row.value = field(valueName(n));
        row.editable = lclEnabled;
        lclDossierFields << label + kFieldSeparator + row.value;
    }
    lclMemo = field(QStringLiteral("Memo"));
    lclMemoEditable = lclEnabled;
    lclEditedRows.clear();
    lclMemoEdited = false;
    lclNew = false;
    lclLoading = false;
    fncSetChanged(false);
    Q_EMIT recordShown();
}

void CoverSheet::fncShowOthersValues()
{
    // The other user's values take the place of every value this user left
    // alone; what this user typed stays, and stays pending.
    lclLoading = true;
    lclDossierFields.clear();
    for (qint32 n = 1; n <= lclRows.size(); ++n) {
        Row &row = lclRows[n - 1];
        const QString label = field(fieldName(n));
        if (!label.isEmpty())
            row.label = label;
        if (!lclEditedRows.contains(n))
            row.value = field(valueName(n));
        lclDossierFields << row.label + kFieldSeparator + row.value;
    }
    if (!lclMemoEdited)
        lclMemo = field(QStringLiteral("Memo"));
    lclShownId = field(QStringLiteral("RefId"));
    lclLoading = false;
    Q_EMIT recordShown();
}

void CoverSheet::fncSetChanged(bool prmChanged)
{
    lclChanged = prmChanged;
    if (lclLoading || lclSaveVisible == prmChanged)
        return;
    lclSaveVisible = prmChanged;
    Q_EMIT saveVisibleChanged(prmChanged);
}

void CoverSheet::setValue(qint32 n, const QString &prmText)
{
    if (n < 1 || n > lclRows.size())
        return;
    // Kept whole: a value too long for its column is refused at the save,
    // not cut into another value (for the key row, another key).
    lclRows[n - 1].value = prmText;
    if (!lclLoading)
        lclEditedRows.insert(n);
    fncSetChanged(true);
}

void CoverSheet::setMemo(const QString &prmText)
{
    lclMemo = prmText;
    if (!lclLoading)
        lclMemoEdited = true;
    fncSetChanged(true);
}

std::optional<QString> CoverSheet::movedKey()
{
    if (!onRow() || lclKeyField < 1 || lclKeyField > lclRows.size())
        return std::nullopt;
    const QString key = lclRows.at(lclKeyField - 1).value;
    const DossierRecords::KeyColumns wanted = DossierRecords::keyColumns(key);
    const QString number = wanted.number.isNull() ? QString() : wanted.number.toString();
    if (field(QStringLiteral("DossierId")) == number && field(QStringLiteral("DossierIdText")) == wanted.text.toString())
        return std::nullopt;
    // A key row nobody typed into and that shows no key, over key columns
    // that hold one (a command made the dossier before it filled the key
    // field), takes no key away.
    if (key.trimmed().isEmpty() && !lclEditedRows.contains(lclKeyField))
        return std::nullopt;
    return key;
}

bool CoverSheet::fncWriteRecord(bool prmNew, qint32 &prmNewId)
{
    lclKeyTaken = false;
    qint32 typeId = lclType.DossierId();
    if (onRow()) {
        // A deleted dossier stays deleted when its sheet is saved.
        if (field(QStringLiteral("DossierType")).toInt() < 0)
            typeId = -qAbs(typeId);
        // Only what this sheet changes is written, and only that is checked
        // against the row as it was read: a value another user stored in a
        // row this user left alone stays as that user stored it.
        const auto setIfOther = [this](const QString &name, const QString &wanted) {
            if (field(name) != wanted)
                setField(name, wanted);
        };
        for (qint32 n = 1; n <= lclRows.size(); ++n) {
            setIfOther(fieldName(n), lclRows.at(n - 1).label.left(kLabelWidth).trimmed());
            if (lclEditedRows.contains(n))
                setField(valueName(n), storedValue(n));
        }
        setIfOther(QStringLiteral("UseMemo"), lclUsesMemo ? QStringLiteral("1") : QStringLiteral("0"));
        if (lclMemoEdited)
            setField(QStringLiteral("Memo"), lclMemo);
        setIfOther(QStringLiteral("DossierType"), QString::number(typeId));
        setIfOther(QStringLiteral("ExternalField"), QString::number(lclKeyField));
        setIfOther(QStringLiteral("Description"), lclDescriptionList.trimmed());
    }
    if (prmNew) {
        // The row holds only its GUID and stable id until its first save
        // stores the labels and values.
        qint32 newId = 0;
        if (!lclDossier.SaveNewRow(QStringLiteral("Id"), QStringLiteral("RefGuid"), newId, QStringLiteral("RefId")))
            return false;
        setField(QStringLiteral("DossierType"), typeId);
        setField(QStringLiteral("ExternalField"), lclKeyField);
        setField(QStringLiteral("Description"), lclDescriptionList);
        setField(QStringLiteral("UseMemo"), lclUsesMemo ? QStringLiteral("1") : QStringLiteral("0"));
        if (!lclDossier.UpdateCurrentRow())
            return false;
        prmNewId = newId;
        return true;
    }
    // The key columns hold the key row's value too, so that every look-up
    // by key finds this dossier; and a key goes to one dossier of the type
    // only. The check, the row and its key are written in one unit, under
    // the type's key lock.
    const std::optional<QString> key = movedKey();
    DbError error;
    qint32 claimed = 0;
    bool keyNotSet = false;
    bool written = false;
    {
        DbTransaction unit(lclDbConnection);
        const DossierRecords records(lclDbConnection, lclTranslate);
        if (key)
            claimed = records.claimKey(lclType.DossierId(), Id(), *key, &error);
        if (claimed == 0) {
            written = lclDossier.UpdateCurrentRow();
            if (written && key && records.setKey(lclType.DossierId(), Id(), *key, &error) != 0) {
                keyNotSet = true;
                written = false;
            }
            written = written && unit.commit();
        }
    }
    // The person is told only now that the unit has ended: a box shown
    // inside it would keep the type's key lock (on the file database the
    // write lock of the whole office) for as long as it stays open.
    if (claimed != 0) {
        lclKeyTaken = true;
        if (claimed == DossierRecords::kDossierExists)
            ask(translatedText(lclTranslate,
                               QStringLiteral("Er bestaat al een dossier met het kenmerk $%$. De gegevens zijn "
                                              "niet opgeslagen."),
                               {key->trimmed()}),
                prompt::OkOnly, prompt::Exclamation, PromptService::applicationTitle());
        else
            report(error);
    } else if (keyNotSet) {
        report(error);
    } else if (!written && lclDossier.lastError().isError() && !lclDossier.lastError().isConflict()
               && !lclDossier.lastError().isLockConflict()) {
        // The table keeps its refusal for the caller while a unit is open.
        report(lclDossier.lastError());
    }
    Q_EMIT Changed();
    return written;
}

QString CoverSheet::storedValue(qint32 n) const
{
    const QString &value = lclRows.at(n - 1).value;
    // The key row holds the key as every road reads it: "00123" is 123.
    return n == lclKeyField ? DossierKey::shown(value) : value;
}

bool CoverSheet::fncSave()
{
    if (lclNotFound) {
        ask(translatedText(lclTranslate,
                           QStringLiteral("Het dossier is niet gevonden. De gegevens kunnen niet worden opgeslagen.")),
            prompt::OkOnly, prompt::Exclamation, PromptService::applicationTitle());
        return false;
    }
    for (qint32 n = 1; n <= lclRows.size(); ++n) {
        if (lclEditedRows.contains(n) && storedValue(n).toUcs4().size() > kValueWidth) {
            ask(translatedText(lclTranslate,
                               QStringLiteral("De waarde van $%$ heeft meer dan $%$ tekens en past niet in het dossier. "
                                              "De gegevens zijn niet opgeslagen."),
                               {lclRows.at(n - 1).label.trimmed(), QString::number(kValueWidth)}),
                prompt::OkOnly, prompt::Exclamation, PromptService::applicationTitle());
            return false;
        }
    }
    const qint32 position = lclDossier.AbsolutePosition();
    qint32 newId = 0;
    if (!fncWriteRecord(lclNew, newId)) {
        if (lclKeyTaken || lclDossier.lastError().isConflict()) {
            // The row is read again: the sheet shows the other user's
            // values where this user typed nothing, and keeps what this
            // user typed, still changed, so that saving once more stores
            // those values (and only those) over the other user's. A key
            // another dossier holds was said already; it stays typed, to
            // be changed, and nothing of it is left in the row.
            if (!lclKeyTaken)
                reportConflict();
            lclDossier.ReQuery();
            lclDossier.setAbsolutePosition(position);
            if (!onRow())
                lclNotFound = true;
            else
                fncShowOthersValues();
        }
        return false;
    }
    lclDossier.ReQuery();
    lclDossier.setAbsolutePosition(position);
    fncShowRecord();
    fncSetChanged(false);
    lclNew = false;
    return true;
}

bool CoverSheet::saveIfChanged(bool *saveFailed)
{
    if (saveFailed)
        *saveFailed = false;
    if (!lclChanged)
        return false;
    // The program was told to stop and nobody is there to say yes: what
    // was typed stays out of the shared database, where a half-typed value
    // would reach every colleague and could write over another user's
    // change. The dossier stays as it was last saved, and the log says so.
    const auto notSaved = [this] {
        qCWarning(lcCoverSheet).noquote() << "The program was told to stop; the changes to the cover sheet of dossier"
                                          << lclId << ExternalId() << "are not saved.";
    };
    if (PromptService::nobodyAnswers()) {
        notSaved();
        fncSetChanged(false);
        return true;
    }
    const int answer = ask(
        translatedText(lclTranslate, QStringLiteral("De gegevens zijn gewijzigd. Wilt u deze wijzigingen opslaan?")),
        prompt::YesNo, prompt::Question, PromptService::applicationTitle());
    // The question was open when the stop came.
    if (PromptService::nobodyAnswers())
        notSaved();
    // A save that did not happen leaves the changes pending: nothing typed
    // is dropped without the user's no.
    const bool failed = answer == prompt::Yes && !fncSave();
    if (!failed)
        fncSetChanged(false);
    if (saveFailed)
        *saveFailed = failed;
    return true;
}

bool CoverSheet::fncSaveIfChanged()
{
    return saveIfChanged(nullptr);
}

bool CoverSheet::deleteUnfilledDossier()
{
    bool deleted = false;
    DbError failed;
    {
        DbTransaction transaction(lclDbConnection);
        deleted = transaction.isActive();
        lclTabs.ReQuery();
        lclTabs.MoveFirst();
        while (deleted && !lclTabs.Eof()) {
            deleted = lclTabs.DeleteCurrentRow();
            lclTabs.MoveNext();
        }
        if (!deleted)
            failed = lclTabs.lastError();
        else if (!(deleted = lclDossier.DeleteCurrentRow()))
            failed = lclDossier.lastError();
        deleted = deleted && transaction.commit();
    }
    // Said once the unit has ended, so that nobody waits on the box.
    if (failed.isError())
        report(failed);
    return deleted;
}

bool CoverSheet::CloseObject(qint32 prmLastUseTabIndex, const QString &Position)
{
    if (!lclRecordOpened)
        return false;
    bool saveFailed = false;
    saveIfChanged(&saveFailed);
    if (saveFailed)
        return false;

    // A dossier this sheet made and that was left without a key goes, on
    // every road that closes it: nothing empty stays behind. The user who
    // saw it is asked first and may keep it open; one whose window was
    // never shown (the session ended, a road that never showed it) holds
    // nothing anybody typed, so it goes without a question. Any other
    // dossier closes as it is.
    if (lclMadeHere && ExternalId().isEmpty()) {
        // Nobody there to answer (the program was told to stop): as for a
        // window nobody saw, for what was typed in it is not saved either.
        if (!Position.isEmpty() && !PromptService::nobodyAnswers()) {
            const int answer = ask(
                translatedText(lclTranslate, QStringLiteral("Er is nog geen kenmerk gevuld, dit dossier wordt verwijderd")),
                prompt::OkCancel, prompt::Exclamation,
                translatedText(lclTranslate, QStringLiteral("Verwijderen dossier")));
            if (answer != prompt::Ok)
                return false;
        }
        deleteUnfilledDossier();
    } else if (onRow()) {
        const QString stored = field(QStringLiteral("SaveSettings"));
        QString settings = stored;
        if (!Position.isEmpty()) {
            // A single item is the window state; more items are the first
            // items of the placement, and the tab after them stays.
            const qint32 items = SimpelFunc::fncCountItems(Position, kList);
            if (items == 1)
                SimpelFunc::fncReplaceItem(settings, Position, 5, kList);
            for (qint32 i = 1; items > 1 && i <= items; ++i)
                SimpelFunc::fncReplaceItem(settings, SimpelFunc::fncGetItem(Position, i, kList), i, kList);
            if (SimpelFunc::fncGetItem(settings, 1, kList).isEmpty()) {
                const QStringList defaults{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("7800"),
                                           QStringLiteral("10000")};
                for (qint32 i = 1; i <= 4; ++i)
                    SimpelFunc::fncReplaceItem(settings, defaults.at(i - 1), i, kList);
            }
        }
        if (!settings.isEmpty()) {
            if (prmLastUseTabIndex > 0)
                SimpelFunc::fncReplaceItem(settings, QString::number(prmLastUseTabIndex), 6, kList);
            if (settings != stored) {
                // A placement another user's window stored in between wins.
                setField(QStringLiteral("SaveSettings"), settings);
                lclDossier.UpdateCurrentRow();
            }
        }
    }
    lclDossier.CloseDataSource();
    lclTabs.CloseDataSource();
    lclRecordOpened = false;
    return true;
}

bool CoverSheet::AddNew()
{
    if (lclRecordOpened)
        CloseObject(9999, QString());
    setId(0);
    lclNotFound = false;
    lclMadeHere = false;
    lclUsesMemo = lclType.UseMemo();
    lclKeyField = 0;
    const QList<clsField> &fields = lclType.DossierFields();
    lclRows.clear();
    for (qint32 i = 1; i <= fields.size() && i <= kMostRows; ++i) {
        lclRows.append({fields.at(i - 1).FieldDescription(), QString(), true});
        if (fields.at(i - 1).FieldIsExternal() > 0)
            lclKeyField = i;
    }
    lclDescriptionList = DossierRecords::descriptionList(fields);
    lclMemo.clear();
    lclMemoEditable = true;
    lclDossierFields.clear();
    lclDossier.OpenDbConnection();
    openTabTable(0);
    lclRecordOpened = true;
    lclNew = true;

    // The dossier and its first tabs are made together or not at all, by
    // the service every road that makes a dossier takes. The row holds no
    // labels or values until its first save stores them.
    const DossierRecords records(lclDbConnection, lclTranslate);
    const QList<clsDossierTab> tabs = records.firstTabs(lclType);
    DossierRecords::NewDossier blank;
    blank.fieldNames = false;
    qint32 refId = 0;
    DbError error;
    if (records.create(lclType, blank, &tabs, DossierRecords::TabOrder::Counted, refId, nullptr, &error) != 0) {
        report(error);
        setId(0);
        lclDossier.OpenDbConnection();
        lclNew = false;
        return false;
    }
    setId(refId);
    lclDossier.OpenDbConnection();
    openTabTable(refId);
    fncShowRecord();
    lclMadeHere = true;
    return true;
}

qint32 CoverSheet::fncDeleteDossier(bool prmConfirm)
{
    if (prmConfirm) {
        const int answer =
            ask(translatedText(lclTranslate, QStringLiteral("Weet u zeker dat u dit dossier wilt verwijderen?")),
                prompt::YesNo, prompt::Question,
                translatedText(lclTranslate, QStringLiteral("Bevestigen verwijderen dossier")));
        if (answer != prompt::Yes)
            return -1;
    }
    if (!onRow())
        return ado::adErrNoCurrentRecord;
    const qint32 refId = Id();
    bool rowWritten = false;
    qint32 result = 0;
    {
        DbTransaction transaction(lclDbConnection);
        // Readers filter on the type's TypeId, so a negative type hides the
        // dossier; deleting it twice must not bring it back.
        setField(QStringLiteral("DossierType"), -qAbs(field(QStringLiteral("DossierType")).toInt()));
        rowWritten = lclDossier.UpdateCurrentRow();
        const DbError unlinked = rowWritten ? dbExecute(lclDbConnection,
                                                        QStringLiteral("Delete from %1UpLink where ServerRefId = ?")
                                                            .arg(kDossierTable),
                                                        {refId})
                                            : DbError{};
        result = !rowWritten          ? lclDossier.lastError().number
            : unlinked.isError()      ? unlinked.number
            : transaction.commit()    ? 0
                                      : qint32(ado::adErrEngine);
    }
    // The table keeps its refusal while the unit is open; it is said now.
    const DbError &refused = lclDossier.lastError();
    if (!rowWritten && !refused.isConflict() && !refused.isLockConflict())
        report(refused);
    return result;
}

bool CoverSheet::fncDeleteRecord()
{
    if (lclDossier.DeleteCurrentRow())
        return true;
    report(lclDossier.lastError());
    return false;
}

// --- tabs -----------------------------------------------------------------

QString CoverSheet::tabField(const QString &name)
{
    return lclTabs.GetField(name).toString();
}

bool CoverSheet::tabFailed(const DbError &error)
{
    lclError = error.isError() ? error : DbError{ado::adErrEngine, QStringLiteral("The tabs could not be written."), {}};
    return false;
}

bool CoverSheet::requeryTabs()
{
    lclTabs.ReQuery();
    const RecordsetPtr rows = lclTabs.RecordSet();
    return (rows && rows->isOpen()) || tabFailed(lclTabs.lastError());
}

bool CoverSheet::writeTabRow()
{
    return lclTabs.UpdateCurrentRow() || tabFailed(lclTabs.lastError());
}

QList<qint32> CoverSheet::heldTabIds()
{
    QList<qint32> ids;
    for (lclTabs.MoveFirst(); !lclTabs.Eof(); lclTabs.MoveNext())
        ids << tabField(QStringLiteral("RefTabId")).toInt();
    return ids;
}

bool CoverSheet::lostRace()
{
    return tabFailed({ado::adErrRowChanged, QStringLiteral("The tabs were changed by another user."), {}});
}

qint32 CoverSheet::tabWork(const std::function<bool(const QList<qint32> &)> &work)
{
    // The tabs as this sheet last read them, which is what the window
    // shows and what the orders given refer to.
    const QList<clsDossierTab> before = Tabs();
    QList<qint32> seen;
    for (const clsDossierTab &tab : before)
        seen << tab.TabId();
    bool done = false;
    // A unit the engine gave up to end a deadlock is tried once more.
    for (int attempt = 0; attempt < 2 && !done; ++attempt) {
        lclError = {};
        {
            DbTransaction transaction(lclDbConnection);
            qint32 count = 0;
            DbError locked;
            done = transaction.isActive() ? true : tabFailed(transaction.error());
            // Read again under the dossier's tab lock: the work is done on
            // the tabs as the last program left them.
            done = done
                && (modDossierFunctions::fncLockDossierTabs(lclDbConnection, Id(), count, &locked)
                    || tabFailed(locked));
            done = done && requeryTabs() && work(seen);
            if (done && !transaction.commit())
                done = tabFailed({ado::adErrEngine, QStringLiteral("The tabs could not be committed."), {}});
        }
        if (!done && !lclError.isLockConflict())
            break;
    }
    // After a rollback the rows in memory no longer match the database.
    lclTabs.ReQuery();
    const QList<clsDossierTab> after = Tabs();
    bool differ = after.size() != before.size();
    for (qsizetype i = 0; !differ && i < after.size(); ++i)
        differ = after.at(i).TabId() != before.at(i).TabId()
            || after.at(i).TabDescription() != before.at(i).TabDescription()
            || after.at(i).Changed() != before.at(i).Changed();
    if (differ)
        Q_EMIT tabsChanged();
    if (done)
        return 0;
    // Said only now that the unit has ended (the table class keeps its
    // refusals inside a unit): nobody waits on the box.
    if (lclError.isConflict() || lclError.isLockConflict())
        reportConflict();
    else
        report(lclError);
    return lclError.number;
}

QList<clsDossierTab> CoverSheet::Tabs()
{
    QList<clsDossierTab> tabs;
    for (lclTabs.MoveFirst(); !lclTabs.Eof(); lclTabs.MoveNext()) {
        clsDossierTab tab;
        tab.setTabId(tabField(QStringLiteral("RefTabId")).toInt());
        tab.setTabDescription(tabField(QStringLiteral("TabDescription")));
        tab.setTabType(tabField(QStringLiteral("TabType")));
        tab.setOrder(tabField(QStringLiteral("intOrder")).toInt());
        tab.setChanged(tabField(QStringLiteral("TabChanged")) == QLatin1String("1"));
        tabs.append(tab);
    }
    return tabs;
}

clsDossierTab CoverSheet::fncAddRefTab(const QString &prmDescription, const QString &prmType, qint32 prmOrder)
{
    clsDossierTab tab;
    qint32 refTabId = 0;
    if (!lclTabs.SaveNewRow(QStringLiteral("Id"), QStringLiteral("RefTabGuid"), refTabId, QStringLiteral("RefTabId"))) {
        tabFailed(lclTabs.lastError());
        return tab;
    }
    const auto set = [this](const QString &name, const QVariant &value) {
        QVariant given = value;
        lclTabs.SetField(name, given);
    };
    set(QStringLiteral("DossierReferenceId"), Id());
    set(QStringLiteral("TabDescription"), prmDescription);
    set(QStringLiteral("TabType"), prmType);
    set(QStringLiteral("intOrder"), prmOrder);
    set(QStringLiteral("RefTabId"), refTabId);
    if (!writeTabRow() || !requeryTabs())
        return tab;
    tab.setTabId(refTabId);
    tab.setOrder(prmOrder);
    tab.setTabDescription(prmDescription);
    tab.setTabType(prmType);
    tab.setChanged(false);
    return tab;
}

bool CoverSheet::fncShiftTabsUp(qint32 prmOrder)
{
    if (lclTabs.RecordCount() == 0)
        return true;
    // From the last row down, so that the orders never meet on the way.
    for (lclTabs.MoveLast(); !lclTabs.Bof(); lclTabs.MovePrevious()) {
        const qint32 order = tabField(QStringLiteral("intOrder")).toInt();
        if (order < prmOrder)
            break;
        QVariant raised = order + 1;
        lclTabs.SetField(QStringLiteral("intOrder"), raised);
        if (!writeTabRow())
            return false;
    }
    return true;
}

bool CoverSheet::fncShiftTabsDown(qint32 prmOrder)
{
    for (lclTabs.MoveFirst(); !lclTabs.Eof(); lclTabs.MoveNext()) {
        const qint32 order = tabField(QStringLiteral("intOrder")).toInt();
        if (order < prmOrder)
            continue;
        QVariant lowered = order - 1;
        lclTabs.SetField(QStringLiteral("intOrder"), lowered);
        if (!writeTabRow())
            return false;
    }
    return true;
}

bool CoverSheet::fncSetTabOrder(qint32 prmFrom, qint32 prmTo)
{
    for (lclTabs.MoveFirst(); !lclTabs.Eof(); lclTabs.MoveNext()) {
        if (tabField(QStringLiteral("intOrder")).toInt() != prmFrom)
            continue;
        QVariant order = prmTo;
        lclTabs.SetField(QStringLiteral("intOrder"), order);
        return writeTabRow();
    }
    return true;
}

qint32 CoverSheet::orderOf(qint32 prmTabId)
{
    for (lclTabs.MoveFirst(); !lclTabs.Eof(); lclTabs.MoveNext()) {
        if (tabField(QStringLiteral("RefTabId")).toInt() == prmTabId)
            return tabField(QStringLiteral("intOrder")).toInt();
    }
    return 0;
}

clsDossierTab CoverSheet::CreateTab(const QString &prmDescription, const QString &prmType, qint32 prmOrder)
{
    clsDossierTab made;
    const qint32 result = tabWork([&](const QList<qint32> &seen) {
        // The new tab goes right after the tab it was asked to follow, also
        // when another program moved that tab meanwhile.
        qint32 order = prmOrder;
        if (prmOrder > 1 && prmOrder - 2 < seen.size()) {
            if (const qint32 after = orderOf(seen.at(prmOrder - 2)))
                order = after + 1;
        }
        order = qBound(1, order, lclTabs.RecordCount() + 1);
        if (!fncShiftTabsUp(order))
            return false;
        made = fncAddRefTab(prmDescription, prmType, order);
        return made.TabId() != 0;
    });
    if (result != 0)
        made.setTabId(0);
    return made;
}

qint32 CoverSheet::DeleteTab(qint32 prmIndex)
{
    return tabWork([&](const QList<qint32> &) {
        for (lclTabs.MoveFirst(); !lclTabs.Eof(); lclTabs.MoveNext()) {
            if (tabField(QStringLiteral("RefTabId")).toInt() != prmIndex)
                continue;
            const qint32 order = tabField(QStringLiteral("intOrder")).toInt();
            // The tab's documents leave the dossier with it: their rows and
            // files stay, and they are listed among the documents without a
            // dossier, where they can be found again or deleted for good.
            DbError error;
            if (DocumentTree::fncRemoveDocuments(lclDbConnection, dossierwindow::fncTreeKey(lclDossierType, prmIndex),
                                                 &error)
                != 0)
                return tabFailed(error);
            return (lclTabs.DeleteCurrentRow() || tabFailed(lclTabs.lastError())) && requeryTabs()
                && fncShiftTabsDown(order);
        }
        return true;
    });
}

qint32 CoverSheet::MoveTab(qint32 prmCurrentOrder, qint32 prmOrder)
{
    // An order no tab holds moves nothing (it would shift the others).
    if (prmCurrentOrder < 1 || prmCurrentOrder > lclTabs.RecordCount())
        return 0;
    // The tab waits in the free slot after the last while the others close
    // up and open its new place.
    return tabWork([&](const QList<qint32> &seen) {
        // The orders given are those of the tabs this sheet showed: once
        // another program has changed them, they name other places.
        if (heldTabIds() != seen)
            return lostRace();
        const qint32 count = lclTabs.RecordCount();
        return fncSetTabOrder(prmCurrentOrder, count + 1) && requeryTabs() && fncShiftTabsDown(prmCurrentOrder + 1)
            && requeryTabs() && fncShiftTabsUp(prmOrder) && requeryTabs() && fncSetTabOrder(count + 1, prmOrder);
    });
}

qint32 CoverSheet::RenameTab(const QString &prmDescription, qint32 prmOrder)
{
    return tabWork([&](const QList<qint32> &seen) {
        if (prmOrder < 1 || prmOrder > seen.size())
            return true;
        // The tab shown at that order, wherever it stands now.
        const qint32 tabId = seen.at(prmOrder - 1);
        for (lclTabs.MoveFirst(); !lclTabs.Eof(); lclTabs.MoveNext()) {
            if (tabField(QStringLiteral("RefTabId")).toInt() != tabId)
                continue;
            QVariant description = prmDescription;
            lclTabs.SetField(QStringLiteral("TabDescription"), description);
            return writeTabRow();
        }
        return lostRace();
    });
}

qint32 CoverSheet::fncSetTabChanged(qint32 prmOrder, bool prmChanged)
{
    return tabWork([&](const QList<qint32> &) {
        for (lclTabs.MoveFirst(); !lclTabs.Eof(); lclTabs.MoveNext()) {
            if (tabField(QStringLiteral("RefTabId")).toInt() != prmOrder)
                continue;
            const QString wanted = prmChanged ? QStringLiteral("1") : QStringLiteral("0");
            if (tabField(QStringLiteral("TabChanged")) == wanted)
                return true;
            QVariant mark = wanted;
            lclTabs.SetField(QStringLiteral("TabChanged"), mark);
            return writeTabRow();
        }
        return true;
    });
}

qint32 CoverSheet::orderBefore(qint32 prmBefore, qint32 prmCurrentOrder)
{
    return prmBefore - 1 >= prmCurrentOrder ? prmBefore - 1 : prmBefore;
}
