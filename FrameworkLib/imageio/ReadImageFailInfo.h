#pragma once

#include <cstdint>

// Detail of a failed read. The values start at 48 so that a bare number names its table.
namespace ReadImageFailInfo
{
enum Info : int32_t
{
    NoInfo = 0,
    UnsupportedColorLayout = 48,
    HeaderUnreadable = 49,
    DecoderError = 50,
    FileNotFound = 51,
    LoadFailed = 53,
    EmptyImage = 54,
    EmptyOutput = 55,
    OutOfMemory = 56,
    ThumbnailTooSmall = 57,
    TooManyPixels = 58,
    UnsupportedBitDepth = 59,
    NoCompositeImage = 60,
    RefusedInHostMode = 61,
    // The disk that holds very large images' temporary files has no room.
    NoRoomForImageFile = 62,
    // The decode would not fit the window's memory budget: not the file's
    // fault, so it marks nothing.
    OverMemoryBudget = 63
};
}
