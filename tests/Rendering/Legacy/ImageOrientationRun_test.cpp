/*
 * Checks that 3 x 2 images stored under the listed orientation codes come out upright by two
 * routes: the object installed behind IImageOrientation and a direct call of
 * RunOrientationPipeline. One helper writes numbered samples through the buffer's strides and
 * another reads them back as a flat list, which is compared with the order expected for the code.
 * A second test covers requests that must give a null image.
 */
#include "ExifOrientationCases.h"
#include "IImageOrientation.h"
#include "ImageOrientation.h"
#include "PipelineRunHelpers.h"
#include "ProgressAbortDelegate.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// 3 x 2 pixels, sample 10 * y + x, interleaved gray or planar with a second
// channel of 100 + sample; 16-bit samples where asked.
BFImageBufferPtr source(int code, bool planar, int bytes)
{
    PixelOrganization org(planar ? ColorModelPlanar : ColorModelGray, planar ? 2 : 1, false);
    setImageOrientationCode(org, code);
    auto b = std::make_shared<BFImageBuffer>(org, IntRect(0, 0, 3, 2), bytes);
    b->maxValue = bytes == 1 ? 255 : 65535;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            for (int c = 0; c < (planar ? 2 : 1); ++c) {
                auto* p = static_cast<unsigned char*>(b->data) + y * b->rowStride + x * b->pixelStride
                          + c * b->channelStride;
                const int v = 100 * c + 10 * y + x;
                // The largest sample is 100 + 10 + 2 = 112, which fits a byte; times 300 it is
                // 33600, which still fits 16 unsigned bits.
                if (bytes == 1)
                    *p = static_cast<unsigned char>(v);
                else
                    *reinterpret_cast<uint16_t*>(p) = static_cast<uint16_t>(300 * v);
            }
    return b;
}

// Reads one channel row by row in the image's own width and height, and divides 16-bit samples by
// the 300 that source() multiplied in, so one expected list serves both sample sizes.
std::vector<int> samples(const BFImageBuffer& b, int channel)
{
    std::vector<int> out;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) {
            const auto* p = static_cast<const unsigned char*>(b.data) + y * b.rowStride + x * b.pixelStride
                            + channel * b.channelStride;
            out.push_back(b.bytesPerSample == 1 ? *p : *reinterpret_cast<const uint16_t*>(p) / 300);
        }
    return out;
}

// The readers' orientation in a program with the render framework is the
// orientation run; it turns and mirrors as the Exif codes say.
TEST(ImageOrientationRun, TheReadersTurnImagesUprightThroughTheRun)
{
    const std::vector<ExifOrientationCase>& cases = exifOrientationCases();
    const std::shared_ptr<const IImageOrientation> readers = IImageOrientation::installed();
    for (int bytes : {1, 2})
        for (bool planar : {false, true})
            for (const auto& c : cases) {
                const BFImageBufferPtr stored = source(c.code, planar, bytes);
                for (const BFImageBufferPtr& out :
                     {readers->orient(stored, nullptr), RunOrientationPipeline(stored, stored->area, 2, nullptr)}) {
                    ASSERT_TRUE(out) << c.code;
                    EXPECT_EQ(out->Width(), c.width) << c.code;
                    EXPECT_EQ(out->bytesPerSample, bytes);
                    EXPECT_EQ(out->maxValue, stored->maxValue);
                    // Code 1 is upright; if the stored code stayed, the next user of the image
                    // would turn it again.
                    EXPECT_EQ(imageOrientationCode(out->organization), 1);
                    EXPECT_EQ(samples(*out, 0), c.expected) << c.code << " planar " << planar << " bytes " << bytes;
                    if (planar) {
                        // Channel 1 was filled 100 above channel 0, so stored pixel (2, 1) holds
                        // 12 and 112, and both planes must move alike.
                        std::vector<int> second = c.expected;
                        for (int& v : second)
                            v += 100;
                        EXPECT_EQ(samples(*out, 1), second) << c.code;
                    }
                }
            }
}

TEST(ImageOrientationRun, AnAbortOrNoImageGivesNothing)
{
    auto progress = std::make_shared<ProgressAbortDelegate>();
    progress->SetAbortRequested(true);
    const std::shared_ptr<const IImageOrientation> readers = IImageOrientation::installed();
    // The image is valid and its code asks for a turn, so only the abort request can account for
    // the null result.
    EXPECT_FALSE(readers->orient(source(6, false, 1), progress));
    EXPECT_FALSE(readers->orient(nullptr, nullptr));
}

}  // namespace
