/*
 * Rescans known folders in turn, the one left longest first. lastVisit_ maps each folder to its
 * time and schedule_ orders the same folders by that time, so the two must change together. Each
 * timer tick submits at most one folder, and finished scans reported by the reconciler push the
 * folders they covered to the back.
 */
#include "ScanningTreadmill.h"

#include "FolderReconcileRequest.h"

#include <limits>

ScanningTreadmill::ScanningTreadmill(QObject* reconciler, Submit submit, QObject* parent, Clock clock)
    : QObject(parent)
    , reconciler_(reconciler)
    , submit_(std::move(submit))
    , clock_(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTimeUtc(); }))
{
    timer_.setParent(this);
    timer_.setSingleShot(false);
    timer_.setInterval(kTickMs);
    connect(&timer_, &QTimer::timeout, this, &ScanningTreadmill::advance);
}

ScanningTreadmill::~ScanningTreadmill()
{
    stop();
}

void ScanningTreadmill::start()
{
    if (running_)
        return;
    qRegisterMetaType<ReconcileRequest>("ReconcileRequest");
    if (reconciler_) {
        // Connected by name, as the reconciler is known here only as a QObject. Queued, so the
        // slot runs on the treadmill's own thread and the maps need no lock.
        reconciledConnection_ = connect(reconciler_.data(), SIGNAL(reconciled(ReconcileRequest)), this,
                                        SLOT(onRequestReconciled(ReconcileRequest)), Qt::QueuedConnection);
    }
    running_ = true;
    timer_.start();
}

void ScanningTreadmill::stop()
{
    if (!running_)
        return;
    // The schedule is kept, so a later start carries on where this left off.
    disconnect(reconciledConnection_);
    running_ = false;
    timer_.stop();
}

QString ScanningTreadmill::statusText() const
{
    return tr("Status: %1 Paths to process: %2")
        .arg(running_ ? QObject::tr("Running") : QObject::tr("Idle"))
        .arg(lastVisit_.size());
}

qint64 ScanningTreadmill::scheduleKey(const QDateTime& time)
{
    // A folder without a visit gets the smallest key and so comes before all visited ones.
    return time.isValid() ? time.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

void ScanningTreadmill::insert(const FolderString& folder, const QDateTime& time)
{
    lastVisit_.insert(folder, time);
    const qint64 key = scheduleKey(time);
    // Before every entry of the same time: the last inserted comes first.
    schedule_.emplace_hint(schedule_.lower_bound(key), key, folder);
}

void ScanningTreadmill::erase(const FolderString& folder)
{
    auto visit = lastVisit_.find(folder);
    if (visit == lastVisit_.end())
        return;
    // Several folders can share a key, so the right one is searched for among them.
    const auto range = schedule_.equal_range(scheduleKey(visit.value()));
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second == folder) {
            schedule_.erase(it);
            break;
        }
    }
    lastVisit_.erase(visit);
}

void ScanningTreadmill::moveTo(const FolderString& folder, const QDateTime& time)
{
    erase(folder);
    insert(folder, time);
}

void ScanningTreadmill::addPath(FolderString path)
{
    if (path.isEmpty() || lastVisit_.contains(path))
        return;
    insert(path, QDateTime());
}

void ScanningTreadmill::removePaths(QStringList paths, QStringList)
{
    for (const QString& path : paths)
        removePath(FolderString(path));
}

void ScanningTreadmill::removePath(FolderString path)
{
    if (path.isEmpty())
        return;
    for (auto it = schedule_.begin(); it != schedule_.end();) {
        if (path.contains(it->second)) {
            lastVisit_.remove(it->second);
            it = schedule_.erase(it);
        } else {
            ++it;
        }
    }
}

void ScanningTreadmill::advance()
{
    if (!running_ || lastVisit_.isEmpty() || !reconciler_ || schedule_.empty())
        return;
    const auto first = schedule_.begin();
    const FolderString folder = first->second;
    const QDateTime last = lastVisit_.value(folder);
    const QDateTime now = clock_();
    // The first entry is the oldest; if it is not due, no other is.
    if (last.isValid() && last.secsTo(now) < kRevisitSeconds)
        return;
    schedule_.erase(first);
    lastVisit_.remove(folder);
    submit_(FolderReconcileRequest(ReconcileRequest::CauseScan, folder.toString()));
    // Counted as visited on submission, so the next tick moves on to another folder without
    // waiting for the scan.
    insert(folder, now);
}

void ScanningTreadmill::onRequestReconciled(ReconcileRequest req)
{
    if (req.target() != ReconcileRequest::TargetFolder || req.cause() != ReconcileRequest::CauseScan)
        return;
    const FolderString folder(req.path());
    if (folder.isEmpty() || !lastVisit_.contains(folder))
        return;
    QDateTime time = clock_();
    moveTo(folder, time);
    const FolderReconcileRequest folderRequest(req);
    if (folderRequest.isNull() || !folderRequest.folderData())
        return;
    int i = 0;
    // Twenty folders share each millisecond: of 45, the first 20 get +1, the next 20 get +2 and
    // the last 5 get +3. Folders not yet known join the treadmill here, since erase ignores them
    // and insert adds them.
    for (const QString& sub : folderRequest.folderData()->scannedFolders) {
        if (i % 20 == 0)
            time = time.addMSecs(1);
        moveTo(FolderString(sub), time);
        ++i;
    }
}
