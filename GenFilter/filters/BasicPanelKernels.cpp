/*
 * Runs the basic panel's pixel steps over the part of a tile that the input covers, one row at a
 * time. ForEachRow owns the walk: it unpacks a row into three planes, hands them to a lambda and
 * packs them back into the tile. The public kernels differ in that lambda, which calls a before
 * half, an after half or both; the raw versions add the camera profile's maps and the exposure
 * ramp. The halves work in place, so the order of their calls is the order of the picture's
 * processing. The tables come prepared from the caller and are not changed here.
 */
#include "BasicPanelKernels.h"
#include "ColorManager.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "BasicDngTables.h"
#include "BasicPanelRows.h"
#include "BasicRenderDNG.h"
#include "BasicToneParameters.h"
#include "Dehaze.h"

#include <functional>

namespace {

// Entry count handed along with the tone tables, so the tables in tone must have this many
// entries.
constexpr int kLevels = BasicToneParameters::kLevels;

using RowSteps = std::function<void(float*, float*, float*, int)>;

// The frame every kernel shares: rows of tile ∩ input through the planes.
void ForEachRow(BFImageBuffer const* input, BFImageBuffer* tile, AbortTester* abort, RowSteps const& steps)
{
    if (!input || !tile)
        return;
    // Tile pixels outside the input keep their old contents; with no overlap nothing is written.
    IntRect const area = tile->area.Intersection(input->area);
    if (area.IsEmpty())
        return;
    int const w = area.right - area.left;
    // One allocation for the whole walk, reused by every row: r, g and b are its three thirds of w
    // samples each.
    std::vector<float> rows(size_t(w) * 3, 0.0f);
    float* const r = rows.data();
    float* const g = r + w;
    float* const b = g + w;
    BFImageBuffer const* alpha = BasicPanelRows::copiesAlpha(*input, *tile) ? input : nullptr;
    for (int y = area.top; y < area.bottom; ++y)
    {
        // The whole row is read before any of it is written, so input and tile may be the same
        // buffer.
        BasicPanelRows::read(*input, area.left, y, w, r, g, b);
        steps(r, g, b, w);
        BasicPanelRows::write(*tile, area.left, y, w, r, g, b, alpha);
        if (abort)
            abort->ThrowIfAbortRequested();
    }
}

void GainCurveTone(float* r, float* g, float* b, int w, BasicToneParameters const& tone)
{
    // The planes are passed as both source and destination, so the result replaces them.
    BasicRenderDNG::ApplyToneLutPair(r, g, b, r, g, b, uint32_t(w), tone.firstGainTable, tone.secondGainTable, kLevels);
}

void DehazeStep(float* r, float* g, float* b, int w, BasicDngTables const& dng, BFImageBuffer const& input)
{
    if (dng.dehazeEnabled)
        Dehaze::dehazeRows(r, g, b, w, float(input.maxValue), dng.dehazeStrength, 1.5f);
}

// A raw base layer's camera profile map (its hue/saturation map or its look
// table) through its value encoding; nothing for an invalid map.
void ProfileMap(float* r, float* g, float* b, int w, DngHueSatMap const& map, Dng1dTable const* encode,
                Dng1dTable const* decode)
{
    if (map.isValid())
        map.applyRows(r, g, b, w, encode, decode);
}

bool IsLinearProPhoto(BFImageBuffer const& input)
{
    return input.organization.colorSpace == ColorManager::kLinearProPhotoRGB;
}

// The split path clips only while the gain curves darken the quarter level:
// with neutral curves the values above 1 are left for the tone-scale step.
bool SplitSoftClipNeeded(BasicToneParameters const& tone)
{
    // Entry n / 4 stands for the quarter level: in a table of 1024 entries it is entry 256. A gain
    // of exactly 1 or an empty table means no clip.
    size_t const n = tone.firstGainTable.size();
    return n > 0 && tone.firstGainTable[n / 4] < 1.0f;
}

// The row steps of each kernel. A single-pass kernel is its split path's two
// halves in one row walk, the soft clip always on.
void BeforeToneScaleRaw(float* r, float* g, float* b, int w, BasicDngTables const& dng,
                        BasicToneParameters const& tone, BFImageBuffer const& input, bool clip)
{
    if (clip)
        SoftClipRows(tone.whiteLevel, r, g, b, w, tone.softClipTable);
    GainCurveTone(r, g, b, w, tone);
    // The hue/saturation map is looked up with values from before the exposure ramp; swapped, the
    // same colour could land on another map entry.
    ProfileMap(r, g, b, w, dng.hueSatMap, dng.hueSatEncodeTable.get(), dng.hueSatDecodeTable.get());
    BasicPanelRows::mapPlanes(r, g, b, w, dng.exposureRampTable);
    // Dehaze closes this half, so the split path's tone-scale step sees dehazed pixels.
    DehazeStep(r, g, b, w, dng, input);
}

void BeforeToneScale(float* r, float* g, float* b, int w, BasicDngTables const& dng, BasicToneParameters const& tone,
                     BFImageBuffer const& input, bool clip)
{
    if (clip)
        SoftClipRows(tone.whiteLevel, r, g, b, w, tone.softClipTable);
    GainCurveTone(r, g, b, w, tone);
    DehazeStep(r, g, b, w, dng, input);
}

void AfterToneScaleRaw(float* r, float* g, float* b, int w, BasicDngTables const& dng,
                       BasicToneParameters const& tone, BFImageBuffer const& input)
{
    ProfileMap(r, g, b, w, dng.lookTable, dng.lookEncodeTable.get(), dng.lookDecodeTable.get());
    BasicPanelRows::saturationAndVibrance(r, g, b, w, tone);
    // The tone and baseline tables are meant for linear ProPhoto; input in another space is
    // finished after saturation and vibrance.
    if (IsLinearProPhoto(input))
    {
        BasicPanelRows::rgbTone(r, g, b, w, dng.toneTable);
        BasicPanelRows::mapPlanes(r, g, b, w, dng.baselineTable);
    }
}

void AfterToneScale(float* r, float* g, float* b, int w, BasicDngTables const& dng, BasicToneParameters const& tone,
                    BFImageBuffer const& input)
{
    BasicPanelRows::saturationAndVibrance(r, g, b, w, tone);
    bool const linear = IsLinearProPhoto(input);
    // All three conditions are needed: a white-balance matrix from the edit, linear input and a
    // table to dereference. With neutral temperature and tint the stage leaves
    // whiteBalanceMatrixActive off and the curve is skipped.
    if (dng.whiteBalanceMatrixActive && linear && tone.forwardToneTable)
        BasicRenderDNG::ApplyToneCurve16(r, g, b, uint32_t(w), *tone.forwardToneTable, kLevels);
    if (linear)
        BasicPanelRows::mapPlanes(r, g, b, w, dng.baselineTable);
}

}  // namespace

void SoftClipRows(float headroom, float* r, float* g, float* b, int count, std::vector<float> const& curve)
{
    BasicPanelRows::softClip(headroom, r, g, b, count, curve);
}

void ApplyBasicPanelRaw(BFImageBuffer const* input, BasicDngTables const* dng, BasicToneParameters const* tone,
                        BFImageBuffer* tile, AbortTester* abort)
{
    ForEachRow(input, tile, abort, [&](float* r, float* g, float* b, int w) {
        // dng and tone are dereferenced for each row without a test, so they must be set whenever
        // tile and input overlap.
        BeforeToneScaleRaw(r, g, b, w, *dng, *tone, *input, true);
        AfterToneScaleRaw(r, g, b, w, *dng, *tone, *input);
    });
}

void ApplyBasicPanel(BFImageBuffer const* input, BasicDngTables const* dng, BasicToneParameters const* tone,
                     BFImageBuffer* tile, AbortTester* abort)
{
    ForEachRow(input, tile, abort, [&](float* r, float* g, float* b, int w) {
        BeforeToneScale(r, g, b, w, *dng, *tone, *input, true);
        AfterToneScale(r, g, b, w, *dng, *tone, *input);
    });
}

void ApplyBeforeShadowHighlightRaw(BFImageBuffer const* input, BasicDngTables const* dng,
                                   BasicToneParameters const* tone, BFImageBuffer* tile, AbortTester* abort)
{
    // Decided once for the whole tile and before the walk, so tone must be set even when the tile
    // turns out to have no rows.
    bool const clip = SplitSoftClipNeeded(*tone);
    ForEachRow(input, tile, abort, [&](float* r, float* g, float* b, int w) {
        BeforeToneScaleRaw(r, g, b, w, *dng, *tone, *input, clip);
    });
}

void ApplyBeforeShadowHighlight(BFImageBuffer const* input, BasicDngTables const* dng, BasicToneParameters const* tone,
                                BFImageBuffer* tile, AbortTester* abort)
{
    bool const clip = SplitSoftClipNeeded(*tone);
    ForEachRow(input, tile, abort, [&](float* r, float* g, float* b, int w) {
        BeforeToneScale(r, g, b, w, *dng, *tone, *input, clip);
    });
}

void ApplyAfterShadowHighlightRaw(BFImageBuffer const* input, BasicDngTables const* dng,
                                  BasicToneParameters const* tone, BFImageBuffer* tile, AbortTester* abort)
{
    ForEachRow(input, tile, abort, [&](float* r, float* g, float* b, int w) {
        AfterToneScaleRaw(r, g, b, w, *dng, *tone, *input);
    });
}

void ApplyAfterShadowHighlight(BFImageBuffer const* input, BasicDngTables const* dng, BasicToneParameters const* tone,
                               BFImageBuffer* tile, AbortTester* abort)
{
    ForEachRow(input, tile, abort, [&](float* r, float* g, float* b, int w) {
        AfterToneScale(r, g, b, w, *dng, *tone, *input);
    });
}
