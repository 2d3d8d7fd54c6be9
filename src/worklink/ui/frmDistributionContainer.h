#pragma once

#include "AppContext.h"
#include "DbConnection.h"

#include <QMainWindow>

class PromptService;
class QAction;
class clsTranslate;
class clsUserAuth;
class ctlUsersObject;
class torSetting;

// The postboxes window: a thin host around the postboxes control and, for
// those who may edit the settings, the settings of all postboxes
// ("ALLPOSTBOXES"), shown over it from the menu "Instellingen". Its place
// and size are kept per user while it shows the postboxes. A dossier the
// control asks for goes out as EvOpenDossier.
class frmDistributionContainer final : public QMainWindow {
    Q_OBJECT

public:
    explicit frmDistributionContainer(PromptService &prmPrompts, QWidget *parent = nullptr);
    ~frmDistributionContainer() override;

    // The database the window opens the postboxes on, the translator of its
    // captions and the rights the menu "Instellingen" follows, asked anew
    // with every context.
    void setContext(const AppContext &prmContext);
    clsTranslate *Translate() const { return m_translate; }
    clsUserAuth *UserAuth() const { return m_userAuth; }

    // Opens the postboxes control on the connection: 0, or its error
    // number (the control said why).
    [[nodiscard]] qint32 OpenObject();
    // Restores the place and size kept for the user.
    void PaintForm();
    [[nodiscard]] qint32 CloseObject();

    QString glbRegAppl;
    QString glbRegSection;

    // The menu "Instellingen": the settings view, or back to the postboxes.
    void mnuSettings_Click();

Q_SIGNALS:
    void EvOpenDossier(const QString &prmKey, const QString &prmType);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The menu bar's entry, in the user's language.
    void showSettingsEntry();
    void savePlacement();
    // The window's outer size, in twips, where it stands.
    void resizeOuter(qint32 prmHeight, qint32 prmWidth);
    QString setting(const char *prmKey, const char *prmDefault) const;
    // The postboxes control gets its database only when the window opens.
    void fncGiveUsersObjectContext(const DbConnection &prmConnection);

    PromptService &m_prompts;

    DbConnection m_connection;
    clsTranslate *m_translate = nullptr;
    clsUserAuth *m_userAuth = nullptr;
    QString m_caption;
    qint32 m_savedHeight = 0;
    qint32 m_savedWidth = 0;
    QWidget *m_client = nullptr;
    ctlUsersObject *m_ctlUsersObject = nullptr;
    torSetting *m_torSetting = nullptr;
    QAction *m_mnuSettings = nullptr;
};
