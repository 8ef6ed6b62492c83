#pragma once

#include "StorageVolume.h"

#include <QObject>
#include <QStorageInfo>
#include <QString>
#include <QStringList>

#include <optional>

// One storage volume of the folder panel: either mounted (its storage record
// is valid) or remembered while unmounted (an offline volume, known by the
// name and root path taken from a stored folder path). Further mounts that
// carry the same display name are shown as this one.
class VolumeInfo : public QObject
{
    Q_OBJECT

public:
    explicit VolumeInfo(const StorageVolume& storage, QObject* parent = nullptr);
    VolumeInfo(const QString& offlineName, const QString& offlinePath, QObject* parent = nullptr);
    // An offline volume whose mount point was probed already: it is not
    // asked again, so that no check of it waits on the disk.
    VolumeInfo(const QString& offlineName, const QString& offlinePath, bool present, QObject* parent = nullptr);
    ~VolumeInfo() override;

    // Takes the other volume's storage and offline fields; the further paths
    // stay, since they belong to the shown object.
    VolumeInfo& operator=(const VolumeInfo& other);

    QString name() const;
    QString rootPath() const;
    // The root path, then every further path.
    QStringList paths() const;
    QStringList furtherPaths() const { return furtherPaths_; }
    void addPath(const QString& rootPath);

    QStorageInfo storageInfo() const { return storage_.info; }
    const StorageVolume& storage() const { return storage_; }
    bool hasStorage() const { return storage_.info.isValid(); }

    bool isMounted() const;
    bool isReady() const;
    // The answer the last volume probe kept; a volume not probed yet counts
    // as writable, and a copy onto it reports its own failure. No disk work.
    bool isReadOnly() const { return readOnly_.value_or(false); }
    bool isReadOnlyProbed() const { return readOnly_.has_value(); }
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
    // The disk work behind the answer, for the probe's thread: tries a write
    // on a mounted volume that reports read-only, or on an offline volume's
    // path (invalid storage record, `rootPath` set).
    static bool probeReadOnly(const StorageVolume& volume);
    bool containsPath(const QString& path) const;

private:
    bool offlinePathIsPresent() const;

    StorageVolume storage_;
    QString offlineName_;
    QString offlinePath_;
    QStringList furtherPaths_;
    std::optional<bool> offlinePresent_;
    std::optional<bool> readOnly_;
};
