#pragma once

#include "DBOpMultiUpdate.h"

// Rewrites the whole edit state of items the catalog holds: parameters and
// history, the edit row, the search row's attribute and virtual-path texts,
// the edit's attribute values and virtual-path links.
class DBOpUpdateEdits : public DBOpMultiUpdate
{
    Q_OBJECT
public:
    DBOpUpdateEdits(const DBIdProvider& cache, const MediaList& items, QObject* parent = nullptr);

protected:
    // The user's changes: those of a selection stand or fall together.
    bool committedTogether() const override { return true; }
    QStringList queryStrings() const override;
    DBQuery::QueryLogic queryLogic() const override;
    QHash<QString, QVariant> queryValues(const MediaItemPtr& item) const override;
};
