// Smart collections: a query's criteria to edit ids, edit ids to items, and
// the loads of keyword paths, collections and smart collections.
#include "MediaItemsPoolLoader.h"

#include "DBThread.h"
#include "DBUtil.h"
#include "FilePathString.h"
#include "ImageMediaItem.h"
#include "LogToConsole.h"
#include "PoolLoaderStatements.h"
#include "SVDBool.h"
#include "SVDFullText.h"
#include "SVDVirtualPaths.h"
#include "StringUtils.h"

#include <QMap>
#include <QSqlRecord>

#include <algorithm>
#include <vector>

namespace {

// Each of the three property sets here names one family of criteria. evaluateQuery passes a set to
// takeSearchValues and gives what comes back to the search that answers that family, so adding a
// property to a set also decides which search receives it.
const QSet<int>& customAttributeProperties()
{
    // A function-local static is built on the first call and lives on, so the returned reference
    // stays valid for callers.
    static const QSet<int> properties { MPR_EditedCaptureTime, MPR_IsVirtualCopy, MPR_HasEdits, MPR_IsCropped,
                                        0x65786999 };
    return properties;
}

const QSet<int>& columnAttributeProperties()
{
    static const QSet<int> properties { MPR_FileName, MPR_CaptureTime, MPR_EditTime };
    return properties;
}

const QSet<int>& virtualPathProperties()
{
    static const QSet<int> properties { MPR_VirtualPaths, MPR_Keywords, MPR_Collections };
    return properties;
}

// Sorts item lists by folder, file name, then masters before their virtual
// copies. The folders are put in order once, and items then compare by the
// folders' ranks: most items share their folder with many others.
void sortByPath(MediaList& items)
{
    // Keys are the exact folder texts, so a folder shared by many items is entered once. The zeros
    // are placeholders until the ranks are assigned below.
    QHash<QString, int> ranks;
    for (const MediaItemPtr& item : qAsConst(items))
        ranks.insert(item->mediaFile().path().folder(), 0);
    QStringList folders = ranks.keys();
    std::sort(folders.begin(), folders.end(), [](const QString& a, const QString& b) { return bf_pathicmp(a, b) < 0; });
    // If three sorted folders compare as equal, equal, greater, they get ranks 0, 0 and 1. Without
    // the shared rank, items of two folders that differ only in spelling would stay in separate
    // blocks instead of being merged by file name.
    int rank = 0;
    for (int i = 0; i < folders.size(); ++i) {
        // Folders the path order holds equal share a rank.
        if (i > 0 && bf_pathicmp(folders.at(i - 1), folders.at(i)) != 0)
            ++rank;
        ranks[folders.at(i)] = rank;
    }
    // Pairing each item with its rank means one hash lookup per item, not two per comparison, and
    // leaves the sort to compare plain numbers first.
    std::vector<std::pair<int, MediaItemPtr>> ranked;
    ranked.reserve(size_t(items.size()));
    for (const MediaItemPtr& item : qAsConst(items))
        ranked.emplace_back(ranks.value(item->mediaFile().path().folder()), item);
    // Compares by rank, then file name, then virtual id. Items equal in all three keep the order
    // they came in.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first)
            return a.first < b.first;
        const int name = bf_pathicmp(a.second->mediaFile().path().fileName(), b.second->mediaFile().path().fileName());
        if (name != 0)
            return name < 0;
        return VirtualFileId::compare(a.second->virtualFileId(), b.second->virtualFileId()) < 0;
    });
    for (int i = 0; i < items.size(); ++i)
        items[i] = ranked[size_t(i)].second;
}

// Items of a virtual path: by folder and file name in path order, masters
// before their virtual copies.
bool virtualPathItemBefore(const MediaItemPtr& a, const MediaItemPtr& b)
{
    const FilePathString& pa = a->mediaFile().path();
    const FilePathString& pb = b->mediaFile().path();
    int order = bf_pathicmp(pa.folder(), pb.folder());
    if (order == 0)
        order = bf_pathicmp(pa.fileName(), pb.fileName());
    if (order != 0)
        return order < 0;
    const VirtualFileId& ia = a->virtualFileId();
    const VirtualFileId& ib = b->virtualFileId();
    // An id list of length 1 marks a master. Sizes 1 and 3 put the master first; sizes 1 and 1
    // give false both ways, so two masters at one path count as equal and their order is left to
    // the caller's stable sort. Ids are compared only when neither side is a master.
    if (ia.ids.size() == 1 || ib.ids.size() == 1)
        return ia.ids.size() < ib.ids.size();
    return VirtualFileId::compare(ia, ib) < 0;
}

// Keywords get the keyword root alone, collections the collection root alone, and any other
// property both. Matching against a root asks whether an item is filed anywhere below it.
VirtualPathSet rootsFor(int property)
{
    VirtualPathSet roots;
    if (property != MPR_Collections)
        roots.insert(VirtualPath(QStringLiteral("kywd:||")));
    if (property != MPR_Keywords)
        roots.insert(VirtualPath(QStringLiteral("coll:||")));
    return roots;
}

} // namespace

// Criteria go to the search of their family; one that no family takes is
// left out, in either mode. Mode 1 stops at the first empty set. A keyword
// presence test is the only yes-or-no test on paths the catalog answers;
// one on all virtual paths or on collections finds nothing.
QSet<QUuid> MediaItemsPoolLoader::evaluateQuery(const std::shared_ptr<DBThread>& db, const MediaItemsQuery& query,
                                                bool* ok) const
{
    // Mode 0 joins the sets of the criteria, mode 1 intersects them. Any other mode gives an empty
    // set and leaves *ok as it was, so the caller sees a search that found nothing, not a failure.
    const int mode = query.query()->mode();
    if (mode != 0 && mode != 1)
        return {};
    const bool all = mode == 1;
    // A local list that isn't const, because the take calls below divide it among the families.
    SearchCriteria criteria = query.searchValues();
    const SearchCriteria folders = takeSearchValues(criteria, { MPR_Path });
    const SearchCriteria fullText = takeSearchValues(criteria, { MPR_FullText });
    const SearchCriteria custom = takeSearchValues(criteria, customAttributeProperties());
    const SearchCriteria columns = takeSearchValues(criteria, columnAttributeProperties());
    const SearchCriteria virtualPaths = takeSearchValues(criteria, virtualPathProperties());
    const SearchCriteria media = takeMediaAttributeSearchValues(criteria);
    const SearchCriteria edits = takeEditAttributeSearchValues(criteria);

    QSet<QUuid> result;
    // Tells "no set yet" from "an empty set so far". With {a, b} then {b, c}, mode 1 takes over
    // the first set and intersects to {b}; had it intersected from the start, the empty initial
    // result would always win. Mode 0 gives {a, b, c}.
    bool first = true;
    // Returns false when the evaluation is over.
    auto add = [&](const QSet<QUuid>& ids) {
        // The search has already run as the argument of this call, so a failure shows here and its
        // ids are dropped.
        if (!*ok)
            return false;
        if (!all)
            result.unite(ids);
        else if (first)
            result = ids;
        else
            result.intersect(ids);
        first = false;
        return !(all && result.isEmpty());
    };

    // The emptiness test comes first so that a family without criteria adds no set at all. An
    // empty set from a family nobody asked about would wipe out a mode 1 result.
    if (!folders.isEmpty() && !add(searchFolders(db, folders, all, ok)))
        return {};
    // Each path criterion makes a set of its own, while the folder, custom, column and attribute
    // searches get their whole family at once along with the mode.
    for (const SearchCriterion& c : virtualPaths) {
        const SearchValueData* value = c.second.data();
        QSet<QUuid> ids;
        if (value && value->type() == SearchValueType::Bool) {
            // Whether the item is filed under no keyword at all, or under some.
            const auto* empty = static_cast<const SVDBool*>(value);
            // A value of true asks for items under no keyword, hence MatchNone; false asks for
            // items under at least one, hence MatchAny. For other yes-or-no tests ids stays empty
            // and still goes to add, which ends a mode 1 query with nothing.
            if (c.first == MPR_Keywords && empty->kind == SVDBool::KeywordPathsEmpty)
                ids = searchVirtualPaths(db, rootsFor(c.first), empty->value ? MatchNone : MatchAny, ok);
        } else if (value && value->type() == SearchValueType::VirtualPaths) {
            const auto* paths = static_cast<const SVDVirtualPaths*>(value);
            // Any set mode other than Any and None is treated as MatchAll.
            const MatchCollectionMode m = paths->setMode == SetMatchMode::Any ? MatchAny
                : paths->setMode == SetMatchMode::None                        ? MatchNone
                                                                               : MatchAll;
            ids = searchVirtualPaths(db, paths->pathSet.toSet(), m, ok);
        } else {
            // No path test: nothing to ask.
            continue;
        }
        if (!add(ids))
            return {};
    }
    if (!custom.isEmpty() && !add(searchCustomAttributes(db, custom, all, ok)))
        return {};
    if (!columns.isEmpty() && !add(searchColumnAttributes(db, columns, all, ok)))
        return {};
    if (!media.isEmpty() && !add(searchAttributes(db, media, all, ok)))
        return {};
    if (!edits.isEmpty() && !add(searchAttributes(db, edits, all, ok)))
        return {};
    for (const SearchCriterion& c : fullText) {
        const SearchValueData* value = c.second.data();
        QSet<QUuid> ids;
        // Words to match, or nothing: the word index has no match for a
        // text without words.
        if (value && value->type() == SearchValueType::FullText) {
            const QStringList& tokens = static_cast<const SVDFullText*>(value)->tokens;
            // Without tokens the empty set is still added: mode 0 is unchanged by it, mode 1 ends
            // with no items.
            if (!tokens.isEmpty())
                ids = searchFts(db, PoolLoaderStatements::fullTextEdits(), DBUtil::ftsSearchString(tokens, 0), ok);
        }
        if (!add(ids))
            return {};
    }
    // When no family had criteria, this returns the empty set, not the whole catalog.
    return *ok ? result : QSet<QUuid>();
}

// Runs one statement and appends its items to the list, without clearing it first. A false return
// can leave rows read before the failure in the list, so callers must check it before relying on
// the items.
bool MediaItemsPoolLoader::readItems(const std::shared_ptr<DBThread>& db, const QString& statement,
                                     const std::function<void(QSqlQuery&)>& bind, const QString& folder,
                                     bool keepDeleted, MediaList& items) const
{
    // Rows are read where the query stands: no record is built per row.
    int columns = -1;
    // A null folder means column 0 of each row holds the folder and the item's columns start at 1.
    // Otherwise all rows belong to the given folder and the item starts at column 0. An empty but
    // non-null string counts as a given folder.
    const int first = folder.isNull() ? 1 : 0;
    DBUtil::ItemRowCache cache;
    return DBThread::execQueryRows(db.get(), db->statementCache(), statement, bind, [&](const QSqlQuery& row) {
        // Counted on the first row only, since record() builds a whole record and the column count
        // is the same for all rows of a statement.
        if (columns < 0)
            columns = row.record().count();
        auto item = DBUtil::imageMediaItemFromQuery(m_ids, first ? toFolderPath(row.value(0).toString()) : folder, row,
                                                    columns, first, &cache);
        if (item && !item->isNull() && (keepDeleted || !item->isDeleted()))
            items.append(item);
    });
}

// Items already registered are taken from memory, and only the remaining ids are read from the
// catalog. Ids without a row are left out silently. *ok is cleared on failure but never set to
// true, so the caller must start it as true.
MediaList MediaItemsPoolLoader::loadItemsById(const std::shared_ptr<DBThread>& db, const QSet<QUuid>& editIds,
                                              bool* ok) const
{
    MediaList items;
    QList<QUuid> notCached;
    for (const QUuid& id : editIds) {
        const auto item = m_ids.registeredItem(id);
        if (!item)
            notCached.append(id);
        else if (!item->isDeleted())
            items.append(item);
    }
    // With a batch size of n, 2n + 3 ids run as batches of n, n and 3, which bounds the
    // placeholders in one statement.
    for (int start = 0; start < notCached.size(); start += kIdBatchSize) {
        const int count = std::min(kIdBatchSize, int(notCached.size()) - start);
        QStringList marks;
        for (int i = 0; i < count; ++i)
            marks.append(QStringLiteral("?"));
        const bool ran = readItems(
            db, PoolLoaderStatements::itemsByEditIds().arg(marks.join(QStringLiteral(", "))),
            [&](QSqlQuery& query) {
                // Values bind by position, so there must be exactly as many as the question marks
                // joined above.
                for (int i = 0; i < count; ++i)
                    query.addBindValue(notCached.at(start + i).toString());
            },
            QString(), false, items);
        // One failed batch discards everything gathered, including the registered items, so a
        // partial list is never returned as the answer.
        if (!ran) {
            *ok = false;
            return {};
        }
    }
    // Set iteration and the split between registered and read items leave no useful order, so the
    // whole list is sorted at the end.
    sortByPath(items);
    return items;
}

bool MediaItemsPoolLoader::loadVirtualPath(const std::shared_ptr<DBThread>& db, long long virtualPathId,
                                           MediaList& items) const
{
    items.clear();
    MediaList read;
    const bool ran = readItems(
        db, PoolLoaderStatements::itemsOfVirtualPath(),
        [&](QSqlQuery& query) { query.bindValue(QStringLiteral(":virtualPathId"), virtualPathId); }, QString(), false,
        read);
    // One sort: rows read later go before equal ones, as a lower-bound
    // insertion puts them.
    std::reverse(read.begin(), read.end());
    // Rows r1 and r2 that compare equal arrive here reversed as r2, r1, and the stable sort keeps
    // them that way. An unstable sort would lose this order.
    std::stable_sort(read.begin(), read.end(), virtualPathItemBefore);
    items = read;
    return ran;
}

// Every way out emits virtualPathLoadFinished once, with the same flag it returns. A new early
// return must do so too. The static and dynamic loads it calls leave that signal to this method.
bool MediaItemsPoolLoader::processLoadVirtualPathRequest(const MediaItemsRequest& request)
{
    const VirtualPath& path = request->virtualPath;
    // The locked pointer keeps the database thread object alive until the request is done.
    auto db = m_thread.lock();
    if (!db) {
        LogToConsole(QStringLiteral("MediaItemsPoolLoader: %1 cannot be loaded, the catalog has closed.")
                         .arg(path.toString()));
        emit virtualPathLoadFinished(request, false);
        return false;
    }
    // Validity is tested before the path's data is looked at.
    const bool dynamic = path.isValid() && path.data().kind() == VirtualPath::Data::QueryData;
    const QString recursive = request->recursive ? QStringLiteral("Yes") : QStringLiteral("No");
    db->setStatusLine(QStringLiteral("Loading media items for virtual path: %1 recursively: %2")
                         .arg(path.toString(), recursive));
    if (dynamic) {
        // A query without criteria holds nothing to load; one whose criteria
        // the catalog cannot search (such as one that names one item) fails.
        const MediaItemsQuery query = MediaItemsQuery::fromVirtualPath(path);
        if (query.isEmpty()) {
            emit virtualPathLoadFinished(request, true);
            return true;
        }
        // Without this test evaluateQuery would find no family to search and return an empty set
        // with ok still true, and the collection would be reported as loaded and empty.
        if (query.searchValues().isEmpty()) {
            LogToConsole(QStringLiteral("MediaItemsPoolLoader: the query of %1 has no criteria the catalog can search.")
                             .arg(path.toString()));
            emit virtualPathLoadFinished(request, false);
            return false;
        }
    }
    const bool ok = dynamic ? processLoadDynamicVirtualPathRequest(db, request)
                            : processLoadStaticVirtualPathRequest(db, request);
    db->setStatusLine(QStringLiteral("Media items for virtual path: %1 recursively: %2 loaded.")
                         .arg(path.toString(), recursive));
    if (!ok)
        LogToConsole(QStringLiteral("MediaItemsPoolLoader: the items of %1 could not be read.").arg(path.toString()));
    emit virtualPathLoadFinished(request, ok);
    return ok;
}

// Hands each path text and its id to the callback: the one path that matches exactly, or with
// recursive those matching the prefix pattern. Returns false without running anything when there
// is no secondary statement cache.
bool MediaItemsPoolLoader::readVirtualPathRows(const std::shared_ptr<DBThread>& db, const VirtualPath& path,
                                               bool recursive,
                                               const std::function<void(const QString&, qint64)>& row) const
{
    const QString statement = recursive ? PoolLoaderStatements::virtualPathsUnder()
                                        : PoolLoaderStatements::virtualPathByText();
    const QString bound = recursive ? PoolLoaderStatements::likePrefixPattern(path.toString()) : path.toString();
    return db->secondaryStatementCache()
        && DBThread::execQuery(
            db.get(), db->secondaryStatementCache(), statement,
            [&](QSqlQuery& query) { query.bindValue(QStringLiteral(":virtualpath"), bound); },
            [&](const QSqlRecord& record) {
                if (record.count() == 2)
                    row(record.value(0).toString(), record.value(1).toLongLong());
            });
}

// Each path found (the request's own first when the catalog lacks it) is
// announced and, unless a receiver declines it, loaded; any path that
// cannot be read fails the request, so the pool keeps it unloaded.
bool MediaItemsPoolLoader::processLoadStaticVirtualPathRequest(const std::shared_ptr<DBThread>& db,
                                                               const MediaItemsRequest& request)
{
    const VirtualPath& own = request->virtualPath;
    // All rows are collected before any path is loaded. The map keeps one entry per text and sorts
    // by it, so a path comes before longer ones that begin with its text.
    QMap<QString, qint64> paths;
    if (!readVirtualPathRows(db, own, request->recursive,
                             [&](const QString& text, qint64 id) { paths.insert(text, id); }))
        return false;
    bool ok = true;
    if (!paths.contains(own.toString())) {
        bool proceed = true;
        emit aboutToLoadVirtualPath(own, proceed);
        if (proceed) {
            MediaList none;
            emit virtualPathLoaded(own, none);
        }
    }
    for (auto it = paths.cbegin(); it != paths.cend(); ++it) {
        const VirtualPath path(it.key());
        // Reset for each path, so declining one doesn't affect the next. The flag is read as soon
        // as the emit returns, so a receiver has to change it during the call.
        bool proceed = true;
        emit aboutToLoadVirtualPath(path, proceed);
        if (!proceed)
            continue;
        MediaList items;
        // A failed path isn't announced as loaded, but the loop goes on, so the other paths still
        // reach their receivers while the request as a whole fails.
        if (loadVirtualPath(db, it.value(), items))
            emit virtualPathLoaded(path, items);
        else
            ok = false;
    }
    return ok;
}

// Evaluates the query to edit ids, then turns the ids into items. The request's recursive flag
// plays no part, and no receiver is asked to decline as in the static load.
bool MediaItemsPoolLoader::processLoadDynamicVirtualPathRequest(const std::shared_ptr<DBThread>& db,
                                                                const MediaItemsRequest& request)
{
    const MediaItemsQuery query = MediaItemsQuery::fromVirtualPath(request->virtualPath);
    bool ok = true;
    const QSet<QUuid> ids = evaluateQuery(db, query, &ok);
    MediaList items = ok ? loadItemsById(db, ids, &ok) : MediaList();
    // Also emitted with an empty list when nothing matches, so receivers can tell an empty
    // collection from a failed load, which emits nothing here.
    if (ok)
        emit virtualPathLoaded(request->virtualPath, items);
    return ok;
}
