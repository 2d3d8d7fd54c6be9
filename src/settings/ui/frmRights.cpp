/*
 * Hosts a ctrlRights control that fills the whole dialog, hands it the context, and lets it decide
 * whether the dialog may close.
 */
#include "frmRights.h"

#include "PromptService.h"
#include "Twips.h"
#include "clsTranslate.h"
#include "ctrlRights.h"

#include <QResizeEvent>

frmRights::frmRights(QWidget *parent) : frmRights(PromptService::instance(), parent) { }

frmRights::frmRights(PromptService &prompts, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRights"));
    setWindowTitle(QStringLiteral("Rechten"));
    resize(twips::toPixels(7005), twips::toPixels(5160));
    m_ctrlRights = new ctrlRights(prompts, this);
    // A hidden window gets its resize event only when shown, so the control is sized here for the
    // time before.
    m_ctrlRights->setGeometry(rect());
}

frmRights::~frmRights() = default;

void frmRights::setContext(const AppContext &prmContext)
{
    m_userAuth = prmContext.userAuth;
    m_translate = prmContext.translate;
    m_connection = prmContext.connection;
    // Without a translator the title from the constructor stays.
    if (m_translate)
        setWindowTitle(m_translate->GetText(QStringLiteral("Rechten")));
    m_ctrlRights->setContext(prmContext);
}

void frmRights::resizeEvent(QResizeEvent *event)
{
    // The control fills the window's inner area.
    m_ctrlRights->setGeometry(QRect(QPoint(0, 0), event->size()));
    QDialog::resizeEvent(event);
}

// Returning without the base call keeps the dialog open and sets no result.
void frmRights::done(int prmResult)
{
    // Every way out passes here; changes not stored are asked about.
    if (!m_ctrlRights->fncCanClose())
        return;
    QDialog::done(prmResult);
}
