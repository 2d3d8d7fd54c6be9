/*
 * Lists documents that no tree item names, narrowed from date to type to document, and removes
 * those whose files are gone. Control runs from LoadData through fncFillDates, loadTypes and
 * fillTypes to listDocuments. Each step reports back with a Walk: DateEmpty makes the caller drop
 * its candidate and try the next, Failed ends the walk with the error kept in m_error. The
 * remembered date and type steer which candidate is taken first. The connection and the store's
 * root have to be set before loading.
 */
#include "WodFilesList.h"

#include "ArchivonDocs.h"
#include "FileHandling.h"
#include "PromptService.h"
#include "clsTranslate.h"
#include "modData.h"

#include <QDir>

#include <algorithm>

namespace {

// Whether a row's date can name a folder of the store and be asked for.
bool isDateText(const QString &date)
{
    // Eight digits also keep the later toInt within range: 99999999 fits in 32 bits.
    if (date.size() != 8)
        return false;
    // Compared with '0' and '9' directly, because QChar::isDigit also accepts digits of other
    // scripts.
    return std::all_of(date.begin(), date.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

// A document is unlinked while no tree item names its stable id.
const QString kUnlinked = QStringLiteral("NOT EXISTS (SELECT 1 FROM tblTreeItem i WHERE i.ItemId = d.DocId)");

} // namespace

QString WodFilesList::shownDate(const QString &prmDate)
{
    // 20240307 is cut into 07, 03 and 2024 and gives "07-03-2024".
    return prmDate.mid(6, 2) + QLatin1Char('-') + prmDate.mid(4, 2) + QLatin1Char('-') + prmDate.left(4);
}

qint32 WodFilesList::failed(const DbError &prmError)
{
    m_error = prmError;
    m_panels[0].clear();
    // An error without a number still has to return something other than 0, as 0 means success to
    // the callers.
    return prmError.number ? prmError.number : ado::adErrEngine;
}

// Relies on failed() having stored the error before the walk returned Walk::Failed.
qint32 WodFilesList::result(Walk prmWalk) const
{
    if (prmWalk != Walk::Failed)
        return 0;
    return m_error.number ? m_error.number : ado::adErrEngine;
}

qint32 WodFilesList::LoadData()
{
    m_error = {};
    m_panels[0] = translatedText(m_translate, QStringLiteral("Bezig met ophalen van datum uit documenten"));
    const RecordsetPtr rs = modData::fncOpenRecordset(
        QStringLiteral("SELECT DISTINCT InsertDate FROM tblDocument ORDER BY InsertDate DESC"), ado::adCmdText,
        m_connection);
    // Tested before any list is cleared, so a failed query leaves the earlier dates, types and
    // documents in place.
    if (!rs->isOpen())
        return failed(rs->lastError());
    m_dates.clear();
    for (; !rs->Eof(); rs->MoveNext()) {
        const QString date = rs->Fields(0).Value().toString().trimmed();
        // Values that are not eight digits are passed over: the dates are later turned into
        // numbers for the queries and into parts of file names.
        if (isDateText(date))
            m_dates << date;
    }
    if (m_dates.isEmpty()) {
        m_types.clear();
        m_documents.clear();
        m_chosenDate.clear();
        m_chosenType.clear();
        m_panels[0] = translatedText(m_translate, QStringLiteral("Geen documenten gevonden"));
        return 0;
    }
    m_panels[0].clear();
    return fncFillDates();
}

qint32 WodFilesList::fncFillDates()
{
    // The walk over dates without unlinked documents is a loop, however
    // many dates it passes.
    for (;;) {
        // Each DateEmpty has taken the chosen date out of m_dates, so the loop ends here at the
        // latest when no date is left.
        if (m_dates.isEmpty()) {
            m_types.clear();
            m_documents.clear();
            m_chosenDate.clear();
            m_chosenType.clear();
            m_panels[1].clear();
            m_panels[2].clear();
            m_panels[0] = translatedText(m_translate, QStringLiteral("Geen documenten meer aanwezig"));
            return 0;
        }
        // The query sorted the dates newest first, so first() is the newest one still in the list.
        m_chosenDate = m_dates.contains(m_rememberedDate) ? m_rememberedDate : m_dates.first();
        m_panels[1] = translatedText(m_translate, QStringLiteral("Gekozen datum"))
            + QStringLiteral(" \"%1\"").arg(shownDate(m_chosenDate));
        const Walk walk = loadTypes();
        if (walk != Walk::DateEmpty)
            return result(walk);
    }
}

qint32 WodFilesList::chooseDate(const QString &prmDate)
{
    if (!m_dates.contains(prmDate))
        return 0;
    m_chosenDate = prmDate;
    m_panels[1] = translatedText(m_translate, QStringLiteral("Gekozen datum"))
        + QStringLiteral(" \"%1\"").arg(shownDate(m_chosenDate));
    const Walk walk = loadTypes();
    // The chosen date has already left the list by now; fncFillDates goes on with the dates that
    // remain.
    return walk == Walk::DateEmpty ? fncFillDates() : result(walk);
}

qint32 WodFilesList::chooseType(const QString &prmType)
{
    if (!m_types.contains(prmType))
        return 0;
    // fillTypes prefers the remembered type over the first, which is how the choice reaches it.
    m_rememberedType = prmType;
    const Walk walk = fillTypes();
    // Cleared before a possible walk to another date, so that this choice does not decide the type
    // there.
    m_rememberedType.clear();
    return walk == Walk::DateEmpty ? fncFillDates() : result(walk);
}

void WodFilesList::dropChosenDate(bool prmRememberNext)
{
    const qsizetype at = m_dates.indexOf(m_chosenDate);
    if (at < 0)
        return;
    m_dates.removeAt(at);
    // After the removal, position at holds the next older date. With 20240305, 20240301 and
    // 20240220 in the list, dropping 20240301 at position 1 remembers 20240220. Dropping the
    // oldest remembers nothing new.
    if (prmRememberNext && at < m_dates.size())
        m_rememberedDate = m_dates.at(at);
}

WodFilesList::Walk WodFilesList::loadTypes()
{
    m_panels[0] = translatedText(m_translate, QStringLiteral("Bezig met ophalen van type omschrijvingen"));
    const RecordsetPtr rs = modData::fncOpenRecordset(
        QStringLiteral("SELECT DISTINCT d.Type FROM tblDocument d WHERE d.InsertDate = ? AND %1 ORDER BY d.Type")
            .arg(kUnlinked),
        ado::adCmdText, m_connection, {m_chosenDate.toInt()});
    if (!rs->isOpen()) {
        failed(rs->lastError());
        return Walk::Failed;
    }
    m_types.clear();
    for (; !rs->Eof(); rs->MoveNext())
        m_types << rs->Fields(0).Value().toString().trimmed();
    // The date has stored documents but no unlinked ones. It leaves the list, and the next older
    // date is remembered so that the walk continues there and not at the newest.
    if (m_types.isEmpty()) {
        dropChosenDate(true);
        return Walk::DateEmpty;
    }
    const Walk walk = fillTypes();
    if (walk == Walk::Listed)
        m_panels[0].clear();
    return walk;
}

WodFilesList::Walk WodFilesList::fillTypes()
{
    for (;;) {
        if (m_types.isEmpty()) {
            // The last type turned out empty, so the date goes as well and the caller looks for
            // another.
            dropChosenDate(false);
            m_chosenType.clear();
            m_documents.clear();
            m_panels[2].clear();
            return Walk::DateEmpty;
        }
        m_chosenType = m_types.contains(m_rememberedType) ? m_rememberedType : m_types.first();
        m_panels[2] = QStringLiteral("Type \"%1\"").arg(m_chosenType);
        const Walk walk = listDocuments();
        if (walk != Walk::DateEmpty)
            return walk;
        // removeAll, because trimming can make two distinct stored types equal; leaving one copy
        // behind would run the same empty query again.
        m_types.removeAll(m_chosenType);
    }
}

WodFilesList::Walk WodFilesList::listDocuments()
{
    m_panels[0] = translatedText(m_translate, QStringLiteral("Bezig met ophalen van document omschrijvingen"));
    const RecordsetPtr rs = modData::fncOpenRecordset(
        QStringLiteral("SELECT d.Id, d.DocId, d.Description, d.Type FROM tblDocument d WHERE d.InsertDate = ? AND "
                       "d.Type = ? AND %1 ORDER BY d.Id")
            .arg(kUnlinked),
        ado::adCmdText, m_connection, {m_chosenDate.toInt(), m_chosenType});
    if (!rs->isOpen()) {
        failed(rs->lastError());
        return Walk::Failed;
    }
    // Here DateEmpty means that this type is empty: fillTypes answers it by dropping the type, and
    // drops the date only when no types remain. The earlier documents stay until a type with
    // documents is found.
    if (rs->Eof())
        return Walk::DateEmpty;
    m_documents.clear();
    for (; !rs->Eof(); rs->MoveNext()) {
        Document document;
        document.id = rs->Fields(0).Value().toInt();
        document.docId = rs->Fields(1).Value().toInt();
        document.description = rs->Fields(2).Value().toString().trimmed();
        // The store names the file by the row's own date, type and DocId.
        document.file = ArchivonDocs::fncBuildDocumentFileName(document.docId, rs->Fields(3).Value().toString().trimmed(),
                                                               m_chosenDate, m_connection, m_savePath);
        m_documents << document;
    }
    m_panels[0].clear();
    return Walk::Listed;
}

QList<int> WodFilesList::sortedSelection(const QList<int> &prmSelected) const
{
    // Positions outside the list and repeated ones are dropped: with six documents, 5, 2, 2, 9
    // becomes 2, 5.
    QList<int> rows;
    for (const int row : prmSelected) {
        if (row >= 0 && row < m_documents.size() && !rows.contains(row))
            rows << row;
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

QStringList WodFilesList::filesOf(const QList<int> &prmSelected) const
{
    QStringList files;
    for (const int row : sortedSelection(prmSelected)) {
        const QString &file = m_documents.at(row).file;
        if (FileHandling::fncFileExists(file))
            files << file;
    }
    return files;
}

qint32 WodFilesList::fncRemoveMissingRecords(const QList<int> &prmSelected)
{
    // An unreachable store (a share that is not connected) makes every file
    // look gone; its rows are no reason to delete anything.
    if (m_savePath.isEmpty() || !QDir(m_savePath).exists())
        return 0;
    qint32 removed = 0;
    for (const int row : sortedSelection(prmSelected)) {
        const Document &document = m_documents.at(row);
        // An entry without a file name is kept, since nothing shows that its file has gone.
        if (document.file.isEmpty() || FileHandling::fncFileExists(document.file))
            continue;
        qint64 rows = 0;
        // A row that a dossier took up meanwhile stays.
        const DbError error = dbExecute(
            m_connection,
            QStringLiteral("DELETE FROM tblDocument WHERE Id = ? AND NOT EXISTS (SELECT 1 FROM tblTreeItem i WHERE "
                           "i.ItemId = ?)"),
            {document.id, document.docId}, &rows);
        if (error.isError()) {
            failed(error);
            return -1;
        }
        // Adds 0 when the statement left the row alone because a tree item names it by now.
        removed += qint32(rows);
    }
    if (removed > 0) {
        // Remembering the current choice keeps the user at the same date and type if documents are
        // left there. Both are cleared after the walk so that they do not steer a later one.
        m_rememberedDate = m_chosenDate;
        m_rememberedType = m_chosenType;
        const qint32 result = fncFillDates();
        m_rememberedDate.clear();
        m_rememberedType.clear();
        if (result != 0)
            return -1;
    }
    return removed;
}

qint32 WodFilesList::fncDeleteSelected(PromptService &prmPrompts, const QList<int> &prmSelected)
{
    const QList<int> rows = sortedSelection(prmSelected);
    if (rows.isEmpty())
        return 0;
    // DefaultButton2 puts the default on No, so a hasty Enter deletes nothing.
    const int answer = prmPrompts.msgBox(
        translatedText(m_translate,
                       QStringLiteral("Weet u zeker dat u alle geselecteerde documenten wilt verwijderen?")),
        int(prompt::YesNo) | prompt::Question | prompt::DefaultButton2, PromptService::applicationTitle());
    if (answer != prompt::Yes)
        return 0;
    for (const int row : rows)
        FileHandling::fncDeleteFileIfExists(m_documents.at(row).file);
    // The files go first and the rows follow only where the file is really gone. A file that could
    // not be deleted therefore keeps its row and stays in the list.
    return fncRemoveMissingRecords(rows);
}
