/*
 * Turns a tiny buffer by each Exif orientation code and compares every sample with the expected
 * list from exifOrientationCases(). Each sample value encodes its own position, so a wrong turn or
 * mirror shows up as wrong numbers. source() builds the tagged input and samples() flattens the
 * result row by row.
 */
#include "ImageOrientation.h"

#include "ExifOrientationCases.h"
#include "ProgressAbortDelegate.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// 3 x 2 pixels, sample 10 * y + x, interleaved gray or planar with a second channel of 100 + sample.
BFImageBufferPtr source(int code, bool planar)
{
    PixelOrganization org(planar ? ColorModelPlanar : ColorModelGray, planar ? 2 : 1, false);
    // The code travels in the organization, so it has to be set before the buffer is built from
    // it.
    setImageOrientationCode(org, code);
    auto b = std::make_shared<BFImageBuffer>(org, IntRect(0, 0, 3, 2), 1);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            auto* p = static_cast<unsigned char*>(b->data) + y * b->rowStride + x * b->pixelStride;
            p[0] = static_cast<unsigned char>(10 * y + x);
            if (planar)
                p[b->channelStride] = static_cast<unsigned char>(100 + 10 * y + x);
        }
    return b;
}

// Reads through the buffer's own strides, so the output may be laid out differently from the
// input.
std::vector<int> samples(const BFImageBuffer& b, int channel)
{
    std::vector<int> out;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            out.push_back(static_cast<const unsigned char*>(b.data)[y * b.rowStride + x * b.pixelStride +
                                                                    channel * b.channelStride]);
    return out;
}

TEST(ImageOrientationTest, CodesTurnAndMirror)
{
    const std::vector<ExifOrientationCase>& cases = exifOrientationCases();
    for (bool planar : {false, true})
        for (const auto& c : cases) {
            BFImageBufferPtr out = orientImageBuffer(source(c.code, planar), nullptr);
            ASSERT_TRUE(out);
            EXPECT_EQ(out->Width(), c.width) << c.code;
            // The result must be marked upright, or a later step would turn it again.
            EXPECT_EQ(imageOrientationCode(out->organization), 1);
            EXPECT_EQ(samples(*out, 0), c.expected) << c.code << " planar " << planar;
            if (planar) {
                // The second channel must move exactly like the first: a 12 there pairs with 112
                // here.
                std::vector<int> second = c.expected;
                for (int& v : second)
                    v += 100;
                EXPECT_EQ(samples(*out, 1), second) << c.code;
            }
        }
}

TEST(ImageOrientationTest, AbortGivesNothing)
{
    // Abort is requested beforehand, and code 6 gives the call real turning to do.
    auto progress = std::make_shared<ProgressAbortDelegate>();
    progress->SetAbortRequested(true);
    EXPECT_FALSE(orientImageBuffer(source(6, false), progress));
    EXPECT_FALSE(orientImageBuffer(nullptr, nullptr));
}

}  // namespace
