#pragma once

#include <QSize>

#include <functional>

class MediaParams;

// The geometry transforms that carry an edit's parameters over to a new
// orientation. Each belongs to the code that owns the parameter (spot
// fixes, brush strokes, textures, regions, layer overlays, crop), which
// registers it here at start-up; the framework only decides when and in
// which order they run. Filled once before use, then only read.
//
// Every transform takes the edit (its current layer set by the caller) and
// the flags in the order rotated right, rotated left, mirrored
// horizontally, mirrored vertically; the spot-fix and crop transforms take
// a size as well. A transform that is not registered is not run.
class OrientationTransforms
{
public:
    using Transform = std::function<void(MediaParams& edit, bool rotatedRight, bool rotatedLeft,
                                         bool mirroredHorizontally, bool mirroredVertically)>;
    using SizedTransform = std::function<void(MediaParams& edit, bool rotatedRight, bool rotatedLeft,
                                              bool mirroredHorizontally, bool mirroredVertically,
                                              const QSize& size)>;

    static OrientationTransforms& instance();

    SizedTransform spotFixes;     // "SptF", with the spot size
    Transform strokes;            // "BRst" of the current layer
    Transform textures;           // "TLcp" of the current layer
    Transform regions;            // "BKre"
    Transform layerRegions;       // "TLLy", "TBLy", "TDLy" of the current layer
    SizedTransform cropRotate;    // "CrRt", with the image size
};
