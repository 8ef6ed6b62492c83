/*
 * Checks two pixel copies: one moves stored samples to their upright position, the other scales
 * samples to 16 bits with 32768 as full scale. MakeImage builds the images in memory, Set fills
 * them and Get reads them back, so the tests work in image coordinates and plain numbers whatever
 * the sample size. The large orientation test takes its expected positions from
 * StoredToOrientedRect, which ties the copy to the rectangle arithmetic, while a small hand-worked
 * case pins the direction of the turn on its own. Unusable arguments have to end in
 * std::invalid_argument.
 */
#include "CopyToSixteenBit.h"
#include "CopyWithOrientation.h"
#include "OrientationGeometry.h"

#include "BFImageBuffer.h"
#include "PixelOrganization.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

std::shared_ptr<BFImageBuffer> MakeImage(IntRect const& area, int bytes, int orientation, int channels = 3)
{
    PixelOrganization org(ColorModelRGB, channels, false);
    SetOrientation(org, orientation);
    return std::make_shared<BFImageBuffer>(org, area, bytes);
}

// A sample size other than 1 or 2 is read as a float, so the 3-byte images below go to the copy
// but are never read here. A double holds the values of all three types exactly, which is why the
// tests can compare without a tolerance.
double Get(BFImageBuffer const& b, int x, int y, int c)
{
    void* p = b(Vector2<int>(x, y), c);
    switch (b.bytesPerSample)
    {
    case 1:
        return *static_cast<unsigned char*>(p);
    case 2:
        return *static_cast<unsigned short*>(p);
    default:
        return *static_cast<float*>(p);
    }
}

// Conversion to the integer types drops the fraction, and v must lie within the range of the
// sample type.
void Set(BFImageBuffer& b, int x, int y, int c, double v)
{
    void* p = b(Vector2<int>(x, y), c);
    switch (b.bytesPerSample)
    {
    case 1:
        *static_cast<unsigned char*>(p) = static_cast<unsigned char>(v);
        break;
    case 2:
        *static_cast<unsigned short*>(p) = static_cast<unsigned short>(v);
        break;
    default:
        *static_cast<float*>(p) = float(v);
        break;
    }
}

}  // namespace

TEST(CopyWithOrientation, CodeSixTurnsClockwise)
{
    // The stored rows are 0 1 2 and 10 11 12. Turned clockwise they read 10 0, then 11 1, then 12
    // 2, so width and height swap.
    auto stored = MakeImage(IntRect(0, 0, 3, 2), 1, 6, 1);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            Set(*stored, x, y, 0, 10 * y + x);
    auto upright = MakeImage(IntRect(0, 0, 2, 3), 1, 1, 1);
    CopyWithOrientation(*stored, stored->area, *upright);
    EXPECT_EQ(Get(*upright, 0, 0, 0), 10);  // stored bottom-left
    EXPECT_EQ(Get(*upright, 1, 0, 0), 0);   // stored top-left
    EXPECT_EQ(Get(*upright, 1, 2, 0), 2);   // stored top-right
}

TEST(CopyWithOrientation, EveryCodeAndSampleSizeMovesEachPixelWhereItBelongs)
{
    // The origin is away from 0,0 so that mixing up image coordinates and buffer offsets shows.
    IntRect const frame(5, 7, 75, 47);  // 70 x 40: several 64-pixel blocks
    for (int bytes : {1, 2, 4})
        for (int code = 0; code <= 8; ++code)
        {
            auto stored = MakeImage(frame, bytes, code);
            // The pattern stays below 250, so one formula fits bytes, shorts and floats without
            // loss.
            for (int y = frame.top; y < frame.bottom; ++y)
                for (int x = frame.left; x < frame.right; ++x)
                    for (int c = 0; c < 3; ++c)
                        Set(*stored, x, y, c, ((x * 7 + y * 3 + c * 5) % 250));
            IntRect orientedFrame;
            StoredToOrientedRect(code, frame, frame, orientedFrame);
            auto upright = MakeImage(orientedFrame, bytes, 1);
            CopyWithOrientation(*stored, frame, *upright);
            for (int y = frame.top; y < frame.bottom; ++y)
                for (int x = frame.left; x < frame.right; ++x)
                {
                    // The stored pixel lands on its oriented 1 x 1 rectangle.
                    IntRect pixel;
                    StoredToOrientedRect(code, frame, IntRect(x, y, x + 1, y + 1), pixel);
                    int const X = pixel.left;
                    int const Y = pixel.top;
                    for (int c = 0; c < 3; ++c)
                        ASSERT_EQ(Get(*upright, X, Y, c), Get(*stored, x, y, c))
                            << "bytes " << bytes << " code " << code << " at " << x << "," << y;
                }
        }
}

TEST(CopyWithOrientation, RefusesWhatItCannotFill)
{
    auto stored = MakeImage(IntRect(0, 0, 4, 4), 2, 1);
    auto tooLarge = MakeImage(IntRect(0, 0, 5, 4), 2, 1);
    // The fifth column exists in the destination but not in the stored image.
    EXPECT_THROW(CopyWithOrientation(*stored, IntRect(0, 0, 5, 4), *tooLarge), std::invalid_argument);
    auto otherSize = MakeImage(IntRect(0, 0, 4, 4), 1, 1);
    EXPECT_THROW(CopyWithOrientation(*stored, stored->area, *otherSize), std::invalid_argument);
    // Both images have 3-byte samples and equal areas, so only the unsupported size can cause the
    // refusal.
    auto threeBytes = MakeImage(IntRect(0, 0, 4, 4), 3, 1);
    auto threeBytesOut = MakeImage(IntRect(0, 0, 4, 4), 3, 1);
    EXPECT_THROW(CopyWithOrientation(*threeBytes, threeBytes->area, *threeBytesOut), std::invalid_argument);
}

TEST(CopyToSixteenBit, ScalesToTheWorkingRange)
{
    struct Case
    {
        int bytes;
        int sourceMax;
        int value;
        int expected;
    };
    // The result is truncated, not rounded: 128 * 32768 / 255 = 16448.25 gives 16448, and 1 *
    // 32768 / 65535 is just above 0.5 yet gives 0. A source whose maximum is already 32768 passes
    // through unchanged.
    for (Case const c : {Case{1, 255, 255, 32768}, Case{1, 255, 128, 16448}, Case{1, 255, 0, 0},
                         Case{2, 65535, 65535, 32768}, Case{2, 65535, 1, 0}, Case{2, 32768, 1234, 1234}})
    {
        auto source = MakeImage(IntRect(0, 0, 2, 1), c.bytes, 1);
        source->maxValue = c.sourceMax;
        for (int ch = 0; ch < 3; ++ch)
        {
            Set(*source, 0, 0, ch, c.value);
            Set(*source, 1, 0, ch, c.value);
        }
        auto destination = MakeImage(IntRect(0, 0, 2, 1), 2, 1);
        ASSERT_EQ(destination->maxValue, 32768);
        CopyToSixteenBit(*source, *destination);
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_EQ(Get(*destination, 1, 0, ch), c.expected) << c.bytes << " bytes, value " << c.value;
    }
}

TEST(CopyToSixteenBit, RefusesANonSixteenBitDestination)
{
    auto source = MakeImage(IntRect(0, 0, 2, 1), 1, 1);
    auto destination = MakeImage(IntRect(0, 0, 2, 1), 1, 1);
    EXPECT_THROW(CopyToSixteenBit(*source, *destination), std::invalid_argument);
}
