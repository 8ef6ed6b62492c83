#pragma once

#include "DBOpMultiUpdate.h"

// Writes items new to the catalog: finds or adds the folder, adds the media
// file (a virtual copy shares its master's), the media row, the search row,
// the edit with its parameters, new attribute values and the link rows.
class DBOpAddMediaItems : public DBOpMultiUpdate
{
    Q_OBJECT
public:
    DBOpAddMediaItems(const DBIdProvider& cache, const MediaList& items, QObject* parent = nullptr);

protected:
    QStringList queryStrings() const override;
    DBQuery::DirectLogic directLogic() const override;
    QHash<QString, QVariant> queryValues(const MediaItemPtr& item) const override;
};
