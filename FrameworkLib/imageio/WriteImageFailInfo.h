#pragma once

#include <cstdint>

// Detail of a failed write.
namespace WriteImageFailInfo
{
enum Info : int32_t
{
    NoInfo = 0,
    NotWritable = 1,
    EncoderError = 2,
    // The source's metadata cannot be read; nothing is written without it.
    SourceMetadataUnreadable = 3
};
}
