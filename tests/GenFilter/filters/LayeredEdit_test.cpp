// Edits of several layers through the whole full-edit pipeline: every layer
// renders over the image under it through its mask.
#include "BFImageBuffer.h"
#include "BrushStroke.h"
#include "ColorManager.h"
#include "DisplayParams.h"
#include "EditParameterKeys.h"
#include "FourCharCode.h"
#include "FullEditTestSupport.h"
#include "LumivaneRenderPipeline.h"
#include "MediaParams.h"
#include "PipelineRunRequest.h"
#include "RadialRegion.h"
#include "RunPipelineInBlocks.h"
#include "StrokeList.h"

#include <gtest/gtest.h>

namespace {

// Shared by the source, the destination and the areas of the request, so pixel coordinates mean
// the same in all of them. The centre is (60, 40).
IntRect const kArea(0, 0, 120, 80);

std::shared_ptr<BFImageBuffer> grey(float value)
{
    PixelOrganization organization(ColorModelRGB, 3, false);
    organization.SetColorSpace(ColorManager::kProPhotoRGB);
    auto image = std::make_shared<BFImageBuffer>(organization, kArea, 4);
    for (int y = 0; y < kArea.bottom; ++y)
        for (int x = 0; x < kArea.right; ++x)
            for (int c = 0; c < 3; ++c)
                *TypedSample<float>(*image, x, y, c) = value;
    return image;
}

// Renders the edit over a grey of 0.3 into 16-bit samples whose full scale is 32768. Every picture
// compared below comes through here, so two results differ only by their edit or their task count.
std::shared_ptr<BFImageBuffer> render(const MediaParams& edit, int tasks = 3)
{
    PixelOrganization organization(ColorModelRGB, 3, false);
    organization.SetColorSpace(ColorManager::kProPhotoRGB);
    auto destination = std::make_shared<BFImageBuffer>(organization, kArea, 2);
    destination->maxValue = 32768;
    PipelineRunRequest request(nullptr, 1, 0, nullptr, tasks, edit, false, false, true, kArea, kArea, kArea, kArea, 1,
                               0, grey(0.3f), nullptr, destination, nullptr);
    std::shared_ptr<RenderPipeline> pipeline = std::make_shared<LumivaneRenderPipeline>(0);
    // EXPECT rather than ASSERT, since an ASSERT can't be used in a function that returns a value.
    // A failed run is recorded and the destination is still returned.
    EXPECT_EQ(RunPipelineInBlocks(request, pipeline), 0);
    return destination;
}

// Reads channel 0 alone and undoes the scale set in render: 16384 comes back as 0.5.
float at(const BFImageBuffer& image, int x, int y)
{
    return float(*TypedSample<unsigned short>(image, x, y, 0)) / 32768.0f;
}

// Layer 1 brightens the image through a radial mask in the middle.
MediaParams twoLayerEdit(int intensity)
{
    MediaParams edit;
    edit.appendLayer();
    edit.setValue(1, fourCharCode("CFex"), 1.0);
    edit.setValue(1, EditKey::LayerIntensity, intensity);
    // The centre isn't set here; the tests rely on the default lying at the middle of the picture,
    // where they read the pixel (60, 40).
    RadialRegion region;
    region.radiusX = region.radiusY = 0.15f;
    region.feather = 0.2f;
    StrokeList mask(false);
    mask.addStroke(region);
    edit.setValue(1, EditKey::BrushStrokes, QVariant::fromValue(mask));
    edit.setCurrentLayer(0);
    return edit;
}

class LayeredEditTest : public FullEditTest
{
};

}  // namespace

TEST_F(LayeredEditTest, TheUpperLayerShowsThroughItsMaskOnly)
{
    auto const base = render(MediaParams());
    MediaParams layerOnly;
    layerOnly.setValue(fourCharCode("CFex"), 1.0);
    auto const full = render(layerOnly);
    // Without a clear gap between the two pictures the comparisons below would hold even if the
    // mask did nothing.
    ASSERT_GT(at(*full, 60, 40), at(*base, 60, 40) + 0.05f);

    auto const layered = render(twoLayerEdit(100));
    // Outside the mask the image under the layer, inside the layer itself.
    EXPECT_NEAR(at(*layered, 2, 2), at(*base, 2, 2), 2e-4);
    // The tolerance of 2e-4 is between six and seven steps of the 16-bit scale (2e-4 x 32768 =
    // 6.6), room for rounding but far below the gap of 0.05 demanded above.
    EXPECT_NEAR(at(*layered, 117, 77), at(*base, 117, 77), 2e-4);
    EXPECT_NEAR(at(*layered, 60, 40), at(*full, 60, 40), 2e-4);
    // Between them on the soft edge.
    float const edge = at(*layered, 60 + 20, 40);
    // Twenty pixels right of the centre the mask is partial, so the value must lie strictly
    // between both pictures. A hard-edged mask would fail one of these two lines.
    EXPECT_GT(edge, at(*base, 80, 40) + 1e-3f);
    EXPECT_LT(edge, at(*full, 80, 40) - 1e-3f);

    // Half the intensity, half the way; the strip count plays no part.
    auto const half = render(twoLayerEdit(50));
    EXPECT_NEAR(at(*half, 60, 40), 0.5f * (at(*base, 60, 40) + at(*full, 60, 40)), 2e-4);
    // One task against three: the samples must be identical, not merely close, so no seam may
    // appear where the work is divided.
    EXPECT_TRUE(sameSamples(*render(twoLayerEdit(50), 1), *half));
}

TEST_F(LayeredEditTest, TheMaskDisplayShowsThePaintedMask)
{
    MediaParams edit = twoLayerEdit(100);
    QHash<int, QVariant> display;
    display.insert(EditKey::DisplayMode, fourCharCode("LyMk"));
    // Index 1 is the layer that carries the radial mask; layer 0 has none.
    display.insert(EditKey::LayerToShow, 1);
    edit.displayParams().setValues(display);
    DisplayParams::ColorRangeOverlay overlay;
    overlay.mode = 1;  // "Mask Only"
    overlay.greySwitch = true;
    edit.displayParams().setColorRangeOverlay(overlay);
    auto const shown = render(edit);
    // The mask's coverage is shown as grey, 1 in the middle and 0 in the corner. The picture's own
    // 0.3 must not come through at either place.
    EXPECT_NEAR(at(*shown, 60, 40), 1.0f, 2e-4);
    EXPECT_NEAR(at(*shown, 2, 2), 0.0f, 2e-4);
    float const edge = at(*shown, 80, 40);
    EXPECT_GT(edge, 0.01f);
    EXPECT_LT(edge, 0.99f);
}
