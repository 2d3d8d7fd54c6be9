#pragma once

#include "AppContext.h"
#include "DbConnection.h"
#include "DocActions.h"
#include "DocSearch.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPrinter;
class QProgressBar;
class QPushButton;
class QTableView;
class QTimer;
class QToolButton;
class ResultGridModel;
class clsTranslate;
class ctlSplitPanel;
class ctlViewer;
class frmDate;

// The document search over all dossiers: criteria, the two result grids
// (the dossier grid, which shows the tab and cover sheet of each found
// document, and the plain grid), the viewer beside them, and printing,
// mailing and opening the dossiers of the documents selected.
class ctrlSearchDocs final : public QWidget {
    Q_OBJECT

public:
    // The flex grid's columns.
    enum GridColumn {
        GridBlank = 0,
        GridDate = 1,          // yyyymmdd, hidden; the date column sorts on it
        GridDescription = 2,
        GridType = 3,
        GridShownDate = 4,
        GridInsertedBy = 5,
        GridTab = 6,
        GridFirstValue = 7,    // Value1 ... Value30 follow
        GridColumns = 37,
    };
    // The data grid's columns.
    enum ResultColumn {
        ResultId = 0,
        ResultDescription = 1,
        ResultType = 2,
        ResultShownDate = 3,
        ResultInsertedBy = 4,
        ResultTreeItemId = 5,
        ResultDate = 6,
        ResultColumns = 7,
    };

    explicit ctrlSearchDocs(QWidget *parent = nullptr);
    ~ctrlSearchDocs() override;

    // The translator, then the database: every connection prepares the
    // grids anew.
    void setContext(const AppContext &prmContext);
    clsTranslate *Translate() const { return m_translate; }
    DbConnection dbConnection() const { return m_connection; }

    // Whether the system has printers; the print system's answer unless a
    // test gives its own.
    void setPrinterCheck(std::function<bool()> prmCheck) { m_hasPrinters = std::move(prmCheck); }

    // The operations behind the buttons.
    qint32 fncSetSearchMode(bool prmMode);
    qint32 fncSearchDocuments();
    qint32 fncShowDocument(int prmRow);
    qint32 fncPrintSelected();
    qint32 fncPrintDocument(qint32 prmId, const QString &prmType, const QString &prmDescription, qint16 prmCopies,
                            QPrinter *prmHdc);
    qint32 fncMailSelected();
    qint32 fncOpenSelectedDossiers();
    qint32 fncRaiseOpenDossier(const QString &prmKey, const QString &prmType, const QString &prmTab);
    void fncClearScreen();

    // The grids.
    void fncInitGrids();
    qint32 fncSortResultColumn(int prmColumn);
    qint32 fncSortGridColumn(int prmColumn);
    // Row 0 is the header row, rows from 1 the results.
    void fncSetGridText(int prmColumn, int prmRow, const QString &prmText);
    QString fncGetGridText(int prmColumn, int prmRow) const;

    bool SearchDossiers() const { return m_searchDossiers; }
    // Dossier mode works out the dossiers of this many documents before the
    // grid shows its rows (more than a screen holds), and then of this many
    // at a time; setDossierStages changes both.
    static constexpr int kFirstStageDocuments = 100;
    static constexpr int kStageDocuments = 1000;
    void setDossierStages(int prmFirst, int prmLater);
    ResultGridModel *GridModel() const { return m_gridModel; }
    ResultGridModel *ResultModel() const { return m_resultModel; }
    // Room for the criteria with their texts in the user's language.
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void OpenDossier(const QString &prmKey, const QString &prmType, const QString &prmTabName);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fncTakeTranslate(clsTranslate *prmTranslate);
    void fncTakeConnection(const DbConnection &prmDbConnection);
    // The constructor's steps, in their order: the stages' timer, the
    // split panel with the criteria frame and the viewer, the criteria in
    // their grid, the search and picture buttons, the two result grids,
    // and the controls' signals.
    void setUpStageTimer();
    void setUpPanels();
    QGridLayout *layCriteria();
    void layButtons(QGridLayout *grid);
    void layGrids(QGridLayout *grid);
    void connectControls();
    void translateToolTips();
    void layoutGrids();
    void cmdDate_Click(int prmIndex);
    void dateSelected(const QString &prmDate);
    void closeDateScreen();
    DocSearch::Criteria criteria() const;
    // The rows selected in the grid shown, top to bottom.
    QList<int> selectedRows(QTableView *prmView) const;
    QList<DocActions::Selected> selectedDocuments() const;
    // The stages of a dossier-mode search after its first, one turn of the
    // event loop each, so that the grid scrolls meanwhile; finishRows does
    // the rest at once, for what needs the whole result (a sort).
    void scheduleStage();
    qint32 nextStage(int prmDocuments);
    void finishRows();

    clsTranslate *m_translate = nullptr;
    DbConnection m_connection;
    QString m_documentPath;
    bool m_searchDossiers = true;
    int m_dateIndex = 0;
    QPointer<frmDate> m_dateScreen;
    std::function<bool()> m_hasPrinters;
    QString m_printerName;
    QStringList m_missing;
    std::unique_ptr<DocSearch::DossierRowStages> m_stages;
    int m_firstStage = kFirstStageDocuments;
    int m_laterStage = kStageDocuments;
    QTimer *m_stageTimer = nullptr;

    ctlSplitPanel *m_split;
    QFrame *m_frame;
    // The row key of the document the viewer shows; empty for none.
    QString m_previewKey;
    ctlViewer *m_viewer;
    std::array<QLineEdit *, 2> m_meDate;
    std::array<QToolButton *, 2> m_cmdDate;
    QLineEdit *m_txtTab;
    QLineEdit *m_txtDescription;
    QComboBox *m_cmbType;
    std::array<QComboBox *, 3> m_cmbDossierData;
    std::array<QLineEdit *, 3> m_txtDossierData;
    QPushButton *m_cmdPrint;
    QPushButton *m_cmdOpenDossier;
    QPushButton *m_cmdMail;
    QToolButton *m_cmdExpand;
    QPushButton *m_cmdSearch;
    QPushButton *m_cmdClearScreen;
    QTableView *m_grdResult;
    QTableView *m_grid;
    ResultGridModel *m_resultModel;
    ResultGridModel *m_gridModel;
    QProgressBar *m_prgBar;
};
