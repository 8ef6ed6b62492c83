#pragma once

#include "DBOpMultiUpdate.h"

// Rewrites the media-file row behind each item from its media-file record.
class DBOpUpdateMediaFiles : public DBOpMultiUpdate
{
    Q_OBJECT
public:
    DBOpUpdateMediaFiles(const DBIdProvider& cache, const MediaList& items, QObject* parent = nullptr);

protected:
    QStringList queryStrings() const override;
    DBQuery::QueryLogic queryLogic() const override;
    QHash<QString, QVariant> queryValues(const MediaItemPtr& item) const override;
};
