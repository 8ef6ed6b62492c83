#pragma once

#include "AbstractMediaItemsPoolPrivate.h"
#include "MediaFile.h"
#include "MediaItemsPool.h"
#include "WaitFor.h"
#include "FilePathString.h"

#include <QDateTime>
#include <QUuid>

// Loads a folder into the pool, adds one JPEG file to it and waits until the
// facade shows its item; the folder's items (one), or none when that did not
// happen in time.
inline MediaList addCatalogFolderFile(MediaItemsPool& facade, AbstractMediaItemsPoolPrivate& pool,
                                      const QString& folder, const QString& name)
{
    bool more = false;
    facade.folderMediaItems(folder, false, &more);
    if (!waitFor([&] {
            facade.folderMediaItems(folder, false, &more);
            return !more;
        }))
        return {};
    MediaFile file(FilePathString(folder, name));
    file.setFileType(1);
    file.setHash(QUuid::createUuid());
    file.setValidity(0);
    file.setFileSize(1000);
    file.setLastModified(QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC));
    pool.addMediaItems(folder, { file });
    MediaList items;
    waitFor([&] {
        items = facade.folderMediaItems(folder, false);
        return items.size() == 1;
    });
    return items.size() == 1 ? items : MediaList();
}
