/*
 * Turns a shape name and slider values into a shape descriptor and passes it, with edge, size and
 * aspect values, to the kernel settings. The name picks the branch: heart first, then a parsed
 * blade count, then the disc or its ten-blade substitute. The rotation is made finite and bounded
 * before an outline is built from it.
 */
#include "ApertureFactory.h"

#include "ApertureOutlines.h"
#include "BokehKernelImage.h"
#include "BokehKernelSettings.h"
#include "KernelShapeDescriptorUsingEllipse.h"
#include "KernelShapeDescriptorUsingPolygon.h"
#include "KernelShapeDescriptorUsingQuadraticBezierCurve.h"

#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <cmath>

namespace {

// 3 to 11 for "Internal&<n> Blades", else 0.
int bladeCountOf(QString const& name)
{
    static const QRegularExpression blades(QStringLiteral("^Internal&(\\d+) Blades$"));
    const QRegularExpressionMatch match = blades.match(name);
    if (!match.hasMatch())
        return 0;
    // Digits too large for an int make toInt return 0, which fails the range test just as 12 does.
    const int n = match.captured(1).toInt();
    return n >= 3 && n <= 11 ? n : 0;
}

KernelShapeDescriptorPtr curvedBlades(int count, float rotation, float curvature)
{
    QuadraticBezierConnectedCurveList outline;
    BuildBladeCurves(outline, count, rotation, curvature);
    return std::make_shared<KernelShapeDescriptorUsingQuadraticBezierCurve>(outline);
}

} // namespace

void makeBokehKernel(QString const& shapeName, float curvaturePercent, float rotationDegrees, float creamyPercent,
                     float zoomPercent, bool useBokeh1Kernels, float radius, BokehKernelSettings& kernel)
{
    float rotation = rotationDegrees * 0.017453292f;
    // NaN is caught first because std::clamp would pass it through. 90 degrees becomes about
    // 1.571, while -90 is held at 0 and does not wrap round to 270.
    rotation = std::isnan(rotation) ? 0.0f : std::clamp(rotation, 0.0f, 6.2831855f);
    KernelShapeDescriptorPtr shape;
    const int blades = bladeCountOf(shapeName);
    if (shapeName == QLatin1String("Internal&Heart")) {
        QuadraticBezierConnectedCurveList outline;
        BuildHeartCurves(outline, rotation);
        shape = std::make_shared<KernelShapeDescriptorUsingQuadraticBezierCurve>(outline);
    } else if (blades > 0) {
        const float curvature = curvaturePercent / 100.0f;
        // Negative curvature passes this test too, so pinched blades are polygons unless the older
        // kernels are asked for.
        if (curvature <= 0.1f && !useBokeh1Kernels) {
            FloatPolygon polygon;
            BuildBladePolygon(polygon, blades, rotation, curvature);
            shape = std::make_shared<KernelShapeDescriptorUsingPolygon>(polygon);
        } else {
            shape = curvedBlades(blades, rotation, curvature);
        }
    } else if (useBokeh1Kernels) {
        shape = curvedBlades(10, rotation, 1.0f);
    } else {
        shape = std::make_shared<KernelShapeDescriptorUsingEllipse>();
    }
    const float creamy = creamyPercent / 100.0f;
    // Creamy 40 gives 0.4, 0, 0 and creamy -40 gives 0, 0.4, 0.4.
    kernel.SetShape(shape, std::max(0.0f, creamy), std::max(0.0f, -creamy), std::max(0.0f, -creamy), radius,
                    AspectFromStretch(zoomPercent));
}
