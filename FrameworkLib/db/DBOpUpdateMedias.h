#pragma once

#include "DBOpMultiUpdate.h"

// Rewrites the capture data of the media row behind each item, its
// attribute links (new values added) and the search row's attribute words.
class DBOpUpdateMedias : public DBOpMultiUpdate
{
    Q_OBJECT
public:
    DBOpUpdateMedias(const DBIdProvider& cache, const MediaList& items, QObject* parent = nullptr);

protected:
    QStringList queryStrings() const override;
    DBQuery::QueryLogic queryLogic() const override;
    QHash<QString, QVariant> queryValues(const MediaItemPtr& item) const override;
};
