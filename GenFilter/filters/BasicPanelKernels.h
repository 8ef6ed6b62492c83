#pragma once

#include <vector>

class AbortTester;
class BFImageBuffer;
class BasicToneParameters;
struct BasicDngTables;

// The single-pass pixel kernels of the basic panel (process engines 1 and 2)
// and the split kernels of engine 3 and later, which cut the same sequence
// after dehaze so that the whole-image tone-scale step can run between them.
//
// Each works row by row over tile ∩ input: the input row (float, one or three
// colour channels) goes into three planar rows, through the kernel's steps and
// into the tile; the abort tester is asked after every row. Input alpha is
// copied into a tile with alpha unless the two share their pixels.

// The soft clip of three rows (see BasicPanelRows::softClip).
void SoftClipRows(float headroom, float* r, float* g, float* b, int count, std::vector<float> const& curve);

// Layer 0 of a camera-raw source.
void ApplyBasicPanelRaw(BFImageBuffer const* input, BasicDngTables const* dng, BasicToneParameters const* tone,
                        BFImageBuffer* tile, AbortTester* abort);
// Every other layer.
void ApplyBasicPanel(BFImageBuffer const* input, BasicDngTables const* dng, BasicToneParameters const* tone,
                     BFImageBuffer* tile, AbortTester* abort);

// Before the tone-scale step: soft clip (only while the gain curves darken the
// quarter level), gain-curve tone, (raw) the camera profile's hue/saturation
// map and the exposure ramp, dehaze.
void ApplyBeforeShadowHighlightRaw(BFImageBuffer const* input, BasicDngTables const* dng,
                                   BasicToneParameters const* tone, BFImageBuffer* tile, AbortTester* abort);
void ApplyBeforeShadowHighlight(BFImageBuffer const* input, BasicDngTables const* dng, BasicToneParameters const* tone,
                                BFImageBuffer* tile, AbortTester* abort);
// After it: (raw) the camera profile's look table, saturation and vibrance,
// the RGB tone, the baseline table.
void ApplyAfterShadowHighlightRaw(BFImageBuffer const* input, BasicDngTables const* dng,
                                  BasicToneParameters const* tone, BFImageBuffer* tile, AbortTester* abort);
void ApplyAfterShadowHighlight(BFImageBuffer const* input, BasicDngTables const* dng, BasicToneParameters const* tone,
                               BFImageBuffer* tile, AbortTester* abort);
