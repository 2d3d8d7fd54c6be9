#pragma once

#include "WorkLoad.h"

#include <QWidget>

class PromptService;
class QComboBox;
class QGroupBox;
class QLabel;
class QTableView;
class QToolButton;

// The workload window: per dossier type, the dossier tabs whose checklist
// misses documents. A thin face over WorkLoad, which it reports through
// (EvOpenDossier); a query that fails is said through the prompt service.
class frmWorkLoad final : public QWidget {
    Q_OBJECT

public:
    explicit frmWorkLoad(PromptService &prmPrompts, QWidget *parent = nullptr);
    ~frmWorkLoad() override;

    WorkLoad &Logic() { return m_logic; }

    // The database and the translator, which the captions follow.
    void setContext(const AppContext &prmContext);
    clsTranslate *Translate() const { return m_translate; }
    void FillForm();
    qint32 fncRefresh();


protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fillChooser();
    void showGrid(const DbError &prmFill);
    void layoutColumns();

    PromptService &m_prompts;
    WorkLoad m_logic;
    clsTranslate *m_translate = nullptr;
    bool m_filling = false;
    QGroupBox *m_frmForm = nullptr;
    QLabel *m_lblTypes = nullptr;
    QComboBox *m_cmbTypes = nullptr;
    QTableView *m_grdDossiers = nullptr;
    QLabel *m_lblNotFound = nullptr;
    QToolButton *m_cmdrefresh = nullptr;
};
