/*
 * Keeps an image's edit history, file name and record together as one item's data. Property reads
 * and writes pass through to the record, except that a changed uncropped size also refreshes the
 * cropped size from the history's parameters. The copying methods build on one another: copyFrom
 * adds the file name to what copyPropertiesFrom takes over, and copyWithIdentity applies
 * copyPropertiesFrom to a fresh object.
 */
#include "ImageMediaItemData.h"

#include "CroppedSize.h"
#include "EditParameterKeys.h"
#include "FileTypes.h"
#include "MediaItemPropertyID.h"
#include "MediaParams.h"

MediaItem::PrivateData<ImageMediaItem::Data>::PrivateData(int itemType) : MediaItem::Data(itemType) {}

MediaItem::PrivateData<ImageMediaItem::Data>* MediaItem::PrivateData<ImageMediaItem::Data>::clone() const
{
    return new PrivateData(*this);
}

MediaItem::PrivateData<ImageMediaItem::Data>* MediaItem::PrivateData<ImageMediaItem::Data>::copyWithIdentity(
    const QUuid& identity, const QString& mediaFileName) const
{
    auto* copy = new PrivateData(MediaItem::ImageItem);
    copy->setIdentity(identity);
    copy->fileName = mediaFileName;
    copy->copyPropertiesFrom(*this);
    return copy;
}

void MediaItem::PrivateData<ImageMediaItem::Data>::copyPropertiesFrom(const MediaItem::Data& other)
{
    setHistory(other.history());
    // Data of another kind has no record to give, so this item's own record then stays as it was.
    if (auto const* image = dynamic_cast<const PrivateData*>(&other))
        record = image->record;
}

void MediaItem::PrivateData<ImageMediaItem::Data>::copyFrom(const MediaItem::Data& other)
{
    if (auto const* image = dynamic_cast<const PrivateData*>(&other))
        fileName = image->fileName;
    copyPropertiesFrom(other);
}

bool MediaItem::PrivateData<ImageMediaItem::Data>::hasValidSize() const
{
    return record.uncroppedSize.width() >= 0 && record.uncroppedSize.height() >= 0;
}

bool MediaItem::PrivateData<ImageMediaItem::Data>::supportsProperty(int id) const
{
    return ImageMediaItem::supportsProperty(id, fileName);
}

QVariant MediaItem::PrivateData<ImageMediaItem::Data>::property(int id) const
{
    return record.property(id);
}

QVariant MediaItem::PrivateData<ImageMediaItem::Data>::setProperty(int id, const QVariant& value)
{
    QVariant const previous = record.setProperty(id, value);
    // The old size comes from the record's return value, so writing 6000 x 4000 over 6000 x 4000
    // ends here and keeps the present cropped size.
    if (id != MPR_UncroppedSize || record.uncroppedSize == previous.toSize())
        return previous;
    // A value that does not convert to a size arrives as -1 x -1; the cropped size then becomes
    // unknown too instead of describing the former pixels.
    if (!hasValidSize())
    {
        record.croppedSize = QSize(-1, -1);
        return previous;
    }
    MediaParams const& edit = history().params();
    QVariant const crop = edit.value(EditKey::CropAndRotation);
    QVariant const enabled = edit.value(EditKey::CropEnable);
    // A missing crop goes in as an empty text, and a missing enable flag counts as off.
    record.croppedSize = croppedSizeFromRect(record.uncroppedSize, crop.canConvert<QString>() ? crop.toString() : QString(),
                                             enabled.canConvert<bool>() && enabled.toBool());
    return previous;
}

QHash<int, QVariant> MediaItem::PrivateData<ImageMediaItem::Data>::propertyValues() const
{
    return record.propertyValues();
}
