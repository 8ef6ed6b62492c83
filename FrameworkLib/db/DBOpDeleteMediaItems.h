#pragma once

#include "DBOpMultiUpdate.h"

// Removes items from the catalog: mode 0 sets each edit's Deleted flag to
// the item's, mode 1 deletes the edit (its copies with it), mode 2 the media
// file behind it (every edit of the file with it). The search rows of
// deleted edits go too.
class DBOpDeleteMediaItems : public DBOpMultiUpdate
{
    Q_OBJECT
public:
    DBOpDeleteMediaItems(const DBIdProvider& cache, const MediaList& items, int mode, QObject* parent = nullptr);

    int mode() const { return m_mode; }

protected:
    QStringList queryStrings() const override;
    DBQuery::QueryLogic queryLogic() const override;
    QHash<QString, QVariant> queryValues(const MediaItemPtr& item) const override;

private:
    int m_mode;
};
