// The yardstick of the start-up benchmark: an empty main window of the
// same build, shown as soon as the application runs.

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Archivon bench empty window"));
    window.resize(400, 200);
    window.show();
    return app.exec();
}
