// Strips of one enlargement on eight threads at once, 8- and 16-bit: run
// under ThreadSanitizer (scripts/test --tsan), it shows the strips share
// nothing but the input they read and the mesh's swap counter.

#include <gtest/gtest.h>

#include "EnlargeInStrips.h"
#include "SyntheticImages.h"

using namespace amplon;
using namespace amplon::test;

namespace {

template <typename T>
void EnlargeOnEightThreads(double full)
{
    NoAbort abort;
    auto const input = MakeImage<T>(Rgb(), IntRect(0, 0, 40, 32), [full](int x, int y, int c) {
        return std::floor(((x + 2 * y) % 17 / 17.0 * 0.6 + 0.2 + 0.05 * c) * full);
    });
    IntRect const output(0, 0, 160, 128);
    StripSettings s;
    s.area.outputImage = output;
    s.area.crop = input.area;
    s.area.textureAmount = 50;
    s.area.jpegRepairAmount = 0;
    Image<T> parallel(Rgb(), output), serial(Rgb(), output);
    EnlargeInStrips(input, parallel, s, 8, 8, abort);
    EnlargeInStrips(input, serial, s, 1, 8, abort);
    for (int y = 0; y < output.bottom; ++y)
        ASSERT_EQ(std::memcmp(parallel.PixelAt(0, y), serial.PixelAt(0, y), size_t(output.right) * 3 * sizeof(T)), 0) << y;
}

} // namespace

TEST(ParallelStrips, SixteenBit) { EnlargeOnEightThreads<unsigned short>(32768); }

TEST(ParallelStrips, EightBit) { EnlargeOnEightThreads<unsigned char>(255); }
