// A display correction taken from the host: its own copies of the profiles,
// applied the same on any thread, in place or into the pixmap's 32-bit
// layout.

#include <gtest/gtest.h>

#include <QtConcurrent>

#include "DisplayCorrection.h"
#include "Image.h"
#include "ShellTestFiles.h"

using namespace amplon;

namespace {

Image<unsigned char> Grey188()
{
    Image<unsigned char> pixels(PixelOrganization(ColorModelRGB, 3, false), IntRect(0, 0, 3, 2));
    pixels.Fill(static_cast<unsigned char>(188), pixels.area);
    return pixels;
}

} // namespace

// sRGB 188 is 128 on a linear-light screen; sRGB to sRGB changes nothing.
// Into 32 bits the samples come blue, green, red, then alpha 255.
TEST(DisplayCorrection, InPlaceAndIntoThirtyTwoBitsOnAnyThread)
{
    struct Case
    {
        char const* what;
        QByteArray screen;
        int grey;
    } const cases[] = {{"sRGB", QByteArray(), 188}, {"a linear screen", test::LinearLightProfile(), 128}};
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.what);
        QByteArray screen = c.screen;
        DisplayCorrection const correction(QByteArray(), screen, 0);
        // The correction holds its own copy: the caller's bytes may go.
        screen.fill('\0');
        Image<unsigned char> here = Grey188();
        correction.apply(here, nullptr);
        EXPECT_EQ(*here.PixelAt(2, 1), c.grey);

        Image<unsigned char> there = Grey188();
        std::vector<unsigned char> out32(3 * 2 * 4, 0);
        QtConcurrent::run([&] { correction.apply(there, out32.data()); }).waitForFinished();
        for (int pixel = 0; pixel < 6; ++pixel)
        {
            EXPECT_EQ(out32[size_t(pixel) * 4], c.grey);
            EXPECT_EQ(out32[size_t(pixel) * 4 + 1], c.grey);
            EXPECT_EQ(out32[size_t(pixel) * 4 + 2], c.grey);
            EXPECT_EQ(out32[size_t(pixel) * 4 + 3], 255);
        }
    }
}
