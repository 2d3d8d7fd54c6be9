/*
 * Scans pages into batch folders of the document queue and lets the user set up how. A scan starts
 * in fncScan, which reads the settings and gives Scanner a callback; for each page the callback
 * turns the raw samples into a picture with toImage, stores it with fncWritePage, and then updates
 * the list, the preview and the status line. Settings pass through setting and keepSetting, in a
 * section chosen by m_alternate. The widget stays disabled until OpenObject is called. The user
 * sees a short translated message, while technical reasons for a failed page or scan go to the
 * log.
 */
#include "ctrlScan.h"

#include "PromptService.h"
#include "UserSettingsStore.h"
#include "clsTranslate.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QDebug>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLoggingCategory>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

const QString ctrlScan::kApplication = QStringLiteral("ArchivonDesk");

Q_LOGGING_CATEGORY(lcScanControl, "archivon.scan.control")

namespace {

constexpr qint32 kErrNoFolder = 76;  // path not found
constexpr qint32 kErrBadName = 52;   // bad file name
constexpr qint32 kErrWrite = 75;     // path/file access error
constexpr qint32 kErrScan = 1001;
constexpr qint32 kErrNoPaper = 1002;

const QString kDefaultBatch = QStringLiteral("Scans");
const QString kDefaultMode = QStringLiteral("Gray");
const QString kDefaultResolution = QStringLiteral("200");

// A batch name comes from what the user typed: it becomes one plain, not
// hidden folder name right inside the queue folder, or nothing.
QString plainFolderName(const QString &typed)
{
    // " a/b:c " becomes "a_b_c" and ".hidden" becomes "_hidden". Text of spaces alone gives an
    // empty name, which fncWritePage refuses.
    QString name = typed.trimmed();
    for (QChar &c : name) {
        if (c.unicode() < 32 || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    }
    // This runs after trimming, so spaces before a dot do not let a hidden name through. It also
    // turns "." into "_" and ".." into "_.", which is why fncWritePage looks at the typed text for
    // those two.
    if (name.startsWith(QLatin1Char('.')))
        name[0] = QLatin1Char('_');
    return name;
}

} // namespace

ctrlScan::ctrlScan(QWidget *parent)
    : QWidget(parent)
    , m_lblDevice(new QLabel(this))
    , m_lblBatch(new QLabel(QStringLiteral("Batch:"), this))
    , m_txtBatch(new QLineEdit(this))
    , m_cmdScan(new QPushButton(QStringLiteral("Scannen"), this))
    , m_cmdSettings(new QPushButton(QStringLiteral("Instellingen"), this))
    , m_lstPages(new QListWidget(this))
    , m_imgPreview(new QLabel(this))
    , m_lblStatus(new QLabel(this))
{
    setObjectName(QStringLiteral("ctrlScan"));
    m_lblDevice->setObjectName(QStringLiteral("lblDevice"));
    m_lblBatch->setObjectName(QStringLiteral("lblBatch"));
    m_txtBatch->setObjectName(QStringLiteral("txtBatch"));
    m_cmdScan->setObjectName(QStringLiteral("cmdScan"));
    m_cmdSettings->setObjectName(QStringLiteral("cmdSettings"));
    m_lstPages->setObjectName(QStringLiteral("lstPages"));
    m_imgPreview->setObjectName(QStringLiteral("imgPreview"));
    m_lblStatus->setObjectName(QStringLiteral("lblStatus"));
    m_imgPreview->setAlignment(Qt::AlignCenter);
    m_imgPreview->setMinimumSize(120, 120);
    m_imgPreview->setFrameShape(QFrame::StyledPanel);

    // The layouts decide what grows: the batch box takes the spare width of the top row, the
    // preview gets twice the share of the page list, and the middle row takes the spare height.
    auto *top = new QHBoxLayout;
    top->addWidget(m_lblBatch);
    top->addWidget(m_txtBatch, 1);
    top->addWidget(m_cmdScan);
    top->addWidget(m_cmdSettings);
    auto *middle = new QHBoxLayout;
    middle->addWidget(m_lstPages, 1);
    middle->addWidget(m_imgPreview, 2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_lblDevice);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    layout->addWidget(m_lblStatus);

    // A failed scan was told to the user already.
    connect(m_cmdScan, &QPushButton::clicked, this, [this] { (void)fncScan(); });
    connect(m_cmdSettings, &QPushButton::clicked, this, &ctrlScan::ShowSettings);
    // editingFinished comes on Enter or when the box loses focus, not at each key. The cleaned
    // name is stored while the box keeps the typed text until showBatch fills it again. Before
    // OpenObject, or with a fixed batch, nothing is stored.
    connect(m_txtBatch, &QLineEdit::editingFinished, this, [this] {
        if (m_opened && m_allowTransport)
            keepSetting(QStringLiteral("Batch"), plainFolderName(m_txtBatch->text()));
    });
    // Undone by OpenObject, so that nobody can scan or edit before the host has set the
    // translation and the settings section.
    setEnabled(false);
}

ctrlScan::~ctrlScan() = default;

void ctrlScan::setTranslate(const clsTranslate *New_Translate)
{
    // Only the pointer is kept and it is not deleted here: the translator must live as long as
    // this control uses it, or be replaced by another call.
    m_translate = New_Translate;
    translateCaptions();
}

void ctrlScan::translateCaptions()
{
    // The lookup starts from the fixed source texts and not from what the widgets show, so the
    // language can be changed any number of times. The device line is built from a setting, so
    // showBatch has to make it anew.
    m_lblBatch->setText(translatedText(m_translate, QStringLiteral("Batch:")));
    m_cmdScan->setText(translatedText(m_translate, QStringLiteral("Scannen")));
    m_cmdSettings->setText(translatedText(m_translate, QStringLiteral("Instellingen")));
    if (m_opened)
        showBatch();
}

void ctrlScan::setAlternateScanSetting(const QString &prmSetting)
{
    // Changes the section that later reads and writes use. An open control must show the values of
    // the new section at once, otherwise the next scan would store the batch name of the old
    // section in the new one.
    m_alternate = prmSetting;
    if (m_opened)
        showBatch();
}

QString ctrlScan::settingsSection() const
{
    // The case of the letters does not matter: "LOCAL" gives "ScanLocal". Other values, the empty
    // one included, give "Scan".
    return m_alternate.compare(QLatin1String("Local"), Qt::CaseInsensitive) == 0 ? QStringLiteral("ScanLocal")
                                                                                 : QStringLiteral("Scan");
}

QString ctrlScan::setting(const QString &key, const QString &defaultValue) const
{
    // The flag tells a missing value from a stored empty one. A batch name that was stored empty
    // comes back empty, and the default "Scans" is used only when nothing was stored.
    bool found = false;
    const QString value = UserSettingsStore::instance().value(kApplication, settingsSection(), key, &found);
    return found ? value : defaultValue;
}

bool ctrlScan::saveSetting(const QString &key, const QString &value) const
{
    return UserSettingsStore::instance().setValue(kApplication, settingsSection(), key, value);
}

void ctrlScan::keepSetting(const QString &key, const QString &value) const
{
    if (!saveSetting(key, value))
        qWarning().noquote() << "The scan setting" << settingsSection() + QLatin1Char('/') + key
                             << "could not be stored.";
}

qint32 ctrlScan::OpenObject()
{
    m_opened = true;
    setEnabled(true);
    showBatch();
    return 0;
}

void ctrlScan::setSecondOption(bool prmOption)
{
    m_secondOption = prmOption;
    m_imgPreview->setVisible(prmOption);
}

void ctrlScan::setAllowTransportBatches(bool prmAllow)
{
    // With a fixed batch the box only shows the name: fncScan then takes the batch from the
    // settings and not from the box.
    m_allowTransport = prmAllow;
    m_txtBatch->setReadOnly(!prmAllow);
}

void ctrlScan::showBatch()
{
    const QString device = setting(QStringLiteral("Device"), QString());
    m_lblDevice->setText(device.isEmpty()
                             ? translatedText(m_translate, QStringLiteral("Er is nog geen scanner gekozen."))
                             : translatedText(m_translate, QStringLiteral("Scanner: $%$"), {device}));
    // Replaces whatever stands in the box with the stored name, so typed text that was not stored
    // yet is lost here.
    m_txtBatch->setText(setting(QStringLiteral("Batch"), kDefaultBatch));
}

void ctrlScan::showStatus(const QString &text)
{
    m_lblStatus->setText(text);
}

qint32 ctrlScan::fail(qint32 number, const QString &description)
{
    // The status line keeps the text after the message is gone. The number is handed back so that
    // a caller can report and return in one statement.
    showStatus(description);
    showError(QStringLiteral("fncScan"), description, number);
    return number;
}

QImage ctrlScan::toImage(const Scanner::Page &page)
{
    // A null picture is the answer for an empty page, and also for a colour page whose depth is
    // neither 8 nor 16, since no branch below fills the image then.
    if (page.isNull())
        return {};
    QImage image;
    // A QImage made on these bytes only points into page.data, so each such branch ends in copy():
    // without it the picture would dangle once the page is gone. bytesPerLine is passed along
    // because a scan line may be longer than its pixels need.
    const uchar *bits = reinterpret_cast<const uchar *>(page.data.constData());
    if (page.format == Scanner::Page::Gray) {
        if (page.depth == 1) {
            // Line art: a set bit is black.
            image = QImage(bits, page.width, page.height, page.bytesPerLine, QImage::Format_Mono).copy();
            image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        } else if (page.depth == 8) {
            image = QImage(bits, page.width, page.height, page.bytesPerLine, QImage::Format_Grayscale8).copy();
        } else {
            // Sixteen-bit samples come in the machine's byte order.
            image = QImage(bits, page.width, page.height, page.bytesPerLine, QImage::Format_Grayscale16).copy();
        }
    } else if (page.depth == 8) {
        image = QImage(bits, page.width, page.height, page.bytesPerLine, QImage::Format_RGB888).copy();
    } else if (page.depth == 16) {
        // The source has three 16-bit samples a pixel and the target four, so the lines can't be
        // wrapped or copied whole. Pixel 2, for example, takes samples 6, 7 and 8 of its line, and
        // the fourth target sample is set to its maximum.
        image = QImage(page.width, page.height, QImage::Format_RGBX64);
        for (qint32 y = 0; y < page.height; ++y) {
            // The product is made in 64 bits, as the offset into a large page could overflow 32
            // bits.
            const auto *in = reinterpret_cast<const quint16 *>(bits + qint64(y) * page.bytesPerLine);
            auto *out = reinterpret_cast<QRgba64 *>(image.scanLine(y));
            for (qint32 x = 0; x < page.width; ++x)
                out[x] = QRgba64::fromRgba64(in[3 * x], in[3 * x + 1], in[3 * x + 2], 0xFFFF);
        }
    }
    if (!image.isNull() && page.resolution > 0) {
        // An inch is 0.0254 metre: 200 dpi gives 200 / 0.0254 = 7874 dots per metre. The picture
        // carries this along, so that its size on paper can be worked out. Without a known
        // resolution the default of QImage stays.
        const int dotsPerMeter = qRound(page.resolution / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
    }
    return image;
}

DbError ctrlScan::fncWritePage(const QImage &image, const QString &prmQueueFolder, const QString &prmBatch,
                               QString &prmFile)
{
    auto refuse = [](qint32 number, const QString &text) { return DbError{number, text, {}}; };
    // Cleared first, so that a caller never finds an old path after an error.
    prmFile.clear();
    const QFileInfo queue(prmQueueFolder);
    // An empty path is tested by itself and a relative one is refused, because it would depend on
    // the current directory of the program.
    if (prmQueueFolder.trimmed().isEmpty() || !queue.isAbsolute() || !queue.isDir())
        return refuse(kErrNoFolder, QStringLiteral("The queue folder \"%1\" does not exist.").arg(prmQueueFolder));
    const QString batch = plainFolderName(prmBatch);
    // The typed text is tested next to the cleaned name: ".." has become "_." by now and would
    // otherwise pass as a batch.
    if (batch.isEmpty() || prmBatch.trimmed() == QLatin1String("..") || prmBatch.trimmed() == QLatin1String("."))
        return refuse(kErrBadName, QStringLiteral("\"%1\" is no name for a batch.").arg(prmBatch));
    const QString folder = QDir(queue.absoluteFilePath()).filePath(batch);
    const QFileInfo folderInfo(folder);
    // A link could lead out of the queue folder, so it is refused even when it points to a folder.
    // It needs its own test: exists() follows the link and is false for one whose target is gone.
    if (folderInfo.isSymLink() || (folderInfo.exists() && !folderInfo.isDir()))
        return refuse(kErrBadName, QStringLiteral("The batch \"%1\" is no folder of the queue.").arg(batch));
    if (!folderInfo.exists() && !QDir().mkpath(folder))
        return refuse(kErrWrite, QStringLiteral("The batch folder \"%1\" could not be made.").arg(folder));

    // The time down to the millisecond makes names sort in the order of scanning. It is taken
    // once, and the loop only adds a number to it: "<stamp>.png", then "<stamp>-1.png", up to
    // "<stamp>-999.png".
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss-zzz"));
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const QString name = attempt == 0 ? stamp : QStringLiteral("%1-%2").arg(stamp).arg(attempt);
        const QString target = QDir(folder).filePath(name + QStringLiteral(".png"));
        if (QFileInfo::exists(target))
            continue;
        // The part file lies in the same folder as the target, so giving it its final name needs
        // no copy between disks. NewOnly makes open fail when the file is there already, so two
        // writers never share one part file.
        QFile part(QDir(folder).filePath(QLatin1Char('.') + name + QStringLiteral(".png.part")));
        if (!part.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            continue;
        QImageWriter writer(&part, "png");
        // flush belongs to the test: data still in the buffer may fail to reach the disk, for
        // example when it is full, and the page must not get its final name then.
        const bool written = writer.write(image) && part.flush();
        part.close();
        if (!written) {
            part.remove();
            return refuse(kErrWrite, QStringLiteral("The page could not be written: %1").arg(writer.errorString()));
        }
        // rename never replaces a file that appeared in the meantime.
        if (part.rename(target)) {
            prmFile = target;
            return {};
        }
        // The target name was taken between the test and the rename, or the rename failed
        // otherwise. The part file is removed before the next name is tried, so no hidden
        // leftovers pile up.
        part.remove();
    }
    return refuse(kErrWrite, QStringLiteral("No free name for the page in \"%1\".").arg(folder));
}

qint32 ctrlScan::fncScan()
{
    // Cleared before the checks, so ScannedFiles is empty after a refused scan too and does not
    // show the files of an earlier one.
    m_scanned.clear();
    if (!m_opened)
        return fail(kErrScan, translatedText(m_translate, QStringLiteral("De scanmodule is niet geopend. Sluit de "
                                                                         "scanmodule en open haar opnieuw.")));
    const QString device = setting(QStringLiteral("Device"), QString());
    const QString queue = setting(QStringLiteral("QueueFolder"), QString());
    // Without a scanner or queue folder the user is sent to the settings. The scan does not go on
    // by itself afterwards, even when both were filled in: the call returns an error and scanning
    // has to be started again.
    if (device.isEmpty() || queue.isEmpty()) {
        PromptService::instance().msgBox(
            translatedText(m_translate, QStringLiteral("Kies eerst een scanner en de map van de documentenwachtrij.")),
            int(prompt::OkOnly) | int(prompt::Information), translatedText(m_translate, QStringLiteral("Scanmodule")));
        ShowSettings();
        return kErrNoFolder;
    }
    // Stored here as well, because fncScan can be called by the host while the box still has the
    // focus and editingFinished has not come yet.
    if (m_allowTransport)
        keepSetting(QStringLiteral("Batch"), plainFolderName(m_txtBatch->text()));
    // The text goes on as typed: fncWritePage cleans it itself and needs the original to refuse
    // "." and "..".
    const QString batch = m_allowTransport ? m_txtBatch->text() : setting(QStringLiteral("Batch"), kDefaultBatch);
    Scanner::Options options;
    options.resolution = setting(QStringLiteral("Resolution"), kDefaultResolution).toInt();
    options.mode = setting(QStringLiteral("Mode"), kDefaultMode);

    options.feeder = m_firstOption;

    // Off until the scan is over, as events are handled during the scan. Each way out below passes
    // the line that switches it on again.
    m_cmdScan->setEnabled(false);
    qint32 result = 0;
    QString why;
    DbError written;
    showStatus(translatedText(m_translate, QStringLiteral("Pagina $%$ wordt gescand..."), {QStringLiteral("1")}));
    // Runs once for each page. It captures by reference, which holds because scanPages gets it as
    // a callback and the locals live until fncScan returns. A write error leaves through result
    // and written, and false is returned to the scanner.
    const auto takePage = [&](const Scanner::Page &page) {
        const QImage image = toImage(page);
        QString file;
        written = fncWritePage(image, queue, batch, file);
        if (written.isError()) {
            result = written.number;
            return false;
        }
        // From here on the page counts as scanned. Pages stored before a later one fails stay in
        // the queue and in this list, although fncScan then returns an error.
        m_scanned.append(file);
        m_lstPages->addItem(QFileInfo(file).fileName());
        // Only the preview is scaled down; the file was written from the full picture. A hidden
        // preview saves this work.
        if (m_secondOption)
            m_imgPreview->setPixmap(QPixmap::fromImage(
                image.scaled(m_imgPreview->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        Q_EMIT PageScanned(file);
        // Announces the page that comes next: after the first one the list holds 1 file, so the
        // text names page 2.
        showStatus(translatedText(m_translate, QStringLiteral("Pagina $%$ wordt gescand..."),
                                  {QString::number(m_scanned.size() + 1)}));
        return true;
    };
    // The scan runs on the one thread: the window stays alive between the
    // blocks.
    const Scanner::Status status = Scanner::instance().scanPages(device, options, takePage, &why, [](qint64, qint64) {
        // Painting and timers go on, while mouse and keyboard input waits, so the user can't
        // change the settings or close the window halfway through a page.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return true;
    });
    // A write error is tested before the scanner's status: the callback broke off the work then,
    // and whatever status comes back would hide the real reason. The return value of fail is not
    // needed, as result holds the number already.
    if (result != 0) {
        // The queue's own reason, with its names, is for the log.
        qCWarning(lcScanControl).noquote() << "The page could not be put in the queue:" << written.description;
        fail(result, translatedText(m_translate,
                                    QStringLiteral("De gescande pagina kon niet in de documentenwachtrij worden gezet. "
                                                   "Controleer de map van de wachtrij in de instellingen van de "
                                                   "scanmodule en probeer het opnieuw.")));
    }
    else if (status == Scanner::Status::NoDocument)
        result = fail(kErrNoPaper, translatedText(m_translate, QStringLiteral("Er ligt geen papier in de scanner.")));
    else if (status != Scanner::Status::Done) {
        qCWarning(lcScanControl).noquote() << "The scanner did not scan:" << why;
        result = fail(kErrScan, translatedText(m_translate,
                                               QStringLiteral("De scanner heeft niet gescand. Controleer of de scanner "
                                                              "aan staat en aangesloten is, en probeer het opnieuw.")));
    }
    m_cmdScan->setEnabled(true);
    if (result == 0)
        showStatus(translatedText(m_translate, QStringLiteral("$%$ pagina('s) in de wachtrij gezet."),
                                  {QString::number(m_scanned.size())}));
    return result;
}

// Fills a modal dialog from the current section and stores the values only after OK. The batch is
// not among them, since it is edited in the control itself.
void ctrlScan::ShowSettings()
{
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("frmScanSettings"));
    dialog.setWindowTitle(translatedText(m_translate, QStringLiteral("Instellingen scanmodule")));
    auto *cmbDevice = new QComboBox(&dialog);
    cmbDevice->setObjectName(QStringLiteral("cmbDevice"));
    auto *spnResolution = new QSpinBox(&dialog);
    spnResolution->setObjectName(QStringLiteral("spnResolution"));
    spnResolution->setRange(50, 1200);
    auto *cmbMode = new QComboBox(&dialog);
    cmbMode->setObjectName(QStringLiteral("cmbMode"));
    auto *txtQueue = new QLineEdit(&dialog);
    txtQueue->setObjectName(QStringLiteral("txtQueueFolder"));
    auto *cmdBrowse = new QPushButton(QStringLiteral("..."), &dialog);
    cmdBrowse->setObjectName(QStringLiteral("cmdBrowse"));

    QString why;
    const QList<Scanner::Device> devices = Scanner::instance().devices(&why);
    // The shown text is for the user; the device name in the item data is what gets stored and
    // later passed to scanPages.
    for (const Scanner::Device &device : devices)
        cmbDevice->addItem(QStringLiteral("%1 %2 (%3)").arg(device.vendor, device.model, device.name), device.name);
    const QString current = setting(QStringLiteral("Device"), QString());
    int index = cmbDevice->findData(current);
    if (index < 0 && !current.isEmpty()) {
        // A scanner that is not connected now keeps its place.
        cmbDevice->addItem(current, current);
        index = cmbDevice->count() - 1;
    }
    // With no stored scanner findData gives -1 and the first one found is proposed. If there is
    // none at all the box stays empty, and OK stores an empty name, which fncScan takes as no
    // scanner chosen.
    cmbDevice->setCurrentIndex(qMax(index, 0));
    // The spin box holds the value within 50 to 1200: a stored text that is no number gives 0 and
    // is shown as 50.
    spnResolution->setValue(setting(QStringLiteral("Resolution"), kDefaultResolution).toInt());
    const QList<QPair<QString, QString>> modes = {
        {QStringLiteral("Color"), translatedText(m_translate, QStringLiteral("Kleur"))},
        {QStringLiteral("Gray"), translatedText(m_translate, QStringLiteral("Grijstinten"))},
        {QStringLiteral("Lineart"), translatedText(m_translate, QStringLiteral("Zwart-wit"))}};
    // The caption is translated but the data is not: "Grijstinten" is shown and "Gray" is stored,
    // so a setting stays valid in another language. An unknown stored mode falls back to the first
    // entry, "Color".
    for (const auto &mode : modes)
        cmbMode->addItem(mode.second, mode.first);
    cmbMode->setCurrentIndex(qMax(cmbMode->findData(setting(QStringLiteral("Mode"), kDefaultMode)), 0));
    txtQueue->setText(setting(QStringLiteral("QueueFolder"), QString()));
    // Capturing the locals by reference works because exec() below keeps this function running as
    // long as the dialog can be clicked. An empty answer leaves the typed folder as it was.
    connect(cmdBrowse, &QPushButton::clicked, &dialog, [&] {
        const QString folder = PromptService::instance().folderDialog(
            translatedText(m_translate, QStringLiteral("Kies de map van de documentenwachtrij")),
            quintptr(dialog.winId()));
        if (!folder.isEmpty())
            txtQueue->setText(folder);
    });

    auto *queueRow = new QHBoxLayout;
    queueRow->addWidget(txtQueue, 1);
    queueRow->addWidget(cmdBrowse);
    auto *form = new QFormLayout;
    form->addRow(translatedText(m_translate, QStringLiteral("Scanner:")), cmbDevice);
    form->addRow(translatedText(m_translate, QStringLiteral("Resolutie (dpi):")), spnResolution);
    form->addRow(translatedText(m_translate, QStringLiteral("Kleuren:")), cmbMode);
    form->addRow(translatedText(m_translate, QStringLiteral("Documentenwachtrij:")), queueRow);
    if (devices.isEmpty())
        form->addRow(new QLabel(translatedText(m_translate, QStringLiteral("Er is geen scanner gevonden."))
                                    + QLatin1Char(' ') + why,
                                &dialog));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->setObjectName(QStringLiteral("buttons"));
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addLayout(form);
    layout->addWidget(buttons);

    const int answer = dialog.exec();
    if (answer != QDialog::Accepted)
        return;
    const QString folder = txtQueue->text().trimmed();
    // Tested before the first keepSetting, so a refused folder leaves all four settings as they
    // were. An empty folder is accepted here; fncScan then asks for the settings again.
    if (!folder.isEmpty() && !QFileInfo(folder).isAbsolute()) {
        PromptService::instance().msgBox(
            translatedText(m_translate, QStringLiteral("Geef de volledige map van de documentenwachtrij op.")),
            int(prompt::OkOnly) | int(prompt::Exclamation),
            translatedText(m_translate, QStringLiteral("Instellingen scanmodule")));
        return;
    }
    keepSetting(QStringLiteral("Device"), cmbDevice->currentData().toString());
    keepSetting(QStringLiteral("Resolution"), QString::number(spnResolution->value()));
    keepSetting(QStringLiteral("Mode"), cmbMode->currentData().toString());
    keepSetting(QStringLiteral("QueueFolder"), folder);
    // A newly chosen scanner has to appear in the device line; before OpenObject there is nothing
    // to refresh, as that call reads the settings itself.
    if (m_opened)
        showBatch();
}
