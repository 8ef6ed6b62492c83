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
    FromLossyData = 18
};
}
