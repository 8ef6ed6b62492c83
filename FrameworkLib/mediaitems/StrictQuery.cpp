/*
 * Stands for one item by identity and supplies that item's values to the criteria queries that
 * test it. propertyValues() gathers them once into m_cache: the searchable properties, the paths
 * split by kind and, for images, the crop and copy flags and the catalog's words.
 * installCatalogWords() has to run before an image's values are first read, because later calls
 * return the cached ones.
 */
#include "StrictQuery.h"

#include "ImageMediaItem.h"
#include "InstalledAccessor.h"
#include "LogToConsole.h"

namespace {

// A function-local static: the install runs while static objects are made.
InstalledAccessor<StrictQuery::CatalogWords>& installedWords()
{
    static InstalledAccessor<StrictQuery::CatalogWords> accessor;
    return accessor;
}

StrictQuery::CatalogWords catalogWords()
{
    return installedWords().get();
}

}  // namespace

void StrictQuery::installCatalogWords(CatalogWords words)
{
    installedWords().install([words] { return words; });
}

// A null item is replaced by a fresh one, so the other methods can use m_item without a null
// check.
StrictQuery::StrictQuery(const MediaItemPtr& item)
    : m_item(item ? item : std::make_shared<MediaItem>())
{
}

bool StrictQuery::differs(const Query& other) const
{
    // isStrict() is tested first because the cast holds for strict queries alone.
    return !other.isStrict() || static_cast<const StrictQuery&>(other).m_item.get() != m_item.get();
}

void StrictQuery::clear()
{
    m_item = std::make_shared<MediaItem>();
    // The cache must go with the item, or propertyValues() would go on returning the old item's
    // values.
    m_cache.clear();
}

const QHash<int, QVariant>& StrictQuery::propertyValues() const
{
    if (!m_cache.isEmpty())
        return m_cache;
    m_cache = m_item->searchableProperties();
    // The keyword and collection paths, each as the item's paths of one scheme.
    VirtualPaths keywords;
    keywords.setKeywords(m_item->virtualPaths().keywords());
    VirtualPaths collections;
    collections.setCollections(m_item->virtualPaths().collections());
    m_cache.insert(MPR_VirtualPaths, QVariant::fromValue(m_item->virtualPaths()));
    m_cache.insert(MPR_Keywords, QVariant::fromValue(keywords));
    m_cache.insert(MPR_Collections, QVariant::fromValue(collections));
    if (const auto* image = dynamic_cast<const ImageMediaItem*>(m_item.get())) {
        if (const CatalogWords words = catalogWords())
            m_cache.insert(MPR_FullText, words(*image));
        else
            LogToConsole(QStringLiteral("StrictQuery: this program has no catalog; an item's search words are unknown"));
        const QSize uncropped = image->imageSize();
        const QSize cropped = image->croppedSize();
        // Being smaller in one direction is enough: 6000x4000 cropped to 6000x3000 counts as
        // cropped.
        m_cache.insert(MPR_IsCropped, uncropped.width() > cropped.width() || uncropped.height() > cropped.height());
        m_cache.insert(MPR_IsVirtualCopy, image->isVirtualCopy());
    }
    return m_cache;
}
