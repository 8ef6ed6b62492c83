/*
 * Feeds a one-row strip from two signals: finished tasks go into the log and, while a filter is
 * set, into a running average, and finished reconciler fills are counted and timed for the rate
 * label. A task changes the text at once, whereas a fill only stamps its time and leaves the text
 * to a single-shot timer. Building the banner switches task timing on through a static call, and
 * destroying it switches timing off again.
 */
#include "PerformanceBanner.h"

#include "FileReconcilerThread.h"
#include "Scanner.h"
#include "TaskTracker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

namespace {

// Past this many lines the oldest go first, which bounds the text that is rebuilt for each logged
// task.
constexpr int kLogLines = 1000;

} // namespace

PerformanceBanner::PerformanceBanner(bool reconcilerTiming, QMenu* menu)
    : Banner(QStringLiteral("performanceBanner"))
    , fillRate_(new QLabel(this))
    , taskLog_(new QPlainTextEdit(this))
    , filter_(new QLineEdit(this))
    , average_(new QLabel(this))
    , resetButton_(new QToolButton(this))
    , updateTimer_(new QTimer(this))
{
    setFixedHeight(44);
    started_.start();
    // The default clock reads started_, so that timer has to be running before the first fill is
    // stamped.
    clock_ = [this] { return started_.elapsed(); };
    // The menu may be null, and then there is no button. The button does not take ownership of the
    // menu.
    if (menu) {
        auto* menuButton = new QToolButton(this);
        menuButton->setMenu(menu);
        menuButton->setText(menu->title());
        menuButton->setPopupMode(QToolButton::InstantPopup);
        menuButton->setAutoRaise(true);
        rowLayout()->addWidget(menuButton);
    }
    fillRate_->setObjectName(QStringLiteral("fillRateLabel"));
    rowLayout()->addWidget(fillRate_);
    taskLog_->setObjectName(QStringLiteral("taskLog"));
    taskLog_->setReadOnly(true);
    taskLog_->setFixedHeight(40);
    taskLog_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    rowLayout()->addWidget(taskLog_);
    rowLayout()->addWidget(new QLabel(QStringLiteral("Filter"), this));
    filter_->setObjectName(QStringLiteral("filter"));
    filter_->setFixedWidth(120);
    rowLayout()->addWidget(filter_);
    average_->setObjectName(QStringLiteral("averageLabel"));
    rowLayout()->addWidget(average_);
    resetButton_->setObjectName(QStringLiteral("resetButton"));
    resetButton_->setText(QStringLiteral("reset"));
    resetButton_->hide();
    rowLayout()->addWidget(resetButton_);
    connect(resetButton_, &QToolButton::clicked, this, &PerformanceBanner::reset);
    // textEdited comes from the user's typing, so a changed filter starts a new average instead of
    // mixing tasks that matched the old text.
    connect(filter_, &QLineEdit::textEdited, this, &PerformanceBanner::reset);

    updateTimer_->setSingleShot(true);
    updateTimer_->setInterval(2000);
    connect(updateTimer_, &QTimer::timeout, this, &PerformanceBanner::updateLabel);
    // The queued connection makes the slot run from the banner's own event loop, since it touches
    // members and a timer that belong to this thread.
    if (reconcilerTiming) {
        Scanner scanner;
        // Without a scanning service there is no reconciler: no fill rate.
        if (FileReconcilerThread* reconciler = scanner.reconciler())
            connect(reconciler, &FileReconcilerThread::fillFinished, this, &PerformanceBanner::onFillFinished,
                    Qt::QueuedConnection);
    }
    TaskTracker::setEnabled(true);
    connect(TaskTracker::instance(), &TaskTracker::taskFinished, this, &PerformanceBanner::onTaskFinished);
}

PerformanceBanner::~PerformanceBanner()
{
    TaskTracker::setEnabled(false);
}

QString PerformanceBanner::formatDuration(int milliseconds)
{
    // For example, 83456 ms gives 1 minute, 83 - 60 = 23 seconds and a rest of 456, shown as
    // "1:23.456". Minutes have no upper limit: one hour reads "60:00.000".
    const int minutes = milliseconds / 60000;
    const int seconds = milliseconds / 1000 - 60 * minutes;
    return QStringLiteral("%1:%2.%3")
        .arg(minutes)
        .arg(seconds, 2, 10, QLatin1Char('0'))
        .arg(milliseconds % 1000, 3, 10, QLatin1Char('0'));
}

QString PerformanceBanner::logText() const
{
    return taskLog_->toPlainText();
}

QString PerformanceBanner::averageText() const
{
    return average_->text();
}

QString PerformanceBanner::fillRateText() const
{
    return fillRate_->text();
}

void PerformanceBanner::onTaskFinished(const QString& task, qlonglong elapsed)
{
    const QString filter = filter_->text();
    // With a filter set, a task whose name does not hold it is left out of the log as well as the
    // average. With an empty filter every task is logged and the average is left alone.
    if (!filter.isEmpty()) {
        if (!task.contains(filter, Qt::CaseSensitive))
            return;
        durations_.append(elapsed);
        // Summed as the int the strip has always used; debug figures only.
        int sum = 0;
        for (qint64 duration : qAsConst(durations_))
            sum += int(duration);
        // The list cannot be empty here, as a duration was just appended. For 1000, 2000 and 2001
        // ms the sum 5001 divided by 3 gives "avg: 0:01.667".
        average_->setText(QStringLiteral("avg: %1").arg(formatDuration(sum / durations_.size())));
        resetButton_->show();
    }
    logLines_.append(QStringLiteral("%1: %2").arg(task, formatDuration(int(elapsed))));
    while (logLines_.size() > kLogLines)
        logLines_.removeFirst();
    // Replacing the whole text puts the cursor back at the start, so it is moved to the end to
    // keep the newest line in view.
    taskLog_->setPlainText(logLines_.join(QLatin1Char('\n')));
    taskLog_->moveCursor(QTextCursor::End);
    taskLog_->ensureCursorVisible();
}

void PerformanceBanner::onFillFinished()
{
    ++fillCount_;
    lastFill_ = clock_();
    // The negative start value means no fill has come yet; the first one fixes the beginning of
    // the measured span.
    if (firstFill_ < 0)
        firstFill_ = lastFill_;
    // Starting a running timer would begin its interval again, and a steady stream of fills would
    // then keep putting the label off.
    if (!updateTimer_->isActive())
        updateTimer_->start();
}

void PerformanceBanner::updateLabel()
{
    // One fill, or several with the same time stamp, spans no time and would divide by zero below.
    if (fillCount_ < 1 || lastFill_ == firstFill_)
        return;
    const qint64 elapsed = lastFill_ - firstFill_;
    // For example, 5 fills stamped from 1000 to 3000 ms give 2000 ms elapsed and 5000 / 2000, cut
    // to 2 per second.
    fillRate_->setText(QStringLiteral("filled: %1; elapsed: %2ms (%3/sec)")
                           .arg(fillCount_)
                           .arg(elapsed)
                           .arg(fillCount_ * 1000 / elapsed));
}

// Only the average starts again: the log and the filter text stay, and the button comes back with
// the next matching task.
void PerformanceBanner::reset()
{
    durations_.clear();
    average_->clear();
    resetButton_->hide();
}
