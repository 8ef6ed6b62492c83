#pragma once

#include "HelperResult.h"

#include <QProcess>
#include <QStringList>
#include <QTimer>
#include <QWidget>

class QLabel;
class QPushButton;

// The uninstaller's one window: a message and two buttons, through five
// states. The removal runs in the helper process, so the window stays live
// while it works; running programs of the install are found by their
// executables and polled once a second while the window waits for them.
class UninstallerWindow : public QWidget
{
    Q_OBJECT

public:
    enum class State { Confirm, HostsRunning, Removing, Finished, Failed };

    // `prefix` is the install's (the uninstaller's own, <prefix>/bin/..);
    // `helper` the helper program.
    UninstallerWindow(const QString& prefix, const QString& helper, QWidget* parent = nullptr);

    State state() const { return state_; }
    QString message() const;
    QPushButton* previousButton() const { return previous_; }
    QPushButton* nextButton() const { return next_; }
    const HelperResult& result() const { return result_; }

    // Programs of the install that run now (their paths); settable for tests.
    using RunningCheck = std::function<QStringList(const QStringList& programs)>;
    void setRunningCheck(RunningCheck check) { runningCheck_ = std::move(check); }

signals:
    void stateChanged(State state);

protected:
    // The window stays while the helper removes.
    void closeEvent(QCloseEvent* event) override;

private:
    void setState(State state);
    void previous();
    void next();
    void beginUninstall();
    void checkRunningPrograms();
    void uninstall();
    void helperFinished();

    QString prefix_;
    QString helper_;
    State state_ = State::Confirm;
    QLabel* message_;
    QPushButton* previous_;
    QPushButton* next_;
    QStringList programs_;
    QStringList running_;
    QString errorMessage_;
    QTimer poll_;
    QProcess process_;
    HelperResult result_;
    RunningCheck runningCheck_;
};
