/*
 * Paints a segmentation region's marks into 16-bit label maps, either with kernels on a compute
 * device or with a QPainter on the processor. Both ways follow one SegmentationLabelPlan: the maps
 * are first filled with their starting labels, then the plan's steps are painted in order, so a
 * later step can cover an earlier one. The device path works on images of its own and copies them
 * to the caller's maps at the end. The painter path writes straight into the caller's maps. The
 * entry point tries the device path on a GPU and otherwise, or when that fails, runs the painter,
 * which starts again from the fill.
 */
#include "PaintSegmentationLabels.h"

#include "CoordinatePolygon.h"
#include "GPDevice.h"
#include "GPEngine.h"
#include "ImgDescFromBuffer.h"
#include "RunMaskingKernel.h"
#include "SegmentationLabelPlan.h"
#include "SegmentationRegion.h"
#include "Xfer_DrawSegments.h"
#include "Xfer_DrawSegments_r2.h"
#include "Xfer_FillImage.h"
#include "Xfer_FillPolygon.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// The rest of the code reads and writes samples as uint16_t with one channel, so a map of another
// layout must be turned away here. A null map or an empty area fails as well.
bool isLabelPlane(BFImageBufferPtr const& map)
{
    return map && map->bytesPerSample == 2 && map->organization.totalChannels == 1 && !map->area.IsEmpty();
}

bool mapsPaintable(BFImageBufferPtr const& labelMap, BFImageBufferPtr const& pristineMap)
{
    // The pristine map is optional: null is accepted, while one that is given must meet the same
    // layout as the label map.
    return isLabelPlane(labelMap) && (!pristineMap || isLabelPlane(pristineMap));
}

// ---- Compute device

struct DeviceMaps
{
    std::shared_ptr<GPDevice> device;
    GPImagePtr labels;
    // Stays null when the caller gave no pristine map; steps meant for it then paint into the
    // labels.
    GPImagePtr pristine;
};

// Takes its size and layout from the host map but none of its samples, so the image has to be
// filled before a step paints on it. Null means that the map could not be described or that the
// device gave no memory.
GPImagePtr deviceImageFor(std::shared_ptr<GPDevice> const& device, BFImageBufferPtr const& host)
{
    imgDesc format;
    imgDescFromBuffer(&format, host);
    if (format.width <= 0)
        return nullptr;
    GPImagePtr image = device->createImage(1, format);
    return image && image->buffer() ? image : nullptr;
}

// Work groups of at most 16 x 16 items that the kernel allows, covering the image.
std::vector<unsigned long> workSizes(MaskingTransfer& operation, std::shared_ptr<GPDevice> const& device,
                                     GPImagePtr const& image)
{
    uint64_t const limit = operation.kernelThreadLimit(device);
    if (limit == 0)
        return {};
    // Halves the side until a square group fits the kernel's limit: with a limit of 100, 16 x 16 =
    // 256 is too many, so 8 x 8 = 64 is used.
    unsigned long side = 16;
    while (side > 1 && uint64_t(side) * side > limit)
        side /= 2;
    imgDesc const d = image->descriptor();
    // The overall size must be a whole number of groups: with side 8, a width of 1001 becomes 126
    // groups, or 1008 items.
    auto roundUp = [side](int v) { return (unsigned long)((v + int(side) - 1) / int(side)) * side; };
    // Group width and height come first, then the overall width and height. An empty list,
    // returned above for a limit of 0, makes launch fail.
    return {side, side, roundUp(d.width), roundUp(d.height)};
}

// The work sizes come from the target's descriptor, so passing a part of an image limits the
// launch to that part.
bool launch(MaskingTransfer& operation, QList<QVariant> const& arguments, GPImagePtr const& target,
            std::shared_ptr<GPDevice>& device)
{
    std::vector<unsigned long> const sizes = workSizes(operation, device, target);
    return !sizes.empty() && RunMaskingKernel(operation, arguments, false, sizes, device);
}

// The box a step can paint: the shape's points grown by the radius the step
// reaches (and a pixel), within the image.
IntRect stepBox(SegmentationLabelPlan::Step const& step, std::vector<PointStruct> const& points, IntRect const& image)
{
    // The shape must hold at least one point, as its first point starts the bounds. The largest
    // radius in the shape is applied to all sides, which can make the box larger than needed but
    // never too small. A filled polygon has no radius, so its reach stays 0.
    float reach = 0.0f;
    float left = points.front().x, right = left, top = points.front().y, bottom = top;
    for (PointStruct const& p : points) {
        if (step.kind != SegmentationLabelPlan::FillPolygon)
            reach = std::max(reach, step.kind == SegmentationLabelPlan::BandLine ? p.r2 : p.r);
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    // Converting a double outside int's range is undefined, so far-off points are clamped first;
    // 1e9 leaves room for the margins added afterwards.
    auto edge = [](double v) { return int(std::clamp(v, -1e9, 1e9)); };
    // Right and bottom are exclusive, hence 2 there against 1 at left and top. A lone point at x =
    // 10 with radius 3 gives 6 to 15, which is pixels 6 to 14.
    IntRect const box(edge(std::floor(left - reach) - 1), edge(std::floor(top - reach) - 1),
                      edge(std::ceil(right + reach) + 2), edge(std::ceil(bottom + reach) + 2));
    return box.Intersection(image);
}

// The part of a device image inside box: the same memory, a descriptor of
// the part (the kernels address samples from the buffer's origin).
GPImagePtr partOf(GPImagePtr const& image, IntRect const& box)
{
    imgDesc d = image->descriptor();
    d.left = box.left;
    d.top = box.top;
    d.right = box.right;
    d.bottom = box.bottom;
    d.width = box.Width();
    d.height = box.Height();
    return std::make_shared<GPImage>(image->buffer(), d);
}

bool fillOnDevice(GPImagePtr const& image, uint16_t label, std::shared_ptr<GPDevice>& device)
{
    Xfer_FillImage fill;
    // The label reaches the kernel through this shared record, not through the arguments, so it
    // must be filled before the launch. Clearing it first keeps values of an earlier step from
    // carrying over.
    DrawMarkerStruct& record = MaskingTransfer::record();
    record = DrawMarkerStruct{};
    record.fillColor = label;
    return launch(fill, {QVariant::fromValue(image)}, image, device);
}

bool paintStepOnDevice(SegmentationLabelPlan const& plan, SegmentationLabelPlan::Step const& step,
                       GPBufferPtr const& points, DeviceMaps& maps)
{
    GPImagePtr const whole = step.pristine && maps.pristine ? maps.pristine : maps.labels;
    std::vector<PointStruct> const& shape = plan.shapes[size_t(step.shape)];
    IntRect const box = stepBox(step, shape, whole->area());
    // A mark wholly outside the image is no failure: returning false here would abandon the whole
    // device path.
    if (box.IsEmpty())
        return true;
    GPImagePtr const target = partOf(whole, box);
    DrawMarkerStruct& record = MaskingTransfer::record();
    record = DrawMarkerStruct{};
    // Both counts are set to the number of points in the shape, which is also the number of
    // records in its buffer.
    record.numberOfSegments = unsigned(shape.size());
    record.numberOfVertices = record.numberOfSegments;
    record.fillColor = step.label;
    record.respectColor = step.respect;
    QList<QVariant> const arguments{QVariant::fromValue(points), QVariant::fromValue(target)};
    switch (step.kind) {
    case SegmentationLabelPlan::FillPolygon: {
        Xfer_FillPolygon operation;
        return launch(operation, arguments, target, maps.device);
    }
    case SegmentationLabelPlan::CoreLine: {
        Xfer_DrawSegments operation;
        return launch(operation, arguments, target, maps.device);
    }
    case SegmentationLabelPlan::BandLine: {
        Xfer_DrawSegments_r2 operation;
        return launch(operation, arguments, target, maps.device);
    }
    }
    return false;
}

// Returns false at the first thing that fails. The host maps stay untouched until the copies at
// the end, so a failure before them leaves the caller's samples as they were.
bool paintPlanOnDevice(SegmentationLabelPlan const& plan, BFImageBufferPtr const& labelMap,
                       BFImageBufferPtr const& pristineMap)
{
    DeviceMaps maps;
    maps.device = GPEngine::instance()->nextDevice(MaskingTransfer::kAlgorithm);
    if (!maps.device)
        return false;
    maps.labels = deviceImageFor(maps.device, labelMap);
    if (!maps.labels || !fillOnDevice(maps.labels, plan.baseLabel, maps.device))
        return false;
    if (pristineMap) {
        maps.pristine = deviceImageFor(maps.device, pristineMap);
        if (!maps.pristine || !fillOnDevice(maps.pristine, 1, maps.device))
            return false;
    }
    // One buffer for each shape, in the order of plan.shapes, because steps refer to a shape by
    // its index and several steps can share one.
    std::vector<GPBufferPtr> buffers;
    for (std::vector<PointStruct> const& shape : plan.shapes) {
        uint64_t const bytes = uint64_t(shape.size()) * sizeof(PointStruct);
        GPBufferPtr buffer = maps.device->createBuffer(1, bytes, 3, nullptr);
        if (!buffer || !maps.device->writeBuffer(buffer, shape.data(), bytes, 0))
            return false;
        buffers.push_back(buffer);
    }
    for (SegmentationLabelPlan::Step const& step : plan.steps) {
        if (!paintStepOnDevice(plan, step, buffers[size_t(step.shape)], maps))
            return false;
    }
    // If the second copy fails, the label map has already been overwritten although the result is
    // false; the caller must then treat both maps as undefined or paint them again.
    if (!maps.device->copyImage(labelMap, maps.labels, labelMap->area))
        return false;
    return !pristineMap || maps.device->copyImage(pristineMap, maps.pristine, pristineMap->area);
}

// ---- 2-D painter

void fillPlane(BFImageBuffer& map, uint16_t label)
{
    for (int y = map.area.top; y < map.area.bottom; ++y) {
        uint16_t* row = TypedSample<uint16_t>(map, map.area.left, y, 0);
        // The stride counts bytes and the pointer moves in 16-bit samples, hence the halving: a
        // stride of 4 bytes is a step of 2 samples.
        int const step = int(map.pixelStride / 2);
        for (int x = 0; x < map.Width(); ++x)
            row[x * step] = label;
    }
}

// The pixels of the map's area a step's shape covers, drawn about the
// pixels' own coordinates: a pixel is covered when the point (x, y) is
// inside, as on the device (the painter samples at pixel centres, hence the
// half-pixel shift).
QImage coverageOf(SegmentationLabelPlan::Step const& step, std::vector<PointStruct> const& points,
                  IntRect const& area, QRect& box)
{
    // The coverage image is only as large as the step's box, and box returns where it lies in the
    // map. An empty box gives a null image, which paintStep takes as nothing to paint.
    IntRect const reach = stepBox(step, points, area);
    int const x0 = reach.left;
    int const y0 = reach.top;
    box = QRect(reach.left, reach.top, reach.Width(), reach.Height());
    if (box.isEmpty())
        return QImage();
    QImage coverage(box.size(), QImage::Format_Grayscale8);
    if (coverage.isNull())
        return coverage;
    // A new QImage holds undefined bytes, and paintStep counts any byte other than 0 as covered.
    coverage.fill(0);
    QPainter painter(&coverage);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // Moves the box's corner to the origin and adds the half pixel: with x0 = 10, a point at x =
    // 12 lands on 2.5, the centre of column 2.
    painter.translate(-x0 + 0.5, -y0 + 0.5);
    if (step.kind == SegmentationLabelPlan::FillPolygon) {
        QPolygonF polygon;
        for (PointStruct const& p : points)
            polygon << QPointF(p.x, p.y);
        painter.drawPolygon(polygon, Qt::OddEvenFill);
        return coverage;
    }
    bool const band = step.kind == SegmentationLabelPlan::BandLine;
    // Each segment is a quadrilateral as wide at either end as that point's radius, so the line
    // tapers between unequal radii. Writing the test as i + 1 keeps an empty list from wrapping
    // around, as size() - 1 would.
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        PointStruct const& p = points[i];
        PointStruct const& q = points[i + 1];
        float const rp = band ? p.r2 : p.r;
        float const rq = band ? q.r2 : q.r;
        double const dx = q.x - p.x;
        double const dy = q.y - p.y;
        double const length = std::hypot(dx, dy);
        // Repeated points have no direction and would divide by zero; the discs drawn below still
        // cover them.
        if (length > 0) {
            // Unit vector across the segment. From (0, 0) to (10, 0) it is (0, -1), so the corners
            // are (0, -rp), (10, -rq), (10, rq) and (0, rp).
            QPointF const normal(dy / length, -dx / length);
            QPointF const a(p.x, p.y);
            QPointF const b(q.x, q.y);
            QPolygonF quad;
            quad << a + rp * normal << b + rq * normal << b - rq * normal << a - rp * normal;
            painter.drawPolygon(quad, Qt::OddEvenFill);
        }
    }
    // Discs round the ends and fill the gaps at the bends. They also paint a mark of a single
    // point, for which the loop above does nothing.
    for (PointStruct const& p : points) {
        float const r = band ? p.r2 : p.r;
        painter.drawEllipse(QPointF(p.x, p.y), r, r);
    }
    return coverage;
}

void paintStep(SegmentationLabelPlan::Step const& step, std::vector<PointStruct> const& points, BFImageBuffer& map)
{
    QRect box;
    QImage const coverage = coverageOf(step, points, map.area, box);
    if (coverage.isNull())
        return;
    bool const band = step.kind == SegmentationLabelPlan::BandLine;
    // A band needs a label to respect; with 0 it paints nothing at all.
    if (band && step.respect == 0)
        return;
    for (int y = 0; y < box.height(); ++y) {
        uchar const* covered = coverage.constScanLine(y);
        for (int x = 0; x < box.width(); ++x) {
            if (!covered[x])
                continue;
            uint16_t* label = TypedSample<uint16_t>(map, box.x() + x, box.y() + y, 0);
            // A band leaves pixels that already carry the respected label. With respect 3 and
            // label 4, a pixel of 3 stays while one of 1 becomes 4. The other kinds overwrite
            // whatever is there, so bands depend on what earlier steps painted.
            if (!band || *label != step.respect)
                *label = step.label;
        }
    }
}

// Keeps the order of paintPlanOnDevice, fills first and then the steps as planned, since the two
// paths must give the same labels.
void paintPlan(SegmentationLabelPlan const& plan, BFImageBufferPtr const& labelMap,
               BFImageBufferPtr const& pristineMap)
{
    fillPlane(*labelMap, plan.baseLabel);
    if (pristineMap)
        fillPlane(*pristineMap, 1);
    for (SegmentationLabelPlan::Step const& step : plan.steps) {
        BFImageBuffer& target = step.pristine && pristineMap ? *pristineMap : *labelMap;
        paintStep(step, plan.shapes[size_t(step.shape)], target);
    }
}

// Turns away just one case, a lone polygon of PolygonType with fewer than three points, which
// encloses nothing. A region without polygons passes. The two single-path functions below do not
// make this check.
bool paintable(SegmentationRegion const& region)
{
    QList<CoordinatePolygon*> const& polygons = region.polygons();
    return !(polygons.size() == 1 && polygons.first()->type() == CoordinatePolygon::PolygonType &&
             polygons.first()->coordinateCount() < 3);
}

}  // namespace

bool PaintSegmentationLabelsGPU(SegmentationRegion const& region, BFImageBufferPtr const& labelMap,
                                BFImageBufferPtr const& pristineMap, QRectF const& imageRect, bool lassoMode)
{
    if (!mapsPaintable(labelMap, pristineMap))
        return false;
    SegmentationLabelPlan const plan = SegmentationLabelPlan::of(region, imageRect, lassoMode);
    // Whether the plan fits is decided before any device memory is created.
    return plan.fitsDevice() && paintPlanOnDevice(plan, labelMap, pristineMap);
}

bool PaintSegmentationLabelsPainter(SegmentationRegion const& region, BFImageBufferPtr const& labelMap,
                                    BFImageBufferPtr const& pristineMap, QRectF const& imageRect, bool lassoMode)
{
    if (!mapsPaintable(labelMap, pristineMap))
        return false;
    paintPlan(SegmentationLabelPlan::of(region, imageRect, lassoMode), labelMap, pristineMap);
    return true;
}

bool PaintSegmentationLabels(SegmentationRegion const& region, BFImageBufferPtr const& labelMap,
                             BFImageBufferPtr const& pristineMap, QRectF const& imageRect, bool lassoMode)
{
    // Checked before a device is requested, so a region or map that cannot be painted returns
    // false at no further cost.
    if (!paintable(region) || !mapsPaintable(labelMap, pristineMap))
        return false;
    // Every pixel tests every segment on the device: worth it on a GPU, while
    // on a processor device the painter is many times faster.
    std::shared_ptr<GPDevice> const device = GPEngine::instance()->nextDevice(MaskingTransfer::kAlgorithm);
    // The device is looked at here just for its kind; paintPlanOnDevice requests one itself. When
    // the device path fails, the painter refills both maps, so nothing half copied remains.
    if (device && device->isGPU() && PaintSegmentationLabelsGPU(region, labelMap, pristineMap, imageRect, lassoMode))
        return true;
    return PaintSegmentationLabelsPainter(region, labelMap, pristineMap, imageRect, lassoMode);
}
