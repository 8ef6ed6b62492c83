/*
 * Moves image samples so that lens distortion is corrected: for each output pixel it computes a
 * source position and blends the source samples around it. The distortion comes from a lens model,
 * from a camera record or from a model fitted to point pairs, and positionOf and DistortRadius
 * choose between them by flags kept in the object. Warp derives the centre and radii from the
 * image size, tabulates the distortion ratio over the radius, then maps and samples row by row.
 * Once the table is ready, mapping reads it instead of the formulas. RequiredInputArea maps the
 * sides of an output area to tell which part of the source it needs.
 */
#include "LensCorrection.h"

#include "BFImageBuffer.h"
#include "LensProfileManager.h"
#include "LensRatioRow.h"
#include "LensWarpSampler.h"
#include "LensfunCorrector.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace {

// Guards divisions by a radius: zero, negative, infinite and NaN values all fail.
bool isUsable(float radius)
{
    return std::isfinite(radius) && radius > 0;
}

// A position held to [low, high]; not-a-number goes to low.
float clampedPosition(float v, int low, int high)
{
    if (!(v > float(low)))
        return float(low);
    return v < float(high) ? v : float(high);
}

// Float samples are stored as they are, without clamping; integer types are limited to their range
// first.
template <typename T>
T storedSample(float v)
{
    if constexpr (std::is_floating_point<T>::value) {
        return T(v);
    } else {
        // Rounded, so an identity warp gives back its source.
        const float top = float(std::numeric_limits<T>::max());
        // Clamping comes before the rounding, so the result always fits: for 8 bits, 254.6 gives
        // 255, 300 gives 255 and -3 gives 0.
        return T(std::floor(std::clamp(v, 0.0f, top) + 0.5f));
    }
}

template <typename T>
void warpSamples(const LensCorrection& correction, const BFImageBuffer& source, BFImageBuffer& destination)
{
    const IntRect& in = source.area;
    const IntRect& out = destination.area;
    // Taking the smaller channel count keeps the loop within both buffers.
    const int channels = std::min(source.organization.totalChannels, destination.organization.totalChannels);
    const int64_t pixelStep = source.pixelStep, rowStep = source.rowStep, channelStep = source.channelStep;
    const T* const base = static_cast<const T*>(source.data);
    std::vector<std::pair<float, float>> positions(size_t(out.Width()), {0.0f, 0.0f});
    if constexpr (std::is_same<T, uint16_t>::value) {
        LensWarpSampler::Source from;
        from.base = base;
        from.pixelStep = pixelStep;
        from.rowStep = rowStep;
        from.samples = rowStep * int64_t(in.Height());
        from.left = in.left;
        from.top = in.top;
        from.right = in.right;
        from.bottom = in.bottom;
        // The row sampler is given no channel step, so it is used only where the channels of a
        // pixel lie side by side in both buffers. Other 16-bit layouts fall through to the general
        // loop below.
        if (channelStep == 1 && destination.channelStep == 1) {
            for (int y = out.top; y < out.bottom; ++y) {
                // MapRow takes its last column inclusively while the area's right edge is
                // exclusive, hence the - 1.
                correction.MapRow(y, out.left, out.right - 1, positions);
                LensWarpSampler::sampleRow(from, channels, positions.data(), out.Width(),
                                           TypedSample<T>(destination, out.left, y, 0), destination.pixelStep);
            }
            return;
        }
    }
    for (int y = out.top; y < out.bottom; ++y) {
        correction.MapRow(y, out.left, out.right - 1, positions);
        T* target = TypedSample<T>(destination, out.left, y, 0);
        for (int x = out.left; x < out.right; ++x, target += destination.pixelStep) {
            // Positions outside the source are held to its outermost pixels, so the edge repeats
            // instead of memory outside the area being read.
            const float sx = clampedPosition(positions[size_t(x - out.left)].first, in.left, in.right - 1);
            const float sy = clampedPosition(positions[size_t(x - out.left)].second, in.top, in.bottom - 1);
            // Rounding up cannot pass right - 1, since the position is already held to that whole
            // number. For sx = 10.25 the columns are 10 and 11 and wx is 0.75; for sx = 10 both
            // are 10 and wx is 1.
            const int x0 = int(std::floor(sx)), x1 = int(std::ceil(sx));
            const int y0 = int(std::floor(sy)), y1 = int(std::ceil(sy));
            const float wx = x0 == x1 ? 1.0f : float(x1) - sx;
            const float wy = y0 == y1 ? 1.0f : float(y1) - sy;
            // The four neighbours, read through row pointers.
            const T* s00 = base + (int64_t(y0) - in.top) * rowStep + (int64_t(x0) - in.left) * pixelStep;
            const T* s01 = s00 + (int64_t(x1) - x0) * pixelStep;
            const T* s10 = s00 + (int64_t(y1) - y0) * rowStep;
            const T* s11 = s10 + (int64_t(x1) - x0) * pixelStep;
            for (int c = 0; c < channels; ++c) {
                const int64_t k = int64_t(c) * channelStep;
                // The four weights add up to 1, so a flat area keeps its value apart from
                // rounding.
                const float v = float(s00[k]) * wx * wy + float(s01[k]) * (1 - wx) * wy +
                                float(s10[k]) * wx * (1 - wy) + float(s11[k]) * (1 - wx) * (1 - wy);
                target[int64_t(c) * destination.channelStep] = storedSample<T>(v);
            }
        }
    }
}

} // namespace

// No geometry is derived here, as the image size is not known yet. SetImageSize, RequiredInputArea
// or Warp has to supply it before positions mean anything.
LensCorrection::LensCorrection(const LensDistortionModel& model) : lensModel(model), usesLensModel(true), scale(1.0f)
{
}

LensCorrection::LensCorrection(const CameraDistortionRecord& record) : cameraRecord(record), scale(1.0f)
{
    const int longer = std::max(record.width, record.height);
    deriveGeometry(record.width, record.height);
    centerX = float(longer) * record.cx;
}

LensCorrection::LensCorrection(std::shared_ptr<const LensProfile> lensProfile, double cameraCropFactor,
                               float focalLength, float aperture, float distance)
    : profile(std::move(lensProfile)), corrector(std::make_shared<LensfunCorrector>())
{
    // The pointer is taken from the member, because lensProfile has been moved from and is null by
    // now. The member's shared ownership keeps the profile alive as long as this object.
    corrector->InitWithProfile(profile.get(), cameraCropFactor, focalLength, aperture, distance);
}

LensCorrection::LensCorrection(double cropFactor, float focalLength, float aperture, float distance)
    : corrector(std::make_shared<LensfunCorrector>())
{
    corrector->InitWithoutProfile(cropFactor, focalLength, aperture, distance);
}

// Searches from the most specific hint to the least: the search key, then the lens name, then the
// profiles of a camera with a fixed lens. A match by key takes the crop factor from the camera
// entry; the other two take it from the first profile found.
void LensCorrection::FindProfiles(LensProfileManager* manager, const QString& cameraMaker,
                                  const QString& cameraModel, const QString& lensName, const QString& searchKey,
                                  LensProfileList& out, double& cameraCropFactor)
{
    // NaN stands for a crop factor that was not found; with a null manager it stays so and out is
    // left as it was.
    cameraCropFactor = std::numeric_limits<double>::quiet_NaN();
    if (!manager)
        return;
    out.clear();
    if (!searchKey.isEmpty()) {
        manager->lensProfilesForSearchKey(searchKey, out);
        if (!out.isEmpty()) {
            manager->cameraCropFactor(cameraMaker, cameraModel, cameraCropFactor);
            return;
        }
    }
    if (!lensName.isEmpty())
        manager->findLensProfiles(cameraMaker, cameraModel, QString(), lensName, out);
    if (out.isEmpty())
        manager->fixedLensProfiles(cameraMaker, cameraModel, out);
    if (!out.isEmpty())
        cameraCropFactor = out.front()->cameraCropFactor();
}

// Always returns an object: if no profile is found, the correction is built from the shot's values
// alone.
std::shared_ptr<LensCorrection> LensCorrection::CreateForImage(LensProfileManager* manager,
                                                               const QString& cameraMaker,
                                                               const QString& cameraModel, const QString& lensName,
                                                               const QString& searchKey, float focalLength,
                                                               float aperture, float distance)
{
    LensProfileList profiles;
    double cropFactor = std::numeric_limits<double>::quiet_NaN();
    FindProfiles(manager, cameraMaker, cameraModel, lensName, searchKey, profiles, cropFactor);
    // Written as a negation so that NaN is replaced too, along with zero and negative distances.
    if (!(distance > 0))
        distance = 3.0f;
    if (!profiles.isEmpty())
        return std::make_shared<LensCorrection>(profiles.front(), cropFactor, focalLength, aperture, distance);
    // Without a profile the camera entry is the remaining source for the crop factor; with no
    // manager either, it goes on as NaN.
    if (manager)
        manager->cameraCropFactor(cameraMaker, cameraModel, cropFactor);
    return std::make_shared<LensCorrection>(cropFactor, focalLength, aperture, distance);
}

void LensCorrection::deriveGeometry(int width, int height)
{
    const float w = float(width), h = float(height);
    if (usesLensModel || ratioTableReady) {
        // The unit radius is half the shorter side less one pixel: a 6000 by 4000 image gives
        // 1999.5, centred on (3000, 2000).
        const float r = (float(std::min(width, height)) - 1) * 0.5f;
        radiusX = radiusY = r;
        centerX = w * 0.5f;
        centerY = h * 0.5f;
    } else {
        // A record stores fractions of the longer side, and its cy is measured in a centred
        // square. For 4000 by 3000 and cy = 0.5, centerY is 2000 - 500 = 1500, the middle row.
        const float longer = float(std::max(width, height));
        radiusX = longer * cameraRecord.fx;
        radiusY = longer * cameraRecord.fy;
        centerX = w * cameraRecord.cx;
        centerY = w * cameraRecord.cy + (h - w) * 0.5f;
    }
}

// A record that has no table yet ignores the call and keeps the geometry of its calibrated frame,
// set in the constructor.
void LensCorrection::SetImageSize(int width, int height)
{
    if (usesLensModel || ratioTableReady)
        deriveGeometry(width, height);
}

// What is returned depends on the state: with the table ready it is the ratio of distorted to
// undistorted radius, otherwise the distorted radius itself in pixels. positionOf calls it only in
// the first state and uses the result as a factor.
float LensCorrection::DistortRadius(float r) const
{
    if (ratioTableReady) {
        const float last = float(ratioTableSize - 1);
        const float t = (r / radiusX) / maxRadius * last;
        if (!(t > 0) || ratioTableSize <= 0)
            return 0;
        // Past the end of the table the last ratio is held, so distant positions stay finite and
        // the index in range.
        if (t > last)
            return ratioTable[size_t(ratioTableSize - 1)];
        // Linear between two entries: t = 10.25 takes 0.75 of entry 10 and 0.25 of entry 11.
        const int i0 = int(std::floor(t)), i1 = int(std::ceil(t));
        if (i0 == i1)
            return ratioTable[size_t(i0)];
        return ratioTable[size_t(i0)] * (float(i1) - t) + ratioTable[size_t(i1)] * (t - float(i0));
    }
    if (usesLensModel) {
        const float u = r / radiusX;
        const float a = lensModel.a, b = lensModel.b, c = lensModel.c;
        // The last term makes the factor 1 at u = 1, so the circle of radius radiusX stays in
        // place whatever a, b and c are.
        if (lensModel.model == LensProfileModel::DistortionPTLens)
            return r * (a * u * u * u + b * u * u + c * u + (1 - a - b - c));
        if (lensModel.model == LensProfileModel::DistortionPoly3)
            return r * ((1 - a) + a * u * u);
        return r;
    }
    // The tangential terms kt0 and kt1 are absent, because their shift depends on direction and
    // cannot be expressed by a radius alone.
    const float s = (r / radiusX) * (r / radiusX);
    const CameraDistortionRecord& k = cameraRecord;
    return (k.kr0 + k.kr1 * s + k.kr2 * s * s + k.kr3 * s * s * s) * r * k.scale;
}

void LensCorrection::positionOf(float x, float y, float& sx, float& sy) const
{
    // The outputs start as the input position, so a case that sets nothing is an identity mapping.
    sx = x;
    sy = y;
    // Degenerate geometry (an area narrower than two pixels) maps nothing.
    if (!isUsable(radiusX) || !isUsable(radiusY))
        return;
    const float cx = centerX, cy = centerY;
    if (ratioTableReady) {
        const float dx = x - cx, dy = y - cy;
        float q = DistortRadius(std::hypot(dx, dy));
        // The table holds 0 where no finite ratio could be computed; a factor of 1 then leaves the
        // point in place instead of collapsing it onto the centre.
        if (!(q > 0))
            q = 1;
        sx = cx + q * dx;
        sy = cy + q * dy;
    } else if (usesLensModel) {
        const float u = (x - cx) / radiusX, v = (y - cy) / radiusY;
        const float rho2 = u * u + v * v, rho = std::sqrt(rho2);
        const float a = lensModel.a, b = lensModel.b, c = lensModel.c;
        float k = 1;
        if (lensModel.model == LensProfileModel::DistortionPoly3)
            k = (1 - a) + a * rho2;
        else if (lensModel.model == LensProfileModel::DistortionPTLens)
            k = a * rho2 * rho + b * rho2 + c * rho + (1 - a - b - c);
        sx = cx + radiusX * u * k;
        sy = cy + radiusY * v * k;
    } else if (cameraRecord.model == 1) {
        const CameraDistortionRecord& r = cameraRecord;
        const float u = (x - cx) / radiusX, v = (y - cy) / radiusY;
        const float rho2 = u * u + v * v;
        const float k = r.kr0 + r.kr1 * rho2 + r.kr2 * rho2 * rho2 + r.kr3 * rho2 * rho2 * rho2;
        // The radial part scales u, and the tangential part adds a shift. With u = 0.5, v = 0, kr0
        // = 1, kt1 = 0.01 and the rest 0, rho2 is 0.25 and the shift is 0.01 * (0.25 + 0.5) =
        // 0.0075 of radiusX.
        sx = cx + radiusX * (u * k + 2 * r.kt0 * u * v + r.kt1 * (rho2 + 2 * u * u));
        sy = cy + radiusY * (v * k + r.kt0 * (rho2 + 2 * v * v) + 2 * r.kt1 * u * v);
        // This is the record's own scale, which DistortRadius has already multiplied into the
        // tabulated ratios, so the table branch does not repeat it.
        if (r.scale != 1) {
            sx = cx + r.scale * (sx - cx);
            sy = cy + r.scale * (sy - cy);
        }
    }
    // A record of model 0 has no distortion: the position stays.
    if (scale != 1) {
        // A scale below 1 draws source positions inwards, which enlarges the picture: at 0.98 a
        // point 1000 pixels from the centre reads 980 pixels out.
        sx = cx + scale * (sx - cx);
        sy = cy + scale * (sy - cy);
    }
}

// Both x0 and x1 are included. The vector only grows, so a reused one may hold old entries after
// the row's count; callers must go by the width they asked for.
void LensCorrection::MapRow(int y, int x0, int x1, std::vector<std::pair<float, float>>& out) const
{
    if (x1 < x0)
        return;
    // The subtraction is done in 64 bits, where the difference of two ints cannot overflow.
    const size_t count = size_t(int64_t(x1) - x0 + 1);
    if (out.size() < count)
        out.resize(count);
    // The row mapper takes an int count and divides by the radii, so anything that does not meet
    // these conditions goes to the per-pixel loop.
    if (ratioTableReady && isUsable(radiusX) && isUsable(radiusY) && ratioTableSize > 0 && count <= size_t(INT32_MAX)) {
        LensRatioRow::Table table;
        table.ratios = ratioTable.data();
        table.size = ratioTableSize;
        table.centerX = centerX;
        table.centerY = centerY;
        table.radiusX = radiusX;
        table.maxRadius = maxRadius;
        table.scale = scale;
        LensRatioRow::map(table, y, x0, int(count), out.data());
        return;
    }
    for (size_t i = 0; i < count; ++i)
        positionOf(float(int64_t(x0) + int64_t(i)), float(y), out[i].first, out[i].second);
}

// Tests the distances from the centre to the four edges and four corners and takes the least
// ratio, so the point thrown farthest out decides. If radius 2500 maps to 2600 and 1500 to 1510,
// the ratios are 0.962 and 0.993, and 0.962 is used.
float LensCorrection::AutoScale(int width, int height) const
{
    const float x = centerX, y = centerY;
    const float right = float(width - 1) - x, bottom = float(height - 1) - y;
    const float radii[8] = {std::fabs(x),          std::fabs(right),         std::fabs(y),
                            std::fabs(bottom),     std::hypot(x, y),         std::hypot(right, y),
                            std::hypot(x, bottom), std::hypot(right, bottom)};
    float best = std::numeric_limits<float>::infinity();
    for (float r : radii) {
        // A radius of 0 gives 0 / 0, which the finite test drops; if no ratio is left, the scale
        // is 1.
        const float ratio = r / DistortRadius(r);
        if (std::isfinite(ratio) && ratio > 0)
            best = std::min(best, ratio);
    }
    return std::isfinite(best) ? best : 1.0f;
}

void LensCorrection::prepareTable(int width, int height)
{
    if (!isUsable(radiusX) || !isUsable(radiusY))
        return;
    // The table reaches a little beyond the corner, in units of radiusX: for 6000 by 4000 that is
    // 3605.6 / 1999.5 + 0.1, about 1.90.
    if (usesLensModel || ratioTableReady)
        maxRadius = std::hypot(float(width) * 0.5f, float(height) * 0.5f) / radiusX + 0.1f;
    else
        maxRadius = std::hypot(centerX / radiusX, centerY / radiusY) + 0.1f;
    scale = fitted ? kFittedScale : AutoScale(width, height);
    // Cleared while the table is filled, so that DistortRadius evaluates the formula and does not
    // read the entries being written.
    ratioTableReady = false;
    ratioTableSize = kRatioTableSize;
    if (ratioTable.size() < size_t(kRatioTableSize))
        ratioTable.resize(size_t(kRatioTableSize));
    for (int i = 0; i < kRatioTableSize; ++i) {
        const float d = float(i) / float(kRatioTableSize - 1) * maxRadius;
        // Entry 0 would be 0 / 0, so it is set to 0 directly.
        const float ratio = i == 0 ? 0.0f : DistortRadius(d * radiusX) / d / radiusX;
        ratioTable[size_t(i)] = std::isfinite(ratio) ? ratio : 0.0f;
    }
    ratioTableReady = true;
}

// Not a pure query: it derives the geometry for imageArea and may set the scale, which later
// mapping uses.
void LensCorrection::RequiredInputArea(const IntRect& imageArea, const IntRect& outArea, IntRect& out)
{
    const bool cameraGeometry = !usesLensModel && !ratioTableReady;
    deriveGeometry(imageArea.Width(), imageArea.Height());
    // A scale of exactly 1 counts as not yet chosen here, so an earlier result is not computed
    // again.
    if (cameraGeometry && cameraRecord.kr0 == 1.0f && scale == 1.0f)
        scale = AutoScale(imageArea.Width(), imageArea.Height());
    if (fitted)
        scale = kFittedScale;
    if (outArea.IsEmpty()) {
        out = IntRect();
        return;
    }

    // Positions far outside only widen the box up to the image's edge.
    const float lowX = float(imageArea.left) - 1, highX = float(imageArea.right) + 1;
    const float lowY = float(imageArea.top) - 1, highY = float(imageArea.bottom) + 1;
    // The box starts as the output area itself, so the result covers at least that area within the
    // image.
    float minX = float(outArea.left), minY = float(outArea.top);
    float maxX = float(outArea.right - 1), maxY = float(outArea.bottom - 1);
    const auto widen = [&](const std::pair<float, float>& p) {
        // A NaN coordinate is replaced by the current minimum, which leaves the box unchanged.
        const float px = std::isnan(p.first) ? minX : std::clamp(p.first, lowX, highX);
        const float py = std::isnan(p.second) ? minY : std::clamp(p.second, lowY, highY);
        minX = std::min(minX, px);
        minY = std::min(minY, py);
        maxX = std::max(maxX, px);
        maxY = std::max(maxY, py);
    };
    std::vector<std::pair<float, float>> positions;
    // Only the four sides are mapped, not the interior, so the work grows with the perimeter:
    // first the top and bottom rows, then the two end columns.
    for (int y : {outArea.top, outArea.bottom - 1}) {
        MapRow(y, outArea.left, outArea.right - 1, positions);
        for (int i = 0; i < outArea.Width(); ++i)
            widen(positions[size_t(i)]);
    }
    for (int y = outArea.top; y < outArea.bottom; ++y) {
        for (int x : {outArea.left, outArea.right - 1}) {
            MapRow(y, x, x, positions);
            widen(positions[0]);
        }
    }
    // The last + 1 turns an inclusive edge into an exclusive one: a range of 10.3 to 20.2 becomes
    // 10 to 22, which holds column 21 for blending.
    out = IntRect(int(std::floor(minX)), int(std::floor(minY)), int(std::ceil(maxX)) + 1, int(std::ceil(maxY)) + 1);

    // The shift of the image's top left corner, rounded up, serves as a margin: a corner moved
    // inwards by 12.4 pixels gives 13. The intersection then cuts the result back to the image.
    MapRow(imageArea.top, imageArea.left, imageArea.left, positions);
    const float qx = std::isnan(positions[0].first) ? float(imageArea.left) : std::clamp(positions[0].first, lowX, highX);
    const float qy = std::isnan(positions[0].second) ? float(imageArea.top) : std::clamp(positions[0].second, lowY, highY);
    out.Expand(int(std::ceil(std::fabs(float(imageArea.left) - qx))), int(std::ceil(std::fabs(float(imageArea.top) - qy))));
    out = out.Intersection(imageArea);
}

void LensCorrection::Warp(const BFImageBuffer& source, BFImageBuffer& destination, const IntRect& imageArea)
{
    // Differing sample sizes or an empty area leave the destination untouched.
    if (source.bytesPerSample != destination.bytesPerSample || source.area.IsEmpty() ||
        destination.area.IsEmpty())
        return;
    // The geometry must come first, since the table is expressed in units of radiusX and its reach
    // depends on the centre or size.
    deriveGeometry(imageArea.Width(), imageArea.Height());
    prepareTable(imageArea.Width(), imageArea.Height());
    // The sample size alone selects the type, so four bytes are always read as float; other sizes
    // write nothing.
    switch (source.bytesPerSample) {
    case 1:
        warpSamples<uint8_t>(*this, source, destination);
        break;
    case 2:
        warpSamples<uint16_t>(*this, source, destination);
        break;
    case 4:
        warpSamples<float>(*this, source, destination);
        break;
    default:
        break;
    }
}

void LensCorrection::Apply(const BFImageBuffer& source, BFImageBuffer& destination, const IntRect& imageArea)
{
    const BFImageBuffer from(source);
    BFImageBuffer to(destination);
    Warp(from, to, imageArea);
}

// Needs usable radii, so the image size must be set beforehand. Pairs beyond the shorter list are
// ignored, and the stored model changes only when the fit succeeds.
bool LensCorrection::FitFromPoints(const std::vector<std::pair<float, float>>& distorted,
                                   const std::vector<std::pair<float, float>>& corrected)
{
    const size_t n = std::min(distorted.size(), corrected.size());
    if (n < 3 || !isUsable(radiusX) || !isUsable(radiusY))
        return false;
    std::vector<float> us(n), vs(n);
    for (size_t i = 0; i < n; ++i) {
        // Both radii are divided by the geometry's radii, the same units in which positionOf
        // evaluates the model.
        us[i] = std::hypot((distorted[i].first - centerX) / radiusX, (distorted[i].second - centerY) / radiusY);
        vs[i] = std::hypot((corrected[i].first - centerX) / radiusX, (corrected[i].second - centerY) / radiusY);
        if (!std::isfinite(us[i]) || !std::isfinite(vs[i]) || !(vs[i] > 0))
            return false;
    }

    // The PTLens ratio u / v = a v^3 + b v^2 + c v + (1 - a - b - c): least
    // squares over (v^3 - 1, v^2 - 1, v - 1).
    float m[3][3] = {};
    float s[3] = {};
    for (size_t i = 0; i < n; ++i) {
        const float v = vs[i];
        // All three terms vanish at v = 1, which builds in the ratio of 1 there. For v = 0.5 they
        // are -0.875, -0.75 and -0.5, and u = 0.49 gives y = -0.02.
        const float phi[3] = {v * v * v - 1, v * v - 1, v - 1};
        const float y = us[i] / v - 1;
        for (int j = 0; j < 3; ++j) {
            s[j] += phi[j] * y;
            for (int k = 0; k < 3; ++k)
                m[j][k] += phi[j] * phi[k];
        }
    }
    double a[3][3], r[3];
    for (int j = 0; j < 3; ++j) {
        // Dividing both sides by n leaves the solution the same but keeps the sums' size from
        // growing with the number of points.
        r[j] = double(s[j] / float(n));
        for (int k = 0; k < 3; ++k)
            a[j][k] = double(m[j][k] / float(n));
    }
    // Cramer's rule; a (nearly) singular system is no fit.
    const auto det3 = [](const double q[3][3]) {
        return q[0][0] * (q[1][1] * q[2][2] - q[1][2] * q[2][1]) - q[0][1] * (q[1][0] * q[2][2] - q[1][2] * q[2][0]) +
               q[0][2] * (q[1][0] * q[2][1] - q[1][1] * q[2][0]);
    };
    const double det = det3(a);
    double norm = 0;
    for (const auto& row : a)
        for (double value : row)
            norm = std::max(norm, std::fabs(value));
    // A 3 by 3 determinant grows with the cube of its entries, so the limit does too. The <= also
    // rejects an all-zero system, as when every v is 1.
    if (!std::isfinite(det) || std::fabs(det) <= 1e-12 * norm * norm * norm)
        return false;
    double solution[3];
    for (int col = 0; col < 3; ++col) {
        double q[3][3];
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                q[j][k] = k == col ? r[j] : a[j][k];
        // Each unknown is the determinant with its column replaced by the right-hand side, divided
        // by the full one.
        solution[col] = det3(q) / det;
    }
    if (!std::isfinite(solution[0]) || !std::isfinite(solution[1]) || !std::isfinite(solution[2]))
        return false;

    lensModel.a = float(solution[0]);
    lensModel.b = float(solution[1]);
    lensModel.c = float(solution[2]);
    lensModel.model = LensProfileModel::DistortionPTLens;
    // From here on the scale is the fixed kFittedScale instead of the one AutoScale would find.
    fitted = true;
    return true;
}
