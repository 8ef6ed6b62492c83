#pragma once

#include "DBIdProvider.h"
#include "DBOp.h"
#include "DBQuery.h"

#include <QHash>
#include <QStringList>
#include <QVector>

class DBQueryOutcomes;

// A change written item by item: one query per item, all in one splittable
// group for the main catalog file. done() follows once every item's query
// has ended, committed or failed. A change the user made to many items at
// once (a rating of a selection) is one group the writer commits in one
// transaction, so that a kill leaves it with all of them or none.
class DBOpMultiUpdate : public DBOp
{
    Q_OBJECT
public:
    DBOpMultiUpdate(const DBIdProvider& cache, const MediaList& items, QObject* parent = nullptr);

    // The items' queries go to the writer this many at a time as they are
    // built, not all at the end.
    static constexpr int kHandOnQueries = 100;

    void start() override;
    MediaList mediaItems() const override { return m_items; }
    MediaList committedMediaItems() const override { return m_committed; }
    MediaList failedMediaItems() const override { return m_failed; }

protected:
    // Whether the items' queries are committed together: built in full and
    // handed to the writer as one group that is never split.
    virtual bool committedTogether() const { return false; }
    virtual QStringList queryStrings() const = 0;
    // One of the two: statements run through the Qt driver, or prepared and
    // bound through SQLite itself (for the hot writes).
    virtual DBQuery::QueryLogic queryLogic() const { return {}; }
    virtual DBQuery::DirectLogic directLogic() const { return nullptr; }
    virtual QHash<QString, QVariant> queryValues(const MediaItemPtr& item) const = 0;

    DBIdProvider& idProvider() const { return m_ids; }

private:
    // tag: the item's place in m_sent.
    void onQueryEnded(int tag, bool committed);
    void onQueryCanceled(int tag);
    void finishIfDone();
    // Frees the values of the items answered whose values the writer no
    // longer shares.
    void freeDoneValues();
    // Frees the query and values of the item answered unless the writer
    // still shares them; false when it does.
    bool freeSent(int tag);

    mutable DBIdProvider m_ids;
    MediaList m_items;
    MediaList m_committed;
    MediaList m_failed;
    DBQueryOutcomes* m_outcomes = nullptr;
    // Each item whose query went to the writer, null once answered.
    QVector<MediaItemPtr> m_sent;
    int m_unanswered = 0;
    // The value ids whose rows each item's query writes.
    QVector<QVariantList> m_newValues;
    // The queries and values handed to the writer. Each is freed here,
    // where it was made, once its item is answered and the writer has let go
    // of it: freed by the writer they would wait on this thread's allocator
    // lock.
    QVector<DBQuery> m_sentQueries;
    // What a freed query's place holds: made once, not once per query.
    DBQuery m_noQuery;
    QVector<QHash<QString, QVariant>> m_sentValues;
    QVector<int> m_doneValues;
};
