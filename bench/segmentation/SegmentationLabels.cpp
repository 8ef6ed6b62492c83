// Painting the label map of a segmentation region over a 2048 x 1365
// preview: one include polygon of 200 points round a blob and three markers
// of 100 points (border, include, exclude), on the first OpenCL device (PoCL's
// threads here) and with the 2-D painter; beside OpenCV drawing the same
// polygon and polylines (fillPoly, polylines at the markers' widths).

#include <benchmark/benchmark.h>

#include "BFImageBuffer.h"
#include "CoordinatePolygon.h"
#include "GPDevice.h"
#include "GPEngine.h"
#include "PaintSegmentationLabels.h"
#include "SegmentationRegion.h"

#include <QGuiApplication>

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <vector>

namespace
{

// Times three ways of filling a 16-bit label map with the same four marks. region builds the marks
// once from ring, and both the device and the painter run paint that one object; the OpenCV run
// calls ring with the same arguments and sets the labels by hand. Each run reuses one label map
// for all its passes. main creates the Qt application first, and it lives until the benchmarks are
// done.
constexpr int kWide = 2048;
constexpr int kHigh = 1365;
QRectF const kImage(0, 0, kWide, kHigh);

std::vector<QPointF> ring(double cx, double cy, double radius, int points, double wobble)
{
    std::vector<QPointF> out;
    for (int k = 0; k < points; ++k) {
        // The points are evenly spaced and the first is not repeated at the end: with 100 points
        // the last lies at 356.4 degrees, so a line through them stays open by one step.
        double const a = 2 * M_PI * k / points;
        // Five waves round the ring; a radius of 420 with a wobble of 0.15 runs between 357 and
        // 483.
        double const r = radius * (1 + wobble * std::sin(5 * a));
        out.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return out;
}

void addMark(SegmentationRegion& region, int type, int subType, double width, std::vector<QPointF> const& pixels)
{
    CoordinatePolygon* mark = region.addPolygon(type);
    mark->setSubType(subType);
    mark->setInclude(true);
    mark->setBaseWidth(width);
    // The pixel points are normalized against kImage, the same rectangle the painting calls
    // receive, so the marks come back at the pixels that ring gave. A different rectangle in
    // either place would move them.
    for (QPointF const& p : pixels)
        mark->appendCoordinate(CoordinateData(CoordinatePolygon::toNormalized(kImage, p)));
}

SegmentationRegion const& region()
{
    // Made on the first call and kept until the process ends; later calls return the same object,
    // so it must not be changed between runs.
    static SegmentationRegion const* made = [] {
        auto* r = new SegmentationRegion;
        addMark(*r, CoordinatePolygon::PolygonType, CoordinatePolygon::Border, 1.0, ring(1024, 680, 420, 200, 0.15));
        std::vector<QPointF> border = ring(1024, 680, 470, 100, 0.15);
        addMark(*r, CoordinatePolygon::MarkerType, CoordinatePolygon::Border, 2.0, border);
        addMark(*r, CoordinatePolygon::MarkerType, CoordinatePolygon::Include, 1.5, ring(1024, 680, 200, 100, 0.3));
        addMark(*r, CoordinatePolygon::MarkerType, CoordinatePolygon::Exclude, 1.5, ring(300, 250, 120, 100, 0.1));
        return r;
    }();
    return *made;
}

BFImageBufferPtr labelMap()
{
    return std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelGray, 1, false), IntRect(0, 0, kWide, kHigh),
                                           2);
}

void paintOnDevice(benchmark::State& state)
{
    QList<std::shared_ptr<GPDevice>> const devices = GPEngine::instance()->allDevices();
    if (devices.isEmpty()) {
        state.SkipWithError("no OpenCL device");
        // Returning before the loop keeps devices.first() from being called on an empty list.
        return;
    }
    GPEngine::instance()->enableDevice(devices.first());
    BFImageBufferPtr labels = labelMap();
    // The first launch builds the kernels.
    PaintSegmentationLabelsGPU(region(), labels, nullptr, kImage, false);
    for (auto _ : state) {
        if (!PaintSegmentationLabelsGPU(region(), labels, nullptr, kImage, false))
            state.SkipWithError("a launch failed");
    }
}

void paintWithPainter(benchmark::State& state)
{
    BFImageBufferPtr labels = labelMap();
    for (auto _ : state)
        PaintSegmentationLabelsPainter(region(), labels, nullptr, kImage, false);
}

void drawWithOpenCV(benchmark::State& state)
{
    cv::Mat labels(kHigh, kWide, CV_16U);
    // A hundredth of the diagonal, hypot(2048, 1365) / 100, about 24.6 pixels; the line widths
    // below are multiples of it.
    double const u = std::hypot(kWide, kHigh) / 100;
    auto points = [](std::vector<QPointF> const& ring) {
        std::vector<cv::Point> out;
        // The cast drops the fraction, since the OpenCV points are whole pixels: 1024.9 becomes
        // 1024.
        for (QPointF const& p : ring)
            out.emplace_back(int(p.x()), int(p.y()));
        return out;
    };
    std::vector<std::vector<cv::Point>> const polygon{points(ring(1024, 680, 420, 200, 0.15))};
    std::vector<std::vector<cv::Point>> const border{points(ring(1024, 680, 470, 100, 0.15))};
    std::vector<std::vector<cv::Point>> const include{points(ring(1024, 680, 200, 100, 0.3))};
    std::vector<std::vector<cv::Point>> const exclude{points(ring(300, 250, 120, 100, 0.1))};
    for (auto _ : state) {
        // Each pass starts again from label 1 everywhere, and what is drawn later covers what came
        // before, so the order of these calls decides the labels.
        labels.setTo(1);
        cv::fillPoly(labels, polygon, 3);
        // Closed, unlike the three markers, so the border also runs along the edge from the last
        // point to the first; its width is int(24.6) = 24 pixels.
        cv::polylines(labels, polygon, true, 4, int(u * 1.0));
        cv::polylines(labels, border, false, 4, int(u * 2.0));
        // The wide line of 4 goes first, 21.5 * u or 529 pixels, and the 36-pixel core of 3 on top
        // of it. Swapped, the wide line would wipe out the core.
        cv::polylines(labels, include, false, 4, int(u * 1.5 + 2 * 10 * u));
        cv::polylines(labels, include, false, 3, int(u * 1.5));
        cv::polylines(labels, exclude, false, 4, int(u * 1.5 + 2 * 10 * u));
        // The core of the exclude marker gets 1, the same label as the untouched background.
        cv::polylines(labels, exclude, false, 1, int(u * 1.5));
        benchmark::DoNotOptimize(labels.data);
    }
}

}  // namespace

// Wall time, because the processor time of the calling thread would miss work done on the device's
// own threads.
BENCHMARK(paintOnDevice)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(paintWithPainter)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(drawWithOpenCV)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

int main(int argc, char** argv)
{
    // Qt takes the options it knows out of argc and argv here, and the benchmark library then
    // reads those that remain.
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
