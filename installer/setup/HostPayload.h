#pragma once

#include <QString>

// The installer's items for the hosts' own folders, beside the staged
// install tree ("files/HD"): "files/VUDIVODER" goes into a host image
// editor's application folder, "files/LIGHTROOM" into the photo-library
// host's user folder. Plug-in packages of the photo-library host
// (".lrplugin" folders) lie in the install tree and are installed only for
// that host.
class HostPayload
{
public:
    explicit HostPayload(const QString& installTree);

    QString applicationItems() const { return files_ + QStringLiteral("/VUDIVODER"); }
    QString lightRoomItems() const { return files_ + QStringLiteral("/LIGHTROOM"); }
    // Whether the photo-library host would receive anything: items for its
    // folder, or a plug-in package of its own.
    bool hasLightRoomItems() const;

    static bool isLightRoomPackage(const QString& path) { return path.endsWith(QStringLiteral(".lrplugin")); }

private:
    QString installTree_;
    QString files_;
};
