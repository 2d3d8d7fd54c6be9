#pragma once

#include "DbConnection.h"

#include <QString>
#include <QVariantList>

// One stored document, a row of tblDocument, selected by its key (Id) or
// by its stable id (DocId).
class clsDocument {
public:
    void setDbConnection(const DbConnection &connection);
    // The root of the document store. Read without having been written, it
    // is the shared setting Storage/DocumentPath with a "/" at its end, or
    // the empty text when the setting is missing.
    void setDocumentPath(const QString &path);
    QString DocumentPath();

    void setId(qint32 id);
    void setDocId(qint32 docId);
    // 0 when the row was found, 1 when there is none, an error number when
    // the database refused.
    [[nodiscard]] qint32 SelectDocument();
    void ReadRecord();
    bool Eof() const { return m_eof; }

    qint32 Id() const { return m_id; }
    qint32 DocId() const { return m_docId; }
    QString DocType() const { return m_type; }
    // The folder of the document under the document path: its insert date
    // as yyyymmdd.
    QString Folder() const { return m_folder; }
    QString Description() const { return m_description; }
    QString InsertedBy() const { return m_insertedBy; }
    qint32 InsertDate() const { return m_insertDate; }
    void CloseObject();

private:
    DbConnection m_connection;
    QString m_documentPath;
    bool m_documentPathSet = false;
    bool m_byDocId = false;
    qint32 m_wantedId = 0;
    bool m_selected = false;
    bool m_found = false;
    QVariantList m_row;
    bool m_eof = true;
    qint32 m_id = 0;
    qint32 m_docId = 0;
    qint32 m_insertDate = 0;
    QString m_type;
    QString m_folder;
    QString m_description;
    QString m_insertedBy;
};
