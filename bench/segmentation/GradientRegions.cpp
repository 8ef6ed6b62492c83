// Regions and segmentation marks as the editor meets them: reading a region
// list line of 100 regions beside only splitting it and reading its numbers;
// reading a segmentation region of 100 marks of 20 points beside only
// parsing its JSON; one hit test and drag per pointer move beside one path
// containment test; and the outline of a 200-point mark beside uniting its
// pieces one after another.
#include "CoordinatePolygon.h"
#include "MultipleRegions.h"
#include "RadialRegion.h"
#include "SegmentationRegion.h"

#include <benchmark/benchmark.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <cmath>

namespace {

// Each pair sets a reference loop of plain Qt work against a loop through the region classes, on
// the same or closely matching input. regionLine, regionJson and longMark build that input from
// fixed formulas before the timed loop starts, so runs can be compared with one another. Every
// loop hands a result to DoNotOptimize, which keeps the compiler from dropping the work being
// timed.
const IntRect kImage(0, 0, 3000, 2000);

QString regionLine()
{
    MultipleRegions list;
    // i % 3 + 1 cycles the first argument through 1, 2, 3, so the list mixes three kinds; the
    // centres run from (0, 0) to (0.099, -0.198), which gives the line signed fractions to read.
    for (int i = 0; i < 100; ++i)
        list.addRegion(i % 3 + 1, false, 0)->setCenter(QPointF(0.001 * i, -0.002 * i));
    return list.toString();
}

QByteArray regionJson()
{
    SegmentationRegion region;
    for (int m = 0; m < 100; ++m) {
        CoordinatePolygon* polygon = region.addPolygon(m % 2);
        // Sine and cosine keep the coordinates within -1 to 1. The last argument is true for p =
        // 0, 3, ... 18, which is 7 of the 20 points.
        for (int p = 0; p < 20; ++p)
            polygon->appendCoordinate(CoordinateData(QPointF(std::sin(p + m), std::cos(p * 0.5 + m)), 1.0, p % 3 == 0));
    }
    return region.toString().toUtf8();
}

void BM_ReferenceSplitAndReadNumbers(benchmark::State& state)
{
    const QString line = regionLine();
    for (auto _ : state) {
        float sum = 0;
        // toFloat gives 0 for an item that is no number, so such items cost a failed conversion
        // but leave the sum alone.
        for (const QString& item : line.split(QLatin1Char(' ')))
            sum += item.toFloat();
        benchmark::DoNotOptimize(sum);
    }
}

void BM_RegionListRead(benchmark::State& state)
{
    const QString line = regionLine();
    // One list serves all passes, so from the second pass on fromString meets the regions of the
    // pass before.
    MultipleRegions list;
    for (auto _ : state) {
        list.fromString(line);
        benchmark::DoNotOptimize(list.count());
    }
}

void BM_ReferenceJsonParse(benchmark::State& state)
{
    const QByteArray text = regionJson();
    for (auto _ : state) {
        const QJsonDocument document = QJsonDocument::fromJson(text);
        benchmark::DoNotOptimize(document.object().size());
    }
}

void BM_SegmentationRegionRead(benchmark::State& state)
{
    const QByteArray text = regionJson();
    for (auto _ : state) {
        SegmentationRegion region;
        // The parse is repeated here exactly as in the reference, so the difference between the
        // two figures is the cost of building the region.
        region.fromJson(QJsonDocument::fromJson(text).object());
        benchmark::DoNotOptimize(region.polygons().size());
    }
}

void BM_ReferencePathContains(benchmark::State& state)
{
    RadialRegion region;
    QPainterPath path;
    region.addShape(true, kImage, path, false, false);
    double x = 0;
    for (auto _ : state) {
        // x takes 0, 7, 14 and so on up to 3003, just past the right edge, then starts again at 0;
        // the probes sweep the whole width at mid-height.
        x = x > 3000 ? 0 : x + 7;
        benchmark::DoNotOptimize(path.contains(QPointF(x, 1000)));
    }
}

void BM_HitTestAndDrag(benchmark::State& state)
{
    RadialRegion region;
    // Cloned before beginDrag, so every drag call is given the untouched region as its starting
    // state.
    const std::unique_ptr<SingleRegion> start = region.clone();
    region.beginDrag(QPointF(1932, 1000), 5, kImage);
    double x = 0;
    for (auto _ : state) {
        x = x > 3000 ? 0 : x + 7;
        benchmark::DoNotOptimize(region.hitTest(QPointF(x, 1000), true, kImage, 1.0f));
        region.drag(QPointF(x, 1100), 0, QPointF(1932, 1000), *start, kImage);
    }
}

CoordinatePolygon longMark()
{
    CoordinatePolygon polygon;
    polygon.setBaseWidth(1.0);
    // The curve stays within 0.8 of the centre and crosses itself once, near points 38 and 164, so
    // its pieces overlap beyond their direct neighbours.
    for (int p = 0; p < 200; ++p)
        polygon.appendCoordinate(CoordinateData(QPointF(0.8 * std::sin(p * 0.05), 0.8 * std::cos(p * 0.031))));
    return polygon;
}

void BM_ReferenceSequentialUnion(benchmark::State& state)
{
    const CoordinatePolygon polygon = longMark();
    const QRectF rect(0, 0, 3000, 2000);
    const QList<QPointF> points = polygon.points(rect);
    // A hundredth of the image's diagonal: hypot(3000, 2000) / 100 is about 36 pixels, so each
    // disc has a radius of about 18.
    const double width = std::hypot(3000.0, 2000.0) / 100;
    for (auto _ : state) {
        QPainterPath path;
        for (int i = 0; i < points.size(); ++i) {
            QPainterPath piece;
            piece.addEllipse(points.at(i), width / 2, width / 2);
            // The first point has no predecessor and gives a disc alone; 200 points make 200 discs
            // and 199 joining quads.
            if (i > 0) {
                const CoordinateData from(points.at(i - 1), width);
                const CoordinateData to(points.at(i), width);
                piece.addPolygon(CoordinatePolygon::segmentQuad(from, from, to));
            }
            path = path.united(piece);
        }
        benchmark::DoNotOptimize(path.elementCount());
    }
}

void BM_PolygonOutline(benchmark::State& state)
{
    const CoordinatePolygon source = longMark();
    const QRectF rect(0, 0, 3000, 2000);
    for (auto _ : state) {
        // source is never asked for its outline, so a fresh copy has no earlier result to reuse
        // and each pass does the full work.
        const CoordinatePolygon polygon(source);
        benchmark::DoNotOptimize(polygon.outline(rect, false).elementCount());
    }
}

} // namespace

BENCHMARK(BM_ReferenceSplitAndReadNumbers)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RegionListRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReferenceJsonParse)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SegmentationRegionRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReferencePathContains)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HitTestAndDrag)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReferenceSequentialUnion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PolygonOutline)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
