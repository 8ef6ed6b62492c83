#pragma once

// Type ids of the render operations; 2 is not used.
namespace RenderOpType
{
enum Id : int
{
    None = 0,
    Value = 1,
    ColorCorrection = 3,
    LUTWithIntensity = 4
};
}
