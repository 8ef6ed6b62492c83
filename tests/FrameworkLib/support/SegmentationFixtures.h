/*
 * Builds images pixel by pixel in memory and scores masks against shapes computed from formulas.
 * Label images hold 16-bit samples, index images 32-bit integers and colour images floats, and the
 * accessors do not check that a buffer has the size they assume. Each scene paints its source once
 * in the constructor; its later methods work out the disc or the wave again from the same members,
 * so seeds, truth and scores agree with the picture. In the label images 3 is the subject or left
 * side, 1 the background or right side and 4 the undecided band.
 */
#pragma once

// Small images for the segmentation tests: label and index images from rows
// of text, colour images from a function, and two scenes whose true regions
// are known (a disc on a gradient, two textures meeting along a wave).

#include "BFImageBuffer.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace SegmentationFixtures
{

using Colour = std::array<float, 3>;

// Right and bottom are exclusive, and the area need not start at (0, 0), since samples are
// addressed by image coordinates.
inline BFImageBufferPtr plane16(IntRect const& area, uint16_t fill)
{
    auto image = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelGray, 1, false), area, 2);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            *TypedSample<uint16_t>(*image, x, y, 0) = fill;
    return image;
}

inline uint16_t* at16(BFImageBuffer const& image, int x, int y)
{
    return TypedSample<uint16_t>(image, x, y, 0);
}

inline void setRgb(BFImageBuffer const& image, int x, int y, Colour const& c)
{
    float* p = TypedSample<float>(image, x, y, 0);
    // The channels of a pixel lie channelStep floats apart, so they are not assumed to be
    // neighbours in memory.
    for (int k = 0; k < 3; ++k)
        p[k * image.channelStep] = c[size_t(k)];
}

// Calls colour once per pixel, row by row, and is done with it on return, so the function may
// capture local variables or a half-built scene by reference.
inline BFImageBufferPtr rgbImage(IntRect const& area, std::function<Colour(int, int)> const& colour)
{
    auto image = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, false), area, 4);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            setRgb(*image, x, y, colour(x, y));
    return image;
}

// Digits are labels, 'a' is 10.
inline BFImageBufferPtr labelRows(std::vector<std::string> const& rows)
{
    // The first row sets the width, so there must be at least one row and no later row may be
    // shorter; extra characters in a longer one are ignored.
    IntRect const area(0, 0, int(rows[0].size()), int(rows.size()));
    auto image = plane16(area, 0);
    for (int y = 0; y < area.bottom; ++y)
        for (int x = 0; x < area.right; ++x)
        {
            // '7' gives 7 and 'a' gives 10. Other characters are not rejected: a space gives 32 -
            // 48 = -16, which wraps to 65520.
            char const c = rows[size_t(y)][size_t(x)];
            *at16(*image, x, y) = c == 'a' ? 10 : uint16_t(c - '0');
        }
    return image;
}

// The inverse of labelRows for labels 0 to 10, for comparing a result with expected text. A larger
// label still gives a character, but not a digit: 11 becomes ';'.
inline std::vector<std::string> rowsOf(BFImageBufferPtr const& image)
{
    std::vector<std::string> rows;
    for (int y = image->area.top; y < image->area.bottom; ++y)
    {
        std::string row;
        for (int x = image->area.left; x < image->area.right; ++x)
        {
            uint16_t const v = *at16(*image, x, y);
            row += v == 10 ? 'a' : char('0' + v);
        }
        rows.push_back(row);
    }
    return rows;
}

// Takes whole numbers rather than characters, so negative and many-digit indices can be written.
// As in labelRows, the first row sets the width.
inline BFImageBufferPtr indexRows(std::vector<std::vector<int>> const& rows)
{
    IntRect const area(0, 0, int(rows[0].size()), int(rows.size()));
    auto image = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelGray, 1, false), area, 4);
    for (int y = 0; y < area.bottom; ++y)
        for (int x = 0; x < area.right; ++x)
            *TypedSample<int32_t>(*image, x, y, 0) = rows[size_t(y)][size_t(x)];
    return image;
}

// A deterministic noise in [-1, 1].
inline float noise(int x, int y, int c)
{
    // Unsigned arithmetic lets the products wrap without undefined behaviour. The c + 1 keeps the
    // hash of pixel (0, 0) from being zero in channel 0.
    uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u ^ uint32_t(c + 1) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    // The low ten bits, 0 to 1023, are scaled to 0 to 2 and shifted down: 0 gives -1 and 1023
    // gives 1.
    return float(h & 1023u) / 511.5f - 1.0f;
}

// A disc of one colour on a gradient (or flat) background, with noise of
// noisePercent / 2 % of full scale.
struct DiscScene
{
    // The lambda runs inside this constructor and reads radius and centre through inside(), so
    // both must be set in the initialiser list. Changing them later moves truth() and the scores
    // but leaves source as painted.
    DiscScene(int size, float discRadius, int noisePercent, bool gradient = true)
        : area(0, 0, size, size), radius(discRadius), centre(float(size) / 2.0f)
    {
        // A noisePercent of 4 gives an amplitude of 0.02, so each channel moves by at most 0.02
        // either way.
        float const amplitude = 0.005f * float(noisePercent);
        source = rgbImage(area, [=](int x, int y) {
            Colour c = inside(x, y) ? discColour
                                    : (gradient ? Colour{0.1f + 0.3f * float(x) / float(size), 0.5f,
                                                         0.6f + 0.2f * float(y) / float(size)}
                                                : Colour{0.2f, 0.5f, 0.7f});
            for (int k = 0; k < 3; ++k)
                c[size_t(k)] += amplitude * noise(x, y, k);
            return c;
        });
    }

    // The image is square, so one centre value serves both axes; a size of 64 puts it at (32, 32).
    float radiusAt(int x, int y) const { return std::hypot(float(x) - centre, float(y) - centre); }
    bool inside(int x, int y) const { return radiusAt(x, y) < radius; }

    // Subject seeds in the inner half of the disc, background seeds 10
    // pixels beyond its edge, the band between.
    BFImageBufferPtr paintedClassmap() const
    {
        auto labels = plane16(area, 4);
        for (int y = 0; y < area.bottom; ++y)
            for (int x = 0; x < area.right; ++x)
            {
                // With a radius of 20, distances below 10 become 3, those above 30 become 1 and
                // the rest 4.
                float const r = radiusAt(x, y);
                *at16(*labels, x, y) = r < 0.5f * radius ? 3 : r > radius + 10.0f ? 1 : 4;
            }
        return labels;
    }

    // Uses the same inside() test as the painted source and has no undecided band: each pixel is 3
    // or 1.
    BFImageBufferPtr truth() const
    {
        auto labels = plane16(area, 1);
        for (int y = 0; y < area.bottom; ++y)
            for (int x = 0; x < area.right; ++x)
                if (inside(x, y))
                    *at16(*labels, x, y) = 3;
        return labels;
    }

    // Pixels farther than tolerance from the edge whose mask is on the wrong
    // side of half the full value.
    int hardMismatches(BFImageBuffer const& mask, float tolerance) const
    {
        // The mask must hold 16-bit samples and cover the whole area. A value of exactly 16384
        // counts as outside, and pixels exactly tolerance away from the edge are skipped.
        int wrong = 0;
        for (int y = 0; y < area.bottom; ++y)
            for (int x = 0; x < area.right; ++x)
                if (std::fabs(radiusAt(x, y) - radius) > tolerance)
                    wrong += (*at16(mask, x, y) > 16384) != inside(x, y);
        return wrong;
    }
    int softMismatches(BFImageBuffer const& mask, float tolerance) const { return hardMismatches(mask, tolerance); }

    IntRect area;
    float radius;
    float centre;
    Colour discColour{0.85f, 0.3f, 0.2f};
    BFImageBufferPtr source;
};

// Stripes on the left, a chequer on the right, meeting along a wave.
struct TextureScene
{
    TextureScene(int w, int h) : area(0, 0, w, h), width(w)
    {
        // Stripes are two pixels wide and chequer cells three by three. The lambda calls border(),
        // which needs width, so width has to be initialised before this body runs.
        source = rgbImage(area, [this](int x, int y) {
            Colour c = x < border(y) ? ((x / 2) % 2 ? Colour{0.7f, 0.2f, 0.2f} : Colour{0.6f, 0.3f, 0.1f})
                                     : (((x / 3) + (y / 3)) % 2 ? Colour{0.2f, 0.3f, 0.7f} : Colour{0.1f, 0.4f, 0.6f});
            for (int k = 0; k < 3; ++k)
                c[size_t(k)] += 0.01f * noise(x, y, k);
            return c;
        });
    }

    // With a width of 100 the border swings between 44 and 56, repeating about every 50 rows.
    float border(int y) const { return float(width) / 2.0f + 6.0f * std::sin(float(y) / 8.0f); }

    // The seeds stay 24 pixels from the middle while the wave reaches only 6, so none falls on the
    // wrong side. A width of 100 gives 3 for x below 26 and 1 for x above 74; a width of 48 or
    // less leaves no seeds at all.
    BFImageBufferPtr paintedClassmap() const
    {
        auto labels = plane16(area, 4);
        for (int y = 0; y < area.bottom; ++y)
            for (int x = 0; x < area.right; ++x)
                *at16(*labels, x, y) = x < width / 2 - 24 ? 3 : x > width / 2 + 24 ? 1 : 4;
        return labels;
    }

    // The tolerance is measured along the row, not at right angles to the wave.
    int mismatches(BFImageBuffer const& mask, float tolerance) const
    {
        int wrong = 0;
        for (int y = 0; y < area.bottom; ++y)
            for (int x = 0; x < area.right; ++x)
                if (std::fabs(float(x) - border(y)) > tolerance)
                    wrong += (*at16(mask, x, y) > 16384) != (float(x) < border(y));
        return wrong;
    }

    IntRect area;
    int width;
    BFImageBufferPtr source;
};

}  // namespace SegmentationFixtures
