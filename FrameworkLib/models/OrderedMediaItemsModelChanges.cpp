// The ordered model's item changes: the changing notices of the handler
// list record a pending change, the updated notices apply it.

#include "OrderedMediaItemsModel.h"

#include "ImageMediaItem.h"
#include "MediaCollectionKey.h"
#include "MediaItemPropertyID.h"

#include <algorithm>
#include <map>

namespace {

using Index = OrderedMediaCollection::Index;
using FutureIndex = OrderedMediaCollection::FutureIndex;

// Stands for "no row". Both parts are negative, so isValidIndex() refuses it, and
// isValidInsertIndex() refuses a FutureIndex built from it. Code that only tests a group for >= 0
// reads it as an absent end.
const Index kNoIndex(-1, -1);

// Properties whose change can take an item into or out of the source.
bool isScopeProperty(int property)
{
    return property == MPR_Path || property == MPR_FilePath || property == MPR_VirtualPaths
        || property == MPR_Keywords || property == MPR_Collections;
}

// Properties whose change gives the item another place in the source,
// which is kept in folder and name order.
bool refilesItem(int property)
{
    return isScopeProperty(property) || property == MPR_FileName;
}

// An empty property list gives false, so a notice without properties neither widens the scope nor
// refiles an item.
bool anyOf(const QVector<int>& properties, bool (*test)(int))
{
    return std::any_of(properties.cbegin(), properties.cend(), test);
}

// Equality is derived from operator< alone: two keys are the same when neither sorts before the
// other.
bool sameKey(const MediaCollectionKey& a, const MediaCollectionKey& b)
{
    return !(a < b) && !(b < a);
}

// Works on its own copy of roles and keeps their order. Joining {A, B} with {B, C} gives {A, B,
// C}, so a role that several notices share is reported once.
QVector<int> joined(QVector<int> roles, const QVector<int>& more)
{
    for (int role : more)
        if (!roles.contains(role))
            roles.append(role);
    return roles;
}

// Keeps the order of the entries. planBatchMoves() depends on this, because its results are
// matched to the followed items by position.
MediaList itemsOf(const QVector<PendingChanges::ChangedItem>& changed)
{
    MediaList items;
    items.reserve(changed.size());
    for (const PendingChanges::ChangedItem& entry : changed)
        items.append(entry.item);
    return items;
}

} // namespace

// ---------------------------------------------------------------- positions

bool OrderedMediaItemsModel::isValidIndex(const Index& index) const
{
    // The group is tested before the row, so itemCount() is asked only about a group that exists.
    // With two groups of 3 and 5 items, (1, 4) is valid while (1, 5) and (2, 0) are not.
    const int group = std::get<0>(index);
    const int row = std::get<1>(index);
    return group >= 0 && group < m_collection.keyCount() && row >= 0 && row < m_collection.itemCount(group);
}

// Insert positions reach one step further than row positions. When the flag asks for a new group,
// the group may equal keyCount() and the row has to be 0. In an existing group the row may equal
// itemCount(), which appends. With two groups, ((2, 0), true) is accepted and ((2, 0), false) is
// not.
bool OrderedMediaItemsModel::isValidInsertIndex(const FutureIndex& index) const
{
    const int group = std::get<0>(std::get<0>(index));
    const int row = std::get<1>(std::get<0>(index));
    if (std::get<1>(index))
        return row == 0 && group >= 0 && group <= m_collection.keyCount();
    return group >= 0 && group < m_collection.keyCount() && row >= 0 && row <= m_collection.itemCount(group);
}

// Hands over both ends together with whether each is usable in the collection as it stands now.
// The record therefore depends on the rows at the time of the notice, and applyPendingChanges()
// checks positions again before using them.
PendingChangeRecord OrderedMediaItemsModel::makeChange(const Index& from, const FutureIndex& to) const
{
    return PendingChangeRecord::makeChange(from, isValidIndex(from), to, isValidInsertIndex(to));
}

// A data change is written as a change from a row to that same row in an existing group.
PendingChangeRecord OrderedMediaItemsModel::dataChange(const Index& at) const
{
    return makeChange(at, FutureIndex(at, false));
}

// The lookup goes by the values the item holds now, so the changing notices have to call this
// before the new values are stored. Membership in the source is tested by pointer: an equal copy
// of an item does not count as the item.
OrderedMediaItemsModel::Index OrderedMediaItemsModel::shownIndexOf(const MediaItemPtr& item) const
{
    // Only items of the source that the filters let through are shown; those
    // stand where their values put them.
    if (!item || !m_sourceSet.contains(item.get()) || rejects(m_collection.params(), *item))
        return kNoIndex;
    // This can still be an invalid index, so callers test the result with isValidIndex().
    return m_collection.indexOf(item);
}

// The announced values go into a deep copy, which leaves the item in the collection with the
// values that explain its present row. Entries without a partner in the other list are ignored:
// three properties with two values change two properties.
MediaItemPtr OrderedMediaItemsModel::changedCopy(const MediaItemPtr& item, const QVector<int>& properties,
                                                 const QVector<QVariant>& values)
{
    MediaItemPtr copy = item->deepCopy();
    for (int i = 0; i < properties.size() && i < values.size(); ++i)
        // The current edit neither orders nor filters items.
        if (properties.at(i) != MPR_RenderParams)
            copy->setProperty(properties.at(i), values.at(i));
    return copy;
}

// Answers where the item would stand with its new values. A copy that leaves the source or fails a
// filter gets no position, and together with a valid present row that describes a departure.
OrderedMediaItemsModel::FutureIndex OrderedMediaItemsModel::targetPositionOf(const MediaItemPtr& changed) const
{
    if (!changed || !inSourceScope(*changed) || rejects(m_collection.params(), *changed))
        return FutureIndex(kNoIndex, false);
    return m_collection.insertIndex(changed);
}

OrderedMediaItemsModel::FutureIndex OrderedMediaItemsModel::targetPositionFor(const MediaItemPtr& item, int property,
                                                                              const QVariant& value) const
{
    return item ? targetPositionOf(changedCopy(item, { property }, { value })) : FutureIndex(kNoIndex, false);
}

// Builds one changed copy per item in the same order, so that moveIndexes() can plan the moves
// together. Planning them one by one would ignore how an earlier move shifts the rows that a later
// one counts from.
std::pair<QVector<OrderedMediaItemsModel::Index>, QVector<OrderedMediaItemsModel::FutureIndex>>
OrderedMediaItemsModel::planBatchMoves(const MediaList& items, int property, const QVariant& value)
{
    MediaList copies;
    copies.reserve(items.size());
    for (const MediaItemPtr& item : items)
        copies.append(changedCopy(item, { property }, { value }));
    return m_collection.moveIndexes(items, copies);
}

// True when the property can alter a row's place or its passing of the filters, so a target
// position must be worked out. For example, under a sort by edited capture time a new plain
// capture time counts too. False leads callers to a plain data change. That is not the last word
// for a scope property, since settleRows() still tests the source scope.
bool OrderedMediaItemsModel::needsFullEvaluation(int property) const
{
    const MediaCollectionParams& params = m_collection.params();
    const MediaCollectionParams::Filters& filters = params.filters;
    const bool timeSort = params.sortProperty == MPR_CaptureTime || params.sortProperty == MPR_EditedCaptureTime;
    return property == MPR_FileName || property == params.sortProperty
        || filters.contains(MediaItemPropertyID(property))
        || (property == MPR_FilePath && filters.contains(MPR_Path))
        || ((property == MPR_Keywords || property == MPR_Collections) && filters.contains(MPR_VirtualPaths))
        // The edited capture time orders by the capture time where it has none.
        || (timeSort && (property == MPR_CaptureTime || property == MPR_EditedCaptureTime));
}

// Checks an item against its group key and its two direct neighbours only, so it relies on the
// other rows being in order. The index must be valid, because the group's key is read without a
// test.
bool OrderedMediaItemsModel::standsInOrder(const Index& index, const MediaItemPtr& item) const
{
    const MediaCollectionParams& params = m_collection.params();
    const int group = std::get<0>(index);
    const int row = std::get<1>(index);
    if (!sameKey(MediaCollectionKey(params, item->property(params.sortProperty)), m_collection.keyAt(group)))
        return false;
    // Lists are kept ascending; a mirrored group shows its list reversed.
    const int sign = params.isMirrored() ? -1 : 1;
    // The sign turns both comparisons round for a mirrored group. If the row before compares as 1
    // against the item, the product is 1 in a plain group, which is out of order, and -1 in a
    // mirrored one, which is in order. A result of 0 is refused in both.
    const MediaItemPropertyID property = params.sortProperty;
    if (row > 0) {
        const MediaItemPtr before = m_collection.at(Index(group, row - 1));
        if (OrderedMediaCollection::compareItems(*before, *item, property) * sign >= 0)
            return false;
    }
    if (row + 1 < m_collection.itemCount(group)) {
        const MediaItemPtr after = m_collection.at(Index(group, row + 1));
        if (OrderedMediaCollection::compareItems(*item, *after, property) * sign >= 0)
            return false;
    }
    return true;
}

// ---------------------------------------------------------------- the pending change

void OrderedMediaItemsModel::stashPendingChanges()
{
    // The stash works as a stack: changes are appended here and restorePendingChanges() takes the
    // last one. Interruptions can therefore nest, and the most recently interrupted change comes
    // back first.
    m_stashedChanges.append(m_pending);
    m_pending.clear();
}

void OrderedMediaItemsModel::restorePendingChanges()
{
    // With nothing stashed the current pending change stays as it is. Otherwise it is overwritten,
    // so it must have been applied or cleared before.
    if (!m_stashedChanges.isEmpty())
        m_pending = m_stashedChanges.takeLast();
}

void OrderedMediaItemsModel::clearPendingChanges()
{
    m_pending.clear();
}

// Files each item by the values it holds at the time of the call. In the changing notices these
// are the old ones, so inScopeItems tells which items belonged to the source before the change.
// Items must not be null here.
void OrderedMediaItemsModel::classifyScope(const MediaList& items)
{
    for (const MediaItemPtr& item : items)
        (inSourceScope(*item) ? m_pending.inScopeItems : m_pending.outOfScopeItems).append(item);
}

// Drops the items by pointer from the pending change and from the stashed ones too, because a
// stashed change becomes current again later. Recorded positions stay behind. For announcements
// and removals that does no harm: holds() in applyPendingChanges() knows only positions whose item
// is still listed.
void OrderedMediaItemsModel::forgetPendingItems(const QSet<const MediaItem*>& items)
{
    auto forget = [&](PendingChanges& pending) {
        auto& changed = pending.changedItems;
        changed.erase(std::remove_if(changed.begin(), changed.end(),
                                     [&](const PendingChanges::ChangedItem& entry) {
                                         return items.contains(entry.item.get());
                                     }),
                      changed.end());
        for (MediaList* list : { &pending.inScopeItems, &pending.outOfScopeItems })
            list->erase(std::remove_if(list->begin(), list->end(),
                                       [&](const MediaItemPtr& item) { return items.contains(item.get()); }),
                        list->end());
    };
    forget(m_pending);
    for (PendingChanges& stashed : m_stashedChanges)
        forget(stashed);
}

// Picks the items worth tracking and notes where each is shown now. With scope set, items outside
// the source are kept as well, since the change may bring them in. The optional positions map
// results back to the input: for items A, null, C with A and C followed, it receives 0 and 2, so C
// finds its value at index 2.
QVector<PendingChanges::ChangedItem> OrderedMediaItemsModel::followedItems(const MediaList& items, bool scope,
                                                                           QVector<int>* positions) const
{
    QVector<PendingChanges::ChangedItem> followed;
    for (int i = 0; i < items.size(); ++i) {
        const MediaItemPtr& item = items.at(i);
        if (!item || item->isNull() || !(m_sourceSet.contains(item.get()) || scope))
            continue;
        followed.append({ item, shownIndexOf(item) });
        if (positions)
            positions->append(i);
    }
    return followed;
}

// Switches the pending change from its single form to the batch form; further calls do nothing.
// Callers read isEmpty() before this and before adding their items, so that their own entries do
// not pass for earlier changes.
void OrderedMediaItemsModel::beginBatch()
{
    PendingChanges& pending = m_pending;
    if (pending.batch)
        return;
    pending.batch = true;
    if (pending.changedItems.isEmpty())
        return;
    // The single change pending so far becomes the batch's first record.
    PendingChangeRecord first;
    // The single change is copied out and its fields are reset before addRecord() runs.
    // pendingType serves both forms, so a leftover value would be read as the type of the batch.
    first.type = pending.pendingType;
    first.fromGroup = std::get<0>(pending.pendingFrom);
    first.fromItem = std::get<1>(pending.pendingFrom);
    first.toGroup = std::get<0>(std::get<0>(pending.pendingTo));
    first.toItem = std::get<1>(std::get<0>(pending.pendingTo));
    first.newGroup = std::get<1>(pending.pendingTo);
    pending.pendingType = ChangeType::NoChange;
    pending.pendingFrom = kNoIndex;
    pending.pendingTo = FutureIndex(kNoIndex, false);
    pending.addRecord(first);
}

// fresh means nothing was pending before this notice. Only then may the records be set as a whole.
// Otherwise they are added one by one and the roles are merged with those already collected.
void OrderedMediaItemsModel::pushBatch(const QVector<PendingChangeRecord>& records, const QVector<int>& roles,
                                       bool fresh)
{
    if (fresh) {
        m_pending.pushChanges(records, roles);
        return;
    }
    // A batch joining changes pending already keeps what they recorded.
    for (const PendingChangeRecord& record : records)
        m_pending.addRecord(record);
    m_pending.pendingRoles = joined(m_pending.pendingRoles, roles);
}

// Records rows whose values change without changing place. Items that are not shown give no
// position, but they remain in changedItems, so settleRows() still looks at them.
void OrderedMediaItemsModel::recordBatchData(const QVector<PendingChanges::ChangedItem>& changed,
                                             const QVector<int>& roles, bool fresh)
{
    m_pending.pendingRoles = joined(m_pending.pendingRoles, roles);
    if (fresh)
        m_pending.pendingType = ChangeType::DataChanged;
    for (const PendingChanges::ChangedItem& entry : changed) {
        if (!isValidIndex(entry.from))
            continue;
        if (fresh)
            m_pending.insertSorted(entry.from);
        else
            m_pending.addRecord(dataChange(entry.from));
    }
}

// Merges one notice into the pending change. The first item starts a single change, a notice about
// that same item refines it, and another item turns it into a batch. Only the last remembered item
// is compared, and its from position stays the one of its first notice.
void OrderedMediaItemsModel::recordItemChange(const MediaItemPtr& item, const Index& from,
                                              const PendingChangeRecord& record, const QVector<int>& roles)
{
    PendingChanges& pending = m_pending;
    const bool sameItem = !pending.changedItems.isEmpty() && pending.changedItems.constLast().item == item;
    if (!sameItem) {
        // A change of one more item (a batch told item by item).
        if (!pending.changedItems.isEmpty())
            beginBatch();
        pending.changedItems.append({ item, from });
    }
    if (pending.batch) {
        pending.addRecord(record);
        pending.pendingRoles = joined(pending.pendingRoles, roles);
        return;
    }
    // Further notices about the one item refine its change: a move, an
    // arrival or a departure outweighs a data change.
    if (record.type != ChangeType::NoChange) {
        // A move followed by a data change keeps the type Moved, while a data change followed by a
        // move becomes Moved. A plain data change sets the type only while none has been set.
        if (record.type != ChangeType::DataChanged || pending.pendingType == ChangeType::NoChange)
            pending.pendingType = record.type;
        // An end that the new record lacks leaves the recorded one in place, so a departure, which
        // has no target, does not erase a target noted earlier.
        if (record.fromGroup >= 0)
            pending.pendingFrom = record.from();
        if (record.toGroup >= 0)
            pending.pendingTo = record.to();
    }
    // Once the change is an arrival or a departure, later roles are no longer collected; those
    // merged before it stay.
    if (pending.pendingType != ChangeType::Inserted && pending.pendingType != ChangeType::Removed)
        pending.pendingRoles = joined(pending.pendingRoles, roles);
}

// The common path of the single-item notices that carry values. changed may bring a finished copy
// of the item with its new state. Without one, the copy is built from properties and values, and
// only when a target position is needed.
void OrderedMediaItemsModel::recordItemValues(const MediaItemPtr& item, const QVector<int>& properties,
                                              const QVector<QVariant>& values, const QVector<int>& roles,
                                              MediaItemPtr changed)
{
    if (!item || item->isNull() || !onModelThread())
        return;
    // A model without a source has no scope to enter, so there an item outside the source set is
    // ignored whatever property changes.
    const bool scope = m_source.kind() != UniPath::NoPath && anyOf(properties, isScopeProperty);
    if (!m_sourceSet.contains(item.get()) && !scope)
        return;
    const Index from = shownIndexOf(item);
    PendingChangeRecord record;
    const bool full = std::any_of(properties.cbegin(), properties.cend(),
                                  [this](int property) { return needsFullEvaluation(property); });
    // Three outcomes: a property that affects order or filters needs a target position, a shown
    // item with roles to report gets a data change, and in the remaining cases the record stays as
    // constructed. Even then recordItemChange() remembers the item, which lets settleRows() check
    // it against its stored values.
    if (full)
        record = makeChange(from, targetPositionOf(changed ? changed : changedCopy(item, properties, values)));
    else if (isValidIndex(from) && !roles.isEmpty())
        record = dataChange(from);
    recordItemChange(item, from, record, roles);
    if (anyOf(properties, refilesItem))
        classifyScope({ item });
}

// ---------------------------------------------------------------- changing notices

void OrderedMediaItemsModel::mediaItemAboutToBeFilled(int, const MediaItemPtr& item, const MediaItemPtr& source)
{
    // Handles an item that is about to take over the content of source. The scope and the target
    // position are judged by source, while the present row is looked up with item, which still has
    // its old content.
    if (!item || !source || !onModelThread() || m_source.kind() == UniPath::NoPath)
        return;
    if (m_source.kind() == UniPath::VirtualPathKind) {
        // A keyword or collection shows the item again once it is filled.
        if (m_source.virtualPath().isDynamic() || !inSourceScope(*source))
            return;
        // An earlier single change has to become a batch record first. Otherwise the Readded type
        // set below would replace its type and its roles would be cleared.
        if (!m_pending.changedItems.isEmpty())
            beginBatch();
        m_pending.changedItems.append({ item, shownIndexOf(item) });
        // Only a lone item is marked Readded. In a batch it is just remembered, and settleRows()
        // inserts, moves or removes it by its final values.
        if (!m_pending.batch) {
            m_pending.pendingType = ChangeType::Readded;
            m_pending.pendingRoles.clear();
        }
        return;
    }
    // An item that is neither known to the source nor gains a place is dropped here. A known one
    // is recorded even without a change of place, so that ItemFilledRole is announced.
    const Index from = shownIndexOf(item);
    const PendingChangeRecord record = makeChange(from, targetPositionOf(source));
    if (record.type == ChangeType::NoChange && !m_sourceSet.contains(item.get()))
        return;
    recordItemChange(item, from, record, { ItemFilledRole });
}

void OrderedMediaItemsModel::mediaItemPropertyChanged(int, const MediaItemPtr& item, int property,
                                                      const QVariant& value)
{
    if (item && onModelThread())
        recordItemValues(item, { property }, { value }, rolesForNotice(item, property, value));
}

// Lists of different lengths are refused as a whole, since a value could not be matched to its
// property. The roles of the properties are merged, so the update announces the row once with
// their union.
void OrderedMediaItemsModel::mediaItemPropertiesChanged(int, const MediaItemPtr& item, const QVector<int>& properties,
                                                        const QVector<QVariant>& values)
{
    if (!item || properties.size() != values.size() || !onModelThread())
        return;
    QVector<int> roles;
    for (int i = 0; i < properties.size(); ++i)
        roles = joined(roles, rolesForNotice(item, properties.at(i), values.at(i)));
    recordItemValues(item, properties, values, roles);
}

void OrderedMediaItemsModel::mediaItemFileChanged(int, const MediaItemPtr& item, const MediaFile& file,
                                                  const QVector<int>& changedProperties)
{
    if (!item || changedProperties.isEmpty() || !onModelThread())
        return;
    // The new file is applied to a copy, and the values are then read back from it. Position and
    // roles thus follow from the state the item will have.
    MediaItemPtr changed = item->deepCopy();
    changed->setMediaFile(file);
    // Folder and file name are set separately on images because the source order uses them. For
    // other item types the cast gives null and only the file is replaced.
    if (auto image = std::dynamic_pointer_cast<ImageMediaItem>(changed)) {
        image->setFolder(file.path().folder());
        image->setFileName(file.path().fileName());
    }
    QVector<QVariant> values;
    QVector<int> roles;
    for (int property : changedProperties) {
        values.append(changed->property(property));
        roles = joined(roles, rolesForPropertyChange(property, item, values.constLast()));
    }
    // The finished copy goes along, so recordItemValues() places the item by this state and not by
    // a second copy carrying only the listed properties.
    recordItemValues(item, changedProperties, values, roles, changed);
}

void OrderedMediaItemsModel::mediaItemEditValueChanged(int, const MediaItemPtr& item, int number, const QVariant&)
{
    // Only the current layer (value 1) has a role.
    if (!item || number != 1 || !onModelThread())
        return;
    // The row is looked up before anything is stashed. An item that is not shown must leave the
    // pending change alone, since no update of its own would bring a stashed one back.
    const Index from = shownIndexOf(item);
    if (!isValidIndex(from))
        return;
    // Announced on its own update; the change it interrupted stays pending.
    stashPendingChanges();
    // The fields are filled directly, without recordItemChange(), which keeps this change out of
    // the one just stashed. applyPendingChanges() announces the AttributeChanged row, restores the
    // stash and skips the settling.
    m_pending.pendingFrom = from;
    m_pending.pendingRoles = { CurrentLayerRole };
    m_pending.pendingType = ChangeType::AttributeChanged;
    m_pending.changedItems.append({ item, from });
}

void OrderedMediaItemsModel::mediaItemRenderParamsChanged(int, const MediaItemPtr& item, const MediaParams& params)
{
    if (!item || !onModelThread())
        return;
    const Index from = shownIndexOf(item);
    if (!isValidIndex(from))
        return;
    // The general role serves items that are not images. For an image it is replaced by the roles
    // of the parameters that differ.
    QVector<int> roles { RenderParamsRole };
    if (const auto image = std::dynamic_pointer_cast<ImageMediaItem>(item)) {
        const QSet<int> changed = rolesForParamsChange(image->params(), params);
        roles = QVector<int>(changed.cbegin(), changed.cend());
        // A QSet iterates in no fixed order; sorting makes the role list the same for the same
        // change.
        std::sort(roles.begin(), roles.end());
    }
    recordItemChange(item, from, dataChange(from), roles);
}

void OrderedMediaItemsModel::mediaItemRenderParamChanged(int, const MediaItemPtr& item, int, const QVariant&)
{
    if (!item || !onModelThread())
        return;
    const Index from = shownIndexOf(item);
    if (isValidIndex(from))
        recordItemChange(item, from, dataChange(from), { RenderParamsRole });
}

// Plans one value for many items. The property decides between plain data changes and an
// evaluation of target positions; in the latter case the first arrival or move among the items
// determines how the whole batch is recorded.
void OrderedMediaItemsModel::mediaItemsPropertyChanged(int, const MediaList& items, int property,
                                                       const QVariant& value)
{
    if (!onModelThread())
        return;
    const bool scope = isScopeProperty(property) && m_source.kind() != UniPath::NoPath;
    const QVector<PendingChanges::ChangedItem> followed = followedItems(items, scope);
    if (followed.isEmpty())
        return;
    // Read before beginBatch() and before the items are added, because both alter m_pending.
    const bool fresh = m_pending.isEmpty();
    beginBatch();
    m_pending.changedItems += followed;
    const QVector<int> roles = rolesForItemsPropertyChange(property, items, value);
    if (!needsFullEvaluation(property)) {
        recordBatchData(followed, roles, fresh);
    } else {
        // The first arrival or move decides the batch; data changes and
        // departures before it are kept.
        QVector<PendingChangeRecord> kept;
        ChangeType decisive = ChangeType::NoChange;
        // If the records are a data change, a departure and then a move, the loop ends at the
        // third with decisive set to Moved. Items after it are not evaluated here.
        for (const PendingChanges::ChangedItem& entry : followed) {
            const PendingChangeRecord record = makeChange(entry.from, targetPositionFor(entry.item, property, value));
            if (record.type == ChangeType::Inserted || record.type == ChangeType::Moved) {
                decisive = record.type;
                break;
            }
            if (record.type != ChangeType::NoChange)
                kept.append(record);
        }
        if (decisive == ChangeType::Moved && !fresh) {
            // The plan would count from rows that moves pending already
            // change: the rows' settling places these items instead.
            m_pending.pendingRoles = joined(m_pending.pendingRoles, roles);
        } else if (decisive == ChangeType::Moved) {
            // The plan covers all followed items, not only the one that decided the batch, so the
            // records in kept are not used on this path.
            const auto plan = planBatchMoves(itemsOf(followed), property, value);
            QVector<PendingChangeRecord> moves;
            // The plan is used only if it has one source and one target per followed item.
            // Otherwise no moves are recorded, and settleRows() finds the misplaced rows through
            // changedItems.
            if (plan.first.size() == followed.size() && plan.second.size() == followed.size()) {
                for (int i = 0; i < followed.size(); ++i) {
                    PendingChangeRecord move = makeChange(plan.first.at(i), plan.second.at(i));
                    // An item without a present row cannot be moved. If it belongs in the rows,
                    // settleRows() inserts it as an arrival.
                    if (move.fromGroup < 0)
                        continue;
                    // The type is set by hand because applyPendingChanges() treats a batch by a
                    // single type, even if one item on its own would count as a mere data change.
                    move.type = ChangeType::Moved;
                    moves.append(move);
                }
            }
            pushBatch(moves, roles, fresh);
            // Keeps the batch marked as a move even when the plan gave no usable entry.
            if (m_pending.pendingType == ChangeType::NoChange)
                m_pending.pendingType = ChangeType::Moved;
        } else if (decisive == ChangeType::Inserted) {
            // Arrivals are placed once their values are stored.
            if (fresh)
                m_pending.pendingType = ChangeType::Inserted;
        } else {
            // Reached only when no item arrives or moves, so kept then holds the data changes and
            // departures of all followed items.
            pushBatch(kept, roles, fresh);
        }
    }
    if (refilesItem(property))
        classifyScope(itemsOf(followed));
}

void OrderedMediaItemsModel::mediaItemsEditValueChanged(int, const MediaList& items, int number, const QVariant&)
{
    if (number != 1 || !onModelThread())
        return;
    // Scope is false because an edit value cannot bring an item into the source. Unlike the single
    // notice, this one joins the pending batch and stashes nothing.
    const QVector<PendingChanges::ChangedItem> followed = followedItems(items, false);
    if (followed.isEmpty())
        return;
    const bool fresh = m_pending.isEmpty();
    beginBatch();
    m_pending.changedItems += followed;
    recordBatchData(followed, { CurrentLayerRole }, fresh);
}

// Like mediaItemsPropertyChanged(), but each item has its own value, so there is no common plan.
// Each followed item is evaluated by itself, with its value found through positions.
void OrderedMediaItemsModel::mediaItemsPropertyValuesChanged(int, const MediaList& items, int property,
                                                             const QVector<QVariant>& values)
{
    if (!onModelThread() || items.size() != values.size())
        return;
    const bool scope = isScopeProperty(property) && m_source.kind() != UniPath::NoPath;
    QVector<int> positions;
    const QVector<PendingChanges::ChangedItem> followed = followedItems(items, scope, &positions);
    if (followed.isEmpty())
        return;
    const bool fresh = m_pending.isEmpty();
    beginBatch();
    m_pending.changedItems += followed;
    const QVector<int> roles = rolesForItemsPropertyValuesChange(property, items, values.toList());
    // For these three properties, mixed results are sorted out below. Keywords or collections that
    // are also the sort property get no records at all: their items are only remembered and then
    // settled by their stored values.
    const bool listed = property == MPR_VirtualPaths || property == MPR_Keywords || property == MPR_Collections;
    const MediaCollectionParams& params = m_collection.params();
    if (!listed) {
        // Any other property, one value per item: each item as its own change.
        for (int i = 0; i < followed.size(); ++i) {
            const PendingChanges::ChangedItem& entry = followed.at(i);
            const QVariant& value = values.at(positions.at(i));
            m_pending.addRecord(needsFullEvaluation(property)
                                    ? makeChange(entry.from, targetPositionFor(entry.item, property, value))
                                    : dataChange(entry.from));
        }
        m_pending.pendingRoles = joined(m_pending.pendingRoles, roles);
    } else if (property == MPR_VirtualPaths || property != params.sortProperty) {
        // A filter on the virtual paths also depends on keywords and collections, so a change of
        // those can let an item in or out without a filter of their own.
        const bool concerned = params.filters.contains(MediaItemPropertyID(property))
            || (property != MPR_VirtualPaths && params.filters.contains(MPR_VirtualPaths));
        if (!concerned) {
            recordBatchData(followed, roles, fresh);
        } else {
            QVector<PendingChangeRecord> records;
            // Collects the distinct record types, which decide below whether the batch can hold
            // the records.
            QSet<int> kinds;
            for (int i = 0; i < followed.size(); ++i) {
                const PendingChanges::ChangedItem& entry = followed.at(i);
                const PendingChangeRecord record
                    = makeChange(entry.from, targetPositionFor(entry.item, property, values.at(positions.at(i))));
                if (record.type == ChangeType::NoChange)
                    continue;
                records.append(record);
                kinds.insert(int(record.type));
            }
            // Moves, and mixes the batch cannot hold, are left to the rows'
            // settling once the values are stored.
            if (!records.isEmpty() && !kinds.contains(int(ChangeType::Moved))) {
                if (kinds.size() == 1) {
                    pushBatch(records, roles, fresh);
                } else if (kinds.size() == 2 && kinds.contains(int(ChangeType::DataChanged))) {
                    // With moves excluded, the other kind here is either arrivals or departures.
                    // The data changes go to pendingFromList, which applyPendingChanges()
                    // announces beside both kinds. Two data changes and one departure thus give
                    // two listed positions and one pushed record.
                    QVector<PendingChangeRecord> others;
                    for (const PendingChangeRecord& record : qAsConst(records)) {
                        if (record.type == ChangeType::DataChanged)
                            m_pending.pendingFromList.append(record.from());
                        else
                            others.append(record);
                    }
                    pushBatch(others, roles, fresh);
                }
            }
        }
    }
    if (refilesItem(property))
        classifyScope(itemsOf(followed));
}

// Shared by the three batch notices about render parameters. These neither order nor filter items,
// so entries without a valid row are dropped entirely and need no settling later.
void OrderedMediaItemsModel::recordRenderParamsBatch(const MediaList& items, const QVector<int>& roles)
{
    if (!onModelThread())
        return;
    QVector<PendingChanges::ChangedItem> shown = followedItems(items, false);
    shown.erase(std::remove_if(shown.begin(), shown.end(),
                               [this](const PendingChanges::ChangedItem& entry) { return !isValidIndex(entry.from); }),
                shown.end());
    if (shown.isEmpty())
        return;
    const bool fresh = m_pending.isEmpty();
    beginBatch();
    m_pending.changedItems += shown;
    recordBatchData(shown, roles, fresh);
}

void OrderedMediaItemsModel::mediaItemsRenderParamsChanged(int, const MediaList& items, const MediaParams& params)
{
    recordRenderParamsBatch(items, rolesForItemsParamsChange(items, params));
}

void OrderedMediaItemsModel::mediaItemsRenderParamChanged(int, const MediaList& items, int key, const QVariant&)
{
    recordRenderParamsBatch(items, rolesForParamKeys({ key }));
}

void OrderedMediaItemsModel::mediaItemsRenderParamValuesChanged(int, const MediaList& items, const QVector<int>& keys,
                                                                const QVector<QVariant>&)
{
    recordRenderParamsBatch(items, rolesForParamKeys(keys));
}

// ---------------------------------------------------------------- updated notices

void OrderedMediaItemsModel::mediaItemUpdated(int origin, const MediaItemPtr& item)
{
    if (item)
        mediaItemsUpdated(origin, { item });
}

void OrderedMediaItemsModel::mediaItemRenderParamsUpdated(int origin, const MediaItemPtr& item)
{
    if (item)
        mediaItemsUpdated(origin, { item });
}

void OrderedMediaItemsModel::mediaItemsRenderParamsUpdated(int origin, const MediaList& items)
{
    mediaItemsUpdated(origin, items);
}

void OrderedMediaItemsModel::mediaItemsUpdated(int, const MediaList& items)
{
    // The changing notices ignore other threads, so no pending change describes these items. The
    // list is captured by value because the caller's may be gone when the queued call runs, and
    // with the model as context the call is dropped if the model is destroyed first.
    if (!onModelThread()) {
        QMetaObject::invokeMethod(this, [this, items] { itemsChangedElsewhere(items); }, Qt::QueuedConnection);
        return;
    }
    // The update of another item's change (one this model did not follow)
    // leaves the pending change waiting for its own.
    if (m_pending.isEmpty() || !concernsPendingChange(items))
        return;
    applyPendingChanges();
}

// One common item is enough, compared by pointer; null entries are skipped. A pending change that
// remembers no items cannot be matched, so any update applies it.
bool OrderedMediaItemsModel::concernsPendingChange(const MediaList& items) const
{
    if (m_pending.changedItems.isEmpty())
        return true;
    QSet<const MediaItem*> pending;
    pending.reserve(m_pending.changedItems.size());
    for (const PendingChanges::ChangedItem& entry : m_pending.changedItems)
        pending.insert(entry.item.get());
    return std::any_of(items.cbegin(), items.cend(),
                       [&](const MediaItemPtr& item) { return item && pending.contains(item.get()); });
}

// Without records of what changed, the current parameters are applied again to evaluate the rows
// anew.
void OrderedMediaItemsModel::itemsChangedElsewhere(const MediaList&)
{
    applyParams(m_collection.params());
}

// Carries out what the changing notices recorded, now that the new values are stored. It announces
// rows, performs planned moves and collects departures; settleRows() then corrects whatever the
// records missed.
void OrderedMediaItemsModel::applyPendingChanges()
{
    if (m_pending.isEmpty())
        return;
    // Works on a copy with m_pending already empty, so a change recorded while the rows are being
    // updated starts fresh and does not mix with the one being applied.
    const PendingChanges pending = m_pending;
    clearPendingChanges();
    // A recorded position counts while it still holds the item recorded
    // there: rows may have changed since the change was announced.
    std::map<Index, const MediaItem*> recorded;
    for (const PendingChanges::ChangedItem& entry : pending.changedItems)
        if (isValidIndex(entry.from))
            recorded[entry.from] = entry.item.get();
    auto holds = [&](const Index& at) {
        if (!isValidIndex(at))
            return false;
        const auto it = recorded.find(at);
        return it != recorded.end() && m_collection.at(at).get() == it->second;
    };
    QSet<const MediaItem*> announced;
    auto announce = [&](const Index& at) {
        // holds() comes first: it ensures that the position is in recorded, so the operator[]
        // lookups insert nothing. The announced set keeps a row from being reported twice, here
        // and in settleRows().
        if (!holds(at) || announced.contains(recorded[at]))
            return;
        announced.insert(recorded[at]);
        notifyMediaItemChanged(at, pending.pendingRoles);
    };
    auto announceAll = [&](const QVector<Index>& positions) {
        for (const Index& at : positions)
            announce(at);
    };
    // Departures are only collected here. settleRows() removes them after checking that the item
    // really fails with all its new values.
    QVector<Index> removals;
    if (!pending.batch) {
        switch (pending.pendingType) {
        case ChangeType::AttributeChanged:
            announce(pending.pendingFrom);
            // The change it interrupted is pending again, nothing else happens.
            restorePendingChanges();
            return;
        case ChangeType::DataChanged:
            announce(pending.pendingFrom);
            break;
        case ChangeType::Removed:
            if (holds(pending.pendingFrom))
                removals.append(pending.pendingFrom);
            break;
        case ChangeType::Moved:
            // Announced before the move, because pendingFrom names this item's row only until
            // then.
            announce(pending.pendingFrom);
            if (holds(pending.pendingFrom) && isValidInsertIndex(pending.pendingTo))
                moveMediaItem(pending.pendingFrom, pending.pendingTo, m_collection.at(pending.pendingFrom));
            break;
        default:
            // Arrivals and items filled again are placed with the settling below.
            break;
        }
    } else {
        switch (pending.pendingType) {
        case ChangeType::DataChanged:
            // A batch of data changes keeps its rows in pendingFromSorted, the same list that
            // holds the departing rows in a Removed batch.
            announceAll(pending.pendingFromSorted);
            break;
        case ChangeType::Inserted:
            // pendingFromList holds the data changes that accompany the arrivals. The arrivals
            // themselves have no rows yet and are inserted by settleRows().
            announceAll(pending.pendingFromList);
            break;
        case ChangeType::Removed:
            announceAll(pending.pendingFromList);
            for (const Index& at : pending.pendingFromSorted)
                if (holds(at))
                    removals.append(at);
            break;
        case ChangeType::Moved:
            // The plan counts every move after those before it, from the rows
            // as they were announced: it holds while they still are.
            if (std::all_of(recorded.cbegin(), recorded.cend(),
                            [&](const std::pair<const Index, const MediaItem*>& entry) { return holds(entry.first); })) {
                const MediaList moved = moveMediaItems(pending.moveFrom, pending.moveTo, pending.pendingRoles);
                // The moved items count as announced only if there were roles to pass along. With
                // an empty list, settleRows() notifies their rows itself.
                if (!pending.pendingRoles.isEmpty())
                    for (const MediaItemPtr& item : moved)
                        announced.insert(item.get());
            }
            break;
        default:
            break;
        }
    }
    // Runs for single changes and batches alike, except after an attribute change, which returned
    // above.
    settleRows(pending, announced, removals);
    // A change that began while another was pending interrupted it: that
    // one is pending again.
    if (!m_stashedChanges.isEmpty())
        restorePendingChanges();
}

void OrderedMediaItemsModel::settleRows(const PendingChanges& pending, QSet<const MediaItem*> announced,
                                        QVector<Index> removals)
{
    // What the records did not foresee (records dropped as mixed kinds,
    // values that order or filter the items otherwise): each changed item
    // is checked against its stored values and the filters.
    const MediaCollectionParams& params = m_collection.params();
    // Departures are tracked by item as well as by position, so one can be withdrawn below without
    // searching the list. The positions must still be valid here, as no row has been removed since
    // they were collected.
    QSet<const MediaItem*> leaving;
    for (const Index& at : qAsConst(removals))
        leaving.insert(m_collection.at(at).get());
    // Several notices may have added the same item to a batch; only its first entry is handled.
    QSet<const MediaItem*> seen;
    MediaList arrivals;
    MediaList misplaced;
    for (const PendingChanges::ChangedItem& entry : pending.changedItems) {
        const MediaItemPtr& item = entry.item;
        if (seen.contains(item.get()))
            continue;
        seen.insert(item.get());
        // An item shown when its change was announced is looked up again
        // when its row is no longer where it was.
        Index at = entry.from;
        // An item that had no row when announced is not searched for here and goes on to the
        // arrivals, where a last lookup prevents a second row for it.
        if (std::get<0>(at) >= 0 && !(isValidIndex(at) && m_collection.at(at) == item))
            at = m_collection.indexOf(item);
        // Judged by the stored values, which overrule the recorded kind of change. An item
        // recorded as moving that now fails a filter is removed, and one recorded as leaving that
        // passes keeps its row.
        const bool passes = inSourceScope(*item) && !rejects(params, *item);
        if (!isValidIndex(at)) {
            if (passes)
                arrivals.append(item);
            continue;
        }
        if (!announced.contains(item.get()))
            notifyMediaItemChanged(at, pending.pendingRoles);
        if (!passes) {
            if (!leaving.contains(item.get())) {
                leaving.insert(item.get());
                removals.append(at);
            }
            continue;
        }
        // Recorded as leaving, yet it passes with all its new values.
        leaving.remove(item.get());
        // Misplaced items are kept as items and not as positions, because the removals below shift
        // the rows.
        if (!standsInOrder(at, item))
            misplaced.append(item);
    }
    // Only the rows of the items still leaving go.
    removals.erase(std::remove_if(removals.begin(), removals.end(),
                                  [&](const Index& at) { return !leaving.contains(m_collection.at(at).get()); }),
                   removals.end());
    // Removals come first because their positions count from the present rows; a move or an
    // insertion before them would make the positions point at other items.
    std::sort(removals.begin(), removals.end());
    if (!removals.isEmpty())
        removeMediaItemsAt(removals);
    if (!misplaced.isEmpty())
        placeMisplaced(misplaced);
    // Each arrival asks for its position only when its turn comes, since the one before may have
    // shifted rows or opened a new group. An item that already has a row is skipped.
    for (const MediaItemPtr& item : qAsConst(arrivals))
        if (!isValidIndex(m_collection.indexOf(item)))
            insertMediaItemAt(m_collection.insertIndex(item), item);
    updateTotalForScopeChanges(pending);
}

// Looks up the present rows after the removals and repositions them in one call, in ascending
// order. The result is then verified item by item.
void OrderedMediaItemsModel::placeMisplaced(const MediaList& items)
{
    QVector<Index> positions;
    positions.reserve(items.size());
    for (const MediaItemPtr& item : items)
        positions.append(m_collection.indexOf(item));
    std::sort(positions.begin(), positions.end());
    repositionMediaItems(positions);
    // Each move looks for its place among the others; should one of them
    // still have misled it, the rows are sorted anew in one layout change.
    const bool settled = std::all_of(items.cbegin(), items.cend(), [this](const MediaItemPtr& item) {
        // The index is tested first, because standsInOrder() reads the group without checking it.
        const Index at = m_collection.indexOf(item);
        return isValidIndex(at) && standsInOrder(at, item);
    });
    // The rebuild takes just the items shown now, so it corrects their order without letting any
    // in or out.
    if (!settled)
        syncRows(buildCollection(m_collection.params(), shownItems()));
}

// Collects the items group by group in row order. The list is separate from the collection, so the
// rows can be rebuilt from it.
MediaList OrderedMediaItemsModel::shownItems() const
{
    MediaList items;
    items.reserve(m_collection.size());
    for (int g = 0; g < m_collection.keyCount(); ++g)
        for (int r = 0, n = m_collection.itemCount(g); r < n; ++r)
            items.append(m_collection.at(Index(g, r)));
    return items;
}

void OrderedMediaItemsModel::updateTotalForScopeChanges(const PendingChanges& pending)
{
    // The source follows its items in and out (and files anew those whose
    // folder or name changed); the total is what it holds.
    QSet<const MediaItem*> refile;
    // These items were in scope before the change. One that still is may need a new place in the
    // source, while one that has left is handled by the removal case below.
    for (const MediaItemPtr& item : pending.inScopeItems)
        refile.insert(item.get());
    bool changed = false;
    for (const PendingChanges::ChangedItem& entry : pending.changedItems) {
        const MediaItemPtr& item = entry.item;
        const bool inScope = inSourceScope(*item);
        const bool known = m_sourceSet.contains(item.get());
        // Compares the scope by the stored values with what the source holds. Entering items are
        // added and leaving ones removed. An item that is out of scope and unknown needs nothing.
        if (inScope && !known) {
            addSourceItem(item);
            changed = true;
        } else if (!inScope && known) {
            removeSourceItem(item);
            changed = true;
        } else if (inScope && refile.remove(item.get())) {
            removeSourceItem(item);
            addSourceItem(item);
        }
    }
    // Updated once after the loop, however many items came or went.
    if (changed)
        updateTotal();
}
