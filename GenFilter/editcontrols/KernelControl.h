#pragma once

#include "BaseImageSelector.h"

class BokehKernelSettings;

// The bokeh panel's chooser of the aperture shape ("BKas"): a circle, a
// heart or 3 to 11 blades, each shown as its kernel drawn with the default
// bokeh settings.
class KernelControl : public BaseImageSelector
{
    Q_OBJECT

public:
    KernelControl(int key, const QString& label, const QString& toolTip, const QSize& iconSize,
                  QWidget* rightWidget = nullptr);

    // The eleven shapes, in the order offered.
    static const QStringList& shapeIds();
    // The shape's source is this program ("Internal&..."), not a file.
    static bool isInternalShape(const QString& id);
    // The kernel the bokeh stage uses for the shape and settings (rotation in
    // degrees, the others in percent).
    static void buildApertureKernel(const QString& id, int curvature, int rotation, int creamy, int zoom,
                                    bool useBokeh1Kernels, float radius, BokehKernelSettings& kernel);

    BFImageBufferPtr image(const QString& id) override;
    QString displayName(const QString& id) override;
    QStringList ids() override;
    // "Circle" of "Internal&Circle"; empty unless the id has one "&".
    static QString shapeName(const QString& id);
    static QString collectionName() { return QStringLiteral("Kernel Shapes"); }

private:
    QSize iconSize;
};
