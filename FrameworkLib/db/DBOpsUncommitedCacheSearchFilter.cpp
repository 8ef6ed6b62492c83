/*
 * Sets up the view of one catalog search by filling in the criteria the base class judges items
 * by; m_matchAll keeps its default of true, so an item is in only if no group of conditions fails.
 */
#include "DBOpsUncommitedCacheSearchFilter.h"

DBOpsUncommitedCacheSearchFilter::DBOpsUncommitedCacheSearchFilter(const UniPath& path, const QStringList& tokens,
                                                                   const QStringList& exactTokens,
                                                                   const VirtualPathSet& virtualPaths,
                                                                   const QUuid& searchId, QObject* parent)
    : DBOpsUncommitedCacheFilter(SearchFilter, path, QVariant::fromValue(searchId), parent)
{
    m_virtualPathCriteria = virtualPaths.values();
    m_tokens = tokens;
    m_exactTokens = exactTokens;
}

DBOpsUncommitedCacheSearchFilter::DBOpsUncommitedCacheSearchFilter(const UniPath& path, const SearchTextParser& search,
                                                                   const VirtualPathSet& virtualPaths,
                                                                   const QUuid& searchId, QObject* parent)
    : DBOpsUncommitedCacheSearchFilter(path, search.tokens(), search.exactTokens(), virtualPaths, searchId, parent)
{
    // Each entry becomes a criterion of its own, so a key that occurs with two values asks for
    // both.
    SearchCriteria criteria;
    for (auto it = search.properties().cbegin(); it != search.properties().cend(); ++it)
        criteria.append({ it.key(), it.value() });
    setPropertyCriteria(criteria);
}
