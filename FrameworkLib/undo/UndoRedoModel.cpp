/*
 * Gives each followed item a list of whole copies and the index of the one it now matches. Change
 * notices come first: they start missing histories with a copy of the item as it still is, and put
 * items whose change counts as a step into m_pendingItems. The update notice that follows pushes
 * one new copy for each pending item. Undo and redo move the index and write the copy found there
 * back under this model's own origin, which the handlers ignore. All this relies on change notices
 * arriving before the item is altered.
 */
#include "UndoRedoModel.h"

#include "ImageMediaItem.h"
#include "MediaItemPropertyID.h"
#include "MediaItemsUndoable.h"

namespace {

// Among the notices, only those of these two origins start a history.
bool fromTheModels(int origin)
{
    return origin == 2 || origin == 7;
}

} // namespace

UndoRedoModel::UndoRedoModel(QObject* parent)
    : QObject(parent)
{
}

UndoRedoModel::~UndoRedoModel()
{
    // Notices must stop before the hashes and the pending list are destroyed.
    stopHandling();
}

UndoRedoModel::State UndoRedoModel::stateOf(const MediaItemPtr& item)
{
    State state;
    state.item = MediaItem::detachedCopy(item);
    // The receiver fills externalState through the reference during the emit, so it has to be
    // connected directly; without a receiver the value stays 0.
    emit aboutToPush(state.externalState);
    return state;
}

void UndoRedoModel::startHistories(const MediaList& items)
{
    for (const MediaItemPtr& item : items) {
        if (!item || m_histories.contains(item.get()))
            continue;
        History history;
        history.states.append(stateOf(item));
        history.index = 0;
        m_histories.insert(item.get(), history);
        // The stored pointer keeps the item alive, so its address, the key of both hashes, can't
        // be taken by a new item.
        m_keys.insert(item.get(), item);
        emit pushed();
    }
}

void UndoRedoModel::pushStep(const MediaList& items)
{
    for (const MediaItemPtr& item : items) {
        auto found = m_histories.find(item.get());
        if (!item || found == m_histories.end())
            continue;
        History& history = found.value();
        // Drops the states after the index, the ones redo could reach. With 5 states and index 2,
        // three remain and the new copy becomes the fourth.
        history.states.resize(history.index + 1);
        history.states.append(stateOf(item));
        // At a maximum of 100, the 101st state pushes out the oldest one and the index ends at 99
        // again.
        if (history.states.size() > m_maximumStates)
            history.states.remove(0, history.states.size() - m_maximumStates);
        history.index = history.states.size() - 1;
        emit pushed();
    }
}

bool UndoRedoModel::switchesLayer(const MediaItemPtr& item, const QVariant& edit)
{
    const auto image = std::dynamic_pointer_cast<ImageMediaItem>(item);
    // Compares with the layer the item still has, so it must run before the change lands. Items
    // that aren't images give false.
    return image && edit.value<MediaParams>().currentLayerIndex() != image->params().currentLayerIndex();
}

void UndoRedoModel::startFromTheModels(int origin, const MediaList& items)
{
    if (origin != originId() && fromTheModels(origin))
        startHistories(items);
}

void UndoRedoModel::pendFromTheModels(int origin, const MediaList& items)
{
    if (origin == originId() || !fromTheModels(origin))
        return;
    // The new list replaces what was pending, while the single-item handler appends.
    m_pendingItems = items;
    startHistories(m_pendingItems);
}

void UndoRedoModel::newEdits(int origin, const MediaList& items, const QVariant& edit)
{
    if (origin == originId() || !fromTheModels(origin))
        return;
    MediaList switching;
    for (const MediaItemPtr& item : items) {
        if (item && switchesLayer(item, edit))
            switching << item;
    }
    // Without a switch the pending list stays as it was, and this edit adds no step.
    if (!switching.isEmpty())
        m_pendingItems = switching;
    startHistories(items);
}

void UndoRedoModel::mediaItemPropertyChanged(int origin, const MediaItemPtr& item, int property, const QVariant& value)
{
    // Restores carry this model's origin; if they were recorded, an undo would add a step and cut
    // off redo.
    if (origin == originId() || !item)
        return;
    if (property == MPR_RenderParams) {
        // Another current layer is a step of its own; any other new edit
        // becomes one when the history takes it, and only starts a history.
        if (switchesLayer(item, value)) {
            // Pended whatever the origin; pushStep() later skips the item if it has no history.
            m_pendingItems.append(item);
            if (fromTheModels(origin))
                startHistories(m_pendingItems);
        } else if (fromTheModels(origin)) {
            startHistories({ item });
        }
        return;
    }
    if (!MediaItemsUndoable::isRecordedProperty(property))
        return;
    m_pendingItems.append(item);
    if (fromTheModels(origin))
        startHistories(m_pendingItems);
}

// An edit and its history, or several fields, changing together: each
// counts as it would alone.
void UndoRedoModel::mediaItemPropertiesChanged(int origin, const MediaItemPtr& item, const QVector<int>& properties,
                                               const QVector<QVariant>& values)
{
    // An item pended for several properties at once still gets one step, since the update handler
    // removes duplicates.
    for (int i = 0; i < properties.size() && i < values.size(); ++i)
        mediaItemPropertyChanged(origin, item, properties.at(i), values.at(i));
}

void UndoRedoModel::mediaItemRenderParamsChanged(int origin, const MediaItemPtr& item, const MediaParams& params)
{
    mediaItemPropertyChanged(origin, item, MPR_RenderParams, QVariant::fromValue(params));
}

void UndoRedoModel::mediaItemEditValueChanged(int origin, const MediaItemPtr& item, int, const QVariant&)
{
    if (item)
        startFromTheModels(origin, { item });
}

void UndoRedoModel::mediaItemRenderParamChanged(int origin, const MediaItemPtr& item, int, const QVariant&)
{
    if (item)
        startFromTheModels(origin, { item });
}

void UndoRedoModel::mediaItemsPropertyChanged(int origin, const MediaList& items, int property, const QVariant& value)
{
    if (property == MPR_RenderParams)
        newEdits(origin, items, value);
    else if (MediaItemsUndoable::isRecordedProperty(property))
        pendFromTheModels(origin, items);
}

// Every restored property counts here, not only the edit history and the
// paths: a change left out would be undone unseen by the next undo of the
// item, whose step writes its older value back.
void UndoRedoModel::mediaItemsPropertyValuesChanged(int origin, const MediaList& items, int property,
                                                    const QVector<QVariant>&)
{
    if (MediaItemsUndoable::isRecordedProperty(property))
        pendFromTheModels(origin, items);
}

void UndoRedoModel::mediaItemsRenderParamsChanged(int origin, const MediaList& items, const MediaParams& params)
{
    newEdits(origin, items, QVariant::fromValue(params));
}

void UndoRedoModel::mediaItemsEditValueChanged(int origin, const MediaList& items, int number, const QVariant& value)
{
    // Attribute 1 is the current layer: another one is a step of its own.
    if (number == 1 && origin != originId() && fromTheModels(origin)) {
        MediaList switching;
        for (const MediaItemPtr& item : items) {
            const auto image = std::dynamic_pointer_cast<ImageMediaItem>(item);
            const int layer = value.toInt();
            // An index the item doesn't have is no switch: with layer 0 current and value 2, the
            // item is pended only if 2 is a valid index for it.
            if (image && image->params().isValidLayerIndex(layer) && image->params().currentLayerIndex() != layer)
                switching << item;
        }
        if (!switching.isEmpty())
            m_pendingItems = switching;
    }
    startFromTheModels(origin, items);
}

void UndoRedoModel::mediaItemsRenderParamChanged(int origin, const MediaList& items, int, const QVariant&)
{
    startFromTheModels(origin, items);
}

void UndoRedoModel::mediaItemsRenderParamValuesChanged(int origin, const MediaList& items, const QVector<int>&,
                                                       const QVector<QVariant>&)
{
    startFromTheModels(origin, items);
}

void UndoRedoModel::mediaItemUpdated(int origin, const MediaItemPtr& item)
{
    mediaItemsUpdated(origin, { item });
}

// New edits of several items end their change as any update does.
void UndoRedoModel::mediaItemsRenderParamsUpdated(int origin, const MediaList& items)
{
    mediaItemsUpdated(origin, items);
}

// The notice's own list is not used: the notice tells that the change is complete, and
// m_pendingItems says which items get a step.
void UndoRedoModel::mediaItemsUpdated(int origin, const MediaList&)
{
    if (origin == originId() || m_pendingItems.isEmpty())
        return;
    const MediaList pending = uniqueMediaItems(m_pendingItems);
    // Emptied before pushing, so a notice raised by a slot of pushed() can't push the same items
    // twice.
    m_pendingItems.clear();
    pushStep(pending);
}

// Each item moves on its own. With 3 states at index 2, undo goes to 1 and redo back to 2; another
// redo is skipped because 3 is out of range.
bool UndoRedoModel::move(const MediaList& items, int step)
{
    bool moved = false;
    for (const MediaItemPtr& item : items) {
        auto found = m_histories.find(item.get());
        if (!item || found == m_histories.end())
            continue;
        History& history = found.value();
        const int target = history.index + step;
        if (target < 0 || target >= history.states.size())
            continue;
        // The index moves and the state is copied before the signals, so slots see the new
        // position and can't alter what is restored.
        history.index = target;
        const State state = history.states.at(target);
        if (step < 0)
            emit aboutToUndo(state);
        else
            emit aboutToRedo(state);
        // The copy's current layer comes back with it.
        MediaItemsUndoable::restoreItem(this, item, state.item);
        if (step < 0)
            emit undone();
        else
            emit redone();
        moved = true;
    }
    return moved;
}

bool UndoRedoModel::undo(MediaList mis)
{
    return move(mis, -1);
}

bool UndoRedoModel::redo(MediaList mis)
{
    return move(mis, 1);
}
