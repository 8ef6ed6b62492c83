#pragma once

namespace amplon {

// The part of the crop rectangle under a point.
enum class CropHandle
{
    None = 0,
    Inside = 2,
    TopLeft = 3,
    TopRight = 4,
    BottomLeft = 5,
    BottomRight = 6,
    Left = 7,
    Top = 8,
    Right = 9,
    Bottom = 10,
};

} // namespace amplon
