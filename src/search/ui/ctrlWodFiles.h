#pragma once

#include "AppContext.h"
#include "DbConnection.h"
#include "WodFilesList.h"

#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QStatusBar;
class clsTranslate;
class ctlSplitPanel;
class ctlViewer;

// The stored documents that belong to no dossier: a date and a type to
// choose, the documents of that choice, the viewer beside them. Documents
// can be dragged out as files (copied or moved) and deleted; rows whose
// files went are removed.
class ctrlWodFiles final : public QWidget {
    Q_OBJECT

public:
    explicit ctrlWodFiles(QWidget *parent = nullptr);

    // The translator (captions set anew only when it is another one) and
    // the database of the list.
    void setContext(const AppContext &prmContext);
    clsTranslate *Translate() const { return m_translate; }
    DbConnection dbConnection() const { return m_connection; }
    void setSavePath(const QString &prmSavePath);
    QString SavePath() const { return m_list.SavePath(); }

    qint32 LoadData();
    qint32 fncFillDates();
    qint32 fncLoadTypes();
    qint32 fncFillTypes();
    qint32 fncRemoveMissingRecords();
    // Shows the current entry of the list.
    qint32 fncShowDocument();
    // The menu's "Verwijderen": deletes the selected entries after asking.
    qint32 fncDeleteSelected();
    // What a drag of the selected entries ended in.
    void fncDragEnded(Qt::DropAction prmAction);

    const WodFilesList &list() const { return m_list; }
    QString panelText(int prmPanel) const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QList<int> selectedRows() const;
    // Shows the list's state; the error of a failed step as the message of
    // procedure prmProcedure.
    qint32 refresh(qint32 prmResult, const QString &prmProcedure);
    void fncTakeTranslate(clsTranslate *prmTranslate);

    clsTranslate *m_translate = nullptr;
    DbConnection m_connection;
    WodFilesList m_list;
    ctlSplitPanel *m_split;
    QGroupBox *m_frmData;
    QComboBox *m_cmbDates;
    QComboBox *m_cmbTypes;
    QListWidget *m_lstFiles;
    ctlViewer *m_viewer;
    QStatusBar *m_stsBar;
    QLabel *m_panels[3];
    QMenu *m_mnuFile;
};
