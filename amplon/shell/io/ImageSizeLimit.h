#pragma once

#include <cstdint>

namespace amplon {

// The largest image a file header may announce before its pixels are
// allocated: a hostile or broken header is refused, not believed.
class ImageSizeLimit
{
public:
    static int64_t Pixels();
    // For tools that must stay in less memory (the fuzz targets).
    static void SetPixels(int64_t pixels);
    // Throws ImageIOException when width x height is empty or too large.
    static void Check(int64_t width, int64_t height);
};

} // namespace amplon
