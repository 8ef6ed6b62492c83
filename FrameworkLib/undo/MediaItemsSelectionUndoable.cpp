/*
 * Records the current and selected items with each undo step and hands them out by signal when a
 * step moves. captureUndoState reads the selection model into the current fragment, applyUndoState
 * emits what the committed one holds, and invalidateUndoState takes given items out of a stored
 * fragment. The selection model is only read here: whoever receives undoableStateChanged has to
 * restore the selection.
 */
#include "MediaItemsSelectionUndoable.h"

#include "UndoableInvalidateReason.h"

#include <QItemSelectionModel>

namespace {

using Fragment = MediaItemsSelectionUndoable::MediaItemsSelectionUndoStateFragmentData;

constexpr int kItemRole = 257;
// The item type of an empty current item.
constexpr int kInvalidItemType = 0xffff;

MediaItemPtr emptyItem()
{
    return std::make_shared<MediaItem>(QUuid(), kInvalidItemType);
}

// A null item becomes the empty one, so a fragment filled through here has a currentItem and
// captureUndoState can compare ids without a null check.
MediaItemPtr copyOf(const MediaItemPtr& item)
{
    return item ? MediaItem::detachedCopy(item) : emptyItem();
}

} // namespace

MediaItemsSelectionUndoable::MediaItemsSelectionUndoStateFragmentData::MediaItemsSelectionUndoStateFragmentData()
    : currentItem(emptyItem())
{
}

// The current item is copied anew, while the selection list still points to the same items as the
// other fragment's.
MediaItemsSelectionUndoable::MediaItemsSelectionUndoStateFragmentData::MediaItemsSelectionUndoStateFragmentData(
    const MediaItemsSelectionUndoStateFragmentData& other)
    : UndoStateFragmentData(other)
    , currentItem(copyOf(other.currentItem))
    , selection(other.selection)
{
}

QString MediaItemsSelectionUndoable::MediaItemsSelectionUndoStateFragmentData::debugText() const
{
    return UndoStateFragmentData::debugText()
        + QStringLiteral("[ Current: %1; Selection: %2 ]")
              .arg(currentItem ? currentItem->filePath().toString() : QString())
              .arg(selection.size());
}

UndoStateFragmentData* MediaItemsSelectionUndoable::MediaItemsSelectionUndoStateFragmentData::clone() const
{
    return new MediaItemsSelectionUndoStateFragmentData(*this);
}

MediaItemsSelectionUndoable::MediaItemsSelectionUndoable(QItemSelectionModel* selectionModel)
    : QObject(selectionModel)
    , Undoable(new MediaItemsSelectionUndoStateFragmentData)
    , m_selectionModel(selectionModel)
{
}

void MediaItemsSelectionUndoable::resetUndoState(const MediaItemPtr& current, const MediaList& selection)
{
    Fragment* fragment = writableCommitted<Fragment>();
    fragment->currentItem = copyOf(current);
    fragment->selection = selection;
    m_initialized = true;
}

void MediaItemsSelectionUndoable::captureUndoState()
{
    MediaItemPtr current;
    MediaList selection;
    if (m_selectionModel) {
        current = m_selectionModel->currentIndex().data(kItemRole).value<MediaItemPtr>();
        for (const QModelIndex& index : m_selectionModel->selectedIndexes()) {
            // selectedIndexes gives one index per selected cell, so taking column 0 alone counts
            // each row once: 3 selected rows of 2 columns give 6 indexes and 3 items.
            if (index.column() == 0)
                selection << index.data(kItemRole).value<MediaItemPtr>();
        }
    }
    Fragment* now = writableCurrent<Fragment>();
    now->currentItem = copyOf(current);
    now->selection = selection;
    const Fragment* before = committed<Fragment>();
    if (!before)
        return;
    // A new current item names the step even if the selection changed too; otherwise a different
    // number of selected items does, as from 1 to 3.
    if (before->currentItem->id() != now->currentItem->id())
        now->info = tr("current changed");
    else if (before->selection.size() != now->selection.size())
        now->info = tr("selection changed");
}

void MediaItemsSelectionUndoable::applyUndoState()
{
    const Fragment* state = committed<Fragment>();
    if (state)
        emit undoableStateChanged(state->currentItem, state->selection);
    else
        emit undoableStateChanged(emptyItem(), MediaList());
}

UndoStateFragment MediaItemsSelectionUndoable::invalidateUndoState(const UndoStateFragment& fragment,
                                                                   const UndoableInvalidateReason* reason)
{
    const auto* old = static_cast<const Fragment*>(fragment.constData());
    if (!reason || !old)
        return fragment;
    MediaItemPtr current = old->currentItem;
    MediaList selection = old->selection;
    for (const MediaItemPtr& item : reason->mediaItems) {
        if (!item)
            continue;
        if (current && current->id() == item->id())
            current = emptyItem();
        // Runs from the end, so that removing an entry shifts only those already looked at.
        for (int i = selection.size() - 1; i >= 0; --i) {
            if (selection.at(i) && selection.at(i)->id() == item->id())
                selection.removeAt(i);
        }
    }
    // Pointer and size are enough to tell, as the loop only swaps current for an empty item or
    // removes entries; an untouched fragment is returned as it came.
    if (current == old->currentItem && selection.size() == old->selection.size())
        return fragment;
    auto* reduced = new Fragment;
    reduced->currentItem = current;
    reduced->selection = selection;
    return UndoStateFragment(reduced);
}
