#include "HostPayload.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

HostPayload::HostPayload(const QString& installTree)
    : installTree_(QDir::cleanPath(installTree)), files_(QFileInfo(installTree_).path())
{
}

bool HostPayload::hasLightRoomItems() const
{
    if (!QDir(lightRoomItems()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot))
        return true;
    QDirIterator it(installTree_, QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext())
        if (isLightRoomPackage(it.next()))
            return true;
    return false;
}
