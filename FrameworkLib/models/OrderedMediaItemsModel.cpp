#include "OrderedMediaItemsModel.h"

#include "BrowserPropertyFilters.h"
#include "FilterSortSettings.h"
#include "LocalDates.h"
#include "LogToConsole.h"
#include "MediaCollectionKey.h"
#include "MediaItemPropertyID.h"
#include "MediaItemsPool.h"

#include <QDateTime>

#include <algorithm>
#include <iterator>
#include <limits>
#include <map>
#include <numeric>

namespace {

// The properties a collection's own filter test looks at; the others are
// asked of the filters one by one.
bool testedByParams(int property)
{
    return property == MPR_Path || property == MPR_PickFlag || property == MPR_ColorLabel
        || property == MPR_StarRating || property == MPR_Uuid;
}

} // namespace

OrderedMediaItemsModel::OrderedMediaItemsModel(QObject* parent)
    : MediaItemsModel(1, parent)
{
    // Read once every member exists: a search stored at the last quit puts
    // the result set, a member made after the collection, into the filters.
    m_collection = OrderedMediaCollection(paramsFromSettings());
    connectSettings();
    // The last batch of a failed load does not make the source complete.
    connect(pool(), &MediaItemsPool::virtualPathLoadFailed, this, [this](const VirtualPath& path) {
        if (path == sourcePath())
            m_loadFailed = true;
    });
}

OrderedMediaItemsModel::~OrderedMediaItemsModel()
{
    stopHandling();
}

void OrderedMediaItemsModel::connectSettings()
{
    FilterSortSettings* settings = filterSortSettings();
    connect(settings, &FilterSortSettings::sortFieldChanged, this, &OrderedMediaItemsModel::onSortRoleChanged);
    connect(settings, &FilterSortSettings::groupByChanged, this, &OrderedMediaItemsModel::onGroupByChanged);
    connect(settings, &FilterSortSettings::sortOrderChanged, this, &OrderedMediaItemsModel::onSortOrderChanged);
    for (auto signal : { &FilterSortSettings::ratingComparisonChanged, &FilterSortSettings::ratingChanged })
        connect(settings, signal, this, &OrderedMediaItemsModel::updateFilter);
    connect(settings, &FilterSortSettings::flagFilterChanged, this, &OrderedMediaItemsModel::updateFilter);
    connect(settings, &FilterSortSettings::colorLabelFilterChanged, this, &OrderedMediaItemsModel::updateFilter);
    connect(settings, &FilterSortSettings::pathsFilterChanged, this, &MediaItemsModel::resetModel);
    connect(settings, &FilterSortSettings::recursiveChanged, this, &MediaItemsModel::resetModel);
    connect(settings, &FilterSortSettings::keywordsChanged, this, &OrderedMediaItemsModel::onSearchQueryChanged);
    connect(settings, &FilterSortSettings::searchTextChanged, this, &OrderedMediaItemsModel::onSearchQueryChanged);
}

UniPath OrderedMediaItemsModel::currentSource() const
{
    const VirtualPath path = filterSortSettings()->selectedPath();
    if (path.isNull() || path.isEmpty())
        return UniPath();
    const bool folder = path.schemeType() == VirtualPath::FolderScheme;
    return UniPath(path, folder && filterSortSettings()->recursive() ? 1 : 0);
}

bool OrderedMediaItemsModel::isSearchActive() const
{
    return !filterSortSettings()->searchText().isEmpty() || !filterSortSettings()->keywords().isEmpty();
}

MediaCollectionParams OrderedMediaItemsModel::paramsFromSettings() const
{
    const FilterSortSettings* settings = filterSortSettings();
    // Sorted by folder, a keyword, collection or smart collection has no
    // folders of its own: one group, ordered as the pool answers for it.
    MediaCollectionParams params =
        pathCollectionParams(MediaItemPropertyID(propertyForRole(settings->sortField())), currentSource());
    params.groupBy = settings->groupBy();
    params.setSortOrder(settings->sortOrder());
    BrowserPropertyFilters::setRatingFilter(params, settings->ratingComparison(), settings->rating());
    BrowserPropertyFilters::setFlagFilter(params, settings->flagFilter());
    BrowserPropertyFilters::setColorLabelFilter(params, settings->colorLabelFilter());
    // The result filter stays while any search runs, keywords alone too.
    if (isSearchActive())
        BrowserPropertyFilters::setSearchResultFilter(params, m_searchResultIds);
    return params;
}

bool OrderedMediaItemsModel::rejects(const MediaCollectionParams& params, const MediaItem& item)
{
    if (params.isFilteredOut(item))
        return true;
    for (auto it = params.filters.cbegin(); it != params.filters.cend(); ++it)
        if (!testedByParams(it.key()) && it->filter && it->filter->filtersOut(item.property(it.key())))
            return true;
    return false;
}

namespace {

// An item with its group key's number and, for the time sorts, its sort
// time read once: sorting then reads no item values. The item is the one
// the list or collection sorted holds, which outlives the sort.
struct SortEntry
{
    int rank = 0; // the key's place among the keys of one sort
    // The item's place in a list already in compareItems' order after the
    // time (folder, name, copy); -1 when unknown.
    int tie = -1;
    qint64 time = 0;
    const MediaItemPtr* item = nullptr;
};

bool isTimeSort(MediaItemPropertyID property)
{
    return property == MPR_EditTime || property == MPR_EditedCaptureTime;
}

// The time compareItems orders by: the edit time, or the capture time as
// edited, else as stored; invalid times first.
qint64 sortTimeOf(const MediaItem& item, MediaItemPropertyID property)
{
    QDateTime time;
    if (property == MPR_EditTime) {
        time = item.editTime();
    } else {
        time = item.property(MPR_EditedCaptureTime).toDateTime();
        if (time.isNull())
            time = item.property(MPR_CaptureTime).toDateTime();
    }
    return time.isValid() ? time.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

// The order of an ordered collection: key, then item order, where the
// tie-break after the time is compareItems' own (asked for a property
// without a time).
bool entryLess(const SortEntry& a, const SortEntry& b)
{
    if (a.rank != b.rank)
        return a.rank < b.rank;
    if (a.time != b.time)
        return a.time < b.time;
    if (a.tie >= 0 && b.tie >= 0)
        return a.tie < b.tie;
    return OrderedMediaCollection::compareItems(**a.item, **b.item, MPR_FileName) < 0;
}

// The entries of one sort and their keys, numbered as they are first met
// and in key order once ranked, so that sorting compares numbers, not key
// values: a sort has few keys and many items.
class SortEntries
{
public:
    explicit SortEntries(const MediaCollectionParams& params)
        : m_params(params), m_timed(isTimeSort(params.sortProperty))
    {
    }

    void reserve(int size) { m_entries.reserve(size_t(size)); }
    // The item must stay where it is until the collection is made.
    void add(const MediaItemPtr& item, int tie = -1)
    {
        const MediaCollectionKey key(m_params, item->property(m_params.sortProperty), m_dates);
        // Neighbours mostly share their key (a folder's items by day).
        if (m_last < 0 || *m_keys[size_t(m_last)] < key || key < *m_keys[size_t(m_last)]) {
            const auto found = m_numbers.try_emplace(key, int(m_keys.size()));
            if (found.second)
                m_keys.push_back(&found.first->first);
            m_last = found.first->second;
        }
        m_entries.push_back({ m_last, tie, m_timed ? sortTimeOf(*item, m_params.sortProperty) : 0, &item });
    }
    size_t size() const { return m_entries.size(); }
    std::vector<SortEntry>& entries() { return m_entries; }

    // Numbers the keys in key order; once, after the last add.
    void rankKeys()
    {
        std::vector<int> rankOf(m_keys.size());
        int rank = 0;
        for (auto& number : m_numbers) {
            rankOf[size_t(number.second)] = rank;
            m_keys[size_t(rank)] = &number.first;
            number.second = rank++;
        }
        for (SortEntry& entry : m_entries)
            entry.rank = rankOf[size_t(entry.rank)];
    }

    // The collection of the entries once they stand in storage order.
    OrderedMediaCollection collection() const
    {
        OrderedMediaCollection result(m_params);
        size_t first = 0;
        while (first < m_entries.size()) {
            size_t last = first + 1;
            while (last < m_entries.size() && m_entries[last].rank == m_entries[first].rank)
                ++last;
            QList<MediaItemPtr> items;
            items.reserve(int(last - first));
            for (size_t i = first; i < last; ++i)
                items.append(*m_entries[i].item);
            result.appendKey(*m_keys[size_t(m_entries[first].rank)], items);
            first = last;
        }
        return result;
    }

private:
    const MediaCollectionParams& m_params;
    const bool m_timed;
    const LocalDates m_dates;
    std::vector<SortEntry> m_entries;
    std::map<MediaCollectionKey, int> m_numbers;
    std::vector<const MediaCollectionKey*> m_keys; // by number
    int m_last = -1; // the number of the key added last
};

// The items of a collection in storage order: keys ascending, each list as
// stored (a descending collection shows both reversed).
template <typename Visit>
void forEachStored(const OrderedMediaCollection& collection, Visit&& visit)
{
    const int keys = collection.keyCount();
    const bool descending = collection.params().isDescending();
    const bool mirrored = collection.params().isMirrored();
    for (int s = 0; s < keys; ++s) {
        const int g = descending ? keys - 1 - s : s;
        const int n = collection.itemCount(g);
        for (int p = 0; p < n; ++p)
            visit(collection.at(OrderedMediaCollection::Index(g, mirrored ? n - 1 - p : p)));
    }
}

bool sameOrdering(const MediaCollectionParams& a, const MediaCollectionParams& b)
{
    return a.sortProperty == b.sortProperty && a.groupBy == b.groupBy && a.fixedKeyValue == b.fixedKeyValue;
}

// The groups of a collection as they stand, each with the items kept, for
// parameters that sort and group alike (no key is worked out again).
OrderedMediaCollection keptByGroup(const OrderedMediaCollection& source, const MediaCollectionParams& params,
                                   const std::function<bool(const MediaItemPtr&)>& keep)
{
    return source.keptByGroup(params, keep);
}

// The filters left to test on items of the source: its own path filters
// admitted them already.
MediaCollectionParams withoutSourceFilters(const MediaCollectionParams& params)
{
    MediaCollectionParams tests = params;
    for (MediaItemPropertyID property : { MPR_Path, MPR_VirtualPaths, MPR_Query })
        tests.filters.remove(property);
    return tests;
}

// Whether the items of a collection, in storage order, stand in the order of
// folder, name and copy: a collection of a path, whose keys are folders in
// that order or one fixed key.
bool isInPathOrder(const MediaCollectionParams& params)
{
    return params.sortProperty == MPR_Path
        || ((params.sortProperty == MPR_VirtualPaths || params.sortProperty == MPR_Query)
            && params.fixedKeyValue.isValid());
}

// The entries sorted and grouped under their parameters.
OrderedMediaCollection sortedCollection(SortEntries& entries)
{
    entries.rankKeys();
    std::sort(entries.entries().begin(), entries.entries().end(), entryLess);
    return entries.collection();
}

} // namespace

OrderedMediaCollection OrderedMediaItemsModel::buildCollection(const MediaCollectionParams& params,
                                                               const MediaList& items)
{
    SortEntries entries(params);
    entries.reserve(items.size());
    for (const MediaItemPtr& item : items)
        if (item && !rejects(params, *item))
            entries.add(item);
    return sortedCollection(entries);
}

OrderedMediaCollection OrderedMediaItemsModel::collectionFromSource(const MediaCollectionParams& params,
                                                                    const OrderedMediaCollection& source)
{
    const MediaCollectionParams tests = withoutSourceFilters(params);
    if (!sameOrdering(params, source.params())) {
        // With the source in path order its own order breaks ties, sparing
        // the comparison of paths.
        const bool inPathOrder = isInPathOrder(source.params());
        SortEntries entries(params);
        entries.reserve(source.size());
        int place = 0;
        forEachStored(source, [&](const MediaItemPtr& item) {
            if (item && !rejects(tests, *item))
                entries.add(item, inPathOrder ? place : -1);
            ++place;
        });
        return sortedCollection(entries);
    }
    // Sorted and grouped alike: the source's groups as they stand, each with
    // the items the other filters let through.
    if (tests.filters.isEmpty())
        return keptByGroup(source, params, {});
    return keptByGroup(source, params, [&](const MediaItemPtr& item) { return !rejects(tests, *item); });
}

OrderedMediaCollection OrderedMediaItemsModel::restricted(const OrderedMediaCollection& source,
                                                          const MediaCollectionParams& params,
                                                          const std::function<bool(const MediaItemPtr&)>& keep)
{
    if (sameOrdering(params, source.params()))
        return keptByGroup(source, params, keep);
    SortEntries entries(params);
    entries.reserve(source.size());
    forEachStored(source, [&](const MediaItemPtr& item) {
        if (keep(item))
            entries.add(item);
    });
    entries.rankKeys();
    return entries.collection();
}

OrderedMediaCollection OrderedMediaItemsModel::targetFor(const MediaCollectionParams& params,
                                                         const OrderedMediaCollection& source) const
{
    // A source sorted and grouped like the rows gives them as they stand.
    if (!sameOrdering(params, m_collection.params()) || sameOrdering(params, source.params()))
        return collectionFromSource(params, source);
    const MediaCollectionParams tests = withoutSourceFilters(params);
    // Only narrowed: the shown items that still pass, nothing comes in.
    if (isAtLeastAsNarrow(params, m_collection.params()))
        return keptByGroup(m_collection, params, [&](const MediaItemPtr& item) { return !rejects(tests, *item); });
    // The shown items keep their order: the ones that still pass, merged
    // with the sorted newcomers.
    QSet<const MediaItem*> shown;
    shown.reserve(m_collection.size());
    SortEntries entries(params);
    entries.reserve(source.size());
    forEachStored(m_collection, [&](const MediaItemPtr& item) {
        shown.insert(item.get());
        if (!rejects(tests, *item))
            entries.add(item);
    });
    const auto split = std::ptrdiff_t(entries.size());
    forEachStored(source, [&](const MediaItemPtr& item) {
        if (!shown.contains(item.get()) && !rejects(tests, *item))
            entries.add(item);
    });
    entries.rankKeys();
    std::vector<SortEntry>& merged = entries.entries();
    std::sort(merged.begin() + split, merged.end(), entryLess);
    std::inplace_merge(merged.begin(), merged.begin() + split, merged.end(), entryLess);
    return entries.collection();
}

VirtualPath OrderedMediaItemsModel::sourcePath() const
{
    if (m_source.kind() == UniPath::FolderPath)
        return VirtualPath::parseFolder(m_source.folder());
    return m_source.virtualPath();
}

OrderedMediaCollection OrderedMediaItemsModel::watchSource(const VirtualPath& path, bool recursive, bool* complete)
{
    return pool()->watchPath(path, recursive, complete);
}

OrderedMediaCollection OrderedMediaItemsModel::poolItemsForSource(const VirtualPath& path, bool recursive,
                                                                  bool* complete)
{
    return pool()->mediaItemsForPath(path, recursive, complete);
}

OrderedMediaCollection OrderedMediaItemsModel::fullSourceCollection(bool* complete)
{
    if (complete)
        *complete = m_sourceComplete;
    if (m_sourceComplete || m_source.kind() == UniPath::NoPath)
        return m_sourceCollection;
    return poolItemsForSource(sourcePath(), m_source.flag() != 0, complete);
}

void OrderedMediaItemsModel::absorbSourceItems(const OrderedMediaCollection& items, bool complete)
{
    const int before = m_sourceCollection.size();
    forEachStored(items, [&](const MediaItemPtr& item) {
        if (item && !item->isNull() && inSourceScope(*item))
            addSourceItem(item);
    });
    if (m_sourceCollection.size() != before)
        updateTotal();
    setSourceComplete(complete && !m_loadFailed);
}

void OrderedMediaItemsModel::setSourceComplete(bool complete)
{
    m_sourceComplete = complete;
}

bool OrderedMediaItemsModel::inSourceScope(const MediaItem& item) const
{
    return m_source.kind() != UniPath::NoPath && !rejects(m_scopeParams, item);
}

void OrderedMediaItemsModel::addSourceItem(const MediaItemPtr& item)
{
    if (m_sourceSet.contains(item.get()))
        return;
    m_sourceSet.insert(item.get());
    m_sourceCollection.addMediaItem(item);
}

void OrderedMediaItemsModel::removeSourceItem(const MediaItemPtr& item)
{
    if (m_sourceSet.remove(item.get()))
        m_sourceCollection.removeMediaItem(item, true);
}

void OrderedMediaItemsModel::updateTotal()
{
    setTotalMediaItemsCount(m_sourceCollection.size());
}

// ---------------------------------------------------------------- reset

void OrderedMediaItemsModel::reload()
{
    clearPendingChanges();
    m_stashedChanges.clear();
    m_searchResultIds.clear();
    setTotalMediaItemsCount(0);
    if (m_source.kind() != UniPath::NoPath)
        m_visitedSources.insert(m_source);
    m_source = currentSource();
    m_scopeParams = MediaCollectionParams();
    if (m_source.kind() != UniPath::NoPath)
        m_scopeParams.setPathFilter(m_source);
    clearSearch();
    // The listing of the source before stops first (an empty path does only
    // that); then the pool answers for the new source, folders with their
    // subfolders when the settings ask for them.
    watchSource(VirtualPath(), true, nullptr);
    m_sourceSet.clear();
    m_sourceComplete = false;
    m_loadFailed = false;
    m_sourceCollection = OrderedMediaCollection(pathCollectionParams(MPR_Path, m_source));
    if (m_source.kind() != UniPath::NoPath) {
        bool complete = false;
        // The answer is kept as it came: a collection of the source's path,
        // whose own path filter admitted only items of the source.
        m_sourceCollection = watchSource(sourcePath(), m_source.flag() != 0, &complete);
        m_sourceComplete = complete && !m_loadFailed;
    }
    m_sourceSet.reserve(m_sourceCollection.size());
    forEachStored(m_sourceCollection, [&](const MediaItemPtr& item) { m_sourceSet.insert(item.get()); });
    clearGroupRows();
    m_collection = collectionFromSource(paramsFromSettings(), m_sourceCollection);
    rebuildGroupRows();
    updateTotal();
    m_hasItems = m_sourceCollection.size() > 0;
    m_defaultOrderCheck = !m_hasItems;
    if (m_source.kind() != UniPath::NoPath && isSearchActive())
        startSearch(m_source);
}

bool OrderedMediaItemsModel::isAtLeastAsNarrow(const MediaCollectionParams& a, const MediaCollectionParams& b)
{
    for (auto it = b.filters.cbegin(); it != b.filters.cend(); ++it) {
        const auto own = a.filters.constFind(it.key());
        if (own == a.filters.cend() || !own->filter || !it->filter || !own->filter->isSubsetOf(*it->filter))
            return false;
    }
    return true;
}

void OrderedMediaItemsModel::applyParams(const MediaCollectionParams& params)
{
    // Only a widened filter needs items that are not shown; while the
    // source is still loading, the pool holds more of them than the model.
    if (!m_sourceComplete && !isAtLeastAsNarrow(params, m_collection.params())) {
        bool complete = false;
        const OrderedMediaCollection full = fullSourceCollection(&complete);
        absorbSourceItems(full, complete);
    }
    syncRows(targetFor(params, m_sourceCollection));
}

void OrderedMediaItemsModel::onSortRoleChanged(int)
{
    applyParams(paramsFromSettings());
}

void OrderedMediaItemsModel::onGroupByChanged(int)
{
    applyParams(paramsFromSettings());
}

void OrderedMediaItemsModel::onSortOrderChanged(Qt::SortOrder)
{
    applyParams(paramsFromSettings());
}

void OrderedMediaItemsModel::updateFilter()
{
    applyParams(paramsFromSettings());
}

void OrderedMediaItemsModel::onSearchQueryChanged()
{
    m_searchResultIds.clear();
    if (isSearchActive() && m_source.kind() != UniPath::NoPath)
        startSearch(m_source);
    else
        clearSearch();
    updateFilter();
}

void OrderedMediaItemsModel::applySearchResults(const UniPath&, const QSet<QUuid>& ids)
{
    m_searchResultIds = ids;
    updateFilter();
}

// ---------------------------------------------------------------- items arriving and leaving

void OrderedMediaItemsModel::addMoreMediaItems(const VirtualPath& path, const MediaList& items, bool more)
{
    // Answers still queued for an earlier source are not this source's items.
    const bool current = m_source.kind() == UniPath::FolderPath
        ? path.schemeType() == VirtualPath::FolderScheme && path.toFolder() == m_source.folder()
        : m_source.kind() == UniPath::VirtualPathKind && path == m_source.virtualPath();
    if (!current) {
        LogToConsoleIfDebug(QStringLiteral("OrderedMediaItemsModel: a batch for %1 came after the source changed")
                                .arg(path.toString()));
        return;
    }
    // Loads of the source itself keep the order the user chose.
    if (!items.isEmpty())
        m_hasItems = true;
    admitMediaItems(items);
    // The last batch of the load: the model holds the whole source now.
    if (!more)
        setSourceComplete(!m_loadFailed);
}

void OrderedMediaItemsModel::addMediaItems(const MediaList& items)
{
    // Items new to the catalog. A smart collection takes its images from the
    // pool's verdicts alone (filtered in and out). A keyword or collection
    // takes new virtual copies here; a new master joins it once it is filled,
    // when its keywords and collections are known.
    if (items.isEmpty() || isDynamicSource(m_source))
        return;
    if (m_source.kind() != UniPath::VirtualPathKind) {
        admitMediaItems(items);
        return;
    }
    MediaList copies;
    for (const MediaItemPtr& item : items)
        if (item && !item->isMaster())
            copies.append(item);
    admitMediaItems(copies);
}

void OrderedMediaItemsModel::admitMediaItems(const MediaList& items)
{
    bool added = false;
    MediaList shown;
    for (const MediaItemPtr& item : items) {
        if (!item || item->isNull() || m_sourceSet.contains(item.get()) || !inSourceScope(*item))
            continue;
        addSourceItem(item);
        added = true;
        if (!rejects(m_collection.params(), *item))
            shown.append(item);
    }
    if (!shown.isEmpty())
        mergeMediaItems(buildCollection(m_collection.params(), shown), 0);
    if (added) {
        updateTotal();
        checkDefaultOrder();
    }
}

void OrderedMediaItemsModel::checkDefaultOrder()
{
    if (!m_defaultOrderCheck)
        return;
    m_defaultOrderCheck = false;
    const bool hadItems = m_hasItems;
    m_hasItems = true;
    const MediaCollectionParams& params = m_collection.params();
    if (hadItems || m_visitedSources.contains(m_source)
        || (params.sortProperty == MPR_Path && !params.isDescending()))
        return;
    FilterSortSettings* settings = filterSortSettings();
    m_reorderingForDefault = true;
    beginResetModel();
    settings->disconnect(this);
    settings->setSortField(PathRole);
    settings->setGroupBy(MediaCollectionParams::ByDay);
    settings->setSortOrder(Qt::AscendingOrder);
    connectSettings();
    clearGroupRows();
    m_collection = collectionFromSource(paramsFromSettings(), m_sourceCollection);
    rebuildGroupRows();
    endResetModel();
    m_reorderingForDefault = false;
}

void OrderedMediaItemsModel::removeMediaItems(const MediaList& items)
{
    QSet<QUuid> ids;
    for (const MediaItemPtr& item : items)
        if (item && !item->isNull())
            ids.insert(item->id());
    if (ids.isEmpty())
        return;
    QVector<Index> shown;
    MediaList gone;
    forEachStored(m_sourceCollection, [&](const MediaItemPtr& item) {
        if (ids.contains(item->id()))
            gone.append(item);
    });
    QSet<const MediaItem*> goneItems;
    for (const MediaItemPtr& item : gone) {
        const Index index = m_collection.indexOf(item);
        if (std::get<0>(index) >= 0)
            shown.append(index);
        removeSourceItem(item);
        goneItems.insert(item.get());
    }
    // A deleted item's pending change has nothing left to apply.
    forgetPendingItems(goneItems);
    std::sort(shown.begin(), shown.end());
    if (!shown.isEmpty())
        removeMediaItemsAt(shown);
    if (!gone.isEmpty())
        updateTotal();
}

void OrderedMediaItemsModel::addFilteredInMediaItems(const UniPath& path, const QString&, const MediaList& items,
                                                     const QVariant& data)
{
    if (data.userType() != qMetaTypeId<QUuid>()) {
        // Images that entered the smart collection shown, before the
        // catalog has their change.
        if (isDynamicSource(path))
            admitMediaItems(items);
        return;
    }
    if (!isSearchActive())
        return;
    for (const MediaItemPtr& item : items)
        if (item)
            m_searchResultIds.insert(item->id());
    admitMediaItems(items);
    updateFilter();
}

void OrderedMediaItemsModel::removeFilteredOutMediaItems(const UniPath& path, const QString&, const MediaList& items,
                                                         const QVariant& data)
{
    if (data.userType() != qMetaTypeId<QUuid>()) {
        if (isDynamicSource(path))
            removeMediaItems(items);
        return;
    }
    if (!isSearchActive())
        return;
    for (const MediaItemPtr& item : items)
        if (item)
            m_searchResultIds.remove(item->id());
    updateFilter();
}

bool OrderedMediaItemsModel::isDynamicSource(const UniPath& path) const
{
    return m_source.kind() == UniPath::VirtualPathKind && m_source.virtualPath().isDynamic()
        && path.kind() == UniPath::VirtualPathKind && path.virtualPath() == m_source.virtualPath();
}
