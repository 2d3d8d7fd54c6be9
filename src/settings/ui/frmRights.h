#pragma once

#include "AppContext.h"
#include "DbConnection.h"

#include <QDialog>

class PromptService;
class clsTranslate;
class clsUserAuth;
class ctrlRights;

// The rights window: hosts the rights control, which fills it. The opener
// hands over the context, shows it modally, and afterwards hands over one
// without the connection and the rights object.
class frmRights final : public QDialog {
    Q_OBJECT

public:
    explicit frmRights(QWidget *parent = nullptr);
    frmRights(PromptService &prompts, QWidget *parent = nullptr);
    ~frmRights() override;

    // The user's rights, the translator of the window and the database,
    // handed to the rights control, which reads the rights again when a
    // database is handed over.
    void setContext(const AppContext &prmContext);
    clsTranslate *Translate() const { return m_translate; }
    DbConnection dbConnection() const { return m_connection; }
    clsUserAuth *UserAuth() const { return m_userAuth; }

    void done(int prmResult) override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    clsTranslate *m_translate = nullptr;
    DbConnection m_connection;
    clsUserAuth *m_userAuth = nullptr;
    ctrlRights *m_ctrlRights = nullptr;
};
