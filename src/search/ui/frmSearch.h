#pragma once

#include "AppContext.h"
#include "DbConnection.h"
#include "clsField.h"

#include <QHash>
#include <QList>
#include <QMargins>
#include <QString>
#include <QWidget>

class DossierSearchModel;
class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QSizeGrip;
class QTableView;
class clsTranslate;

// The search window of one cabinet: one labelled box per search field of
// the dossier type and a grid of the type's dossiers whose search fields
// begin with what was typed. The main window keeps one instance, prepares
// it for a type and opens what it reports: a chosen dossier, a request for
// a new one, dossiers marked for the local copy.
//
// The statements and the paged result live in DossierSearchModel; the
// window binds the boxes and the grid to it.
class frmSearch final : public QWidget {
    Q_OBJECT

public:
    explicit frmSearch(QWidget *parent = nullptr);
    ~frmSearch() override;

    // Where the per-user settings of the window are kept (application);
    // the section is not used.
    QString glbRegAppl;
    QString glbRegSection;

    // Stores the translator and the connection; a connection gives the
    // grid a new, empty result.
    void setContext(const AppContext &prmContext);
    clsTranslate *Translate() const { return m_translate; }
    DbConnection dbConnection() const { return m_connection; }
    // Stores the type's key and puts the window where it last stood for
    // that type.
    void setDossierType(const QString &prmType);
    QString DossierType() const { return m_dossierType; }
    void setDossierDescription(const QString &prmDescription) { m_dossierDescription = prmDescription; }
    QString DossierDescription() const { return m_dossierDescription; }
    // The type's fields in their order: field n is the n-th.
    void setFields(const QList<clsField> &prmFields) { m_fields = prmFields; }
    const QList<clsField> &Fields() const { return m_fields; }
    // The result column whose value is reported as the dossier's id.
    void setIdField(const QString &prmIdField) { m_idField = prmIdField; }
    QString IdField() const { return m_idField; }
    void setAllowNew(bool prmAllowNew);
    bool AllowNew() const { return m_allowNew; }
    void setAllowCopyToLocal(bool prmAllowCopyToLocal);
    bool AllowCopyToLocal() const { return m_allowCopyToLocal; }
    // A pending search: items separated by ";", item k for dossier field k.
    void setSearchString(const QString &prmSearchString) { m_searchString = prmSearchString; }
    QString SearchString() const { return m_searchString; }
    // The base statement of the search, built by PaintForm. It carries the
    // type's id as a bound value.
    QString Sql() const;
    void setSql(const QString &prmSql);
    // The outcome: the chosen dossier's id, "0" after "Nieuw", "" after
    // "Annuleer".
    QString Id() const { return m_id; }

    // Builds the window for the current type: a box and a column per
    // search field, the options from the user's settings.
    void PaintForm();
    // The search on the pending search string, without showing the window:
    // one dossier whose fields equal the items is chosen at once, else
    // one that begins with them; otherwise the window shows. 0.
    qint32 fncStartSearch();
    // Searches with the boxes as they are; "".
    QString fncLoadData();
    // Shows the window for a cabinet with the first search box ready for
    // typing; a pending search string (the quick-open bar's key) runs now,
    // also when the window was showing already.
    void showForSearch();

    // Places search box k (making it when needed) and moves the grid
    // below it.
    void fncAddSearchField(int prmIndex);
    void fncRunSearch();
    // A click on a column's header: ascending, then descending, then
    // ascending again.
    void fncSortOnColumn(int prmColumn);

    // Closes the window as its close button does: the placement is saved
    // for the type, the result dropped; no event.
    void Unload();

    // The controls, by the names the window has always given them.
    int searchBoxCount() const { return int(m_txtText.size()); }
    QLabel *lblText(int prmIndex) const;
    QLineEdit *txtText(int prmIndex) const;
    DossierSearchModel *model() const { return m_model; }

Q_SIGNALS:
    void RecordSelected(const QString &prmId, const QString &prmType);
    void MarkForCopy(const QString &prmId, const QString &prmType);
    void NewRequest(const QString &prmType);
    void Cancel();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void translateCaptions();
    void layoutForm();
    // Every visible column gets an equal share of the grid as it is shown.
    void fitColumns();
    void placeGrid();
    void addSearchBox();
    void removeSurplusBoxes(int keep);
    void showStatus();
    void currentToFirstRow();
    void setSortMarker(int column);
    QString setting(const QString &key, const QString &otherwise) const;
    void chooseRow();
    void cmdNew_Click();
    void cmdCancel_Click();
    void mnuMarkForCopy_Click();
    void mnuShowAll_Click();
    void mnuLeaveCabOpen_Click();
    void itemsIntoBoxes(const QString &searchString, bool emptyFirst);

    DbConnection m_connection;
    clsTranslate *m_translate = nullptr;
    QString m_dossierType;
    QString m_dossierDescription;
    QList<clsField> m_fields;
    QString m_idField;
    bool m_allowNew = false;
    bool m_allowCopyToLocal = false;
    QString m_searchString;
    QString m_id;

    // The grid column the result is sorted on (0: none) and how.
    int m_sortColumn = 0;
    bool m_sortDescending = false;
    bool m_exact = false;
    bool m_painting = false;
    bool m_translated = false;
    // PaintForm has built the base statement since the window was loaded.
    bool m_painted = false;
    // The column widths wait for the window's size as shown.
    bool m_fitPending = false;
    // The window system's frame around the window, as last seen; the stored
    // placement is the outer rectangle.
    QMargins m_frameMargins;
    // The number of search fields of the current type.
    int m_searchFields = 0;

    QMenuBar *m_menuBar;
    QMenu *m_mnuOptions;
    QAction *m_mnuShowAll;
    QAction *m_mnuLeaveCabOpen;
    QAction *m_mnuMarkForCopy;
    QWidget *m_client;
    QGroupBox *m_frmAll;
    QList<QLabel *> m_lblText;
    QList<QLineEdit *> m_txtText;
    QTableView *m_grid;
    QPushButton *m_cmdSelect;
    QPushButton *m_cmdNew;
    QPushButton *m_cmdCancel;
    QLabel *m_lblStatusBar;
    QSizeGrip *m_lblFakeSize;
    DossierSearchModel *m_model;
    // The Dutch captions of the menus and buttons, translated anew each
    // time the window is prepared after it was closed.
    QHash<QObject *, QString> m_dutch;
    // The grid's top as the design and the last box leave it, in twips.
    int m_gridTop = 720;
};
