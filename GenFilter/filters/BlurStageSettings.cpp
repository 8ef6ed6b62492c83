/*
 * Turns a layer's stored edit values into clamped blur settings and derives the pixel geometry of
 * the blur from them. read() has to run first: the radius and zoomFactor it computes feed
 * margin(), which in turn sizes both the input area and the grid cell.
 */
#include "BlurStageSettings.h"

#include "EditValue.h"
#include "FourCharCode.h"
#include "MediaParams.h"

#include <algorithm>
#include <cmath>

namespace {

int readClamped(MediaParams const& params, const char (&code)[5], int low, int high)
{
    return std::clamp(EditValue::readInt(params, fourCharCode(code)), low, high);
}

} // namespace

BlurStageSettings BlurStageSettings::read(MediaParams const& params, IntRect const& fullImage)
{
    BlurStageSettings s;
    s.enabled = EditValue::readBool(params, fourCharCode("BKen"));
    const int intensity = std::clamp(params.effectiveLayerIntensity(), 0, 100);
    // Integer arithmetic cuts off the fraction: intensity 50 with a control value of 75 gives 3750
    // / 100 = 37.
    s.amount = intensity * readClamped(params, "BKmb", 0, 100) / 100;
    s.shape = params.value(fourCharCode("BKas")).toString();
    s.creamy = readClamped(params, "BKcr", -100, 100);
    s.rotation = readClamped(params, "BKro", -3600, 3600);
    s.twist = readClamped(params, "BKtw", -100, 100);
    s.curvature = readClamped(params, "BKbc", -100, 100);
    s.invertSelection = EditValue::readBool(params, fourCharCode("BKse"));
    s.edgeContrast = readClamped(params, "BKco", 0, 100);
    s.smoothBlending = readClamped(params, "BKaa", 0, 100);
    s.olderKernels = EditValue::readBool(params, fourCharCode("BKqb"));
    s.zoom = readClamped(params, "BKsf", 0, 100);
    s.highlightThreshold = readClamped(params, "BKht", 0, 100);
    s.highlightBoost = readClamped(params, "BKea", 0, 100);
    s.grainStrength = readClamped(params, "BKgr", 0, 100);
    s.grainSize = readClamped(params, "BKgs", 0, 100);

    const double w = double(fullImage.Width());
    const double h = double(fullImage.Height());
    s.diagonal = fullImage.IsEmpty() ? 0.0f : float(std::sqrt(w * w + h * h));
    s.zoomFactor = 1.0f + 0.04f * float(s.zoom);
    // Full amount is 5% of the diagonal: 5000 pixels give 250 at zoom 0, and about 112 at zoom
    // 100, where zoomFactor is 5.
    s.radius = float(std::max(0, s.amount)) * 0.01f * s.diagonal * 0.05f / std::sqrt(s.zoomFactor);
    s.twistAngle = float(s.twist) * 0.01f * 1.5707964f;
    return s;
}

int BlurStageSettings::margin() const
{
    const float sx = zoomFactor >= 1.0f ? zoomFactor : 1.0f;
    const float sy = zoomFactor >= 1.0f ? 1.0f : 1.0f / zoomFactor;
    const float scale = (float(std::max(0, creamy)) * 0.01f + 1.0f) * radius;
    const int kx = int(std::floor(scale * sx + 0.5f));
    const int ky = int(std::floor(scale * sy + 0.5f));
    return std::max(kx, ky);
}

IntRect BlurStageSettings::inputAreaFor(IntRect const& area) const
{
    IntRect r = area.Expanded(margin());
    // The outer % 16 leaves exact multiples alone: width 100 grows by 12 to 112, width 112 by 0.
    r.right += (16 - r.Width() % 16) % 16;
    r.bottom += (16 - r.Height() % 16) % 16;
    return r;
}

int BlurStageSettings::cellSide() const
{
    // Twice the margin, rounded up to a multiple of 256: margin 130 gives 512, margin 0 is lifted
    // to 256, margin 600 is cut from 1280 to 1024.
    const int wanted = ((2 * margin() + 255) / 256) * 256;
    return std::clamp(wanted, 256, 1024);
}
