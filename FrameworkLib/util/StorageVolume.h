#pragma once

#include <QList>
#include <QStorageInfo>
#include <QString>

// A mounted volume with its root path and display name in NFC, so that they
// compare equal to paths typed or stored in either normal form.
class StorageVolume
{
public:
    StorageVolume();
    explicit StorageVolume(const QStorageInfo& info);

    QStorageInfo info;
    QString rootPath;
    QString displayName;
};

// One record per entry of QStorageInfo::mountedVolumes(), in that order.
QList<StorageVolume> mountedStorageVolumes();
