/*
 * Brings changes to the shared items in a fixed order: compare with the value held, tell the
 * handlers, write under the write lock of PoolItemsLock, announce the updated item.
 * updateMediaItemProperty() and updateMediaItemProperties() do this for values told apart by id,
 * setMediaFile() for the file record; the copying methods build on them. Moves and deletes emit
 * their phases as signals and work on the item list the receiver fills in, so those signals must
 * be answered before emit returns. Notices go out while this code does not hold the lock; the lock
 * is taken inside the setters alone.
 */
#include "MediaItemsUpdaterPrivate.h"

#include "DoubleVector2.h"
#include "ImageMediaItem.h"
#include "MediaItemPropertyID.h"
#include "OrderedUuid.h"
#include "PoolItemsLock.h"

namespace {

// Origin of the notices of a change made for no handler in particular.
constexpr int kNoHandler = 0;

// A null source gives 0, which is not the updater's own origin, so mediaItemsUpdated() hands such
// a change on to the pool.
int originOf(AbstractMediaItemHandler* source)
{
    return source ? source->originId() : kNoHandler;
}

// The types picked out here are unpacked first because a QVariant in Qt 5 compares a custom type
// by value only if a comparator was registered for it. Without one, two equal sets would count as
// different and each copy of them would raise notices.
bool sameValue(int id, const QVariant& a, const QVariant& b)
{
    switch (id) {
    case MPR_EditHistory:
        return false; // told apart with the item's edit: unchanged() below
    case MPR_VirtualPaths:
        return a.value<VirtualPaths>() == b.value<VirtualPaths>();
    case MPR_Keywords:
    case MPR_Collections:
        return a.value<QSet<VirtualPath>>() == b.value<QSet<VirtualPath>>();
    // value() of an unset variant gives a default vector. Comparing validity as well keeps an
    // unset white point apart from a set one that has those same coordinates.
    case MPR_WhitePoint: {
        const DoubleVector2 x = a.value<DoubleVector2>();
        const DoubleVector2 y = b.value<DoubleVector2>();
        return a.isValid() == b.isValid() && x.x == y.x && x.y == y.y;
    }
    default:
        return a == b;
    }
}

// Whether an image already holds this edit (items answer no property for it).
bool sameEdit(const MediaItemPtr& item, const QVariant& edit)
{
    // For an item that is not an ImageMediaItem the cast gives null and the answer is false, so
    // the value counts as changed.
    auto image = std::dynamic_pointer_cast<ImageMediaItem>(item);
    return image && edit.value<MediaParams>().isIdentical(image->params());
}

// Whether the item holds this value already. A history is the same only as
// a copy of the very history the item holds (another may differ in its
// steps even with an equal edit), and only while the item's edit is still
// that history's: an edit not yet committed makes it differ.
bool unchanged(const MediaItemPtr& item, int id, const QVariant& value)
{
    if (id == MPR_RenderParams)
        return sameEdit(item, value);
    if (id == MPR_EditHistory) {
        auto image = std::dynamic_pointer_cast<ImageMediaItem>(item);
        const MediaParamsHistory history = value.value<MediaParamsHistory>();
        // Both tests are needed. If the history is shared but the item's params have moved on, the
        // second one fails, and changesEdit() then reports the history's edit as a change of its
        // own.
        return image && image->history().sharesDataWith(history) && image->params().isIdentical(history.params());
    }
    return sameValue(id, item->property(id), value);
}

// The edit of a new history when it differs from the item's own.
bool changesEdit(const MediaItemPtr& item, const QVariant& history, MediaParams* edit)
{
    auto image = std::dynamic_pointer_cast<ImageMediaItem>(item);
    if (!image)
        return false;
    *edit = history.value<MediaParamsHistory>().params();
    // The edit is filled in before the comparison, also when the answer is false, and stays
    // untouched for an item that is no image. Callers read it only after true.
    return !edit->isIdentical(image->params());
}

} // namespace

MediaItemsUpdaterPrivate::MediaItemsUpdaterPrivate(QObject* parent)
    : QObject(parent)
{
}

MediaItemsUpdaterPrivate::~MediaItemsUpdaterPrivate()
{
    // Called here while the object is still a complete updater: once a base class destructor runs,
    // virtual calls no longer reach the overrides of this class.
    stopHandling();
}

MediaItemPtr MediaItemsUpdaterPrivate::newItem(const MediaFile& file)
{
    // Ordered ids: a scan's new rows go in at the end of the id-keyed tables.
    return std::make_shared<ImageMediaItem>(file, OrderedUuid::create());
}

void MediaItemsUpdaterPrivate::prepareAddMediaItems(MediaFileList mfs)
{
    MediaList items;
    for (const MediaFile& file : qAsConst(mfs))
        items << newItem(file);
    // An empty file list still emits, with an empty item list.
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

void MediaItemsUpdaterPrivate::prepareRestoreMediaItem(VirtualMediaItem vmi, bool update)
{
    emit doRestoreMediaItem(vmi, update);
}

void MediaItemsUpdaterPrivate::prepareUpdateSidecarFile(MediaFile mf, QDateTime timestamp)
{
    // The signal takes mf by non-const reference, bound to this slot's own copy, so whatever a
    // receiver writes into it is gone on return. A queued connection cannot carry such a
    // reference; receivers have to be connected directly. The same holds for the other do signals
    // with reference parameters.
    emit doUpdateSidecarFile(mf, timestamp);
}

void MediaItemsUpdaterPrivate::prepareUpdateMediaItem(MediaFile dst, VirtualMediaItem src, bool mediaFileChanged)
{
    emit doUpdateMediaItem(dst, src, mediaFileChanged);
}

void MediaItemsUpdaterPrivate::prepareUpdateMediaItemProperty(MediaItemPtr mi, int property)
{
    emit doUpdateMediaItemProperty(mi, MediaItemPropertyID(property));
}

void MediaItemsUpdaterPrivate::prepareCopyMediaItem(MediaFile toMf, MediaFile fromMf)
{
    emit doCopyMediaItem(toMf, fromMf);
}

void MediaItemsUpdaterPrivate::prepareFillMediaItem(VirtualMediaItem vmi)
{
    emit doFillMediaItem(vmi);
}

void MediaItemsUpdaterPrivate::updateItemFrom(const MediaItemPtr& target, const MediaItemPtr& source, bool withFile)
{
    if (!target || !source)
        return;
    copyMetadata(target, source);
    // Without withFile this is the one part of the file record that passes over. It raises no
    // notice, and setMediaFile() does not count it as a change either.
    target->mediaFile().setSidecarLastModified(source->mediaFile().sidecarLastModified());
    if (withFile)
        setMediaFile(target, source->mediaFile());
}

void MediaItemsUpdaterPrivate::copyMetadata(const MediaItemPtr& target, const MediaItemPtr& source)
{
    // Orientation and size change the picture's shape: one notice for both.
    QVector<int> shapeIds;
    QVector<QVariant> shapeValues;
    for (const int id : { int(MPR_OriginalOrientation), int(MPR_UncroppedSize) }) {
        const QVariant value = source->property(id);
        // A value the source lacks is left out, so the target keeps its own. The list further down
        // has no such test and passes unset values on too. With an orientation but no size, one id
        // goes out; with neither, updateMediaItemProperties() returns at its empty list.
        if (value.isValid()) {
            shapeIds << id;
            shapeValues << value;
        }
    }
    // The updater's own changes: the catalog write is the caller's, so they
    // do not come back to the pool as other handlers' changes.
    updateMediaItemProperties(this, target, shapeIds, shapeValues);
    // Each id is handled by itself: if only title and star rating differ, the handlers get two
    // changes, each with its own property notice and updated notice. MPR_RenderParams is not
    // listed, because a differing edit is told together with MPR_EditHistory.
    static const int copied[] = { MPR_Name, MPR_Title, MPR_Description, MPR_CameraMake, MPR_CameraModel,
                                  MPR_LensName, MPR_35mmFocalLength, MPR_FocalLength, MPR_CopyrightString,
                                  MPR_CaptureTime, MPR_CaptureOffset, MPR_WhiteXY, MPR_EditedCaptureTime, MPR_ISO, MPR_FStop,
                                  MPR_ExposureTime, MPR_CameraSerial, MPR_CameraProfileVersion, MPR_VirtualPaths,
                                  MPR_ContactAddress, MPR_ContactEMail, MPR_ContactName, MPR_StarRating,
                                  MPR_ColorLabel, MPR_PickFlag, MPR_EditTime, MPR_FileValidity,
                                  MPR_SidecarValidity, MPR_EditHistory };
    for (const int id : copied)
        updateMediaItemProperty(this, target, id, source->property(id));
}

void MediaItemsUpdaterPrivate::updateItemsFrom(const MediaList& targets, const MediaList& sources, bool withFile)
{
    // Items are paired by index and the longer list's surplus is ignored: with three targets and
    // two sources the third target stays as it is. A pair with a null item is skipped by
    // updateItemFrom().
    for (int i = 0; i < targets.size() && i < sources.size(); ++i)
        updateItemFrom(targets.at(i), sources.at(i), withFile);
}

void MediaItemsUpdaterPrivate::copyItemProperty(const MediaItemPtr& poolItem, const MediaItemPtr& source, int property)
{
    // The change is made in the updater's own name, so mediaItemsUpdated() does not hand the item
    // back to the pool.
    if (poolItem && source)
        updateMediaItemProperty(this, poolItem, property, source->property(property));
}

void MediaItemsUpdaterPrivate::prepareDelFolder(FolderString folder, FolderStringList excluded, int deletedCount,
                                                bool purge)
{
    emit doDelFolder(folder, excluded, deletedCount, purge);
}

void MediaItemsUpdaterPrivate::prepareMoveFolder(FolderString from, FolderString to, int movedCount)
{
    emit doMoveFolder(from, to, movedCount);
}

void MediaItemsUpdaterPrivate::prepareProcessRequest(PoolRequestPrivate request)
{
    emit doProcessRequest(request);
}

void MediaItemsUpdaterPrivate::setItemMediaFile(const MediaItemPtr& item, const MediaFile& file)
{
    // Other threads may be taking copies of this very item.
    QWriteLocker locker(&PoolItemsLock::get());
    // The record, the folder and the file name change under one lock, so a thread reading under
    // that lock never finds the new path beside the old name.
    item->setMediaFile(file);
    if (auto image = std::dynamic_pointer_cast<ImageMediaItem>(item)) {
        image->setFolder(file.path().folder());
        image->setFileName(file.path().fileName());
    }
}

void MediaItemsUpdaterPrivate::setItemsSidecarTime(const MediaList& items, const QDateTime& time)
{
    // One lock spans the whole list, so readers under it see either none or all of the items with
    // the new time. The pointers are not tested: the list must hold no null item.
    QWriteLocker locker(&PoolItemsLock::get());
    for (const MediaItemPtr& item : items)
        item->mediaFile().setSidecarLastModified(time);
}

void MediaItemsUpdaterPrivate::setMediaFile(const MediaItemPtr& item, const MediaFile& file)
{
    if (!item)
        return;
    const MediaFile held = item->mediaFile();
    // Names and folders are told apart as the file system does, by case too.
    QVector<int> changed;
    if (held.path().fileName() != file.path().fileName())
        changed << MPR_FileName;
    if (held.path().folder() != file.path().folder())
        changed << MPR_Path;
    if (held.lastModified() != file.lastModified())
        changed << MPR_FileModificationTime;
    if (held.fileSize() != file.fileSize())
        changed << MPR_FileSize;
    if (held.hash() != file.hash())
        changed << MPR_FileHash;
    // Sent before the write, so a handler can still read the old record from the item while the
    // new one comes as an argument. A file moved to another folder and otherwise the same gives
    // just MPR_Path.
    if (!changed.isEmpty())
        AbstractMediaItemHandler::notifyMediaFileChanged(originId(), item, file, changed);
    // Written even when nothing compared above differs, since other parts of the record, such as
    // the sidecar time, may be new. In that case no one is told.
    setItemMediaFile(item, file);
    if (!changed.isEmpty())
        AbstractMediaItemHandler::notifyItemsUpdated(originId(), { item });
}

void MediaItemsUpdaterPrivate::setMediaFiles(const MediaList& items, const MediaFile& file)
{
    for (const MediaItemPtr& item : items)
        setMediaFile(item, file);
}

void MediaItemsUpdaterPrivate::moveMediaItemsFile(const FilePathString& from, const FilePathString& to)
{
    MediaList items;
    // The receiver fills the list during the emit, which is why it can be tested right after.
    emit doPrepareMediaItemsFilePath(from, to, items);
    if (items.isEmpty())
        return;
    AbstractMediaItemHandler::notifyItemsPropertyChanged(originId(), items, MPR_FilePath, QVariant::fromValue(to));
    // Has to come before the loop: the receiver must see the items while they still carry the old
    // path.
    emit doMediaItemsFilePathAboutToChange(from, to);
    for (const MediaItemPtr& item : qAsConst(items)) {
        // The path is set on a copy and stored through setItemMediaFile(), so the lock is taken
        // and an image's folder and file name follow.
        MediaFile file = item->mediaFile();
        file.setPath(to);
        setItemMediaFile(item, file);
    }
    emit doMediaItemsFilePathChanged(to);
    AbstractMediaItemHandler::notifyItemsUpdated(originId(), items);
}

void MediaItemsUpdaterPrivate::moveMediaItemsFolder(const FolderString& from, const FolderString& to)
{
    MediaList items;
    emit doPrepareMediaItemsPath(from, to, items);
    if (items.isEmpty())
        return;
    AbstractMediaItemHandler::notifyItemsPropertyChanged(originId(), items, MPR_Path, to.toString());
    emit doMediaItemsPathAboutToChange(from, to);
    for (const MediaItemPtr& item : qAsConst(items)) {
        MediaFile file = item->mediaFile();
        // Every listed item gets this same folder; nothing is worked out from the old one.
        file.setFolder(to);
        setItemMediaFile(item, file);
    }
    emit doMediaItemsPathChanged(to);
    AbstractMediaItemHandler::notifyItemsUpdated(originId(), items);
}

void MediaItemsUpdaterPrivate::deleteMediaItemsFile(const FilePathString& filePath)
{
    MediaList items;
    // The items are collected now because the two later signals carry only the path. The list's
    // shared pointers also keep the items alive for the closing notice after the pool has let go
    // of them.
    emit doPrepareDeleteFile(filePath, items);
    if (items.isEmpty())
        return;
    emit doFileAboutToBeDeleted(filePath);
    emit doFileDeleted(filePath);
    notifyOwnBatch(items, ItemsRemoved);
}

void MediaItemsUpdaterPrivate::deleteMediaItemsFolder(const FolderString& folder, const FolderStringList& excluded,
                                                      bool hard)
{
    // Starts as false, so a receiver that leaves the flag alone lets the delete go on. Unlike the
    // delete of a file, the items arrive only with the second phase.
    bool empty = false;
    emit doPrepareDeleteFolder(folder, excluded, hard, empty);
    if (empty)
        return;
    MediaList items;
    emit doFolderAboutToBeDeleted(folder, excluded, hard, items);
    emit doFolderDeleted(folder, hard);
    notifyOwnBatch(items, ItemsRemoved);
}

void MediaItemsUpdaterPrivate::mediaItemsUpdated(int origin, const MediaList& items)
{
    // Without this test, values the updater has just copied into pool items would be collected
    // again as changes to store.
    if (origin == originId())
        return;
    emit doUpdateChangedMediaItems(items);
}

void MediaItemsUpdaterPrivate::mediaItemsRenderParamsUpdated(int origin, const MediaList& items)
{
    mediaItemsUpdated(origin, items);
}

QVariant MediaItemsUpdaterPrivate::setMediaItemProperty(const MediaItemPtr& item, int id, const QVariant& value)
{
    if (!item)
        return QVariant();
    // Other threads may be taking copies of this very item.
    QWriteLocker locker(&PoolItemsLock::get());
    if (id == MPR_RenderParams) {
        auto image = std::dynamic_pointer_cast<ImageMediaItem>(item);
        if (!image)
            return QVariant();
        const QVariant previous = QVariant::fromValue(image->params());
        image->setParams(value.value<MediaParams>());
        // Runs after the new params are in and still under the lock, so no reader under the lock
        // meets new params with a crop cache not yet updated.
        image->updateCropCache(0);
        return previous;
    }
    return item->setProperty(id, value);
}

QVariant MediaItemsUpdaterPrivate::updateMediaItemProperty(AbstractMediaItemHandler* source, const MediaItemPtr& item,
                                                           int id, const QVariant& value)
{
    if (!item)
        return QVariant();
    const QVariant current = item->property(id);
    // An equal value ends here: no notice, no write.
    if (unchanged(item, id, value))
        return current;
    const int origin = originOf(source);
    MediaParams edit;
    // A history with another edit is told as two ids in one notice, history first. A history that
    // differs only in its steps takes the else branch and is told as MPR_EditHistory alone.
    if (id == MPR_EditHistory && changesEdit(item, value, &edit)) {
        AbstractMediaItemHandler::notifyPropertiesChanged(origin, item, { MPR_EditHistory, MPR_RenderParams },
                                                          { value, QVariant::fromValue(edit) });
    } else {
        AbstractMediaItemHandler::notifyPropertyChanged(origin, item, id, value);
    }
    const QVariant previous = setMediaItemProperty(item, id, value);
    AbstractMediaItemHandler::notifyItemsUpdated(origin, { item });
    return previous;
}

void MediaItemsUpdaterPrivate::updateMediaItemProperties(AbstractMediaItemHandler* source, const MediaItemPtr& item,
                                                         const QVector<int>& ids, const QVector<QVariant>& values)
{
    // Ids and values belong together by index; lists of different length make the whole call do
    // nothing.
    if (!item || ids.isEmpty() || ids.size() != values.size())
        return;
    QVector<int> keptIds;
    QVector<QVariant> keptValues;
    // Set once a history has brought its own edit. Take changed values for render params P1,
    // title, and a history whose edit is P2: P1 and the title are kept first, then P1 is removed,
    // leaving title, history, P2. If render params come after such a history, they are skipped
    // instead.
    bool editFromHistory = false;
    for (int i = 0; i < ids.size(); ++i) {
        const int id = ids.at(i);
        if (id == MPR_RenderParams && editFromHistory)
            continue;
        // Compared with what the item held before the batch, as nothing is written in this loop.
        if (unchanged(item, id, values.at(i)))
            continue;
        MediaParams edit;
        if (id == MPR_EditHistory && changesEdit(item, values.at(i), &edit)) {
            // The history's own edit replaces any edit given beside it.
            for (int k = keptIds.size() - 1; k >= 0; --k) {
                // Walking down from the end, a removal shifts only entries already visited. Both
                // lists must lose the same index to stay paired.
                if (keptIds.at(k) == MPR_RenderParams) {
                    keptIds.removeAt(k);
                    keptValues.removeAt(k);
                }
            }
            // The edit stands after its history, and the writes below keep this order.
            keptIds << id << MPR_RenderParams;
            keptValues << values.at(i) << QVariant::fromValue(edit);
            editFromHistory = true;
            continue;
        }
        // A new history whose edit equals the item's own also arrives here; render params given
        // beside it then stay in the list.
        keptIds << id;
        keptValues << values.at(i);
    }
    if (keptIds.isEmpty())
        return;
    const int origin = originOf(source);
    // One notice covers all kept values and precedes the first write, so handlers can still read
    // each old value from the item.
    AbstractMediaItemHandler::notifyPropertiesChanged(origin, item, keptIds, keptValues);
    for (int i = 0; i < keptIds.size(); ++i)
        setMediaItemProperty(item, keptIds.at(i), keptValues.at(i));
    AbstractMediaItemHandler::notifyItemsUpdated(origin, { item });
}
