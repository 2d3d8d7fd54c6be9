#pragma once

#include "DbConnection.h"
#include "MailClient.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class clsDocument;
class clsTranslate;

// What the document search does with the documents found, without its
// window: finding their stored files and mailing them.
namespace DocActions {

// A document the user selected: its tblDocument.Id, type and description.
struct Selected {
    qint32 id = 0;
    QString type;
    QString description;
};

// A selected document with its stored file.
struct Located {
    Selected document;
    QString file;
};

// The stored files of the selected documents, in order. A document whose
// file is not there is left out; its description goes to prmMissing.
QList<Located> fncLocate(const DbConnection &prmDbConnection, const QList<Selected> &prmSelected,
                         const QString &prmDocumentPath, QStringList &prmMissing);

// Says which documents were left out because their files are gone.
void fncReportMissing(const QStringList &prmMissing, const clsTranslate *prmTranslate);

// Mails the documents as attachments of a new message: the subject and
// body of the user's mail settings (the subject "Emailing:" and the first
// description when none is set); a scan goes as a PDF named after its
// description, any other file under its description and its own
// extension; a scan that cannot be made into a PDF is left out. 0, or an
// error number after a message.
qint32 fncMailDocuments(const DbConnection &prmDbConnection, const QList<Located> &prmDocuments,
                        const clsTranslate *prmTranslate, MailClient &prmClient = MailClient::instance());

} // namespace DocActions
