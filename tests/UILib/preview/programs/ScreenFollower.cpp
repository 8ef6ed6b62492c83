// Shows a main widget on the first screen of an X display, moves it onto the
// second and prints what it saw: the number of screens, how often the colour
// profile was refreshed before and after the move, and how often the scene
// was refreshed for the new screen. Started by the preview's tests under a
// private X server with two screens.
#include "MainScene.h"
#include "MainView.h"
#include "MainWidget.h"
#include "RecordingRequestServer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QTextStream>
#include <QThread>
#include <QWindow>

namespace {

bool waitFor(const std::function<bool()>& condition, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const QList<QScreen*> screens = QGuiApplication::screens();
    out << "screens=" << screens.size() << "\n";
    if (screens.size() < 2)
        return 2;
    RecordingRequestServer server;
    MainWidget widget(nullptr, &server);
    int profiles = 0;
    QObject::connect(&widget, &MainWidget::colorProfileChanged, [&profiles] { ++profiles; });
    widget.setGeometry(QRect(screens[0]->geometry().topLeft() + QPoint(50, 50), QSize(400, 300)));
    widget.show();
    if (!waitFor([&] { return widget.windowHandle() && widget.windowHandle()->isExposed() && profiles > 0; }, 5000))
        return 3;
    out << "before=" << profiles << "\n";
    widget.move(screens[1]->geometry().topLeft() + QPoint(50, 50));
    const bool moved = waitFor([&] { return widget.windowHandle()->screen() == screens[1]; }, 5000);
    waitFor([] { return false; }, 300);  // what else would come
    out << "moved=" << (moved ? 1 : 0) << "\n";
    out << "after=" << profiles << "\n";
    out.flush();
    return 0;
}
