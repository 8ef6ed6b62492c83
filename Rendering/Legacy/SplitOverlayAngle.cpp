#include "SplitOverlayAngle.h"

#include <cmath>

namespace {

bool isWide(const IntRect& r)
{
    return r.Width() > r.Height();
}

bool isTall(const IntRect& r)
{
    return r.Height() > r.Width();
}

} // namespace

void splitOverlayAngle(int fitMode, const IntRect& source, const IntRect& target, float angle, float& residual,
                       int& orientation, bool quarterTurnFlag)
{
    if (!std::isfinite(angle))
        angle = 0.0f;
    // The flag picks only the way of the turn to the target's shape; the
    // angle's own quarter turns always turn with the rest of the angle.
    if (fitMode == 0 && ((isWide(source) && isTall(target)) || (isTall(source) && isWide(target))))
        angle += quarterTurnFlag ? 90.0f : -90.0f;
    angle = std::fmod(angle, 360.0f);
    if (angle < 0.0f)
        angle += 360.0f;
    if (angle <= 45.0f) {
        residual = angle;
        orientation = 1;
    } else if (angle <= 135.0f) {
        residual = angle - 90.0f;
        orientation = 6;
    } else if (angle <= 225.0f) {
        residual = angle - 180.0f;
        orientation = 3;
    } else if (angle <= 315.0f) {
        residual = angle - 270.0f;
        orientation = 8;
    } else {
        residual = angle - 360.0f;
        orientation = 1;
    }
}
