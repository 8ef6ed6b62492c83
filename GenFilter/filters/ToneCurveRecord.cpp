/*
 * Converts tone-curve channels between their arrays in the record and their one-line text, and
 * brings points and counts into range. parseChannel reads into a temporary channel, copies the
 * usable values over and ends in normaliseChannel, which normalise also runs on all four channels.
 */
#include "ToneCurveRecord.h"

#include "ToneCurveChannel.h"

#include <algorithm>
#include <cmath>

namespace {

const char* const kPrefixes[] = {"RGBCurve:", "RedCurve:", "GreenCurve:", "BlueCurve:"};

float clamp01(double v)
{
    // With this argument order a NaN fails the comparison inside std::max and comes out as 0.
    return float(std::min(1.0, std::max(0.0, v)));
}

float sliderFraction(double v)
{
    // Without this test an infinite slider would become a full 1 or -1 instead of neutral.
    if (!std::isfinite(v))
        return 0.0f;
    return float(std::min(1.0, std::max(-1.0, v)));
}

QString number(float v)
{
    // %g with six significant digits; QString::number(v, 'g', 6) matches it
    // and never uses the locale's separator.
    return QString::number(double(v), 'g', 6);
}

}  // namespace

QString ToneCurveRecord::prefix(int channel)
{
    if (channel < 0 || channel > 3)
        return QString();
    return QLatin1String(kPrefixes[channel]);
}

QString ToneCurveRecord::channelText(int channel) const
{
    if (channel < 0 || channel > 3)
        return QString();
    // The record may not be normalised yet, so the count is limited here before it indexes points.
    // An identity channel 0 with neutral sliders gives "RGBCurve: 2 0 0 0 0 0 0 1 1".
    int const n = std::max(0, std::min(int(count[channel]), kMaxPoints));
    QString text = QStringLiteral("%1 %2 %3 %4 %5 %6")
                       .arg(prefix(channel))
                       .arg(n)
                       .arg(number(midtones[channel]), number(contrast[channel]), number(shadows[channel]),
                            number(highlights[channel]));
    for (int i = 0; i < n; ++i)
        text += QStringLiteral(" %1 %2").arg(number(points[channel][i].x), number(points[channel][i].y));
    return text;
}

void ToneCurveRecord::parseChannel(int channel, const QString& text)
{
    ToneCurveChannel read;
    if (!readToneCurveChannel(read, channel, text))
        return;
    int32_t n = 0;
    for (QPointF const& p : read.points)
    {
        // Texts come from sidecars, presets and curve files: a point that is
        // not a pair of finite numbers is dropped rather than trusted.
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            continue;
        // n advances only for kept points, so the rest close up: three points with a NaN in the
        // second give a count of 2.
        points[channel][n++] = {clamp01(p.x()), clamp01(p.y())};
    }
    // Clears what a longer earlier curve left behind the new points.
    for (int i = n; i < kMaxPoints; ++i)
        points[channel][i] = {};
    count[channel] = n;
    midtones[channel] = sliderFraction(read.midtones);
    contrast[channel] = sliderFraction(read.contrast);
    shadows[channel] = sliderFraction(read.shadows);
    highlights[channel] = sliderFraction(read.highlights);
    normaliseChannel(points[channel], count[channel]);
}

void ToneCurveRecord::normalise()
{
    // Sliders and the points beyond the count are not touched.
    for (int c = 0; c < 4; ++c)
        normaliseChannel(points[c], count[c]);
}

void ToneCurveRecord::normaliseChannel(ToneCurvePoint* channelPoints, int32_t& channelCount)
{
    // Limited before the loop so that it stays inside the array: 40 becomes 25, and -3 becomes 0
    // and then the identity.
    channelCount = std::max(0, std::min(int(channelCount), kMaxPoints));
    for (int i = 0; i < channelCount; ++i)
    {
        ToneCurvePoint& p = channelPoints[i];
        p.x = std::isfinite(p.x) ? clamp01(p.x) : 0.0f;
        p.y = std::isfinite(p.y) ? clamp01(p.y) : 0.0f;
    }
    // A single point is overwritten as well, since one point does not define a curve.
    if (channelCount < 2)
    {
        channelCount = 2;
        channelPoints[0] = {0.0f, 0.0f};
        channelPoints[1] = {1.0f, 1.0f};
    }
}
