#include "frmDistributionContainer.h"

#include "General.h"
#include "ModUserAuth.h"
#include "PostboxDossier.h"
#include "PromptService.h"
#include "SimpelFunc.h"
#include "Twips.h"
#include "clsTranslate.h"
#include "ctlUsersObject.h"
#include "modScreenFunc_window.h"
#include "torSetting.h"

#include <QMenuBar>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {

const QString kEditSettings = QStringLiteral("EditSettings");

} // namespace

frmDistributionContainer::frmDistributionContainer(PromptService &prmPrompts, QWidget *parent)
    : QMainWindow(parent), m_prompts(prmPrompts), m_caption(QStringLiteral("Postbakken"))
{
    setObjectName(QStringLiteral("frmDistributionContainer"));
    setWindowTitle(m_caption);
    m_client = new QWidget(this);
    setCentralWidget(m_client);
    m_ctlUsersObject = new ctlUsersObject(prmPrompts, m_client);
    // The users-object control fills the window, which is never smaller
    // than the control's captions need in the user's language.
    auto *clientLayout = new QVBoxLayout(m_client);
    clientLayout->setContentsMargins(0, 0, 0, 0);
    clientLayout->addWidget(m_ctlUsersObject);
    m_torSetting = new torSetting(prmPrompts, m_client);
    m_torSetting->setObjectName(QStringLiteral("torSetting"));
    m_torSetting->setGeometry(0, 0, twips::toPixels(8535), twips::toPixels(5295));
    m_torSetting->hide();
    m_mnuSettings = menuBar()->addAction(QStringLiteral("Instellingen"));
    m_mnuSettings->setObjectName(QStringLiteral("mnuSettings"));
    m_mnuSettings->setVisible(false);
    connect(m_mnuSettings, &QAction::triggered, this, &frmDistributionContainer::mnuSettings_Click);
    connect(m_ctlUsersObject, &ctlUsersObject::OpenDossier, this, &frmDistributionContainer::EvOpenDossier);
    // A dossier put in by its number is looked up on this window's
    // connection.
    m_ctlUsersObject->setDossierLookup([this](const QString &prmKey, qint32 &prmRefId, QString &prmType,
                                              QString &prmDescription, QString &prmWhy) {
        return qint32(PostboxDossier::fncFindDossier(m_connection, prmKey, prmRefId, prmType, prmDescription, prmWhy,
                                                     m_prompts, m_translate));
    });
    // A type that cannot be read shows its code.
    m_ctlUsersObject->setTypeDescription(
        [this](const QString &prmType) { return PostboxDossier::fncTypeDescription(m_connection, prmType); });
    // A postbox made or removed in the settings view is in the list at once.
    connect(m_torSetting, &torSetting::SettingsChanged, m_ctlUsersObject, &ctlUsersObject::refresh);
    resize(twips::toPixels(8460), twips::toPixels(5250));
}

frmDistributionContainer::~frmDistributionContainer() = default;

void frmDistributionContainer::setContext(const AppContext &prmContext)
{
    m_connection = prmContext.connection;
    m_translate = prmContext.translate;
    m_userAuth = prmContext.userAuth;
    fncGiveUsersObjectContext(m_ctlUsersObject->store().dbConnection());
    if (m_translate)
        setWindowTitle(m_translate->GetText(m_caption));
    showSettingsEntry();
    m_mnuSettings->setVisible(ModUserAuth::fncHasRight(m_userAuth, kEditSettings));
}

void frmDistributionContainer::showSettingsEntry()
{
    // The entry names the view it switches to.
    m_mnuSettings->setText(translatedText(m_translate, m_torSetting->isVisibleTo(this) ? QStringLiteral("Postbakken")
                                                                                 : QStringLiteral("Instellingen")));
}

void frmDistributionContainer::fncGiveUsersObjectContext(const DbConnection &prmConnection)
{
    m_ctlUsersObject->setContext({.connection = prmConnection, .translate = m_translate, .userAuth = m_userAuth});
}

qint32 frmDistributionContainer::OpenObject()
{
    // Our own control lives in this program and trusts its host: no code
    // passes between them.
    fncGiveUsersObjectContext(m_connection);
    m_ctlUsersObject->setUserName(General::fncGetUserName());
    return m_ctlUsersObject->OpenObject();
}

QString frmDistributionContainer::setting(const char *prmKey, const char *prmDefault) const
{
    return General::fncGetSetting(glbRegAppl, glbRegSection, QLatin1String(prmKey), QLatin1String(prmDefault),
                                  m_connection)
        .toString();
}

void frmDistributionContainer::PaintForm()
{
    if (isMinimized()) {
        showNormal();
        return;
    }
    if (isMaximized())
        return;
    // All four are read before the window moves: placing it saves them.
    modScreenFunc::FormPlacement placement;
    placement.Top = qint32(SimpelFunc::fncVal(setting("DistContModuleTop", "500")));
    placement.Left = qint32(SimpelFunc::fncVal(setting("DistContModuleLeft", "500")));
    placement.Height = qint32(SimpelFunc::fncVal(setting("DistContModuleHeight", "5000")));
    placement.Width = qint32(SimpelFunc::fncVal(setting("DistContModuleWidth", "8000")));
    modScreenFunc::fncSetFormPlacement(this, placement);
    modScreenFunc::fncKeepFormOnScreen(this);
}

qint32 frmDistributionContainer::CloseObject()
{
    return m_ctlUsersObject->CloseObject();
}

void frmDistributionContainer::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    savePlacement();
}

void frmDistributionContainer::savePlacement()
{
    // The settings view makes the window larger for a while; that size is
    // not the user's choice and is not kept.
    if (isMinimized() || isMaximized() || m_torSetting->isVisible() || glbRegAppl.isEmpty())
        return;
    const modScreenFunc::FormPlacement placement = modScreenFunc::fncGetFormPlacement(this);
    // A placement that cannot be kept costs only the next opening its
    // place; fncSaveSetting has logged why.
    const auto save = [this](const char *key, qint32 value) {
        (void)General::fncSaveSetting(glbRegAppl, glbRegSection, QLatin1String(key), QString::number(value),
                                      m_connection);
    };
    save("DistContModuleTop", placement.Top);
    save("DistContModuleLeft", placement.Left);
    save("DistContModuleHeight", placement.Height);
    save("DistContModuleWidth", placement.Width);
}

void frmDistributionContainer::resizeOuter(qint32 prmHeight, qint32 prmWidth)
{
    modScreenFunc::FormPlacement placement = modScreenFunc::fncGetFormPlacement(this);
    placement.Height = prmHeight;
    placement.Width = prmWidth;
    modScreenFunc::fncSetFormPlacement(this, placement);
}

void frmDistributionContainer::mnuSettings_Click()
{
    if (m_torSetting->isVisible()) {
        m_torSetting->hide();
        m_ctlUsersObject->show();
        showSettingsEntry();
        if (m_savedHeight > 0 && m_savedWidth > 0)
            resizeOuter(m_savedHeight, m_savedWidth);
        return;
    }
    m_torSetting->show();
    m_torSetting->raise();
    m_ctlUsersObject->hide();
    showSettingsEntry();
    const modScreenFunc::FormPlacement placement = modScreenFunc::fncGetFormPlacement(this);
    m_savedHeight = placement.Height;
    m_savedWidth = placement.Width;
    resizeOuter(6090, 8700);
    m_torSetting->setTranslate(m_translate);
    m_torSetting->setAllowUpdate(ModUserAuth::fncHasRight(m_userAuth, kEditSettings));
    m_torSetting->setDbConnection(m_connection);
    m_torSetting->setSettingKey(QStringLiteral("ALLPOSTBOXES"));
}
