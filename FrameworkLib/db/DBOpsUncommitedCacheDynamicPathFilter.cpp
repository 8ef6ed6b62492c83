#include "DBOpsUncommitedCacheDynamicPathFilter.h"

#include "LogToConsole.h"

DBOpsUncommitedCacheDynamicPathFilter::DBOpsUncommitedCacheDynamicPathFilter(const UniPath& path, QObject* parent)
    : DBOpsUncommitedCacheFilter(DynamicPathFilter, path, QVariant(), parent)
{
    if (path.kind() == UniPath::VirtualPathKind && path.virtualPath().isDynamic()) {
        LogToConsole(QStringLiteral("DBOpsUncommitedCacheDynamicPathFilter: the query of %1 cannot be read; its "
                                    "uncommitted members are not shown.")
                         .arg(path.virtualPath().toString()));
        m_judgesNothingIn = true;
    }
}
