#include "LensCorrection.h"

#include "ActiveItemRenderCacheInterface.h"
#include "BFImageBuffer.h"
#include "LensCorrectionPipeline.h"
#include "MediaParams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

using Points = std::vector<std::pair<float, float>>;

LensDistortionModel model(LensProfileModel kind, float a, float b = 0, float c = 0)
{
    LensDistortionModel m;
    m.model = kind;
    m.a = a;
    m.b = b;
    m.c = c;
    return m;
}

CameraDistortionRecord identityRecord()
{
    CameraDistortionRecord r;
    r.width = 400;
    r.height = 300;
    r.fx = r.fy = 0.8f;
    r.cx = r.cy = 0.5f;
    r.kr0 = 1;
    r.scale = 1;
    r.model = 1;
    return r;
}

// x and y ramps in the first two channels, a constant in the third and a
// marker in the alpha channel.
BFImageBufferPtr ramp(const IntRect& area, int bytesPerSample, int channels = 3)
{
    // Four channels are three colours and alpha; every sample is written.
    const bool alpha = channels == 4;
    auto image = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, alpha ? 3 : channels, alpha), area,
                                                 bytesPerSample);
    image->maxValue = bytesPerSample == 1 ? 255 : 65535;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            const int values[4] = {x * 100, y * 100, 5000, 777};
            for (int c = 0; c < channels; ++c) {
                if (bytesPerSample == 1)
                    *TypedSample<uint8_t>(*image, x, y, c) = uint8_t(values[c] / 100);
                else
                    *TypedSample<uint16_t>(*image, x, y, c) = uint16_t(values[c]);
            }
        }
    return image;
}

template <typename T>
bool sameSamples(const BFImageBuffer& a, const BFImageBuffer& b)
{
    for (int y = a.area.top; y < a.area.bottom; ++y)
        for (int x = a.area.left; x < a.area.right; ++x)
            for (int c = 0; c < a.organization.totalChannels; ++c)
                if (*TypedSample<T>(a, x, y, c) != *TypedSample<T>(b, x, y, c))
                    return false;
    return true;
}

TEST(LensCorrection, FormsMapPixelsByTheirFormulas)
{
    // Poly3 k1 0.1 over a radius of 100: K = 0.9 + 0.1 rho^2.
    LensCorrection poly(model(LensProfileModel::DistortionPoly3, 0.1f));
    poly.radiusX = poly.radiusY = 100;
    poly.centerX = poly.centerY = 100;
    Points out;
    poly.MapRow(100, 150, 200, out);
    ASSERT_EQ(out.size(), 51u);
    EXPECT_NEAR(out[0].first, 146.25f, 1e-4);
    EXPECT_NEAR(out[0].second, 100.0f, 1e-4);
    EXPECT_NEAR(out[50].first, 200.0f, 1e-4);
    EXPECT_NEAR(poly.DistortRadius(50), 46.25f, 1e-4);

    // PTLens a v^3 + b v^2 + c v + (1 - a - b - c), off the axes too.
    LensCorrection pt(model(LensProfileModel::DistortionPTLens, 0.02f, -0.05f, 0.01f));
    pt.radiusX = pt.radiusY = 100;
    pt.centerX = pt.centerY = 100;
    pt.MapRow(180, 160, 160, out);
    const double rho = std::hypot(0.6, 0.8);
    const double k = 0.02 * rho * rho * rho - 0.05 * rho * rho + 0.01 * rho + 1.02;
    EXPECT_NEAR(out[0].first, 100 + 60 * k, 1e-3);
    EXPECT_NEAR(out[0].second, 100 + 80 * k, 1e-3);

    // A record's radial and tangential terms, then its scale.
    CameraDistortionRecord r = identityRecord();
    r.kr1 = -0.2f;
    r.kt0 = 0.01f;
    r.kt1 = -0.02f;
    r.scale = 0.9f;
    LensCorrection record(r);
    EXPECT_FLOAT_EQ(record.radiusX, 320);
    EXPECT_FLOAT_EQ(record.centerX, 200);
    EXPECT_FLOAT_EQ(record.centerY, 150);  // 400 * 0.5 + (300 - 400) / 2
    record.MapRow(230, 264, 264, out);
    const double u = 0.2, v = 0.25, r2 = u * u + v * v, kr = 1 - 0.2 * r2;
    EXPECT_NEAR(out[0].first, 200 + 0.9 * 320 * (u * kr + 2 * 0.01 * u * v - 0.02 * (r2 + 2 * u * u)), 1e-3);
    EXPECT_NEAR(out[0].second, 150 + 0.9 * 320 * (v * kr + 0.01 * (r2 + 2 * v * v) - 2 * 0.02 * u * v), 1e-3);

    // Identity record and a = 0 models map every pixel to itself; model 0
    // records (no distortion) too.
    for (LensCorrection same : {LensCorrection(identityRecord()),
                                LensCorrection(model(LensProfileModel::DistortionPoly3, 0))}) {
        same.SetImageSize(400, 300);
        same.MapRow(7, 3, 9, out);
        for (int i = 0; i < 7; ++i) {
            EXPECT_NEAR(out[size_t(i)].first, float(3 + i), 1e-3);
            EXPECT_NEAR(out[size_t(i)].second, 7.0f, 1e-3);
        }
    }
    CameraDistortionRecord none = identityRecord();
    none.model = 0;
    none.kr1 = 0.5f;
    LensCorrection(none).MapRow(7, 3, 3, out);
    EXPECT_FLOAT_EQ(out[0].first, 3.0f);

    // x1 < x0 leaves the vector alone; x0 = x1 writes one entry.
    Points kept(2, {-1.0f, -1.0f});
    poly.MapRow(0, 5, 4, kept);
    EXPECT_EQ(kept, Points(2, {-1.0f, -1.0f}));
    Points one;
    poly.MapRow(0, 5, 5, one);
    EXPECT_EQ(one.size(), 1u);

    // SetImageSize: lens-model geometry; a record's is left as it is.
    poly.SetImageSize(201, 301);
    EXPECT_FLOAT_EQ(poly.radiusX, 100);
    EXPECT_FLOAT_EQ(poly.centerX, 100.5f);
    EXPECT_FLOAT_EQ(poly.centerY, 150.5f);
    LensCorrection fixed(identityRecord());
    fixed.SetImageSize(10, 10);
    EXPECT_FLOAT_EQ(fixed.radiusX, 320);
}

TEST(LensCorrection, WarpSamplesTheSourceWhereTheModelPoints)
{
    // Barrel poly3 on ramps: bilinear sampling of a ramp gives the ramp's
    // value at the mapped position, scaled so the border stays inside.
    const IntRect area(0, 0, 101, 81);
    const BFImageBufferPtr source = ramp(area, 2);
    const float a = 0.08f;
    LensCorrection correction(model(LensProfileModel::DistortionPoly3, a));
    BFImageBuffer out(source->organization, area, 2);
    correction.Warp(*source, out, area);
    ASSERT_TRUE(correction.ratioTableReady);

    const double radius = 40, cx = 50.5, cy = 40.5;
    const auto factor = [&](double r) { return (1 - a) + a * (r / radius) * (r / radius); };
    double scale = 1e9;
    for (double r : {cx, 100 - cx, cy, 80 - cy, std::hypot(cx, cy), std::hypot(100 - cx, cy), std::hypot(cx, 80 - cy),
                     std::hypot(100 - cx, 80 - cy)})
        scale = std::min(scale, 1 / factor(r));
    EXPECT_NEAR(correction.scale, scale, 1e-5);
    for (int y = 0; y < 81; y += 8)
        for (int x = 0; x < 101; x += 10) {
            const double dx = x - cx, dy = y - cy, k = factor(std::hypot(dx, dy)) * scale;
            const double sx = std::clamp(cx + dx * k, 0.0, 100.0), sy = std::clamp(cy + dy * k, 0.0, 80.0);
            EXPECT_NEAR(*TypedSample<uint16_t>(out, x, y, 0), sx * 100, 2) << x << "," << y;
            EXPECT_NEAR(*TypedSample<uint16_t>(out, x, y, 1), sy * 100, 2) << x << "," << y;
            EXPECT_EQ(*TypedSample<uint16_t>(out, x, y, 2), 5000);
        }

    // The ratio table: 0 at the centre (which then maps to itself), its last
    // entry beyond the covered radius.
    EXPECT_EQ(correction.DistortRadius(0), 0.0f);
    EXPECT_EQ(correction.DistortRadius(1e6f), correction.ratioTable.back());
    Points centre;
    correction.centerX = 50;
    correction.MapRow(40, 50, 50, centre);
    EXPECT_FLOAT_EQ(centre[0].first, 50.0f);
}

TEST(LensCorrection, IdentityWarpsGiveTheSourceBackInTilesAndWhole)
{
    const IntRect area(0, 0, 120, 80);
    for (int bytes : {1, 2}) {
        const BFImageBufferPtr source = ramp(area, bytes, 4);
        BFImageBuffer out(source->organization, area, bytes);
        LensCorrection(identityRecord()).Apply(*source, out, area);
        EXPECT_TRUE(bytes == 1 ? sameSamples<uint8_t>(out, *source) : sameSamples<uint16_t>(out, *source)) << bytes;
    }

    // Through the pipeline: four tiles, each on its own copy, equal one warp.
    const BFImageBufferPtr source = ramp(area, 2);
    auto barrel = std::make_shared<LensCorrection>(model(LensProfileModel::DistortionPTLens, 0.01f, -0.04f, 0.02f));
    ActiveItemRenderCacheInterface cache;
    const BFImageBufferPtr tiled = RunLensCorrectionPipeline(source, area, MediaParams(), 4, barrel, cache, nullptr);
    ASSERT_TRUE(tiled);
    BFImageBuffer whole(source->organization, area, 2);
    LensCorrection(*barrel).Warp(*source, whole, area);
    EXPECT_FALSE(barrel->ratioTableReady);  // the shared one is never prepared
    bool changed = false;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 120; ++x)
            for (int c = 0; c < 3; ++c) {
                ASSERT_EQ(*TypedSample<uint16_t>(*tiled, x, y, c), *TypedSample<uint16_t>(whole, x, y, c));
                changed = changed || *TypedSample<uint16_t>(whole, x, y, c) != *TypedSample<uint16_t>(*source, x, y, c);
            }
    EXPECT_TRUE(changed);
}

TEST(LensCorrection, WarpEdgeCases)
{
    const IntRect area(0, 0, 40, 30);
    // Samples of different sizes: nothing is written.
    const BFImageBufferPtr bytes = ramp(area, 1);
    BFImageBufferPtr wide = ramp(area, 2);
    LensCorrection(identityRecord()).Warp(*bytes, *wide, area);
    EXPECT_TRUE(sameSamples<uint16_t>(*wide, *ramp(area, 2)));

    // A fitted model warps at scale 0.93: with no distortion, output x 0
    // reads 50 - 0.93 * 50 = 3.5, whose ramp value 350 is kept, not lowered.
    const IntRect strip(0, 0, 100, 30);
    const BFImageBufferPtr line = ramp(strip, 2);
    LensCorrection fitted(model(LensProfileModel::DistortionPTLens, 0, 0, 0));
    fitted.fitted = true;
    BFImageBuffer out(line->organization, strip, 2);
    fitted.Warp(*line, out, strip);
    EXPECT_FLOAT_EQ(fitted.scale, LensCorrection::kFittedScale);
    EXPECT_EQ(*TypedSample<uint16_t>(out, 0, 15, 0), 350);

    // Positions left of the source repeat its first column.
    BFImageBuffer left(line->organization, IntRect(-5, 10, 0, 11), 2);
    LensCorrection(model(LensProfileModel::DistortionPTLens, 0, 0, 0)).Warp(*line, left, strip);
    for (int x = -5; x < 0; ++x)
        EXPECT_EQ(*TypedSample<uint16_t>(left, x, 10, 0), 0) << x;

    // A one-pixel image has no radius: it maps by identity.
    LensCorrection tiny(model(LensProfileModel::DistortionPoly3, 0.5f));
    BFImageBufferPtr dot = ramp(IntRect(3, 4, 4, 5), 2);
    BFImageBuffer dotOut(dot->organization, dot->area, 2);
    tiny.Warp(*dot, dotOut, dot->area);
    EXPECT_EQ(*TypedSample<uint16_t>(dotOut, 3, 4, 0), 300);

    // Required input: always holds the output area, never leaves the image.
    LensCorrection barrel(model(LensProfileModel::DistortionPTLens, 0.05f, -0.2f, 0.1f));
    for (const IntRect& tile : {IntRect(0, 0, 10, 10), IntRect(15, 10, 25, 20), IntRect(30, 20, 40, 30)}) {
        IntRect needed;
        barrel.RequiredInputArea(area, tile, needed);
        EXPECT_EQ(needed.Intersection(tile), tile);
        EXPECT_EQ(needed.Intersection(area), needed);
    }
}

TEST(LensCorrection, FitsAPTLensModelFromPointPairs)
{
    // Pairs made by a known model along a diagonal: u = v K(v).
    LensCorrection fit(model(LensProfileModel::DistortionPTLens, 0, 0, 0));
    fit.SetImageSize(201, 201);
    const double a = 0.03, b = -0.1, c = 0.05;
    Points distorted, corrected;
    for (double v : {0.2, 0.45, 0.7, 0.9, 1.1, 1.3}) {
        const double u = v * (a * v * v * v + b * v * v + c * v + 1 - a - b - c);
        corrected.emplace_back(float(100.5 + 100 * v * 0.6), float(100.5 + 100 * v * 0.8));
        distorted.emplace_back(float(100.5 + 100 * u * 0.6), float(100.5 + 100 * u * 0.8));
    }
    // Two pairs are too few, and equal radii give no fit: nothing changes.
    EXPECT_FALSE(fit.FitFromPoints(Points(distorted.begin(), distorted.begin() + 2), corrected));
    const Points ring(4, {160.0f, 180.0f});
    EXPECT_FALSE(fit.FitFromPoints(ring, ring));
    EXPECT_FALSE(fit.fitted);
    EXPECT_EQ(fit.lensModel.a, 0.0f);

    ASSERT_TRUE(fit.FitFromPoints(distorted, corrected));
    EXPECT_TRUE(fit.fitted);
    EXPECT_NEAR(fit.lensModel.a, a, 2e-3);
    EXPECT_NEAR(fit.lensModel.b, b, 4e-3);
    EXPECT_NEAR(fit.lensModel.c, c, 3e-3);
}

} // namespace
