/*
 * Records item changes as copies taken before and after them, and writes those copies back into
 * the live items when a step moves. A before-change notice puts the items' copies into the
 * committed fragment and notes in the pending members what is changing; the update notice that
 * follows puts fresh copies into the current fragment, names the step from the pending change and
 * clears it. Virtual copies are recorded apart, in tables of what to create and delete.
 * applyUndoState works from the committed fragment through restoreItem and the pool. The
 * before-change notice has to come while the item still holds its old values.
 */
#include "MediaItemsUndoable.h"

#include "EditParameterKeys.h"
#include "ImageMediaItem.h"
#include "LogToConsole.h"
#include "MediaItemPropertyID.h"
#include "MediaItemsPool.h"
#include "MediaItemsUpdaterPrivate.h"
#include "MediaParamsHistory.h"
#include "UndoableInvalidateReason.h"
#include "VirtualPaths.h"

#include <QDateTime>
#include <QSet>

namespace {

using Fragment = MediaItemsUndoable::MediaItemsUndoStateFragmentData;

// The properties a step writes back, one update each, in this order.
const int kSingleRestores[] = { MPR_CopyrightString, MPR_ContactName,  MPR_ContactAddress, MPR_ContactEMail,
                                MPR_ColorLabel,      MPR_PickFlag,     MPR_StarRating,     MPR_EditHistory,
                                MPR_VirtualPaths };

} // namespace

// The properties in the switch are those that kSingleRestores lacks: restoreItem writes
// orientation, uncropped size and capture time in updates of their own, and keywords and
// collections come back with the virtual paths.
bool MediaItemsUndoable::isRecordedProperty(int property)
{
    switch (property) {
    case MPR_Orientation:
    case MPR_UncroppedSize:
    case MPR_EditedCaptureTime:
    case MPR_Keywords:
    case MPR_Collections:
        return true;
    default:
        for (int restored : kSingleRestores) {
            if (restored == property)
                return true;
        }
        return false;
    }
}

namespace {

// The recording handlers ask this first, directly or through the handler they forward to; a notice
// of another origin changes neither the fragments nor the pending change.
bool fromTheModels(int origin)
{
    return origin == 2 || origin == 7;
}

// Whether the live item holds the copy's value already, as the item updates
// tell it: a history is the same only as the very history the item holds
// while the item's edit is still that history's.
bool holdsValue(const MediaItemPtr& live, const MediaItemPtr& copy, int property)
{
    const QVariant value = copy->property(property);
    switch (property) {
    case MPR_EditHistory: {
        const auto image = std::dynamic_pointer_cast<ImageMediaItem>(live);
        const MediaParamsHistory history = value.value<MediaParamsHistory>();
        return image && image->history().sharesDataWith(history) && image->params().isIdentical(history.params());
    }
    case MPR_VirtualPaths:
        // Unpacked so that the comparison of VirtualPaths itself decides, not that of QVariant.
        return live->property(property).value<VirtualPaths>() == value.value<VirtualPaths>();
    default:
        return live->property(property) == value;
    }
}

} // namespace

MediaItemsUndoable::MediaItemsUndoStateFragmentData::MediaItemsUndoStateFragmentData(
    const QHash<QUuid, MediaItemPtr>& itemCopies, const QHash<QUuid, MediaItemPtr>& items, int layerToShow)
    : itemCopies(itemCopies)
    , items(items)
    , layerToShow(layerToShow)
{
}

MediaItemsUndoable::MediaItemsUndoStateFragmentData::MediaItemsUndoStateFragmentData(
    const MediaItemsUndoStateFragmentData& other)
    : UndoStateFragmentData(other)
    // A copy is never written once taken (a new copy replaces it), so the
    // copies are shared: each step would otherwise copy every item the
    // session ever recorded.
    , itemCopies(other.itemCopies)
    , items(other.items)
    , layerToShow(other.layerToShow)
    , virtualCopiesToCreate(other.virtualCopiesToCreate)
    , virtualCopiesToDelete(other.virtualCopiesToDelete)
{
}

QString MediaItemsUndoable::MediaItemsUndoStateFragmentData::debugText() const
{
    // One line per copy, below the base text.
    QString text = UndoStateFragmentData::debugText();
    for (const MediaItemPtr& copy : itemCopies)
        text += QStringLiteral("\n\r") + (copy ? copy->colorLabel() : QString());
    return text;
}

UndoStateFragmentData* MediaItemsUndoable::MediaItemsUndoStateFragmentData::clone() const
{
    return new MediaItemsUndoStateFragmentData(*this);
}

// The virtual-copy tables are orders that belong to one step, and kept on they would ask for the
// same creation or deletion again. The item copies, the live items and the layer are state and
// stay.
void MediaItemsUndoable::MediaItemsUndoStateFragmentData::clear()
{
    virtualCopiesToCreate.clear();
    virtualCopiesToDelete.clear();
}

// The live items are not counted, as takeCopies adds them under the same ids as the copies. With 3
// item copies, 1 virtual copy to create and none to delete the weight is 4.
int MediaItemsUndoable::MediaItemsUndoStateFragmentData::weight() const
{
    return itemCopies.size() + virtualCopiesToCreate.size() + virtualCopiesToDelete.size();
}

MediaItemsUndoable::MediaItemsUndoable(QObject* parent)
    : QObject(parent)
    , Undoable(new MediaItemsUndoStateFragmentData)
    , m_pool(new MediaItemsPool(QStringLiteral("MediaItemsUndoablePool"), 0, this))
    , m_pendingProperty(MPR_FileName)
{
}

MediaItemsUndoable::~MediaItemsUndoable()
{
    // Called here, while the members and this class's overrides are still in place; in a base
    // destructor both would be gone.
    stopHandling();
}

void MediaItemsUndoable::resetPending()
{
    m_pendingItems.clear();
    // The file name stands for no pending property: with layer -1, describe gives an empty text
    // for it, so an update that no before-change notice announced leaves the step's name alone.
    m_pendingProperty = MPR_FileName;
    m_pendingLayer = -1;
}

// Before-change notices copy into the committed fragment with firstWins, updates into the current
// one without. If an item rated 2 is announced twice in a step, going to 3 and then to 5, the
// committed copy keeps 2 while the current copy ends at 5.
void MediaItemsUndoable::takeCopies(bool intoCommitted, const MediaList& items, bool firstWins)
{
    Fragment* fragment = intoCommitted ? writableCommitted<Fragment>() : writableCurrent<Fragment>();
    if (!fragment)
        return;
    for (const MediaItemPtr& item : items) {
        if (!item || item->isNull())
            continue;
        if (firstWins && fragment->itemCopies.contains(item->id()))
            continue;
        // The live item goes in under the same id as its copy, because applyUndoState looks it up
        // by the copy's key to know where to write.
        fragment->items.insert(item->id(), item);
        fragment->itemCopies.insert(item->id(), MediaItem::detachedCopy(item));
        // Set along with a copy, so a fragment whose items were all skipped keeps the layer it
        // had.
        fragment->layerToShow = m_currentLayer;
    }
}

void MediaItemsUndoable::mediaItemPropertyChanged(int origin, const MediaItemPtr& item, int property,
                                                  const QVariant& value)
{
    if (!fromTheModels(origin) || !item)
        return;
    if (property == MPR_RenderParams) {
        // A new edit that shows another layer is the models' current-layer
        // change; any other new edit becomes a step with its history.
        const int layer = switchedLayer(item, value);
        // The item is no image or the layer stays the same, so this notice leaves no copy and any
        // earlier pending change stands.
        if (layer < 0)
            return;
        takeCopies(true, { item }, true);
        m_pendingItems = { item };
        // File name together with a layer of 0 or more is how describe recognizes a current-layer
        // change.
        m_pendingProperty = MPR_FileName;
        m_pendingLayer = layer;
        return;
    }
    if (!isRecordedProperty(property))
        return;
    // Taken before the property is written, so this copy holds the old value that undo needs; the
    // new value is not stored from the notice but read from the item by the later update.
    takeCopies(true, { item }, true);
    m_pendingItems = { item };
    m_pendingProperty = property;
    m_pendingLayer = -1;
}

// Several properties in one notice: one with the edit history (an edit, an
// orientation) is known by its first property; others count as each of
// their properties would alone.
void MediaItemsUndoable::mediaItemPropertiesChanged(int origin, const MediaItemPtr& item, const QVector<int>& properties,
                                                    const QVector<QVariant>& values)
{
    // Properties and values belong together by position, so lists of different length are ignored
    // as a whole.
    if (!fromTheModels(origin) || !item || properties.isEmpty() || properties.size() != values.size())
        return;
    if (!properties.contains(MPR_EditHistory)) {
        // Each recorded property replaces the pending one, so the last names the step: a star
        // rating followed by a color label gives "label change". The item is copied just once, as
        // the first copy wins.
        for (int i = 0; i < properties.size(); ++i)
            mediaItemPropertyChanged(origin, item, properties.at(i), values.at(i));
        return;
    }
    // Orientation followed by the edit history, for example, pends the orientation and the step
    // reads "orientation changed".
    takeCopies(true, { item }, true);
    m_pendingItems = { item };
    // Known by its first property: the cropped size first names a crop, a
    // new edit history first is told by its history's panel name.
    m_pendingProperty = properties.first();
    m_pendingLayer = -1;
}

// A second call before the update replaces the pending change, and so the step's name, but not the
// copies already taken. Null items are passed over by takeCopies, which is why the callers for
// single items need not check.
void MediaItemsUndoable::pend(const MediaList& items, int property, int layer)
{
    takeCopies(true, items, true);
    m_pendingItems = items;
    m_pendingProperty = property;
    m_pendingLayer = layer;
}

// The new value goes unused, since mediaItemsUpdated copies the items once they hold it.
void MediaItemsUndoable::mediaItemsPropertyChanged(int origin, const MediaList& items, int property, const QVariant&)
{
    if (fromTheModels(origin) && isRecordedProperty(property))
        pend(items, property, -1);
}

void MediaItemsUndoable::mediaItemsPropertyValuesChanged(int origin, const MediaList& items, int property,
                                                         const QVector<QVariant>&)
{
    if (fromTheModels(origin) && isRecordedProperty(property))
        pend(items, property, -1);
}

// Attribute 1 is the current layer: a step of its own, named so, for one
// item or several. Any other attribute concerns the edit.
void MediaItemsUndoable::mediaItemEditValueChanged(int origin, const MediaItemPtr& item, int number,
                                                   const QVariant& value)
{
    mediaItemsEditValueChanged(origin, { item }, number, value);
}

void MediaItemsUndoable::mediaItemsEditValueChanged(int origin, const MediaList& items, int number,
                                                    const QVariant& value)
{
    if (!fromTheModels(origin))
        return;
    // For attribute 1 the value is the layer index: 2 pends layer 2 and gives "current layer
    // change". Other numbers take their name from the history.
    if (number == 1)
        pend(items, MPR_FileName, value.toInt());
    else
        pend(items, MPR_EditHistory, -1);
}

// The edit notices: the step is the edit's, named by its history.
void MediaItemsUndoable::mediaItemRenderParamsChanged(int origin, const MediaItemPtr& item, const MediaParams&)
{
    if (fromTheModels(origin))
        pend({ item }, MPR_EditHistory, -1);
}

void MediaItemsUndoable::mediaItemRenderParamChanged(int origin, const MediaItemPtr& item, int, const QVariant&)
{
    if (fromTheModels(origin))
        pend({ item }, MPR_EditHistory, -1);
}

void MediaItemsUndoable::mediaItemsRenderParamsChanged(int origin, const MediaList& items, const MediaParams&)
{
    if (fromTheModels(origin))
        pend(items, MPR_EditHistory, -1);
}

void MediaItemsUndoable::mediaItemsRenderParamChanged(int origin, const MediaList& items, int, const QVariant&)
{
    if (fromTheModels(origin))
        pend(items, MPR_EditHistory, -1);
}

void MediaItemsUndoable::mediaItemsRenderParamValuesChanged(int origin, const MediaList& items, const QVector<int>&,
                                                            const QVector<QVariant>&)
{
    if (fromTheModels(origin))
        pend(items, MPR_EditHistory, -1);
}

// The update notices all end in mediaItemsUpdated. A null item is stopped here, as passing it on
// would clear the pending change without a copy of the result.
void MediaItemsUndoable::mediaItemUpdated(int origin, const MediaItemPtr& item)
{
    if (item)
        mediaItemsUpdated(origin, { item });
}

void MediaItemsUndoable::mediaItemRenderParamsUpdated(int origin, const MediaItemPtr& item)
{
    if (item)
        mediaItemsUpdated(origin, { item });
}

void MediaItemsUndoable::mediaItemsRenderParamsUpdated(int origin, const MediaList& items)
{
    mediaItemsUpdated(origin, items);
}

// Has to be called before the item takes the edit, as it compares with the layer the item shows
// now. With layer 0 shown, an edit on layer 2 gives 2 and an edit on layer 0 gives -1; an item
// that is no image also gives -1.
int MediaItemsUndoable::switchedLayer(const MediaItemPtr& item, const QVariant& edit)
{
    const auto image = std::dynamic_pointer_cast<ImageMediaItem>(item);
    if (!image)
        return -1;
    const int layer = edit.value<MediaParams>().currentLayerIndex();
    return layer != image->params().currentLayerIndex() ? layer : -1;
}

void MediaItemsUndoable::mediaItemsUpdated(int origin, const MediaList& items)
{
    if (!fromTheModels(origin))
        return;
    // The newest copy replaces an earlier one, so that redo returns to the last result of the
    // step.
    takeCopies(false, items, false);
    // Described only now, because the name of an edit is read from the history the updated item
    // holds.
    const QString description = describe(m_pendingProperty, m_pendingLayer, items);
    if (!description.isEmpty())
        writableCurrent<Fragment>()->info = description;
    // Without this, a later update that nothing announced would be named after this change.
    resetPending();
}

// Each state gets what has to be done to arrive at it. For a copy V just created, the state before
// lists V to delete, so undo removes it, and the state after lists V to create, so redo brings it
// back; for a deleted copy the two are the other way round.
void MediaItemsUndoable::mediaItemsBatch(int origin, const MediaList& items, int batchKind)
{
    if (!fromTheModels(origin) || (batchKind != CopiesAdded && batchKind != CopiesRemoved))
        return;
    Fragment* before = writableCommitted<Fragment>();
    Fragment* after = writableCurrent<Fragment>();
    for (const MediaItemPtr& item : items) {
        if (!item)
            continue;
        if (batchKind == CopiesAdded) {
            before->virtualCopiesToDelete.insert(item->id(), item);
            after->virtualCopiesToCreate.insert(item->id(), item);
        } else {
            before->virtualCopiesToCreate.insert(item->id(), item);
            after->virtualCopiesToDelete.insert(item->id(), item);
        }
    }
    after->info = batchKind == CopiesAdded ? tr("Create Virtual Copy") : tr("Delete Virtual Copy");
}

QString MediaItemsUndoable::describe(int property, int layer, const MediaList& updated)
{
    switch (property) {
    // The layer tells a current-layer change, which pends the file name, from no pending change at
    // all, which has layer -1.
    case MPR_FileName:
        return layer != -1 ? tr("current layer change") : QString();
    case MPR_Dimensions:
        return tr("cropping");
    case MPR_EditHistory: {
        // The first item names the step for all of them, so an empty list or a null first item
        // gives no name.
        if (updated.isEmpty() || !updated.first())
            return QString();
        const QString text = updated.first()->property(MPR_EditHistory).value<MediaParamsHistory>().description();
        // Keeps what stands before the first semicolon, so "Contrast; 20" gives "Contrast".
        // Without a semicolon indexOf gives -1, and left(-1) returns the whole text.
        return text.left(text.indexOf(QLatin1Char(';')));
    }
    case MPR_Keywords:
        return tr("image keywords change");
    case MPR_Collections:
        return tr("image collections change");
    case MPR_Name:
        return tr("name change");
    case MPR_Title:
        return tr("title change");
    case MPR_Description:
        return tr("description change");
    case MPR_Orientation:
        return tr("orientation changed");
    case MPR_StarRating:
        return tr("rating change");
    case MPR_ColorLabel:
        return tr("label change");
    case MPR_PickFlag:
        return tr("pick change");
    case MPR_CopyrightString:
        return tr("copyright change");
    case MPR_ContactName:
        return tr("contact name change");
    case MPR_ContactAddress:
        return tr("contact address change");
    case MPR_ContactEMail:
        return tr("contact email change");
    // Recorded properties without a text here, such as the uncropped size, end up here too;
    // mediaItemsUpdated then keeps the info the fragment has.
    default:
        return QString();
    }
}

void MediaItemsUndoable::undoStateCommitted()
{
    writableCurrent<Fragment>()->reset();
}

bool MediaItemsUndoable::restoreItem(AbstractMediaItemHandler* sender, const MediaItemPtr& live,
                                     const MediaItemPtr& copy)
{
    // Decides whether anything is written at all, so it has to name each property written below.
    // One added to kSingleRestores but not here would not be restored when it is the only
    // difference.
    static const int kRestored[] = { MPR_Orientation,    MPR_UncroppedSize, MPR_EditHistory,      MPR_CopyrightString,
                                     MPR_ContactName,    MPR_ContactAddress, MPR_ContactEMail,    MPR_ColorLabel,
                                     MPR_PickFlag,       MPR_StarRating,     MPR_VirtualPaths,    MPR_EditedCaptureTime };
    const auto image = std::dynamic_pointer_cast<ImageMediaItem>(live);
    const auto saved = std::dynamic_pointer_cast<ImageMediaItem>(copy);
    // The current layer is part of the edit and not of the list above, so it is compared on its
    // own; otherwise a step that only switched layers would look like no change.
    bool changes = image && saved && image->params().currentLayerIndex() != saved->params().currentLayerIndex();
    for (int property : kRestored)
        changes = changes || !holdsValue(live, copy, property);
    if (!changes)
        return false;
    MediaItemsUpdaterPrivate::updateMediaItemProperties(
        sender, live, { MPR_Orientation, MPR_UncroppedSize, MPR_EditHistory },
        { copy->property(MPR_Orientation), copy->property(MPR_UncroppedSize), copy->property(MPR_EditHistory) });
    for (int property : kSingleRestores)
        MediaItemsUpdaterPrivate::updateMediaItemProperty(sender, live, property, copy->property(property));
    MediaItemsUpdaterPrivate::updateMediaItemProperty(sender, live, MPR_EditedCaptureTime,
                                                      copy->property(MPR_EditedCaptureTime));
    // The history holds no current layer: a step that made another layer
    // current keeps it in its copy's edit.
    if (image && saved) {
        // Comes after the history has been written, so that the live edit is checked as it stands
        // then. An index that is not valid in it is not set.
        const int layer = saved->params().currentLayerIndex();
        if (image->params().currentLayerIndex() != layer && image->params().isValidLayerIndex(layer)) {
            // Changes a copy of the live edit and sends it as an update, so that the layer too
            // reaches the item through the updater and not behind its back.
            MediaParams edit = image->params();
            edit.setCurrentLayer(layer);
            MediaItemsUpdaterPrivate::updateMediaItemProperty(sender, live, MPR_RenderParams,
                                                              QVariant::fromValue(edit));
        }
    }
    // An item the step changes owes its sidecar the change until written,
    // also across a crash; one it leaves as it is owes nothing.
    MediaItemsUpdaterPrivate::updateMediaItemProperty(sender, live, MPR_EditTime, QDateTime::currentDateTimeUtc());
    return true;
}

void MediaItemsUndoable::applyUndoState()
{
    const Fragment* state = committed<Fragment>();
    // A state with no copies and no virtual-copy orders ends here, before either signal, so
    // receivers get both signals or none.
    if (!state
        || (state->itemCopies.isEmpty() && state->virtualCopiesToCreate.isEmpty()
            && state->virtualCopiesToDelete.isEmpty()))
        return;
    // Sent before the first write, so that receivers learn the layer while the items still hold
    // their present values.
    emit undoableStateAboutToChange(state->layerToShow);
    for (auto it = state->itemCopies.cbegin(); it != state->itemCopies.cend(); ++it) {
        // value() gives a null pointer for an id that is not in the table.
        const MediaItemPtr live = state->items.value(it.key());
        // Without its live item there is nothing to write the copy into.
        if (live && it.value())
            restoreItem(this, live, it.value());
    }
    if (!state->virtualCopiesToDelete.isEmpty() || !state->virtualCopiesToCreate.isEmpty()) {
        const AbstractMediaItemsPoolPrivate::Ptr pool = m_pool->pool();
        if (!pool) {
            LogToConsole(QStringLiteral("MediaItemsUndoable::applyUndoState: no media items pool, virtual copies "
                                        "left as they are"));
        } else {
            // Deletions go before creations. Both calls name this object as the sender, as the
            // item updates above do.
            if (!state->virtualCopiesToDelete.isEmpty())
                pool->removeVirtualCopies(this, state->virtualCopiesToDelete.values());
            if (!state->virtualCopiesToCreate.isEmpty())
                pool->restoreVirtualCopies(this, state->virtualCopiesToCreate.values());
        }
    }
    // Also sent when no item needed a change or the pool was missing, as it closes the signal sent
    // above.
    emit undoableStateChanged();
}

UndoStateFragment MediaItemsUndoable::invalidateUndoState(const UndoStateFragment& fragment,
                                                          const UndoableInvalidateReason* reason)
{
    const auto* old = static_cast<const Fragment*>(fragment.constData());
    if (!reason || !old)
        return fragment;
    // Works on copies of the tables, so the stored fragment stays as it is for whoever else holds
    // it.
    QHash<QUuid, MediaItemPtr> copies = old->itemCopies;
    QHash<QUuid, MediaItemPtr> items = old->items;
    QHash<QUuid, MediaItemPtr> toCreate = old->virtualCopiesToCreate;
    QHash<QUuid, MediaItemPtr> toDelete = old->virtualCopiesToDelete;
    QSet<QUuid> ids;
    for (const MediaItemPtr& item : reason->mediaItems) {
        if (!item)
            continue;
        ids.insert(item->id());
        copies.remove(item->id());
        items.remove(item->id());
    }
    // A virtual copy goes with its master: the master record it shares
    // carries the master's id.
    const auto dropConcerned = [&ids](QHash<QUuid, MediaItemPtr>& copiesOf) {
        // Compares the master's id and not the table's key, which is the virtual copy's own. erase
        // already returns the next position, so the iterator is moved on only when the entry
        // stays.
        for (auto it = copiesOf.begin(); it != copiesOf.end();) {
            if (it.value() && ids.contains(it.value()->masterId()))
                it = copiesOf.erase(it);
            else
                ++it;
        }
    };
    dropConcerned(toCreate);
    dropConcerned(toDelete);
    // Entries are only ever removed above, so equal sizes mean equal tables and the fragment can
    // be returned as it came.
    if (copies.size() == old->itemCopies.size() && items.size() == old->items.size()
        && toCreate.size() == old->virtualCopiesToCreate.size()
        && toDelete.size() == old->virtualCopiesToDelete.size())
        return fragment;
    return UndoStateFragment(new Fragment(copies, items, old->layerToShow));
}
