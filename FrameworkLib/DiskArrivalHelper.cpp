/*
 * Turns changes of the kernel's mount table into signals that name the added and removed roots. A
 * notifier on the open table triggers a comparison with the remembered list, and a single delayed
 * comparison follows when the first finds no difference.
 */
#include "DiskArrivalHelper.h"

#include <QSocketNotifier>
#include <QStorageInfo>

namespace {

const int kRetryDelayMs = 5000;

QFileInfoList toInfoList(const QStringList& roots)
{
    QFileInfoList list;
    for (const QString& root : roots)
        list << QFileInfo(root);
    return list;
}

} // namespace

DiskArrivalHelper::DiskArrivalHelper(QObject* parent)
    : QObject(parent)
    , mountTable_(QStringLiteral("/proc/self/mountinfo"))
    , roots_(mountedRoots())
{
    retryTimer_.setSingleShot(true);
    retryTimer_.setInterval(kRetryDelayMs);
    connect(&retryTimer_, &QTimer::timeout, this, &DiskArrivalHelper::checkDrives);

    if (mountTable_.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        mountTable_.readAll();
        // The kernel reports a changed mount table as an exceptional condition on the descriptor,
        // not as new data to read.
        notifier_ = new QSocketNotifier(mountTable_.handle(), QSocketNotifier::Exception, this);
        connect(notifier_, &QSocketNotifier::activated, this, &DiskArrivalHelper::onMountTableChanged);
    }
}

DiskArrivalHelper::~DiskArrivalHelper()
{
    // Deleted by hand because the file member closes its descriptor before the QObject base would
    // delete its children.
    delete notifier_;
    notifier_ = nullptr;
}

QStringList DiskArrivalHelper::mountedRoots()
{
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        roots << volume.rootPath();
    return roots;
}

void DiskArrivalHelper::onMountTableChanged()
{
    // Reading the table again acknowledges the change.
    mountTable_.seek(0);
    mountTable_.readAll();
    // The timer is single-shot and the result of its check is ignored, so an unsuccessful retry
    // does not start another.
    if (!checkDrives())
        retryTimer_.start();
}

bool DiskArrivalHelper::checkDrives()
{
    const QStringList now = mountedRoots();
    QStringList added;
    QStringList removed;
    for (const QString& root : now) {
        if (!roots_.contains(root))
            added << root;
    }
    for (const QString& root : roots_) {
        if (!now.contains(root))
            removed << root;
    }
    // Replaced before the signals go out, so a slot that calls checkDrives again does not see the
    // same change twice.
    roots_ = now;
    if (!added.isEmpty())
        emit DrivesAdded(toInfoList(added));
    if (!removed.isEmpty())
        emit DrivesRemoved(toInfoList(removed));
    return !added.isEmpty() || !removed.isEmpty();
}
