#pragma once

class BokehKernelSettings;
class KernelShapeDescriptorUsingEllipse;
class KernelShapeDescriptorUsingPolygon;
class KernelShapeDescriptorUsingQuadraticBezierCurve;
template <typename T>
class SingleChannelImage;

// Kernel images of the bokeh blur for transforms: the kernel of one focus
// value, normalised to sum 1, in the wrap-around layout of a circular
// convolution with its centre at the first sample. With y up, row r holds
// the offset dy = -r and row height - r holds dy = +r; column c holds dx = c
// and column width - c holds dx = -c. Samples outside the support are 0; a
// kernel whose values
// sum to 1e-7 or less becomes the identity (1 at the first sample).
//
// The support is clipped to what the image holds without its two halves
// meeting: at most (width - 1) / 2 columns and (height - 1) / 2 rows on
// either side of the centre.

// Draws the kernel of focus value v (radius (1 - v) x settings.radius) with
// the settings' shape, configured for it. True when that radius is at least
// half a pixel. A shape of an unknown kind draws nothing.
bool RenderBokehKernel(BokehKernelSettings& settings, SingleChannelImage<float>& image, float v,
                       float stretchAmount, float stretchAngle);
void RasterizeEllipseKernel(KernelShapeDescriptorUsingEllipse const& shape, SingleChannelImage<float>& image,
                            float radius, float stretchAmount, float stretchAngle, float aspect, float softness);
void RasterizeCurveKernel(KernelShapeDescriptorUsingQuadraticBezierCurve const& shape,
                          SingleChannelImage<float>& image, float radius, float stretchAmount, float stretchAngle,
                          float aspect, float softness);
void RasterizePolygonKernel(KernelShapeDescriptorUsingPolygon const& shape, SingleChannelImage<float>& image,
                            float radius, float stretchAmount, float stretchAngle, float aspect, float softness);

// The aspect of a stretch percentage: 0 gives 1, 100 gives 5.
float AspectFromStretch(float percent);
// The stretch-direction sectors of the settings' aspect: 0 without stretch,
// else at least 5.
int StretchSectorCount(BokehKernelSettings const& settings);
// The half-extents of the support of a kernel before rotation.
void KernelHalfExtents(float radius, float softness, float stretchAmount, float aspect, int& hx, int& hy);
