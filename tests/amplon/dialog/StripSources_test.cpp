// The host's pixels as a strip thumbnail's source: records of 8 or 16 bits
// a sample, RGB, grey and alpha, reduced to the strip's side and read as
// the preview reads them.
#include <gtest/gtest.h>

#include <QColor>

#include <cstring>
#include <memory>

#include "../preview/support/FakePreviewHost.h"
#include "LowPriorityAbort.h"
#include "StripSources.h"

using namespace amplon;

namespace {

// A flat 300 x 200 record of the given samples, one per channel.
BFImageBuffer Flat(PixelOrganization const& organization, int depth, std::vector<int> const& samples)
{
    BFImageBuffer pixels(organization, IntRect(0, 0, 300, 200), depth);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            for (int c = 0; c < int(samples.size()); ++c)
            {
                void* at = pixels(Vector2<int>(x, y), c);
                if (depth == 1)
                    *static_cast<uint8_t*>(at) = uint8_t(samples[size_t(c)]);
                else
                    *static_cast<uint16_t*>(at) = uint16_t(samples[size_t(c)]);
            }
    return pixels;
}

// A host whose screen takes each of three colours v to v / 2 + 64, in
// place, as the scripted host does.
class HalvingHost : public test::FakePreviewHost
{
public:
    HalvingHost() : FakePreviewHost(1, 1) {}
    void colorCorrect(Image<unsigned char>& pixels, Vector2<int>, void* out32) override
    {
        if (out32 || pixels.organization.totalChannels != 3)
            return;
        ++threeColourCorrections;
        for (int y = pixels.area.top; y < pixels.area.bottom; ++y)
            for (int x = pixels.area.left; x < pixels.area.right; ++x)
                for (int c = 0; c < 3; ++c)
                    pixels.PixelAt(x, y)[c] = (unsigned char)(pixels.PixelAt(x, y)[c] / 2 + 64);
    }
    int threeColourCorrections = 0;
};

} // namespace

// 16-bit samples read as 8 bits as (v 255 + 16384) >> 15: 20000, 10000,
// 5000 are 156, 78, 39; 16384 is 128. Reduced to at most 80 a side: 80 x 53.
TEST(StripSources, HeldRecordsOfEitherDepthShowAsThePreviewReadsThem)
{
    struct Case
    {
        char const* name;
        PixelOrganization organization;
        int depth;
        std::vector<int> samples;
        QColor shown;
    } const cases[] = {
        {"8-bit RGB", PixelOrganization(ColorModelRGB, 3, false), 1, {156, 78, 39}, QColor(156, 78, 39)},
        {"16-bit RGB", PixelOrganization(ColorModelRGB, 3, false), 2, {20000, 10000, 5000}, QColor(156, 78, 39)},
        {"16-bit grey", PixelOrganization(ColorModelGray, 1, false), 2, {10000}, QColor(78, 78, 78)},
        {"16-bit RGB, half transparent", PixelOrganization(ColorModelRGB, 3, true), 2, {20000, 10000, 5000, 16384},
         QColor(156, 78, 39, 128)},
    };
    LowPriorityAbort abort;
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        BFImageBuffer const pixels = Flat(c.organization, c.depth, c.samples);
        QImage const shown = HeldStripSource(pixels, c.organization, 80, ScreenCorrection(), abort);
        ASSERT_EQ(shown.size(), QSize(80, 53));
        EXPECT_EQ(shown.hasAlphaChannel(), c.organization.hasAlpha);
        EXPECT_EQ(shown.pixelColor(40, 26), c.shown);
    }
}

// Grey goes through the host's correction as three colours: 10000 of 32768
// is 78, shown by a host whose screen takes v to v / 2 + 64 as 103.
TEST(StripSources, GreyIsCorrectedAsThreeColours)
{
    PixelOrganization const grey(ColorModelGray, 1, false);
    HalvingHost host;
    ScreenCorrection corrected;
    corrected.host = host.callGate();
    LowPriorityAbort abort;
    QImage const shown = HeldStripSource(Flat(grey, 2, {10000}), grey, 80, corrected, abort);
    EXPECT_EQ(shown.pixelColor(40, 26), QColor(103, 103, 103));
    EXPECT_EQ(host.threeColourCorrections, 1);

    abort.SetAbortRequested(true);
    EXPECT_TRUE(HeldStripSource(Flat(grey, 2, {10000}), grey, 80, corrected, abort).isNull());
}
