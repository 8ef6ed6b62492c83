#pragma once

#include <cstdint>

// Why a read failed. The values start at 32 so that a bare number names its table.
namespace ReadImageFailReason
{
enum Reason : int32_t
{
    NoReason = 0,
    Unsupported = 32,
    CorruptData = 33,
    Unavailable = 34,
    SizeLimit = 35
};
}
