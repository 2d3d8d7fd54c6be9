#pragma once

#include "ApplicationLinks.h"

#include <QPointer>
#include <QWidget>

class FileSettings;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QTableWidget;
class clsTranslate;
class frmListFields;

// The page "Applicaties koppelen" of the settings window: the link
// options, the screens recorded for a dossier type and their elements.
// Its work is Logic()'s.
class ApplicationLinksPage final : public QWidget {
    Q_OBJECT

public:
    ApplicationLinksPage(FileSettings &prmFrame, QWidget *parent = nullptr);
    ~ApplicationLinksPage() override;

    ApplicationLinks &Logic() { return m_logic; }

    // The word choice as a window: the marked word numbers, nothing when
    // cancelled.
    using WordChoiceWindow = std::function<std::optional<QString>(QWidget *, clsTranslate *, const QString &)>;
    void setWordChoice(WordChoiceWindow prmWordChoice);

    // Defines the grid's columns, their captions translated.
    void fncSetupScreenGrid();
    // A click on the button of a "Gekoppeld met" cell.
    void grdScreenEntries_ButtonClick(int prmRow, int prmColumn);
    // The field popup while it is open.
    frmListFields *glbFieldForm() const;
    void glbFieldForm_LostFocus();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void render();
    // Each visible column a third of the grid less 200 twips, and never
    // narrower than its caption.
    void fitColumns();
    void fncSortScreenEntries(int prmColumn);

    FileSettings &m_frame;
    ApplicationLinks m_logic;
    QGroupBox *m_frmAppSet = nullptr;
    QCheckBox *m_chkUseApplAttatch = nullptr;
    QCheckBox *m_chkAttSystray = nullptr;
    QRadioButton *m_chkUseDare = nullptr;
    QRadioButton *m_chkUseMedicom = nullptr;
    QComboBox *m_cmbTypeForAtt = nullptr;
    QComboBox *m_cmbApplications = nullptr;
    QPushButton *m_cmdAddScreen = nullptr;
    QPushButton *m_cmdDelScreen = nullptr;
    QTableWidget *m_grdScreenEntries = nullptr;
    QPointer<frmListFields> m_fieldForm;
    // The row whose field the popup chooses.
    int m_fieldRow = -1;
    bool m_rendering = false;
};
