#pragma once

#include "ImageMediaItem.h"
#include "MediaItemPrivateData.h"

#include <QHash>
#include <QString>
#include <QVariant>

// The item data of an image in the form of a shared handle's data: the
// common part and the image record, which answers the id-based property
// interface.
template <>
class MediaItem::PrivateData<ImageMediaItem::Data> : public MediaItem::Data
{
public:
    explicit PrivateData(int itemType = MediaItem::ImageItem);

    // A copy of the whole item data; the caller owns it.
    PrivateData* clone() const;
    // New item data for another identity and media file that carries this
    // item's edit and image fields; the caller owns it.
    PrivateData* copyWithIdentity(const QUuid& identity, const QString& mediaFileName) const;
    // Takes over the other's edit history and, when it is image data, every
    // field of its record.
    void copyPropertiesFrom(const MediaItem::Data& other);
    void copyFrom(const MediaItem::Data& other);

    // True when both sides of the uncropped size are known (0 or more).
    bool hasValidSize() const;
    // The property's value; an invalid QVariant for an id that is not an
    // image property.
    QVariant property(int id) const;
    // Stores the value converted to the field's type and returns the value
    // before the call; invalid, nothing changed, for unknown ids and for the
    // read-only cropped size. A new uncropped size recomputes the cropped
    // size from the current edit's crop.
    QVariant setProperty(int id, const QVariant& value);
    // Every id but the white point, which only raw and DNG files have.
    bool supportsProperty(int id) const;
    // Every image property with its value.
    QHash<int, QVariant> propertyValues() const;

    // The media file's name, which decides what the item supports.
    QString fileName;
    ImageMediaItem::Data record;
};

using ImageMediaItemData = MediaItem::PrivateData<ImageMediaItem::Data>;
using ImageMediaItemDataPtr = std::shared_ptr<ImageMediaItemData>;
