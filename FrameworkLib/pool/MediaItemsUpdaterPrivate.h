#pragma once

#include "AbstractMediaItemHandler.h"
#include "FolderString.h"
#include "MediaFilesPoolPrivate.h"
#include "MediaItemPropertyID.h"
#include "MediaList.h"
#include "PoolRequestPrivate.h"
#include "VirtualMediaItem.h"

#include <QObject>
#include <QStringList>
#include <QVector>

// The second half of the pool's file and folder changes, on the thread that
// started the pool (normally the main thread): each prepare slot, reached by
// a queued signal of the pool, emits the do signal of the same stem, which
// reaches the pool's callback directly; new files become new items here. As
// a change handler (origin 1) it hands the items that other handlers report
// changed to the pool, whose edits it collects for the catalog.
//
// Deletes and moves of a file's or a folder's items run in three phases,
// each a direct do signal the pool answers: prepare (which items are
// concerned; none ends the operation), about to change (the pool takes them
// out) and changed (the pool puts them back at their new place or keeps
// them as deleted). The handlers hear of a move before it is made and of
// the updated items after; of a delete once it is made.
class MediaItemsUpdaterPrivate : public QObject, public MediaItemHandler<1>
{
    Q_OBJECT
public:
    explicit MediaItemsUpdaterPrivate(QObject* parent = nullptr);
    ~MediaItemsUpdaterPrivate() override;

    // A new master item for a media file of the catalog.
    static MediaItemPtr newItem(const MediaFile& file);

    // The way every shared item is changed by id: nothing when the value is
    // the one it has; otherwise the handlers hear of the change while the
    // item still holds the old value, the value is written, and the updated
    // item is announced. A new history whose edit differs is told as the
    // history and the edit together. source is the handler the change is
    // made for (null: every handler hears it). Returns the previous value.
    static QVariant updateMediaItemProperty(AbstractMediaItemHandler* source, const MediaItemPtr& item, int id,
                                            const QVariant& value);
    static void updateMediaItemProperties(AbstractMediaItemHandler* source, const MediaItemPtr& item,
                                          const QVector<int>& ids, const QVector<QVariant>& values);
    // The target takes the source's metadata and sidecar time, each changed
    // value told to the handlers; withFile also gives it the source's file
    // record, its changes told too.
    void updateItemFrom(const MediaItemPtr& target, const MediaItemPtr& source, bool withFile);
    // Shape, texts, camera and capture data, ratings, virtual paths, edit
    // time, validities and the edit history, in that order.
    void copyMetadata(const MediaItemPtr& target, const MediaItemPtr& source);
    void updateItemsFrom(const MediaList& targets, const MediaList& sources, bool withFile);
    // The pool's item takes the source's value of one property.
    void copyItemProperty(const MediaItemPtr& poolItem, const MediaItemPtr& source, int property);
    // Writes one value without telling anyone; the previous value.
    static QVariant setMediaItemProperty(const MediaItemPtr& item, int id, const QVariant& value);
    // The item takes the media file and the folder and file name it names;
    // nobody is told.
    static void setItemMediaFile(const MediaItemPtr& item, const MediaFile& file);
    // Each item's media file takes the sidecar time.
    static void setItemsSidecarTime(const MediaList& items, const QDateTime& time);

    // The item takes the media file; when its name, folder, time, size or
    // content differ from those it had, the handlers hear which of them
    // changed and the item is announced updated.
    void setMediaFile(const MediaItemPtr& item, const MediaFile& file);
    void setMediaFiles(const MediaList& items, const MediaFile& file);

    // The three-phase operations; the pool calls them from its callbacks.
    void moveMediaItemsFile(const FilePathString& from, const FilePathString& to);
    void moveMediaItemsFolder(const FolderString& from, const FolderString& to);
    void deleteMediaItemsFile(const FilePathString& filePath);
    void deleteMediaItemsFolder(const FolderString& folder, const FolderStringList& excluded, bool hard);

public slots:
    void prepareAddMediaItems(MediaFileList mfs);
    void prepareDelMediaItems(MediaFileList mfs);
    void preparePurgeMediaItems(MediaFileList mfs);
    void prepareMoveMediaItems(MediaFileList fromMfs, MediaFileList toMfs);
    void prepareRestoreMediaItem(VirtualMediaItem vmi, bool update);
    void prepareUpdateMediaItem(MediaFile dst, VirtualMediaItem src, bool mediaFileChanged);
    void prepareUpdateSidecarFile(MediaFile mf, QDateTime timestamp);
    void prepareUpdateMediaItemProperty(MediaItemPtr mi, int property);
    void prepareCopyMediaItem(MediaFile toMf, MediaFile fromMf);
    void prepareFillMediaItem(VirtualMediaItem vmi);
    void prepareDelFolder(FolderString folder, FolderStringList excluded, int deletedCount, bool purge);
    void prepareMoveFolder(FolderString from, FolderString to, int movedCount);
    void prepareProcessRequest(PoolRequestPrivate request);

signals:
    void doAddMediaItems(MediaList mis);
    void doDelMediaItems(MediaFileList mfs);
    void doPurgeMediaItems(MediaFileList mfs);
    void doMoveMediaItems(MediaFileList fromMfs, MediaFileList toMfs);
    void doRestoreMediaItem(VirtualMediaItem vmi, bool update);
    void doUpdateMediaItem(MediaFile& dst, VirtualMediaItem src, bool mediaFileChanged);
    void doUpdateSidecarFile(MediaFile& mf, QDateTime timestamp);
    void doUpdateMediaItemProperty(MediaItemPtr& mi, MediaItemPropertyID property);
    void doCopyMediaItem(MediaFile& toMf, MediaFile fromMf);
    void doFillMediaItem(VirtualMediaItem vmi);
    void doDelFolder(FolderString folder, FolderStringList excluded, int deletedCount, bool hard);
    void doMoveFolder(FolderString from, FolderString to, int movedCount);
    void doUpdateChangedMediaItems(MediaList mis);
    void doProcessRequest(PoolRequestPrivate& request);
    // The phases of deletes and moves; the lists and the flag are filled in
    // by the receiver.
    void doPrepareDeleteFile(FilePathString filePath, MediaList& mis);
    void doPrepareDeleteFolder(FolderString path, FolderStringList excluded, bool hard, bool& empty);
    void doPrepareMediaItemsFilePath(FilePathString from, FilePathString to, MediaList& mis);
    void doPrepareMediaItemsPath(FolderString from, FolderString to, MediaList& mis);
    void doFolderAboutToBeDeleted(FolderString path, FolderStringList excluded, bool hard, MediaList& mis);
    void doFileAboutToBeDeleted(FilePathString filePath);
    void doMediaItemsFilePathAboutToChange(FilePathString from, FilePathString to);
    void doMediaItemsPathAboutToChange(FolderString from, FolderString to);
    void doFolderDeleted(FolderString path, bool hard);
    void doFileDeleted(FilePathString filePath);
    void doMediaItemsFilePathChanged(FilePathString filePath);
    void doMediaItemsPathChanged(FolderString path);

protected:
    void mediaItemsUpdated(int origin, const MediaList& items) override;
    // The edits of several items, stored: written like any other update.
    void mediaItemsRenderParamsUpdated(int origin, const MediaList& items) override;
};
