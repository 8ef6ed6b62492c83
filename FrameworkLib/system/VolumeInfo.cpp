/*
 * Serves a volume's name, root and state from one of two sources: a valid storage record wins,
 * otherwise the offline name and path stand in. The choice is made anew on each call, so assigning
 * a fresh volume can turn an offline object into a mounted one in place. The read-only answer
 * comes from a static probe, and the caller stores it.
 */
#include "VolumeInfo.h"

#include "VolumePaths.h"
#include "Util.h"

#include <QDir>
#include <QFileInfo>

VolumeInfo::VolumeInfo(const StorageVolume& storage, QObject* parent)
    : QObject(parent)
    , storage_(storage)
{
}

VolumeInfo::VolumeInfo(const QString& offlineName, const QString& offlinePath, QObject* parent)
    : QObject(parent)
    , offlineName_(offlineName)
    , offlinePath_(offlinePath)
{
}

VolumeInfo::VolumeInfo(const QString& offlineName, const QString& offlinePath, bool present, QObject* parent)
    : VolumeInfo(offlineName, offlinePath, parent)
{
    offlinePresent_ = present;
}

VolumeInfo::~VolumeInfo() = default;

// Written by hand because QObject cannot be copied; parent and connections stay as they are.
VolumeInfo& VolumeInfo::operator=(const VolumeInfo& other)
{
    if (this != &other) {
        storage_ = other.storage_;
        offlineName_ = other.offlineName_;
        offlinePath_ = other.offlinePath_;
        offlinePresent_ = other.offlinePresent_;
        // A fresh volume not probed yet keeps the answer already shown.
        if (other.readOnly_)
            readOnly_ = other.readOnly_;
    }
    return *this;
}

QString VolumeInfo::name() const
{
    return hasStorage() ? storage_.displayName : offlineName_;
}

QString VolumeInfo::rootPath() const
{
    return hasStorage() ? storage_.rootPath : offlinePath_;
}

QStringList VolumeInfo::paths() const
{
    return QStringList(rootPath()) + furtherPaths_;
}

void VolumeInfo::addPath(const QString& rootPath)
{
    furtherPaths_ << rootPath;
}

bool VolumeInfo::offlinePathIsPresent() const
{
    // A path outside the volume prefixes counts as absent, even if it exists or was passed in as
    // present.
    if (!VolumePaths::isVolumePath(offlinePath_))
        return false;
    // A stored false also counts as an answer; only an unset value asks the disk, and does so on
    // every call.
    return offlinePresent_ ? *offlinePresent_ : QFileInfo::exists(offlinePath_);
}

bool VolumeInfo::isMounted() const
{
    return hasStorage() || offlinePathIsPresent();
}

bool VolumeInfo::isReady() const
{
    // A valid record may still be not ready, so this can differ from isMounted(); offline, the two
    // agree.
    return hasStorage() ? storage_.info.isReady() : offlinePathIsPresent();
}

bool VolumeInfo::probeReadOnly(const StorageVolume& volume)
{
    // Some file systems report read-only yet accept files; the real attempt
    // decides.
    if (volume.info.isValid() && !volume.info.isReadOnly())
        return false;
    return !isDirectoryWritable(QDir(volume.rootPath));
}

bool VolumeInfo::containsPath(const QString& path) const
{
    if (isPathOnVolume(rootPath(), path))
        return true;
    for (const QString& root : furtherPaths_) {
        if (isPathOnVolume(root, path))
            return true;
    }
    return false;
}
