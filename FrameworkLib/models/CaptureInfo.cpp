/*
 * Fills a CaptureInfo from an image's metadata and derives the APEX values from it.
 * readFromMediaItem() copies the fields, turns the exposure text into seconds and runs
 * computeApex() last, because that needs exposure time, f-number and ISO in place. Unknown values
 * are kept as markers in the fields, which the optional-returning getters turn into empty results.
 */
#include "CaptureInfo.h"

#include "ImageMediaItem.h"
#include "ImageMediaItemMetadata.h"

#include <cmath>

namespace {

double log2Of(double v)
{
    // 0.30103 is log10(2) rounded, so results are very close but not exact.
    return std::log10(v) / 0.30103;
}

}  // namespace

std::optional<float> CaptureInfo::parseExposureTime(QString const& text)
{
    QString const t = text.trimmed();
    bool ok = false;
    if (t.contains(QLatin1Char('/')))
    {
        QString const numerator = t.section(QLatin1Char('/'), 0, 0).trimmed();
        // Takes everything after the first slash, so "1/2/3" leaves "2/3", which is no number and
        // is refused below.
        QString denominator = t.section(QLatin1Char('/'), 1).trimmed();
        if (denominator.endsWith(QLatin1Char('s')))
            denominator.chop(1);
        double const n = numerator.toDouble(&ok);
        if (!ok)
            return std::nullopt;
        double const d = denominator.trimmed().toDouble(&ok);
        float const seconds = float(n / d);
        // Written as !(x > 0) so that NaN fails too. The last test catches a quotient so small
        // that it becomes 0 as a float.
        if (!ok || !(d > 0.0) || !(n > 0.0) || !std::isfinite(seconds) || !(seconds > 0.0f))
            return std::nullopt;
        return seconds;
    }
    // Whole seconds ("2 s") and plain numbers ("0.5").
    QString plain = t;
    if (plain.endsWith(QLatin1Char('s')))
        plain.chop(1);
    float const v = float(plain.trimmed().toDouble(&ok));
    if (!ok || !(v > 0.0f) || !std::isfinite(v))
        return std::nullopt;
    return v;
}

void CaptureInfo::readFromMediaItem(ImageMediaItem const& item)
{
    ImageMediaItemMetadata const& m = item.metadata();
    cameraMake = m.cameraMake;
    cameraModel = m.cameraModel;
    lensName = m.lensName;
    focalLength = m.focalLength;
    subjectDistance = m.focusDistance;
    fNumber = m.fNumber;
    cameraBrightnessValue = m.hasBrightness ? m.brightness : kUnknownBrightness;
    iso = float(m.iso);
    flash = m.flash;
    // A text that cannot be read leaves exposureTime alone; in a fresh struct that is -1, and
    // computeApex() then returns false.
    if (std::optional<float> const time = parseExposureTime(m.exposureTime))
        exposureTime = *time;
    computeApex();
}

bool CaptureInfo::computeApex()
{
    if (!hasExposure())
        return false;
    // For f/8, 1/64 s and ISO 100: Av is about 6, Tv about 6, Sv is log2(32), about 5, and so Bv
    // is about 7.
    Av = float(2.0 * log2Of(fNumber));
    Tv = float(-log2Of(exposureTime));
    Sv = float(log2Of(iso / 3.125));
    Bv = Tv + Av - Sv;
    return true;
}

std::optional<float> CaptureInfo::brightnessValue() const
{
    // An exact comparison works here because the marker is only ever assigned, never calculated.
    if (cameraBrightnessValue == kUnknownBrightness)
        return std::nullopt;
    return cameraBrightnessValue;
}

std::optional<float> CaptureInfo::isoValue() const
{
    // Depends on the whole exposure: a known ISO is still withheld when the exposure time or
    // f-number is missing.
    if (!hasExposure())
        return std::nullopt;
    return iso;
}
