/*
 * Hosts the scan control in a window of its own and stores the window's placement as four
 * settings. The caller fills in the settings names and the connection first, then calls PaintForm,
 * which reads the stored placement and applies it. From then on each resize in the normal window
 * state writes the placement back, while the control is stretched to fill the window.
 */
#include "frmScanModule.h"

#include "General.h"
#include "SimpelFunc.h"
#include "Twips.h"
#include "clsTranslate.h"
#include "ctrlScan.h"
#include "modScreenFunc_window.h"

#include <QResizeEvent>

namespace {

// The Dutch text is also the one handed to the translator, so a second setTranslate starts from it
// again and not from an already translated title.
const QString kCaption = QStringLiteral("Scanmodule");

} // namespace

frmScanModule::frmScanModule(QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_scanModule(new ctrlScan(this))
{
    setObjectName(QStringLiteral("frmScanModule"));
    // Closing the window deletes it together with its child control, so it must be created with
    // new, and a plain pointer to it is invalid afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kCaption);
    m_scanModule->setObjectName(QStringLiteral("ScanModule"));
    m_scanModule->setGeometry(0, 0, twips::toPixels(7455), twips::toPixels(6015));
    resize(twips::toPixels(8490), twips::toPixels(6675));
}

frmScanModule::~frmScanModule() = default;

void frmScanModule::setTranslate(const clsTranslate *New_Translate)
{
    m_translate = New_Translate;
    m_scanModule->setTranslate(New_Translate);
    setWindowTitle(translatedText(m_translate, kCaption));
}

QString frmScanModule::setting(const QString &key, qint32 defaultValue) const
{
    // The default travels as text, such as "500", because the settings hold text; PaintForm turns
    // the answer back into a number.
    return General::fncGetSetting(glbRegAppl, glbRegSection, key, QString::number(defaultValue), lclDbConnection)
        .toString();
}

void frmScanModule::PaintForm()
{
    // All four are read before the window moves: the resizes that placing
    // it causes write the settings.
    modScreenFunc::FormPlacement placement;
    placement.Top = qint32(SimpelFunc::fncVal(setting(QStringLiteral("ScanModuleTop"), kDefaultTop)));
    placement.Left = qint32(SimpelFunc::fncVal(setting(QStringLiteral("ScanModuleLeft"), kDefaultLeft)));
    placement.Height = qint32(SimpelFunc::fncVal(setting(QStringLiteral("ScanModuleHeight"), kDefaultHeight)));
    placement.Width = qint32(SimpelFunc::fncVal(setting(QStringLiteral("ScanModuleWidth"), kDefaultWidth)));
    modScreenFunc::fncSetFormPlacement(this, placement);
    // Runs after the placement is applied, since it corrects the position the window then has.
    modScreenFunc::fncKeepFormOnScreen(this);
}

void frmScanModule::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_scanModule->setGeometry(0, 0, width(), height());
    // A minimised or maximised size is not the one to restore next time. Without an application
    // name there is no place to store anything, so nothing is written either.
    if (isMinimized() || isMaximized() || glbRegAppl.isEmpty())
        return;
    const modScreenFunc::FormPlacement placement = modScreenFunc::fncGetFormPlacement(this);
    // fncSaveSetting logs a value it could not keep; a lost placement costs
    // only the next opening its place.
    const auto save = [this](const char *key, qint32 value) {
        (void)General::fncSaveSetting(glbRegAppl, glbRegSection, QLatin1String(key), QString::number(value),
                                      lclDbConnection);
    };
    save("ScanModuleTop", placement.Top);
    save("ScanModuleLeft", placement.Left);
    save("ScanModuleHeight", placement.Height);
    save("ScanModuleWidth", placement.Width);
}
