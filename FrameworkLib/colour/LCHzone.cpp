/*
 * Rates how far a colour belongs to a range of lightness, chroma and hue, and turns an image into
 * a one-channel mask of those ratings. membership multiplies the three curves' values, read either
 * from the curves themselves or, after buildTables, from sampled tables. The tables are snapshots:
 * whoever changes a curve or a count has to call buildTables again for lookups to follow.
 * computeMask converts the image row by row and calls membership for each pixel.
 */
#include "LCHzone.h"

#include "BFImageBuffer.h"
#include "ColorSpaceConversion.h"
#include "IntRect.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

Q_LOGGING_CATEGORY(zoneLog, "lumivane.colorrange")

float clampedUnit(float v)
{
    // NaN counts as no membership.
    return v > 0.0f ? std::min(v, 1.0f) : 0.0f;
}

} // namespace

LCHzone::LCHzone() = default;

LCHzone::LCHzone(const LCHpod &constraint)
{
    setCurves(constraint.lum, constraint.sat, constraint.hue);
}

LCHzone::LCHzone(const HuePoints &hue_, const SatPoints &sat_, const LumPoints &lum_)
{
    setCurves(lum_, sat_, hue_);
}

LCHzone::LCHzone(const LCHzone &other)
{
    *this = other;
}

LCHzone &LCHzone::operator=(const LCHzone &other)
{
    // Without this test, self-assignment would release the tables and then find them marked as not
    // built.
    if (this == &other)
        return *this;
    hue = other.hue;
    sat = other.sat;
    lum = other.lum;
    hueCount = other.hueCount;
    satCount = other.satCount;
    lumCount = other.lumCount;
    m_active = other.m_active;
    m_radius = other.m_radius;
    m_tolerance = other.m_tolerance;
    releaseTables();
    // Tables are sampled afresh, not copied, which is why the curves and counts have to be
    // assigned before this point.
    if (other.m_tablesBuilt)
        buildTables();
    return *this;
}

void LCHzone::setCurves(const LumPoints &lumCurve, const SatPoints &satCurve, const HuePoints &hueCurve)
{
    lum = lumCurve;
    sat = satCurve;
    hue = hueCurve;
}

void LCHzone::buildTables()
{
    // At least two entries, otherwise the step below would divide by zero. The last entry falls on
    // 2π: 361 entries are one degree apart.
    const int hueSize = hueCount < 3 ? 2 : hueCount;
    m_hueTable.data.reset(new float[size_t(hueSize)]);
    m_hueTable.size = hueSize;
    m_hueTable.step = HuePoints::kTwoPi / float(hueSize - 1);
    for (int i = 0; i < hueSize; ++i)
        m_hueTable.data[i] = hue.hueMembership(float(i) * m_hueTable.step);

    const auto sample = [](FloatTable &table, float &step, int count, const TrapazoidPoints &curve) {
        table.Init(count, curve.outerHigh());
        // Taken from the table's actual size, so that the last entry falls on the curve's outer
        // high end.
        step = curve.outerHigh() / float(table.size - 1);
        for (int i = 0; i < table.size; ++i)
            table.data[i] = curve.membership(0, float(i) * step);
    };
    sample(m_satTable, m_satStep, satCount, sat);
    sample(m_lumTable, m_lumStep, lumCount, lum);
    m_tablesBuilt = true;
}

void LCHzone::releaseTables()
{
    m_hueTable.release();
    m_satTable.Init(2, 0.0f);
    m_lumTable.Init(2, 0.0f);
    m_tablesBuilt = false;
}

// Interpolates linearly between neighbouring entries: step 0.5 and value 0.6 give x = 1.2, hence
// 0.8 of entry 1 plus 0.2 of entry 2.
float LCHzone::lookUp(const float *table, int count, float step, float value)
{
    // The index saturates at both ends: no extrapolation past the table.
    const float x = value / step;
    // Written as a negated comparison so that NaN also takes the first entry and never reaches the
    // integer cast.
    if (!(x > 0.0f))
        return table[0];
    // Keeps i + 1 inside the table for the interpolation below.
    if (x >= float(count - 1))
        return table[count - 1];
    const int i = int(x);
    const float f = x - float(i);
    return clampedUnit(table[i] * (1.0f - f) + table[i + 1] * f);
}

float LCHzone::hueMembership(float hueAngle) const
{
    if (m_tablesBuilt)
        return lookUp(m_hueTable.data.get(), m_hueTable.size, m_hueTable.step, hueAngle);
    return hue.hueMembership(hueAngle);
}

// As a product, one curve at 0 excludes the colour whatever the others say; 0.5 in lightness and
// 0.5 in hue with full chroma give 0.25.
float LCHzone::membership(float lightness, float chroma, float hueAngle) const
{
    if (m_tablesBuilt)
        return lookUp(m_lumTable.data, m_lumTable.size, m_lumStep, lightness)
             * lookUp(m_satTable.data, m_satTable.size, m_satStep, chroma) * hueMembership(hueAngle);
    return lum.membership(0, lightness) * sat.membership(0, chroma) * hue.hueMembership(hueAngle);
}

// Null is returned both for input it cannot handle and when no curve restricts anything, so a
// caller cannot tell these apart from the result; only an unsuitable sample layout is logged.
std::shared_ptr<BFImageBuffer> LCHzone::computeMask(const BFImageBuffer &image, const IntRect &area) const
{
    if (!area.EnclosedBy(image.area) || area.IsEmpty())
        return nullptr;
    if (!hue.isRestricting() && !sat.isRestricting() && !lum.isRestricting())
        return nullptr;
    if (image.bytesPerSample != 4 || image.organization.colorChannels < 3 || image.IsPlanar()) {
        qCWarning(zoneLog) << "colour-range mask: needs interleaved float RGB, got" << image.bytesPerSample
                           << "bytes per sample and" << image.organization.colorChannels << "colour channels";
        return nullptr;
    }
    // The image's model and colour space, one channel and no alpha.
    PixelOrganization organization(PixelOrganization(image.organization, false), 1, image.organization.colorModel);
    auto mask = std::make_shared<BFImageBuffer>(organization, area, image.bytesPerSample);
    const int width = area.Width();
    const int step = int(image.pixelStep);
    // One row, reused for every line. It is spaced like the image's pixels because the conversion
    // is given the same step for input and output.
    std::vector<float> row(size_t(step) * size_t(width));
    const ColorSpaceConversion &conversion = ColorSpaceConversion::instance();
    const int first = image.organization.ColorStart();
    for (int y = area.top; y < area.bottom; ++y) {
        const float *in = static_cast<const float *>(image(Vector2<int>(area.left, y), first));
        conversion.ProPhotoToLCHRun(in, row.data(), width, step, step);
        float *out = static_cast<float *>((*mask)(Vector2<int>(area.left, y), 0));
        // The mask advances by its own pixel step, which may differ from the image's step used for
        // the converted row.
        for (int x = 0; x < width; ++x, out += mask->pixelStep) {
            const float *lch = row.data() + size_t(x) * size_t(step);
            *out = membership(lch[0], lch[1], lch[2]);
        }
    }
    return mask;
}

// Scales the sensitivity by its range: half of the range gives radius 8 and a tolerance midway
// between low and high. Below one hundredth of the range the zone becomes inactive, though radius
// and tolerance are still set. Nothing is clamped, so a sensitivity beyond the range gives a
// radius above 13.
void LCHzone::setSensitivity(float sensitivity)
{
    const float b = sensitivity / m_sensitivityRange;
    m_active = b >= 0.01f;
    m_radius = int(10.0f * b + 3.0f);
    m_tolerance = (m_toleranceHigh - m_toleranceLow) * b + m_toleranceLow;
}

LCHzonePtr MakeLCHzone(LCHzone *zone)
{
    return LCHzonePtr(zone);
}
