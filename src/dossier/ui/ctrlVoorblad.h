#pragma once

#include "CoverSheet.h"

#include <QList>
#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;
class clsTranslate;

// The cover sheet on the first tab of the dossier window: one label and one
// text box per row of the dossier record, the memo below them and a Save
// button that shows once something changed. The record and its tabs are
// Sheet()'s (the host calls its members: DbConnection, Enabled,
// DossierType, Id, AddNew, OpenObject, Description, Tabs, the tab
// operations, CloseObject ...); this widget shows them and hands typed text
// to it.
//
// Positions and sizes are kept in twips, as the sheet has always laid
// itself out.
class ctrlVoorblad final : public QWidget {
    Q_OBJECT

public:
    explicit ctrlVoorblad(QWidget *parent = nullptr);
    ~ctrlVoorblad() override;

    CoverSheet &Sheet() { return *m_sheet; }

    // Translates the captions of the sheet's own controls; the field labels
    // are data and stay as stored.
    void setTranslate(clsTranslate *prmTranslate);
    clsTranslate *Translate() const { return m_sheet->Translate(); }

    // The constituent controls; rows count from 1.
    qint32 rowCount() const { return qint32(m_lblText.size()); }
    QLabel *lblText(qint32 n) const { return m_lblText.value(n - 1); }
    QLineEdit *txtText(qint32 n) const { return m_txtText.value(n - 1); }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fncLoadFieldRow(qint32 n);
    void fncPlaceMemo();
    void layoutSheet();
    void showRecord();
    void showSaveButton(bool visible);
    void cmdSave_Click();
    void placeTwips(QWidget *control, int left, int top, int width, int height);

    CoverSheet *m_sheet;
    QFrame *m_frmLine;
    QFrame *m_frmVisible;
    QFrame *m_frmPage;
    QList<QLabel *> m_lblText;
    QList<QLineEdit *> m_txtText;
    QPlainTextEdit *m_txtMemo;
    QScrollBar *m_vScroll;
    QPushButton *m_cmdSave;
    QLabel *m_lblId;
    QLineEdit *m_txtId;
    // Filling the memo from the record is no change of the user's.
    bool m_filling = false;

    // The layout in twips.
    int m_lineTop = 0;
    int m_lineHeight = 0;
    int m_lineWidth = 0;
    int m_visibleHeight = 0;
    int m_visibleWidth = 0;
    int m_pageTop = 120;
    int m_pageHeight = 0;
    int m_memoTop = 120;
    int m_memoWidth = 4000;
    int m_memoHeight = 1050;
};
