#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// The mount relations gathered while a lens profile database is filled: the
// declared compatibilities of each mount, and the mounts each stored lens
// (by its row id) fits.
struct MountLinks
{
    QHash<QString, QStringList> compatibility;
    QHash<int, QStringList> lensMounts;
};
