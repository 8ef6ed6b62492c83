#pragma once

#include "DBOpMultiUpdate.h"

// Records items whose file now lies in another folder or under another name:
// links the edit to the new folder's row (adding the row when new), writes
// the file name and time into the media file and the search row's texts.
class DBOpMoveMediaItems : public DBOpMultiUpdate
{
    Q_OBJECT
public:
    DBOpMoveMediaItems(const DBIdProvider& cache, const MediaList& items, QObject* parent = nullptr);

protected:
    QStringList queryStrings() const override;
    DBQuery::QueryLogic queryLogic() const override;
    QHash<QString, QVariant> queryValues(const MediaItemPtr& item) const override;
};
