#pragma once

#include "DatabaseImport.h"
#include "ImportValues.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVector>

// The whole import's decisions, made before anything is written, from both
// databases:
// - which dossier types, type tabs, dossiers and dossier tabs of the source
//   the target holds already (the same GUID, or the same key: a type's
//   name, a tab type within its type, a dossier's number within its type,
//   a tab type within its dossier) and what refers to them is then given
//   the target's id, and which are given a new id because theirs is
//   another record's in the target;
// - which rows of the other tables the target holds already (the same
//   GUID) and which the target gives another record (the same stable id,
//   another GUID), which are not copied;
// - which rows cannot come over: those with a value their column in the
//   target does not take, and with them every row that belongs to them or
//   refers to a row that will not be in the target (a dossier's tabs, the
//   documents' tree of a tab and its documents, a tab's checklist rows), so
//   that no row of the target ever refers to a row that is not there.
class ImportPlan {
public:
    // A stable id and what the plan found for it.
    struct KeyMap {
        QHash<qint64, qint64> ids;     // the source's id: the id it has in the target
        QSet<qint64> present;          // ids whose row the target holds under its key or GUID
        QSet<qint64> renumbered;       // ids that are given a new one
    };

    // A column that holds the stable id of a row of another table (or of
    // its own).
    struct Reference {
        enum class Kind {
            Plain,
            // A deleted dossier keeps its type's id negated.
            Signed,
            // The key of a dossier tab's documents: "type;TabId;id".
            TabOfKey,
        };
        QString table;
        QString column;
        QString parent;
        Kind kind = Kind::Plain;
        // The row referred to belongs to the row that refers to it (a
        // relation's tree, a tree's top item, a tree item's document): it
        // goes where all its owners go.
        bool owns = false;
    };
    static const QList<Reference> &references();
    // The id a reference holds, as a stable id of its parent; 0 for none.
    static qint64 referredId(const Reference &reference, const QVariant &value);

    // Makes the plan; nothing is written. Refuses when the source cannot be
    // read, or when a type of the same name has other fields in the two
    // databases (its dossiers would be read with the wrong fields).
    DatabaseImport::Refusal make(const ImportValues::Context &context);
    bool isMade() const { return m_made; }

    const KeyMap &types() const { return m_types; }
    const KeyMap &tabs() const { return m_tabs; }
    const KeyMap &dossiers() const { return m_dossiers; }
    const KeyMap &dossierTabs() const { return m_dossierTabs; }

    // Stable ids of a table (lower case name) that the target gives another
    // record, and those whose GUID the target holds already.
    const QSet<qint64> *clashes(const QString &table) const;
    const QSet<qint64> *heldByGuid(const QString &table) const;
    // GUIDs of a table without stable ids that the target holds already.
    const QSet<QUuid> *guidsHeld(const QString &table) const;

    // Whether the row of that stable id of the table will be in the target
    // once the import is done (copied, or held already).
    bool isKept(const QString &table, qint64 id) const;
    // The stable ids of a table that will be in the target, each with how
    // many rows of the source have it; null for a table the plan does not
    // follow row by row (all of its ids are kept).
    const QHash<qint64, qint32> *keptIds(const QString &table) const;
    // Whether some row of the table will not come over because of a value
    // or a row it belongs to: such a table is copied row by row.
    bool refusesRows(const QString &table) const;
    // Whether every row of the table has a stable id, no two the same, and
    // all of them come over: a copy keyed by that id then never meets its
    // key twice.
    bool holdsEachIdOnce(const QString &table) const { return m_idsOnce.contains(table.toLower()); }

private:
    struct SourceRow {
        qint64 id = 0;
        QUuid guid;
        bool alive = true;
        // Held by the target already: stays, whatever its values.
        bool held = false;
    };
    struct SourceTable {
        int index = -1;
        QVector<SourceRow> rows;
        // The ids the table's references hold, rows.size() × references.
        QVector<qint64> refs;
        QList<int> referenceIndexes;
        // The values of the columns asked for, per row.
        QList<QVariantList> picked;
        bool refused = false;
    };

    // withGuids false: the rows' GUIDs are not read (none of the target's
    // rows has one to match).
    // Where a read's statement holds the columns the plan keeps (-1: the
    // source lacks it).
    struct Fields {
        int stable = -1;
        int guid = -1;
        QList<int> picked;
        QList<int> references;
    };
    static Fields locateFields(const DatabaseImport::Table &described, const QStringList &picked, bool withGuids,
                               SourceTable &read, const std::function<int(const QString &)> &locate);
    static void takeRow(const Fields &fields, const std::function<QVariant(int)> &valueOf, bool alive, SourceTable &read);
    [[nodiscard]] DbError readSource(const QString &table, const QStringList &picked, bool withValues,
                                     SourceTable &read, bool withGuids = true) const;
    bool readSourceNarrowly(const QString &table, const QStringList &picked, bool withValues, bool withGuids,
                            SourceTable &read) const;
    // Whether a row of the table in the target has a GUID.
    bool targetHoldsGuids(const DatabaseImport::Table &table) const;
    [[nodiscard]] DbError planKeys(const QString &table, const QStringList &keyColumns, const QString &guidColumn,
                                   const std::function<QVariantList(const QVariantList &keys, bool fromSource)> &keyOf,
                                   SourceTable &source, KeyMap &map) const;
    QStringList typesWithOtherFields() const;
    [[nodiscard]] DbError planGuids(const DatabaseImport::Table &table, SourceTable &source);
    void settleFates();
    [[nodiscard]] DbError countLeafRefusals(const QString &table);
    void tell(const QString &table) const;

    ImportValues::Context m_context;
    bool m_made = false;
    KeyMap m_types;
    KeyMap m_tabs;
    KeyMap m_dossiers;
    KeyMap m_dossierTabs;
    // Per table (lower case).
    QHash<QString, QSet<qint64>> m_clashes;
    QHash<QString, QSet<qint64>> m_heldByGuid;
    QHash<QString, QSet<QUuid>> m_guidsHeld;
    QHash<QString, SourceTable> m_sources;
    // How many rows of each stable id will be in the target, per table.
    QHash<QString, QHash<qint64, qint32>> m_alive;
    QSet<QString> m_refusing;
    QSet<QString> m_idsOnce;
};
