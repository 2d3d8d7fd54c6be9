/*
 * Hosts a list control in a main window whose menu bar holds a single entry that closes it. The
 * work happens in setContext: the control first gets the context, then the document root is looked
 * up and handed over, and only then are the lists loaded.
 */
#include "frmWodFiles.h"

#include "ArchivonDocs.h"
#include "DossierUiHelpers.h"
#include "PromptService.h"
#include "clsTranslate.h"
#include "ctrlWodFiles.h"

#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>

namespace {
const QString kWodFilesCaption = QStringLiteral("Zoeken naar verwijderde bestanden");
const QString kExit = QStringLiteral("Afsluiten");
}

frmWodFiles::frmWodFiles(QWidget *parent)
    : QMainWindow(parent)
    , m_control(new ctrlWodFiles(this))
{
    setObjectName(QStringLiteral("frmWodFiles"));
    setWindowTitle(kWodFilesCaption);
    m_control->setObjectName(QStringLiteral("ctrlWodFiles1"));
    setCentralWidget(m_control);
    m_mnuexit = menuBar()->addAction(kExit, this, &QWidget::close);
    m_mnuexit->setObjectName(QStringLiteral("mnuexit"));
    resize(dossierui::twipsRect(0, 0, 9840, 7845).size());
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void frmWodFiles::setContext(const AppContext &prmContext)
{
    // The captions are only set anew for another translator; every
    // connection loads the lists anew.
    if (prmContext.translate != m_translate) {
        m_translate = prmContext.translate;
        // Without a translator the captions stay as they last were.
        if (m_translate) {
            setWindowTitle(m_translate->GetText(kWodFilesCaption));
            m_mnuexit->setText(m_translate->GetText(kExit));
        }
    }
    m_connection = prmContext.connection;
    m_control->setContext(prmContext);
    // A null connection still reaches the control above, but no path is looked up and no load is
    // started here.
    if (m_connection.isNull())
        return;
    DbError why;
    const QString root = ArchivonDocs::fncGetDocumentPath(m_connection, &why);
    // An empty root is told to the user with the reason found; the load still goes on.
    if (root.isEmpty())
        PromptService::instance().msgBox(translatedText(m_translate, why.description), prompt::OkOnly,
                                         PromptService::applicationTitle());
    m_control->setSavePath(root);
    m_control->LoadData();
}
