#pragma once

#include "BFImageBuffer.h"
#include "LayerComposition.h"
#include "PixelOrganization.h"

#include <cstdint>
#include <functional>

// Stands in for the media cache's reader of texture files while it lives:
// every file reads as an RGB picture of the requested size whose samples are
// value(x, y) (0..32768). The reader the process had comes back afterwards.
class TestOverlayLoader
{
public:
    explicit TestOverlayLoader(std::function<uint16_t(int x, int y)> value)
        : saved_(LayerComposition::defaultLoader())
    {
        LayerComposition::setDefaultLoader([value, this](QString const&, int, int width, int height, int, bool,
                                                         float, float, bool, float, float, BFImageBufferPtr& out,
                                                         std::shared_ptr<ProgressAbortDelegate> const&, bool) {
            ++reads;
            auto image = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, false),
                                                         IntRect(0, 0, width, height), 2);
            image->maxValue = 32768;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    for (int c = 0; c < 3; ++c)
                        *TypedSample<uint16_t>(*image, x, y, image->organization.ColorStart() + c) = value(x, y);
            out = image;
            return 1;
        });
    }
    ~TestOverlayLoader() { LayerComposition::setDefaultLoader(saved_); }
    TestOverlayLoader(TestOverlayLoader const&) = delete;
    TestOverlayLoader& operator=(TestOverlayLoader const&) = delete;

    // An enabled image layer of the edit's text form, laid over the whole
    // image with the given blend mode at full opacity.
    static QString layerText(int blendMode)
    {
        return QStringLiteral("texture_rgb.jpg*^*%1*^*0*^*1*^*1*^*0*^*0*^*0*^*0*^*0*^*0*^*0*^*1*^*0*^*0*^*0*^*0*^*0")
            .arg(blendMode);
    }

    int reads = 0;

private:
    LayerComposition::OverlayLoader saved_;
};
