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
//   that no row of the target ever refers to a row that is not there;
// - which rows share a GUID with another row of the source: none of them
//   comes over, since what refers to them could not tell them apart;
// - which dossier types come whole: a type one of whose fields, tabs or
//   screens cannot come over does not come over either;
// - what becomes of the rows that name a type by its name or its id (the
//   settings of a cabinet, a tab's descriptions and checklists).
class ImportPlan {
public:
    // A stable id and what the plan found for it.
    struct KeyMap {
        QHash<qint64, qint64> ids;     // the source's id: the id it has in the target
        QSet<qint64> present;          // ids whose row the target holds under its key or GUID
        QSet<qint64> renumbered;       // ids that are given a new one
        // Ids of rows refused before they could be matched (a GUID twice, a
        // value that does not fit, a key the target holds more than once):
        // nothing is ever matched to a target's row through them.
        QSet<qint64> refused;
        // Ids of rows the target holds under their key but not under their
        // GUID: another office's record merged into the target's.
        QSet<qint64> merged;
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
        // The row that refers is a part of the row referred to (a type's
        // field, tab or screen, a screen's element): the whole comes over
        // only with every part, so a part refused for itself takes it along.
        bool part = false;
    };
    static const QList<Reference> &references();
    // The id a reference holds, as a stable id of its parent; 0 for none.
    static qint64 referredId(const Reference &reference, const QVariant &value);

    // Makes the plan; nothing is written. Refuses when the source cannot be
    // read, or when a type of the same name has other fields in the two
    // databases (its dossiers would be read with the wrong fields).
    DatabaseImport::Refusal make(const ImportValues::Context &context);
    bool isMade() const { return m_made; }

    // What becomes of a dossier type that a row names by its name or id:
    // it comes over (Copied), the target holds it already (Held), or it is
    // neither in the target nor coming (Gone).
    enum class TypeFate { Copied, Held, Gone };
    TypeFate typeNamed(const QString &name) const;
    TypeFate typeNumbered(qint64 id) const;
    // The type a settings row names: by its name (a cabinet's section, the
    // descriptions of a type's tab, a type's own section) or by its id (how
    // far its checklist rows are); neither for any other setting.
    struct NamedType {
        enum class Kind { None, ByName, ById };
        Kind kind = Kind::None;
        QString name;
        qint64 id = 0;
    };
    static NamedType typeOfSetting(const QVariant &section, const QVariant &key);
    // The key of a setting that names the type prmId, for the type's id in
    // the target.
    static QString settingKeyFor(const QVariant &key, qint64 id);
    // The type a tab's key ("type^tab") names; empty when it names none.
    static QString typeOfTabKey(const QVariant &tabKey);
    // The column of a table that holds its rows' GUIDs; empty when none.
    static QString guidColumnOf(const QString &table);

    const KeyMap &types() const { return m_types; }
    const KeyMap &tabs() const { return m_tabs; }
    const KeyMap &dossiers() const { return m_dossiers; }
    const KeyMap &dossierTabs() const { return m_dossierTabs; }
    // The key of a tab's documents (by its key, "type;TabId;id") and the
    // rows that hang below it (by their GUIDs; one whose id the target
    // gives another record gets a new id). A tab merged into the target's
    // brings its documents into the target tab's tree.
    const KeyMap &dbRelations() const { return m_dbRelations; }
    const KeyMap &relations() const { return m_renumbering[0]; }
    const KeyMap &trees() const { return m_renumbering[1]; }
    const KeyMap &treeItems() const { return m_renumbering[2]; }
    const KeyMap &documents() const { return m_renumbering[3]; }

    // Stable ids of a table (lower case name) that the target gives another
    // record, and those whose GUID the target holds already.
    const QSet<qint64> *clashes(const QString &table) const;
    const QSet<qint64> *heldByGuid(const QString &table) const;
    // GUIDs of a table without stable ids that the target holds already.
    const QSet<QUuid> *guidsHeld(const QString &table) const;
    // GUIDs that more than one row of the table holds in the source.
    const QSet<QUuid> *doubledGuids(const QString &table) const;
    // Why a row of the table, by its stable id, does not come over although
    // its own values fit (one of its parts is refused); null when it is not
    // so refused.
    const DatabaseImport::Refusal *refusalOf(const QString &table, qint64 id) const;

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
        // Refused for itself: a value, its GUID, or one of its parts.
        bool own = false;
        // Its GUID is another row's of the source too.
        bool doubled = false;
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
                                   SourceTable &source, KeyMap &map);
    // The KeyMap of a table whose rows are given new ids where theirs is
    // another record's; null for the others.
    KeyMap *renumberingOf(const QString &table);
    // The highest id the target's table has ever given (its counter too: a
    // document's id names its file, and is never given twice).
    qint64 targetCounter(const DatabaseImport::Table &table) const;
    [[nodiscard]] DbError mergeTrees();
    QStringList typesWithOtherFields() const;
    [[nodiscard]] DbError planGuids(const DatabaseImport::Table &table, SourceTable &source);
    [[nodiscard]] DbError findDoubledGuids(const DatabaseImport::Table &table);
    void markDoubled(const QString &table, SourceTable &source) const;
    bool refuseWholes();
    void settleFates();
    [[nodiscard]] DbError readTypeNames();
    [[nodiscard]] DbError findRowsOfGoneTypes();
    [[nodiscard]] DbError countLeafRefusals(const QString &table);
    void tell(const QString &table) const;

    ImportValues::Context m_context;
    bool m_made = false;
    KeyMap m_types;
    KeyMap m_tabs;
    KeyMap m_dossiers;
    KeyMap m_dossierTabs;
    KeyMap m_dbRelations;
    // tblDossierRelations, tblTree, tblTreeItem, tblDocument.
    KeyMap m_renumbering[4];
    // Per table (lower case).
    QHash<QString, QSet<qint64>> m_clashes;
    QHash<QString, QSet<qint64>> m_heldByGuid;
    QHash<QString, QSet<QUuid>> m_guidsHeld;
    QHash<QString, QSet<QUuid>> m_doubledGuids;
    QHash<QString, QHash<qint64, DatabaseImport::Refusal>> m_wholeRefusals;
    // Types by their names (looseKey): the source's ids, and the target's.
    QHash<QString, qint64> m_sourceTypeNames;
    QSet<QString> m_targetTypeNames;
    QHash<QString, SourceTable> m_sources;
    // How many rows of each stable id will be in the target, per table.
    QHash<QString, QHash<qint64, qint32>> m_alive;
    QSet<QString> m_refusing;
    QSet<QString> m_idsOnce;
};
