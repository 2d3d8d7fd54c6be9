#include "DocActions.h"

#include "ArchivonDocs.h"
#include "FileHandling.h"
#include "General.h"
#include "PromptService.h"
#include "clsDocument.h"
#include "clsTranslate.h"
#include "modCreatePdf.h"
#include "modMail.h"
#include "modRegistry.h"

namespace DocActions {

namespace {

} // namespace

QList<Located> fncLocate(const DbConnection &prmDbConnection, const QList<Selected> &prmSelected,
                         const QString &prmDocumentPath, QStringList &prmMissing)
{
    QList<Located> located;
    std::unique_ptr<clsDocument> document;
    QString root = prmDocumentPath;
    for (const Selected &selected : prmSelected) {
        const QString file = ArchivonDocs::fncGetDocumentFileName(selected.id, prmDbConnection, document, root);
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

void fncReportMissing(const QStringList &prmMissing, const clsTranslate *prmTranslate)
{
    if (prmMissing.isEmpty())
        return;
    QStringList lines;
    for (const QString &description : prmMissing)
        lines << translatedText(
            prmTranslate, QStringLiteral("Het bestand van document \"$%$\" is niet gevonden."), { description });
    PromptService::instance().msgBox(lines.join(QLatin1Char('\n')), int(prompt::OkOnly) | prompt::Exclamation,
                                     PromptService::applicationTitle());
}

qint32 fncMailDocuments(const DbConnection &prmDbConnection, const QList<Located> &prmDocuments,
                        const clsTranslate *prmTranslate, MailClient &prmClient, MailForm prmForm)
{
    QString subject = General::fncGetSetting(QStringLiteral("Karvel"), QStringLiteral("Mail"), QStringLiteral("Subject"),
                                             QString(), prmDbConnection)
                          .toString();
    if (subject.isEmpty()) {
        subject = translatedText(prmTranslate, QStringLiteral("Emailing:"));
        if (!prmDocuments.isEmpty())
            subject += QLatin1Char(' ') + prmDocuments.first().document.description;
    }
    const QString body = General::fncGetSetting(QStringLiteral("Karvel"), QStringLiteral("Mail"), QStringLiteral("Body"),
                                                QString(), prmDbConnection)
                             .toString();

    QStringList files;
    QStringList names;
    QStringList temporaryPdfs;
    for (const Located &entry : prmDocuments) {
        const QString extension = entry.file.right(3).toLower();
        const bool scanAsPdf = extension == QLatin1String("tif") && prmForm != MailForm::AsStored;
        const bool textAsPdf = extension == QLatin1String("txt") && prmForm == MailForm::AsPdf;
        if (scanAsPdf || textAsPdf) {
            QString pdf;
            if (scanAsPdf) {
                modCreatePdf::fncTiffToPdf(entry.file, pdf);
            } else if (FileHandling::fncGetTempFile(pdf, QStringLiteral("pdf")) == 0
                       && modMail::fncTextFileToPdf(entry.file, pdf) != 0) {
                FileHandling::fncDeleteFileIfExists(pdf);
                pdf.clear();
            }
            if (pdf.isEmpty())
                continue;
            temporaryPdfs << pdf;
            files << pdf;
            names << entry.document.description + QStringLiteral(".pdf");
        } else {
            files << entry.file;
            names << entry.document.description + QLatin1Char('.') + entry.file.section(QLatin1Char('.'), -1);
        }
    }

    qint32 result = 0;
    if (modRegistry::fncGetMailClient(prmClient) == modRegistry::MailOutlook) {
        QString saved;
        result = modMail::fncMailViaOutlook(saved, QString(), subject, body, qint32(files.size()), files, names,
                                            prmClient) == modMail::MailFailed
            ? -1
            : 0;
    } else if (General::fncMapiSignOn(prmClient) == 0) {
        PromptService::instance().msgBox(translatedText(prmTranslate, QStringLiteral("Aanmelden voor email mislukt!")),
            int(prompt::OkOnly) | prompt::Information, PromptService::applicationTitle());
        result = -1;
    } else {
        MailMessage message;
        message.subject = subject;
        message.body = body;
        QString error;
        // Notes go as PDF files of their text; the staging takes care of it.
        result = modMail::composeMail(prmClient, message, files, names, &error);
        if (result != 0)
            PromptService::instance().msgBox(QStringLiteral("%1 %2").arg(error).arg(result), prompt::OkOnly,
                                             QStringLiteral("Error sending mail"));
    }
    for (const QString &pdf : std::as_const(temporaryPdfs))
        FileHandling::fncDeleteFileIfExists(pdf);
    return result;
}

} // namespace DocActions
