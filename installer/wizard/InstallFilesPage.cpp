#include "InstallFilesPage.h"

#include "InstallFilesController.h"
#include "SetupWizard.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <memory>

InstallFilesPage::InstallFilesPage(SetupWizard* wizard)
    : SetupStepPage(wizard, tr("Installing Lumivane Software's programs"), tr("Installation"))
{
    text_ = new QLabel(tr("The files are copied into place."), this);
    text_->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    layout->addStretch();
    // Reported from the copy's thread, shown on this one.
    connect(this, &InstallFilesPage::progress, text_, &QLabel::setText, Qt::QueuedConnection);
    connect(&watcher_, &QFutureWatcher<int>::finished, this, &InstallFilesPage::finished);
}

void InstallFilesPage::didEnter(int direction)
{
    if (direction <= 0)
        return;
    inProgress_ = true;
    successful_ = false;
    messages_.clear();
    emit buttonsChanged();
    auto controller = std::make_shared<InstallFilesController>(setup()->payload(), setup()->prefix());
    controller->setConfigureExternalEditors(setup()->configureExternalEditors());
    setup()->prepareController(*controller);
    controller->setReporter([this](const QString& text) { emit progress(text); });
    // The copy waits on its thread while the user reads of the item.
    controller->setItemAlert([this](const QString& destination, const QString& why) {
        QMetaObject::invokeMethod(
            this,
            [this, destination, why] {
                setup()->alert(tr("A file could not be installed"),
                               tr("%1\n\ncould not be installed: %2. The installation goes on with the next file.")
                                   .arg(destination, why),
                               tr("Go On"));
            },
            Qt::BlockingQueuedConnection);
    });
    // pkexec or the helper cannot be run: the items that need the rights
    // are left out, and the user is told before the run goes on.
    controller->setRightsAlert([this](const QString& title, const QString& text) {
        QMetaObject::invokeMethod(
            this, [this, title, text] { setup()->alert(title, text, tr("Go On")); }, Qt::BlockingQueuedConnection);
    });
    // A prefix this user may not write is installed into with
    // administrator rights, through the privileged helper.
    if (!InstallFilesController::userMayWrite(setup()->prefix()))
        controller->setSystemWide(setup()->payload() + QStringLiteral("/lib/lumivane/InstallerHelper"));
    const QStringList hostNotes = setup()->hostNotes();
    watcher_.setFuture(QtConcurrent::run([this, controller, hostNotes] {
        const int outcome = controller->install();
        messages_ = controller->messages() + hostNotes;
        failure_ = controller->failure();
        return outcome;
    }));
}

void InstallFilesPage::finished()
{
    inProgress_ = false;
    successful_ = watcher_.result() == InstallFilesController::Installed;
    text_->setText(tr("Done."));
    emit buttonsChanged();
    QTimer::singleShot(0, setup(), &SetupWizard::goForward);
}

void InstallFilesPage::didProceed(int direction)
{
    if (direction < 0)
        successful_ = false;
}
