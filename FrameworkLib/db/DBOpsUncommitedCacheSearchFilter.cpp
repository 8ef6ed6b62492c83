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
