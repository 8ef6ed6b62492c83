#pragma once

#include <QApplication>
#include <QStringList>

// The settings router: started by the desktop with the settings file the
// user opened (Exec=... %f), it routes the first ".r1o" argument and quits
// when done; every other argument is passed over with a line on standard
// error. Started with none, it waits 4 s for a file-open event, then quits.
// With --quiet the messages go to standard error and a file of the same name
// is never replaced, unless --replace is given too; such a run needs no
// display. --help prints the usage.
class SettingsRouterApplication : public QApplication
{
    Q_OBJECT

public:
    // Without a display (displayAvailable false) the object runs on Qt's
    // offscreen platform: a quiet run works, one that would ask or tell in
    // a box says so and ends with 2.
    SettingsRouterApplication(int& argc, char** argv, bool displayAvailable = true);

    // 0, or 1 when a file was refused or a copy failed, or 2 for a run that
    // needs a display without one (nothing routed then).
    int status() const { return status_; }

protected:
    bool event(QEvent* e) override;

private:
    void processFirst();
    bool process(const QString& path);

    QString file_;
    bool quiet_ = false;
    bool replace_ = false;
    bool processing_ = false;
    int status_ = 0;
};
