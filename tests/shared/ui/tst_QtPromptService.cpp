/*
 * Checks the Qt dialogs of the prompt service by answering them as a person would. A call that
 * opens a dialog does not return until the dialog closes, so each test first hands whenShown a
 * function, then makes the call, and afterwards compares what the function noted. That function
 * has to close the dialog, or the call would never end. The service is made the application's own
 * before the first test, so that showError can use it as well.
 */
#include "QtPromptService.h"
#include "TestMain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

// A test column can hold this list only when its type is known to Qt's meta-type system.
Q_DECLARE_METATYPE(QList<prompt::FileFilter>)

namespace {

// Acts on the next modal dialog as soon as it is up, as a person would,
// so that the dialog's own event loop returns.
template <typename Dialog>
void whenShown(std::function<void(Dialog *)> act)
{
    // The timer outlives this function, since it first fires in the event loop of a dialog that is
    // opened later.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        // With no modal dialog up, or one of another type, the cast gives null and the timer tries
        // again 10 ms later.
        auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped first, the timer cannot act a second time if the action runs an event loop. It
        // is deleted later because deleting it here would destroy the function that is still
        // running.
        timer->stop();
        timer->deleteLater();
        act(dialog);
    });
    timer->start();
}

} // namespace

class tst_QtPromptService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { PromptService::setInstance(&m_service); }
    // The service is a member of this object, so the pointer to it is cleared before the object
    // goes.
    void cleanupTestCase() { PromptService::setInstance(nullptr); }

    void msgBox_data();
    void msgBox();
    void errorConvention();
    void messageBoxHoldsItsTitle();
    void inputBox_data();
    void inputBox();
    void nameFilters_data();
    void nameFilters();
    void openFile();
    void printDialogOptions_data();
    void printDialogOptions();

private:
    QtPromptService m_service;
};

void tst_QtPromptService::msgBox_data()
{
    // One number holds the set of buttons, the icon and the default button, joined with a bitwise
    // or.
    QTest::addColumn<int>("style");
    QTest::addColumn<QMessageBox::StandardButton>("click"); // NoButton: press Enter
    QTest::addColumn<QMessageBox::Icon>("expectedIcon");
    QTest::addColumn<int>("expectedButtons");
    QTest::addColumn<int>("expectedAnswer");

    QTest::newRow("yes/no answered no")
        << (int(prompt::YesNo) | prompt::Question) << QMessageBox::No << QMessageBox::Question << 2 << int(prompt::No);
    QTest::newRow("ok/cancel answered cancel")
        << (int(prompt::OkCancel) | prompt::Exclamation) << QMessageBox::Cancel << QMessageBox::Warning << 2
        << int(prompt::Cancel);
    QTest::newRow("abort/retry/ignore answered ignore")
        << (int(prompt::AbortRetryIgnore) | prompt::Critical) << QMessageBox::Ignore << QMessageBox::Critical << 3
        << int(prompt::Ignore);
    // The buttons are Yes, No and Cancel, so the second one, which Enter has to take, is No.
    QTest::newRow("Enter takes the second button when it is the default")
        << (int(prompt::YesNoCancel) | prompt::Information | prompt::DefaultButton2) << QMessageBox::NoButton
        << QMessageBox::Information << 3 << int(prompt::No);
    // No icon bits are set in this style, so the box must show none.
    QTest::newRow("Enter on a plain box is ok")
        << int(prompt::OkOnly) << QMessageBox::NoButton << QMessageBox::NoIcon << 1 << int(prompt::Ok);
}

void tst_QtPromptService::msgBox()
{
    QFETCH(int, style);
    QFETCH(QMessageBox::StandardButton, click);
    QFETCH(QMessageBox::Icon, expectedIcon);
    QFETCH(int, expectedButtons);
    QFETCH(int, expectedAnswer);

    QMessageBox::Icon icon = QMessageBox::NoIcon;
    qsizetype buttons = 0;
    QString title;
    // The locals can be captured by reference because msgBox returns after the function has run,
    // while they still exist.
    whenShown<QMessageBox>([&](QMessageBox *box) {
        icon = box->icon();
        buttons = box->buttons().size();
        title = box->windowTitle();
        if (click == QMessageBox::NoButton)
            QTest::keyClick(box, Qt::Key_Return);
        else
            box->button(click)->click();
    });
    // An empty title has to become the title of the application, as compared below.
    QCOMPARE(m_service.msgBox(QStringLiteral("Doorgaan?"), style, QString()), expectedAnswer);
    QCOMPARE(icon, expectedIcon);
    QCOMPARE(buttons, expectedButtons);
    QCOMPARE(title, PromptService::applicationTitle());
}

void tst_QtPromptService::errorConvention()
{
    QString title, text;
    // Starting without an icon, the last comparison also proves that a box was really shown.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    whenShown<QMessageBox>([&](QMessageBox *box) {
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        box->button(QMessageBox::Ok)->click();
    });
    showError(QStringLiteral("fncOpenDatabase"), QStringLiteral("Bestand niet gevonden"), 53);
    // The procedure and the number are for the log, not for the person.
    QCOMPARE(title, PromptService::applicationTitle());
    QCOMPARE(text, QStringLiteral("Bestand niet gevonden"));
    QCOMPARE(icon, QMessageBox::Critical);
}

void tst_QtPromptService::messageBoxHoldsItsTitle()
{
    // A short text under a long title: the box is as wide as the title.
    const QString longTitle = QStringLiteral("Datenbanktyp für den Import auswählen");
    int width = 0, needed = 0;
    whenShown<QMessageBox>([&](QMessageBox *box) {
        // Both widths are taken while the box is open, as it may not be there after the call. The
        // title is measured in the font of the box.
        width = box->width();
        needed = box->fontMetrics().horizontalAdvance(longTitle);
        box->button(QMessageBox::Ok)->click();
    });
    m_service.msgBox(QStringLiteral("Ja?"), int(prompt::OkOnly), longTitle);
    QVERIFY2(width >= needed, qPrintable(QStringLiteral("%1 < %2").arg(width).arg(needed)));
}

void tst_QtPromptService::inputBox_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");

    QTest::newRow("typed text comes back") << true << "Nieuw dossier" << "Nieuw dossier";
    // A null text, unlike an empty one, means that the field is left untouched.
    QTest::newRow("default kept when nothing typed") << true << QString() << "Standaard";
    // The text is typed before cancelling, to show that it is dropped and not returned.
    QTest::newRow("cancel gives an empty text") << false << "Nieuw dossier" << "";
}

void tst_QtPromptService::inputBox()
{
    QFETCH(bool, accept);
    QFETCH(QString, typed);
    QFETCH(QString, expected);

    QString label, title;
    whenShown<QInputDialog>([&](QInputDialog *dialog) {
        label = dialog->labelText();
        title = dialog->windowTitle();
        if (!typed.isNull())
            dialog->setTextValue(typed);
        accept ? dialog->accept() : dialog->reject();
    });
    // It starts as the opposite of what is expected, so the test fails if the service does not set
    // it.
    bool accepted = !accept;
    QCOMPARE(m_service.inputBox(QStringLiteral("Omschrijving"), QStringLiteral("Nieuw"), QStringLiteral("Standaard"),
                                &accepted),
             expected);
    QCOMPARE(accepted, accept);
    QCOMPARE(label, QStringLiteral("Omschrijving"));
    QCOMPARE(title, QStringLiteral("Nieuw"));
}

void tst_QtPromptService::nameFilters_data()
{
    QTest::addColumn<QList<prompt::FileFilter>>("filters");
    QTest::addColumn<QStringList>("expected");

    // In Qt *.* matches names with a dot in them, so it has to become a plain star. The pattern
    // already in the label is replaced and not repeated.
    QTest::newRow("star dot star lists files without an extension too")
        << QList<prompt::FileFilter>{{"All files (*.*)", "*.*"}} << QStringList{"All files (*)"};
    // Semicolons between the patterns become the spaces that Qt expects.
    QTest::newRow("several patterns")
        << QList<prompt::FileFilter>{{"Documents", "*.doc; *.rtf"}} << QStringList{"Documents (*.doc *.rtf)"};
    QTest::newRow("one file name")
        << QList<prompt::FileFilter>{{"Archivon database", "ArchivonDb.mdb"}, {"All files (*.*)", "*.*"}}
        << QStringList{"Archivon database (ArchivonDb.mdb)", "All files (*)"};
}

void tst_QtPromptService::nameFilters()
{
    QFETCH(QList<prompt::FileFilter>, filters);
    QFETCH(QStringList, expected);
    QCOMPARE(QtPromptService::nameFilters(filters), expected);
}

void tst_QtPromptService::openFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ArchivonDb.mdb"));
    // The dialog accepts existing files only, so the file has to be there. It can be empty, as
    // nothing reads it.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    prompt::FileDialogRequest request;
    request.initialFolder = dir.path();
    request.filters = {{QStringLiteral("Archivon database"), QStringLiteral("ArchivonDb.mdb")},
                       {QStringLiteral("All files (*.*)"), QStringLiteral("*.*")}};
    // The index counts from 1: 2 is the second filter, which the dialog must show as All files
    // (*).
    request.filterIndex = 2;
    request.title = QStringLiteral("Importeer");
    // The flags have to come back in the answer just as they were given.
    request.flags = 0x100C;

    QString selectedFilter, title;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    whenShown<QFileDialog>([&](QFileDialog *dialog) {
        selectedFilter = dialog->selectedNameFilter();
        title = dialog->windowTitle();
        mode = dialog->fileMode();
        dialog->selectFile(path);
        // QFileDialog makes accept protected, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    const std::optional<prompt::FileDialogAnswer> answer = m_service.fileDialog(request);
    QVERIFY(answer);
    QCOMPARE(answer->fileName, path);
    QCOMPARE(answer->flags, 0x100C);
    QCOMPARE(selectedFilter, QStringLiteral("All files (*)"));
    QCOMPARE(title, QStringLiteral("Importeer"));
    QCOMPARE(mode, QFileDialog::ExistingFile);

    // The first timer has stopped by now, so the second dialog needs one of its own. Rejecting it
    // gives no answer at all, rather than one with an empty name.
    whenShown<QFileDialog>([](QFileDialog *dialog) { dialog->reject(); });
    QVERIFY(!m_service.fileDialog(request));
}

void tst_QtPromptService::printDialogOptions_data()
{
    QTest::addColumn<int>("maxPage");
    QTest::addColumn<bool>("allowSelection");
    QTest::addColumn<bool>("expectPageRange");
    QTest::addColumn<bool>("expectSelection");

    // A document of one page leaves no range to choose from, so the dialog must not offer one.
    QTest::newRow("one page: no page range, no selection") << 1 << false << false << false;
    QTest::newRow("several pages with selection") << 5 << true << true << true;
}

void tst_QtPromptService::printDialogOptions()
{
    QFETCH(int, maxPage);
    QFETCH(bool, allowSelection);
    QFETCH(bool, expectPageRange);
    QFETCH(bool, expectSelection);

    prompt::PrintDialogRequest request;
    request.maxPage = maxPage;
    request.allowSelection = allowSelection;
    // Both start as the opposite of the expected values, so the row fails if the dialog never came
    // up.
    bool pageRange = !expectPageRange, selection = !expectSelection;
    whenShown<QPrintDialog>([&](QPrintDialog *dialog) {
        pageRange = dialog->testOption(QAbstractPrintDialog::PrintPageRange);
        selection = dialog->testOption(QAbstractPrintDialog::PrintSelection);
        // Rejecting closes the dialog without printing, and the service then returns no answer.
        dialog->reject();
    });
    QVERIFY(!m_service.printDialog(request));
    QCOMPARE(pageRange, expectPageRange);
    QCOMPARE(selection, expectSelection);
}

ARCHIVON_TEST_WIDGETS_MAIN(tst_QtPromptService)
#include "tst_QtPromptService.moc"
