/*
 * Lays out the quick-open bar and turns keys, clicks and drags into a Search signal or a new place
 * or width. The type lists go through fncFillArray into m_entries and then through fncFillCombo
 * into the type box, so the two calls belong in that order. Each box line carries its number in
 * m_entries, which cmdOK_Click turns back into a type key. Events of the icon and the key field
 * arrive through eventFilter, Enter and Esc through keyPressEvent.
 */
#include "frmSysTrayOpen.h"

#include "CabinetPictures.h"
#include "SimpelFunc.h"
#include "Twips.h"
#include "clsTranslate.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

namespace {

QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(twips::toPixels(left), twips::toPixels(top), twips::toPixels(width), twips::toPixels(height));
}

} // namespace

frmSysTrayOpen::frmSysTrayOpen(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_picIco(new QLabel(this))
    , m_entDossier(new QLineEdit(this))
    , m_cmbTypes(new QComboBox(this))
    , m_cmdOK(new QPushButton(QStringLiteral("OK"), this))
    , m_cmdClose(new QPushButton(QStringLiteral("Close"), this))
{
    setObjectName(QStringLiteral("frmSysTrayOpen"));
    setBackgroundRole(QPalette::ToolTipBase);
    setAutoFillBackground(true);
    setFixedHeight(twips::toPixels(kHeight));
    setWidthTwips(kDesignWidth);

    m_picIco->setObjectName(QStringLiteral("picIco"));
    m_picIco->setGeometry(twipsRect(0, 0, 285, 285));
    // The picture is scaled to the label's own size, so the geometry must be set before this.
    m_picIco->setPixmap(CabinetPictures::cabinet(1).scaled(m_picIco->size(), Qt::KeepAspectRatio,
                                                           Qt::SmoothTransformation));
    m_picIco->installEventFilter(this);
    m_entDossier->setObjectName(QStringLiteral("entDossier"));
    m_entDossier->setGeometry(twipsRect(360, 0, 1815, 300));
    m_entDossier->installEventFilter(this);
    m_cmbTypes->setObjectName(QStringLiteral("cmbTypes"));
    m_cmbTypes->setGeometry(twipsRect(2280, 0, 1455, 300));
    // Outside the bar's visible width: Enter and Esc reach them.
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // It starts at 4000 twips, past the 3840 of kWideWidth, so no width the bar takes shows it.
    m_cmdOK->setGeometry(twipsRect(4000, 0, 600, 300));
    m_cmdOK->setDefault(true);
    m_cmdClose->setObjectName(QStringLiteral("cmdClose"));
    m_cmdClose->setGeometry(twipsRect(4700, 0, 600, 300));

    setTranslate(nullptr);
    connect(m_cmdOK, &QPushButton::clicked, this, &frmSysTrayOpen::cmdOK_Click);
    // Close does nothing: the bar stays until the program ends.
    connect(m_cmdClose, &QPushButton::clicked, this, [] {});
}

void frmSysTrayOpen::setTranslate(const clsTranslate *prmTranslate)
{
    m_picIco->setToolTip(translatedText(prmTranslate, QStringLiteral("Archivon dossiers snel openen")));
    m_entDossier->setToolTip(translatedText(prmTranslate, QStringLiteral("Geef het dossierkenmerk")));
    m_cmbTypes->setToolTip(translatedText(prmTranslate, QStringLiteral("Kies het gewenste type")));
}

qint32 frmSysTrayOpen::widthTwips() const
{
    return twips::fromPixels(width());
}

void frmSysTrayOpen::setWidthTwips(int twipsWidth)
{
    setFixedWidth(twips::toPixels(twipsWidth));
}

qint32 frmSysTrayOpen::fncFillArray()
{
    // The descriptions set the count and the keys are read by the same position, so a list out of
    // step would pair a type with another's key.
    const qint32 count = SimpelFunc::fncCountItems(lclTypes, QStringLiteral(";"));
    m_entries.clear();
    // The old lines hold numbers into the list just cleared; until fncFillCombo runs there is no
    // type to choose.
    m_cmbTypes->clear();
    for (qint32 i = 1; i <= count; ++i) {
        m_entries.append({SimpelFunc::fncGetItem(lclTypeIds, i, QStringLiteral(";")),
                          SimpelFunc::fncGetItem(lclTypes, i, QStringLiteral(";"))});
    }
    return 0;
}

qint32 frmSysTrayOpen::fncFillCombo()
{
    m_cmbTypes->clear();
    // Numbers start at 1 because an empty box gives 0 from currentData().toInt(), which then means
    // that nothing is chosen.
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        m_cmbTypes->addItem(m_entries.at(i).description, qint32(i + 1));
    if (m_cmbTypes->count() > 0)
        m_cmbTypes->setCurrentIndex(0);
    return 0;
}

void frmSysTrayOpen::cmdOK_Click()
{
    // Without a chosen type the type key is empty: the main window says
    // why nothing opens.
    const qint32 item = m_cmbTypes->currentData().toInt();
    // The second line carries 2 and takes m_entries.at(1); 0 or a number past the end gives an
    // empty key.
    const QString typeId = item >= 1 && item <= m_entries.size() ? m_entries.at(item - 1).typeId : QString();
    Q_EMIT Search(m_entDossier->text(), typeId);
}

void frmSysTrayOpen::picIco_DblClick()
{
    // From the design width of 3750 the first double-click widens to 3840, the next folds to 360,
    // and later ones alternate. The test needs 3840 to survive the trip to pixels and back: at 15
    // twips a pixel it is 256 pixels and returns as 3840.
    setWidthTwips(widthTwips() == kWideWidth ? kFoldedWidth : kWideWidth);
    m_skipMove = true;
}

// Called by showEvent, not at every repaint, so the selection is not reset while the user types.
void frmSysTrayOpen::Form_Paint()
{
    m_skipMove = false;
    if (!m_entDossier->text().isEmpty()) {
        m_entDossier->selectAll();
        m_entDossier->setFocus();
    }
}

void frmSysTrayOpen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    Form_Paint();
}

// Gets the keys the focused child did not accept. click() sends them along the same path as a
// mouse click on the button.
void frmSysTrayOpen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        m_cmdOK->click();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        m_cmdClose->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool frmSysTrayOpen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_picIco) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            picIco_DblClick();
            return true;
        }
        if (event->type() == QEvent::MouseMove) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            // The first move after a double-click is swallowed, so that folding or widening does
            // not also shift the bar.
            if (m_skipMove) {
                m_skipMove = false;
                return true;
            }
            // The position is relative to the icon, which sits at the bar's 0,0, so the bar's
            // corner goes to the pointer: a bar at 100,200 with the pointer at 10,5 moves to
            // 110,205.
            if (mouse->buttons() & Qt::LeftButton)
                move(pos() + mouse->position().toPoint());
            return true;
        }
    } else if (watched == m_entDossier) {
        if (event->type() == QEvent::FocusIn && !m_entDossier->text().isEmpty())
            m_entDossier->selectAll();
        else if (event->type() == QEvent::FocusOut) {
            // With the cursor at 0 a key longer than the field shows its beginning.
            m_entDossier->deselect();
            m_entDossier->setCursorPosition(0);
        }
    }
    return QWidget::eventFilter(watched, event);
}
