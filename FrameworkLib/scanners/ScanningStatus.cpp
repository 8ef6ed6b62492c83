/*
 * Keeps the virgin scan flag from two inputs: the status bits of the catalog switch it on, and a
 * single-shot timer, pushed back by each batch of new virtual paths, switches it off.
 */
#include "ScanningStatus.h"

#include "DBManager.h"
#include "DBStatus.h"
#include "VirtualPathsPool.h"

namespace {

constexpr int kInitialQuietMs = 6000;
// Ready, with the extra database created in this run.
constexpr int kVirginBits = DBStatus::Initialized | DBStatus::ExtraCreated;

} // namespace

ScanningStatus::ScanningStatus(QObject* parent)
    : ScanningStatus(qobject_cast<DBStatus*>(DBManager::status()), parent)
{
}

ScanningStatus::ScanningStatus(DBStatus* status, QObject* parent)
    : QObject(parent)
    , status_(status)
    , pathsPool_(new VirtualPathsPool(this))
{
    quietTimer_.setParent(this);
    quietTimer_.setSingleShot(true);
    quietTimer_.setInterval(kInitialQuietMs);
    connect(&quietTimer_, &QTimer::timeout, this, &ScanningStatus::onVPSPopulatingTimeout);
    connect(pathsPool_, &VirtualPathsPool::virtualPathsAdded, this, &ScanningStatus::onVirtualPathsAdded);
    if (status_) {
        connect(status_.data(), &DBStatus::statusChanged, this, &ScanningStatus::updateDBStatus);
        // The status may have become ready before the connection was made, so it is read once by
        // hand.
        updateDBStatus();
    }
}

void ScanningStatus::setVirginScan(bool value)
{
    // The catalog's status keeps its bits, and gains others later: an
    // ended phase stays ended.
    if (value == virginScan_ || (value && ended_))
        return;
    virginScan_ = value;
    emit virginScanChanged(value);
    if (virginScan_ && !quietTimer_.isActive())
        quietTimer_.start();
}

void ScanningStatus::updateDBStatus()
{
    // Both bits must be set; one alone gives false.
    if (status_)
        setVirginScan((status_->status() & kVirginBits) == kVirginBits);
}

void ScanningStatus::onVirtualPathsAdded(QUuid, VirtualPathList)
{
    // Only a running countdown is restarted: paths that arrive outside the phase do not start one.
    if (quietTimer_.isActive())
        quietTimer_.start();
}

void ScanningStatus::onVPSPopulatingTimeout()
{
    // The status bits may have cleared the flag meanwhile; the phase then does not count as ended.
    if (!virginScan_)
        return;
    // Set before the signal goes out, so a listener that causes a status update cannot switch the
    // flag on again.
    ended_ = true;
    setVirginScan(false);
}

void ScanningStatus::setTimeout(int seconds)
{
    quietTimer_.setInterval(seconds * 1000);
}
