/*
 * Replaces the rendered image with a view of the layer's mask or of the image's lightness or
 * chroma, strip by strip. The constructor turns the display settings into a mode and an overlay
 * colour, DivideIntoTasks picks the source image and allocates the output, and each task fills its
 * strip according to the mode. The tasks read the mode, colour and maskSource from the stage and
 * the mask from the pipeline object, so both must stay unchanged while they run.
 */
#include "ShowLayerMaskStage.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "ColorManager.h"
#include "ColorSpaceConversion.h"
#include "DisplayParams.h"
#include "LumivaneRenderPipeline.h"
#include "MakeStripTasks.h"
#include "RenderParameters.h"
#include "TileRenderStageTask.h"

#include <vector>

namespace {

// Accepts only what the tasks can read: three interleaved colour channels of 4-byte floats. The
// output takes over the source's organization, so the strips meet the same conditions.
bool isFloatProPhoto(const std::shared_ptr<BFImageBuffer>& image)
{
    return image && image->bytesPerSample == 4 && image->organization.colorSpace == ColorManager::kProPhotoRGB &&
           image->organization.colorChannels == 3 && !image->organization.IsPlanar();
}

}  // namespace

class ShowLayerMaskStage::ShowLayerMaskTask : public TileRenderStageTask
{
public:
    using TileRenderStageTask::TileRenderStageTask;

    void Run() override
    {
        auto const& owner = *static_cast<ShowLayerMaskStage*>(stage);
        LumivaneRenderPipeline const& chain = *owner.owner();
        BFImageBuffer& strip = *tile;
        BFImageBuffer const& source = *owner.maskSource;
        PixelOrganization const& org = strip.organization;
        int const first = org.ColorStart();
        float const overlay[3] = {float(owner.overlayColor.redF()), float(owner.overlayColor.greenF()),
                                  float(owner.overlayColor.blueF())};
        IntRect const r = strip.area;
        // Mask alone: the source's pixels are not used, although a source must still exist to give
        // the output its organization.
        if (owner.maskDisplayMode == 1)
        {
            // The coverage convention of the layer chain, pixel by pixel.
            IntRect const inside =
                chain.layerMask ? chain.layerMaskArea.Intersection(chain.layerMask->area) : IntRect();
            float const outside = chain.layerMaskOutsideCovered ? 1.0f : 0.0f;
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x)
                {
                    bool const in = x >= inside.left && x < inside.right && y >= inside.top && y < inside.bottom;
                    // 32768 is full coverage: a sample of 16384 gives k = 0.5, which turns a pure
                    // red overlay into (0.5, 0, 0).
                    float const k =
                        in ? float(*TypedSample<unsigned short>(*chain.layerMask, x, y, 0)) / 32768.0f : outside;
                    auto* px = static_cast<float*>(strip(Vector2<int>(x, y), 0));
                    for (int c = 0; c < 3; ++c)
                        px[(first + c) * strip.channelStep] = overlay[c] * k;
                    // Opaque, so that uncovered pixels show as black and not as transparent.
                    if (org.hasAlpha)
                        px[org.AlphaIndex() * strip.channelStep] = 1.0f;
                }
            return;
        }
        if (owner.maskDisplayMode == 2 || owner.maskDisplayMode == 3)
        {
            ColorSpaceConversion const& conversion = ColorSpaceConversion::instance();
            int const width = r.Width();
            // One row of three values per pixel, reused from row to row. It belongs to the task,
            // so strips share no scratch memory.
            std::vector<float> lch(size_t(width) * 3);
            int const sourceFirst = source.organization.ColorStart();
            for (int y = r.top; y < r.bottom; ++y)
            {
                auto const* in = static_cast<const float*>(source(Vector2<int>(r.left, y), sourceFirst));
                conversion.linearRGBToLCH(in, lch.data(), width, int(source.pixelStep), 3);
                for (int i = 0; i < width; ++i)
                {
                    int const x = r.left + i;
                    // Mode 2 takes the first value of each triple, mode 3 half the second: a
                    // chroma of 0.6 is drawn as grey 0.3.
                    float const v = owner.maskDisplayMode == 2 ? lch[size_t(i) * 3] : lch[size_t(i) * 3 + 1] * 0.5f;
                    auto* px = static_cast<float*>(strip(Vector2<int>(x, y), 0));
                    for (int c = 0; c < 3; ++c)
                        px[(first + c) * strip.channelStep] = v;
                    // The picture keeps the image's transparency.
                    if (org.hasAlpha)
                        px[org.AlphaIndex() * strip.channelStep] =
                            source.organization.hasAlpha
                                ? *TypedSample<float>(source, x, y, source.organization.AlphaIndex())
                                : 1.0f;
                }
            }
            return;
        }
        // Remaining modes show the source unchanged.
        strip.CopyFrom(r, source);
    }
};

ShowLayerMaskStage::ShowLayerMaskStage(LumivaneRenderPipeline* pipeline_, const DisplayParams& display)
    : RenderStage(pipeline_, QStringLiteral("ShowLayerMask")), m_owner(pipeline_)
{
    layer = 0;
    cacheable = true;
    DisplayParams::ColorRangeOverlay const& settings = display.colorRangeOverlay();
    maskDisplayMode = settings.mode;
    bool const greyOverlay = settings.greySwitch;
    // White at full opacity makes the mask-only view a plain black-to-white picture of the
    // coverage; the configured grey level and opacity are ignored here.
    if (greyOverlay && maskDisplayMode == 1)
    {
        overlayColor = Qt::white;
        overlayOpacity = 1.0f;
    }
    else if (greyOverlay && maskDisplayMode != 2 && maskDisplayMode != 3)
    {
        // Bounded because QColor accepts only components within 0..1.
        double const g = qBound(0.0, double(settings.greyLevel), 1.0);
        overlayColor = QColor::fromRgbF(g, g, g, 1.0);
        overlayOpacity = settings.greyOpacity;
    }
    else
    {
        // Modes 2 and 3 also end here when the grey switch is on; their drawing does not use the
        // colour. A hue of 0.5 gives fully saturated cyan.
        overlayColor = QColor::fromHsvF(qBound(0.0, double(settings.hue), 1.0), 1.0, 1.0, 1.0);
        overlayOpacity = settings.colorOpacity;
    }
}

ShowLayerMaskStage::~ShowLayerMaskStage() = default;

double ShowLayerMaskStage::RelativeCost(const RenderParameters&)
{
    return 0.5;
}

std::vector<std::shared_ptr<RenderStageTask>> ShowLayerMaskStage::DivideIntoTasks(int, RenderParameters* parameters)
{
    RenderParameters& P = *parameters;
    std::shared_ptr<BFImageBuffer> source;
    // The current input has priority and the pipeline's base image is the fallback. If neither
    // qualifies, no tasks are made and currentOutput is not set.
    if (isFloatProPhoto(P.currentInput))
        source = P.currentInput;
    else if (isFloatProPhoto(m_owner->baseImage))
        source = m_owner->baseImage;
    else
        return {};
    // The tasks read the source at the output's own coordinates without bounds checks, so it has
    // to contain the whole output area.
    if (!P.stageOutputArea.EnclosedBy(source->area))
        return {};
    // Must be set before any task runs, since Run dereferences it in every mode.
    maskSource = std::make_shared<BFImageBuffer>(*source);
    P.currentOutput = std::make_shared<BFImageBuffer>(source->organization, P.stageOutputArea, 4);
    return MakeStripTasks<ShowLayerMaskTask>(P.taskCount, parameters, P.currentOutput.get(), this);
}
