#include "ReadImageResult.h"

int ReadImageResult::validityCode() const
{
    if (Succeeded())
        return 0;
    switch (failInfo) {
    case ReadImageFailInfo::UnsupportedColorLayout:
        return 6;
    case ReadImageFailInfo::FileNotFound:
        return 4;
    case ReadImageFailInfo::OutOfMemory:
        return 7;
    case ReadImageFailInfo::NoCompositeImage:
        return 11;
    case ReadImageFailInfo::RefusedInHostMode:
        return 12;
    default:
        return 3;
    }
}
