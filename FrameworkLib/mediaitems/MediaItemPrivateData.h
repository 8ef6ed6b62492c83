#pragma once

#include "MediaItemData.h"

// The common item data with the record of one kind of item.
template <typename Record>
class MediaItem::PrivateData : public MediaItem::Data
{
public:
    explicit PrivateData(int itemType)
        : Data(itemType)
    {
    }

    Record record;
};
