/*
 * Keeps items by id together with the place they came from, and turns a paste into a change of
 * each item's virtual-path set. cut and copy share take, which replaces the earlier content; a
 * paste that goes through empties the clipboard, so its content can be pasted once. Batches that
 * report removed items or copies take those items out again.
 */
#include "MediaItemsClipboardModel.h"

#include "MediaItemPropertyID.h"
#include "VirtualPaths.h"

namespace {

bool isUsableSource(const UniPath& path)
{
    switch (path.kind()) {
    case UniPath::FolderPath:
        return !path.folder().isEmpty();
    case UniPath::VirtualPathKind:
        return !path.virtualPath().isEmpty();
    default:
        return false;
    }
}

} // namespace

MediaItemsClipboardModel::MediaItemsClipboardModel(QObject* parent)
    : QObject(parent)
{
}

MediaItemsClipboardModel::~MediaItemsClipboardModel()
{
    stopHandling();
}

void MediaItemsClipboardModel::clear()
{
    items_.clear();
    source_ = UniPath();
    isCut_ = false;
}

// A refused call leaves the former content in place. Null entries are skipped, and items with the
// same id collapse into one.
bool MediaItemsClipboardModel::take(const UniPath& from, const MediaList& mis, bool cut)
{
    if (!isUsableSource(from) || mis.isEmpty())
        return false;
    items_.clear();
    for (const MediaItemPtr& item : mis) {
        if (item)
            items_.insert(item->id(), item);
    }
    source_ = from;
    // A cut from a folder is kept as a copy, because paste can only take items out of a virtual
    // path.
    isCut_ = cut && from.kind() == UniPath::VirtualPathKind;
    return true;
}

bool MediaItemsClipboardModel::cut(const UniPath& from, const MediaList& mis)
{
    return take(from, mis, true);
}

bool MediaItemsClipboardModel::copy(const UniPath& from, const MediaList& mis)
{
    return take(from, mis, false);
}

bool MediaItemsClipboardModel::paste(const UniPath& into)
{
    if (into.kind() != UniPath::VirtualPathKind || into.virtualPath().isEmpty() || items_.isEmpty())
        return false;
    const VirtualPath destination = into.virtualPath();
    for (const MediaItemPtr& item : qAsConst(items_)) {
        const VirtualPaths current = item->property(MPR_VirtualPaths).value<VirtualPaths>();
        VirtualPathSet set = current.toSet();
        if (isCut_ && source_.kind() == UniPath::VirtualPathKind)
            set.remove(source_.virtualPath());
        // Inserting after the removal keeps an item that is cut and pasted into its own source:
        // {A, B} without A, then with A, is {A, B} again.
        set.insert(destination);
        const VirtualPaths paths(set);
        if (paths == current)
            continue;
        notifyPropertyChanged(originId(), item, MPR_VirtualPaths, QVariant::fromValue(paths));
        item->setProperty(MPR_VirtualPaths, QVariant::fromValue(paths));
        notifyItemsUpdated(originId(), { item });
    }
    clear();
    return true;
}

void MediaItemsClipboardModel::mediaItemsBatch(int, const MediaList& items, int batchKind)
{
    if (batchKind != ItemsRemoved && batchKind != CopiesRemoved)
        return;
    for (const MediaItemPtr& item : items) {
        if (item)
            items_.remove(item->id());
    }
    // When the last item goes, the source and the cut flag must not outlive it.
    if (items_.isEmpty())
        clear();
}
