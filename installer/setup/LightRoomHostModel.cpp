#include "LightRoomHostModel.h"

#include <QFileInfo>

LightRoomHostModel::LightRoomHostModel(const QString& hostName, const QString& presetsFolder)
    : InstallerHostModel(true), name_(hostName), installed_(QFileInfo(presetsFolder).isDir())
{
}
