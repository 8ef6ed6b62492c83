#pragma once

#include <cstdint>

// How a read succeeded. The values start at 16 so that a bare number names its table.
namespace ReadImageSuccessInfo
{
enum Info : int32_t
{
    NoInfo = 0,
    FromThumbnail = 16,
    FullDecode = 17,
    FromLossyData = 18,
    // Decoded in full, but the file's colour profile is damaged or does not
    // describe the image's colour model, so it is not attached: the pixels
    // carry the colour space the file names otherwise, sRGB by default.
    FullDecodeWithoutProfile = 19
};
}
