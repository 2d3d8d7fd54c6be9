#pragma once

#include "DbConnection.h"
#include "Recordset.h"

#include <QStringList>
#include <QVariantList>

// Rows of the document-tree chain as the document control stores them:
//     tblDossierDbRelation.dbKey "type;TabId;RefTabId" → DbRelId
//     tblDossierRelations (DossierId = DbRelId) → TreeId
//     tblTree.TreeId → TopItemId, the TreeItemId of the tree's top item
//     tblTreeItem below it by ParentId; a document item's ItemId is the
//     DocId of its tblDocument row.
// Every row gets an explicit key and a stable id of key + offset: offset 0
// is a database where the rows were made, any other offset one whose rows
// were imported from another database, where key and stable id differ.
class DocChain {
public:
    DocChain(const DbConnection &connection, qint32 offset, qint32 firstKey)
        : m_connection(connection)
        , m_offset(offset)
        , m_key(firstKey)
    {
    }

    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

    qint32 addType(const QString &code)
    {
        const qint32 key = next();
        insert(QStringLiteral("tblDossierTypes"), {QStringLiteral("Id"), QStringLiteral("DossierType"),
                                                    QStringLiteral("DossierDescription"), QStringLiteral("TypeId")},
               {key, code, code, key + m_offset});
        return key + m_offset;
    }

    // A dossier of type typeId (its TypeId) with Value1 ... ValueN; a
    // deleted one carries its type negated.
    qint32 addDossier(qint32 typeId, const QStringList &values, bool deleted = false)
    {
        const qint32 key = next();
        QStringList columns{QStringLiteral("Id"), QStringLiteral("DossierType"), QStringLiteral("RefId")};
        QVariantList row{key, deleted ? -typeId : typeId, key + m_offset};
        for (int n = 0; n < values.size(); ++n) {
            columns << QStringLiteral("Value%1").arg(n + 1);
            row << values.at(n);
        }
        insert(QStringLiteral("tblDossierReference"), columns, row);
        return key + m_offset;
    }

    qint32 addTab(qint32 refId, const QString &description)
    {
        const qint32 key = next();
        insert(QStringLiteral("tblDossierRefTabs"),
               {QStringLiteral("Id"), QStringLiteral("DossierReferenceId"), QStringLiteral("TabDescription"),
                QStringLiteral("TabType"), QStringLiteral("RefTabId")},
               {key, refId, description, description, key + m_offset});
        return key + m_offset;
    }

    // A tree filed under dbKey; its top item, the TreeItemId the first
    // level hangs below. With topIsItem false the tree's TopItemId names no
    // tree item at all, as some trees have it.
    qint32 addTree(const QString &dbKey, bool topIsItem = true)
    {
        const qint32 relKey = next();
        insert(QStringLiteral("tblDossierDbRelation"), {QStringLiteral("DossierId"), QStringLiteral("dbKey"),
                                                         QStringLiteral("DbRelId")},
               {relKey, dbKey, relKey + m_offset});
        qint32 top = 0;
        if (topIsItem) {
            top = addItem(0, QStringLiteral("Tree"), 0, dbKey);
        } else {
            top = next() + m_offset;
        }
        const qint32 treeKey = next();
        insert(QStringLiteral("tblTree"), {QStringLiteral("Id"), QStringLiteral("Description"), QStringLiteral("TopItemId"),
                                            QStringLiteral("TreeId")},
               {treeKey, dbKey, top, treeKey + m_offset});
        const qint32 relationKey = next();
        insert(QStringLiteral("tblDossierRelations"),
               {QStringLiteral("Id"), QStringLiteral("DossierId"), QStringLiteral("Type"), QStringLiteral("TreeId"),
                QStringLiteral("RelId")},
               {relationKey, relKey + m_offset, QStringLiteral("Tree"), treeKey + m_offset, relationKey + m_offset});
        return top;
    }

    // The tab's tree key as the dossier window files it.
    static QString tabKey(const QString &typeCode, qint32 refTabId)
    {
        return QStringLiteral("%1;TabId;%2").arg(typeCode).arg(refTabId);
    }

    qint32 addItem(qint32 parentId, const QString &type, qint32 itemId, const QString &description)
    {
        const qint32 key = next();
        insert(QStringLiteral("tblTreeItem"),
               {QStringLiteral("Id"), QStringLiteral("Type"), QStringLiteral("ItemId"), QStringLiteral("ParentId"),
                QStringLiteral("Description"), QStringLiteral("TreeItemId")},
               {key, type, itemId, parentId, description, key + m_offset});
        return key + m_offset;
    }

    qint32 addFolder(qint32 parentId, const QString &description)
    {
        return addItem(parentId, QStringLiteral("Tab"), 0, description);
    }

    // A document row; its DocId.
    qint32 addDocument(const QString &type, qint32 insertDate, const QString &description,
                       const QString &insertedBy = QStringLiteral("jan"))
    {
        const qint32 key = next();
        insert(QStringLiteral("tblDocument"),
               {QStringLiteral("Id"), QStringLiteral("InsertedBy"), QStringLiteral("InsertDate"), QStringLiteral("InsertTime"),
                QStringLiteral("Description"), QStringLiteral("ReadOnly"), QStringLiteral("Type"), QStringLiteral("DocId")},
               {key, insertedBy, insertDate, 120000, description, 0, type, key + m_offset});
        return key + m_offset;
    }

    // Files document docId below parentId under the item's own name.
    qint32 file(qint32 parentId, qint32 docId, const QString &description)
    {
        return addItem(parentId, QStringLiteral("Document"), docId, description);
    }

    // The key of a row whose stable id is stableId.
    qint32 keyOf(qint32 stableId) const { return stableId - m_offset; }

private:
    qint32 next() { return m_key++; }

    void insert(const QString &table, const QStringList &columns, const QVariantList &values)
    {
        QStringList marks;
        for (qsizetype i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        const DbError error = dbExecute(
            m_connection,
            QStringLiteral("insert into %1 (%2) values (%3)").arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
            values);
        if (error.isError() && m_error.isEmpty())
            m_error = QStringLiteral("%1: %2").arg(table, error.text());
    }

    DbConnection m_connection;
    qint32 m_offset;
    qint32 m_key;
    QString m_error;
};
