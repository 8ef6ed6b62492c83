#pragma once

class BokehKernelSettings;
class KernelShapeDescriptorUsingEllipse;
class KernelShapeDescriptorUsingPolygon;
class KernelShapeDescriptorUsingQuadraticBezierCurve;
template <typename T>
class SingleChannelImage;

// The picture of the aperture shape that the bokeh kernel control shows: the
// shape's profile centred in the image, y up, not normalised (1 inside, 0
// outside), with an edge of at least 0.025 of the radius. A shape of an
// unknown kind draws nothing.
void RenderKernelPreview(BokehKernelSettings& settings, SingleChannelImage<float>& image, float v,
                         float stretchAmount, float stretchAngle);
void PreviewEllipseKernel(KernelShapeDescriptorUsingEllipse const& shape, SingleChannelImage<float>& image);
void PreviewCurveKernel(KernelShapeDescriptorUsingQuadraticBezierCurve const& shape,
                        SingleChannelImage<float>& image);
void PreviewPolygonKernel(KernelShapeDescriptorUsingPolygon const& shape, SingleChannelImage<float>& image);
