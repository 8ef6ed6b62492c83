#pragma once

#include <algorithm>

#include "EnlargementGeometry.h"
#include "ParameterKeys.h"
#include "ParameterReaders.h"
#include "RenderContext.h"
#include "ResizeInputArea.h"
#include "WholeImageAnalysisResult.h"

namespace amplon {

// The largest custom output-sharpening radius a parameter map may ask for:
// the margins grow with it, so a wild value must not overflow them.
constexpr float kLargestSharpeningRadius = 100.0f;

// The kernels' input-area settings from a render's parameters.
inline InputAreaSettings ResizeInputAreaSettings(FilterParameters const& parameters, IntRect const& outputArea,
                                                 IntRect const& crop)
{
    InputAreaSettings s;
    s.outputImage = outputArea;
    s.crop = crop;
    s.sharpeningMethod = parameterAsInt(parameters, keys::OutputSharpeningMethod);
    s.customRadius = std::clamp(parameterAsFloat(parameters, keys::OutputSharpeningRadius), 0.0f,
                                kLargestSharpeningRadius);
    s.resolution = parameterAsFloat(parameters, keys::ResizedResolution);
    s.jpegRepairAmount = parameterAsAmount(parameters, keys::JpegRepairAmount);
    s.textureAmount = parameterAsAmount(parameters, keys::TextureAmount);
    return s;
}

// The focus point the resize uses: the analysis's once valid, else the centre.
inline Vector2<double> ResizeFocus(WholeImageAnalysisResult const& analysis)
{
    return analysis.valid ? analysis.focusPoint : Vector2<double>(0.5, 0.5);
}

// The source rectangle the resize of one output area needs (not clipped to
// the source).
template <typename T>
IntRect ResizeRequiredInputArea(IntRect const& area, RenderContext<T> const& context,
                                WholeImageAnalysisResult const& analysis)
{
    FilterParameters const& parameters = *context.parameters;
    IntRect const crop = CroppedSourceArea(parameters, context.scaledSourceArea, context.mode, ResizeFocus(analysis));
    return ResizeInputArea(area, ResizeInputAreaSettings(parameters, context.outputArea, crop));
}

} // namespace amplon
