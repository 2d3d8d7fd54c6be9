/*
 * The dialog is built once in the constructor, and setTranslate then writes its texts, so it can
 * be called again for another language. The system information button runs StartSysInfo, which
 * tries a program named in the machine settings and otherwise shows a message box with what Qt
 * reports about the system. The translator is kept in m_translate because that message box may
 * need it long after the texts were set.
 */
#include "frmAbout.h"

#include "CabinetPictures.h"
#include "FileHandling.h"
#include "PromptService.h"
#include "basRegistry.h"
#include "clsTranslate.h"
#include "modShellFunctions.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSysInfo>
#include <QVersionNumber>

namespace {

const QString kUnavailable = QStringLiteral("Systeeminformatie is op dit moment niet beschikbaar.");
// In a button's text the ampersand marks the next letter as the shortcut, here Alt+S; a
// translation needs its own ampersand to have one.
const QString kSysInfo = QStringLiteral("&Systeeminformatie...");

} // namespace

// Qt::CustomizeWindowHint drops the default window decorations, so that only the title and the
// close button named after it are asked for.
frmAbout::frmAbout(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_picIcon(new QLabel(this))
    , m_lblTitle(new QLabel(this))
    , m_lblVersion(new QLabel(this))
    , m_lblDescription(new QLabel(this))
    , m_lblDisclaimer(new QLabel(this))
    , m_cmdOK(new QPushButton(QStringLiteral("OK"), this))
    , m_cmdSysInfo(new QPushButton(this))
{
    setObjectName(QStringLiteral("frmAbout"));
    m_picIcon->setObjectName(QStringLiteral("picIcon"));
    m_picIcon->setPixmap(CabinetPictures::cabinet(7));
    m_lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont title(QStringLiteral("Tahoma"));
    title.setPointSizeF(9.75);
    title.setBold(true);
    m_lblTitle->setFont(title);
    m_lblVersion->setObjectName(QStringLiteral("lblVersion"));
    m_lblDescription->setObjectName(QStringLiteral("lblDescription"));
    m_lblDescription->setWordWrap(true);
    m_lblDisclaimer->setObjectName(QStringLiteral("lblDisclaimer"));
    m_lblDisclaimer->setWordWrap(true);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdOK->setDefault(true);
    m_cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));

    // Two columns: the picture spans rows 0 to 2 beside title, version and description. The
    // disclaimer in row 3 and the buttons in row 4 take both columns.
    auto *layout = new QGridLayout(this);
    layout->addWidget(m_picIcon, 0, 0, 3, 1, Qt::AlignTop);
    layout->addWidget(m_lblTitle, 0, 1);
    layout->addWidget(m_lblVersion, 1, 1);
    layout->addWidget(m_lblDescription, 2, 1);
    layout->addWidget(m_lblDisclaimer, 3, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cmdOK);
    buttons->addWidget(m_cmdSysInfo);
    layout->addLayout(buttons, 4, 0, 1, 2);
    // The wrapping labels need a settled width to work out their height; only the height is left
    // to the layout.
    setFixedWidth(420);

    // OK is both the default and the cancel button.
    connect(m_cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cmdSysInfo, &QPushButton::clicked, this, &frmAbout::StartSysInfo);
    // Fills the texts without a translator, so that a window whose caller never sets one is not
    // blank.
    setTranslate(nullptr);
}

void frmAbout::setTranslate(const clsTranslate *New_Translate)
{
    // Only the pointer is kept and nothing here deletes it, so the translator must live as long as
    // the dialog can use it.
    m_translate = New_Translate;
    const QString title = PromptService::applicationTitle();
    setWindowTitle(translatedText(m_translate, QStringLiteral("Informatie over $%$"), {title}));
    const QVersionNumber version = QVersionNumber::fromString(QCoreApplication::applicationVersion());
    m_lblVersion->setText(QStringLiteral("Version %1.%2.%3")
                              .arg(version.majorVersion())
                              .arg(version.minorVersion())
                              .arg(version.microVersion()));
    m_lblTitle->setText(title);
    m_cmdSysInfo->setText(translatedText(m_translate, kSysInfo));
    m_lblDescription->setText(
        translatedText(m_translate,
                       QStringLiteral("Archivon is het computerprogramma waarmee elektronische dossiers "
                                      "kunnen worden vervaardigd en opgevraagd.")));
    // Three texts are translated separately and joined. The first ends in its own space, so only
    // the last needs one put before it.
    m_lblDisclaimer->setText(
        translatedText(m_translate, QStringLiteral("Waarschuwing: dit computerprogramma is auteursrechtelijk "))
        + translatedText(m_translate, QStringLiteral("beschermd door nationale en internationale wetgeving."))
        + QLatin1Char(' ')
        + translatedText(m_translate,
                         QStringLiteral("Niets uit dit programma mag zonder toestemming worden "
                                        "verveelvoudigd of verspreid.")));
}

bool frmAbout::GetKeyValue(qint64 KeyRoot, const QString &KeyName, const QString &SubKeyRef, QString &KeyVal)
{
    // An invalid QVariant means there is no such value. The return value thus tells a missing
    // setting from one that is present but empty, which KeyVal alone cannot.
    const QVariant value = basRegistry::fncQueryValue(KeyRoot, KeyName, SubKeyRef);
    if (!value.isValid()) {
        KeyVal.clear();
        return false;
    }
    KeyVal = value.toString();
    return true;
}

QString frmAbout::fncSystemInformation()
{
    // One arg call with all six values fills the places in a single pass, so a percent sign and
    // digit in, say, the host name is not taken for a place.
    return QStringLiteral("%1\nKernel: %2 %3\nCPU: %4\nComputer: %5\nQt: %6")
        .arg(QSysInfo::prettyProductName(), QSysInfo::kernelType(), QSysInfo::kernelVersion(),
             QSysInfo::currentCpuArchitecture(), QSysInfo::machineHostName(), QString::fromLatin1(qVersion()));
}

void frmAbout::StartSysInfo()
{
    QString path;
    // The order matters: path is filled by the first call, tested by the second and started by the
    // third. When one of them fails, the code falls through to the message box; only a result of 1
    // from fncStartProgram ends it here.
    if (GetKeyValue(basRegistry::HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"),
                    QStringLiteral("PATH"), path)
        && FileHandling::fncFileExists(path) && modShellFunctions::fncStartProgram(path) == 1)
        return;
    const QString information = fncSystemInformation();
    PromptService::instance().msgBox(information.trimmed().isEmpty() ? translatedText(m_translate, kUnavailable)
                                                                     : information,
                                     int(prompt::OkOnly) | int(prompt::Information), windowTitle());
}
