#pragma once

#include "MediaItem.h"

#include <QString>

// An original that an export copies as it is instead of rendering it.
struct OriginalCopyJob
{
    MediaItemPtr item;
    QString destinationPath;
};
