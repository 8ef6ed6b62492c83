/*
 * Keeps rasters for one item at a time and answers size lookups from them. Two ids steer it:
 * m_currentId is the item addImage accepts rasters for, m_cachedId the item the held rasters
 * belong to and the lookups compare with. A selection change moves only the first, so the previous
 * item's rasters stay findable until one of the new item arrives. onItemInvalidated compares the
 * item with the values recorded at selection and empties the list on a difference.
 */
#include "PrePostReadCache.h"

#include <QReadLocker>
#include <QWriteLocker>

#include <cstdlib>

#include "FourCharCode.h"
#include "ImageMediaItem.h"

namespace
{
constexpr int kNoiseKeys[] = {fourCharCode("CFnr"), fourCharCode("CFtp"), fourCharCode("CFnp"),
                              fourCharCode("NPlm"), fourCharCode("NPch"), fourCharCode("NPns"),
                              fourCharCode("NPhp"), fourCharCode("NPfg"), fourCharCode("NPfr")};

ReadImageResult found(bool success)
{
    return ReadImageResult(success ? GenericResultCode::Succeeded : GenericResultCode::Failed);
}
}  // namespace

PrePostReadCache& PrePostReadCache::instance()
{
    static PrePostReadCache cache;
    return cache;
}

void PrePostReadCache::setCurrentItemProvider(CurrentItemProvider provider)
{
    m_provider = std::move(provider);
}

bool PrePostReadCache::isUsable(const ImageMediaItem& item)
{
    const int validity = item.mediaFileValidity();
    return !item.id().isNull() && MediaFile::sidecarAllowsUse(item.sidecarValidity()) && (validity == 0 || validity == 8191) &&
           item.pixelWidth() >= 0 && item.pixelHeight() >= 0;
}

// Each value is followed by a separator, so "1","23" and "12","3" hash differently and an empty
// value still holds its place. The seed is fixed, so equal settings give equal hashes from call to
// call.
unsigned PrePostReadCache::noiseHashOf(const ImageMediaItem& item)
{
    QByteArray text;
    for (int key : kNoiseKeys)
        text += item.params().value(key).toString().toUtf8() + '\x1f';
    return qHash(text, 0);
}

bool PrePostReadCache::allowed(const BFImageBuffer& raster, bool allowThumbnail)
{
    return allowThumbnail || !raster.userFlag;
}

void PrePostReadCache::onCurrentChanged(const QModelIndex&, const QModelIndex&)
{
    // Asked before the lock is taken: the lock is not recursive, so a provider that called back
    // into the cache would otherwise deadlock.
    std::shared_ptr<ImageMediaItem> item = m_provider ? m_provider() : nullptr;
    QWriteLocker locker(&m_lock);
    if (item && isUsable(*item)) {
        m_currentId = item->id();
        m_orientation = item->orientation();
        m_fileHash = item->mediaFile().hash();
        m_noiseHash = noiseHashOf(*item);
        m_noiseHashKnown = true;
    } else {
        // With a null current id addImage refuses every raster; those already held stay.
        m_currentId = QUuid();
    }
}

void PrePostReadCache::addImage(const ImageMediaItem& item, const BFImageBufferPtr& raster)
{
    if (!raster || raster->bytesPerSample == 1)
        return;
    QWriteLocker locker(&m_lock);
    // The null test is needed as well: an item without an id would equal a null current id.
    if (item.id() != m_currentId || m_currentId.isNull())
        return;
    if (m_cachedId != m_currentId)
        m_entries.clear();
    for (const BFImageBufferPtr& held : m_entries) {
        if (held->area != raster->area)
            continue;
        // For the same area a full raster is never replaced, and a thumbnail-made one only by a
        // full one.
        if (!held->userFlag || raster->userFlag)
            return;
        break;  // a full raster replaces the thumbnail-made ones below
    }
    m_entries.append(raster);
    if (!raster->userFlag) {
        // Walks backwards, so a removal does not shift the indexes still to be visited.
        for (int i = m_entries.size() - 1; i >= 0; --i)
            if (m_entries.at(i)->userFlag)
                m_entries.removeAt(i);
    }
    m_cachedId = m_currentId;
    // The sixth raster collapses the list to the widest one, the earliest on a tie; the raster
    // just added may be among those dropped.
    if (m_entries.size() > kMaxEntries) {
        BFImageBufferPtr widest = m_entries.first();
        for (const BFImageBufferPtr& held : m_entries)
            if (held->Width() > widest->Width())
                widest = held;
        m_entries = {widest};
    }
}

ReadImageResult PrePostReadCache::findExactSize(const ImageMediaItem& item, const QSize& size,
                                                BFImageBufferPtr& raster, bool allowThumbnail) const
{
    QReadLocker locker(&m_lock);
    if (item.id().isNull() || item.id() != m_cachedId)
        return found(false);
    for (const BFImageBufferPtr& held : m_entries) {
        if (held->Width() == size.width() && held->Height() == size.height() && allowed(*held, allowThumbnail)) {
            // The caller shares this raster with the cache and must copy it before writing to it.
            raster = held;
            return found(true);
        }
    }
    return found(false);
}

ReadImageResult PrePostReadCache::findClosestWidth(const ImageMediaItem& item, int width, BFImageBufferPtr& raster,
                                                   bool allowThumbnail) const
{
    QReadLocker locker(&m_lock);
    if (item.id().isNull() || item.id() != m_cachedId)
        return found(false);
    BFImageBufferPtr best;
    for (const BFImageBufferPtr& held : m_entries) {
        if (held->Width() < width || !allowed(*held, allowThumbnail))
            continue;
        // Narrower rasters are already skipped, so the differences are not negative: for width
        // 1000 with 1200 and 1600 held, 200 beats 600 and 1200 wins.
        if (!best || held->Width() - width < best->Width() - width)
            best = held;
    }
    if (!best)
        return found(false);
    raster = best;
    return found(true);
}

void PrePostReadCache::clear()
{
    QWriteLocker locker(&m_lock);
    m_entries.clear();
}

// Takes the write lock itself, so the caller must hold neither lock; onItemInvalidated ends its
// read lock in an inner block for this reason.
void PrePostReadCache::emptyEntries()
{
    QWriteLocker locker(&m_lock);
    m_entries.clear();
}

void PrePostReadCache::onItemInvalidated(const ImageMediaItem& item)
{
    {
        QReadLocker locker(&m_lock);
        if (item.id() != m_cachedId)
            return;
    }
    if (item.orientation() != m_orientation) {
        m_orientation = item.orientation();
        emptyEntries();
        return;
    }
    // A new content hash: the file's pixels changed.
    if (item.mediaFile().hash() != m_fileHash) {
        m_fileHash = item.mediaFile().hash();
        emptyEntries();
        return;
    }
    const unsigned hash = noiseHashOf(item);
    if (!m_noiseHashKnown || hash != m_noiseHash) {
        m_noiseHash = hash;
        m_noiseHashKnown = true;
        emptyEntries();
    }
}

int PrePostReadCache::count() const
{
    QReadLocker locker(&m_lock);
    return m_entries.size();
}

QUuid PrePostReadCache::currentId() const
{
    QReadLocker locker(&m_lock);
    return m_currentId;
}
