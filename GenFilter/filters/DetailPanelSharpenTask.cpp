#include "DetailPanelSharpenTask.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "DetailPanel.h"
#include "DetailWorkingImage.h"
#include "DummyProgressUpdateSink.h"
#include "EditValue.h"
#include "ProgressRange.h"
#include "RenderParameters.h"
#include "SharpenPreview.h"
#include "UnsharpFilter.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

void SharpenKernelFor(DetailSharpenSettings const& settings, int longSide, double renderScale, int& kernelRadius,
                      float& sigma)
{
    float const s = std::max(1.0f, float(renderScale));
    float const d = 7000.0f / float(std::max(longSide, 1)) * s;
    float const p = std::pow(1.2f, std::log(d) / 0.6931472f);
    double const x = std::pow(double(d) / double(p), 1.7);
    float const o = 5.0f * settings.radius / float(x);
    kernelRadius = int(std::ceil(std::clamp(o, 2.0f, 15.0f)));
    sigma = (settings.detail / 50.0f + 1.0f) * o / 3.0f;
}

std::vector<IntRect> SharpenBands(IntRect const& tile)
{
    if (tile.IsEmpty())
        return {};
    // Bands of kSharpenBandRows, the last one taking the remainder.
    int const count = std::max(1, tile.Height() / kSharpenBandRows);
    std::vector<IntRect> bands;
    bands.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
    {
        int const top = tile.top + i * kSharpenBandRows;
        int const bottom = i + 1 == count ? tile.bottom : top + kSharpenBandRows;
        bands.emplace_back(tile.left, top, tile.right, bottom);
    }
    return bands;
}

int SharpenReadMargin()
{
    return int(std::floor(float(kDetailMargin) + 0.5f));
}

namespace {

UnsharpFilter MakeSharpenFilter(DetailSharpenSettings const& settings, RenderParameters const& parameters)
{
    int kernelRadius = 1;
    float sigma = 1.0f;
    IntRect const& full = parameters.fullSourceArea;
    SharpenKernelFor(settings, std::max(full.Width(), full.Height()), parameters.inverseScale, kernelRadius, sigma);
    return UnsharpFilter(settings.amount, kernelRadius, sigma, settings.masking / 4000.0f,
                         1.0f - settings.detail / 400.0f);
}

// The working image's layout for an input organisation: colour channels only.
PixelOrganization WorkOrganization(PixelOrganization org)
{
    org.hasAlpha = false;
    org.totalChannels = org.colorChannels;
    return org;
}

// The luma planes of a band, kept by each worker thread from tile to tile:
// made anew for every tile they were cleared and grown band by band, at
// more cost than the blur itself. Every sample is written before it is read.
std::pair<std::vector<float>, std::vector<float>>& SharpenPlanes()
{
    thread_local std::pair<std::vector<float>, std::vector<float>> planes;
    return planes;
}

// The tallest band area with its margin: the size of the one working image.
IntRect LargestBandArea(std::vector<IntRect> const& bands, IntRect const& tile, IntRect const& image, int margin)
{
    IntRect largest;
    for (IntRect const& band : bands)
    {
        IntRect const area = band.Expanded(margin).Intersection(image);
        if (area.Height() > largest.Height())
            largest = area;
    }
    return largest.IsEmpty() ? tile.Expanded(margin).Intersection(image) : largest;
}

}  // namespace

void SharpenDetailTile(BFImageBuffer const& denoised, BFImageBuffer& tile, RenderParameters const& parameters,
                       bool, ProgressUpdateSink& progress, AbortTester& abort, bool rgbInput)
{
    progress.UpdateProgress(0.0);
    abort.ThrowIfAbortRequested();
    MediaParams const& params = *parameters.params;
    DetailSharpenSettings const settings = DetailSharpenSettings::Read(params);

    int const preview = DetailPanelPreviewMode(params);
    if (preview != 0)
    {
        SharpenPreview::RenderSharpenPreview(denoised, tile, preview, progress, abort, settings.amount * 0.01f,
                                             settings.radius, settings.masking * 0.01f);
    }
    else if (!settings.enabled || !(settings.amount > 0.0f))
    {
        DetailWorkingImage::ConvertYuvToRgb(denoised, tile, IntRect());
    }
    else
    {
        UnsharpFilter const filter = MakeSharpenFilter(settings, parameters);

        // Band after band of the tile, each with the margin on both sides, in
        // one working image and one pair of planes: the blur reaches at most
        // 10 rows, well inside the margin, so every band gives the rows the
        // whole tile would, while the memory a tile holds stays small.
        int const m = SharpenReadMargin();
        PixelOrganization const org = WorkOrganization(denoised.organization);
        std::vector<IntRect> const bands = SharpenBands(tile.area);
        BFImageBuffer arena(org, LargestBandArea(bands, tile.area, denoised.area, m), 4);
        std::vector<float>& yIn = SharpenPlanes().first;
        std::vector<float>& yBlur = SharpenPlanes().second;
        for (size_t i = 0; i < bands.size(); ++i)
        {
            IntRect const area = bands[i].Expanded(m).Intersection(denoised.area);
            BFImageBuffer work(arena.data, arena.bufferSize, area, int(arena.rowStride), 4, org);
            if (rgbInput)
                DetailWorkingImage::ConvertRgbToYuv(denoised, work);
            else
                DetailWorkingImage::CopyWorkingImage(denoised, work, IntRect());
            abort.ThrowIfAbortRequested();
            filter.Apply(work, yIn, yBlur);
            abort.ThrowIfAbortRequested();
            BFImageBuffer target(tile, bands[i]);
            DetailWorkingImage::WriteWorkingImage(work, target, IntRect(), false);
            progress.UpdateProgress(0.1 + 0.8 * double(i + 1) / double(bands.size()));
        }
    }
    progress.UpdateProgress(1.0);
    abort.ThrowIfAbortRequested();
}

void SharpenTileInPlace(BFImageBuffer& image, BFImageBuffer& tile, SharpenMargins const& margins,
                        RenderParameters const& parameters, ProgressUpdateSink& progress, AbortTester& abort,
                        bool yuvImage)
{
    progress.UpdateProgress(0.0);
    abort.ThrowIfAbortRequested();
    DetailSharpenSettings const settings = DetailSharpenSettings::Read(*parameters.params);
    UnsharpFilter const filter = MakeSharpenFilter(settings, parameters);
    int const m = SharpenReadMargin();
    PixelOrganization const org = WorkOrganization(image.organization);
    IntRect const t = tile.area;
    std::vector<IntRect> const bands = SharpenBands(t);
    BFImageBuffer arena(org, LargestBandArea(bands, t, image.area, m), 4);
    // The input rows just above the band in hand, kept before the band
    // above was written over them.
    BFImageBuffer kept(image.organization, IntRect(t.left, 0, t.right, std::max(1, m)), 4);
    IntRect keptRows;
    std::vector<float>& yIn = SharpenPlanes().first;
    std::vector<float>& yBlur = SharpenPlanes().second;
    for (size_t i = 0; i < bands.size(); ++i)
    {
        IntRect const& band = bands[i];
        IntRect const area = band.Expanded(m).Intersection(image.area);
        BFImageBuffer work(arena.data, arena.bufferSize, area, int(arena.rowStride), 4, org);
        auto convert = [&](BFImageBuffer const* from, IntRect const& part) {
            IntRect const rect = part.Intersection(area);
            if (!from || rect.IsEmpty())
                return;
            BFImageBuffer const source(*from, rect);
            BFImageBuffer piece(work, rect);
            if (yuvImage)
                DetailWorkingImage::CopyWorkingImage(source, piece, IntRect());
            else
                DetailWorkingImage::ConvertRgbToYuv(source, piece);
        };
        int const rowsTop = std::max(area.top, t.top);
        int const rowsBottom = std::min(area.bottom, t.bottom);
        convert(margins.above.get(), IntRect(area.left, area.top, area.right, t.top));
        convert(margins.below.get(), IntRect(area.left, t.bottom, area.right, area.bottom));
        convert(margins.left.get(), IntRect(area.left, rowsTop, t.left, rowsBottom));
        convert(margins.right.get(), IntRect(t.right, rowsTop, area.right, rowsBottom));
        if (!keptRows.IsEmpty())
        {
            BFImageBuffer const keptView(kept.data, kept.bufferSize, keptRows, int(kept.rowStride), 4,
                                         image.organization);
            convert(&keptView, IntRect(t.left, rowsTop, t.right, band.top));
        }
        convert(&image, IntRect(t.left, band.top, t.right, rowsBottom));
        abort.ThrowIfAbortRequested();
        filter.Apply(work, yIn, yBlur);
        abort.ThrowIfAbortRequested();

        keptRows = IntRect(t.left, std::max(t.top, band.bottom - m), t.right, band.bottom);
        BFImageBuffer keep(kept.data, kept.bufferSize, keptRows, int(kept.rowStride), 4, image.organization);
        keep.CopyFrom(keptRows, image);
        BFImageBuffer target(tile, band);
        DetailWorkingImage::WriteWorkingImage(work, target, IntRect(), false);
        progress.UpdateProgress(0.1 + 0.8 * double(i + 1) / double(bands.size()));
    }
    progress.UpdateProgress(1.0);
    abort.ThrowIfAbortRequested();
}

void DetailPanelSharpenTask::Run()
{
    DummyProgressUpdateSink ignored;
    ProgressRange range(progressSink ? static_cast<ProgressUpdateSink*>(progressSink.get()) : &ignored, 0.0, 1.0);
    AbortTester& abort = *renderParameters->abortTester;
    abort.ThrowIfAbortRequested();
    if (inPlace)
    {
        BFImageBuffer target(*tile);
        SharpenTileInPlace(*renderParameters->currentInput, target, margins, *renderParameters, range, abort,
                           yuvImage);
        return;
    }
    bool const rgbInput = !rgbInputArea.IsEmpty();
    BFImageBuffer const denoised = rgbInput ? BFImageBuffer(*renderParameters->currentInput, rgbInputArea)
                                            : BFImageBuffer(*renderParameters->currentInput);
    BFImageBuffer target(*tile);
    SharpenDetailTile(denoised, target, *renderParameters, rawFlag, range, abort, rgbInput);
    abort.ThrowIfAbortRequested();
}
