#pragma once

#include "AbstractMediaItemsPoolPrivate.h"
#include "MediaFile.h"
#include "MediaItemsPool.h"
#include "VirtualMediaItem.h"
#include "WaitFor.h"
#include "FilePathString.h"

#include <QDateTime>
#include <QUuid>

// Loads a folder into the pool, adds one JPEG file to it, fills its item as
// the file's reader would (which puts it in the catalog) and waits until the
// facade shows it filled; the folder's items (one), or none when that did
// not happen in time.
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
    if (items.size() != 1)
        return {};
    const MediaItemPtr read = items.first()->deepCopy();
    read->setFilled(true);
    if (!pool.fillMediaItem(VirtualMediaItem({ read })))
        return {};
    waitFor([&] {
        items = facade.folderMediaItems(folder, false);
        return items.size() == 1 && items.first()->isFilled();
    });
    return items.size() == 1 && items.first()->isFilled() ? items : MediaList();
}
