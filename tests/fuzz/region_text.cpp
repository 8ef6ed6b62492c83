// Gradient region texts as edits and presets carry them: the bytes are read
// as a region list line, written back and read again, which must give the
// same line, and as one stroke-list region string; every region read is then
// hit-tested, dragged, outlined and measured on a small image.
#include "FuzzSupport.h"
#include "MultipleRegions.h"
#include "PlanarRegion.h"
#include "RadialRegion.h"

#include <QGuiApplication>
#include <QJsonValue>

#include <cmath>
#include <cstdlib>

namespace {

const IntRect kImage(0, 0, 64, 48);

// Takes the base type, but the reference cast throws std::bad_cast for a region that is not a
// RadialRegion. PlanarRegion passes, since it derives from RadialRegion.
void checkFinite(const SingleRegion& region)
{
    const auto& radial = dynamic_cast<const RadialRegion&>(region);
    for (float value : {radial.radiusX, radial.radiusY, radial.angle, radial.feather, radial.opacity}) {
        if (!std::isfinite(value))
            std::abort();
    }
    if (!std::isfinite(radial.center().x()) || !std::isfinite(radial.center().y()))
        std::abort();
    // Zero is refused as well as negative radii; infinities and NaN have already aborted above.
    if (!(radial.radiusX > 0) || !(radial.radiusY > 0))
        std::abort();
}

// Changes the region in place, so a caller must finish comparing written forms before calling it.
void exercise(SingleRegion& region)
{
    checkFinite(region);
    // On the 64 by 48 image these are the centre, the top left corner, a point in the last column
    // and one outside, left of and below the image.
    const QPointF points[] = {QPointF(32, 24), QPointF(0, 0), QPointF(63, 10), QPointF(-5, 70)};
    for (const QPointF& p : points) {
        region.hitTest(p, true, kImage, 1.0f);
        region.hitTest(p, false, kImage, 0.0f);
        region.angleAt(p, kImage);
    }
    // Copied once, before the first drag: each handle's drag is given this same start, while the
    // region itself carries over what earlier handles did to it.
    const std::unique_ptr<SingleRegion> start = region.clone();
    for (int handle = 2; handle <= 8; ++handle) {
        region.beginDrag(points[0], handle, kImage);
        region.drag(points[1], Qt::ShiftModifier, points[0], *start, kImage);
        region.drag(points[2], 0, points[0], *start, kImage);
        region.endDrag();
    }
    region.boundingRect(kImage);
    QPainterPath path;
    region.addShape(true, kImage, path, true, true);
    region.addShape(true, kImage, path, true, false);
    region.rotateFlip(true, false, true, false);
    region.displayName();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize<QGuiApplication>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(FuzzSupport::bytesOf(data, size));

    MultipleRegions list;
    list.fromString(text);
    if (list.count() > MultipleRegions::maximumRegions)
        std::abort();
    // -1 is the lowest index let through, and the only one for an empty list, where 0 >= count
    // already aborts.
    if (list.activeRegionIndex < -1 || list.activeRegionIndex >= list.count())
        std::abort();
    // The second writing is compared with the first, not with the input, whose spelling may differ
    // from the written one.
    const QString written = list.toString();
    MultipleRegions again;
    again.fromString(written);
    if (again.toString() != written)
        std::abort();
    list.weightedCenter(kImage);
    list.shape(kImage);
    int handle = 0;
    list.hitTest(QPointF(32, 24), kImage, handle, 1.0f);
    // At most 20 regions are exercised, which bounds the time one input takes.
    for (int i = 0; i < std::min(list.count(), 20); ++i)
        exercise(*list.region(i));

    const QJsonValue value(text);
    std::unique_ptr<RadialRegion> region;
    const int kind = SingleRegion::kindOfJsonValue(value);
    if (kind == 2 || kind == 3)
        region = std::make_unique<PlanarRegion>();
    else
        region = std::make_unique<RadialRegion>();
    region->fromJsonValue(value);
    exercise(*region);
    const QString quoted = region->toString();
    // The size test catches a lone quote character, which both starts and ends with a quote.
    if (quoted.size() < 2 || !quoted.startsWith('"') || !quoted.endsWith('"'))
        std::abort();
    return 0;
}
