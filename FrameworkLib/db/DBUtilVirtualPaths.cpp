/*
 * Turns the keyword and collection paths of an item into catalog ids and back.
 * assignVirtualPathIds has to run before cachedVirtualPathsString, because a path without an id is
 * left out of the cached text. virtualPathsFromCachedString reads that text through the same kind
 * of id provider.
 */
#include "DBUtil.h"

#include "DBIdProvider.h"
#include "DBSearchTokenizer.h"

namespace DBUtil {

QString searchVirtualPathsString(const MediaItem& item)
{
    return DBSearchTokenizer::tokenize(item.virtualPaths()).join(QLatin1Char(' '));
}

VirtualPathSet catalogVirtualPaths(const MediaItem& item)
{
    VirtualPathSet kept;
    for (const VirtualPath& path : item.virtualPaths().toSet()) {
        const bool catalogScheme =
            path.schemeType() == VirtualPath::KeywordScheme || path.schemeType() == VirtualPath::CollectionScheme;
        if (catalogScheme && path.isValid() && !path.isEmpty())
            kept.insert(path);
    }
    return kept;
}

QString cachedVirtualPathsString(const MediaItem& item, const DBIdProvider& ids, QVariantList& pathIds)
{
    QStringList texts;
    for (const VirtualPath& path : catalogVirtualPaths(item)) {
        const qint64 id = ids.pathId(path);
        if (id < 0)
            continue;
        // Ids are added to pathIds and to the text together, so both hold the same ids in the same
        // order: 3 and 7 give "3,7".
        pathIds << id;
        texts << QString::number(id);
    }
    return texts.join(QLatin1Char(','));
}

void assignVirtualPathIds(const MediaItem& item, DBIdProvider& ids, QList<qint64>& newIds, VirtualPathList& newPaths)
{
    for (const VirtualPath& path : catalogVirtualPaths(item)) {
        if (ids.pathId(path) >= 0)
            continue;
        // The two output lists grow together: newIds[i] belongs to newPaths[i]. Both are appended
        // to, so the overload for a whole list can collect over many items.
        newIds << ids.addPath(path);
        newPaths << path;
    }
}

void assignVirtualPathIds(const MediaList& items, DBIdProvider& ids, QList<qint64>& newIds, VirtualPathList& newPaths)
{
    for (const MediaItemPtr& item : items) {
        if (item)
            assignVirtualPathIds(*item, ids, newIds, newPaths);
    }
}

QList<qint64> releaseVirtualPathIds(DBIdProvider& ids, const VirtualPathList& paths)
{
    QList<qint64> released;
    for (const VirtualPath& path : paths) {
        const qint64 id = ids.releasePath(path);
        if (id >= 0)
            released << id;
    }
    return released;
}

VirtualPaths virtualPathsFromCachedString(const DBIdProvider& ids, const QString& text)
{
    VirtualPaths paths;
    // Splitting an empty text would still give one empty token.
    if (text.isEmpty())
        return paths;
    for (const QString& token : text.split(QLatin1Char(','))) {
        bool ok = false;
        const qint64 id = token.toLongLong(&ok);
        if (!ok)
            continue;
        const VirtualPath path = ids.path(id);
        // Tokens that are no number and ids without a usable path are skipped, so "3,x,7" yields
        // at most the paths of 3 and 7.
        if (path.isValid() && !path.isEmpty())
            paths.insert(path);
    }
    return paths;
}

} // namespace DBUtil
