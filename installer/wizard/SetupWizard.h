#pragma once

#include "HostsModel.h"
#include "InstallStateController.h"

#include <QFutureWatcher>
#include <QList>
#include <QStringList>
#include <QWizard>

#include <functional>
#include <memory>

class QAction;
class InstallFilesController;
class InstallFilesPage;
class LicensePage;
class RegisterPage;
class RunningProgramsPage;
class SetupStepPage;
class StepIndicator;
class TargetPage;

// The installer's window: five pages moved through by the state machine of
// InstallStateController, its own two buttons titled by step, and the column
// of step indicators beside the pages. Questions go through a hook, so tests
// answer them.
class SetupWizard : public QWizard
{
    Q_OBJECT

public:
    // (question, detail, yes text, no text) -> yes?
    using Ask = std::function<bool(const QString&, const QString&, const QString&, const QString&)>;
    using RunningCheck = std::function<QStringList(const QStringList& programs)>;
    // (title, text, the one button's text): shown until the user goes on.
    using Alert = std::function<void(const QString&, const QString&, const QString&)>;

    // The host list is found in the user's host folders, or in `folders`,
    // off the GUI thread (a host's paths file may take retries).
    SetupWizard(const QString& prefix, const QString& payload, QWidget* parent = nullptr);
    SetupWizard(const QString& prefix, const QString& payload, const HostFolders& folders, QWidget* parent = nullptr);

    QString prefix() const { return prefix_; }
    QString payload() const { return payload_; }
    int step() const { return states_.currentState(); }
    SetupStepPage* stepPage(int step) const;
    StepIndicator* indicator(int step) const;
    TargetPage* targetPage() const { return target_; }
    // Whether host discovery is done; until then the host list is empty.
    bool hostsReady() const { return hostsReady_; }
    HostsModel& hosts() { return hosts_; }
    const HostsModel& hosts() const { return hosts_; }
    QAbstractButton* forwardButton() const { return button(QWizard::CustomButton2); }
    QAbstractButton* backwardButton() const { return button(QWizard::CustomButton1); }

    void setAsk(Ask ask) { ask_ = std::move(ask); }
    void setAlert(Alert alert) { alert_ = std::move(alert); }
    void setRunningCheck(RunningCheck check) { runningCheck_ = std::move(check); }
    // Lets tests adjust the install run before it starts.
    void setControllerPreparation(std::function<void(InstallFilesController&)> prepare) { prepare_ = std::move(prepare); }

    // For the pages.
    bool ask(const QString& question, const QString& detail, const QString& yes, const QString& no) const;
    void alert(const QString& title, const QString& text, const QString& button) const;
    // What must quit before the copy, by name: the chosen hosts that run,
    // then this install's programs that run.
    QStringList runningPrograms() const;
    void prepareController(InstallFilesController& controller) const;
    bool configureExternalEditors() const;
    QString customPath() const;
    // What the final page says of each selected host row.
    QStringList hostNotes() const;
    bool successfulInstall() const;
    QString failure() const;
    // What the final page names: steps left out, programs not installed, the failure.
    QStringList notes() const;

    void goForward();
    void goBackward();

    // Whether the host page offers its custom install (the menu's "Allow
    // Custom Install" turns it back on), and whether the custom screen is
    // the one shown.
    bool isCustomInstallAllowed() const { return customInstallAllowed_; }
    void setIsCustomInstallAllowed(bool allowed);
    bool isCustomInstallChosen() const { return customInstallChosen_; }
    void setIsCustomInstallChosen(bool chosen) { customInstallChosen_ = chosen; }
    QAction* customInstallMenuAction() const { return customInstallMenu_; }
    QAction* quitMenuAction() const { return quitMenu_; }
    QAction* aboutMenuAction() const { return aboutMenu_; }

    ~SetupWizard() override;

signals:
    void customInstallAllowedChanged(bool allowed);

protected:
    // The window stays while files are being copied.
    void closeEvent(QCloseEvent* event) override;
    // Return (or Enter) anywhere in the window but on a button of its own
    // presses the forward button; it never reaches a text view.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void stateDidChange(int oldState);
    void showAbout();
    void updateButtons();

    QString prefix_;
    QString payload_;
    HostsModel hosts_;
    bool hostsReady_ = false;
    QFutureWatcher<std::shared_ptr<HostsModel>> discovery_;
    InstallStateController states_;
    LicensePage* license_;
    TargetPage* target_;
    RunningProgramsPage* running_;
    InstallFilesPage* install_;
    RegisterPage* register_;
    QList<SetupStepPage*> pages_;
    QList<StepIndicator*> indicators_;
    Ask ask_;
    Alert alert_;
    RunningCheck runningCheck_;
    std::function<void(InstallFilesController&)> prepare_;
    bool customInstallAllowed_ = true;
    bool customInstallChosen_ = false;
    QAction* customInstallMenu_ = nullptr;
    QAction* quitMenu_ = nullptr;
    QAction* aboutMenu_ = nullptr;
};
