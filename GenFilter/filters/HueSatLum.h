#pragma once

#include <memory>

class AbortTester;
class BFImageBuffer;
class MediaParams;
class ProgressUpdateSink;

// The colour mixer of the colour panel (colour mode "e4cf" only): first the
// colour edit list "CHel", then per pixel the saturation of four lightness
// bands ("CFsb" master, "CSsh", "CSmi", "CShi") and the hue shift,
// saturation and luminance of eight colour bands (red, orange, yellow, green,
// cyan, blue, purple, magenta). The band settings become two small tables
// per call, so a pixel costs two table reads and a hexcone conversion each
// way.

// Whether the mixer would change anything: "CFen" on, colour mode, and a
// band value not 0 or an active colour edit.
bool HueSatLumNeeded(MediaParams const& params);

// The mixer over the intersection of both areas, from input into output
// (which may be the same buffer). Float pixels, red, green and blue first;
// each buffer is addressed with its own strides, and alpha goes across when
// both have it. Outside colour mode nothing is written. Throws
// std::invalid_argument for other layouts and the abort tester's exception
// between rows.
void ApplyHueSatLum(BFImageBuffer const& input, BFImageBuffer& output, MediaParams const& params,
                    std::shared_ptr<ProgressUpdateSink> const& progress, AbortTester& abortTester);
