#pragma once

#include "DBOpsUncommitedCacheFilter.h"
#include "SearchTextParser.h"

#include <QUuid>

// The view of one catalog search: its scope, its plain and quoted words and
// the virtual paths an item must carry (each itself or a path below it),
// and the property criteria of its search text.
// Its verdicts carry the search's id.
class DBOpsUncommitedCacheSearchFilter : public DBOpsUncommitedCacheFilter
{
    Q_OBJECT
public:
    DBOpsUncommitedCacheSearchFilter(const UniPath& path, const QStringList& tokens, const QStringList& exactTokens,
                                     const VirtualPathSet& virtualPaths, const QUuid& searchId, QObject* parent = nullptr);
    // With the property criteria of the search text as well (ISO, f-stop,
    // exposure, e-mail, folder words), every one required.
    DBOpsUncommitedCacheSearchFilter(const UniPath& path, const SearchTextParser& search,
                                     const VirtualPathSet& virtualPaths, const QUuid& searchId, QObject* parent = nullptr);
};
