/*
 * Holds tone curves as editable points and sliders and turns them into output values. The edit
 * methods change the point maps and clear segmentsValid; the next evaluateSpline then solves all
 * four channels again and caches the cubic pieces. The sliders do not touch that cache: setSliders
 * derives the bending curves at once, and evaluate applies them to the spline's result. Records
 * and texts are the exchange form, read through fromRecord and written through toRecord.
 */
#include "ToneCurveData.h"

#include "BFColor.h"

#include <algorithm>
#include <cmath>

namespace {

float clamp01(float v)
{
    // A NaN comes out as 0, because max keeps its first argument when the comparison fails.
    return std::min(1.0f, std::max(0.0f, v));
}

float fraction(double v)
{
    // Infinities also become 0 here, not the nearer limit.
    if (!std::isfinite(v))
        return 0.0f;
    return float(std::max(-1.0, std::min(1.0, v)));
}

// The 8-bit red, green and blue components of a colour.
void components(BFColor const& colour, int out[3])
{
    unsigned char r = 0, g = 0, b = 0;
    colour.getRGB(r, g, b);
    out[0] = r;
    out[1] = g;
    out[2] = b;
}

// Solves rows x unknowns in place by Gaussian elimination with partial
// pivoting; afterwards rhs[m] holds unknown m. Stops eliminating at a pivot
// below 1e-10 and uses the right-hand sides as they stand.
bool solve(std::vector<std::vector<float>>& rows, std::vector<float>& rhs)
{
    int const n = int(rows.size());
    int solved = n;
    for (int j = 0; j < n; ++j)
    {
        // Taking the largest remaining entry of the column as pivot keeps the divisions below from
        // magnifying rounding errors.
        int pivot = j;
        for (int r = j + 1; r < n; ++r)
            if (std::fabs(rows[r][j]) > std::fabs(rows[pivot][j]))
                pivot = r;
        if (std::fabs(rows[pivot][j]) < 1e-10f)
        {
            solved = j;
            break;
        }
        std::swap(rows[j], rows[pivot]);
        std::swap(rhs[j], rhs[pivot]);
        // The pivot is copied first, since the loop overwrites rows[j][j] in its first pass.
        float const p = rows[j][j];
        for (int c = j; c < n; ++c)
            rows[j][c] /= p;
        rhs[j] /= p;
        for (int r = j + 1; r < n; ++r)
        {
            float const factor = rows[r][j];
            if (factor == 0.0f)
                continue;
            for (int c = j; c < n; ++c)
                rows[r][c] -= factor * rows[j][c];
            rhs[r] -= factor * rhs[j];
        }
    }
    // Each pivot is 1 by now, so rhs[j] is final when column j is reached, and its share is taken
    // out of the rows above.
    for (int j = solved - 1; j >= 0; --j)
        for (int r = 0; r < j; ++r)
        {
            float const factor = rows[r][j];
            if (factor == 0.0f)
                continue;
            rows[r][j] = 0.0f;
            rhs[r] -= factor * rhs[j];
        }
    // False means that rhs does not hold a full solution; rebuildChannel then ignores it.
    return solved == n;
}

}  // namespace

RationalToneCurve RationalToneCurve::make(float p, float strength)
{
    RationalToneCurve curve;
    float const hi = 0.5f + strength * p;
    float const lo = 0.5f - strength * p;
    // Both points lie on the diagonal here, and the division below would be by nearly zero. The
    // default g and f do not describe a straight line, so callers must test identity before using
    // value().
    if (std::fabs(hi - lo) < 1e-5f)
        return curve;
    curve.identity = false;
    // With p = 1 and strength 0.3, hi is 0.8 and lo 0.2, so f = 0.64 / 0.6 = 1.067 and g = 0.071;
    // the curve then lifts 0.2 to 0.8. With p = -1 the two swap and 0.8 falls to 0.2.
    curve.f = (1.0f - lo) * hi / (hi - lo);
    curve.g = (curve.f - 1.0f) * curve.f;
    return curve;
}

float RationalToneCurve::clampedValue(float x) const
{
    return identity ? x : clamp01(value(x));
}

// A new object has no points at all: its spline gives 0 everywhere and isIdentity() is false until
// reset(-1) has run.
ToneCurveData::ToneCurveData() = default;

ToneCurveData::ToneCurveData(ToneCurveData const& other)
{
    *this = other;
}

ToneCurveData& ToneCurveData::operator=(ToneCurveData const& other)
{
    if (this == &other)
        return *this;
    for (int c = 0; c < 4; ++c)
    {
        points[c] = other.points[c];
        selectedX[c] = other.selectedX[c];
        midtones[c] = other.midtones[c];
        contrast[c] = other.contrast[c];
        shadows[c] = other.shadows[c];
        highlights[c] = other.highlights[c];
        // The bending curves are derived from the copied sliders and the spline pieces are
        // dropped, so the copy solves its own spline when first evaluated.
        updateCurves(c);
        segments[c].clear();
    }
    segmentsValid = false;
    return *this;
}

void ToneCurveData::reset(int channel)
{
    for (int c = 0; c < 4; ++c)
    {
        if (channel != -1 && channel != c)
            continue;
        points[c].clear();
        segments[c].clear();
        selectedX[c] = -1.0f;
        setSliders(c, 0.0f, 0.0f, 0.0f, 0.0f);
        points[c][0.0f] = 0.0f;
        points[c][1.0f] = 1.0f;
    }
    segmentsValid = false;
}

void ToneCurveData::setPoint(int channel, float x, float y)
{
    // Points are keyed by the exact float, so an input that differs in the last bit adds a second
    // point instead of overwriting the first.
    points[channel][x] = y;
    segmentsValid = false;
}

void ToneCurveData::setChannelText(int channel, QString const& text)
{
    if (channel < 0 || channel > 3)
        return;
    // fromRecord replaces points and sliders but leaves the selection alone, so the reset is what
    // drops it.
    reset(channel);
    ToneCurveRecord record;
    record.parseChannel(channel, text);
    fromRecord(record, channel);
}

float ToneCurveData::removePoint(int channel, bool keepTwo, float x)
{
    std::map<float, float>& p = points[channel];
    auto const found = p.find(x);
    // The output is read before the erase, which invalidates the iterator.
    float const output = found == p.end() ? 0.0f : found->second;
    if (keepTwo && p.size() <= 2)
        return output;
    segmentsValid = false;
    if (found != p.end())
        p.erase(found);
    if (selectedX[channel] == x)
        selectedX[channel] = -1.0f;
    return output;
}

int ToneCurveData::selectPoint(int channel, float x)
{
    if (x == -1.0f)
    {
        selectedX[channel] = -1.0f;
        return 0;
    }
    if (points[channel].count(x) == 0)
        return -1;
    selectedX[channel] = x;
    return 0;
}

bool ToneCurveData::isSelected(int channel, float x) const
{
    // With x = -1 this is true when nothing is selected.
    return selectedX[channel] == x;
}

std::pair<float, float> ToneCurveData::previousPoint(int channel, float x) const
{
    std::map<float, float> const& p = points[channel];
    auto const found = p.find(x);
    if (found == p.end() || found == p.begin())
        return {0.0f, 0.0f};
    return *std::prev(found);
}

void ToneCurveData::copyPoints(int channel, std::pair<float, float>* slots, int& position) const
{
    for (auto const& point : points[channel])
    {
        // With position at 24 and three points to copy, the first fills slot 24 and the second
        // sets position to 26. Later calls then write nothing, so several channels can share one
        // array and counter.
        if (position >= ToneCurveRecord::kMaxPoints)
        {
            position = ToneCurveRecord::kMaxPoints + 1;
            return;
        }
        slots[position++] = point;
    }
}

void ToneCurveData::setWhitePoint(BFColor const& colour, bool gray)
{
    int rgb[3];
    components(colour, rgb);
    for (int c = gray ? 0 : 1; c <= (gray ? 0 : 3); ++c)
    {
        std::map<float, float>& p = points[c];
        selectedX[c] = -1.0f;
        if (p.empty())
            p[0.0f] = 0.0f;
        // Only the leftmost point survives, and the new white point is set to its right. For a red
        // of 204, the points (0, 0), (0.5, 0.6), (1, 1) become (0, 0), (0.8, 1).
        while (p.size() > 1)
            p.erase(std::prev(p.end()));
        // The floor of 0.05 leaves room for the other point at w - 0.05.
        float const w = std::max(float(rgb[gray ? 0 : c - 1]) / 255.0f, 0.05f);
        // This must be a copy, because the map is cleared before its output is used again.
        auto const first = *p.begin();
        if (first.first >= w)
        {
            p.clear();
            p[std::max(w - 0.05f, 0.0f)] = first.second;
        }
        p[w] = 1.0f;
    }
    segmentsValid = false;
}

void ToneCurveData::setBlackPoint(BFColor const& colour, bool gray)
{
    int rgb[3];
    components(colour, rgb);
    // Adding 1 before the integer division rounds the mean to the nearest value: a sum of 32 gives
    // 11, a sum of 31 gives 10.
    int const grayValue = (rgb[0] + rgb[1] + rgb[2] + 1) / 3;
    for (int c = gray ? 0 : 1; c <= (gray ? 0 : 3); ++c)
    {
        std::map<float, float>& p = points[c];
        selectedX[c] = -1.0f;
        if (p.empty())
            p[1.0f] = 1.0f;
        // The mirror of setWhitePoint: the rightmost point survives, and the 0.95 ceiling below
        // keeps room for it at b + 0.05.
        while (p.size() > 1)
            p.erase(p.begin());
        float const b = std::min(float(gray ? grayValue : rgb[c - 1]) / 255.0f, 0.95f);
        auto const last = *p.begin();
        if (b >= last.first)
        {
            p.clear();
            p[std::min(b + 0.05f, 1.0f)] = last.second;
        }
        p[b] = 0.0f;
    }
    segmentsValid = false;
}

void ToneCurveData::setGrayPoint(BFColor const& colour)
{
    int rgb[3];
    components(colour, rgb);
    float const mean = float(rgb[0] + rgb[1] + rgb[2]) / 3.0f / 255.0f;
    for (int c = 1; c <= 3; ++c)
    {
        std::map<float, float>& p = points[c];
        selectedX[c] = -1.0f;
        if (p.size() < 2)
        {
            p.clear();
            p[0.0f] = 0.0f;
            p[1.0f] = 1.0f;
        }
        while (p.size() > 2)
            p.erase(std::next(p.begin()));
        float const x0 = p.begin()->first, y0 = p.begin()->second;
        float const x1 = p.rbegin()->first, y1 = p.rbegin()->second;
        // The two ends have different inputs, as map keys are unique, so the divisor is never
        // zero.
        float const t = clamp01((float(rgb[c - 1]) / 255.0f - x0) / (x1 - x0));
        // The limits keep the new point strictly between the ends, so it cannot overwrite either
        // of them.
        float const l = std::min(0.95f, std::max(0.05f, y0 + t * (y1 - y0)));
        // With the ends at (0, 0) and (1, 1), the colour (153, 102, 51) has the mean 0.4, and the
        // channels get points at 0.6, 0.4 and 0.2 that all output 0.4, which makes the colour
        // neutral.
        p[x0 + (x1 - x0) * l] = y0 + (y1 - y0) * mean;
    }
    segmentsValid = false;
}

ToneCurveRecord ToneCurveData::toRecord() const
{
    ToneCurveRecord record;
    for (int c = 0; c < 4; ++c)
    {
        int n = 0;
        for (auto const& point : points[c])
        {
            // Points go out in rising input order, so those beyond the limit are the ones furthest
            // right.
            if (n == ToneCurveRecord::kMaxPoints)
                break;
            record.points[c][n++] = {point.first, point.second};
        }
        record.count[c] = n;
        record.midtones[c] = midtones[c];
        record.contrast[c] = contrast[c];
        record.shadows[c] = shadows[c];
        record.highlights[c] = highlights[c];
    }
    record.normalise();
    return record;
}

void ToneCurveData::fromRecord(ToneCurveRecord const& record, int channel)
{
    for (int c = 0; c < 4; ++c)
    {
        if (channel != -1 && channel != c)
            continue;
        // A record may come from anywhere: read a normalised copy, so a
        // channel is never empty and never holds a point outside 0..1.
        ToneCurvePoint channelPoints[ToneCurveRecord::kMaxPoints];
        std::copy(record.points[c], record.points[c] + ToneCurveRecord::kMaxPoints, channelPoints);
        int32_t n = record.count[c];
        ToneCurveRecord::normaliseChannel(channelPoints, n);
        points[c].clear();
        segments[c].clear();
        for (int i = 0; i < n; ++i)
            points[c][channelPoints[i].x] = channelPoints[i].y;
        setSliders(c, fraction(record.midtones[c]), fraction(record.contrast[c]), fraction(record.shadows[c]),
                   fraction(record.highlights[c]));
    }
    segmentsValid = false;
}

void ToneCurveData::setSliders(int channel, float midtonesValue, float contrastValue, float shadowsValue,
                               float highlightsValue)
{
    // The slider arrays are public, but writing them directly leaves the bending curves at their
    // old values; only contrast has no curve and is read as it stands.
    midtones[channel] = midtonesValue;
    contrast[channel] = contrastValue;
    shadows[channel] = shadowsValue;
    highlights[channel] = highlightsValue;
    updateCurves(channel);
}

void ToneCurveData::updateCurves(int c)
{
    midtonesCurve[c] = RationalToneCurve::make(midtones[c], 0.3f);
    // Full positive shadows take 0.36 to 0.64, full negative ones 0.8 to 0.2. Highlights use the
    // same two strengths with the signs exchanged.
    shadowsCurve[c] = RationalToneCurve::make(shadows[c], shadows[c] > 0.0f ? 0.14f : 0.3f);
    highlightsCurve[c] = RationalToneCurve::make(highlights[c], highlights[c] > 0.0f ? 0.3f : 0.14f);
}

void ToneCurveData::rebuildChannel(int channel)
{
    std::vector<CurveSegment>& out = segments[channel];
    out.clear();
    std::vector<float> xs, ys;
    for (auto const& p : points[channel])
    {
        xs.push_back(p.first);
        ys.push_back(p.second);
    }
    int const n = int(xs.size());
    // A single point needs no pieces, because evaluateSpline answers it from the end points.
    if (n < 2)
        return;
    // Each of the n - 1 pieces has four coefficients. The start gives three equations, each inner
    // point four and the end one, so three points make 3 + 4 + 1 = 8 equations for 8 unknowns.
    int const unknowns = 4 * (n - 1);
    std::vector<std::vector<float>> rows;
    std::vector<float> rhs;
    auto addRow = [&](int segment, std::initializer_list<float> coefficients, float value, int otherSegment = -1,
                      std::initializer_list<float> otherCoefficients = {}) {
        std::vector<float> row(std::size_t(unknowns), 0.0f);
        std::copy(coefficients.begin(), coefficients.end(), row.begin() + 4 * segment);
        if (otherSegment >= 0)
            std::copy(otherCoefficients.begin(), otherCoefficients.end(), row.begin() + 4 * otherSegment);
        rows.push_back(std::move(row));
        rhs.push_back(value);
    };
    auto through = [&](int segment, int k) {
        float const x = xs[std::size_t(k)];
        addRow(segment, {1.0f, x, x * x, x * x * x}, ys[std::size_t(k)]);
    };
    through(0, 0);
    through(0, 1);
    // Zero second derivative at the first point, and at the last one below, is what makes the
    // spline natural. With two points it leaves a straight line.
    addRow(0, {0.0f, 0.0f, 2.0f, 6.0f * xs[0]}, 0.0f);
    for (int k = 1; k <= n - 2; ++k)
    {
        float const x = xs[std::size_t(k)];
        through(k, k);
        through(k, k + 1);
        // At an inner point the slopes of both pieces must agree, and in the next row their second
        // derivatives.
        addRow(k - 1, {0.0f, -1.0f, -2.0f * x, -3.0f * x * x}, 0.0f, k, {0.0f, 1.0f, 2.0f * x, 3.0f * x * x});
        addRow(k - 1, {0.0f, 0.0f, -2.0f, -6.0f * x}, 0.0f, k, {0.0f, 0.0f, 2.0f, 6.0f * x});
    }
    addRow(n - 2, {0.0f, 0.0f, 2.0f, 6.0f * xs[std::size_t(n - 1)]}, 0.0f);
    bool const solved = solve(rows, rhs);
    for (int i = 0; i < n - 1; ++i)
    {
        float const xa = xs[std::size_t(i)], xb = xs[std::size_t(i + 1)];
        std::size_t const b = std::size_t(4 * i);
        if (solved)
        {
            out.push_back({xa, xb, rhs[b], rhs[b + 1], rhs[b + 2], rhs[b + 3]});
            continue;
        }
        // Points too close for the solve to separate: join them straight
        // rather than trust coefficients of an unfinished elimination.
        float const slope = (ys[std::size_t(i + 1)] - ys[std::size_t(i)]) / (xb - xa);
        out.push_back({xa, xb, ys[std::size_t(i)] - slope * xa, slope, 0.0f, 0.0f});
    }
}

void ToneCurveData::rebuildAll()
{
    for (int c = 0; c < 4; ++c)
        rebuildChannel(c);
    // Set here and not in rebuildChannel, because the flag covers all four channels.
    segmentsValid = true;
}

float ToneCurveData::evaluateSpline(int channel, float x)
{
    if (!segmentsValid)
        rebuildAll();
    std::map<float, float> const& p = points[channel];
    if (p.empty())
        return 0.0f;
    if (x <= p.begin()->first)
        return p.begin()->second;
    if (x >= p.rbegin()->first)
        return p.rbegin()->second;
    // An inner point belongs to two pieces, which meet there, so taking the first match is enough.
    // The clamp is needed because a cubic can overshoot between its points.
    for (CurveSegment const& s : segments[channel])
        if (s.x0 <= x && x <= s.x1)
            return clamp01(((s.c3 * x + s.c2) * x + s.c1) * x + s.c0);
    // A NaN input fails each comparison above and ends here.
    return 0.0f;
}

float ToneCurveData::applyContrast(int channel, float y) const
{
    float const c = contrast[channel];
    if (c == 0.0f)
        return y;
    float t = 0.0f;
    // Positive contrast blends towards an S-curve, negative towards its inverse; 0, 0.5 and 1 stay
    // fixed. At y = 0.25 the S-curve gives 0.125, so a contrast of 0.5 yields 0.1875.
    if (c > 0.0f)
        t = y < 0.5f ? 2.0f * y * y : 1.0f - 2.0f * (y - 1.0f) * (y - 1.0f);
    else
        t = y < 0.5f ? std::sqrt(0.5f * y) : 1.0f - std::sqrt(0.5f * (1.0f - y));
    return clamp01(y + std::fabs(c) * (t - y));
}

float ToneCurveData::applyShadows(int channel, float y) const
{
    if (shadows[channel] == 0.0f || !(y < 0.5f))
        return y;
    float const d = 2.0f * y;
    float const r = shadowsCurve[channel].clampedValue(d);
    // The smoothstep weight fades the change out towards 0.5, so the untouched upper half joins
    // without a jump. With shadows at 1 and y = 0.18, d is 0.36, r 0.64 and w 0.295, giving about
    // 0.279.
    float const w = (3.0f - 2.0f * d) * d * d;
    return clamp01(y + (1.0f - w) * (0.5f * r - y));
}

float ToneCurveData::applyMidtones(int channel, float y) const
{
    // A tiny slider value is not 0 yet still makes an identity curve, so both tests are needed.
    if (midtones[channel] == 0.0f || midtonesCurve[channel].identity)
        return y;
    return clamp01(midtonesCurve[channel].value(y));
}

float ToneCurveData::applyHighlights(int channel, float y) const
{
    if (highlights[channel] == 0.0f || !(y > 0.5f))
        return y;
    float const d = 2.0f * y - 1.0f;
    float const r = highlightsCurve[channel].clampedValue(d);
    // Here the weight grows from 0 at mid-gray to 1 at white, the reverse of the shadows.
    float const w = (3.0f - 2.0f * d) * d * d;
    return clamp01(y + w * (0.5f + 0.5f * r - y));
}

QString ToneCurveData::channelText(int channel) const
{
    return toRecord().channelText(channel);
}

float ToneCurveData::evaluate(int channel, float x)
{
    // The order matters: shadows and highlights compare with 0.5 the value they are handed, so a
    // tone that midtones lifts past 0.5 is then bent by highlights too.
    float y = evaluateSpline(channel, x);
    y = applyContrast(channel, y);
    y = applyShadows(channel, y);
    y = applyMidtones(channel, y);
    return applyHighlights(channel, y);
}

bool ToneCurveData::isChannelModified(int channel) const
{
    std::map<float, float> const& p = points[channel];
    // The comparison is exact, and a third point on the diagonal already counts as a modification,
    // as does an empty channel.
    bool const straight = p.size() == 2 && p.begin()->first == 0.0f && p.begin()->second == 0.0f &&
                          p.rbegin()->first == 1.0f && p.rbegin()->second == 1.0f;
    return !straight || hasToneAdjustments(channel);
}

bool ToneCurveData::isIdentity() const
{
    for (int c = 0; c < 4; ++c)
        if (isChannelModified(c))
            return false;
    return true;
}

bool ToneCurveData::hasToneAdjustments(int channel) const
{
    return midtones[channel] != 0.0f || contrast[channel] != 0.0f || shadows[channel] != 0.0f ||
           highlights[channel] != 0.0f;
}
