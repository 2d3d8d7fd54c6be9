/*
 * Finds the stored files of selected documents and mails them. fncLocate splits a selection into
 * documents with a file and descriptions without one; the first list is what fncMailDocuments
 * takes, the second what fncReportMissing shows. Mailing first gathers every attachment in one
 * staging and only then hands subject, body and staging to Outlook or to the MAPI route, depending
 * on the mail client setting.
 */
#include "DocActions.h"

#include "ArchivonDocs.h"
#include "FileHandling.h"
#include "General.h"
#include "PromptService.h"
#include "clsDocument.h"
#include "clsTranslate.h"
#include "modMail.h"
#include "modRegistry.h"

namespace DocActions {

namespace {

    // The mail's own failures: the description, a blank and the number.
    void showMailError(PromptService &prompts, const QString &description, int number)
    {
        showError(prompts, QStringLiteral("sending mail"), description, number, prompt::OkOnly);
}

} // namespace

QList<Located> fncLocate(const DbConnection &prmDbConnection, const QList<Selected> &prmSelected,
                         const QString &prmDocumentPath, QStringList &prmMissing, PromptService &prmPrompts)
{
    QList<Located> located;
    // Kept outside the loop so that the calls share one clsDocument; it can still be null
    // afterwards, for instance when nothing was selected.
    std::unique_ptr<clsDocument> document;
    QString root = prmDocumentPath;
    for (const Selected &selected : prmSelected) {
        DbError why;
        // An error is shown but does not skip the document by itself: the file test below decides
        // whether it counts as missing. An empty name fails that test too.
        const QString file = ArchivonDocs::fncGetDocumentFileName(selected.id, prmDbConnection, document, root, &why);
        if (why.isError())
            prmPrompts.msgBox(why.description, prompt::OkOnly, PromptService::applicationTitle());
        if (!FileHandling::fncFileExists(file)) {
            prmMissing << selected.description;
            continue;
        }
        located << Located{selected, file};
    }
    if (document)
        document->CloseObject();
    return located;
}

void fncReportMissing(const QStringList &prmMissing, const clsTranslate *prmTranslate, PromptService &prmPrompts)
{
    if (prmMissing.isEmpty())
        return;
    QStringList lines;
    // One line for each document, joined into a single message, so the user has one box to close
    // however many files are gone.
    for (const QString &description : prmMissing)
        lines << translatedText(prmTranslate, QStringLiteral("Het bestand van document \"$%$\" is niet gevonden."),
                                {description});
    prmPrompts.msgBox(lines.join(QLatin1Char('\n')), int(prompt::OkOnly) | prompt::Exclamation,
                      PromptService::applicationTitle());
}

qint32 fncMailDocuments(const DbConnection &prmDbConnection, const QList<Located> &prmDocuments,
                        const clsTranslate *prmTranslate, PromptService &prmPrompts, MailClient &prmClient,
                        MailForm prmForm)
{
    QString subject = General::fncGetSetting(QStringLiteral("Karvel"), QStringLiteral("Mail"), QStringLiteral("Subject"),
                                             QString(), prmDbConnection)
                          .toString();
    // Without a subject setting, a first document described as "Invoice" gives "Emailing:
    // Invoice", in the translated wording; further documents are not named.
    if (subject.isEmpty()) {
        subject = translatedText(prmTranslate, QStringLiteral("Emailing:"));
        if (!prmDocuments.isEmpty())
            subject += QLatin1Char(' ') + prmDocuments.first().document.description;
    }
    const QString body = General::fncGetSetting(QStringLiteral("Karvel"), QStringLiteral("Mail"), QStringLiteral("Body"),
                                                QString(), prmDbConnection)
                             .toString();

    // One staging, the one the dossier window's mail uses too: a document
    // that cannot go in the form asked for stops the mail, and the message
    // says which document it was.
    modMail::MailStaging staging;
    if (const DbError error = staging.open(); error.isError()) {
        showMailError(prmPrompts, error.description, error.number);
        return error.number;
    }
    for (const Located &entry : prmDocuments) {
        // Lower case is for the comparison only, so SCAN.TIF counts as a scan.
        const QString extension = entry.file.right(3).toLower();
        using Form = modMail::MailStaging::Form;
        // A tif becomes a PDF under ScansAsPdf and AsPdf, a txt only under AsPdf; whatever matches
        // neither case keeps AsIs.
        Form form = Form::AsIs;
        if (extension == QLatin1String("tif") && prmForm != MailForm::AsStored)
            form = Form::ScanAsPdf;
        else if (extension == QLatin1String("txt") && prmForm == MailForm::AsPdf)
            form = Form::TextAsPdf;
        // The extension must follow the form, since the content changes with it: 0012.TIF
        // described as "Letter" is attached as Letter.TIF when stored as is, and as Letter.pdf
        // when converted.
        const QString name = form == Form::AsIs
            ? entry.document.description + QLatin1Char('.') + entry.file.section(QLatin1Char('.'), -1)
            : entry.document.description + QStringLiteral(".pdf");
        // Returning here leaves the mail client untouched, so one document that fails means no
        // mail at all rather than one with an attachment short.
        if (const DbError error = staging.add(entry.file, name, form); error.isError()) {
            showMailError(prmPrompts,
                          translatedText(prmTranslate, QStringLiteral("Niet gemaild:")) + QLatin1Char(' ')
                              + entry.document.description + QLatin1Char('\n') + error.description,
                          error.number);
            return error.number;
        }
    }

    // Only MailFailed becomes an error; every other outcome of the Outlook route returns 0. No
    // message is shown here, as prmPrompts is passed along.
    if (modRegistry::fncGetMailClient(prmClient) == modRegistry::MailOutlook) {
        QString saved;
        return modMail::fncMailViaOutlook(prmPrompts, saved, QString(), subject, body, staging, prmClient)
                == modMail::MailFailed
            ? -1
            : 0;
    }
    // Zero means that signing on failed, unlike the error numbers elsewhere in this function,
    // where zero is success.
    if (General::fncMapiSignOn(prmClient) == 0) {
        prmPrompts.msgBox(translatedText(prmTranslate, QStringLiteral("Aanmelden voor email mislukt!")),
                          int(prompt::OkOnly) | prompt::Information, PromptService::applicationTitle());
        return -1;
    }
    // The message holds just subject and body; the attachments come from the staging, which has to
    // stay alive until composeMail returns.
    MailMessage message;
    message.subject = subject;
    message.body = body;
    // Notes go as PDF files of their text; the staging took care of it.
    if (const DbError error = modMail::composeMail(prmClient, message, staging); error.isError()) {
        showMailError(prmPrompts, error.description, error.number);
        return error.number;
    }
    return 0;
}

} // namespace DocActions
