#include "SetupWizard.h"

#include "HostPayload.h"
#include "InstallFilesController.h"
#include "InstallFilesPage.h"
#include "LicensePage.h"
#include "RegisterPage.h"
#include "RunningPrograms.h"
#include "RunningProgramsPage.h"
#include "SetupViewModel.h"
#include "StepIndicator.h"
#include "TargetPage.h"
#include "UnknownHostModel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QDir>
#include <QFileInfo>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent>

SetupWizard::SetupWizard(const QString& prefix, const QString& payload, QWidget* parent)
    : SetupWizard(prefix, payload, HostFolders::forUser(QDir::homePath()), parent)
{
}

SetupWizard::SetupWizard(const QString& prefix, const QString& payload, const HostFolders& folders, QWidget* parent)
    : QWizard(parent), prefix_(prefix), payload_(payload), runningCheck_(::runningPrograms)
{
    setWindowTitle(tr("%1 Installer").arg(tr("Lumivane X7")));
    setWizardStyle(QWizard::ClassicStyle);
    setOption(QWizard::NoCancelButton, true);
    setOption(QWizard::HaveCustomButton1, true);
    setOption(QWizard::HaveCustomButton2, true);
    setButtonLayout({QWizard::Stretch, QWizard::CustomButton1, QWizard::CustomButton2});
    connect(this, &QWizard::customButtonClicked, this, [this](int which) {
        if (which == QWizard::CustomButton1)
            goBackward();
        else if (which == QWizard::CustomButton2)
            goForward();
    });

    license_ = new LicensePage(this);
    target_ = new TargetPage(this);
    running_ = new RunningProgramsPage(this);
    install_ = new InstallFilesPage(this);
    register_ = new RegisterPage(this);
    pages_ = {license_, target_, running_, install_, register_};
    auto* column = new QWidget;
    auto* columnLayout = new QVBoxLayout(column);
    // The window's menu, atop the step column (a wizard lays out its own
    // window): the custom install let back on, Quit (Ctrl+Q) and Help >
    // About. A desktop window has no Hide of its own; its window manager
    // minimizes it.
    auto* menus = new QMenuBar(column);
    menus->setObjectName(QStringLiteral("menus"));
    const QString product = tr("Lumivane X7");
    QMenu* installer = menus->addMenu(tr("&Installer"));
    customInstallMenu_ = installer->addAction(tr("Allow Custom Install"));
    customInstallMenu_->setObjectName(QStringLiteral("allowCustom"));
    connect(customInstallMenu_, &QAction::triggered, this, [this] { setIsCustomInstallAllowed(true); });
    installer->addSeparator();
    quitMenu_ = installer->addAction(tr("&Quit %1 Installer").arg(product));
    quitMenu_->setObjectName(QStringLiteral("quit"));
    // QKeySequence::Quit is empty on some platform themes.
    quitMenu_->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_Q));
    // Closing is refused while files are copied (closeEvent).
    connect(quitMenu_, &QAction::triggered, this, &QWidget::close);
    addAction(quitMenu_);
    QMenu* help = menus->addMenu(tr("&Help"));
    aboutMenu_ = help->addAction(tr("&About %1 Installer").arg(product));
    aboutMenu_->setObjectName(QStringLiteral("about"));
    connect(aboutMenu_, &QAction::triggered, this, &SetupWizard::showAbout);
    columnLayout->setMenuBar(menus);
    for (int step = 0; step < pages_.size(); ++step) {
        setPage(step, pages_.at(step));
        connect(pages_.at(step), &SetupStepPage::buttonsChanged, this, &SetupWizard::updateButtons);
        indicators_.append(new StepIndicator(pages_.at(step)->stepName(), column));
        columnLayout->addWidget(indicators_.last());
    }
    columnLayout->addStretch();
    setSideWidget(column);
    setStartId(0);
    resize(720, 460);

    connect(&discovery_, &QFutureWatcher<std::shared_ptr<HostsModel>>::finished, this, [this] {
        hosts_ = std::move(*discovery_.result());
        hostsReady_ = true;
        target_->hostsFound();
        updateButtons();
    });
    discovery_.setFuture(QtConcurrent::run([folders, payload] {
        // The photo-library host is offered only when the payload brings
        // something for it.
        HostFolders offered = folders;
        offered.lightRoomItems = folders.lightRoomItems && HostPayload(payload).hasLightRoomItems();
        return std::make_shared<HostsModel>(offered);
    }));

    connect(&states_, &InstallStateController::stateDidChange, this, &SetupWizard::stateDidChange);
    states_.gotoStartingState();
    // The wizard starts in front of the other programs' windows.
    QTimer::singleShot(0, this, [this] {
        raise();
        activateWindow();
    });
    // The key goes to the focused widget first, which may take it for itself.
    qApp->installEventFilter(this);
}

void SetupWizard::showAbout()
{
    // Window-modal and not waited for: the window stays live under it.
    auto* box = new QMessageBox(QMessageBox::Information, aboutMenu_->text().remove(QLatin1Char('&')),
                                tr("%1 Installer\n\nInstalls %1 and its plug-ins.").arg(tr("Lumivane X7")),
                                QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("aboutBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void SetupWizard::setIsCustomInstallAllowed(bool allowed)
{
    if (allowed == customInstallAllowed_)
        return;
    customInstallAllowed_ = allowed;
    emit customInstallAllowedChanged(allowed);
}

SetupWizard::~SetupWizard()
{
    qApp->removeEventFilter(this);
    discovery_.waitForFinished();
}

bool SetupWizard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return QWizard::eventFilter(watched, event);
    auto* widget = static_cast<QWidget*>(watched);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if ((key != Qt::Key_Return && key != Qt::Key_Enter) || widget->window() != this
        || qobject_cast<QAbstractButton*>(widget))
        return QWizard::eventFilter(watched, event);
    goForward();
    return true;
}

SetupStepPage* SetupWizard::stepPage(int step) const
{
    return step >= 0 && step < pages_.size() ? pages_.at(step) : nullptr;
}

StepIndicator* SetupWizard::indicator(int step) const
{
    return step >= 0 && step < indicators_.size() ? indicators_.at(step) : nullptr;
}

bool SetupWizard::ask(const QString& question, const QString& detail, const QString& yes, const QString& no) const
{
    if (ask_)
        return ask_(question, detail, yes, no);
    QMessageBox box(QMessageBox::Information, windowTitle(), question, QMessageBox::NoButton, nullptr);
    box.setInformativeText(detail);
    QPushButton* agree = box.addButton(yes, QMessageBox::AcceptRole);
    box.addButton(no, QMessageBox::RejectRole);
    box.exec();
    return box.clickedButton() == agree;
}

void SetupWizard::alert(const QString& title, const QString& text, const QString& button) const
{
    if (alert_) {
        alert_(title, text, button);
        return;
    }
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::NoButton, nullptr);
    box.addButton(button, QMessageBox::AcceptRole);
    box.exec();
}

QStringList SetupWizard::runningPrograms() const
{
    QStringList running;
    // A chosen host runs when some process's executable lies in its
    // application folder; the custom folder may be any host editor's.
    QList<const InstallerHostModel*> hosts;
    for (const InstallerHostModel* host : hosts_.selectedHosts()) {
        if (host != target_->customHost()) {
            hosts << host;
            continue;
        }
        for (const InstallerHostModel* found : hosts_.foundHosts())
            if (found->vudivoderVersionFromDisplayName())
                hosts << found;
    }
    for (const InstallerHostModel* host : hosts)
        if (!host->appPath().isEmpty() && !running.contains(host->hostName())
            && !runningProgramsBelow({host->appPath()}).isEmpty())
            running << host->hostName();
    QStringList programs;
    for (const char* name : {"lumivane", "lumivane-settings-router", "amplon3"})
        programs << prefix_ + QStringLiteral("/bin/") + QLatin1String(name);
    for (const QString& program : runningCheck_(programs))
        running << QFileInfo(program).fileName();
    return running;
}

void SetupWizard::prepareController(InstallFilesController& controller) const
{
    QList<InstallFilesController::PlugInFolder> plugIns;
    for (const InstallerHostModel* host : hosts_.selectedHosts()) {
        if (!host->hostIsInstalled())
            continue;
        InstallFilesController::PlugInFolder folders = InstallFilesController::foldersOf(*host);
        if (host == target_->customHost())
            folders.folder = customPath();
        plugIns.append(folders);
    }
    controller.setPlugInFolders(plugIns);
    if (const InstallerHostModel* newest = hosts_.newestVudivoder())
        controller.setHostEditor(newest->appPath(), newest->hostName());
    if (prepare_)
        prepare_(controller);
}

bool SetupWizard::configureExternalEditors() const
{
    return target_->configureExternalEditors();
}

QString SetupWizard::customPath() const
{
    return target_->customPath();
}

QStringList SetupWizard::hostNotes() const
{
    QStringList notes;
    for (const InstallerHostModel* host : hosts_.selectedHosts())
        if (host->hostIsInstalled() && (host != target_->customHost() || !customPath().isEmpty()))
            notes << HostsModel::installNote(*host);
    return notes;
}

bool SetupWizard::successfulInstall() const
{
    return install_->successfulInstall();
}

QString SetupWizard::failure() const
{
    return install_->failure();
}

QStringList SetupWizard::notes() const
{
    QStringList notes;
    for (const QString& message : install_->messages())
        if (!message.startsWith(QLatin1String("Installing ")) && !message.startsWith(QLatin1String("installed into ")))
            notes << message;
    return notes;
}

void SetupWizard::goForward()
{
    SetupStepPage* page = stepPage(step());
    if (!page || !page->enableForward())
        return;
    states_.advance([page](int direction) { return page->canProceed(direction); });
}

void SetupWizard::goBackward()
{
    SetupStepPage* page = stepPage(step());
    if (!page || !page->enableBackward())
        return;
    if (page->overrideBackButton())
        return;
    states_.retreat([page](int direction) { return page->canProceed(direction); });
}

void SetupWizard::stateDidChange(int oldState)
{
    const int now = step();
    if (now == -1 || now == 5) {
        close();
        return;
    }
    if (SetupStepPage* old = stepPage(oldState))
        old->didProceed(now - oldState);
    if (StepIndicator* old = indicator(oldState))
        old->setCurrentStep(false);
    indicator(now)->setCurrentStep(true);
    // QWizard keeps the pages visited; back walks that history.
    if (currentId() == -1 || now > currentId()) {
        while (currentId() != now && currentId() < now) {
            const int before = currentId();
            if (before == -1)
                restart();
            else
                next();
            if (currentId() == before)
                break;
        }
    } else {
        while (currentId() > now)
            back();
    }
    stepPage(now)->didEnter(now - oldState);
    updateButtons();
}

void SetupWizard::closeEvent(QCloseEvent* event)
{
    if (step() == 3 && !install_->enableForward()) {
        event->ignore();
        return;
    }
    QWizard::closeEvent(event);
}

void SetupWizard::updateButtons()
{
    const int now = step();
    SetupStepPage* page = stepPage(now);
    if (!page)
        return;
    setButtonText(QWizard::CustomButton2, SetupViewModel::goForwardText(now));
    setButtonText(QWizard::CustomButton1, SetupViewModel::goBackwardsText(now));
    forwardButton()->setEnabled(page->enableForward());
    backwardButton()->setEnabled(page->enableBackward());
}
