#pragma once

// Drags with the real pointer on a private X server (Xvfb, moved by
// xdotool), for tests that run in a process of their own. The display is
// chosen before the application starts: a test program makes one
// XvfbPeerDisplay at static initialisation. The same program started again
// with the peer variable set is the other program of a drag from outside;
// it runs the peer function instead and never returns.
#include "XvfbServer.h"

#include <QApplication>
#include <QByteArray>
#include <QDrag>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QPoint>
#include <QProcess>
#include <QStringList>
#include <QTimer>

#include <cstdlib>
#include <functional>
#include <memory>

class XvfbPeerDisplay
{
public:
    XvfbPeerDisplay(const char* peerVariable, void (*runPeer)(), const std::vector<XvfbServer::Screen>& screens)
    {
        if (qEnvironmentVariableIsSet(peerVariable))
            runPeer();
        if (listingOnly())
            return;
        server = std::make_unique<XvfbServer>(screens);
        if (!server->running())
            return;
        qputenv("DISPLAY", QByteArray::fromStdString(server->display()));
        qputenv("QT_QPA_PLATFORM", "xcb");
    }

    bool running() const { return server && server->running(); }

    // gtest only listing the tests needs no display.
    static bool listingOnly()
    {
        QFile command(QStringLiteral("/proc/self/cmdline"));
        return command.open(QIODevice::ReadOnly) && command.readAll().contains("--gtest_list_tests");
    }

    std::unique_ptr<XvfbServer> server;
};

// xdotool moves the real pointer: pressed at one point, carried to the other
// in small steps, released there. It runs beside the event loop, which the
// drag's own loop takes over meanwhile.
inline void carryPointer(QProcess& pointer, const QPoint& from, const QPoint& to)
{
    QStringList script{QStringLiteral("xdotool mousemove %1 %2").arg(from.x()).arg(from.y()),
                       QStringLiteral("sleep 0.3"), QStringLiteral("xdotool mousedown 1"), QStringLiteral("sleep 0.3")};
    for (int step = 1; step <= 10; ++step) {
        const QPoint at = from + (to - from) * step / 10;
        script << QStringLiteral("xdotool mousemove %1 %2").arg(at.x()).arg(at.y()) << QStringLiteral("sleep 0.05");
    }
    script << QStringLiteral("sleep 0.3") << QStringLiteral("xdotool mouseup 1");
    pointer.start(QStringLiteral("sh"), {QStringLiteral("-c"), script.join(QStringLiteral("; "))});
}

// The other program's window: a frameless square at the screen's corner
// whose press starts a drag of the data the test makes, then quits a little
// later (the target asks for the data after the drop, so the peer stays to
// hand it over). It quits by itself as well when nobody presses it.
class DragPeerSquare : public QLabel
{
public:
    DragPeerSquare(std::function<QMimeData*()> data, Qt::DropActions actions)
        : data_(std::move(data)), actions_(actions)
    {
    }

protected:
    void mousePressEvent(QMouseEvent*) override
    {
        auto* drag = new QDrag(this);
        drag->setMimeData(data_());
        drag->exec(actions_, Qt::CopyAction);
        QTimer::singleShot(3000, qApp, &QApplication::quit);
    }

private:
    std::function<QMimeData*()> data_;
    Qt::DropActions actions_;
};

[[noreturn]] inline void runDragPeer(int side, const std::function<QMimeData*()>& data, Qt::DropActions actions)
{
    static int argc = 1;
    static char name[] = "xvfb-drag-peer";
    static char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    DragPeerSquare square(data, actions);
    square.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    square.setGeometry(0, 0, side, side);
    square.show();
    QTimer::singleShot(15000, &app, &QApplication::quit);
    app.exec();
    std::_Exit(0);
}
