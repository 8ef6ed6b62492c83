#include "DenoiseTask.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "DenoisePlanePool.h"
#include "DenoisePlanes.h"
#include "DetailPanel.h"
#include "DetailWorkingImage.h"
#include "DoDenoise.h"
#include "DummyProgressUpdateSink.h"
#include "EditValue.h"
#include "LumaOnlyTile.h"
#include "ProgressRange.h"
#include "RenderParameters.h"
#include "StageImagePool.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

float ColorNoiseAmount(MediaParams const& params, bool rawFlag)
{
    float const base = rawFlag ? 50.0f : 0.0f;
    return base + float(EditValue::readInt(params, fourCharCode("CFdc"))) * 0.01f * (100.0f - base);
}

namespace {

// 0.33 v / 1.2^log2(v), clamped to 1..10: how strongly the strengths shrink
// with the render's size.
float SizeFactor(float v)
{
    return std::clamp(0.33f * v / std::pow(1.2f, std::log(v) / 0.6931472f), 1.0f, 10.0f);
}

bool TakesLumaOnlyPath(DenoiseParameters const& settings, BFImageBuffer const& source, BFImageBuffer const& tile,
                       IntRect const& valid)
{
    return settings.lumaAmount > 0.0f && !(settings.chromaAmount > 0.0f) && source.bytesPerSample == 4 &&
           source.organization.totalChannels >= 3 && tile.bytesPerSample == 4 &&
           tile.organization.totalChannels >= 3 && !tile.IsPlanar() && !source.IsPlanar() &&
           tile.area.EnclosedBy(valid);
}

}  // namespace

bool DenoisesLumaOnly(RenderParameters const& parameters, bool rawFlag)
{
    MediaParams const& params = *parameters.params;
    DenoiseParameters const settings = DenoiseSettingsFor(parameters, rawFlag);
    return EditValue::readBool(params, fourCharCode("CFnr")) && EditValue::readInt(params, fourCharCode("CFtp")) == 2 &&
           settings.lumaAmount > 0.0f && !(settings.chromaAmount > 0.0f);
}

DenoiseParameters DenoiseSettingsFor(RenderParameters const& parameters, bool rawFlag)
{
    MediaParams const& params = *parameters.params;
    float const luminance = float(std::clamp(EditValue::readInt(params, fourCharCode("CFds")), 0, 100));
    float const colour = std::clamp(ColorNoiseAmount(params, rawFlag), 0.0f, 100.0f);
    float const detail = float(std::clamp(EditValue::readInt(params, fourCharCode("CFdd")), 0, 100));
    float const smooth = float(std::clamp(EditValue::readInt(params, fourCharCode("CFdm")), 0, 100));

    DenoiseParameters settings;
    float const s = std::max(1.0f, float(parameters.inverseScale));
    float const side = float(std::max(parameters.fullSourceArea.Width(), parameters.fullSourceArea.Height()));
    float const d = 7000.0f / std::max(side, 1.0f) * s;
    settings.lumaAmount = luminance / SizeFactor(d);
    settings.chromaAmount = colour;
    settings.levels = 6;
    float const t = std::clamp(std::log10(s / std::pow(1.2f, std::log(s) / 0.6931472f)), 0.0f, 1.0f);
    settings.lumaDetail =
        std::clamp(95.0f - (95.0f - 5.0f * (4.0f * t + 1.0f)) * (95.0f - (0.9f * detail + 5.0f)) / 90.0f, 5.0f, 95.0f);
    settings.chromaStrength = std::clamp((0.98f * smooth + 1.0f) / SizeFactor(s), 1.0f, 99.0f);
    return settings;
}

void DenoiseDetailTile(RenderParameters const& parameters, std::vector<float> const* levels,
                       ProgressUpdateSink& progress, BFImageBuffer const& source, BFImageBuffer& tile,
                       IntRect const& workingArea, bool rawFlag, SharpenMargins* margins, DenoisePlanes* planes,
                       StageImagePool* workPool)
{
    MediaParams const& params = *parameters.params;
    AbortTester& abort = *parameters.abortTester;
    bool const on = EditValue::readBool(params, fourCharCode("CFnr")) &&
                    EditValue::readInt(params, fourCharCode("CFtp")) == 2;

    // The tile is written whenever the step runs, also when neither noise
    // reduction nor sharpening changes it: the sharpening pass and its
    // previews read every tile of the denoised image.
    progress.UpdateProgress(0.0);
    abort.ThrowIfAbortRequested();

    DenoiseParameters const settings = DenoiseSettingsFor(parameters, rawFlag);
    IntRect const valid = workingArea.Intersection(source.area);
    if (on && TakesLumaOnlyPath(settings, source, tile, valid))
    {
        DenoisePlanes own;
        DenoisePlanes& used = planes ? *planes : own;
        LumaOnlyTile const work(workingArea, valid);
        IntRect const t = tile.area;
        IntRect const& w = workingArea;
        // The Y around the tile: from the margins, or from the input, which
        // no tile writes.
        auto around = [&](float* plane) {
            auto from = [&](std::shared_ptr<BFImageBuffer> const& margin) { return margins ? margin.get() : &source; };
            work.takeLuma(plane, from(margins ? margins->above : nullptr), IntRect(w.left, w.top, w.right, t.top));
            work.takeLuma(plane, from(margins ? margins->below : nullptr), IntRect(w.left, t.bottom, w.right, w.bottom));
            work.takeLuma(plane, from(margins ? margins->left : nullptr), IntRect(w.left, t.top, t.left, t.bottom));
            work.takeLuma(plane, from(margins ? margins->right : nullptr), IntRect(t.right, t.top, w.right, t.bottom));
        };
        std::vector<float>& luma = used.luma;
        luma.resize(work.size());
        around(luma.data());
        work.takeTile(luma.data(), margins ? tile : source, tile);
        work.extendEdges(luma.data());
        abort.ThrowIfAbortRequested();
        // The entry Y is taken again for the mix, from the margins and the
        // tile's own Y, instead of being kept aside while the luma smooths.
        DenoiseLumaInto(luma, workingArea, tile, settings, levels, abort, used, [&](std::vector<float>& entry) {
            entry.resize(work.size());
            around(entry.data());
            work.takeTileLuma(entry.data(), tile);
            work.extendEdges(entry.data());
        });
        if (margins)
            *margins = SharpenMargins();
        abort.ThrowIfAbortRequested();
        progress.UpdateProgress(1.0);
        return;
    }

    PixelOrganization org = source.organization;
    if (org.totalChannels >= 4 && org.hasAlpha)
    {
        org.hasAlpha = false;
        org.totalChannels = org.colorChannels;
    }
    org.iccProfile.reset();
    org.auxData.clear();
    // Over margins every sample of the working image is written below: it
    // may take memory that an earlier tile of the pass has mapped already.
    auto work = margins && workPool ? workPool->Take(org, workingArea, 4)
                                    : std::make_shared<BFImageBuffer>(org, workingArea, 4);

    if (margins)
    {
        // The same working image from the tile's own samples and the copies
        // of those around it: converted part by part, then the part outside
        // the input repeats its border.
        IntRect const t = tile.area;
        auto convert = [&](BFImageBuffer const* from, IntRect const& part) {
            IntRect const rect = part.Intersection(valid);
            if (!from || rect.IsEmpty())
                return;
            // Margins of Y alone are made only for the way above.
            if (from->organization.totalChannels < 3)
                throw std::logic_error("denoise margins hold no chroma");
            BFImageBuffer const input(*from, rect);
            BFImageBuffer into(*work, rect);
            DetailWorkingImage::ConvertRgbToYuv(input, into);
        };
        IntRect const& w = workingArea;
        convert(margins->above.get(), IntRect(w.left, w.top, w.right, t.top));
        convert(margins->below.get(), IntRect(w.left, t.bottom, w.right, w.bottom));
        convert(margins->left.get(), IntRect(w.left, t.top, t.left, t.bottom));
        convert(margins->right.get(), IntRect(t.right, t.top, w.right, t.bottom));
        convert(&source, t);
        // Every tile's margins are copied before any tile runs; a finished
        // copy need not stay beside the tiles still smoothing.
        *margins = SharpenMargins();
        if (!(valid == workingArea))
            DetailWorkingImage::ExtendEdges(*work, valid);
    }
    else
        DetailWorkingImage::ConvertRgbToYuv(source, *work);
    abort.ThrowIfAbortRequested();
    // The tile takes the chroma as soon as it is final and the working image
    // goes then: only the luma step's planes stay while it smooths. The
    // chroma step works in those planes before the luma step takes them.
    if (on && settings.lumaAmount + settings.chromaAmount > 0.0f)
        DoDenoiseInto(std::move(work), tile, settings, levels, progress, abort, planes);
    else
        DetailWorkingImage::WriteWorkingImage(*work, tile, IntRect(), false);
    abort.ThrowIfAbortRequested();
    progress.UpdateProgress(1.0);
}

void DenoiseTask::Run()
{
    DummyProgressUpdateSink ignored;
    ProgressRange range(progressSink ? static_cast<ProgressUpdateSink*>(progressSink.get()) : &ignored, 0.0, 1.0);
    AbortTester& abort = *renderParameters->abortTester;
    abort.ThrowIfAbortRequested();
    int const m = int(std::floor(float(kDetailMargin) + 0.5f));
    IntRect const workingArea = tile->area.Expanded(m);
    DenoisePlanePool::Held planes(planePool);
    DenoiseDetailTile(*renderParameters, levels, range, *renderParameters->currentInput, *tile, workingArea, rawFlag,
                      inPlace ? &margins : nullptr, planes.get(), workPool);
    abort.ThrowIfAbortRequested();
}
