// The label painting kernels on an OpenCL device, against brute-force
// references of the shapes they paint.
#include "GPDevice.h"
#include "OpenCLTestDevice.h"
#include "RunMaskingKernel.h"
#include "TemporaryHome.h"
#include "Xfer_DrawSegments.h"
#include "Xfer_DrawSegments_r2.h"
#include "Xfer_FillImage.h"
#include "Xfer_FillPolygon.h"

#include "ImgDescFromBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{

// The loops run in the area's own coordinates, with right and bottom exclusive, so an area
// starting at (5, 3) has its first sample at x 5, y 3 and not at 0, 0.
BFImageBufferPtr plane(IntRect const& area, uint16_t fill)
{
    auto image = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelGray, 1, false), area, 2);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            *TypedSample<uint16_t>(*image, x, y, 0) = fill;
    return image;
}

uint16_t at(BFImageBufferPtr const& image, int x, int y)
{
    return *TypedSample<uint16_t>(*image, x, y, 0);
}

// A device image holding the host plane's samples.
GPImagePtr upload(std::shared_ptr<GPDevice> const& device, BFImageBufferPtr const& host)
{
    imgDesc format;
    imgDescFromBuffer(&format, host);
    GPImagePtr image = device->createImage(1, format);
    if (!image || !device->writeImage(image, host))
        return nullptr;
    return image;
}

GPBufferPtr pointBuffer(std::shared_ptr<GPDevice> const& device, std::vector<PointStruct> const& points)
{
    uint64_t const bytes = points.size() * sizeof(PointStruct);
    GPBufferPtr buffer = device->createBuffer(1, bytes, 3, nullptr);
    if (!buffer || !device->writeBuffer(buffer, points.data(), bytes, 0))
        return nullptr;
    return buffer;
}

// The last two sizes are rounded up to multiples of the leading 8s: a 40 by 30 image gives 40 and
// 32, and a width of 41 gives 48. A launch can therefore cover more positions than the image has
// pixels.
std::vector<unsigned long> sizesFor(BFImageBufferPtr const& host)
{
    auto roundUp = [](int v) { return (unsigned long)((v + 7) / 8) * 8; };
    return {8, 8, roundUp(host->Width()), roundUp(host->Height())};
}

// Runs the operation over the image with the points (none for FillImage).
bool paint(MaskingTransfer& op, std::shared_ptr<GPDevice> device, BFImageBufferPtr const& host,
           std::vector<PointStruct> const& points, uint16_t fill, uint16_t respect, unsigned segments)
{
    GPImagePtr image = upload(device, host);
    if (!image)
        return false;
    DrawMarkerStruct& record = MaskingTransfer::record();
    // The record is reached through the class, not through op, so it may still hold what an
    // earlier call stored. Resetting it first keeps one paint's colours and count out of the next,
    // and it has to be filled before the launch below.
    record = DrawMarkerStruct{};
    record.fillColor = fill;
    record.respectColor = respect;
    // Despite its name this receives the number of points: the three-point line passes 3 for its
    // two segments, and the disc passes 2.
    record.numberOfSegments = segments;
    QList<QVariant> arguments;
    // The point buffer, when there is one, has to come before the image in the argument list.
    if (!points.empty()) {
        GPBufferPtr buffer = pointBuffer(device, points);
        if (!buffer)
            return false;
        arguments << QVariant::fromValue(buffer);
    }
    arguments << QVariant::fromValue(image);
    // The host image is both input and output: it was uploaded above and is overwritten with the
    // result here. The copy back runs only if the launch succeeded, so after a failed launch the
    // host keeps its old samples.
    return RunMaskingKernel(op, arguments, false, sizesFor(host), device) &&
           device->copyImage(host, image, host->area);
}

// Projects the point onto the line through a and b and clamps t to 0..1, which gives the rounded
// ends. From (0, 0) to (10, 0), the point (13, 4) has t 1.3, clamped to 1, and distance 5 from b.
// Equal end points take t 0, which avoids dividing by zero and measures from a.
double distanceToSegment(double x, double y, PointStruct const& a, PointStruct const& b)
{
    double const dx = b.x - a.x, dy = b.y - a.y;
    double const length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / length2 : 0.0;
    t = std::max(0.0, std::min(1.0, t));
    return std::hypot(x - (a.x + t * dx), y - (a.y + t * dy));
}

// Compares every pixel and hands expected the same image coordinates the kernels are judged in. A
// count, unlike a plain yes or no, shows in a failure message how far the shapes differ.
int mismatches(BFImageBufferPtr const& image, std::function<uint16_t(int, int)> const& expected)
{
    int count = 0;
    for (int y = image->area.top; y < image->area.bottom; ++y)
        for (int x = image->area.left; x < image->area.right; ++x)
            count += at(image, x, y) != expected(x, y);
    return count;
}

}  // namespace

TEST(MaskingKernels, FillAndCapsulesMatchTheirReferences)
{
    // Declared before the device, so it is destroyed after the local device handle.
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    IntRect const area(5, 3, 45, 33);  // the kernels work in the image's own frame

    BFImageBufferPtr filled = plane(area, 0);
    Xfer_FillImage fill;
    ASSERT_TRUE(paint(fill, device, filled, {}, 7, 0, 0));
    EXPECT_EQ(mismatches(filled, [](int, int) { return uint16_t(7); }), 0);

    // A bent polyline of constant radius is the set of pixels nearer than r to it.
    std::vector<PointStruct> const line = {{9.3f, 8.1f, 3.4f, 6.2f}, {30.7f, 12.4f, 3.4f, 6.2f},
                                           {21.2f, 27.9f, 3.4f, 6.2f}};
    // A background of 1 keeps untouched pixels distinct both from the painted 4 and from 0.
    BFImageBufferPtr core = plane(area, 1);
    Xfer_DrawSegments segments;
    ASSERT_TRUE(paint(segments, device, core, line, 4, 0, 3));
    // The union of two capsules, which rounds the bend as well as the ends. The comparison is
    // strict, and the radius is taken from the first point alone because all three points carry
    // the same pair: 3.4 for the core and 6.2 for the band.
    auto near = [&](int x, int y, bool band) {
        float const r = band ? line[0].r2 : line[0].r;
        return distanceToSegment(x, y, line[0], line[1]) < r || distanceToSegment(x, y, line[1], line[2]) < r;
    };
    EXPECT_EQ(mismatches(core, [&](int x, int y) { return uint16_t(near(x, y, false) ? 4 : 1); }), 0);

    // Two equal points paint a disc of their radius.
    BFImageBufferPtr disc = plane(area, 0);
    // The radius 5.3 goes in r. Pixel (25, 15) is about 4.8 from the centre and gets painted,
    // while (26, 15) is about 5.8 away and stays 0.
    ASSERT_TRUE(paint(segments, device, disc, {{20.2f, 15.6f, 5.3f, 0}, {20.2f, 15.6f, 5.3f, 0}}, 3, 0, 2));
    EXPECT_EQ(mismatches(disc, [](int x, int y) { return uint16_t(std::hypot(x - 20.2, y - 15.6) < 5.3 ? 3 : 0); }),
              0);

    // The band spares pixels of the respected label; respect 0 paints nothing.
    BFImageBufferPtr band = plane(area, 1);
    // Columns 5 to 24 get the respected label 3 and the rest keep 1, so the band crosses both
    // kinds of pixel.
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < 25; ++x)
            *TypedSample<uint16_t>(*band, x, y, 0) = 3;
    // paint overwrites its host image, so the labels from before the launch have to be copied for
    // the reference below.
    BFImageBufferPtr const before = plane(area, 0);
    before->CopyFrom(area, *band);
    Xfer_DrawSegments_r2 bandOp;
    ASSERT_TRUE(paint(bandOp, device, band, line, 4, 3, 3));
    EXPECT_EQ(mismatches(band,
                         [&](int x, int y) {
                             uint16_t const was = at(before, x, y);
                             return uint16_t(was != 3 && near(x, y, true) ? 4 : was);
                         }),
              0);
    BFImageBufferPtr untouched = plane(area, 2);
    ASSERT_TRUE(paint(bandOp, device, untouched, line, 4, 0, 3));
    EXPECT_EQ(mismatches(untouched, [](int, int) { return uint16_t(2); }), 0);

    // Fewer than two points make no segment (no wrap of the count).
    for (unsigned n : {0u, 1u}) {
        // The buffer still holds three points, so the count alone has to stop the painting. In
        // unsigned arithmetic 0 minus 1 would be 4294967295 segments.
        BFImageBufferPtr none = plane(area, 0);
        ASSERT_TRUE(paint(segments, device, none, line, 4, 0, n));
        EXPECT_EQ(mismatches(none, [](int, int) { return uint16_t(0); }), 0) << n;
    }
}

TEST(MaskingKernels, PolygonsFillByTheEvenOddRule)
{
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    IntRect const area(0, 0, 41, 41);
    // A five-pointed star drawn in one stroke: its centre pentagon is crossed twice.
    std::vector<PointStruct> star;
    for (int k = 0; k < 5; ++k) {
        // Starts straight up, as y grows downwards, and advances 144 degrees a step, skipping a
        // neighbouring tip each time. Five steps make two full turns, which is why the outline
        // crosses itself.
        double const a = -M_PI / 2 + k * 4 * M_PI / 5;
        star.push_back({float(20.3 + 18 * std::cos(a)), float(20.1 + 18 * std::sin(a)), 1, 1});
    }
    // Repeating the first point closes the outline, so six points are passed for five edges.
    star.push_back(star.front());
    BFImageBufferPtr filled = plane(area, 1);
    Xfer_FillPolygon polygon;
    ASSERT_TRUE(paint(polygon, device, filled, star, 3, 0, unsigned(star.size())));
    EXPECT_EQ(at(filled, 20, 20), 1) << "the centre stays unfilled";
    EXPECT_EQ(at(filled, 20, 5), 3) << "the top point is filled";
    // Casts a ray towards greater x and flips the answer at each edge it meets; from the centre it
    // meets two, which leaves the point outside. The half-open test on y counts a shared vertex
    // once and skips level edges, so the division never sees b.y equal to a.y. That also covers
    // the zero-length edge between the repeated end points.
    auto inside = [&](double x, double y) {
        bool in = false;
        for (size_t i = 0, j = star.size() - 1; i < star.size(); j = i++) {
            PointStruct const& a = star[i];
            PointStruct const& b = star[j];
            if ((a.y >= y) != (b.y >= y) && x <= (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
                in = !in;
        }
        return in;
    };
    EXPECT_EQ(mismatches(filled, [&](int x, int y) { return uint16_t(inside(x, y) ? 3 : 1); }), 0);
}

TEST(MaskingKernels, LaunchesShareOneCachedOperation)
{
    Xfer_DrawSegments first;
    Xfer_DrawSegments second;
    EXPECT_EQ(first.MaskingOperationKey(), QStringLiteral(":kernels/Masking.clDrawSegments12"));
    EXPECT_EQ(first.cachedOperation(), second.cachedOperation());
    EXPECT_NE(first.cachedOperation(), Xfer_FillPolygon().cachedOperation());
    // Points are uploaded as raw bytes, so a changed struct size would shift the fields the kernel
    // reads. These checks make such a change visible.
    EXPECT_EQ(sizeof(DrawMarkerStruct), 28u);
    EXPECT_EQ(sizeof(PointStruct), 16u);

    // Work sizes of any count but 0, 2 and 4 are refused before a launch.
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    BFImageBufferPtr image = plane(IntRect(0, 0, 4, 4), 0);
    GPImagePtr onDevice = upload(device, image);
    ASSERT_TRUE(onDevice);
    Xfer_FillImage fill;
    DrawMarkerStruct& record = MaskingTransfer::record();
    record = DrawMarkerStruct{};
    record.fillColor = 5;
    // The two calls differ only in the number of sizes, so the refusal of three cannot come from
    // the arguments or the device.
    EXPECT_FALSE(RunMaskingKernel(fill, {QVariant::fromValue(onDevice)}, false, {8, 8, 8}, device));
    EXPECT_TRUE(RunMaskingKernel(fill, {QVariant::fromValue(onDevice)}, false, {8, 8, 8, 8}, device));
    // Reading the result back also lets the launch end before the program
    // does: a kernel still being compiled at exit takes the process down.
    ASSERT_TRUE(device->copyImage(image, onDevice, image->area));
    EXPECT_EQ(mismatches(image, [](int, int) { return uint16_t(5); }), 0);
}
