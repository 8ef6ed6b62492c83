#pragma once

#include "MediaItemsQuery.h"

#include <QHash>
#include <QStringList>
#include <QVariant>

#include <functional>

class ImageMediaItem;

// The query that stands for one media item: it equals only a query of the
// very same item, and other queries are matched against its property
// values. The values are read on first use and kept, so a strict query is
// evaluated from one thread at a time.
class StrictQuery : public MediaItemsQuery::Query
{
public:
    explicit StrictQuery(const MediaItemPtr& item);

    bool differs(const Query& other) const override;
    bool matches(const Query& other) const override { return !differs(other); }
    bool isStrict() const override { return true; }
    bool isEmpty() const override { return !m_item || m_item->id().isNull(); }
    QList<MediaItemsQuery::Term> terms() const override { return {}; }
    int mode() const override { return 1; }
    QString encode() const override { return QString(); }
    void clear() override;

    const MediaItemPtr& item() const { return m_item; }
    // The item's searchable values, with its search words as MPR_FullText.
    const QHash<int, QVariant>& propertyValues() const;

    // The words the catalog's search table holds for an image item, a text
    // per column. The catalog library installs them at start; without them
    // an image's values have no MPR_FullText and a log line says so.
    using CatalogWords = std::function<QStringList(const ImageMediaItem& image)>;
    static void installCatalogWords(CatalogWords words);

private:
    MediaItemPtr m_item;
    mutable QHash<int, QVariant> m_cache;
};
