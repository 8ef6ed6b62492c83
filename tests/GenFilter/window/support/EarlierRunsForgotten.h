#pragma once

#include "ProductFolders.h"
#include "SharedSettings.h"
#include "VirtualPathsPoolPrivate.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QString>

// What earlier windows of the same test program stored for the next run:
// tests that expect a first run forget it before their window is made. A
// window saves its bookmarks and preview layout as it goes, so forgetting
// them in a tear-down is too early.
inline void forgetStoredBookmarks()
{
    QSettings().remove(QStringLiteral("FolderView"));
    QSettings().remove(QStringLiteral("VolumeManager"));
}

inline void forgetStoredPreviewLayout()
{
    SharedSettings().remove(QStringLiteral("MainWidget/layout"));
}

// The zoom each preview scene keeps for the next run when it goes: a later
// window would open its preview at the zoom an earlier one left.
inline void forgetStoredPreviewZoom()
{
    QSettings settings;
    for (const QString& group : settings.childGroups())
        if (group.startsWith(QLatin1String("MainScene-")))
            settings.remove(group);
}

// The collections and keywords earlier windows made: the process's store of
// them (a window in the same process rightly sees them) and the file a
// window keeps its collections in.
inline void forgetCollectionsAndKeywords()
{
    VirtualPathsPoolPrivate::reset();
    QFile::remove(QDir(userProductFolder()).filePath(QStringLiteral("CollectionManager.json")));
}
