#include "frmImport.h"

#include "PromptService.h"
#include "Twips.h"
#include "clsTranslate.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const char *const kDutch = "archivonDutchCaption";

template <typename Control>
Control *named(QWidget *parent, const char *name)
{
    auto *control = new Control(parent);
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

} // namespace

frmImport::frmImport(QWidget *parent) : frmImport(PromptService::instance(), parent) { }

frmImport::frmImport(PromptService &prompts, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_run(prompts)
{
    setObjectName(QStringLiteral("frmImport"));
    setWindowTitle(QStringLiteral("Importeren"));
    setProperty(kDutch, windowTitle());
    // The window opens at its own size and may be made larger: a line of a
    // table, and the line that says where the document files stay, are
    // longer than the window is wide in some languages and with some
    // folders; they wrap.
    setMinimumSize(twips::toPixels(4680), twips::toPixels(3525));
    resize(twips::toPixels(9360), twips::toPixels(5640));
    setSizeGripEnabled(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(twips::toPixels(120), twips::toPixels(120), twips::toPixels(105), twips::toPixels(120));
    m_lblText = named<QLabel>(this, "lblText");
    m_lblText->setWordWrap(true);
    m_lblText->setMinimumHeight(twips::toPixels(375));
    m_lblText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(m_lblText);
    m_lstOutput = named<QListWidget>(this, "lstOutput");
    m_lstOutput->setWordWrap(true);
    m_lstOutput->setTextElideMode(Qt::ElideNone);
    m_lstOutput->setResizeMode(QListView::Adjust);
    m_lstOutput->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_lstOutput->setMinimumHeight(twips::toPixels(1620));
    layout->addWidget(m_lstOutput, 1);
    m_prgBar = named<QProgressBar>(this, "prgBar");
    m_prgBar->setTextVisible(false);
    m_prgBar->setRange(0, 1);
    m_prgBar->setValue(0);
    m_prgBar->setFixedHeight(twips::toPixels(375));
    layout->addWidget(m_prgBar);
    m_cmdClose = named<QPushButton>(this, "cmdClose");
    m_cmdClose->setText(QStringLiteral("Sluiten"));
    m_cmdClose->setProperty(kDutch, m_cmdClose->text());
    m_cmdClose->setDefault(true);
    m_cmdClose->setEnabled(false);
    m_cmdClose->setMinimumSize(twips::toPixels(1335), twips::toPixels(375));
    layout->addWidget(m_cmdClose, 0, Qt::AlignHCenter);
    connect(m_cmdClose, &QPushButton::clicked, this, &QDialog::accept);

    connect(&m_run, &ImportRun::changed, this, [this] {
        render();
        // Within a table the event loop does not run: the progress is
        // painted at once, with no events served meanwhile (a command, a
        // click), so that nothing lands between two units of the import.
        repaint();
    });
    m_tmrStartImport.setObjectName(QStringLiteral("tmrStartImport"));
    m_tmrStartImport.setInterval(100);
    connect(&m_tmrStartImport, &QTimer::timeout, this, &frmImport::tmrStartImport_Timer);
    m_tmrStartImport.start();
}

frmImport::~frmImport() = default;

void frmImport::setTranslate(clsTranslate *New_Translate)
{
    m_translate = New_Translate;
    m_run.setTranslate(New_Translate);
    if (!New_Translate)
        return;
    setWindowTitle(New_Translate->GetText(property(kDutch).toString()));
    m_cmdClose->setText(New_Translate->GetText(m_cmdClose->property(kDutch).toString()));
}

void frmImport::tmrStartImport_Timer()
{
    m_tmrStartImport.stop();
    m_run.tmrStartImport_Timer(m_from, m_to);
    render();
}

void frmImport::render()
{
    m_lblText->setText(m_run.lblText());
    if (m_lstOutput->count() != m_run.lstOutput().size()) {
        m_lstOutput->clear();
        m_lstOutput->addItems(m_run.lstOutput());
        m_lstOutput->scrollToBottom();
    }
    // The bar counts rows; a table larger than the bar's range is scaled.
    const qint64 maximum = m_run.prgMaximum();
    const qint64 scale = maximum > 1000000 ? maximum / 1000000 + 1 : 1;
    // A range of at least one: an empty range would show the bar busy
    // when nothing runs (an empty table, a refused source, Cancel).
    m_prgBar->setRange(0, int(qMax<qint64>(1, maximum / scale)));
    m_prgBar->setValue(int(m_run.prgValue() / scale));
    m_cmdClose->setEnabled(m_run.canClose());
}

void frmImport::done(int prmResult)
{
    // Closed only through "Sluiten", once the import has ended.
    if (!m_run.canClose())
        return;
    QDialog::done(prmResult);
}

void frmImport::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && !m_run.canClose()) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
