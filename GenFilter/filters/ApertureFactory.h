#pragma once

class BokehKernelSettings;
class QString;

// Fills kernel with the aperture named by shapeName ("BKas") and the bokeh
// settings: "Internal&Circle" and unknown names a disc (or, with the older
// kernels, ten curved blades of curvature 1), "Internal&Heart" the heart,
// "Internal&3 Blades" to "Internal&11 Blades" that many blades of curvature
// curvaturePercent / 100, straight-sided when at most 0.1 and the older
// kernels are not asked for, else curved. The rotation (degrees) is held to
// 0..2 pi, creamy (percent) sets the edge softness when positive and the
// hollow centre when negative, and zoomPercent the stretch aspect.
void makeBokehKernel(QString const& shapeName, float curvaturePercent, float rotationDegrees, float creamyPercent,
                     float zoomPercent, bool useBokeh1Kernels, float radius, BokehKernelSettings& kernel);
