#pragma once

#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QUuid>

// The thumbnail pixmaps the renderer has received, by item id, so that a
// thumbnail scrolling back into view (or shown by the other view) appears at
// once. Least recently used goes first; the bound is the total pixel count,
// and a prune goes down to 80 % of it so the next inserts do not prune again.
// Speculative pixmaps (for hidden thumbnails) wait at the eviction end.
class ThumbnailRenderCache : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 DefaultMax = 100000000;

    explicit ThumbnailRenderCache(QObject* parent = nullptr);
    ~ThumbnailRenderCache() override;

    void insert(const QUuid& id, const QPixmap& pixmap, bool fromThumbnailData, bool speculative);
    // A hit also makes the entry the most recently used.
    bool find(const QUuid& id, QPixmap& pixmap, bool& fromThumbnailData);

    qint64 size() const { return m_size; }
    int count() const { return m_entries.size(); }
    qint64 max() const { return m_max; }
    void setMax(qint64 max);
    void prune();
    void clear();

signals:
    // The pixel count after an insert, prune or clear.
    void sizeChanged(qint64 pixels);

private:
    struct Entry
    {
        QUuid id;
        QPixmap pixmap;
        bool fromThumbnailData = false;
        Entry* prev = nullptr;
        Entry* next = nullptr;
    };

    static qint64 pixelsOf(const QPixmap& pixmap);
    void unlink(Entry* entry);
    void pushFront(Entry* entry);
    void pushBack(Entry* entry);
    void moveToFront(Entry* entry);
    void moveToBack(Entry* entry);

    qint64 m_max = DefaultMax;
    qint64 m_size = 0;
    QHash<QUuid, Entry*> m_entries;
    Entry* m_front = nullptr;
    Entry* m_back = nullptr;
};
