#pragma once

#include "AppContext.h"
#include "DbConnection.h"

#include <QList>
#include <QString>
#include <QStringList>

class PromptService;

class clsTranslate;

// The stored documents that belong to no dossier, by the day they were
// stored and by type, without the window that shows them. A document
// belongs to a dossier when a tree item names its DocId, the stable id the
// trees keep in every database.
//
// Choosing walks on by itself: a date without such documents leaves the
// list and the next older one is chosen, a type without them leaves its
// list and the next type is chosen. The three status texts say what is
// happening and what is chosen.
class WodFilesList {
public:
    struct Document {
        qint32 id = 0;
        qint32 docId = 0;
        QString description;
        // The stored file; empty when the row names none.
        QString file;
    };

    void setContext(const AppContext &prmContext)
    {
        m_connection = prmContext.connection;
        m_translate = prmContext.translate;
    }
    // The root of the document store.
    void setSavePath(const QString &prmSavePath) { m_savePath = prmSavePath; }
    QString SavePath() const { return m_savePath; }

    // Reads the dates anew and chooses one: 0, or the error number of a
    // query that failed (lastError() holds it; the lists stay as they were
    // up to that query).
    [[nodiscard]] qint32 LoadData();
    // Chooses the remembered date, or the newest, and walks on from there.
    qint32 fncFillDates();
    // The user chose a date (yyyymmdd) or a type.
    qint32 chooseDate(const QString &prmDate);
    qint32 chooseType(const QString &prmType);

    const QStringList &dates() const { return m_dates; }
    const QStringList &types() const { return m_types; }
    const QList<Document> &documents() const { return m_documents; }
    QString chosenDate() const { return m_chosenDate; }
    QString chosenType() const { return m_chosenType; }
    // Status texts 1 (what is happening), 2 (the date), 3 (the type).
    QString panel(int prmPanel) const { return m_panels.value(prmPanel - 1); }
    const DbError &lastError() const { return m_error; }

    // The stored files of the entries at prmSelected (list positions, in
    // any order) that exist.
    QStringList filesOf(const QList<int> &prmSelected) const;
    // Removes the rows of the entries at prmSelected whose files are gone,
    // and lists again when any went: the number removed, or -1 when the
    // database refused (lastError() says why). Nothing is removed while
    // the store's root cannot be reached, where every file would look gone.
    qint32 fncRemoveMissingRecords(const QList<int> &prmSelected);
    // Asks first (through prmPrompts); then deletes the files of the entries
    // at prmSelected and removes their rows. The number removed; 0 when the
    // user said no.
    [[nodiscard]] qint32 fncDeleteSelected(PromptService &prmPrompts, const QList<int> &prmSelected);

    // yyyymmdd as dd-mm-yyyy.
    static QString shownDate(const QString &prmDate);

private:
    enum class Walk { Listed, DateEmpty, Failed };
    // 0, or the error number of a walk that failed.
    qint32 result(Walk prmWalk) const;
    Walk loadTypes();
    Walk fillTypes();
    Walk listDocuments();
    void dropChosenDate(bool prmRememberNext);
    qint32 failed(const DbError &prmError);
    QList<int> sortedSelection(const QList<int> &prmSelected) const;

    DbConnection m_connection;
    const clsTranslate *m_translate = nullptr;
    QString m_savePath;
    QStringList m_dates;
    QStringList m_types;
    QList<Document> m_documents;
    QString m_chosenDate;
    QString m_chosenType;
    QString m_rememberedDate;
    QString m_rememberedType;
    QStringList m_panels{QString(), QString(), QString()};
    DbError m_error;
};
