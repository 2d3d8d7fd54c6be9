// A small window of the tests' own that another program reads: its title
// and class are given, and it holds a label, an edit box with a key, a
// password box and a button, which it describes to assistive technology.
//
//   archivon_linkwindow <title> <key> [<controls>]
//
// With a number of controls it holds that many more, labels and edit
// boxes by turns.
// Prints "ready" once the window is shown.

#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <cstdio>

int main(int argc, char *argv[])
{
    // As with a screen reader running: the window describes its controls.
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("LinkTest"));
    const QStringList arguments = QApplication::arguments();
    QWidget window;
    window.setWindowTitle(arguments.value(1, QStringLiteral("Klantenkaart")));
    auto *layout = new QFormLayout(&window);
    auto *key = new QLineEdit(arguments.value(2, QStringLiteral("4711")), &window);
    key->setObjectName(QStringLiteral("txtKey"));
    layout->addRow(QStringLiteral("Klantnummer:"), key);
    auto *secret = new QLineEdit(QStringLiteral("geheim"), &window);
    secret->setEchoMode(QLineEdit::Password);
    layout->addRow(QStringLiteral("Wachtwoord:"), secret);
    layout->addRow(new QPushButton(QStringLiteral("Sluiten"), &window));
    const int more = arguments.value(3).toInt();
    for (int i = 0; i < more; i += 2) {
        auto *value = new QLineEdit(QStringLiteral("Waarde %1").arg(i), &window);
        layout->addRow(QStringLiteral("Veld %1:").arg(i), value);
    }
    window.setGeometry(100, 100, 320, more > 0 ? 700 : 160);
    window.show();
    QTimer::singleShot(200, [] {
        std::printf("ready\n");
        std::fflush(stdout);
    });
    return app.exec();
}
