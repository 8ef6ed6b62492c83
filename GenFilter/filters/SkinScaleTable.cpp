/*
 * Looks up a colour in a fixed list of lightness, hue and chroma boxes and returns the scale
 * attached to the first box that contains it. The boxes name a scale by kind, and PreserveSkin
 * translates the kind into the object's current field, so the fields can be tuned without touching
 * the list.
 */
#include "SkinScaleTable.h"

#include <limits>

namespace
{

enum class Scale
{
    Core,
    Close,
    Transition
};

// As highL, or negated as lowL, it leaves that side of the lightness range open.
constexpr float kNone = std::numeric_limits<float>::infinity();

// Lightness from lowL (inclusive when lowInclusive) to below highL; hue and
// chroma strictly inside their bounds.
struct SkinZone
{
    Scale scale;
    float lowL;
    bool lowInclusive;
    float highL;
    float lowH;
    float highH;
    float lowCh;
    float highCh;

    bool Contains(float L, float h, float ch) const
    {
        // With an inclusive low bound, neighbouring boxes share a limit without overlapping: L =
        // 85 fails a box ending at 85 and enters one starting there. A NaN fails the comparisons,
        // so it lies in no zone.
        bool const aboveLow = lowInclusive ? L >= lowL : L > lowL;
        return aboveLow && L < highL && h > lowH && h < highH && ch > lowCh && ch < highCh;
    }
};

// Tested in order; the first match wins.
constexpr SkinZone kZones[] = {
    {Scale::Transition, 92.0f, true, kNone, -0.1f, 1.65f, 7.0f, 18.0f},
    {Scale::Transition, 85.0f, true, 92.0f, 0.0f, 1.65f, 7.0f, 43.0f},
    {Scale::Transition, 20.0f, false, 85.0f, -0.18f, 1.65f, 7.0f, 63.0f},
    {Scale::Transition, -kNone, false, 20.0f, -0.18f, 1.6f, 7.0f, 50.0f},
    {Scale::Close, 92.0f, true, kNone, 0.8f, 1.65f, 7.0f, 15.0f},
    {Scale::Close, 85.0f, true, 92.0f, 0.7f, 1.4f, 7.0f, 34.0f},
    {Scale::Close, 20.0f, false, 85.0f, -0.18f, 1.5f, 7.0f, 56.0f},
    {Scale::Close, -kNone, false, 20.0f, -0.18f, 1.0f, 7.0f, 40.0f},
    {Scale::Core, 85.0f, true, kNone, 0.73f, 1.23f, 8.0f, 22.0f},
    {Scale::Core, 70.0f, true, 85.0f, 0.4f, 1.29f, 8.0f, 50.0f},
    {Scale::Core, 52.0f, true, 70.0f, 0.3f, 1.37f, 11.0f, 47.0f},
    {Scale::Core, 35.0f, true, 52.0f, 0.3f, 1.27f, 13.0f, 44.0f},
    {Scale::Core, 20.0f, true, 35.0f, 0.3f, 1.22f, 7.0f, 40.0f},
    {Scale::Core, 10.0f, false, 20.0f, -0.2f, 1.05f, 8.0f, 28.0f},
    {Scale::Core, -kNone, false, 10.0f, -0.18f, 1.0f, 8.0f, 28.0f},
};

}  // namespace

// The hue is not wrapped: 6.2 matches nothing, although it is the same angle as about -0.083, so
// reddish hues below zero must be passed as negative. Chroma of 7 or less matches no zone either.
bool SkinScaleTable::PreserveSkin(float& scale, float L, float h, float ch) const
{
    for (SkinZone const& zone : kZones)
    {
        if (!zone.Contains(L, h, ch))
            continue;
        switch (zone.scale)
        {
        case Scale::Core:
            scale = core;
            break;
        case Scale::Close:
            scale = close;
            break;
        case Scale::Transition:
            scale = transition;
            break;
        }
        return true;
    }
    return false;
}
