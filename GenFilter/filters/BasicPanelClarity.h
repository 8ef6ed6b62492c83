#pragma once

struct IntRect;
class MediaParams;
class RenderParameters;

// Clarity ("CFcl") as every clarity user reads it: the amount, whether the
// basic panel runs its clarity pass, and how far the filter reaches.

// The effective amount, -100..100 for slider values in that range. Raw base
// layers of engines below 4 (legacyRaw) act as if the slider's 0 were 5, with
// the ends kept at -100 and 100. Values above 100 are not clamped; values
// below -100 give -100.
float EffectiveClarity(MediaParams const& params, bool legacyRaw);

// False when "BScn" is off; otherwise whether the effective amount is non-zero,
// legacyRaw being whether the run's source image is camera-native data.
bool IsClarityActive(RenderParameters const& parameters);

// The filter's reach in pixels, in [2, 100]: "CCf1" at clarity 0 to "CCf2" at
// clarity +-100 for a 7000-pixel long side, scaled by the image's long side
// and the render scale (taken as at least 1).
float ClarityRadius(MediaParams const& params, bool legacyRaw, IntRect const& fullImage, float scale);

// How far a square's filter window reaches beyond the square: the reach
// rounded to whole pixels.
int ClarityMargin(MediaParams const& params, bool legacyRaw, IntRect const& fullImage, float scale);

// The number of squares of about 256 pixels the basic panel's clarity divides
// an area into (IntRect::DivideIntoSquares lays them out). The filter smooths
// recursively over each square's window, so its result depends on where the
// squares lie; laying them out by the area alone keeps it independent of the
// run's strip count and of the device the clarity runs on.
int ClaritySquareCount(IntRect const& area);
