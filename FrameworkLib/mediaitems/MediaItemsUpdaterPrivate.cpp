/*
 * Relays file and folder changes from prepare slots to do signals, passing the arguments on
 * unchanged except for added files, which are first turned into items by newItem.
 */
#include "MediaItemsUpdaterPrivate.h"

#include "ImageMediaItem.h"

MediaItemsUpdaterPrivate::MediaItemsUpdaterPrivate(QObject* parent)
    : QObject(parent)
{
}

MediaItemsUpdaterPrivate::~MediaItemsUpdaterPrivate()
{
    // Done in this destructor because a virtual call made once the base destructors run would no
    // longer reach mediaItemsUpdated here.
    stopHandling();
}

MediaItemPtr MediaItemsUpdaterPrivate::newItem(const MediaFile& file)
{
    auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), file.fileType(), 1, QSize(-1, -1));
    // A new item is its own master, so the id just generated serves as both.
    item->setMasterId(item->id());
    item->setMediaFile(file);
    item->setFolder(file.path().folder());
    item->setFileName(file.path().fileName());
    item->setMediaFileValidity(file.validity());
    item->setSidecarValidity(file.sidecarValidity());
    return item;
}

void MediaItemsUpdaterPrivate::prepareAddMediaItems(MediaFileList mfs)
{
    MediaList items;
    // One item per file in the same order, announced by a single signal; an empty list is
    // announced too. qAsConst keeps the loop from detaching the list.
    for (const MediaFile& file : qAsConst(mfs))
        items << newItem(file);
    emit doAddMediaItems(items);
}

void MediaItemsUpdaterPrivate::prepareDelMediaItems(MediaFileList mfs)
{
    emit doDelMediaItems(mfs);
}

void MediaItemsUpdaterPrivate::preparePurgeMediaItems(MediaFileList mfs)
{
    emit doPurgeMediaItems(mfs);
}

void MediaItemsUpdaterPrivate::prepareMoveMediaItems(MediaFileList fromMfs, MediaFileList toMfs)
{
    emit doMoveMediaItems(fromMfs, toMfs);
}

void MediaItemsUpdaterPrivate::prepareDelFolder(QString folder, QStringList excluded, int deletedCount, bool purge)
{
    emit doDelFolder(folder, excluded, deletedCount, purge);
}

void MediaItemsUpdaterPrivate::prepareMoveFolder(QStringList fromFolders, QStringList toFolders, int movedCount)
{
    emit doMoveFolder(fromFolders, toFolders, movedCount);
}

void MediaItemsUpdaterPrivate::mediaItemsUpdated(int, const MediaList& items)
{
    emit doUpdateChangedMediaItems(items);
}
