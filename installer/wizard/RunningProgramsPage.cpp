#include "RunningProgramsPage.h"

#include "SetupWizard.h"

#include <QLabel>
#include <QVBoxLayout>

RunningProgramsPage::RunningProgramsPage(SetupWizard* wizard)
    : SetupStepPage(wizard, tr("Programs to quit"), tr("Running programs"))
{
    text_ = new QLabel(this);
    text_->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    layout->addStretch();
    poll_.setInterval(1000);
    connect(&poll_, &QTimer::timeout, this, &RunningProgramsPage::check);
}

QString RunningProgramsPage::text() const
{
    return text_->text();
}

void RunningProgramsPage::didEnter(int direction)
{
    waited_ = false;
    running_ = setup()->runningPrograms();
    if (running_.isEmpty()) {
        // Nothing to wait for: on to the copy without a click (or back past it).
        if (direction > 0)
            QTimer::singleShot(0, setup(), &SetupWizard::goForward);
        return;
    }
    check();
    poll_.start();
}

void RunningProgramsPage::check()
{
    running_ = setup()->runningPrograms();
    if (running_.isEmpty()) {
        poll_.stop();
        setTitle(tr("Thank you"));
        text_->setText(tr("Nothing is running that the installation would replace. Continue to install %1.")
                           .arg(tr("Lumivane X7")));
    } else {
        waited_ = true;
        setTitle(tr("Programs to quit"));
        text_->setText(tr("Please quit %1 to go on: the installation waits until it has ended.")
                           .arg(running_.first()));
    }
    emit buttonsChanged();
}

void RunningProgramsPage::didProceed(int)
{
    poll_.stop();
}
