#pragma once

#include "AbstractMediaItemHandler.h"
#include "MediaFilesPoolPrivate.h"
#include "MediaList.h"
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
    // The target takes the source's catalog data (edit, texts, ratings,
    // label, virtual paths, edit time) and sidecar time, each changed value
    // told to the handlers; withFile also gives it the source's file record.
    static void updateItemFrom(const MediaItemPtr& target, const MediaItemPtr& source, bool withFile);
    static void updateItemsFrom(const MediaList& targets, const MediaList& sources, bool withFile);
    // The pool's item takes the source's value of one property.
    static void copyItemProperty(const MediaItemPtr& poolItem, const MediaItemPtr& source, int property);
    // Writes one value without telling anyone; the previous value.
    static QVariant setMediaItemProperty(const MediaItemPtr& item, int id, const QVariant& value);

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
    void prepareDelFolder(QString folder, QStringList excluded, int deletedCount, bool purge);
    void prepareMoveFolder(QStringList fromFolders, QStringList toFolders, int movedCount);

signals:
    void doAddMediaItems(MediaList mis);
    void doDelMediaItems(MediaFileList mfs);
    void doPurgeMediaItems(MediaFileList mfs);
    void doMoveMediaItems(MediaFileList fromMfs, MediaFileList toMfs);
    void doRestoreMediaItem(VirtualMediaItem vmi, bool update);
    void doUpdateMediaItem(MediaFile dst, VirtualMediaItem src, bool mediaFileChanged);
    void doUpdateSidecarFile(MediaFile mf, QDateTime timestamp);
    void doUpdateMediaItemProperty(MediaItemPtr mi, int property);
    void doCopyMediaItem(MediaFile toMf, MediaFile fromMf);
    void doFillMediaItem(VirtualMediaItem vmi);
    void doDelFolder(QString folder, QStringList excluded, int deletedCount, bool purge);
    void doMoveFolder(QStringList fromFolders, QStringList toFolders, int movedCount);
    void doUpdateChangedMediaItems(MediaList mis);

protected:
    void mediaItemsUpdated(int origin, const MediaList& items) override;
};
