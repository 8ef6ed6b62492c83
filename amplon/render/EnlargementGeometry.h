#pragma once

#include "IntRect.h"
#include "FilterParameters.h"
#include "Vector2.h"

namespace amplon {

// The enlargement's size rules, shared by the filter, the dialog and the
// resize steps.

// (new width / max(old width, 1), new height / max(old height, 1)).
Vector2<double> ScaleFactors(Vector2<int> const& oldSize, Vector2<int> const& newSize);
// m: the larger factor; true when it is above 1.
bool IsEnlargement(Vector2<double> const& factors, double& m);
// m: the smaller factor; true when it is below 1 and the larger is not above 1.
bool IsReduction(Vector2<double> const& factors, double& m);
// Methods 0 .. 4: 0.85, 0.85, 3.25, 2.25, 1.75; any other: 1.0.
float OutputSharpeningRadiusForMethod(int method);

// The output size of a source size: "Width" and "Height" (the source's where
// 0 or below); in modes 1 and 2 with the crop method, grown by the crop box
// and brought back to the source's proportions. Sizes beyond the int range
// are held at 1e9 (the render refuses them).
Vector2<int> EnlargementOutputSize(int mode, FilterParameters const& parameters, Vector2<int> const& sourceSize);

// The part of source that is enlarged: the crop box (or, for a scripted run,
// the box of the target's proportions about the focus point) in modes other
// than 1 and 2 with the crop method, else the whole source. Never empty.
IntRect CroppedSourceArea(FilterParameters const& parameters, IntRect const& source, int mode, Vector2<double> const& focus);

} // namespace amplon
