/*
 * Asks the user through modal Qt dialogs and turns the outcome into the plain values of the prompt
 * namespace. Each prompt first tells ProgramHolds, then gives up without a dialog when
 * nobodyAnswers() says so, and only then builds the dialog over its owner. Having no answer looks
 * different per prompt: Cancel for a message box, an empty text with accepted set to false for the
 * input boxes, an empty path for the folder dialog, and nullopt for the file and print dialogs.
 */
#include "QtPromptService.h"

#include "ProgramHolds.h"


#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QSpacerItem>

Q_LOGGING_CATEGORY(lcQtPrompt, "archivon.prompt")

namespace {

// Finds the widget with this native window id. An id of 0, or one that belongs to no widget of
// this process, gives the active window, which may be null; the dialog then has no parent.
QWidget *ownerWidget(quintptr owner)
{
    if (owner) {
        if (QWidget *widget = QWidget::find(WId(owner)))
            return widget;
    }
    return QApplication::activeWindow();
}

QString titleOrProgram(const QString &title)
{
    return title.isEmpty() ? PromptService::applicationTitle() : title;
}

// Pairs a Qt button with the answer msgBox returns for it.
struct ButtonAnswer {
    QMessageBox::StandardButton button;
    int answer;
};

// The buttons of each style, in the order in which the default-button
// part of the style counts them.
QList<ButtonAnswer> buttonsFor(int buttons)
{
    using B = QMessageBox;
    switch (buttons) {
    case prompt::OkCancel: return {{B::Ok, prompt::Ok}, {B::Cancel, prompt::Cancel}};
    case prompt::AbortRetryIgnore: return {{B::Abort, prompt::Abort}, {B::Retry, prompt::Retry}, {B::Ignore, prompt::Ignore}};
    case prompt::YesNoCancel: return {{B::Yes, prompt::Yes}, {B::No, prompt::No}, {B::Cancel, prompt::Cancel}};
    case prompt::YesNo: return {{B::Yes, prompt::Yes}, {B::No, prompt::No}};
    case prompt::RetryCancel: return {{B::Retry, prompt::Retry}, {B::Cancel, prompt::Cancel}};
    // Also taken for a style value not listed above, so the box has at least one button and msgBox
    // can index the list.
    default: return {{B::Ok, prompt::Ok}};
    }
}

QMessageBox::Icon iconFor(int icon)
{
    switch (icon) {
    case prompt::Critical: return QMessageBox::Critical;
    case prompt::Question: return QMessageBox::Question;
    case prompt::Exclamation: return QMessageBox::Warning;
    case prompt::Information: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// Patterns in the program's form ("*.doc;*.rtf") as the dialog takes them.
QString dialogPatterns(const QString &pattern)
{
    // For example "*.tif;*.*;" becomes "*.tif *": the empty part after the last semicolon is
    // dropped.
    QStringList patterns;
    for (const QString &part : pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString p = part.trimmed();
        patterns.append(p == QLatin1String("*.*") ? QStringLiteral("*") : p);
    }
    return patterns.join(QLatin1Char(' '));
}

} // namespace

QStringList QtPromptService::nameFilters(const QList<prompt::FileFilter> &filters)
{
    // A description often names its patterns already ("All files (*.*)");
    // the dialog adds the patterns it really uses, so the old ones go.
    static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    // Keeps the order of the filters, one entry for each, because fileDialog picks the preselected
    // one by its position. "Word (*.doc)" with the patterns "*.doc;*.rtf" becomes "Word (*.doc
    // *.rtf)". Only the last bracketed part at the end is removed, so "Scans (old) (*.tif)" keeps
    // its "(old)".
    QStringList result;
    for (const prompt::FileFilter &filter : filters) {
        QString description = filter.description;
        description.remove(trailingPatterns);
        result.append(QStringLiteral("%1 (%2)").arg(description, dialogPatterns(filter.pattern)));
    }
    return result;
}

namespace {

// A message box at least as wide as its title needs: by itself it is as
// narrow as its text, and the window manager cuts a longer title short.
void widenMessageBox(QMessageBox &box)
{
    // Measures the title, so the title must be set before. A message box takes its size from its
    // layout, hence the spacer without height in a new row across all columns. A title of 200
    // pixels asks for 320; one of 900 is held at 700.
    const int title = box.fontMetrics().horizontalAdvance(box.windowTitle()) + 120;
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(qMin(title, 700), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
}

} // namespace

int QtPromptService::msgBox(const QString &text, int style, const QString &title)
{
    // Comes before the check below, so ProgramHolds also hears of prompts that are not shown.
    ProgramHolds::beforePrompt(text);
    if (PromptService::nobodyAnswers()) {
        qCInfo(lcQtPrompt).noquote() << "Not asked, nobody is there to answer:" << title << ":" << text;
        // Cancel is returned even for a style without a Cancel button, such as YesNo, so callers
        // must be ready for it there too.
        return prompt::Cancel;
    }
    QMessageBox box(ownerWidget(0));
    box.setWindowTitle(titleOrProgram(title));
    box.setText(text);
    box.setIcon(iconFor(prompt::iconOf(style)));

    const QList<ButtonAnswer> buttons = buttonsFor(prompt::buttonsOf(style));
    for (const ButtonAnswer &b : buttons) {
        box.addButton(b.button);
        // Escape and the title bar's close button count as Cancel, or as the single button of the
        // box. For the other styles no escape button is set, and Qt chooses by the roles of the
        // buttons.
        if (b.answer == prompt::Cancel || buttons.size() == 1)
            box.setEscapeButton(b.button);
    }
    // The third button is tested first, then the second. The index is held within the list:
    // DefaultButton3 on a YesNo box gives min(2, 1) = 1, so No is the default.
    const int defaultIndex = (style & prompt::DefaultButton3) ? 2 : (style & prompt::DefaultButton2) ? 1 : 0;
    box.setDefaultButton(buttons.at(std::min<qsizetype>(defaultIndex, buttons.size() - 1)).button);
    widenMessageBox(box);

    // Runs its own event loop, so nobodyAnswers() can change while the box is open and is asked
    // again afterwards.
    box.exec();
    // Closed because nobody is there any more: no button counts.
    if (PromptService::nobodyAnswers())
        return prompt::Cancel;
    const QMessageBox::StandardButton clicked = box.standardButton(box.clickedButton());
    for (const ButtonAnswer &b : buttons) {
        if (b.button == clicked)
            return b.answer;
    }
    // Reached when the box closed without one of its listed buttons.
    return prompt::Cancel;
}

namespace {

// An input box wide enough for its title and for a line of some length:
// by itself it is as narrow as its prompt, and the window manager cuts its
// title short.
void widenInputBox(QInputDialog &dialog)
{
    // The dialog keeps to its layout's size; the line sets it.
    const int title = dialog.fontMetrics().horizontalAdvance(dialog.windowTitle()) + 120;
    // The width stays between 320 and 700: a title of 150 pixels gives 270 and so 320, one of 400
    // gives 520.
    if (auto *line = dialog.findChild<QLineEdit *>())
        line->setMinimumWidth(qBound(320, title, 700));
}

} // namespace

QString QtPromptService::inputBox(const QString &prompt, const QString &title, const QString &defaultText,
                                  bool *accepted)
{
    ProgramHolds::beforePrompt(prompt);
    if (PromptService::nobodyAnswers()) {
        if (accepted)
            *accepted = false;
        return {};
    }
    QInputDialog dialog(ownerWidget(0));
    dialog.setWindowTitle(titleOrProgram(title));
    dialog.setLabelText(prompt);
    dialog.setTextValue(defaultText);
    widenInputBox(dialog);
    // An accepted dialog still counts as cancelled when nobody is there any more. An empty text
    // can be typed or come from a cancel; only accepted tells the two apart, and it may be null.
    const bool ok = dialog.exec() == QDialog::Accepted && !PromptService::nobodyAnswers();
    if (accepted)
        *accepted = ok;
    return ok ? dialog.textValue() : QString();
}

// Works as inputBox does, but hides what is typed and starts with an empty line.
QString QtPromptService::passwordBox(const QString &prompt, const QString &title, bool *accepted)
{
    ProgramHolds::beforePrompt(prompt);
    if (PromptService::nobodyAnswers()) {
        if (accepted)
            *accepted = false;
        return {};
    }
    QInputDialog dialog(ownerWidget(0));
    dialog.setWindowTitle(titleOrProgram(title));
    dialog.setLabelText(prompt);
    dialog.setTextEchoMode(QLineEdit::Password);
    widenInputBox(dialog);
    const bool ok = dialog.exec() == QDialog::Accepted && !PromptService::nobodyAnswers();
    if (accepted)
        *accepted = ok;
    return ok ? dialog.textValue() : QString();
}

std::optional<prompt::FileDialogAnswer> QtPromptService::fileDialog(const prompt::FileDialogRequest &request)
{
    ProgramHolds::beforePrompt(request.title);
    if (PromptService::nobodyAnswers())
        return std::nullopt;
    QFileDialog dialog(ownerWidget(request.owner), request.title, request.initialFolder);
    dialog.setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // Choosing several files is possible only when opening; a save dialog ignores the flag and
    // takes a name that need not exist.
    if (request.open && (request.flags & prompt::AllowMultiSelect))
        dialog.setFileMode(QFileDialog::ExistingFiles);
    else
        dialog.setFileMode(request.open && (request.flags & prompt::FileMustExist) ? QFileDialog::ExistingFile
                                                                                   : QFileDialog::AnyFile);
    // Qt asks before overwriting by default, so the question is switched off unless the caller
    // wants it.
    if (!request.open && !(request.flags & prompt::OverwritePrompt))
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const QStringList filters = nameFilters(request.filters);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // filterIndex counts from 1: 2 selects the second filter, while 0 or a number past the end
        // falls back to the first.
        dialog.selectNameFilter(filters.value(request.filterIndex - 1, filters.first()));
    }
    dialog.setDefaultSuffix(request.defaultExtension);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);

    // The test for an empty selection protects first() below.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    // The first file stands by itself for callers that want one; the list holds the whole choice.
    // The flags go back as they came.
    return prompt::FileDialogAnswer{chosen.first(), request.flags, chosen};
}

QString QtPromptService::folderDialog(const QString &title, quintptr owner)
{
    ProgramHolds::beforePrompt(title);
    if (PromptService::nobodyAnswers())
        return {};
    // Starts in the home folder, and gives an empty path when the user cancels.
    return QFileDialog::getExistingDirectory(ownerWidget(owner), title, QDir::homePath());
}

std::optional<prompt::PrintDialogAnswer> QtPromptService::printDialog(const prompt::PrintDialogRequest &request)
{
    ProgramHolds::beforePrompt(QStringLiteral("print dialog"));
    if (PromptService::nobodyAnswers())
        return std::nullopt;
    // A printer of its own, used to pre-fill the dialog and to receive what the user sets. The
    // caller's printer stays untouched, and the choice reaches it only through the answer.
    QPrinter printer;
    // The name goes first, so that the settings below apply to that printer. An empty name leaves
    // the default printer.
    if (!request.printerName.isEmpty())
        printer.setPrinterName(request.printerName);
    printer.setCopyCount(request.copies);
    printer.setPageOrientation(request.orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setDuplex(request.duplex == 2   ? QPrinter::DuplexLongSide
                      : request.duplex == 3 ? QPrinter::DuplexShortSide
                                            : QPrinter::DuplexNone);
    printer.setColorMode(request.colorMode == 1 ? QPrinter::GrayScale : QPrinter::Color);

    QPrintDialog dialog(&printer, ownerWidget(request.owner));
    dialog.setOption(QAbstractPrintDialog::PrintSelection, request.allowSelection);
    // Where a selection is offered, it is also the choice the dialog starts with.
    if (request.allowSelection)
        printer.setPrintRange(QPrinter::Selection);
    // A document of one page gets no range. Otherwise the range starts as the whole, for example 1
    // to 12.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, request.maxPage != 1);
    if (request.maxPage != 1) {
        dialog.setMinMax(1, request.maxPage);
        printer.setFromTo(1, request.maxPage);
    }
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;

    prompt::PrintDialogAnswer answer;
    answer.printerName = printer.printerName();
    answer.selection = printer.printRange() == QPrinter::Selection;
    // Qt gives 0 here when no range is set, which fncShowPrinter in PrintDlg reads as all pages.
    answer.fromPage = printer.fromPage();
    answer.toPage = printer.toPage();
    answer.copies = printer.copyCount();
    // The codes must stay the same as in PrintDlg: orientation 1 portrait, 2 landscape; duplex 1
    // none, 2 long side, 3 short side; colour 1 grey, 2 colour.
    answer.orientation = printer.pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1;
    answer.duplex = printer.duplex() == QPrinter::DuplexLongSide    ? 2
                    : printer.duplex() == QPrinter::DuplexShortSide ? 3
                                                                    : 1;
    answer.colorMode = printer.colorMode() == QPrinter::GrayScale ? 1 : 2;
    return answer;
}
