#pragma once

#include "DatabaseImport.h"
#include "ImportPlan.h"
#include "ImportValues.h"
#include "BatchStatement.h"
#include "PreparedStatement.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QUuid>

#include <map>
#include <memory>
#include <optional>

// The copy of one table, row by row: each row of the source read, judged
// (by the plan, by its values and, with the probe, by the target's rows of
// its key), and inserted a statement's worth at a time, in units of work of
// a fraction of a second. A table the engine can copy itself is handed to
// ImportEngineCopy, which comes back here for a unit it cannot copy whole.
class ImportRowCopy {
public:
    ImportRowCopy(const ImportValues::Context &context, const DatabaseImport::Table &table, DatabaseImport::Mode mode);
    ~ImportRowCopy();

    DatabaseImport::TableResult fncRun();

private:
    friend class ImportEngineCopy;

    // What becomes of a row.
    enum class Verdict { Copy, Present, Clash, Refused, Dependant };

    void tell();
    bool fncCountSource();
    bool fncOpenSource();
    bool fncEmptyTarget();
    bool fncPrepareInserts();
    void fncFindKeyColumns();
    void fncLoadKnownKeys();
    void fncPreparePlan();
    void fncCopyRows();
    void fncOffer(const DatabaseImport::Refusal &misfit);
    bool isOwnSetting() const;
    Verdict judge(QVariantList &row, const DatabaseImport::Refusal &misfit);
    std::optional<Verdict> judgeNamedType(QVariantList &row);
    void tellMerged(const QVariantList &row);
    QString nameOf(const QVariantList &row) const;
    bool probe(const QVariantList &keyValues, DbError &error);
    bool probeMany(const QList<int> &asked, QSet<int> &found);
    bool noneOfThem(const QList<int> &asked);
    BatchStatement &setProbe(const QString &sql);
    void fncProbeBatch();
    void fncProbe(const QList<int> &asked);
    void fncInsertRows(const QList<const QVariantList *> &rows);
    void fncInsertOne(const QVariantList &row);
    void fncFinishRunning();
    BatchStatement &insertOf(int rows);
    void refuse(const QString &name, const DatabaseImport::Refusal &reason, const DbError &error);
    void flush();
    bool commit();
    // The source's rows after prmLow up to prmHigh (the file database's row
    // numbers), one at a time, in a unit of their own.
    void fncRowsOneAtATime(qint64 low, qint64 high);

    const ImportValues::Context &m_context;
    const DatabaseImport::Table &m_table;
    const DatabaseImport::Mode m_mode;
    const DbConnection &m_from;
    const DbConnection &m_to;
    const ImportPlan *m_plan = nullptr;
    DatabaseImport::TableResult m_result;
    DatabaseImport::Progress m_progress;
    QString m_sourceTable;
    QString m_targetTable;
    std::unique_ptr<PreparedStatement> m_rows;

    ImportValues::CopiedColumns m_columns;
    int m_columnCount = 0;
    int m_rowsPerStatement = 1;
    // "insert into T (columns) values " and one row's "(?,…)".
    QString m_insertHead;
    QString m_oneRow;
    std::unique_ptr<BatchStatement> m_insertOne;
    std::unique_ptr<BatchStatement> m_insertMany;

    // The probe's key columns, by their place among the copied columns
    // (-1: a key the source lacks, which probes as empty), and one probe
    // per pattern of empty keys.
    bool m_probing = false;
    QStringList m_keyNames;
    QList<int> m_keyColumns;
    std::map<quint32, std::unique_ptr<PreparedStatement>> m_probes;
    std::map<QString, std::unique_ptr<BatchStatement>> m_setProbes;
    // Whether the last probe of a batch found any of its rows there.
    bool m_lastProbeFound = false;
    std::map<int, std::unique_ptr<BatchStatement>> m_inserts;
    // The rows of the whole statement that the server inserts while the
    // next are read (m_insertMany runs): nothing else runs on the target
    // until they are finished.
    QList<QVariantList> m_runningRows;
    QSet<QByteArray> m_known;
    bool m_knownInUse = false;

    // The plan's part in this table: the columns whose ids it gives new
    // values, the table's own stable id, the rows held or given to another
    // record, and the columns that refer to rows of other tables.
    QList<std::pair<int, const ImportPlan::KeyMap *>> m_remapped;
    int m_ownColumn = -1;
    const ImportPlan::KeyMap *m_ownMap = nullptr;
    int m_fieldsType = -1;
    int m_dbKeyColumn = -1;
    int m_stableColumn = -1;
    int m_guidColumn = -1;
    const QSet<qint64> *m_clashes = nullptr;
    const QSet<qint64> *m_heldByGuid = nullptr;
    const QSet<QUuid> *m_guidsHeld = nullptr;
    // GUIDs more than one row of the source holds, and their column.
    const QSet<QUuid> *m_doubledGuids = nullptr;
    int m_doubledColumn = -1;
    // A checklist definition's key, which names its type ("type^tab").
    int m_tabKeyColumn = -1;
    struct Referring {
        int column;
        const ImportPlan::Reference *reference;
        // The ids of the table referred to that will be in the target; null
        // when all of them will.
        const QHash<qint64, qint32> *kept;
    };
    QList<Referring> m_references;
    const QHash<qint64, qint32> *m_ownKept = nullptr;

    // The settings rows that are the target's own.
    bool m_settingsTable = false;
    int m_sectionColumn = -1;
    int m_keyColumn = -1;

    // Rows wait here until a batch is together: its rows whose keys only
    // the target can tell are probed in one statement, and the others go in
    // a statement's worth at a time. A batch holds no key twice, so that a
    // row is probed only once a row of the same key before it is in.
    struct Waiting {
        QVariantList values;
        QVariantList keys;
        bool probe = false;
        bool insert = true;
    };
    QVariantList m_values;
    QByteArray m_knownKey;
    QList<Waiting> m_batch;
    QSet<QByteArray> m_batchKeys;
    int m_batchLimit = 1;
    // The most rows one probe asks about.
    int m_probeLimit = 1;
    std::unique_ptr<DbTransaction> m_unit;
    qint64 m_unitRows = 0;
    qint64 m_unitInserted = 0;
    QElapsedTimer m_unitClock;
};
