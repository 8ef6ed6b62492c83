/*
 * Checks the presets folder once, at construction, so a folder made later goes unnoticed.
 */
#include "LightRoomHostModel.h"

#include <QFileInfo>

LightRoomHostModel::LightRoomHostModel(const QString& hostName, const QString& presetsFolder)
    : InstallerHostModel(true), name_(hostName), userFolder_(QFileInfo(presetsFolder).path()),
      installed_(QFileInfo(presetsFolder).isDir())
{
}
