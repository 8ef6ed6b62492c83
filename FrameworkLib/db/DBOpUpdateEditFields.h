#pragma once

#include "DBOpMultiUpdate.h"
#include "DBOpUpdateEditFieldsParamsType.h"

// Rewrites the virtual-path fields of edits the catalog holds: the edit's
// path links, the search row's path words and the edit's cached path ids.
// The field list says what changed; the virtual paths are what it can name.
class DBOpUpdateEditFields : public DBOpMultiUpdate
{
    Q_OBJECT
public:
    DBOpUpdateEditFields(const DBIdProvider& cache, const MediaList& items, const DBOpUpdateEditFieldsParamsType& fields,
                         QObject* parent = nullptr);

    DBOpUpdateEditFieldsParamsType fields() const { return m_fields; }

protected:
    // The user's changes: those of a selection stand or fall together.
    bool committedTogether() const override { return true; }
    QStringList queryStrings() const override;
    DBQuery::QueryLogic queryLogic() const override;
    QHash<QString, QVariant> queryValues(const MediaItemPtr& item) const override;

private:
    DBOpUpdateEditFieldsParamsType m_fields;
};
