#pragma once

#include <QString>
#include <QStringList>

// Where removable and extra volumes are mounted. A path below one of these
// prefixes lies on the volume named by its next path element
// ("/media/alice/Card/DCIM" lies on "Card", root "/media/alice/Card"); every
// other path belongs to the start-up volume "/". Prefixes end with "/" and
// compare case-sensitively.
class VolumePaths
{
public:
    // The prefixes in use: "/media/$USER/", "/run/media/$USER/" and "/mnt/"
    // unless setPrefixes replaced them.
    static QStringList prefixes();

    // Replaces the prefixes (a missing trailing "/" is added; empty entries
    // are dropped). An empty list restores the defaults.
    static void setPrefixes(const QStringList& prefixes);

    static QStringList defaultPrefixes();

    // Length of the longest prefix the path begins with, or -1.
    static int prefixLength(const QString& path);

    static bool isVolumePath(const QString& path) { return prefixLength(path) >= 0; }
};

// Whether `path` lies on the volume whose root is `volumeRoot`: below a mount
// prefix, the path must lie in the root folder; elsewhere only the start-up
// volume "/" holds it.
bool isPathOnVolume(const QString& volumeRoot, const QString& path);
