#include "SidecarCrop.h"

#include "CropRotateValue.h"

#include <algorithm>
#include <utility>

namespace {

// An upright point (x, y) in the stored picture, both as fractions.
std::pair<double, double> toStored(double x, double y, int orientation)
{
    switch (orientation) {
    case 2: return {1.0 - x, y};
    case 3: return {1.0 - x, 1.0 - y};
    case 4: return {x, 1.0 - y};
    case 5: return {y, x};
    case 6: return {y, 1.0 - x};
    case 7: return {1.0 - y, 1.0 - x};
    case 8: return {1.0 - y, x};
    default: return {x, y};
    }
}

// A stored point (u, v) in the upright picture: the inverse of toStored.
std::pair<double, double> toUprightPoint(double u, double v, int orientation)
{
    switch (orientation) {
    case 2: return {1.0 - u, v};
    case 3: return {1.0 - u, 1.0 - v};
    case 4: return {u, 1.0 - v};
    case 5: return {v, u};
    case 6: return {1.0 - v, u};
    case 7: return {1.0 - v, 1.0 - u};
    case 8: return {v, 1.0 - u};
    default: return {u, v};
    }
}

bool mirrors(int orientation)
{
    return orientation == 2 || orientation == 4 || orientation == 5 || orientation == 7;
}

} // namespace

SidecarCrop SidecarCrop::fromUpright(const CropRotateValue& crop, int orientation)
{
    const auto a = toStored(crop.left, crop.top, orientation);
    const auto b = toStored(crop.right, crop.bottom, orientation);
    SidecarCrop stored;
    stored.left = std::min(a.first, b.first);
    stored.right = std::max(a.first, b.first);
    stored.top = std::min(a.second, b.second);
    stored.bottom = std::max(a.second, b.second);
    // A mirrored picture turns the other way.
    stored.angle = mirrors(orientation) ? -crop.angle : crop.angle;
    return stored;
}

CropRotateValue SidecarCrop::toUpright(const SidecarCrop& stored, int orientation)
{
    const auto a = toUprightPoint(stored.left, stored.top, orientation);
    const auto b = toUprightPoint(stored.right, stored.bottom, orientation);
    CropRotateValue crop;
    crop.left = std::min(a.first, b.first);
    crop.right = std::max(a.first, b.first);
    crop.top = std::min(a.second, b.second);
    crop.bottom = std::max(a.second, b.second);
    crop.angle = mirrors(orientation) ? -stored.angle : stored.angle;
    crop.isSet = true;
    return crop;
}

bool SidecarCrop::isModified(const CropRotateValue& crop)
{
    return crop.angle != 0.0 || crop.left != 0.0 || crop.top != 0.0 || crop.right != 1.0 || crop.bottom != 1.0;
}
