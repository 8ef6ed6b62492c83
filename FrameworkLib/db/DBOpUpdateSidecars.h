#pragma once

#include "DBOpMultiUpdate.h"

// Rewrites the sidecar columns and the scanner version of the media-file row
// behind each item.
class DBOpUpdateSidecars : public DBOpMultiUpdate
{
    Q_OBJECT
public:
    DBOpUpdateSidecars(const DBIdProvider& cache, const MediaList& items, QObject* parent = nullptr);

protected:
    QStringList queryStrings() const override;
    DBQuery::QueryLogic queryLogic() const override;
    QHash<QString, QVariant> queryValues(const MediaItemPtr& item) const override;
};
