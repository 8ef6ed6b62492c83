/*
 * Lowers the colour saturation of pixels near strong edges, optionally just for chosen hues, to
 * hide coloured fringes. Process checks the buffers, has EdgeMask turn one channel of the input
 * into a weight per output pixel, then hands that mask to processRows. There each weight is scaled
 * by the distance from the image centre and by the hue, and what is left shrinks the Lab a and b
 * of the pixel. The settings are plain members that LoadSettings, AddColor and SetSensitivity
 * change and that processing only reads, so they must be in place before Process runs. Margin
 * derives from the same kernel size EdgeMask uses.
 */
#include "LensDefringe.h"

#include "BFImageBuffer.h"
#include "ColorSpaceConversion.h"

#include <QCoreApplication>
#include <QJsonArray>

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <cmath>
#include <limits>

namespace {

constexpr float kDegrees = 0.017453292f;
constexpr float kTwoPi = 6.2831855f;
// Stands for "no edge in reach". Adding a small squared offset to the largest float rounds back to
// the same value, so it survives the distance sums in EdgeMask and can be tested with a plain
// comparison.
constexpr float kFar = std::numeric_limits<float>::max();

// Linear ProPhoto RGB (D50) to XYZ, and the D50 white.
constexpr double kToXyz[3][3] = {{0.7976749, 0.1351917, 0.0313534},
                                 {0.2880402, 0.7118741, 0.0000857},
                                 {0.0000000, 0.0000000, 0.8252100}};
constexpr double kWhite[3] = {0.9642, 1.0, 0.8249};

struct Matrix
{
    double m[3][3];
};

// Inverts by cofactors; the determinant must not be 0.
Matrix inverse(const double (&a)[3][3])
{
    Matrix r{};
    const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                       a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                       a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // Taking the next two indices cyclically gives the cofactor its sign without a
            // separate factor, and feeding j to the rows and i to the columns does the
            // transposition. For i = 0, j = 1 the result is (a[2][1] * a[0][2] - a[2][2] *
            // a[0][1]) / det.
            const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
            r.m[i][j] = (a[i1][j1] * a[i2][j2] - a[i1][j2] * a[i2][j1]) / det;
        }
    return r;
}

const Matrix& toRgb()
{
    // Computed on the first call and kept; the language makes this initialisation run once even
    // when several threads arrive together.
    static const Matrix m = inverse(kToXyz);
    return m;
}

// The CIELAB companding function and its inverse, over the whole real line
// (no clamping), so values above white and below black come back as they were.
double labF(double t)
{
    // The two branches meet at t = e: k * e is 8, and (8 + 16) / 116 equals 6 / 29, the cube root
    // of e. labInverse switches at that same 6 / 29, so the constants of both functions must
    // change together.
    constexpr double e = 216.0 / 24389.0, k = 24389.0 / 27.0;
    return t > e ? std::cbrt(t) : (k * t + 16) / 116;
}

double labInverse(double f)
{
    constexpr double e = 6.0 / 29.0, k = 24389.0 / 27.0;
    return f > e ? f * f * f : (116 * f - 16) / k;
}

// CIELAB of one linear ProPhoto pixel, and back.
void labOf(const float rgb[3], double lab[3])
{
    double f[3];
    for (int i = 0; i < 3; ++i)
        f[i] = labF((kToXyz[i][0] * rgb[0] + kToXyz[i][1] * rgb[1] + kToXyz[i][2] * rgb[2]) / kWhite[i]);
    // Lightness depends on f[1] alone, and equal f values give a = b = 0. That is why scaling a
    // and b towards 0 moves a pixel to grey without touching its lightness.
    lab[0] = 116 * f[1] - 16;
    lab[1] = 500 * (f[0] - f[1]);
    lab[2] = 200 * (f[1] - f[2]);
}

void rgbOf(const double lab[3], float rgb[3])
{
    const double fy = (lab[0] + 16) / 116;
    const double xyz[3] = {labInverse(fy + lab[1] / 500) * kWhite[0], labInverse(fy) * kWhite[1],
                           labInverse(fy - lab[2] / 200) * kWhite[2]};
    const Matrix& m = toRgb();
    for (int i = 0; i < 3; ++i)
        rgb[i] = float(m.m[i][0] * xyz[0] + m.m[i][1] * xyz[1] + m.m[i][2] * xyz[2]);
}

// Brings an angle in radians into 0 to 2 pi, both ends included. At most one turn is added or
// removed, so the argument must lie between -2 pi and 4 pi; results of atan2 do. -90 degrees
// becomes 270.
float wrapped(float angle)
{
    if (angle < 0)
        angle += kTwoPi;
    if (angle > kTwoPi)
        angle -= kTwoPi;
    return angle;
}

// Index i reflected into [lo, hi) without repeating the border sample.
int reflect(int i, int lo, int hi)
{
    // A range of one sample has nothing to reflect into; without this exit the loop below would
    // bounce between both sides forever.
    if (hi - lo <= 1)
        return lo;
    // With lo = 0 and hi = 5, -2 gives 2 and 6 gives 2. The loop matters when the range is
    // narrower than the overshoot: with hi = 2, -3 goes to 3, then -1, then 1.
    while (i < lo || i >= hi) {
        if (i < lo)
            i = 2 * lo - i;
        if (i >= hi)
            i = 2 * (hi - 1) - i;
    }
    return i;
}

} // namespace

LensDefringe::LensDefringe()
{
    saturation = std::clamp(0.0f, saturationMin, saturationMax);
    radius = std::clamp(1.0f, sizeMin, sizeMax);
    radialWeight = std::clamp(0.1f, radialWeightMin, radialWeightMax);
    SetSensitivity(0.3f);
    engineCount = std::max(1000, int(engineLimit));
    for (const char* name : {"Purple", "Green", "Red", "Cyan", "Orange", "Yellow"})
        standardColorNames.append(QObject::tr(name));
}

// Maps sensitivity linearly and in reverse onto the threshold: sensitivityMin gives thresholdMax,
// sensitivityMax gives thresholdMin. A higher sensitivity therefore lets weaker gradients count as
// edges.
void LensDefringe::SetSensitivity(float s)
{
    threshold = thresholdMin + (thresholdMax - thresholdMin) * (1 - (s - sensitivityMin) / (sensitivityMax - sensitivityMin));
}

// Keys that are absent read as 0 and are then clamped, so they do not keep the earlier value. The
// radius is not part of these settings and stays as it is.
bool LensDefringe::LoadSettings(const QJsonObject& settings)
{
    radialWeight = std::clamp(float(settings.value(QStringLiteral("radialWeight")).toDouble()), radialWeightMin,
                              radialWeightMax);
    saturation = std::clamp(float(settings.value(QStringLiteral("saturation")).toDouble()), saturationMin,
                            saturationMax);
    SetSensitivity(float(settings.value(QStringLiteral("sensitivity")).toDouble()));
    // The list is replaced, not extended, and inactive entries are dropped. If no active entry
    // remains the list is empty, which hueMembership and processRows take as "treat every hue".
    colors.clear();
    for (const QJsonValue& value : settings.value(QStringLiteral("entries")).toArray()) {
        const QJsonObject entry = value.toObject();
        if (entry.value(QStringLiteral("isActive")).toBool())
            AddColor(float(entry.value(QStringLiteral("hue")).toDouble()),
                     float(entry.value(QStringLiteral("hueShift")).toDouble()),
                     float(entry.value(QStringLiteral("hueRange")).toDouble()));
    }
    return true;
}

// Takes degrees and stores radians. hueRange is the full width of the range, and a negative one
// becomes 0. Hue 350 with a shift of 20 gives a centre at 10 degrees.
void LensDefringe::AddColor(float hue, float hueShift, float hueRange)
{
    const float range = std::max(0.0f, hueRange * kDegrees);
    colors.push_back({wrapped(hueShift * kDegrees + hue * kDegrees), range});
}

// Weight from 0 to 1 for a hue in radians, which must already be wrapped to one turn like the
// stored centres.
float LensDefringe::hueMembership(float hue) const
{
    if (colors.empty())
        return 1;
    float best = 0;
    for (const HueRange& c : colors) {
        // The distance around the circle from the range's centre.
        float d = std::fabs(hue - c.centre);
        // Takes the shorter way round: 350 and 10 degrees differ by 340 directly but by 20 across
        // zero.
        d = std::min(d, kTwoPi - d);
        // Full weight reaches a third of the width to each side, then falls linearly to 0 at half
        // the width. For a 60 degree range that is 20 and 30 degrees, so a hue 25 degrees off gets
        // 0.5. With a width of 0 both limits are 0 and the division is never reached.
        const float inner = c.range / 3, outer = c.range / 2;
        float m = 0;
        if (d <= inner)
            m = 1;
        else if (d < outer)
            m = (outer - d) / (outer - inner);
        // Overlapping ranges take the largest membership rather than the sum, which keeps the
        // result at or below 1.
        best = std::max(best, m);
    }
    return best;
}

int LensDefringe::KernelSide() const
{
    // The low bit makes the side odd so that the kernel has a centre pixel: radius 1 gives 6, then
    // 7, which is 3 pixels to each side.
    return int(6 * radius) | 1;
}

int LensDefringe::Margin() const
{
    // Half the kernel plus the one extra pixel the Sobel operator reads around it; radius 1 gives
    // 4. Change it together with the plane size in EdgeMask.
    return KernelSide() / 2 + 1;
}

int LensDefringe::MaximumMargin() const
{
    // Works on a copy, so the radius in use is not disturbed.
    LensDefringe widest(*this);
    widest.radius = sizeMax;
    return widest.KernelSide() / 2 + 1;
}

float LensDefringe::DefaultMaximumMargin()
{
    return float(LensDefringe().MaximumMargin() + 2);
}

// Returns one weight per pixel of area, row by row: 1 on an edge, a Gaussian fall-off with the
// distance to the nearest edge, and 0 where the kernel square holds none. The nearest edge is
// found in two passes, down the columns and then along the rows, which is far cheaper than
// scanning the square for every pixel.
std::vector<float> LensDefringe::EdgeMask(const BFImageBuffer& input, const IntRect& area) const
{
    const int h = KernelSide() / 2;
    const int width = area.Width(), height = area.Height();
    const int ew = width + 2 * h, eh = height + 2 * h;
    const IntRect& in = input.area;
    // Integer samples are divided by the buffer's maximum, or the default for their size if none
    // is set, so that one threshold suits every integer format. Float samples are used unscaled.
    const float top = float(input.maxValue > 0 ? input.maxValue : GetDefaultMaxChannelValue(input.bytesPerSample));
    const float scale = input.bytesPerSample == 4 ? 1.0f : 1.0f / top;
    const int channel = std::min(edgeChannel, input.organization.totalChannels - 1);
    const auto sample = [&](int x, int y) {
        const int sx = reflect(x, in.left, in.right), sy = reflect(y, in.top, in.bottom);
        if (input.bytesPerSample == 4)
            return *TypedSample<float>(input, sx, sy, channel);
        if (input.bytesPerSample == 2)
            return float(*TypedSample<uint16_t>(input, sx, sy, channel)) * scale;
        return float(*TypedSample<uint8_t>(input, sx, sy, channel)) * scale;
    };

    // The edge channel with one more pixel around for the Sobel kernel.
    const int pw = ew + 2, ph = eh + 2;
    // Position of plane[0] in image coordinates. Reads outside the input are reflected at its
    // border, so area may reach past it.
    const int x0 = area.left - h - 1, y0 = area.top - h - 1;
    std::vector<float> plane(size_t(pw) * size_t(ph));
    std::vector<int> columns(static_cast<size_t>(pw));
    // The reflected columns are the same for every row, so they are worked out once.
    for (int x = 0; x < pw; ++x)
        columns[size_t(x)] = reflect(x0 + x, in.left, in.right);
    for (int y = 0; y < ph; ++y) {
        const int sy = reflect(y0 + y, in.top, in.bottom);
        float* row = &plane[size_t(y) * size_t(pw)];
        if (input.bytesPerSample == 4) {
            const float* source = TypedSample<float>(input, in.left, sy, channel);
            for (int x = 0; x < pw; ++x)
                row[x] = source[int64_t(columns[size_t(x)] - in.left) * input.pixelStep];
        } else {
            for (int x = 0; x < pw; ++x)
                row[x] = sample(x0 + x, y0 + y);
        }
    }

    // Edges over the output grown by half the kernel.
    std::vector<uint8_t> edges(size_t(ew) * size_t(eh));
    for (int y = 0; y < eh; ++y) {
        // The + 1 skips the extra border column, which makes x - 1 and x + 1 valid for every x of
        // the grown area.
        const float* above = &plane[size_t(y) * size_t(pw) + 1];
        const float* row = above + pw;
        const float* below = row + pw;
        uint8_t* out = &edges[size_t(y) * size_t(ew)];
#pragma omp simd
        for (int x = 0; x < ew; ++x) {
            const float gx = (above[x + 1] + 2 * row[x + 1] + below[x + 1]) - (above[x - 1] + 2 * row[x - 1] + below[x - 1]);
            const float gy = (below[x - 1] + 2 * below[x] + below[x + 1]) - (above[x - 1] + 2 * above[x] + above[x + 1]);
            // The squared gradient is compared directly, without a square root, so threshold is in
            // squared units.
            out[x] = gx * gx + gy * gy > threshold;
        }
    }

    // Down the columns, swept a row at a time: the rows to the nearest edge
    // above and below (held at h + 1, beyond the kernel), and from them the
    // squared distance within h rows for the output's rows.
    const uint8_t beyond = uint8_t(h + 1);
    std::vector<uint8_t> up(size_t(ew) * size_t(eh));
    std::vector<uint8_t> down(size_t(ew) * size_t(eh));
    for (int y = 0; y < eh; ++y) {
        const uint8_t* e = &edges[size_t(y) * size_t(ew)];
        uint8_t* u = &up[size_t(y) * size_t(ew)];
        if (y == 0) {
            for (int x = 0; x < ew; ++x)
                u[x] = e[x] ? 0 : beyond;
            continue;
        }
        const uint8_t* previous = u - ew;
#pragma omp simd
        for (int x = 0; x < ew; ++x) {
            const uint8_t grown = uint8_t(previous[x] + 1);
            u[x] = e[x] ? 0 : (beyond < grown ? beyond : grown);
        }
    }
    // The mirror of the sweep above; it has to run from the bottom up because each row builds on
    // the one below it.
    for (int y = eh - 1; y >= 0; --y) {
        const uint8_t* e = &edges[size_t(y) * size_t(ew)];
        uint8_t* d = &down[size_t(y) * size_t(ew)];
        if (y + 1 == eh) {
            for (int x = 0; x < ew; ++x)
                d[x] = e[x] ? 0 : beyond;
            continue;
        }
        const uint8_t* next = d + ew;
#pragma omp simd
        for (int x = 0; x < ew; ++x) {
            const uint8_t grown = uint8_t(next[x] + 1);
            d[x] = e[x] ? 0 : (beyond < grown ? beyond : grown);
        }
    }

    // Along each row: the nearest edge within the kernel square, as its
    // weight. Offsets are visited in the outer loop so the inner one runs
    // over whole rows.
    std::vector<float> squares(size_t(2 * h + 1));
    for (int dx = -h; dx <= h; ++dx)
        squares[size_t(dx + h)] = float(dx * dx);
    // Indexed by squared distance, whose maximum is h * h + h * h in a corner of the kernel. With
    // radius 1, h is 3 and the table has 19 entries: index 1 holds about 0.61, index 18 about
    // 0.0001.
    std::vector<float> weights(size_t(2 * h * h + 1));
    for (size_t d = 0; d < weights.size(); ++d)
        weights[d] = std::exp(-float(d) / (2 * radius * radius));
    std::vector<float> mask(size_t(width) * size_t(height), 0.0f);
    std::vector<float> g(static_cast<size_t>(ew));
    std::vector<float> nearest(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        // Row y of the output is row y + h of the grown area.
        const uint8_t* u = &up[size_t(y + h) * size_t(ew)];
        const uint8_t* d = &down[size_t(y + h) * size_t(ew)];
        float* gRow = g.data();
#pragma omp simd
        for (int x = 0; x < ew; ++x) {
            const uint8_t above = u[x], below = d[x];
            const int rows = below < above ? below : above;
            const float squared = float(rows * rows);
            gRow[x] = rows <= h ? squared : kFar;
        }
        std::fill(nearest.begin(), nearest.end(), kFar);
        float* near = nearest.data();
        for (int k = 0; k <= 2 * h; ++k) {
            // Output column x sits at x + h in the grown row, so offset dx = k - h reads it at x +
            // k.
            const float* window = gRow + k;
            const float square = squares[size_t(k)];
#pragma omp simd
            for (int x = 0; x < width; ++x) {
                // Plain values, not std::min's references: the loop vectorises.
                const float current = near[x], candidate = window[x] + square;
                near[x] = candidate < current ? candidate : current;
            }
        }
        float* out = &mask[size_t(y) * size_t(width)];
        for (int x = 0; x < width; ++x) {
            // The value is a whole number small enough for a float to hold exactly, so it serves
            // directly as an index; kFar must be kept out, and those pixels stay 0.
            if (nearest[size_t(x)] < kFar)
                out[x] = weights[size_t(nearest[size_t(x)])];
        }
    }
    return mask;
}

namespace {

// A buffer's samples as floats: float samples as they are, 2-byte samples
// over the buffer's own maximum (65535 or 32768).
template <typename T>
struct SampleScale
{
    float toFloat;
    float fromFloat;
};

template <typename T>
SampleScale<T> sampleScale(const BFImageBuffer& image)
{
    if constexpr (std::is_floating_point<T>::value) {
        (void)image;
        return {1.0f, 1.0f};
    } else {
        const float top = float(image.maxValue > 0 ? image.maxValue : GetDefaultMaxChannelValue(sizeof(T)));
        return {1.0f / top, top};
    }
}

// Which Lab directions can fall into one of the hue ranges: a direction
// further than a range's outer half-width (plus a margin far above the
// rounding of the hue) from every centre has no membership, so its angle
// need not be taken.
class HueWindows
{
    static constexpr double kHalfTurn = 3.14159265358979323846;

public:
    HueWindows(const std::vector<std::pair<float, float>>& centresAndOuters)
    {
        for (const auto& [centre, outer] : centresAndOuters) {
            const double reach = double(outer) + 1e-3;
            // -2 lies below every cosine, so a range that covers the whole circle passes all
            // directions: the bound becomes four times the squared length, which the squared dot
            // product cannot exceed.
            windows.push_back({std::cos(double(centre)), std::sin(double(centre)),
                               reach >= kHalfTurn ? -2.0 : std::cos(reach)});
        }
    }
    // Whether the angle between (a, b) and a centre is at most the reach:
    // dot >= limit * length, compared squared (no square root); Lab values
    // stay far from overflow.
    bool mayHold(double a, double b) const
    {
        const double lengthSquared = a * a + b * b;
        for (const Window& w : windows) {
            const double dot = a * w.cosine + b * w.sine;
            const double bound = w.limit * w.limit * lengthSquared;
            // Squaring loses the sign, so it is checked apart. For a reach of 120 degrees the
            // limit is -0.5: a direction 100 degrees off has a squared cosine of 0.03, below 0.25,
            // and holds; one at 130 degrees has 0.41 and does not.
            const bool holds = w.limit >= 0 ? dot >= 0 && dot * dot >= bound : dot >= 0 || dot * dot <= bound;
            if (holds)
                return true;
        }
        return false;
    }

private:
    // The unit vector of a centre and the cosine of its reach.
    struct Window {
        double cosine;
        double sine;
        double limit;
    };
    std::vector<Window> windows;
};

template <typename T>
T storedSample(float v, const SampleScale<T>& scale)
{
    if constexpr (std::is_floating_point<T>::value) {
        return T(v);
    } else {
        // Clamping comes before rounding so that the cast stays within the integer type. With a
        // maximum of 65535, 0.5 becomes 32768 and anything above 1 becomes 65535. Float output
        // above is not clipped.
        return T(std::floor(std::clamp(v * scale.fromFloat, 0.0f, scale.fromFloat) + 0.5f));
    }
}

} // namespace

// Writes every pixel of output.area. The mask must have been built for that same area, as it is
// indexed by its width and height; imageArea is the whole image and serves just to place the
// centre.
template <typename In, typename Out>
void LensDefringe::processRows(const BFImageBuffer& input, const IntRect& imageArea, BFImageBuffer& output,
                               const std::vector<float>& mask) const
{
    const IntRect area = output.area;
    const int inAlpha = input.organization.hasAlpha ? input.organization.AlphaIndex() : -1;
    const int outAlpha = output.organization.hasAlpha ? output.organization.AlphaIndex() : -1;
    const SampleScale<In> inScale = sampleScale<In>(input);
    const SampleScale<Out> outScale = sampleScale<Out>(output);
    constexpr bool sameType = std::is_same<In, Out>::value;
    // Equal types are not enough: 2-byte buffers with maxima of 65535 and 32768 need rescaling, so
    // their samples cannot be copied as they are.
    const bool sameScale = sameType && inScale.fromFloat == outScale.fromFloat;
    const float hw = float(imageArea.Width()) * 0.5f, hh = float(imageArea.Height()) * 0.5f;
    const float reach = radialExtent * std::sqrt(hw * hw + hh * hh);
    const int ox = area.left - imageArea.left, oy = area.top - imageArea.top;
    const IntRect& in = input.area;
    std::vector<int> columns(static_cast<size_t>(area.Width()));
    for (int i = 0; i < area.Width(); ++i)
        columns[size_t(i)] = reflect(area.left + i, in.left, in.right) - in.left;
    std::vector<std::pair<float, float>> ranges;
    for (const HueRange& c : colors)
        ranges.push_back({c.centre, c.range / 2});
    const HueWindows windows(ranges);
    for (int k = 0; k < area.Height(); ++k) {
        const int y = area.top + k;
        const In* source = TypedSample<In>(input, in.left, reflect(y, in.top, in.bottom), 0);
        Out* target = TypedSample<Out>(output, area.left, y, 0);
        const float* maskRow = &mask[size_t(k) * size_t(area.Width())];
        for (int i = 0; i < area.Width(); ++i, target += output.pixelStep) {
            const In* pixel = source + int64_t(columns[size_t(i)]) * input.pixelStep;
            float rgb[3];
            for (int c = 0; c < 3; ++c)
                rgb[c] = float(pixel[c * input.channelStep]) * inScale.toFloat;
            float w = maskRow[i];
            if (w > 0 && radialWeight > 0) {
                const float dx = float(ox + i) - hw, dy = float(oy + k) - hh;
                // The factor rises with the square of the distance from 1 - radialWeight at the
                // centre to 1 at reach and beyond. With radialWeight 0.1, halfway to reach gives
                // 0.9 + 0.1 * 0.25 = 0.925.
                w *= (1 - radialWeight) + radialWeight * std::min(1.0f, (dx * dx + dy * dy) / (reach * reach));
            }
            bool changed = false;
            // Pixels without weight skip the Lab conversion altogether.
            if (w > 0) {
                double lab[3];
                labOf(rgb, lab);
                if (!colors.empty()) {
                    // A cheap test that spares the arctangent for hues outside all ranges. It may
                    // let a hue slightly outside through, and hueMembership then gives that one 0.
                    const bool inRange = windows.mayHold(lab[1], lab[2]);
                    w *= inRange ? hueMembership(wrapped(float(std::atan2(lab[2], lab[1])))) : 0.0f;
                }
                if (w > 0) {
                    // c' = saturation c w + (1 - w) c, with lightness and hue kept.
                    const double factor = double(saturation) * w + (1 - double(w));
                    lab[1] *= factor;
                    lab[2] *= factor;
                    rgbOf(lab, rgb);
                    changed = true;
                }
            }
            // Untouched pixels keep their very samples.
            for (int c = 0; c < 3; ++c)
                target[c * output.channelStep] = !changed && sameScale ? Out(pixel[c * input.channelStep])
                                                                       : storedSample<Out>(rgb[c], outScale);
            if (outAlpha >= 0) {
                // An input without alpha yields fully opaque output.
                const float alpha = inAlpha >= 0 ? float(pixel[inAlpha * input.channelStep]) * inScale.toFloat : 1.0f;
                target[outAlpha * output.channelStep] = inAlpha >= 0 && sameScale
                                                            ? Out(pixel[inAlpha * input.channelStep])
                                                            : storedSample<Out>(alpha, outScale);
            }
        }
    }
}

bool LensDefringe::Process(const BFImageBuffer& input, const IntRect& imageArea, BFImageBuffer& output) const
{
    const IntRect area = output.area;
    // Nothing to write counts as success.
    if (area.IsEmpty())
        return true;
    const int colours = std::min(3, output.organization.colorChannels);
    const auto workable = [](const BFImageBuffer& b) { return b.bytesPerSample == 4 || b.bytesPerSample == 2; };
    const bool usable = workable(input) && workable(output) && colours == 3 && input.organization.colorChannels >= 3 &&
                        !input.area.Intersection(area).IsEmpty();
    if (!usable) {
        // Every pixel it owns is written: a pass-through where it cannot work.
        if (input.bytesPerSample == output.bytesPerSample)
            output.CopyFrom(area.Intersection(input.area), input);
        // False tells the caller that no defringing took place, even if pixels were copied.
        return false;
    }
    const std::vector<float> mask = EdgeMask(input, area);
    // The check above admits 4-byte and 2-byte samples only, so whatever is not float here is
    // uint16_t.
    const bool floatIn = input.bytesPerSample == 4, floatOut = output.bytesPerSample == 4;
    if (floatIn && floatOut)
        processRows<float, float>(input, imageArea, output, mask);
    else if (floatIn)
        processRows<float, uint16_t>(input, imageArea, output, mask);
    else if (floatOut)
        processRows<uint16_t, float>(input, imageArea, output, mask);
    else
        processRows<uint16_t, uint16_t>(input, imageArea, output, mask);
    return true;
}

void LensDefringe::StandardColorSwatch(int index, unsigned char& red, unsigned char& green, unsigned char& blue,
                                       float hueShift) const
{
    // An index out of range falls back to the nearest standard colour instead of reading past the
    // tables.
    index = std::clamp(index, 0, kStandardColors - 1);
    float hue = standardHue[index] + hueShift;
    if (hue < 0)
        hue += 360;
    if (hue > 360)
        hue -= 360;
    float r = 0, g = 0, b = 0;
    ColorSpaceConversion::instance().LCHToProPhoto(r, g, b, standardLightness[index], standardChroma[index],
                                                   hue * kDegrees);
    // A converted colour can lie outside 0 to 1, and casting such a float to a byte is undefined,
    // hence the clamp. The cast truncates: 0.5 gives 127.
    const auto toByte = [](float v) { return static_cast<unsigned char>(std::clamp(v * 255.0f, 0.0f, 255.0f)); };
    red = toByte(r);
    green = toByte(g);
    blue = toByte(b);
}
