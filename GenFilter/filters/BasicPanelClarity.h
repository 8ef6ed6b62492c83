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
