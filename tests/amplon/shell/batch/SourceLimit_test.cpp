#include <gtest/gtest.h>

#include <memory>

#include "BFImageUtilsScaling.h"
#include "Image.h"
#include "SourceLimit.h"

using namespace amplon;

namespace {

// A grey field crossed by one bright column: methods of different kernel
// widths spread it differently.
std::shared_ptr<Image<unsigned char>> Stripe(int width, int height)
{
    auto image = std::make_shared<Image<unsigned char>>(PixelOrganization(ColorModelRGB, 3, false),
                                                        IntRect(0, 0, width, height));
    image->Fill(static_cast<unsigned char>(100), image->area);
    image->Fill(static_cast<unsigned char>(250), IntRect(width / 2, 0, width / 2 + 1, height));
    return image;
}

// The source resampled whole onto area with one method.
Image<unsigned char> Resampled(Image<unsigned char> const& source, IntRect const& area,
                               BFImageUtils::Interpolation method)
{
    Image<unsigned char> out(source.organization, area);
    BFImageUtils::ScaleImage(out, source, source.area, area, method);
    return out;
}

bool SamePixels(BFImageBuffer const& a, Image<unsigned char> const& b)
{
    Image<unsigned char> const image(a);
    if (image.area != b.area)
        return false;
    for (int y = b.area.top; y < b.area.bottom; ++y)
        for (int x = b.area.left; x < b.area.right; ++x)
            for (int c = 0; c < 3; ++c)
                if (*image(Vector2<int>(x, y), c) != *b(Vector2<int>(x, y), c))
                    return false;
    return true;
}

} // namespace

// The working source's longer side is the limit, reducing and enlarging
// alike, resampled with Lanczos.
TEST(SourceLimit, TheLongerSideBecomesTheLimitResampledWithLanczos)
{
    struct Case
    {
        int width, height, limit;
        int scaledWidth, scaledHeight;
    } const cases[] = {
        {80, 60, 40, 40, 30}, // reduced by half
        {50, 40, 100, 100, 80}, // enlarged: 500 x 400 to 1000 gives 1000 x 800
        {30, 60, 20, 10, 20},   // the height is the longer side
    };
    for (Case const& c : cases)
    {
        auto const source = Stripe(c.width, c.height);
        auto const scaled = SourceLimit::applied(source, c.limit);
        IntRect const area(0, 0, c.scaledWidth, c.scaledHeight);
        ASSERT_EQ(scaled->area, area) << c.limit;
        EXPECT_TRUE(SamePixels(*scaled, Resampled(*source, area, BFImageUtils::Lanczos))) << c.limit;
        // The case tells the methods apart.
        EXPECT_FALSE(SamePixels(*scaled, Resampled(*source, area, BFImageUtils::Bilinear))) << c.limit;
    }
}

// Without a limit, or with the limit met, the loaded source is the working
// source itself.
TEST(SourceLimit, ASourceWithinItsLimitIsKept)
{
    auto const source = Stripe(40, 30);
    for (int limit : {0, -5, 40})
        EXPECT_EQ(SourceLimit::applied(source, limit), source) << limit;
}
