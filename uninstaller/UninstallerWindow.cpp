/*
 * Drives the removal as a small state machine: the handlers choose the next state, and setState
 * brings the message, the buttons and the poll timer in line with it. From Confirm, beginUninstall
 * collects the install's programs; while one of them runs, the window stays in HostsRunning and
 * polls, otherwise it enters Removing and starts the helper process. helperFinished turns the
 * helper's output into Finished or Failed. setState builds its message from running_, result_ and
 * errorMessage_, so a handler must fill these before it calls setState.
 */
#include "UninstallerWindow.h"

#include "HelperCommand.h"
#include "InstallRecord.h"
#include "PlugInFilesModel.h"
#include "RunningPrograms.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

UninstallerWindow::UninstallerWindow(const QString& prefix, const QString& helper, QWidget* parent)
    : QWidget(parent), prefix_(prefix), helper_(helper), runningCheck_(runningPrograms)
{
    setWindowTitle(tr("Uninstall %1").arg(PlugInFilesModel::productName()));
    message_ = new QLabel(this);
    message_->setWordWrap(true);
    message_->setMinimumWidth(420);
    previous_ = new QPushButton(this);
    next_ = new QPushButton(this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(previous_);
    buttons->addWidget(next_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(message_);
    layout->addStretch();
    layout->addLayout(buttons);
    connect(previous_, &QPushButton::clicked, this, &UninstallerWindow::previous);
    connect(next_, &QPushButton::clicked, this, &UninstallerWindow::next);
    poll_.setInterval(1000);
    connect(&poll_, &QTimer::timeout, this, &UninstallerWindow::checkRunningPrograms);
    connect(&process_, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            &UninstallerWindow::helperFinished);
    // QProcess emits no finished signal for a program that never started, and without this the
    // window would stay in Removing, where it cannot be closed. A crash is followed by finished as
    // well, so passing it on here would handle the same end twice.
    connect(&process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            helperFinished();
    });
    setState(State::Confirm);
}

QString UninstallerWindow::message() const
{
    return message_->text();
}

void UninstallerWindow::setState(State state)
{
    state_ = state;
    const QString product = PlugInFilesModel::productName();
    switch (state) {
    case State::Confirm:
        message_->setText(tr("Remove %1 from %2?").arg(product, prefix_));
        break;
    case State::HostsRunning:
        // Only the first program is named; calling first() on an empty list is not allowed, hence
        // the test.
        message_->setText(running_.isEmpty() ? QString()
                                              : tr("Quit %1 to go on.").arg(QFileInfo(running_.first()).fileName()));
        break;
    case State::Removing: message_->setText(tr("Removing %1 ...").arg(product)); break;
    case State::Finished: {
        QString text = tr("%1 has been removed.").arg(product);
        if (!result_.kept.isEmpty())
            text += QLatin1Char('\n') + tr("Kept:") + QLatin1Char('\n') + result_.kept.join(QLatin1Char('\n'));
        message_->setText(text);
        break;
    }
    case State::Failed: message_->setText(errorMessage_); break;
    }
    const bool confirm = state == State::Confirm;
    previous_->setText(confirm ? tr("Cancel") : tr("Back"));
    previous_->setEnabled(state == State::Confirm || state == State::HostsRunning || state == State::Failed);
    const bool closing = state == State::Finished || state == State::Failed;
    next_->setText(closing ? tr("Close") : tr("Uninstall"));
    next_->setEnabled(confirm || closing);
    // Each way out of HostsRunning, Back included, stops the polling here, so the handlers need
    // not do it.
    if (state != State::HostsRunning)
        poll_.stop();
    // Emitted last, so a listener already finds the new message and buttons.
    emit stateChanged(state);
}

void UninstallerWindow::closeEvent(QCloseEvent* event)
{
    // Closing the last window would end the event loop and destroy process_, and QProcess kills a
    // child that still runs: the removal would stop halfway.
    if (state_ == State::Removing) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void UninstallerWindow::previous()
{
    if (state_ == State::Confirm)
        close();
    else if (state_ == State::HostsRunning || state_ == State::Failed)
        setState(State::Confirm);
}

void UninstallerWindow::next()
{
    if (state_ == State::Confirm)
        beginUninstall();
    else if (state_ == State::Finished || state_ == State::Failed)
        close();
}

void UninstallerWindow::beginUninstall()
{
    const PlugInFilesModel files(prefix_);
    InstallRecord record;
    QString error;
    // Asks the function that also chooses the helper's command in uninstall, so the programs
    // checked fit the kind of removal that follows.
    if (HelperCommand::argumentsFor(prefix_).first() == QLatin1String("RemovePackage")) {
        // The package's programs: the package manager keeps their list.
        for (const char* program : {"lumivane", "amplon3", "lumivane-settings-router"})
            record.add(InstallRecord::Kind::File, prefix_ + QStringLiteral("/bin/") + QLatin1String(program));
    } else if (!InstallRecord::read(files.installerLogPath(), files.checksumListPath(), &record, nullptr, &error)) {
        errorMessage_ = tr("The installer log could not be read: %1").arg(error);
        setState(State::Failed);
        return;
    }
    programs_.clear();
    // The uninstaller runs from the same bin folder. If the record lists it, it would find itself
    // running and wait for its own end.
    const QString own = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    for (const InstallRecord::Entry& entry : record.entries)
        if (entry.path.startsWith(prefix_ + QStringLiteral("/bin/")) && entry.path != own)
            programs_.append(entry.path);
    running_ = runningCheck_(programs_);
    if (!running_.isEmpty()) {
        setState(State::HostsRunning);
        poll_.start();
        return;
    }
    setState(State::Removing);
    // The start waits for the next turn of the event loop, so setState and the listeners of
    // stateChanged are done before the helper runs.
    QTimer::singleShot(0, this, &UninstallerWindow::uninstall);
}

void UninstallerWindow::checkRunningPrograms()
{
    if (state_ != State::HostsRunning)
        return;
    running_ = runningCheck_(programs_);
    if (!running_.isEmpty()) {
        // The state is set again although it is unchanged, because the message must follow the
        // list: with two programs running, the second is named once the first has quit. Listeners
        // therefore get stateChanged at each such poll.
        setState(State::HostsRunning);
        poll_.start();
        return;
    }
    setState(State::Removing);
    QTimer::singleShot(0, this, &UninstallerWindow::uninstall);
}

void UninstallerWindow::uninstall()
{
    // Keeps error output out of the text that helperFinished parses.
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.start(helper_, HelperCommand::argumentsFor(prefix_));
}

void UninstallerWindow::helperFinished()
{
    result_ = HelperResult::parse(process_.readAllStandardOutput());
    if (result_.succeeded()) {
        setState(State::Finished);
        return;
    }
    // A helper that did not start has printed nothing, so that case is tested first. Otherwise the
    // last note is shown, since the helper writes the reason of a failure just before its result
    // line; the bare code is left for output without notes.
    errorMessage_ = process_.error() == QProcess::FailedToStart
                        ? tr("The uninstaller's helper could not be started: %1").arg(process_.errorString())
                        : result_.notes.isEmpty()
                              ? tr("The removal failed (code %1).").arg(result_.code)
                              : tr("The removal failed: %1").arg(result_.notes.last());
    setState(State::Failed);
}
