#pragma once

#include "IntRect.h"

namespace amplon {

// What the input area of a strip depends on, as plain values (the pipeline
// reads them from the run's parameters and computes the crop).
struct InputAreaSettings
{
    IntRect outputImage;          // the whole enlarged image
    IntRect crop;                 // the part of the input that is enlarged
    int sharpeningMethod = 0;     // 0 none, 1 screen, 2..4 inkjet matte, luster, glossy, 5 custom
    float customRadius = 0.0f;    // radius of the custom method
    float resolution = 240.0f;    // output resolution, pixels per inch
    int jpegRepairAmount = 0;     // 0 .. 100
    int textureAmount = 0;        // 0 .. 100
};

// The input rectangle that the resize of outputArea needs: outputArea grown by
// the neighbourhood and sharpening margins, mapped back through the crop and
// scale about the centres (ceil on every edge), grown by 2 and by the extra
// margin of JPEG repair, texture or enlargement. Not clipped to the input.
IntRect ResizeInputArea(IntRect const& outputArea, InputAreaSettings const& settings);

// The output sharpening radius of a method at a resolution.
float OutputSharpeningRadius(int method, float resolution, float customRadius);

} // namespace amplon
