#pragma once

#include "BacklogSettings.h"
#include "DbConnection.h"

#include <QWidget>

class PromptService;
class QComboBox;
class QLineEdit;
class QPushButton;

// The backlog settings as a control of their own, for a host window: the
// same folder and rows as the settings window's page, with "OK" to store
// them and "Annuleren" to read them again. Once a number of tabs is chosen,
// it stays until "OK" or "Annuleren". Its texts are not translated.
//
// The values are read once, when the control is first shown (a repaint
// does not read them again and so keeps what was typed), and again on
// "Annuleren".
class ctrlBackLogSettings final : public QWidget {
    Q_OBJECT

public:
    explicit ctrlBackLogSettings(QWidget *parent = nullptr);
    ctrlBackLogSettings(PromptService &prompts, QWidget *parent = nullptr);
    ~ctrlBackLogSettings() override;

    // Set by the host before the control is first shown.
    void setDbConnection(const DbConnection &prmDbConnection);
    DbConnection dbConnection() const { return m_connection; }

    BacklogSettings &Logic() { return m_logic; }
    void fncLoadSettings();
    // Rows 0 to prmCount editable (unless prmDisable), the rest the other
    // way, as the page's rows. 0.
    qint32 fncEnableRows(int prmCount, bool prmDisable);
    void cmdSave_Click();
    void cmdCancel_Click();
    void cmdSelectNew_Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void build();
    void render();

    BacklogSettings m_logic;
    DbConnection m_connection;
    bool m_loaded = false;
    bool m_rendering = false;
    QLineEdit *m_txtCurrentLocation = nullptr;
    QPushButton *m_cmdSelectNew = nullptr;
    QComboBox *m_cmbNumberOfTabs = nullptr;
    QList<QLineEdit *> m_txtFolder;
    QList<QLineEdit *> m_txtName;
    QPushButton *m_cmdSave = nullptr;
    QPushButton *m_cmdCancel = nullptr;
};
