#pragma once

#include "DbConnection.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <array>
#include <memory>

// The document search over all dossiers, without its window: the criteria
// typed, the document query, and in dossier mode the way from each found
// document up its tree to the dossier tab that files it.
//
// Every value the user typed reaches the database as a bound value. The
// joins follow the stable ids (DocId, TreeItemId, TreeId, DbRelId,
// RefTabId, RefId, TypeId), which rows keep when they are copied into
// another database, so that an imported database links each document to
// the dossier it was filed in there.
namespace DocSearch {

// One entry of the type choice: the Dutch text (the window translates it)
// and the file extensions it stands for.
struct DocType {
    QString text;
    QStringList extensions;
};
const QList<DocType> &fncDocTypes();

// The number of cover-sheet value columns (Value1 ... Value30).
constexpr int kValueColumns = 30;

// One of the three cover-sheet criteria: the field's number (1 to 30; 0
// for none) as the choice's position gives it, and the text looked for.
struct DossierData {
    int field = 0;
    QString text;
};

struct Criteria {
    QString fromDate;
    QString untilDate;
    QString description;
    // The type: a row of fncDocTypes() chosen, or, with -1, typeText as
    // typed (compared whole).
    int typeRow = -1;
    QString typeText;
    // Dossier mode only.
    QString tab;
    std::array<DossierData, 3> dossierData;
};

// yyyymmdd of a typed date (dd-mm-yyyy and its shorter forms), or 0 when
// the text is no real day with a four-digit year.
qint32 fncDateNumber(const QString &prmTyped);

// The days of the date criterion. A from-date that is no date gives no
// criterion and is to be emptied; an until-date that is no date (or none)
// means the from-day alone and is to be emptied. An until-date alone gives
// no criterion.
struct DateRange {
    qint32 from = 0;
    qint32 until = 0;
    bool clearFrom = false;
    bool clearUntil = false;
    bool given() const { return from != 0; }
};
DateRange fncDateRange(const QString &prmFromDate, const QString &prmUntilDate);

struct Statement {
    QString sql;
    QVariantList values;
};

// Whether the text index of the descriptions answers a description
// looked for: three letters in a row without a wildcard.
bool fncTextIndexAnswers(const QString &prmDescription);

// The documents filed as tree items that meet the criteria: one row per
// tree item, so a document filed twice comes twice. The statement is the
// same on every engine but for the order in which the tables are joined
// and, on the file database with its text index (prmTextIndex), the way a
// description is found.
Statement fncDocumentQuery(const Criteria &prmCriteria, const DateRange &prmDates,
                           DbEngine prmEngine = DbEngine::Sqlite, bool prmTextIndex = false);

struct DocumentRow {
    qint32 id = 0;          // tblDocument.Id, by which the store names the file here
    qint32 docId = 0;
    qint32 treeItemId = 0;
    qint32 parentId = 0;
    qint32 insertDate = 0;  // yyyymmdd
    QString description;    // the tree item's
    QString type;
    QString insertedBy;
    // dd-mm-yyyy
    QString dateFormatted() const;
};

// Runs the document query: 0, or an error number with the engine's error
// in *prmError; prmRows is then empty.
[[nodiscard]] qint32 fncFindDocuments(const DbConnection &prmDbConnection, const Criteria &prmCriteria,
                                      const DateRange &prmDates, QList<DocumentRow> &prmRows,
                                      DbError *prmError = nullptr);

// The top items reached from each id by climbing ParentId: an item whose
// ParentId is 0 is a top, and so is a ParentId that names no tree item.
// Climbs one level for all ids at once. A chain that comes back to an
// item it passed ends there without a top; 0 has none. Every id asked for
// has an entry.
qint32 fncGetTopItemIds(const DbConnection &prmDbConnection, const QList<qint32> &prmIds,
                        QHash<qint32, QList<qint32>> &prmTops, DbError *prmError = nullptr);

// The RefTabId a tree key names ("type;TabId;RefTabId"), or 0 for a key
// of another form (the users tree, a third item that is no whole number).
qint32 fncRefTabIdOfKey(const QString &prmDbKey);

// A found document with the dossier tab that files it.
struct DossierRow {
    DocumentRow document;
    qint32 refId = 0;
    QString typeName;       // tblDossierTypes.DossierType of the dossier
    QString tabDescription;
    QStringList values;     // Value1 ... Value30
    // "Id;TreeItemId;RefId;type": the row's key.
    QString key() const;
};

// The row key's parts.
struct RowKey {
    qint32 documentId = 0;
    qint32 treeItemId = 0;
    qint32 refId = 0;
    QString typeName;
};
RowKey fncParseRowKey(const QString &prmKey);

// Dossier mode: for each document, in order, one row per dossier tab whose
// tree holds it and that meets the tab and cover-sheet criteria. Documents
// in a tree that files no dossier tab, or in a deleted dossier, give none.
qint32 fncDossierRows(const DbConnection &prmDbConnection, const QList<DocumentRow> &prmDocuments,
                      const Criteria &prmCriteria, QList<DossierRow> &prmRows, DbError *prmError = nullptr);

// Dossier mode in stages: the rows of the first documents first, so that
// the grid shows what fits on screen at once, and those of the documents
// after them stage by stage, each in document order as fncDossierRows
// gives them. Together the stages give the rows fncDossierRows gives for
// all documents.
class DossierRowStages {
public:
    // The stages of documents found before.
    DossierRowStages(const DbConnection &prmDbConnection, QList<DocumentRow> prmDocuments, Criteria prmCriteria);
    // The stages of a search that is still to find its documents. With
    // dates, only the keys of the documents in the dates (and of the type)
    // are read first, from the index of the dates, and each stage finds the
    // documents of its keys, so that the first rows do not wait for a whole
    // month to be found; the stages count documents (tblDocument rows)
    // then. Without dates, or where the tree items cannot be looked up by
    // their document (the program's index of them is missing), the
    // documents are found at once, as fncFindDocuments finds them. Either
    // way the stages together give the rows fncDossierRows gives for what
    // fncFindDocuments finds. 0 with prmStages set, or an error number with
    // the engine's error in *prmError. With prmFirstStage (documents), only
    // the keys of the first stage are read at first, and the others with
    // the stage after it: the first rows then wait for none of the keys
    // of a month but their own. Until then the count of the documents is
    // not known (countKnown()).
    static qint32 fncFind(const DbConnection &prmDbConnection, const Criteria &prmCriteria, const DateRange &prmDates,
                          std::unique_ptr<DossierRowStages> &prmStages, DbError *prmError = nullptr,
                          int prmFirstStage = 0);
    // The rows of the next prmDocuments documents (at least one): 0, or an
    // error number with the engine's error in *prmError; the stage is then
    // to be tried again or given up.
    qint32 next(int prmDocuments, QList<DossierRow> &prmRows, DbError *prmError = nullptr);
    bool done() const { return countKnown() && m_next >= documentCount(); }
    qsizetype documentsDone() const { return m_next; }
    // The documents known so far: all of them once countKnown().
    qsizetype documentCount() const { return m_findDocuments ? m_documentIds.size() : m_documents.size(); }
    bool countKnown() const { return !m_keysToRead; }

private:
    DossierRowStages(const DbConnection &prmDbConnection, QList<qint32> prmDocumentIds, Criteria prmCriteria,
                     const DateRange &prmDates);

    DbConnection m_connection;
    QList<DocumentRow> m_documents;
    // When the stages find their documents: the keys of the documents in
    // the dates, ascending, and the dates.
    bool m_findDocuments = false;
    QList<qint32> m_documentIds;
    // The keys after the first stage's are still to be read.
    bool m_keysToRead = false;
    DateRange m_dates;
    Criteria m_criteria;
    qsizetype m_next = 0;
};

// Selected rows from prmRow to prmRowSel in either direction, lower first.
QList<int> fncSelectedRange(int prmRow, int prmRowSel);

// The dossiers to open for rows in order: each RefId once, with the tab of
// its first row. Rows without a dossier (RefId 0) are skipped.
struct DossierToOpen {
    qint32 refId = 0;
    QString typeName;
    QString tabDescription;
};
QList<DossierToOpen> fncDossiersToOpen(const QList<RowKey> &prmKeys, const QStringList &prmTabs);

} // namespace DocSearch
