// The dossier window's actions on the whole dossier: the options menu
// (shortcut, mail items, copy to a folder, mark for the local copy,
// delete), the tab menu's forwarding and mail of chosen documents, and the
// shortcut drag of the cover tab.
#include "frmDossier.h"

#include "ArchivonDocs.h"
#include "CalendarClient.h"
#include "DocActions.h"
#include "DocumentView.h"
#include "DossierWindowLogic.h"
#include "FileHandling.h"
#include "ModBrowseFolder.h"
#include "PrintDlg.h"
#include "PromptService.h"
#include "TreeCopyJob.h"
#include "clsForwardDossier.h"
#include "clsTranslate.h"
#include "ctrlCorrespondence.h"
#include "ctrlTorMail.h"
#include "ctrlVoorblad.h"
#include "frmBusy.h"
#include "modCopyToWindows.h"
#include "MailClient.h"

#include <QAction>
#include <QLoggingCategory>
#include <QApplication>
#include <QDrag>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QTabBar>
#include <QToolButton>
#include <QUrl>

#include <memory>
#include <utility>

Q_LOGGING_CATEGORY(lcDossierActions, "archivon.dossier.actions")

namespace {

// A plain box with only an OK button: the description, a blank and the
// number.
// A shortcut that could not be made, told without the critical icon; as
// every error report, in the person's words, the rest in the log.
void showPlainError(const QString &prmWhat, const QString &prmDescription, int prmNumber)
{
    qCWarning(lcDossierActions).noquote() << prmWhat << ":" << prmDescription << "(" << prmNumber << ")";
    PromptService::instance().msgBox(prompt::errorText(prmDescription, prmNumber), prompt::OkOnly,
                                     PromptService::applicationTitle());
}

} // namespace

quintptr frmDossier::ownerHandle()
{
    return isVisible() ? quintptr(winId()) : 0;
}

void frmDossier::cmdOptions_Click()
{
    menuItem(QStringLiteral("mnuDeleteDossier"))->setEnabled(m_voorblad->Sheet().Tabs().isEmpty());
    // Right-aligned below the button.
    const QPoint below = m_cmdOptions->mapToGlobal(QPoint(m_cmdOptions->width(), m_cmdOptions->height()));
    m_mnuOptions->popup(QPoint(below.x() - m_mnuOptions->sizeHint().width(), below.y()));
}

qint32 frmDossier::fncWriteShortcutFile(dossierwindow::ActionFolder &prmFolder, QString &prmPath)
{
    prmPath.clear();
    // A shortcut leaves the program however it is made (the menu, the
    // drag of the cover tab, a mail): the right is asked here, once.
    if (!m_createShortcut)
        return 0;
    DbError error = prmFolder.path().isEmpty() ? prmFolder.open() : DbError{};
    if (!error.isError())
        error = dossierwindow::fncWriteShortcutFile(prmFolder, m_dossierType, glbDossierId, Description(), prmPath);
    if (error.isError())
        showPlainError(QStringLiteral("Error in create file"), error.description, error.number);
    return 0;
}

qint32 frmDossier::fncCreateShortcut()
{
    dossierwindow::ActionFolder folder;
    QString shortcut;
    fncWriteShortcutFile(folder, shortcut);
    if (shortcut.isEmpty())
        return 0;
    const QString chosen = ModBrowseFolder::fncBrowseForFolder(
        PromptService::instance(), ownerHandle(),
        translatedText(m_translate, QStringLiteral("Selecteer de plaats waar de snelkoppeling moet worden geplaatst")),
        0);
    // No folder: the shortcut goes with the action's folder.
    if (chosen.isEmpty())
        return 0;
    QString placed;
    if (const DbError error = dossierwindow::fncPlaceShortcut(shortcut, chosen, placed); error.isError()) {
        showPlainError(QStringLiteral("Error in writing shortcut"), error.description, error.number);
        return error.number;
    }
    PromptService::instance().msgBox(translatedText(m_translate, QStringLiteral("De snelkoppeling is aangemaakt.")),
                                     prompt::Information,
                                     translatedText(m_translate, QStringLiteral("Bevestigen aanmaken snelkoppeling")));
    return 0;
}

qint32 frmDossier::fncCreateAppointment(qint32 prmItemType)
{
    // A shortcut leaves the program in the item: the right is asked first.
    if (!m_createShortcut)
        return 0;
    const bool mail = prmItemType == kOutlookMail;
    // The same mail program as the window's mail of documents.
    MailClient &mailClient = m_mailClient ? *m_mailClient : MailClient::instance();
    if (mail ? !mailClient.isAvailable() : !CalendarClient::instance().isAvailable())
        return kNotAvailable;
    const DbError error = mail
        ? dossierwindow::fncMailShortcut(m_dossierType, glbDossierId, Description(), mailClient)
        : dossierwindow::fncHandToCalendar(
              dossierwindow::fncShortcutCalendarItem(prmItemType == kOutlookTask ? CalendarItem::Task
                                                                                : CalendarItem::Appointment,
                                                     m_dossierType, glbDossierId, Description(),
                                                     QDateTime::currentDateTime()),
              Description(), CalendarClient::instance());
    if (error.isError())
        showError(QStringLiteral("fncCreateAppointment"), error.description, error.number);
    return error.number;
}

void frmDossier::mnuCopyToWindows_Click()
{
    CoverSheet &sheet = m_voorblad->Sheet();
    clsFilesAndDirs tree;
    if (const qint32 why = modCopyToWindows::fncGetDossierTree(sheet.Id(), tree, m_connection, m_dossierType)) {
        // A tree read in part would be copied as if it were whole.
        showError(QStringLiteral("mnuCopyToWindows"),
                  translatedText(m_translate, QStringLiteral("De documenten van het dossier konden niet worden "
                                                             "gelezen; er is niets gekopieerd. Probeer het later "
                                                             "opnieuw.")),
                  why);
        return;
    }
    QString target;
    for (;;) {
        const QString chosen = ModBrowseFolder::fncBrowseForFolder(
            PromptService::instance(), ownerHandle(),
            translatedText(m_translate, QStringLiteral("Selecteer de plaats waar het dossier moet worden geplaatst")),
            0);
        if (chosen.isEmpty())
            return;
        target = dossierwindow::fncCopyTarget(chosen, sheet.DossierFields());
        if (target.isEmpty()) {
            showError(QStringLiteral("mnuCopyToWindows"),
                      translatedText(m_translate,
                                     QStringLiteral("Van de kenmerken van het dossier kan geen mapnaam worden "
                                                    "gemaakt; er is niets gekopieerd.")),
                      EINVAL);
            return;
        }
        if (!QFileInfo::exists(target))
            break;
        PromptService::instance().msgBox(
            QStringLiteral("Op deze locatie bevindt zich al een kopie van dit dossier, kies een ander pad of verwijder "
                           "dit dossier eerst"),
            prompt::Exclamation, PromptService::applicationTitle());
    }
    DbError why;
    const QString root = ArchivonDocs::fncGetDocumentPath(m_connection, &why);
    if (root.isEmpty()) {
        PromptService::instance().msgBox(translatedText(m_translate, why.description), prompt::OkOnly,
                                         PromptService::applicationTitle());
        return;
    }
    // The files are copied on a thread of their own; the window goes on
    // drawing meanwhile, and commands of other starts wait for the copy.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto *job = new TreeCopyJob(tree, target, root, this);
    // The wait cursor goes with the copy, also when the window goes first.
    auto restored = std::make_shared<bool>(false);
    const auto restore = [restored] {
        if (!std::exchange(*restored, true))
            QApplication::restoreOverrideCursor();
    };
    connect(job, &QObject::destroyed, qApp, restore);
    connect(job, &TreeCopyJob::finished, this, [this, job, target, restore] {
        restore();
        const QStringList failures = job->failures();
        job->deleteLater();
        // Everything that was not written, told once at the end: the rest
        // of the dossier was written meanwhile (the result is the first
        // failure's number, which the list holds).
        if (!failures.isEmpty())
            PromptService::instance().msgBox(dossierwindow::fncExportFailuresText(m_translate, target, failures),
                                             prompt::Exclamation, PromptService::applicationTitle());
    });
    job->start();
}

void frmDossier::mnuExport_Click()
{
    if (m_events)
        m_events->glbDossierForm_MarkDossierForCopy(glbDossierId, m_dossierType, Description());
    QCoreApplication::processEvents();
    PromptService::instance().msgBox(
        translatedText(m_translate, QStringLiteral("Dossier is gemarkeerd om te kopieren naar de lokale omgeving."))
            + QStringLiteral("\r\n")
            + QStringLiteral("Bij het afsluiten van Archivon zal dit dossier gekopieerd worden."),
        prompt::Information,
        translatedText(m_translate, QStringLiteral("Bevestigen markeren voor kopieren naar lokale omgeving")));
}

void frmDossier::mnuDeleteDossier_Click()
{
    CoverSheet &sheet = m_voorblad->Sheet();
    // Only a dossier without tabs goes: the menu item says so at every
    // press of the options button, and the tabs may have changed since.
    if (!sheet.Tabs().isEmpty())
        return;
    const qint32 result = sheet.fncDeleteDossier(true);
    if (result == 0)
        Unload();
    else if (result != -1)
        PromptService::instance().msgBox(
            translatedText(m_translate, QStringLiteral("Verwijderen van dossier is mislukt. Error "))
                + QString::number(result),
            prompt::OkOnly, PromptService::applicationTitle());
}

void frmDossier::mnuUpload_Click()
{
    const int position = m_currentTab;
    clsForwardDossier forward(PromptService::instance());
    // Only a dossier that went counts as forwarded.
    if (forward.Forward(QString::number(m_voorblad->Sheet().Id())) != 0)
        return;
    if (position > 1)
        // A mark that could not be cleared was said by the sheet; the
        // dossier went.
        (void)m_voorblad->Sheet().fncSetTabChanged(dossierwindow::fncTabIdOfKey(keyAt(position)), false);
    QAction *upload = menuItem(QStringLiteral("mnuUpload"));
    upload->setEnabled(!upload->isEnabled());
}

void frmDossier::mnuMailSubDossier_Click()
{
    m_torMail->setPickMode(ctrlTorMail::kPickForMail);
    m_torMail->setBrowseMode(false);
}

void frmDossier::ctrlTorMail_EvPickedFiles(const QStringList &prmFiles)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    frmBusy busy(this);
    m_torMail->setBrowseMode(true);
    // The mail said why when it failed.
    (void)dossierwindow::fncMailChosenDocuments(
        prmFiles, translatedText(m_translate, QStringLiteral("Dossier van: ")) + Description(),
        m_voorblad->Sheet().DossierFields(), m_translate, PromptService::instance(), &busy);
    fncSetViewsContext();
    if (selectedPosition() > 1)
        fncShowTabDocuments(nullptr, *m_torMail->DocumentObject());
    busy.closeBusy();
    QApplication::restoreOverrideCursor();
}

void frmDossier::fncPrintDocuments(const QList<DocumentFile> &prmDocuments)
{
    if (prmDocuments.isEmpty())
        return;
    if (!m_hasPrinters || !m_hasPrinters()) {
        PromptService::instance().msgBox(
            translatedText(m_translate, QStringLiteral("Er zijn geen printers geïnstalleerd op deze machine.")),
            int(prompt::OkOnly) | prompt::Exclamation, PromptService::applicationTitle());
        return;
    }
    qint16 copies = 1;
    QPrinter *hdc = nullptr;
    if (PrintDlg::fncChoosePrinter(copies, m_printerName, hdc) == 0)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Every document goes to the printer chosen in the dialog, whatever
    // its type; a document that fails says so itself.
    for (const DocumentFile &document : prmDocuments)
        PrintDlg::fncPrintDocument(document.file, document.type, document.description, copies, QString(), hdc,
                                   m_printerName);
    QApplication::restoreOverrideCursor();
}

void frmDossier::fncMailDocumentFiles(const QList<DocumentFile> &prmDocuments, bool prmAsPdf)
{
    QList<DocActions::Located> located;
    for (const DocumentFile &document : prmDocuments)
        located << DocActions::Located{DocActions::Selected{document.docId, document.type, document.description},
                                       document.file};
    if (located.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The mail said why when it failed.
    (void)DocActions::fncMailDocuments(m_connection, located, m_translate, PromptService::instance(),
                                       m_mailClient ? *m_mailClient : MailClient::instance(),
                                       prmAsPdf ? DocActions::MailForm::AsPdf : DocActions::MailForm::AsStored);
    QApplication::restoreOverrideCursor();
}

qint32 frmDossier::fncAddTiffToTiff(const QString &prmTarget, const QString &prmSource)
{
    return dossierwindow::fncAddTiffToTiff(PromptService::instance(), prmTarget, prmSource);
}

qint32 frmDossier::fncMailDocuments(bool prmConvert, const QStringList &prmFiles)
{
    return dossierwindow::fncMailDocuments(prmConvert, prmFiles, m_voorblad->Sheet().DossierFields(), m_translate,
                                           PromptService::instance());
}

void frmDossier::fncStartCoverDrag()
{
    auto folder = std::make_unique<dossierwindow::ActionFolder>();
    QString shortcut;
    fncWriteShortcutFile(*folder, shortcut);
    if (shortcut.isEmpty()) {
        m_coverDrag = 0;
        return;
    }
    // The shortcut before: the drop has long ended.
    m_dragFolder = std::move(folder);
    m_dragFile = shortcut;
    auto *data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(shortcut)});
    QPointer<QDrag> drag = new QDrag(m_tabStrip);
    drag->setMimeData(data);
    if (m_dragRunner)
        m_dragRunner(*drag);
    else
        drag->exec(Qt::CopyAction);
    if (drag)
        drag->deleteLater();
    TabStrip_OLECompleteDrag();
}

void frmDossier::TabStrip_OLECompleteDrag()
{
    m_coverDrag = 0;
}
