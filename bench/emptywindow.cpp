// The yardstick of the start-up benchmark: an empty main window of the
// same build, shown as soon as the application runs. Like the main
// program it says on standard error when it first stands painted, with
// the same logging category.

#include <QApplication>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QTimer>

namespace {

Q_LOGGING_CATEGORY(lcPainted, "archivon.startup.painted", QtWarningMsg)

class EmptyWindow final : public QMainWindow {
protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            QTimer::singleShot(0, this, [] { qCInfo(lcPainted) << "main window painted"; });
        }
        return QMainWindow::event(event);
    }

private:
    bool m_painted = false;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    EmptyWindow window;
    window.setWindowTitle(QStringLiteral("Archivon bench empty window"));
    window.resize(400, 200);
    window.show();
    return app.exec();
}
