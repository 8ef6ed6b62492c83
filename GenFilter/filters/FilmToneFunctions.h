#pragma once

#include "ToneCurveData.h"

#include <QString>

#include <array>

class BFImageBuffer;
class MediaParams;
class PixelOrganization;
class ProgressUpdateSink;
class RenderParameters;
struct IntRect;

// The grain, toning and tone-table functions that the black-and-white and
// colour-film passes and the split-toning preview share. Everything works on
// float samples whose nominal range is 0 to 1 and keeps no state between
// calls. Slider values are read within the ranges the controls offer (a value
// outside is taken at the nearest end, one that is not a number as 0), so a
// damaged edit still renders.

// "BWpu" / 3.
float pushProcessingStep(MediaParams const& params);
// "CGst" x 0.01.
float grainStrength(MediaParams const& params);
// strength x clamp(amount x 0.01 + 0.2 push, 0, 1) for "CGsh", "CGmi", "CGhi".
float grainShadowAmount(MediaParams const& params);
float grainMidtoneAmount(MediaParams const& params);
float grainHighlightAmount(MediaParams const& params);
// clamp("CGgo" x 0.01 + 0.3 push, 0, 1).
float grainRoughness(MediaParams const& params);
// The grain period in rendered pixels (at least 1), from the film format and
// the image's short side (automatic size) or the absolute size, grown by push
// processing. sizeFactor (at most 1) receives how much the grain amounts
// shrink when the period would fall below one pixel. renderScale is
// full-resolution pixels per rendered pixel; 0 or less counts as 1.
float grainSize(MediaParams const& params, float& sizeFactor, RenderParameters const& parameters,
                double renderScale);
// The same for an explicit whole-image rectangle.
float grainSizeForImage(MediaParams const& params, float& sizeFactor, IntRect const& image, double renderScale);

// The tone bands of the grain: shadows rise from -0.5 to 0 and fall from 0 to
// midtone, midtones fall from midtone to highlight, highlights fall from 1 to
// 1.5; the weighted sum of the three bands at value v. A ramp of no width
// (midtone at 0, or midtone and highlight equal) acts as a step.
struct GrainBands
{
    float shadow = 0.0f;
    float midtone = 0.0f;
    float highlight = 0.0f;
    float midtoneThreshold = 0.5f;
    float highlightThreshold = 1.0f;

    // The amounts of the edit times sizeFactor, and "GrMi" and "GrHi".
    static GrainBands fromParams(MediaParams const& params, float sizeFactor);
    bool isZero() const { return shadow == 0.0f && midtone == 0.0f && highlight == 0.0f; }
    float weight(float v) const;
};

// The grain's noise shaping: n becomes sign(n) x curve(|n|), the curve
// through (0, 0), (0.5, 0.6 roughness + 0.2) and (1, 1).
float shapeGrainNoise(float n, float roughness);
// The brightness gain of the grain: 0.3 / (2 (0.3 roughness + 0.35)).
float grainGain(float roughness);

// Adds luminance-banded grain to the first colour channel of a gray float
// tile in place, clamped to 0..1; the tile is untouched when all three band
// amounts are 0. The noise is seeded from "RndS" + seed.
void applyMonochromeGrain(RenderParameters& parameters, int seed, BFImageBuffer& tile);

// The three colour components (0..1) of an ink text ("RGB: r g b") in the
// colour model of organization; unparsable texts give the default grey.
std::array<float, 3> inkComponents(QString const& text, PixelOrganization const& organization);

// Tones every gray pixel of the common area of the two buffers into colour
// with two inks of the given strengths (0..1) centred on the given gray
// positions (0..1); alpha is carried into a colour buffer that has it.
void splitToneGray(BFImageBuffer const& gray, BFImageBuffer& color, QString const& ink1, QString const& ink2,
                   float strength1, float strength2, float position1, float position2);

// The split-toning control's strip: count toned samples of a gray ramp from
// black to white, three bytes each, into out. Arguments are percentages. A
// strip needs two samples; with fewer nothing is written.
void renderSplitToningStrip(int position1, int position2, int strength1, int strength2, QString const& ink1,
                            QString const& ink2, int count, unsigned char* out);

// The tone curve of the edit: "CErg", "CEre", "CEgr" and "CEbl" as channels
// 0 to 3.
ToneCurveData toneCurveFromParams(MediaParams const& params);
// The same curve with push processing added to the contrast of its
// composite channel, clamped to -1..1: the curve the tone tables sample.
ToneCurveData pushedToneCurve(MediaParams const& params);
// Replaces the first colour channel of every table pixel by the pushed
// master curve's value at it; false, the table untouched, when the curve
// is the identity.
bool fillToneTable(RenderParameters& parameters, ProgressUpdateSink* sink, BFImageBuffer& table);

// Maps the first colour channel of every pixel of the tile through the table
// (its first row, first channel, sampled at even steps over 0..1), linearly
// between entries; values outside 0..1 take the end entries. A table of
// fewer than two samples leaves the tile alone.
void applyToneTable(BFImageBuffer const& table, BFImageBuffer& tile, ProgressUpdateSink& sink);
