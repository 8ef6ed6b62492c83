#pragma once

// The parts of the crop-and-transform overlay under the pointer. The values
// are fixed: cursors are keyed by them, and handle zone z has its rotation
// zone at z + 8.
enum TransformZone : int {
    ZoneNone = 0,
    ZoneInside = 1,
    ZoneTopLeft = 2,
    ZoneTop = 3,
    ZoneTopRight = 4,
    ZoneRight = 5,
    ZoneBottomRight = 6,
    ZoneBottom = 7,
    ZoneBottomLeft = 8,
    ZoneLeft = 9,
    ZoneRotateNorthWest = 10,
    ZoneRotateNorth = 11,
    ZoneRotateNorthEast = 12,
    ZoneRotateEast = 13,
    ZoneRotateSouthEast = 14,
    ZoneRotateSouth = 15,
    ZoneRotateSouthWest = 16,
    ZoneRotateWest = 17,
    ZoneLevel = 18,
    ZoneDrawCrop = 19,
    ZonePan = 20
};

inline bool isHandleZone(int zone)
{
    return zone >= ZoneTopLeft && zone <= ZoneLeft;
}

inline bool isRotationZone(int zone)
{
    return zone >= ZoneRotateNorthWest && zone <= ZoneRotateWest;
}
