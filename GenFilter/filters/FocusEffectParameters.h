#pragma once

struct IntRect;
class MediaParams;

// How the creative modes read the focus blur, focus sharpening and infrared
// halation from an edit. Sigmas are in pixels of the given rectangle (the
// image at the stage's output) and grow with its long side; slider values
// are clamped to their ranges first, since edits come from sidecars and
// presets.

// "FOen" is on and the blur opacity is above 0.
bool focusBlurActive(MediaParams const& params);
// "CFbo" / 100, in [0, 1].
float focusBlurOpacity(MediaParams const& params);
// "CFbr" (0..100) per 1000 pixels of the long side; 0 when the blur is off.
float focusBlurSigma(MediaParams const& params, IntRect const& image);
// "CFsr" (0..100) in tenths of a pixel per 7000 pixels of the long side;
// 0 when "CFsa" <= 0.
float sharpenSigma(MediaParams const& params, IntRect const& image);
// "IRhg" (1..100) half a pixel per 1000 pixels of the long side, at least 1;
// 0 when "IRho" < 1.
float halationSigma(MediaParams const& params, IntRect const& image);
