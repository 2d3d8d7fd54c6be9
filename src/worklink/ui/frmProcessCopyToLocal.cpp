#include "frmProcessCopyToLocal.h"

#include "DossierUiHelpers.h"
#include "PromptService.h"
#include "clsTranslate.h"
#include "frmDossier.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

frmProcessCopyToLocal::frmProcessCopyToLocal(PromptService &prmPrompts, QWidget *parent)
    : QDialog(parent)
    , m_prompts(prmPrompts)
    // The hidden dossier control opens each dossier in the dossier window,
    // as the person would, and exports its tabs from there; the window is
    // never shown.
    , m_run(std::make_unique<LocalCopyRun>([]() -> DossierWindow * { return new frmDossier; }))
{
    setObjectName(QStringLiteral("frmProcessCopyToLocal"));
    setWindowTitle(QStringLiteral("Bezig met kopieren naar lokale computer"));
    setModal(true);
    // A fixed dialog without minimise or maximise box; the close box asks
    // first, as Annuleren does.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    m_lblText = new QLabel(this);
    m_lblText->setObjectName(QStringLiteral("lblText"));
    m_lblText->setWordWrap(true);
    m_lblText->setMinimumWidth(380);
    m_prgBar = new QProgressBar(this);
    m_prgBar->setObjectName(QStringLiteral("prgBar"));
    m_prgBar->setTextVisible(false);
    m_cmdCancel = new QPushButton(QStringLiteral("Annuleren"), this);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    m_cmdCancel->setAutoDefault(false);
    connect(m_cmdCancel, &QPushButton::clicked, this, &frmProcessCopyToLocal::cmdCancel_Click);
    m_tmrProcess = new QTimer(this);
    m_tmrProcess->setObjectName(QStringLiteral("tmrProcess"));
    m_tmrProcess->setInterval(5);
    m_tmrProcess->setSingleShot(true);
    connect(m_tmrProcess, &QTimer::timeout, this, &frmProcessCopyToLocal::tmrProcess_Timer);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_lblText);
    layout->addWidget(m_prgBar);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    m_run->setChanged([this] { refresh(); });
}

frmProcessCopyToLocal::~frmProcessCopyToLocal() = default;

void frmProcessCopyToLocal::setContext(const AppContext &prmContext)
{
    m_run->setContext(prmContext);
    dossierui::translateCaptions(this, prmContext.translate,
                                 {QStringLiteral("lbl"), QStringLiteral("prg"), QStringLiteral("tmr")}, true);
}

qint32 frmProcessCopyToLocal::fncCopyDossiers()
{
    if (!m_job)
        m_job.emplace();
    const qint32 result = m_run->fncCopyDossiers();
    if (result == 0)
        m_tmrProcess->start();
    else
        m_job.reset();
    return result;
}

void frmProcessCopyToLocal::showModal()
{
    if (m_run->end() == LocalCopyRun::End::Running && m_tmrProcess->isActive())
        exec();
    finish();
}

void frmProcessCopyToLocal::refresh()
{
    m_lblText->setText(m_run->lblText());
    m_prgBar->setRange(0, int(qMax<qint64>(1, m_run->prgMaximum())));
    m_prgBar->setValue(int(m_run->prgValue()));
    // The window answers while the copy works: it repaints, and Annuleren
    // is taken in between two steps.
    QCoreApplication::processEvents();
}

void frmProcessCopyToLocal::tmrProcess_Timer()
{
    if (m_run->tmrProcess_Timer()) {
        m_tmrProcess->start();
        return;
    }
    accept();
}

bool frmProcessCopyToLocal::askToStop()
{
    const clsTranslate *translate = m_run->Translate();
    // No tick while the question stands: the answer decides the next one.
    const bool ticking = m_tmrProcess->isActive();
    m_tmrProcess->stop();
    const int answer = m_prompts.msgBox(
        translatedText(translate,
                       QStringLiteral("Hiermee onderbreekt u het kopieren, waardoor de dossiers niet lokaal te "
                                      "benaderen zijn."))
            + QLatin1Char('\n') + translatedText(translate, QStringLiteral("Wilt u echt onderbreken")),
        int(prompt::YesNo) | int(prompt::Question), QStringLiteral("Bevestigen afbreken kopieren"));
    if (ticking)
        m_tmrProcess->start();
    return answer == prompt::Yes;
}

void frmProcessCopyToLocal::cmdCancel_Click()
{
    // The database step, once begun, runs to its end: stopping it half-way
    // would gain nothing, its unit of work is undone as a whole anyway.
    if (m_run->end() != LocalCopyRun::End::Running || m_run->isCopyingDatabase())
        return;
    if (!askToStop())
        return;
    m_run->fncCancel();
    // The run ends at its next tick, between two dossiers.
    if (!m_tmrProcess->isActive())
        m_tmrProcess->start();
}

void frmProcessCopyToLocal::reject()
{
    cmdCancel_Click();
}

void frmProcessCopyToLocal::closeEvent(QCloseEvent *event)
{
    if (m_run->end() != LocalCopyRun::End::Running) {
        QDialog::closeEvent(event);
        return;
    }
    event->ignore();
    cmdCancel_Click();
}

void frmProcessCopyToLocal::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    m_tmrProcess->stop();
    m_job.reset();
    const QString summary = m_run->fncSummary();
    if (!summary.isEmpty())
        m_prompts.msgBox(summary, int(prompt::OkOnly) | int(prompt::Exclamation), PromptService::applicationTitle());
}
