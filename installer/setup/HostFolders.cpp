#include "HostFolders.h"

HostFolders HostFolders::forUser(const QString& home)
{
    HostFolders folders;
    folders.preferences = home + QStringLiteral("/Library/Preferences");
    folders.makerSupport = home + QStringLiteral("/Library/Application Support/Adobe");
    folders.applications = QStringLiteral("/Applications");
    folders.sharedPlugIns = QStringLiteral("/Library/Application Support/Adobe/Plug-Ins/CC");
    folders.lightRoomPresets =
        home + QStringLiteral("/Library/Application Support/Adobe/Lightroom/External Editor Presets");
    return folders;
}
