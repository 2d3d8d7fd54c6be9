/*
 * Fetches one row of tblDocument by either of two keys, unpacks it into plain fields, and works
 * out the store's root path from the settings. A key is set first, SelectDocument keeps the raw
 * column values, and ReadRecord turns them into what the getters return. ReadRecord selects by
 * itself when that has not been done, and CloseObject drops the row so that the next read queries
 * again.
 */
#include "clsDocument.h"

#include "clsSettings.h"
#include "modData.h"

void clsDocument::setDbConnection(const DbConnection &connection)
{
    m_connection = connection;
}

void clsDocument::setDocumentPath(const QString &path)
{
    m_documentPath = path;
    m_documentPathSet = true;
}

QString clsDocument::DocumentPath()
{
    if (m_documentPathSet)
        return m_documentPath;
    clsSettings settings;
    settings.setDbConnection(m_connection);
    QString path;
    // Only a setting that was found is remembered; after a failed look-up the next call asks
    // again. "/data/docs" becomes "/data/docs/", while an empty value stays empty instead of
    // turning into the root "/".
    if (settings.GetSetting(QStringLiteral("Storage"), QStringLiteral("DocumentPath"), path, true)) {
        if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')))
            path += QLatin1Char('/');
        m_documentPath = path;
        m_documentPathSet = true;
    }
    return path;
}

void clsDocument::setId(qint32 id)
{
    m_wantedId = id;
    m_byDocId = false;
}

void clsDocument::setDocId(qint32 docId)
{
    m_wantedId = docId;
    m_byDocId = true;
}

qint32 clsDocument::SelectDocument()
{
    m_selected = true;
    m_found = false;
    m_row.clear();
    RecordsetPtr rs = modData::fncOpenRecordset(
        QStringLiteral("select Id, DocId, Type, InsertDate, Description, InsertedBy from tblDocument where %1 = ?")
            .arg(m_byDocId ? QStringLiteral("DocId") : QStringLiteral("Id")),
        ado::adCmdText, m_connection, {m_wantedId});
    if (!rs->isOpen())
        return rs->lastError().isError() ? rs->lastError().number : 1;
    if (rs->Eof())
        return 1;
    for (int i = 0; i < rs->fieldCount(); ++i)
        m_row << rs->Fields(i).Value();
    m_found = true;
    return 0;
}

void clsDocument::ReadRecord()
{
    // A selection that failed finds nothing: the record reads as at its
    // end, which is how a caller sees it.
    if (!m_selected)
        (void)SelectDocument();
    m_eof = !m_found;
    if (m_eof) {
        m_id = m_docId = m_insertDate = 0;
        m_type.clear();
        m_folder.clear();
        m_description.clear();
        m_insertedBy.clear();
        return;
    }
    // The positions follow the column order of the select in SelectDocument, so the two must
    // change together.
    m_id = m_row.at(0).toInt();
    m_docId = m_row.at(1).toInt();
    m_type = m_row.at(2).toString().trimmed();
    m_insertDate = m_row.at(3).toInt();
    // A null date gives an empty folder, where the number alone would give "0"; 20240131 gives
    // "20240131".
    m_folder = m_row.at(3).isNull() ? QString() : QString::number(m_insertDate);
    m_description = m_row.at(4).toString().trimmed();
    m_insertedBy = m_row.at(5).toString().trimmed();
}

void clsDocument::CloseObject()
{
    m_selected = false;
    m_found = false;
    m_row.clear();
    m_eof = true;
}
