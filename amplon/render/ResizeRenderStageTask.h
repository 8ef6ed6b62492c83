#pragma once

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

#include "AddFilmGrain.h"
#include "EdgeWarpSharpen.h"
#include "EnlargeToOutput.h"
#include "EnlargementRows.h"
#include "EnlargementGeometry.h"
#include "Filter.h"
#include "GreyPlaneFromImage.h"
#include "LuminanceSharpen.h"
#include "NearestNeighbourTile.h"
#include "OrderedRowDelivery.h"
#include "ParameterKeys.h"
#include "ParameterReaders.h"
#include "PremultiplyAlpha.h"
#include "ProgressRange.h"
#include "ReduceToOutput.h"
#include "RenderException.h"
#include "ResizeRequiredInputArea.h"
#include "SourcePlanes.h"
#include "TextureBlend.h"
#include "TextureMask.h"
#include "TileRenderStageTask.h"
#include "UnpremultiplyAlpha.h"

namespace amplon {

template <typename T>
class ResizeRenderStage;

// The enlargement of one strip of the block: all steps run in a private
// working buffer over the strip grown by a margin (so that every filter sees
// real neighbours across the strip's edges), and only the strip's own rows
// are copied out at the end. Steps in order: texture mask, reduction or
// mesh enlargement, texture blend, sharpening, output sharpening,
// un-premultiplication, grain.
template <typename T>
class ResizeRenderStageTask : public TileRenderStageTask<T>
{
public:
    ResizeRenderStageTask(ResizeRenderStage<T>* owner, RenderContext<T>* context)
        : TileRenderStageTask<T>(owner, context), resizeStage(owner)
    {
    }

    // Whether the final full-size result enlarges the original image, and by
    // how much ("Original Width" and "Original Height" recorded).
    static bool FullSizeEnlargementFactor(Filter const& filter, FilterParameters const& parameters, double& factor)
    {
        auto size = [&parameters](int key) {
            double const v = parameterAsDouble(parameters, key);
            return v >= 1.0 && v < double(INT_MAX) ? int(v) : 0;
        };
        int const w = size(keys::OriginalWidth), h = size(keys::OriginalHeight);
        factor = 0.0;
        if (w <= 0 || h <= 0)
            return false;
        IntRect const area = CroppedSourceArea(parameters, IntRect(0, 0, w, h), 0, Vector2<double>(0.5, 0.5));
        Vector2<int> out;
        filter.outputSize(0, parameters, Vector2<int>(w, h), out);
        factor = std::max(double(out.x) / std::max(area.Width(), 1), double(out.y) / std::max(area.Height(), 1));
        return factor > 1.0;
    }

    // The output-sharpening radius of a method at a resolution, for the full
    // size.
    static float OutputRadius(FilterParameters const& parameters, int method)
    {
        float const q = std::clamp(parameterAsFloat(parameters, keys::ResizedResolution) / 240.0f, 0.5f, 2.0f);
        switch (method)
        {
        case 0:
        case 1:
            return 0.85f;
        case 2:
            return q * 3.25f;
        case 3:
            return q * 2.25f;
        case 4:
            return q * 1.75f;
        case 5:
            return std::clamp(parameterAsFloat(parameters, keys::OutputSharpeningRadius), 0.0f,
                              kLargestSharpeningRadius);
        default:
            return 1.0f;
        }
    }

    // The luminance sharpening's blur radius after the warp.
    static float LuminanceSigma(double s, double inverseScale) { return float(s * 0.4 / inverseScale); }

    // The warp's strength for a sharpening amount of 0 .. 1.
    static float WarpAmount(double a, double inverseScale) { return float((a * a * 4.9 + 0.1) / inverseScale); }

    // The output sharpening's blur radius at the render's scale; a method
    // without a radius of its own keeps 1.0 whatever the scale.
    static float OutputSharpeningSigma(float radius, int method, double inverseScale)
    {
        bool const known = method >= 0 && method <= 5;
        return known ? float(radius / inverseScale) : radius;
    }

    // The amount of output sharpening by level and method (before the
    // division by the inverse scale); 0 for unknown levels.
    static float OutputAmount(int level, int method)
    {
        static float const screen[] = {0.3f, 0.6f, 0.9f};
        static float const other[] = {0.18f, 0.35f, 0.5f};
        if (level < 0 || level > 2)
            return 0.0f;
        return method == 1 ? screen[level] : other[level];
    }

    // How far the results of the sharpening steps can depend on where their
    // buffer ends: the warp (edge map and shift), the luminance sharpening
    // after it and the output sharpening, in pixels at the render's scale.
    struct SharpeningReach
    {
        int warp = 0;
        int luminance = 0;
        int output = 0;
    };

    static SharpeningReach ReachOfSharpening(FilterParameters const& parameters, double sx, double sy,
                                             double inverseScale, bool sharpen, bool outputSharpen)
    {
        double const s = std::max(sx, sy);
        double const full = SampleTraits<T>::kFullScale;
        SharpeningReach reach;
        if (sharpen)
        {
            double const a = parameterAsAmount(parameters, keys::SharpenAmount) * 0.01;
            double const factors[2] = {sx, sy};
            reach.warp = EdgeWarpSharpenReach<T>(factors, WarpAmount(a, inverseScale));
            reach.luminance = GaussianBlurReach(double(LuminanceSigma(s, inverseScale)), full);
        }
        if (outputSharpen)
        {
            int const method = parameterAsInt(parameters, keys::OutputSharpeningMethod);
            reach.output =
                GaussianBlurReach(double(OutputSharpeningSigma(OutputRadius(parameters, method), method, inverseScale)), full);
        }
        return reach;
    }

    // The rows and columns the working buffer holds beyond the strip, so that
    // the strip's pixels come out as those of the whole block: the
    // resampling's margin (at least 8 full-size pixels, more for large
    // factors or output-sharpening radii), or the reach of the sharpening
    // steps one after the other where that is longer.
    static int WorkingMargin(FilterParameters const& parameters, double sx, double sy, double inverseScale, bool sharpen,
                             bool outputSharpen)
    {
        double const s = std::max(sx, sy);
        int const method = parameterAsInt(parameters, keys::OutputSharpeningMethod);
        float const radius = OutputRadius(parameters, method);
        int const resampling = int(std::floor(std::ceil(std::max({8.0, 4.0 * std::sqrt(s), double(radius)})) / inverseScale));
        SharpeningReach const r = ReachOfSharpening(parameters, sx, sy, inverseScale, sharpen, outputSharpen);
        return std::max(resampling, r.warp + r.luminance + r.output);
    }

    // What a block's tasks enlarge from and by how much.
    struct Scales
    {
        IntRect sourceArea;
        double sx = 1.0;
        double sy = 1.0;
        // A reduction: no mesh, no texture.
        bool down = false;
        bool texture = false;
        int textureAmount = 0;
    };

    static Scales ScalesOf(RenderContext<T> const& context, WholeImageAnalysisResult const& analysis)
    {
        FilterParameters const& parameters = *context.parameters;
        Scales k;
        k.sourceArea = CroppedSourceArea(parameters, context.scaledSourceArea, context.mode, ResizeFocus(analysis));
        k.sx = double(context.outputArea.Width()) / std::max(k.sourceArea.Width(), 1);
        k.sy = double(context.outputArea.Height()) / std::max(k.sourceArea.Height(), 1);
        double const s = std::max(k.sx, k.sy);
        k.textureAmount = parameterAsAmount(parameters, keys::TextureAmount);
        k.texture = s > 1.0 && k.textureAmount >= 1;
        k.down = s <= 1.0 && std::min(k.sx, k.sy) < 1.0;
        return k;
    }

    // The working buffer's margin for a render's settings (see WorkingMargin).
    static int MarginOf(RenderContext<T> const& context, Scales const& k)
    {
        FilterParameters const& parameters = *context.parameters;
        Image<T> const* input = context.input.get();
        bool const inputUsable = input && input->area.Width() >= 2 && input->area.Height() >= 2;
        double const s = std::max(k.sx, k.sy);
        int const method = parameterAsInt(parameters, keys::OutputSharpeningMethod);
        bool const sharpen = s > 1.0 && inputUsable;
        bool const outputSharpen = inputUsable && (s <= 1.0 || method != 0);
        return WorkingMargin(parameters, k.sx, k.sy, context.inverseScale, sharpen, outputSharpen);
    }

    // The mesh enlargement of the source into work's area and the texture
    // blend over it: the steps before the sharpening, whose pixels are the
    // same wherever work ends.
    static void EnlargeInto(Image<T>& work, RenderContext<T> const& context, WholeImageAnalysisResult const& analysis,
                            SourcePlanes<T>& planes, Scales const& k, ProgressUpdateSink& progress, AbortTester& abort)
    {
        Image<T> const& input = *context.input;
        if (k.sx == 1.0 && k.sy == 1.0)
            work.CopyFrom(input, input.area);
        planes.Make(input, k.texture, float(k.textureAmount * 0.01), abort);
        ProgressRange meshRange(progress, 0.0, k.texture ? 0.8 : 1.0);
        EnlargeToOutput(context, analysis, work, input, *planes.grey, k.sourceArea, context.outputArea, meshRange,
                        abort);
        if (k.texture)
            TextureBlend(input, *planes.mask, work, k.sourceArea, context.outputArea, abort);
    }

    void Run() override
    {
        if (!delivery)
        {
            RenderStrip();
            return;
        }
        // Once a strip or the sink has failed, the rows below go nowhere.
        if (delivery->Failed())
            return;
        try
        {
            RenderStrip();
        }
        catch (...)
        {
            delivery->Abandon();
            throw;
        }
        // Handed over, the strip is no longer this task's to hold.
        this->tile.reset();
        delivery->Finished(stripIndex, std::move(strip));
    }

    void RenderStrip()
    {
        RenderContext<T>& context = *this->context;
        AbortTester& abort = *context.abortTester;
        ProgressUpdateSink& progress = *this->progressSink;
        abort.ThrowIfAbortRequested();
        Image<T> tile(*this->tile);
        if (tile.area.IsEmpty())
        {
            progress.UpdateProgress(1.0);
            return;
        }
        if (!context.input || context.input->area.IsEmpty())
            throw RenderException();
        Image<T> const& input = *context.input;
        FilterParameters const& parameters = *context.parameters;
        WholeImageAnalysisResult const& analysis = resizeStage->amplon->analysis;
        IntRect const& outputArea = context.outputArea;
        Scales const k = ScalesOf(context, analysis);
        IntRect const& sourceArea = k.sourceArea;
        double const sx = k.sx, sy = k.sy;
        if (tile.area.Width() < 4 || tile.area.Height() < 4 || sourceArea.Width() < 4 || sourceArea.Height() < 4)
        {
            NearestNeighbourTile(tile, input, sourceArea, outputArea);
            return;
        }

        double const s = std::max(sx, sy);
        int const sharpenAmount = parameterAsAmount(parameters, keys::SharpenAmount);
        int const grainAmount = parameterAsAmount(parameters, keys::GrainAmount);
        int const method = parameterAsInt(parameters, keys::OutputSharpeningMethod);
        int const level = parameterAsInt(parameters, keys::OutputSharpeningAmount);
        double const inverseScale = context.inverseScale;
        bool const up = s > 1.0;
        bool const inputUsable = input.area.Width() >= 2 && input.area.Height() >= 2;
        double fullFactor = 0.0;
        bool const grain =
            grainAmount >= 1 && FullSizeEnlargementFactor(*resizeStage->amplon->filter, parameters, fullFactor);
        bool const sharpen = up && inputUsable;
        bool const outputSharpen = inputUsable && (s <= 1.0 || method != 0);
        bool const texture = k.texture;
        bool const down = k.down;

        double const tx = texture ? 0.1 : 0.0, sh = sharpen ? 0.1 : 0.0;
        double const os = outputSharpen ? 0.1 : 0.0, gr = grain ? 0.1 : 0.0;
        double const m = 1.0 - sh - os - gr;
        ProgressRange resampleRange(progress, tx, m);
        ProgressRange sharpenRange(progress, m, m + sh);
        ProgressRange outputSharpenRange(progress, m + sh, m + sh + os);
        ProgressRange grainRange(progress, 1.0 - gr, 1.0);

        float const radius = OutputRadius(parameters, method);
        int const margin = WorkingMargin(parameters, sx, sy, inverseScale, sharpen, outputSharpen);
        IntRect const grown = tile.area.Expanded(margin).Intersection(outputArea);
        Image<T> work(tile.organization, grown);
        bool const shared = !down && enlarged && grown.EnclosedBy(enlarged->area);

        if (down)
        {
            if (sx == 1.0 && sy == 1.0)
                work.CopyFrom(input, input.area);
            ReduceToOutput(context, analysis, input, work, sourceArea, outputArea, resampleRange);
        }
        else if (shared)
        {
            // The block's enlargement, made once by the stage before: the
            // same samples (the layouts are alike), premultiplied where the
            // source has alpha, as the mesh leaves them. The warp writes
            // every pixel of work that a later step reads from it, so only
            // an unsharpened strip needs the copy, made while both say the same of alpha (alpha
            // is copied only between like arrangements).
            if (!sharpen)
            {
                work.CopyFrom(*enlarged, grown);
                ReleaseEnlargement();
            }
            if (input.organization.hasAlpha)
                work.organization.alphaMode = 0;
        }
        else
        {
            // A task made outside a stage has planes of its own.
            if (!planes)
                planes = std::make_shared<SourcePlanes<T>>();
            EnlargeInto(work, context, analysis, *planes, k, resampleRange, abort);
        }

        // The warp and each step after it work only where a later one, or
        // the copy into the strip, reads their result; pixels as far in as
        // a step's own reach are as exact as in the whole buffer.
        SharpeningReach const reach = ReachOfSharpening(parameters, sx, sy, inverseScale, sharpen, outputSharpen);
        IntRect const outputSharpenArea = tile.area.Expanded(reach.output).Intersection(grown);
        IntRect const luminanceArea = tile.area.Expanded(reach.output + reach.luminance).Intersection(grown);
        PixelOrganization const& org = work.organization;
        if (sharpen)
        {
            abort.ThrowIfAbortRequested();
            double const a = sharpenAmount * 0.01;
            double const factors[2] = {sx, sy};
            ProgressRange warpRange(sharpenRange, 0.0, 0.5);
            if (shared)
            {
                // Read in place: the enlargement is read only, by every task.
                Image<T> from = View(*enlarged, grown);
                from.organization = work.organization;
                EdgeWarpSharpen(from, work, factors, warpRange, abort, WarpAmount(a, inverseScale), luminanceArea);
            }
            else
            {
                if (org.hasAlpha && org.alphaMode != 0)
                    PremultiplyAlpha(work);
                Image<T> copy(work.organization, work.area);
                copy.CopyFrom(work, work.area);
                EdgeWarpSharpen(copy, work, factors, warpRange, abort, WarpAmount(a, inverseScale), luminanceArea);
            }
            ReleaseEnlargement();
            ProgressRange lumaRange(sharpenRange, 0.5, 1.0);
            Image<T> part = View(work, luminanceArea);
            LuminanceSharpen(part, 0, lumaRange, abort, float((a * a * 1.35 + 0.15) / inverseScale),
                             LuminanceSigma(s, inverseScale));
        }
        if (outputSharpen)
        {
            if (org.hasAlpha && org.alphaMode != 0)
                PremultiplyAlpha(work);
            float const r = OutputSharpeningSigma(radius, method, inverseScale);
            float amount = OutputAmount(level, method);
            if (level >= 0 && level <= 2)
                amount = float(amount / inverseScale);
            Image<T> part = View(work, outputSharpenArea);
            if (down)
                LuminanceSharpen(part, 1, outputSharpenRange, abort, method != 0 ? amount * 1.75f : 0.45f, r);
            else
                LuminanceSharpen(part, 0, outputSharpenRange, abort, amount, r);
        }
        // Pixel by pixel from here on: the strip's own rows only.
        Image<T> own = View(work, tile.area);
        if (org.hasAlpha && org.alphaMode == 0)
            UnpremultiplyAlpha(own);
        if (grain)
            AddFilmGrain(own, context.randomSeed, grainRange, abort, parameterAsFloat(parameters, keys::ResizedResolution),
                         float(grainAmount * 0.01), inverseScale);
        tile.CopyFrom(own, own.area);
    }

    // Lets go of the block's enlargement once this task has read all it
    // needs: the last task to do so frees it, long before the strips'
    // sharpening and grain end and the output's pages fill.
    void ReleaseEnlargement()
    {
        if (enlarged && enlargementRows)
            enlargementRows->Read(taskIndex);
        enlarged.reset();
    }

    // A header on the pixels of image inside area (within its rectangle).
    static Image<T> View(Image<T>& image, IntRect const& area) { return Image<T>(BFImageBuffer(image, area)); }

    ResizeRenderStage<T>* resizeStage;
    // The block's grey plane and texture mask, shared with its other tasks.
    std::shared_ptr<SourcePlanes<T>> planes;
    // The block's enlargement over its working margin, shared likewise;
    // none: each task enlarges its own working buffer.
    std::shared_ptr<Image<T>> enlarged;
    // Where the strip goes once rendered (none: it is a view of the block),
    // and the whole strip when the tile is a piece of it; what gives back
    // the enlargement's rows no later task reads; the strip's place among
    // the block's strips and this task's among its tasks.
    std::shared_ptr<OrderedRowDelivery> delivery;
    std::shared_ptr<BFImageBuffer> strip;
    std::shared_ptr<EnlargementRows<T>> enlargementRows;
    size_t stripIndex = 0;
    size_t taskIndex = 0;
};

} // namespace amplon
