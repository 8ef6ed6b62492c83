/*
 * Offers the built-in aperture shapes ahead of the base selector's own entries and draws a
 * thumbnail for each shape. A shape is known by an id made of "Internal&" and its untranslated
 * name; displayName translates that name for show, and shapeName cuts the prefix off. image builds
 * a kernel through buildApertureKernel and renders it into a one-channel picture.
 */
#include "KernelControl.h"

#include "ApertureFactory.h"
#include "BokehKernelSettings.h"
#include "FourCharCode.h"
#include "KernelPreview.h"
#include "ParameterRegistry.h"
#include "SingleChannelImage.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// Display names, translated in the chooser's context.
const char* const kShapeNames[] = {
    QT_TRANSLATE_NOOP("KernelControl", "Circle"),    QT_TRANSLATE_NOOP("KernelControl", "Heart"),
    QT_TRANSLATE_NOOP("KernelControl", "3 Blades"),  QT_TRANSLATE_NOOP("KernelControl", "4 Blades"),
    QT_TRANSLATE_NOOP("KernelControl", "5 Blades"),  QT_TRANSLATE_NOOP("KernelControl", "6 Blades"),
    QT_TRANSLATE_NOOP("KernelControl", "7 Blades"),  QT_TRANSLATE_NOOP("KernelControl", "8 Blades"),
    QT_TRANSLATE_NOOP("KernelControl", "9 Blades"),  QT_TRANSLATE_NOOP("KernelControl", "10 Blades"),
    QT_TRANSLATE_NOOP("KernelControl", "11 Blades"),
};

int defaultOf(int key)
{
    return ParameterRegistry::instance().defaultValue(key).toInt();
}

} // namespace

KernelControl::KernelControl(int key, const QString& label, const QString& toolTip, const QSize& iconSize,
                             QWidget* rightWidget)
    : BaseImageSelector(key, label, toolTip, iconSize, rightWidget), iconSize(iconSize)
{
}

const QStringList& KernelControl::shapeIds()
{
    // Built once, in the order of kShapeNames, since displayName uses a position in this list as
    // an index into that array.
    static const QStringList ids = [] {
        QStringList list;
        for (const char* name : kShapeNames)
            list << QStringLiteral("Internal&") + QLatin1String(name);
        return list;
    }();
    return ids;
}

bool KernelControl::isInternalShape(const QString& id)
{
    return id.startsWith(QLatin1String("Internal"));
}

void KernelControl::buildApertureKernel(const QString& id, int curvature, int rotation, int creamy, int zoom,
                                        bool useBokeh1Kernels, float radius, BokehKernelSettings& kernel)
{
    // One builder serves the chooser and the render stage.
    makeBokehKernel(id, float(curvature), float(rotation), float(creamy), float(zoom), useBokeh1Kernels, radius,
                    kernel);
}

QStringList KernelControl::ids()
{
    return shapeIds() + BaseImageSelector::ids();
}

QString KernelControl::displayName(const QString& id)
{
    // An id outside the built-in shapes comes back unchanged.
    const int index = shapeIds().indexOf(id);
    return index < 0 ? id : QCoreApplication::translate("KernelControl", kShapeNames[index]);
}

QString KernelControl::shapeName(const QString& id)
{
    // "Internal&3 Blades" splits into two parts and gives "3 Blades"; an id with no '&' or more
    // than one gives an empty string.
    const QStringList parts = id.split(QLatin1Char('&'), Qt::KeepEmptyParts, Qt::CaseSensitive);
    return parts.size() == 2 ? parts.at(1) : QString();
}

BFImageBufferPtr KernelControl::image(const QString& id)
{
    // Other ids get no picture here, nor does an empty icon size, which leaves no area to draw in.
    if (!isInternalShape(id) || iconSize.isEmpty())
        return nullptr;
    const int w = iconSize.width();
    const int h = iconSize.height();
    // Every thumbnail shows its shape with the default settings, not the
    // current edit's.
    const int creamy = defaultOf(fourCharCode("BKcr"));
    const float v = creamy / 100.0f;
    // The 2 pixels leave a margin. With a 40 x 40 icon r0 is 18; a creamy default of 50 would
    // shrink the radius to 18 * 0.85 = 15.3, while a negative one would keep 18.
    const int r0 = std::min(w, h) / 2 - 2;
    const float radius = v >= 0 ? r0 * (1.0f - 0.3f * v) : float(r0);
    BokehKernelSettings kernel;
    buildApertureKernel(id, defaultOf(fourCharCode("BKbc")), defaultOf(fourCharCode("BKro")), creamy, defaultOf(fourCharCode("BKsf")),
                        ParameterRegistry::instance().defaultValue(fourCharCode("BKqb")).toBool(), radius, kernel);
    auto picture = std::make_shared<SingleChannelImage<float>>(IntRect(0, 0, w, h));
    // rowStride counts bytes, so dividing by the float size gives the values per row, padding
    // included.
    std::fill(picture->Values(0), picture->Values(0) + std::size_t(picture->rowStride / sizeof(float)) * h, 0.0f);
    RenderKernelPreview(kernel, *picture, 0.0f, 0.0f, 0.0f);
    return picture;
}
