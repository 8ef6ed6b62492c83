/*
 * Turns the reports of an export run into a progress notification. Render threads call
 * UpdateProgress, which adds their fraction to the count of finished files and emits a queued
 * signal; the receiving slot then creates the notice if needed, moves it, or ends the run at 1.0
 * or after an abort. reset has to come first, since UpdateProgress and advance report nothing
 * while the total is 0. The active flag pairs exportStarted with a single exportFinished, even if
 * the notice is closed in between.
 */
#include "ExportProgress.h"

#include "NativeSettings.h"
#include "NotificationManager.h"
#include "ProgressNotification.h"

#include <QAction>
#include <QSettings>

#include <memory>

namespace {

const char* const kDebugGroup = "Debug";
const char* const kTimeExportsKey = "timeExports";

} // namespace

ExportProgress::ExportProgress(NotificationManager* manager)
    : timeExports_(new QAction(tr("Time Exports"), this))
    , manager_(manager)
{
    timeExports_->setCheckable(true);
    setObjectName(QStringLiteral("ExportProgress"));
    // Queued, so that a value emitted on a render thread reaches the notice only on this object's
    // own thread.
    connect(this, &ExportProgress::SetProgressValueOffThread, this, &ExportProgress::SetProgressValueMainThread,
            Qt::QueuedConnection);
    SetAbortRequested(false);
    QSettings settings;
    settings.beginGroup(QLatin1String(kDebugGroup));
    timeExports_->setChecked(settings.value(QLatin1String(kTimeExportsKey), false).toBool());
}

ExportProgress::~ExportProgress()
{
    // Its begin was announced: so is its end.
    if (active_)
        emit exportFinished();
    NativeSettings settings;
    settings.beginGroup(QLatin1String(kDebugGroup));
    settings.setValue(QLatin1String(kTimeExportsKey), timeExports_->isChecked());
}

QString ExportProgress::elapsedStatus(qint64 t)
{
    // For 65432 ms the minutes are 1, the seconds 65 - 60 = 5 padded to 05, and the rest 432:
    // "1:05.432".
    return tr("Time elapsed: %1:%2.%3")
        .arg(t / 60000)
        .arg(t / 1000 - 60 * (t / 60000), 2, 10, QLatin1Char('0'))
        .arg(t % 1000, 3, 10, QLatin1Char('0'));
}

void ExportProgress::showNotification()
{
    if (notification_ || !manager_)
        return;
    notification_ = manager_->createProgressNotification();
    if (!notification_)
        return;
    connect(notification_, &ProgressNotification::cancelRequested, this, &ExportProgress::on_cancelButton_clicked);
    connect(notification_, &QObject::destroyed, this, &ExportProgress::nullProgress);
    // A notice closed during the export is made again: the export began once.
    if (active_)
        return;
    active_ = true;
    if (timeExports_->isChecked())
        timer_.start();
    emit exportStarted();
}

void ExportProgress::reset(quint64 files)
{
    total_ = files;
    completed_ = 0;
    SetAbortRequested(false);
    // Without this a second run would stay silent until it passed the last value of the first.
    lastReported_ = 0;
    emit SetProgressValueOffThread(0);
}

void ExportProgress::setStatus(const QString& text)
{
    showNotification();
    if (notification_)
        notification_->updateStatusMessage(text);
}

void ExportProgress::showFailure(const QString& text)
{
    showNotification();
    if (notification_) {
        notification_->failed();
        notification_->updateStatusMessage(text);
    }
}

void ExportProgress::UpdateProgress(double fraction)
{
    const quint64 total = total_.load();
    if (total == 0)
        return;
    // The finished files and the share of the one being rendered; of two
    // threads reporting at once only a higher value goes out.
    const double value = (double(completed_.load()) + fraction) / double(total);
    double last = lastReported_.load();
    while (value > last) {
        // When another thread got in first, the failed exchange loads its value into last, and the
        // loop compares again: 0.40 gives up once 0.45 is out.
        if (lastReported_.compare_exchange_weak(last, value)) {
            emit SetProgressValueOffThread(value);
            return;
        }
    }
}

void ExportProgress::advance()
{
    const quint64 total = total_.load();
    if (total == 0)
        return;
    // With 1 of 4 files done this sends 0.5; the last file gives 1.0, which makes the slot end the
    // run.
    const double value = double(completed_.load() + 1) / double(total);
    lastReported_.store(value);
    emit SetProgressValueOffThread(value);
    ++completed_;
    // Sends something only if another thread's advance raised the count meanwhile: two calls that
    // both read 1 of 4 report 0.5, and this then brings 0.75.
    UpdateProgress(0);
}

void ExportProgress::SetProgressValueMainThread(qreal value)
{
    // Values still queued after a cancel end here too, so they cannot bring up a new notice.
    if (value >= 1.0 || AbortRequested()) {
        finish();
        return;
    }
    showNotification();
    if (notification_)
        notification_->updateProgress(value, true);
}

void ExportProgress::on_cancelButton_clicked()
{
    if (AbortRequested())
        return;
    // Set before finish, which reads the flag to choose between the cancelled and the completed
    // state.
    SetAbortRequested(true);
    emit cancelled();
    notifyCancelled();
    finish();
}

void ExportProgress::finish()
{
    // An export whose notice was closed meanwhile still ends.
    if (!active_)
        return;
    if (notification_) {
        if (AbortRequested())
            notification_->updateStatusMessage(tr("Cancelled"));
        if (timeExports_->isChecked())
            notification_->updateStatusMessage(elapsedStatus(timer_.elapsed()));
        if (AbortRequested())
            notification_->cancelled();
        else
            notification_->updateProgress(1.0, !timeExports_->isChecked());
    }
    // Cleared before the signal, so a slot that calls finish again returns at once.
    active_ = false;
    emit exportFinished();
}

bool ExportProgress::callWhenNoticeClosed(std::function<void()> handler)
{
    if (!notification_ || !handler)
        return false;
    // Closing emits close and then deletes the notice: the handler runs once.
    auto pending = std::make_shared<std::function<void()>>(std::move(handler));
    auto once = [pending] {
        // Taken out and cleared before it runs, so a second signal raised by the handler itself
        // finds nothing to call.
        const std::function<void()> run = *pending;
        *pending = nullptr;
        if (run)
            run();
    };
    connect(notification_, &ProgressNotification::close, this, once);
    connect(notification_, &QObject::destroyed, this, once);
    return true;
}

void ExportProgress::nullProgress()
{
    notification_ = nullptr;
}
