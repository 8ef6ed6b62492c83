#pragma once

#include <cstdint>

// Why a write failed. Note that OutputFile is 0: a write result says "no
// reason" only through its code and fail detail together.
namespace WriteImageFailReason
{
enum Reason : int32_t
{
    OutputFile = 0,
    Encoder = 1
};
}
