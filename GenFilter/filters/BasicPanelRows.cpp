/*
 * Moves rows between interleaved images and three float planes, and applies the per-row colour
 * steps to those planes. A caller reads a row, runs softClip, mapPlanes, rgbTone or
 * saturationAndVibrance on it in place and writes it back; copiesAlpha, asked once per tile,
 * decides whether write also gets a source for alpha. The functions keep no state, and unsupported
 * layouts are skipped without a report, so a caller has to check formats beforehand.
 */
#include "BasicPanelRows.h"

#include "BFImageBuffer.h"
#include "BasicToneParameters.h"
#include "Dng1dTable.h"
#include "FilmSimulatorPixelRows.h"
#include "ToneCurveMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

void BasicPanelRows::read(BFImageBuffer const& input, int left, int y, int count, float* r, float* g, float* b)
{
    int const channels = input.organization.colorChannels;
    if (channels != 1 && channels != 3)
        return;
    int const start = input.organization.ColorStart();
    float const* p = TypedSample<float>(input, left, y, start);
    int64_t const step = input.pixelStep;
    int64_t const c = input.channelStep;
    if (channels == 1)
    {
        for (int i = 0; i < count; ++i, p += step)
            r[i] = g[i] = b[i] = *p;
        return;
    }
    for (int i = 0; i < count; ++i, p += step)
    {
        r[i] = p[0];
        g[i] = p[c];
        b[i] = p[2 * c];
    }
}

namespace {

template <typename T>
void WriteSamples(BFImageBuffer& tile, int left, int y, int count, float const* r, float const* g, float const* b,
                  BFImageBuffer const* alphaFrom)
{
    int const channels = tile.organization.colorChannels;
    float const m = float(tile.maxValue);
    auto store = [m](float v) -> T {
        if constexpr (std::is_same_v<T, float>)
            return v;
        // Clamping first keeps the cast within the type: with a maximum of 255, 0.5 becomes
        // floor(128.0) = 128 and 1.7 becomes 255.
        float const s = std::floor(ToneCurveMath::Clamp(v, 0.0f, 1.0f) * m + 0.5f);
        return T(s);
    };
    T* p = TypedSample<T>(tile, left, y, tile.organization.ColorStart());
    int64_t const step = tile.pixelStep;
    int64_t const c = tile.channelStep;
    for (int i = 0; i < count; ++i, p += step)
    {
        p[0] = store(r[i]);
        // In a grey tile p[c] would not be a colour sample of this pixel, so g and b are left out.
        if (channels == 3)
        {
            p[c] = store(g[i]);
            p[2 * c] = store(b[i]);
        }
    }
    if (!alphaFrom)
        return;
    // Alpha is read as float whatever the tile's type, which is why copiesAlpha demands 4-byte
    // input samples.
    float const* a = TypedSample<float>(*alphaFrom, left, y, alphaFrom->organization.AlphaIndex());
    T* out = TypedSample<T>(tile, left, y, tile.organization.AlphaIndex());
    for (int i = 0; i < count; ++i, a += alphaFrom->pixelStep, out += step)
        *out = store(*a);
}

}  // namespace

void BasicPanelRows::write(BFImageBuffer& tile, int left, int y, int count, float const* r, float const* g,
                           float const* b, BFImageBuffer const* alphaFrom)
{
    int const channels = tile.organization.colorChannels;
    if ((channels != 1 && channels != 3) || tile.IsPlanar())
        return;
    switch (tile.bytesPerSample)
    {
    case 4:
        WriteSamples<float>(tile, left, y, count, r, g, b, alphaFrom);
        break;
    case 2:
        WriteSamples<uint16_t>(tile, left, y, count, r, g, b, alphaFrom);
        break;
    case 1:
        WriteSamples<uint8_t>(tile, left, y, count, r, g, b, alphaFrom);
        break;
    default:
        break;
    }
}

bool BasicPanelRows::copiesAlpha(BFImageBuffer const& input, BFImageBuffer const& tile)
{
    if (!input.organization.hasAlpha || !tile.organization.hasAlpha || input.bytesPerSample != 4)
        return false;
    // The same first sample means the kernels work in place and the alpha is already there; the
    // test below it covers a tile and an input that share memory in another way.
    if (input.Values(0) == tile.Values(0))
        return false;
    return !FilmSimulatorUtils::containsMemoryOf(input, tile);
}

void BasicPanelRows::softClip(float headroom, float* r, float* g, float* b, int count, std::vector<float> const& curve)
{
    float* const planes[3] = {r, g, b};
    if (headroom <= 1.0f)
    {
        for (float* plane : planes)
            for (int i = 0; i < count; ++i)
                plane[i] = ToneCurveMath::Clamp(plane[i], 0.0f, 1.0f);
        return;
    }
    // Positions run up to 65535, so a curve of another size is refused rather than read past its
    // end.
    if (curve.size() != 65536)
        return;
    // With headroom 2 a sample of 1.0 goes to position 32767.5, midway between two entries, and a
    // sample of 2.0 to the last one.
    float const scale = 65535.0f / headroom;
    for (float* plane : planes)
    {
        for (int i = 0; i < count; ++i)
        {
            float const p = ToneCurveMath::ClampPosition(plane[i] * scale, 65535.0f);
            plane[i] = ToneCurveMath::Clamp(ToneCurveMath::ReadTable(curve.data(), p), 0.0f, 1.0f);
        }
    }
}

void BasicPanelRows::saturationAndVibrance(float* r, float* g, float* b, int count, BasicToneParameters const& tone)
{
    FilmSimulatorUtils::scaleSaturationRows(r, g, b, count, tone.cubeRootTable, tone.vibranceMatrix, tone.saturation,
                                            tone.vibrance);
}

void BasicPanelRows::rgbTone(float* r, float* g, float* b, int count, Dng1dTable const& table)
{
    for (int i = 0; i < count; ++i)
    {
        float const x = ToneCurveMath::Clamp(r[i], 0.0f, 1.0f);
        float const y = ToneCurveMath::Clamp(g[i], 0.0f, 1.0f);
        float const z = ToneCurveMath::Clamp(b[i], 0.0f, 1.0f);
        float R = table.interpolate(x);
        float G = table.interpolate(y);
        float B = table.interpolate(z);
        // With inputs 0.2, 0.5 and 0.8 green lies halfway between the others; if the table turns
        // those into 0.1 and 0.9, green becomes 0.5 whatever its own entry says.
        ToneCurveMath::KeepRatio(x, y, z, R, G, B);
        r[i] = R;
        g[i] = G;
        b[i] = B;
    }
}

void BasicPanelRows::mapPlanes(float* r, float* g, float* b, int count, Dng1dTable const& table)
{
    // Besides saving three lookups per pixel, this leaves the samples bit for bit as they were.
    if (table.isIdentity())
        return;
    table.interpolateRow(r, count);
    table.interpolateRow(g, count);
    table.interpolateRow(b, count);
}
