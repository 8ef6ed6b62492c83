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
