#pragma once

#include "DBOpsUncommitedCachePrivate.h"

// The store the media items pool uses: the latest version of every item an
// unfinished operation adds or changes, and the items operations remove, in
// memory; every change runs through the filters.
class MemoryPrivate : public DBOpsUncommitedCachePrivate
{
public:
    bool enable() override;
    bool disable() override;
    void addItems(const MediaList& items) override;
    void removeItems(const MediaList& items) override;
    QList<QUuid> discardItems(const QList<QUuid>& ids) override;
    bool isEnabled() const override { return m_enabled; }
    QList<QUuid> itemIds() const override { return m_items.keys(); }
    void refilterAll() override;
    void filterAdded(DBOpsUncommitedCacheFilter* filter) override;

    MediaItemPtr item(const QUuid& id) const { return m_items.value(id); }

private:
    bool m_enabled = false;
    QHash<QUuid, MediaItemPtr> m_items;
    QHash<QUuid, MediaItemPtr> m_removed;
};
