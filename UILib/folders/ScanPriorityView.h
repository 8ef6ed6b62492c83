#pragma once

#include "MediaList.h"

// What the scan prioritiser needs of a thumbnail view: the items of the
// thumbnails on screen and of those one page further in the scroll
// direction, each in display order. The view calls the prioritiser's
// batchAdjustPriority whenever the thumbnails on screen change.
class ScanPriorityView
{
public:
    virtual ~ScanPriorityView() = default;
    virtual MediaList visibleItems() const = 0;
    virtual MediaList nextPageItems() const = 0;
};
