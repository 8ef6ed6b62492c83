/*
 * Looks up turns and mirrorings in tables indexed by the orientation, where entry 0 repeats entry
 * 1, and recognizes mirrorings by comparing unordered pairs.
 */
#include "OrientationRules.h"

namespace {

bool isPair(int a, int b, int x, int y)
{
    return (a == x && b == y) || (a == y && b == x);
}

} // namespace

int orientationTurnedLeft(int orientation)
{
    // Four turns lead back to the start: 1, 8, 3, 6, 1. The table in orientationTurnedRight is the
    // inverse, so a change to one needs the matching change in the other.
    static const int turned[9] = {8, 8, 5, 6, 7, 4, 1, 2, 3};
    return orientation >= 0 && orientation <= 8 ? turned[orientation] : 0;
}

int orientationTurnedRight(int orientation)
{
    static const int turned[9] = {6, 6, 7, 8, 5, 2, 3, 4, 1};
    return orientation >= 0 && orientation <= 8 ? turned[orientation] : 0;
}

int orientationMirroredLeftRight(int orientation)
{
    // Mirroring twice restores the value: 5 gives 6, and 6 gives 5.
    static const int mirrored[9] = {2, 2, 1, 4, 3, 6, 5, 8, 7};
    return orientation >= 0 && orientation <= 8 ? mirrored[orientation] : 0;
}

int orientationMirroredTopBottom(int orientation)
{
    static const int mirrored[9] = {4, 4, 3, 2, 1, 8, 7, 6, 5};
    return orientation >= 0 && orientation <= 8 ? mirrored[orientation] : 0;
}

void orientationMirrorFlags(int oldOrientation, int newOrientation, bool& horizontal, bool& vertical)
{
    const int a = oldOrientation;
    const int b = newOrientation;
    // No pair is in both lists, so at most one flag is set; equal values and plain turns set
    // neither.
    horizontal = isPair(a, b, 1, 2) || isPair(a, b, 3, 4) || isPair(a, b, 5, 6) || isPair(a, b, 7, 8);
    vertical = isPair(a, b, 1, 4) || isPair(a, b, 2, 3) || isPair(a, b, 5, 8) || isPair(a, b, 6, 7);
}
