#pragma once

#include "DBIdProvider.h"
#include "DBOp.h"
#include "DBQuery.h"

#include <QHash>
#include <QStringList>

// A change written item by item: one query per item, all in one splittable
// group for the main catalog file. done() follows once every item's query
// has ended, committed or failed.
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
    virtual QStringList queryStrings() const = 0;
    // One of the two: statements run through the Qt driver, or prepared and
    // bound through SQLite itself (for the hot writes).
    virtual DBQuery::QueryLogic queryLogic() const { return {}; }
    virtual DBQuery::DirectLogic directLogic() const { return nullptr; }
    virtual QHash<QString, QVariant> queryValues(const MediaItemPtr& item) const = 0;

    DBIdProvider& idProvider() const { return m_ids; }

protected slots:
    void onQueryCommited(const QString& id);
    void onQueryCanceled(const QString& id);
    void onQueryFailed(const QString& id);

private:
    void finish(const QString& id, bool committed);
    void finishIfDone();

    mutable DBIdProvider m_ids;
    MediaList m_items;
    MediaList m_committed;
    MediaList m_failed;
    QHash<QString, MediaItemPtr> m_pending;
    // The value ids whose rows each pending item's query writes.
    QHash<QString, QVariantList> m_newValues;
    // The values handed to the writer, kept until the operation ends so
    // that they are freed on this thread, where they were made: freed by
    // the writer they would wait on this thread's allocator lock.
    QList<QHash<QString, QVariant>> m_sentValues;
};
