#pragma once

#include "DbConnection.h"
#include "MailClient.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class PromptService;
class clsDocument;
class clsTranslate;

// What is done with stored documents the user picked, without a window:
// finding their stored files and mailing them. The document search mails
// what it found, the dossier window's document control what the user
// chose in a tab.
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
// file is not there is left out; its description goes to prmMissing. A
// store folder that cannot be made is said through prmPrompts.
QList<Located> fncLocate(const DbConnection &prmDbConnection, const QList<Selected> &prmSelected,
                         const QString &prmDocumentPath, QStringList &prmMissing, PromptService &prmPrompts);

// Says through prmPrompts which documents were left out because their
// files are gone.
void fncReportMissing(const QStringList &prmMissing, const clsTranslate *prmTranslate, PromptService &prmPrompts);

// How the documents go into the mail.
enum class MailForm {
    // A scan as a PDF of its pages, anything else as it is stored.
    ScansAsPdf,
    // Every document as it is stored, a scan as its TIFF file.
    AsStored,
    // As a PDF wherever one can be made: a scan from its pages, a text
    // (a note) from its lines, a PDF as it is; a document of another type
    // cannot be made into one and goes as it is stored.
    AsPdf,
};

// Mails the documents as attachments of a new message: the subject and
// body of the user's mail settings (the subject "Emailing:" and the first
// description when none is set); each document is named after its
// description, with ".pdf" when it went as a PDF made here and its own
// extension otherwise; a document that cannot be made into the PDF asked
// for stops the mail, with a message that names it. 0, or an error number
// after a message through prmPrompts.
[[nodiscard]] qint32 fncMailDocuments(const DbConnection &prmDbConnection, const QList<Located> &prmDocuments,
                                      const clsTranslate *prmTranslate, PromptService &prmPrompts,
                                      MailClient &prmClient = MailClient::instance(),
                                      MailForm prmForm = MailForm::ScansAsPdf);

} // namespace DocActions
