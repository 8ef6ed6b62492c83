/*
 * Paints an overlay colour through a mask of the pixels that a colour edit selects.
 * DivideIntoTasks does the shared work once: it reads the display settings and the edit, chooses a
 * source image, creates the output, and builds the mask and, for modes 2 and 3, the grey base. The
 * tasks it returns then read those members and each write one strip. The members must therefore be
 * complete before the first task runs and must stay unchanged until the last one ends.
 */
#include "ColorOverlayStage.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "ColorEditList.h"
#include "ColorManager.h"
#include "ColorSpaceConversion.h"
#include "CompositeWithMask.h"
#include "ComputeZoneMembership.h"
#include "DisplayParams.h"
#include "FillMaskSolid.h"
#include "FillWithPixel.h"
#include "FourCharCode.h"
#include "IsGrayscaleImage.h"
#include "LCHzone.h"
#include "MakeStripTasks.h"
#include "MediaParams.h"
#include "ProgressUpdateSink.h"
#include "RenderParameters.h"
#include "RenderPipeline.h"
#include "SingleChannelImage.h"
#include "TileRenderStageTask.h"

#include <stdexcept>
#include <vector>

// Paints one strip from the owner's source, mask, grey image and colour, which it reads but does
// not change.
class ColorOverlayStage::ColorOverlayTask : public TileRenderStageTask
{
public:
    using TileRenderStageTask::TileRenderStageTask;

    void Run() override;
};

namespace {

// BuildGreyImage reads rows through float pointers as linear RGB with three colour samples, so an
// image has to pass this test before it may become sourceImage.
bool IsWorkingFloat(std::shared_ptr<BFImageBuffer> const& image)
{
    return image && image->bytesPerSample == 4 && image->organization.colorSpace == ColorManager::kProPhotoRGB &&
           image->organization.colorChannels >= 3 && !image->IsPlanar();
}

}  // namespace

ColorOverlayStage::ColorOverlayStage(RenderPipeline* pipeline_, int layer_)
    : RenderStage(pipeline_, QStringLiteral("ColorOverlay"))
{
    layer = layer_;
}

ColorOverlayStage::~ColorOverlayStage() = default;

// Builds a mask with the source's area, in which 32768 is full selection and 0 is none. An edit
// that restricts nothing selects every pixel and skips the zone computation.
void ColorOverlayStage::BuildMask()
{
    IntRect const A = sourceImage->area;
    HuePoints hue = colorEdit.from.hue;
    SatPoints sat = colorEdit.from.sat;
    LumPoints lum = colorEdit.from.lum;
    bool const restricting = hue.isRestricting() || sat.isRestricting() || lum.isRestricting();
    // A grey image is selected by lightness only.
    if (restricting && IsGrayscaleImage(*sourceImage))
    {
        hue.reset();
        sat.reset();
    }
    auto m = std::make_shared<SingleChannelImage<unsigned short>>(A);
    // Tested again because the reset above may have removed the last restriction: an edit limited
    // by hue alone selects the whole of a grey image.
    bool const stillRestricting = hue.isRestricting() || sat.isRestricting() || lum.isRestricting();
    for (int y = A.top; y < A.bottom; ++y)
        for (int x = A.left; x < A.right; ++x)
            *m->SampleAt(x, y) = stillRestricting ? 0 : 32768;
    if (stillRestricting)
    {
        LCHzone const zone(hue, sat, lum);
        std::shared_ptr<BFImageBuffer> membership;
        ComputeZoneMembership(membership, zone, *sourceImage, A);
        // The zone weights are applied to a mask that starts at zero.
        FillMaskSolid().fillWeighted(*m, membership);
    }
    mask = m;
}

void ColorOverlayStage::BuildGreyImage()
{
    // Cleared before the mode test, because Run uses any grey image it finds as the base; one left
    // from an earlier run would replace the source in the other modes.
    greyImage.reset();
    if (mode != 2 && mode != 3)
        return;
    BFImageBuffer const& S = *sourceImage;
    IntRect const A = S.area;
    auto grey = std::make_shared<BFImageBuffer>(S.organization, A, 4);
    ColorSpaceConversion const& conversion = ColorSpaceConversion::instance();
    int const first = S.organization.ColorStart();
    int const samples = S.organization.totalChannels;
    int const width = A.Width();
    std::vector<float> lch(size_t(width) * 3);
    for (int y = A.top; y < A.bottom; ++y)
    {
        auto const* row = static_cast<float const*>(S(Vector2<int>(A.left, y), first));
        conversion.linearRGBToLCH(row, lch.data(), width, int(S.pixelStep), 3);
        for (int i = 0; i < width; ++i)
        {
            // Entry 0 of each LCH triple is lightness and entry 1 is chroma, so a chroma of 0.8
            // gives a grey of 0.4 in mode 3.
            float const n = mode == 2 ? lch[size_t(i) * 3] : lch[size_t(i) * 3 + 1] * 0.5f;
            auto* out = static_cast<float*>((*grey)(Vector2<int>(A.left + i, y), 0));
            // This writes n to every sample of the pixel, so alpha has to be made opaque after the
            // loop, not before it.
            for (int c = 0; c < samples; ++c)
                out[c * grey->channelStep] = n;
            if (S.organization.hasAlpha)
                out[S.organization.AlphaIndex() * grey->channelStep] = 1.0f;
        }
    }
    greyImage = grey;
}

// The settings are stored first because BuildGreyImage depends on mode. If neither the current
// input nor the working image is usable, the list is empty and currentOutput is left as it was.
std::vector<std::shared_ptr<RenderStageTask>> ColorOverlayStage::DivideIntoTasks(int taskCount,
                                                                                 RenderParameters* parameters)
{
    RenderParameters& P = *parameters;
    DisplayParams::ColorRangeOverlay const G =
        P.params ? P.params->displayParams().colorRangeOverlay() : DisplayParams::ColorRangeOverlay();
    mode = G.mode;
    // Modes 2 and 3 take the hue colour even with the grey switch on, so the overlay stands out
    // from their grey base. With the switch on, mode 1 gives a white mask and the other modes a
    // grey overlay.
    if (!G.greySwitch || mode == 2 || mode == 3)
    {
        // Saturation and value are fixed at full, so hue 0.5 gives pure cyan. The bound keeps the
        // hue within the 0 to 1 that fromHsvF accepts.
        overlayColor = QColor::fromHsvF(qBound(0.0, double(G.hue), 1.0), 1.0, 1.0, 1.0);
        opacity = G.colorOpacity;
    }
    else if (mode == 1)
    {
        overlayColor = Qt::white;
        opacity = 1.0f;
    }
    else
    {
        double const g = qBound(0.0, double(G.greyLevel), 1.0);
        overlayColor = QColor::fromRgbF(g, g, g, 1.0);
        opacity = G.greyOpacity;
    }

    if (P.params)
    {
        ColorEditList edits(nullptr);
        edits.fromJson(P.params->value(fourCharCode("CHel"), layer).toString());
        int const shown = P.params->displayParams().itemToShow();
        // An index outside the list keeps the previous edit.
        if (shown >= 0 && shown < edits.numEdits())
            edits.colorEditAt(shown, colorEdit);
    }

    std::shared_ptr<BFImageBuffer> source;
    std::shared_ptr<BFImageBuffer> const working = pipeline ? pipeline->WorkingImage() : nullptr;
    if (IsWorkingFloat(P.currentInput))
        source = P.currentInput;
    else if (IsWorkingFloat(working))
        source = working;
    else
        return {};
    sourceImage = std::make_shared<BFImageBuffer>(*source);
    P.currentOutput = std::make_shared<BFImageBuffer>(source->organization, P.stageOutputArea, 4);
    BFImageBuffer& output = *P.currentOutput;
    // An empty output is still set as currentOutput, but no mask is built and no task is made.
    if (output.area.IsEmpty())
        return {};

    if (P.abortTester)
        P.abortTester->ThrowIfAbortRequested();
    BuildMask();
    BuildGreyImage();

    return MakeStripTasks<ColorOverlayTask>(taskCount, parameters, &output, this);
}

void ColorOverlayStage::ColorOverlayTask::Run()
{
    RenderParameters& P = *renderParameters;
    P.abortTester->ThrowIfAbortRequested();
    auto& owner = *static_cast<ColorOverlayStage*>(stage);
    if (!owner.sourceImage || !owner.mask || !tile)
        throw std::invalid_argument("ColorOverlayStage: nothing to paint");
    BFImageBuffer const& S = *owner.sourceImage;
    BFImageBuffer const& M = *owner.mask;
    IntRect const A = S.area;
    PixelOrganization const& org = tile->organization;

    // Laid out in the tile's sample order, so the colours start at ColorStart and alpha has its
    // own index; samples not set here stay zero.
    float pixel[8] = {};
    int const first = org.ColorStart();
    pixel[first + 0] = float(owner.overlayColor.redF());
    pixel[first + 1] = float(owner.overlayColor.greenF());
    pixel[first + 2] = float(owner.overlayColor.blueF());
    if (org.hasAlpha)
        pixel[org.AlphaIndex()] = 1.0f;

    IntRect const r = tile->area;
    if (owner.mode == 1)
    {
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
            {
                bool const inside = x >= A.left && x < A.right && y >= A.top && y < A.bottom;
                // Outside the source nothing is selected.
                float const weight =
                    inside ? float(*static_cast<unsigned short const*>(M(Vector2<int>(x, y), 0))) / 32768.0f : 0.0f;
                auto* px = static_cast<float*>((*tile)(Vector2<int>(x, y), 0));
                for (int c = 0; c < 3; ++c)
                    px[(first + c) * tile->channelStep] = pixel[first + c] * weight;
                if (org.hasAlpha)
                    px[org.AlphaIndex() * tile->channelStep] = 1.0f;
            }
    }
    else
    {
        // The strip is filled with the overlay colour first, because the composite takes the tile
        // both as an input and as its destination.
        FillWithPixel(*tile, pixel, r);
        // The grey image exists in modes 2 and 3 alone; in other modes the source itself lies
        // under the overlay.
        BFImageBuffer const& base = owner.greyImage ? *owner.greyImage : S;
        CompositeWithMask(*tile, base, M, A, 1, 0, owner.opacity, *tile);
    }
    if (progressSink)
        progressSink->UpdateProgress(1.0);
    P.abortTester->ThrowIfAbortRequested();
}
