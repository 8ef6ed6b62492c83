/*
 * Keeps a list of mounted drives and turns its differences from a fresh listing into signals. A
 * background listing at construction gives the first list; while it runs computeId_ is not -1, and
 * a mount change arms the helper but compares nothing. After that the notifier leads through
 * mountTableChanged to handleChange, which replaces drives_ once it has compared. Ejections run as
 * background computations of their own, their ids kept in ejects_ until they finish.
 */
#include "DiskArrivalHelper.h"

#include "BackgroundComputation.h"
#include "PlatformHelpers.h"
#include "VolumeEjector.h"
#include "VolumeManager.h"

#include <QMetaType>
#include <QSocketNotifier>
#include <QStorageInfo>
#include <QTimer>

#include <memory>

namespace {

// Entries of `from` that are not in `without`.
QFileInfoList difference(QFileInfoList from, const QFileInfoList& without)
{
    for (const QFileInfo& entry : without)
        from.removeAll(entry);
    return from;
}

} // namespace

DiskArrivalHelper::DiskArrivalHelper(QObject* parent)
    : DiskArrivalHelper(&DiskArrivalHelper::currentDriveList, &VolumeEjector::eject, &isRemovableVolumePath, parent)
{
}

DiskArrivalHelper::DiskArrivalHelper(DriveList drives, Ejector ejector, RemovableTest removable, QObject* parent)
    : QObject(parent)
    , driveList_(std::move(drives))
    , ejector_(std::move(ejector))
    , removable_(std::move(removable))
    , mountTable_(QStringLiteral("/proc/self/mountinfo"))
{
    init();
}

void DiskArrivalHelper::init()
{
    qRegisterMetaType<QFileInfoList>("QFileInfoList");
    if (mountTable_.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        mountTable_.readAll();
        // The kernel flags a changed mount table as an exceptional condition, not as new data to
        // read, so a notifier of type Read would not serve here.
        notifier_ = new QSocketNotifier(mountTable_.handle(), QSocketNotifier::Exception, this);
        connect(notifier_, &QSocketNotifier::activated, this, &DiskArrivalHelper::onMountTableReadable);
    }
    listening_ = true;

    // The job fills a shared list through a copy of the function, so it touches no member of the
    // helper while it runs; drives_ is set only in the finishing callback.
    auto listing = std::make_shared<QFileInfoList>();
    const DriveList driveList = driveList_;
    computeId_ = BackgroundComputation::start(
        QStringLiteral("DiskArrivalHelper"), [listing, driveList](int) { *listing = driveList(); },
        [this, listing](int) {
            // The arming delay counts from the end of the listing, so a slow listing does not use
            // it up.
            drives_ = *listing;
            computeId_ = -1;
            QTimer::singleShot(armDelayMs_, this, [this] { armed_ = true; });
        },
        {}, 0);
}

DiskArrivalHelper::~DiskArrivalHelper()
{
    // The finishing callbacks capture this, so computations still pending are cancelled before the
    // members go.
    if (computeId_ != -1) {
        BackgroundComputation::cancel(computeId_);
        computeId_ = -1;
    }
    for (int id : qAsConst(ejects_))
        BackgroundComputation::cancel(id);
    stopListening();
}

void DiskArrivalHelper::setDelays(int armMs, int retryMs)
{
    armDelayMs_ = armMs;
    retryDelayMs_ = retryMs;
}

QFileInfoList DiskArrivalHelper::currentDriveList()
{
    QFileInfoList drives;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady())
            continue;
        const QFileInfo root(volume.rootPath());
        if (root.isReadable())
            drives << root;
    }
    return drives;
}

void DiskArrivalHelper::stopListening()
{
    // The exchange lets only the first call through; the destructor's call after an earlier stop
    // ends here.
    if (!listening_.exchange(false))
        return;
    if (notifier_)
        notifier_->setEnabled(false);
}

bool DiskArrivalHelper::handleNativeEvent(const QByteArray&, void*, long*)
{
    return false;
}

void DiskArrivalHelper::onMountTableReadable()
{
    // Reading the table again acknowledges the change.
    mountTable_.seek(0);
    mountTable_.readAll();
    mountTableChanged();
}

void DiskArrivalHelper::mountTableChanged()
{
    if (!listening_)
        return;
    armed_ = true;
    // The start-up listing decides what was there before.
    if (computeId_ == -1)
        handleChange(true);
}

void DiskArrivalHelper::handleChange(bool retry)
{
    // Tested again although mountTableChanged has done so, since the delayed second look can come
    // after a stop.
    if (stopped || !listening_)
        return;
    const QFileInfoList now = driveList_();
    // With 2 known drives and 2 now, a second look is scheduled with retry false, so it cannot
    // schedule a third. With 3 now, the one not in drives_ is reported as added at once.
    if (now.size() == drives_.size() && retry) {
        // A volume whose mount is not finished yet shows up on a second look.
        QTimer::singleShot(retryDelayMs_, this, [this] { handleChange(false); });
        return;
    }
    if (now.size() > drives_.size()) {
        const QFileInfoList added = difference(now, drives_);
        if (!added.isEmpty())
            emit DrivesAdded(added);
    } else if (now.size() < drives_.size()) {
        const QFileInfoList removed = difference(drives_, now);
        if (!removed.isEmpty())
            emit DrivesRemoved(removed);
    }
    drives_ = now;
}

void DiskArrivalHelper::ejectPossibleDevices(QStringList paths)
{
    // Ten copied files on one card give one root here, and so one ejection.
    QStringList roots;
    for (const QString& path : qAsConst(paths)) {
        QString name;
        QString root;
        VolumeManager::splitVolumePath(path, name, root);
        if (!root.isEmpty() && !roots.contains(root))
            roots << root;
    }
    for (const QString& root : qAsConst(roots)) {
        if (!removable_(root))
            continue;
        struct Outcome
        {
            bool success = false;
            QString name;
        };
        auto outcome = std::make_shared<Outcome>();
        const Ejector ejector = ejector_;
        // The callback needs the id to take itself out of ejects_, but the id is known only when
        // start returns; the shared int carries it there.
        auto id = std::make_shared<int>(0);
        *id = BackgroundComputation::start(
            QStringLiteral("DiskArrivalHelper eject"),
            [outcome, ejector, root](int) { outcome->success = ejector(root, outcome->name); },
            [this, outcome, id](int) {
                ejects_.remove(*id);
                if (listening_)
                    signalEjectFinished(outcome->success, outcome->name);
            },
            {}, 0);
        ejects_.insert(*id);
    }
}

void DiskArrivalHelper::signalEjectFinished(bool success, QString name)
{
    // An ejection that finishes before the helper is armed goes unreported.
    if (armed_)
        emit EjectFinished(success, name);
}
