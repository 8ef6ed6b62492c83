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

// A stored point (u, v) in the upright picture: the quarter turns undo each
// other, every other orientation undoes itself.
std::pair<double, double> toUprightPoint(double u, double v, int orientation)
{
    return toStored(u, v, orientation == 6 ? 8 : orientation == 8 ? 6 : orientation);
}

// The quarter turns go through the crop value's own conversion, which turns
// a straightened box by its corners in the picture's frame; without a known
// frame, and for the other codes, both corners are mapped as points, which
// is exact for a box that is not straightened.
bool turnsByQuarter(int orientation, QSize uprightSize)
{
    return (orientation == 6 || orientation == 8) && CropRotateValue::isUsableFrame(uprightSize);
}

bool mirrors(int orientation)
{
    return orientation == 2 || orientation == 4 || orientation == 5 || orientation == 7;
}

} // namespace

namespace {

// The box of one frame in the other: both corners mapped, the edges sorted
// again, and the angle turned round for a mirrored picture.
template <typename To, typename From, typename Map>
To mappedBox(const From& box, int orientation, Map map)
{
    const auto a = map(box.left, box.top, orientation);
    const auto b = map(box.right, box.bottom, orientation);
    To out;
    out.left = std::min(a.first, b.first);
    out.right = std::max(a.first, b.first);
    out.top = std::min(a.second, b.second);
    out.bottom = std::max(a.second, b.second);
    out.angle = mirrors(orientation) ? -box.angle : box.angle;
    return out;
}

} // namespace

SidecarCrop SidecarCrop::fromUpright(const CropRotateValue& crop, int orientation, QSize uprightSize)
{
    if (!turnsByQuarter(orientation, uprightSize))
        return mappedBox<SidecarCrop>(crop, orientation, toStored);
    const CropRotateValue stored = CropRotateValue::toStoredOrientation(crop, orientation, uprightSize);
    SidecarCrop out;
    out.left = stored.left;
    out.top = stored.top;
    out.right = stored.right;
    out.bottom = stored.bottom;
    out.angle = stored.angle;
    return out;
}

CropRotateValue SidecarCrop::toUpright(const SidecarCrop& stored, int orientation, QSize uprightSize)
{
    if (!turnsByQuarter(orientation, uprightSize)) {
        CropRotateValue crop = mappedBox<CropRotateValue>(stored, orientation, toUprightPoint);
        crop.isSet = true;
        return crop;
    }
    CropRotateValue crop;
    crop.left = stored.left;
    crop.top = stored.top;
    crop.right = stored.right;
    crop.bottom = stored.bottom;
    crop.angle = stored.angle;
    crop.isSet = true;
    return CropRotateValue::toDisplayOrientation(crop, orientation, uprightSize);
}

bool SidecarCrop::isModified(const CropRotateValue& crop)
{
    return crop.angle != 0.0 || crop.left != 0.0 || crop.top != 0.0 || crop.right != 1.0 || crop.bottom != 1.0;
}
