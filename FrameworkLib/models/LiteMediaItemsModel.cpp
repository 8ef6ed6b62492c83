/*
 * Keeps a flat list of items and answers row, index and item queries from it. Beside the list, one
 * hash counts the rows of each item and another caches its first row; code that changes rows has
 * to keep both in step. Change notices are turned into roles and queued as persistent indexes.
 * They go out as row changes when an update notice on the model's thread calls flushItemChanges().
 */
#include "LiteMediaItemsModel.h"

#include "MediaItemsPool.h"

LiteMediaItemsModel::LiteMediaItemsModel(QObject* parent)
    : MediaItemsModel(0, parent)
{
    // Called here because virtual calls reach this class's overrides by now; from the base
    // constructor they would not.
    resetModel();
}

LiteMediaItemsModel::~LiteMediaItemsModel()
{
    // Done while the lists and overrides of this class still exist, which is no longer so in the
    // base destructor.
    stopHandling();
}

// The parent is ignored. hasIndex() checks against rowCount() and columnCount(), so with 3 rows
// index(3, 0) is invalid.
QModelIndex LiteMediaItemsModel::index(int row, int column, const QModelIndex&) const
{
    return hasIndex(row, column) ? createIndex(row, column) : QModelIndex();
}

QModelIndex LiteMediaItemsModel::parent(const QModelIndex&) const
{
    return QModelIndex();
}

int LiteMediaItemsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_mediaItems.size();
}

int LiteMediaItemsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

bool LiteMediaItemsModel::hasChildren(const QModelIndex& parent) const
{
    return !parent.isValid() && !m_mediaItems.isEmpty();
}

QModelIndex LiteMediaItemsModel::indexForFlatRow(int row) const
{
    return index(row, 0);
}

// Walks the rows and compares ids, so it also finds an item through a different object with the
// same id. indexOfMediaItem() compares pointers and would not.
QModelIndex LiteMediaItemsModel::indexForUuid(const QUuid& id) const
{
    for (int row = 0; row < m_mediaItems.size(); ++row)
        if (m_mediaItems.at(row) && m_mediaItems.at(row)->id() == id)
            return index(row, 0);
    return QModelIndex();
}

QModelIndex LiteMediaItemsModel::indexForMediaItem(const MediaItemPtr& item) const
{
    return item ? indexForUuid(item->id()) : QModelIndex();
}

bool LiteMediaItemsModel::isMediaItemIndex(const QModelIndex& index) const
{
    return index.isValid() && index.model() == this;
}

// An invalid, foreign or outdated index gives a new default item instead of a null pointer.
MediaItemPtr LiteMediaItemsModel::mediaItem(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this || index.row() >= m_mediaItems.size())
        return std::make_shared<MediaItem>();
    return m_mediaItems.at(index.row());
}

// The row count is asked first, so an item that is not shown costs no rebuild. The cache is
// rebuilt on demand, so several removals in a row cost one rebuild at the next look-up.
QModelIndex LiteMediaItemsModel::indexOfMediaItem(const MediaItemPtr& item) const
{
    if (!item || !m_shownRows.contains(item.get()))
        return QModelIndex();
    if (!m_firstRowsKnown) {
        // Back to front: the earliest row of a repeated item is stored last.
        m_firstRows.clear();
        for (int row = m_mediaItems.size() - 1; row >= 0; --row)
            m_firstRows.insert(m_mediaItems.at(row).get(), row);
        m_firstRowsKnown = true;
    }
    return index(m_firstRows.value(item.get()), 0);
}

void LiteMediaItemsModel::onOtherHandlerItemsChanged(int, const MediaList& items, int change)
{
    // New items arrive through the pool client; items the pool drops leave
    // at once, whoever dropped them.
    if (change == ItemsRemoved || change == CopiesRemoved)
        removeMediaItems(items);
}

void LiteMediaItemsModel::onOwnItemsChanged(const MediaList& items, int change)
{
    if (change == ItemsAdded || change == CopiesAdded) {
        // Registration comes before the base class handles the change.
        if (const auto shared = pool() ? pool()->pool() : nullptr)
            shared->registerItems(items, true);
    }
    MediaItemsModel::onOwnItemsChanged(items, change);
}

// Replaces the rows without announcing it, so the caller has to wrap it in a model reset. Queued
// changes are dropped because they point at the old rows.
void LiteMediaItemsModel::reload()
{
    setTotalMediaItemsCount(0);
    m_pendingIndexes.clear();
    m_pendingRoles.clear();
    m_mediaItems = pool()->watchAllMediaItems();
    m_shownRows.clear();
    m_firstRowsKnown = false;
    for (const MediaItemPtr& item : qAsConst(m_mediaItems))
        countShown(item);
    setTotalMediaItemsCount(m_mediaItems.size());
}

void LiteMediaItemsModel::addMoreMediaItems(const VirtualPath&, const MediaList& items, bool)
{
    addMediaItems(items);
}

// inBatch is needed because m_shownRows is not updated until the rows go in: with B already shown,
// the batch A, A, B adds a single row for A.
void LiteMediaItemsModel::addMediaItems(const MediaList& arriving)
{
    // An item that reaches the model twice (its own virtual copy, and the
    // pool's notice of it) keeps one row.
    QSet<const MediaItem*> inBatch;
    MediaList items;
    for (const MediaItemPtr& item : arriving)
        if (item && !m_shownRows.contains(item.get()) && !inBatch.contains(item.get())) {
            inBatch.insert(item.get());
            items.append(item);
        }
    // Stopping here also keeps beginInsertRows() from getting a last row before the first.
    if (items.isEmpty())
        return;
    const int first = m_mediaItems.size();
    beginInsertRows(QModelIndex(), first, first + items.size() - 1);
    for (const MediaItemPtr& item : qAsConst(items)) {
        // The size before the append is the new item's row. The item was not shown before, so no
        // earlier first row is overwritten.
        if (m_firstRowsKnown)
            m_firstRows.insert(item.get(), m_mediaItems.size());
        m_mediaItems.append(item);
        countShown(item);
    }
    setTotalMediaItemsCount(m_mediaItems.size());
    endInsertRows();
}

// Matches by id, so rows holding another object with the same id go too. With rows 1, 2 and 4 of 0
// to 5 to remove, row 4 goes first and then 1 and 2 as one run.
void LiteMediaItemsModel::removeMediaItems(const MediaList& items)
{
    QSet<QUuid> ids;
    for (const MediaItemPtr& item : items)
        if (item && !item->isNull())
            ids.insert(item->id());
    if (ids.isEmpty())
        return;
    const auto goes = [&](int row) { return m_mediaItems.at(row) && ids.contains(m_mediaItems.at(row)->id()); };
    // Runs of neighbouring rows go at once, from the end, so that the rows
    // before a run keep their numbers and each run shifts the list once.
    for (int last = m_mediaItems.size() - 1; last >= 0; --last) {
        if (!goes(last))
            continue;
        int first = last;
        while (first > 0 && goes(first - 1))
            --first;
        beginRemoveRows(QModelIndex(), first, last);
        for (int row = first; row <= last; ++row)
            uncountShown(m_mediaItems.at(row));
        m_firstRowsKnown = false;
        m_mediaItems.erase(m_mediaItems.begin() + first, m_mediaItems.begin() + last + 1);
        setTotalMediaItemsCount(m_mediaItems.size());
        endRemoveRows();
        // The loop's own step moves on to first - 1, a row already known to stay, or to -1, which
        // ends it.
        last = first;
    }
}

// Unlike addMediaItems(), this does not look for repeats, so an item may get a second row.
void LiteMediaItemsModel::insertMediaItem(const QModelIndex& at, const MediaItemPtr& item)
{
    const int row = at.isValid() && at.model() == this ? at.row() : m_mediaItems.size();
    beginInsertRows(QModelIndex(), row, row);
    // Inserting in the middle shifts the rows behind it, so the cached rows no longer hold. An
    // append shifts nothing, and a repeated item keeps its earlier first row.
    if (row < m_mediaItems.size())
        m_firstRowsKnown = false;
    else if (m_firstRowsKnown && !m_firstRows.contains(item.get()))
        m_firstRows.insert(item.get(), row);
    m_mediaItems.insert(row, item);
    countShown(item);
    setTotalMediaItemsCount(m_mediaItems.size());
    endInsertRows();
}

void LiteMediaItemsModel::appendMediaItem(const MediaItemPtr& item)
{
    insertMediaItem(QModelIndex(), item);
}

// Takes out this one row; an item shown twice stays in m_shownRows with its count lowered from 2
// to 1.
void LiteMediaItemsModel::removeMediaItemAt(const QModelIndex& index)
{
    if (!index.isValid() || index.model() != this || index.row() >= m_mediaItems.size())
        return;
    beginRemoveRows(QModelIndex(), index.row(), index.row());
    uncountShown(m_mediaItems.at(index.row()));
    m_firstRowsKnown = false;
    m_mediaItems.removeAt(index.row());
    setTotalMediaItemsCount(m_mediaItems.size());
    endRemoveRows();
}

void LiteMediaItemsModel::countShown(const MediaItemPtr& item)
{
    ++m_shownRows[item.get()];
}

// The entry is erased at zero, because other methods take its mere presence to mean that the item
// is shown.
void LiteMediaItemsModel::uncountShown(const MediaItemPtr& item)
{
    const auto shown = m_shownRows.find(item.get());
    if (shown != m_shownRows.end() && --shown.value() == 0)
        m_shownRows.erase(shown);
}

// The queue has no lock, so a notice on another thread is not queued. mediaItemsUpdated() covers
// that case by passing the items to itemsChangedElsewhere() on the model's thread.
void LiteMediaItemsModel::mediaItemPropertyChanged(int, const MediaItemPtr& item, int property,
                                                   const QVariant& value)
{
    if (!onModelThread())
        return;
    const QVector<int> roles = rolesForNotice(item, property, value);
    if (!roles.isEmpty())
        queueItemChange(item, roles);
}

// An edit and its history, or several fields, changing together: each
// counts as it would alone.
void LiteMediaItemsModel::mediaItemPropertiesChanged(int origin, const MediaItemPtr& item, const QVector<int>& properties,
                                                     const QVector<QVariant>& values)
{
    // Stops at the shorter list, so a property without a value is passed over.
    for (int i = 0; i < properties.size() && i < values.size(); ++i)
        mediaItemPropertyChanged(origin, item, properties.at(i), values.at(i));
}

void LiteMediaItemsModel::mediaItemsUpdated(int, const MediaList& items)
{
    if (!onModelThread()) {
        // The list is captured by value because the call runs after this method has returned.
        QMetaObject::invokeMethod(this, [this, items] { itemsChangedElsewhere(items); }, Qt::QueuedConnection);
        return;
    }
    flushItemChanges();
}

// The roles are worked out once for the whole batch and then queued for its shown items.
void LiteMediaItemsModel::mediaItemsPropertyChanged(int, const MediaList& items, int property,
                                                    const QVariant& value)
{
    if (onModelThread())
        queueItemsChange(items, rolesForItemsPropertyChange(property, items, value));
}

void LiteMediaItemsModel::mediaItemsPropertyValuesChanged(int, const MediaList& items, int property,
                                                          const QVector<QVariant>& values)
{
    if (onModelThread())
        queueItemsChange(items, rolesForItemsPropertyValuesChange(property, items, values.toList()));
}

void LiteMediaItemsModel::mediaItemsEditValueChanged(int, const MediaList& items, int number, const QVariant&)
{
    // Attribute 1 is the current layer, the only one an item stores.
    if (number == 1 && onModelThread())
        queueItemsChange(items, { CurrentLayerRole });
}

void LiteMediaItemsModel::mediaItemsRenderParamsChanged(int, const MediaList& items, const MediaParams& params)
{
    if (onModelThread())
        queueItemsChange(items, rolesForItemsParamsChange(items, params));
}

void LiteMediaItemsModel::mediaItemsRenderParamChanged(int, const MediaList& items, int key, const QVariant&)
{
    if (onModelThread())
        queueItemsChange(items, rolesForParamKeys({ key }));
}

void LiteMediaItemsModel::mediaItemsRenderParamValuesChanged(int, const MediaList& items, const QVector<int>& keys,
                                                             const QVector<QVariant>&)
{
    if (onModelThread())
        queueItemsChange(items, rolesForParamKeys(keys));
}

void LiteMediaItemsModel::mediaItemsRenderParamsUpdated(int origin, const MediaList& items)
{
    mediaItemsUpdated(origin, items);
}

void LiteMediaItemsModel::queueItemsChange(const MediaList& items, const QVector<int>& roles)
{
    if (roles.isEmpty())
        return;
    for (const MediaItemPtr& item : items)
        queueItemChange(item, roles);
}

// Items without a row are ignored. The persistent index follows its row when others are inserted
// or removed before the flush, and turns invalid when the row itself goes.
void LiteMediaItemsModel::queueItemChange(const MediaItemPtr& item, const QVector<int>& roles)
{
    const QModelIndex index = indexOfMediaItem(item);
    if (!index.isValid())
        return;
    m_pendingIndexes.append(QPersistentModelIndex(index));
    m_pendingRoles += roles;
}

// The queues are emptied before anything is announced, so a change queued by a receiver starts a
// new batch. Roles are pooled: if row 1 queued one role and row 4 another, both rows are announced
// with both roles.
void LiteMediaItemsModel::flushItemChanges()
{
    const QVector<QPersistentModelIndex> indexes = std::move(m_pendingIndexes);
    const QVector<int> roles = std::move(m_pendingRoles);
    m_pendingIndexes.clear();
    m_pendingRoles.clear();
    QSet<int> announced;
    for (const QPersistentModelIndex& index : indexes) {
        // Skips rows removed since they were queued and announces a row once, even if its item was
        // queued three times.
        if (!index.isValid() || announced.contains(index.row()))
            continue;
        announced.insert(index.row());
        announceRowsChanged(index, index, roles);
    }
}
