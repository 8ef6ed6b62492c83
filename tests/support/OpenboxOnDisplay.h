#pragma once

// A window manager (openbox) on a test's X server for as long as the object
// lives: frames with their title bars and buttons, and the manager's own
// keys (Alt+F4 closes), as a desktop has them.
#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <string>

class OpenboxOnDisplay
{
public:
    explicit OpenboxOnDisplay(const std::string& display)
    {
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert("DISPLAY", QString::fromStdString(display));
        process_.setProcessEnvironment(env_);
        process_.start("openbox", {"--sm-disable"});
    }
    ~OpenboxOnDisplay()
    {
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    OpenboxOnDisplay(const OpenboxOnDisplay&) = delete;
    OpenboxOnDisplay& operator=(const OpenboxOnDisplay&) = delete;

    // True once it manages the screen (it names its check window on the
    // root window).
    bool managing()
    {
        if (!process_.waitForStarted(10000))
            return false;
        QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired() && process_.state() == QProcess::Running) {
            QProcess xprop;
            xprop.setProcessEnvironment(env_);
            xprop.start("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"});
            if (xprop.waitForFinished(10000) && xprop.readAllStandardOutput().contains("window id"))
                return true;
            QThread::msleep(100);
        }
        return false;
    }

private:
    QProcessEnvironment env_;
    QProcess process_;
};
