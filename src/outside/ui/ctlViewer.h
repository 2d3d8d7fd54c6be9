#pragma once

#include "DbError.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QListWidget;
class QScrollArea;
class QTimer;
class QToolButton;
class clsTranslate;

// Shows one stored document: the pages of a scan (a TIFF file of any
// number of pages) or of any other picture, the pages of a PDF file, one at
// a time with a list of the pages beside them. A document of another type
// goes to the desktop's program for it. Pages are drawn away from the
// window's thread, a PDF page at the width it is shown; a page larger than
// any paper or scan is refused with a message.
//
// The host hands the viewer a way to open a file in the desktop's program
// and, to save a scan whose pages were deleted, a way to write pages into
// a TIFF file; both are the program's own services, which this layer does
// not reach itself.
class ctlViewer final : public QWidget {
    Q_OBJECT

public:
    // Opens a file in the desktop's program: true when it was handed over.
    // prmNotOpened is called from the event loop when the desktop says
    // later that it did not open the file (no program opens its type).
    using ExternalOpener = std::function<bool(const QString &prmFile, std::function<void()> prmNotOpened)>;
    // Writes prmPages as the pages of the TIFF file prmFile, whole or not
    // at all: no error, or its number with its description.
    using PageWriter = std::function<DbError(const QString &prmFile, const QList<QImage> &prmPages)>;

    explicit ctlViewer(QWidget *parent = nullptr);
    ~ctlViewer() override;

    void setTranslate(const clsTranslate *prmTranslate);
    const clsTranslate *Translate() const { return m_translate; }
    void setExternalOpener(ExternalOpener prmOpener) { m_opener = std::move(prmOpener); }
    void setPageWriter(PageWriter prmWriter) { m_writer = std::move(prmWriter); }

    // Shows prmImage, a document of type prmType (its file extension)
    // called prmDescripition: page prmPageNr when it is above 0, else the
    // last page with prmLastPage, else the first. With
    // prmUseDefaultProgram only scans are shown here and every other type
    // goes to the desktop's program. A file that is not there is reported
    // and nothing is shown. True when the document is shown here or was
    // handed to the desktop's program.
    [[nodiscard]] bool ShowItem(const QString &prmImage, const QString &prmType, const QString &prmDescripition,
                                int prmPageNr = 0, bool prmFirstPage = false, bool prmLastPage = false,
                                bool prmUseDefaultProgram = false, const QString &prmValueFile = QString());
    // Lets go of the shown document, first saving deleted pages when
    // prmSave.
    void CloseImage(bool prmSave = false);
    // Writes the shown scan without the pages deleted from it: 0, or an
    // error number after a message. 0 when nothing changed.
    [[nodiscard]] qint32 SaveImage();
    void SetNextPage();
    void SetPreviousPage();
    // Removes the pages selected in the page list from the shown scan,
    // after asking when prmConfirm; the scan changes on file at SaveImage
    // (or CloseImage with save). The number of pages removed; 0 when none
    // were selected, when the user said no (*prmCancelled is then set),
    // when every page was selected (a scan keeps at least one) or when the
    // document is no scan.
    qint32 DeleteSelectedThumbs(bool prmConfirm = false, bool *prmCancelled = nullptr);

    // Whether paging past the last or the first page asks the host for the
    // next or the previous document.
    bool AllowMultipleDocScroll() const { return m_allowMultipleDocScroll; }
    void setAllowMultipleDocScroll(bool prmAllow) { m_allowMultipleDocScroll = prmAllow; }

    // What is shown.
    QString fileName() const { return m_file; }
    QString description() const { return m_description; }
    QString valueFile() const { return m_valueFile; }
    int pageCount() const;
    // From 1; 0 when nothing is shown.
    int currentPage() const { return m_current + 1; }
    // The current page as drawn; null while it is being drawn (PageDrawn
    // follows) and when it could not be.
    QImage currentImage() const { return m_image; }
    bool isDrawing() const { return m_drawing; }
    bool isChanged() const { return m_changed; }

Q_SIGNALS:
    void Click();
    void DblClick();
    void KeyDown(int KeyCode, int Shift);
    void KeyPress(int KeyAscii);
    void KeyUp(int KeyCode, int Shift);
    void MouseDown(int Button, int Shift, double X, double Y);
    void MouseMove(int Button, int Shift, double X, double Y);
    void MouseUp(int Button, int Shift, double X, double Y);
    void EvPreviousDocumentRequest();
    void EvNextDocumentRequest();
    void EvExportPages(const QString &Image, const QString &Pages);
    void EvOpenDossier(const QString &prmKey, const QString &prmType);
    // The document went to the desktop's program.
    void EvExternalViewerOpened();
    // Page prmPage (from 1) is drawn, or could not be.
    void PageDrawn(int prmPage);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Document;
    void translateTexts();
    bool openExternally();
    void showPage(int prmIndex);
    void drawCurrentPage();
    int shownWidth() const;
    void fillPageList();
    void scaleImage();
    void clear();

    const clsTranslate *m_translate = nullptr;
    ExternalOpener m_opener;
    PageWriter m_writer;
    std::unique_ptr<Document> m_document;
    QString m_file;
    QString m_type;
    QString m_description;
    QString m_valueFile;
    // The file's pages still shown, by their number in the file (from 0).
    QList<int> m_pageMap;
    int m_current = -1;
    QImage m_image;
    // Each page asked for counts up; a drawing that comes back for an
    // earlier count is dropped.
    quint64 m_generation = 0;
    bool m_drawing = false;
    int m_drawnWidth = 0;
    bool m_changed = false;
    bool m_allowMultipleDocScroll = true;

    QToolButton *m_previous;
    QToolButton *m_next;
    QLabel *m_pageText;
    QListWidget *m_pages;
    QScrollArea *m_scroll;
    QLabel *m_page;
    QTimer *m_redraw;
};
