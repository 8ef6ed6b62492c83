// Keeping the largest 8-connected region of a mask, against hand-made masks
// and a flood fill of random ones.
#include "ConnectedComponents.h"
#include "GPDevice.h"
#include "GPEngine.h"
#include "OpenCLTestDevice.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <queue>
#include <random>
#include <string>
#include <vector>

namespace
{

// A mask from rows of text: '#' = 1000 (foreground), '2' and '3' class
// values, '.' = 0.
BFImageBufferPtr mask(std::vector<std::string> const& rows, int left = 0, int top = 0)
{
    // The rows must not be empty and must all be as long as the first, which sets the width. Text
    // positions count from zero while samples are addressed in image coordinates, hence the shift
    // by left and top.
    int const h = int(rows.size());
    int const w = int(rows[0].size());
    auto m = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelGray, 1, false),
                                             IntRect(left, top, left + w, top + h), 2);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            char const c = rows[size_t(y)][size_t(x)];
            *TypedSample<uint16_t>(*m, left + x, top + y, 0) =
                c == '#' ? 1000 : (c >= '0' && c <= '9') ? uint16_t(c - '0') : 0;
        }
    return m;
}

// The reverse of mask(), for comparing images as text. The background value is tested first and
// prints as '.', so with background 1 a leftover 0 or 2 still shows as a digit. Values other than
// 1000 and the background must be below 10 to be readable.
std::vector<std::string> text(BFImageBufferPtr const& m, uint16_t background)
{
    std::vector<std::string> rows;
    for (int y = m->area.top; y < m->area.bottom; ++y)
    {
        std::string row;
        for (int x = m->area.left; x < m->area.right; ++x)
        {
            uint16_t const v = *TypedSample<uint16_t>(*m, x, y, 0);
            row += v == background ? '.' : v == 1000 ? '#' : char('0' + v);
        }
        rows.push_back(row);
    }
    return rows;
}

// Runs the processor path with settings for 0 / 1000 masks; the threshold of 500 lies between the
// two. The mask is cleaned in place and returned as text. Its origin (7, 3) is not zero, so that
// the labelling has to respect the area's offset.
std::vector<std::string> keepLargest(std::vector<std::string> const& rows, bool* ok = nullptr)
{
    ConnectedComponents cc;
    cc.isClassmap = false;
    cc.maskThreshold = 500;
    cc.backgroundValue = 0;
    auto m = mask(rows, 7, 3);
    bool const result = cc.run(m);
    if (ok)
        *ok = result;
    return text(m, 0);
}

// Shared by the processor and the device tests, so that both paths must give the same answers.
struct Case
{
    char const* what;
    std::vector<std::string> in;
    std::vector<std::string> out;
};

// Masks and the region each keeps; several need labels travelling up and to the left.
std::vector<Case> const& handMadeCases()
{
    // The sizes are chosen so that a wrong connection changes the winner. In "down-left diagonal"
    // the chain has 4 pixels against a pair of 2; without diagonal neighbours it would fall into
    // single pixels and the pair would win. The V and the U have 7 pixels each against a square of
    // 4, but an arm taken alone is smaller than the square. In the tie both squares have 4 pixels,
    // and the one met first in row order stays.
    static std::vector<Case> const cases = {
        {"larger square wins", {"##..###", "##..###", "....###"}, {"....###", "....###", "....###"}},
        {"a tie keeps the first", {"##.##", "##.##"}, {"##...", "##..."}},
        {"diagonal steps connect", {"#....", ".#..#", "..#.#", "...##"}, {"#....", ".#..#", "..#.#", "...##"}},
        {"down-left diagonal", {"...#.", "..#..", ".#...", "#..##"}, {"...#.", "..#..", ".#...", "#...."}},
        {"a V joined at the bottom", {"#...#.##", "#...#.##", ".#.#....", "..#....."},
         {"#...#...", "#...#...", ".#.#....", "..#....."}},
        {"a U opening upwards", {"#.#.##", "#.#.##", "###..."}, {"#.#...", "#.#...", "###..."}},
    };
    return cases;
}

TEST(ConnectedComponents, KeepsTheLargestRegion)
{
    for (Case const& c : handMadeCases())
        EXPECT_EQ(keepLargest(c.in), c.out) << c.what;

    // Starts as true so that the false expected below must come from run().
    bool ok = true;
    std::vector<std::string> const empty = {"....", "...."};
    EXPECT_EQ(keepLargest(empty, &ok), empty);
    EXPECT_FALSE(ok);
}

TEST(ConnectedComponents, ClassMapKeepsTheLargestSubjectRegion)
{
    // Only the 3s form regions: the three at the upper left and the five at the lower right. If
    // the 2s counted as foreground they would link the two groups into one region, and the count
    // would not be 2.
    ConnectedComponents cc;  // class map settings: threshold 2, subject 3, background 1
    auto m = mask({"3321", "3122", "1133", "2333"});
    ASSERT_TRUE(cc.run(m));
    EXPECT_EQ(cc.componentCount, 2);
    // The lower region of five is kept; everything else becomes 1.
    EXPECT_EQ(text(m, 1), (std::vector<std::string>{"....", "....", "..33", ".333"}));

    // A mask with one byte per sample is refused, as is a null one; run() answers false in both
    // cases.
    ConnectedComponents refuses;
    auto wrongType = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelGray, 1, false),
                                                     IntRect(0, 0, 4, 4), 1);
    EXPECT_FALSE(refuses.run(wrongType));
    EXPECT_FALSE(refuses.run(nullptr));
}

TEST(ConnectedComponents, PurgesOnlyTheSmallRegions)
{
    ConnectedComponents cc;
    cc.isClassmap = false;
    cc.maskThreshold = 500;
    cc.backgroundValue = 0;
    // Switches from keeping one region to purging by size, so several regions may survive.
    cc.saveLargest = false;
    cc.minComponentFraction = 0.1f;  // 40 pixels: regions below 4 pixels go
    std::vector<std::string> rows(5, std::string(8, '.'));
    rows[0] = "##.#....";
    rows[1] = "##......";
    rows[3] = "......##";
    rows[4] = "......#.";
    auto m = mask(rows);
    ASSERT_TRUE(cc.run(m));
    // A tenth of 8 x 5 pixels is 4. The square has exactly 4 pixels and stays, since the limit
    // itself is allowed; the single pixel and the group of three go.
    EXPECT_EQ(cc.minComponentSize, 4);
    EXPECT_EQ(text(m, 0), (std::vector<std::string>{"##......", "##......", "........", "........", "........"}));
}

// Reference: count the 8-connected regions and the largest by flood fill.
struct FloodResult
{
    int regions = 0;
    int largest = 0;
    // Index y * w + x of the largest region's first pixel in row order, or -1 when there is no
    // foreground. It is compared directly with largestIndex.
    int largestFirst = -1;
};

// Takes one entry per pixel, w * h in row order, with nonzero meaning foreground.
FloodResult floodFill(std::vector<char> const& fg, int w, int h)
{
    FloodResult r;
    std::vector<char> seen(fg.size(), 0);
    // Scanning in row order makes i the lowest index of each region it discovers, which is what
    // largestFirst needs.
    for (int i = 0; i < w * h; ++i)
    {
        if (!fg[size_t(i)] || seen[size_t(i)])
            continue;
        ++r.regions;
        int size = 0;
        std::queue<int> queue;
        queue.push(i);
        // Pixels are marked when they enter the queue, not when they leave it; otherwise several
        // neighbours could queue the same pixel and it would be counted more than once.
        seen[size_t(i)] = 1;
        while (!queue.empty())
        {
            int const p = queue.front();
            queue.pop();
            ++size;
            int const x = p % w, y = p / w;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                {
                    int const nx = x + dx, ny = y + dy;
                    // The column has to be tested before the index is formed: with w = 5, column
                    // -1 of row 1 would become index 4, the last pixel of row 0, and join regions
                    // across the image edge.
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                        continue;
                    int const q = ny * w + nx;
                    if (fg[size_t(q)] && !seen[size_t(q)])
                    {
                        seen[size_t(q)] = 1;
                        queue.push(q);
                    }
                }
        }
        // Strictly greater, so that of equal regions the first one is kept, the same tie rule as
        // in the hand-made cases.
        if (size > r.largest)
        {
            r.largest = size;
            r.largestFirst = i;
        }
    }
    return r;
}

TEST(ConnectedComponents, AgreesWithAFloodFillOnRandomMasks)
{
    // A fixed seed keeps the masks the same from run to run. Sizes grow from 20 x 15 to 153 x 110
    // and the density from 0.2 to 0.77, going from many small regions to mostly joined ones.
    std::mt19937 random(11);
    for (int trial = 0; trial < 20; ++trial)
    {
        int const w = 20 + trial * 7, h = 15 + trial * 5;
        double const density = 0.2 + 0.03 * trial;
        std::bernoulli_distribution on(density);
        std::vector<char> fg(size_t(w) * size_t(h));
        auto m = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelGray, 1, false), IntRect(0, 0, w, h), 2);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                // Foreground is 3 and background 2, which suits the default class map settings of
                // the labeller created below.
                fg[size_t(y * w + x)] = on(random) ? 1 : 0;
                *TypedSample<uint16_t>(*m, x, y, 0) = fg[size_t(y * w + x)] ? 3 : 2;
            }
        FloodResult const expected = floodFill(fg, w, h);
        ConnectedComponents cc;
        // run() reports whether there was any foreground, so an empty mask would count as correct
        // with a false result.
        ASSERT_EQ(cc.run(m), expected.regions > 0) << trial;
        EXPECT_EQ(cc.componentCount, expected.regions) << trial;
        EXPECT_EQ(cc.largestIndex, expected.largestFirst) << trial;
        // Pixels still holding 3 after the run; their number must be the size of the largest
        // region, so neither too much nor too little was erased.
        int kept = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                kept += *TypedSample<uint16_t>(*m, x, y, 0) == 3;
        EXPECT_EQ(kept, expected.largest) << trial;
    }
}

// run() changes its mask in place, so a test that needs the input again works on a copy.
BFImageBufferPtr copyOf(BFImageBufferPtr const& m)
{
    auto copy = std::make_shared<BFImageBuffer>(m->organization, m->area, m->bytesPerSample);
    copy->CopyFrom(m->area, *m);
    return copy;
}

// A copy of host on the device, labelled there; the image read back.
struct DeviceRun
{
    // The defaults describe a run that never started: if the image cannot be created or filled, ok
    // stays false and result stays null, and callers check result before reading it.
    bool ok = false;
    bool onDevice = false;
    int passes = 0;
    int regions = 0;
    int largest = -1;
    BFImageBufferPtr result;
};

// The host mask is only the source of the upload; the labelling works on the device image.
// configure sets up the labeller before the run, and an empty function leaves the class map
// defaults.
DeviceRun runOnDevice(std::shared_ptr<GPDevice> const& device, BFImageBufferPtr const& host,
                      std::function<void(ConnectedComponents&)> const& configure)
{
    DeviceRun r;
    GPImagePtr image = device->createImageFor(1, host, 3);
    if (!image || !device->writeImage(image, host))
        return r;
    ConnectedComponents cc;
    configure(cc);
    // No host mask is passed, so the input has to come from the device image.
    r.ok = cc.run(nullptr, image, device);
    r.onDevice = cc.labelledOnDevice;
    r.passes = cc.devicePasses;
    r.regions = cc.componentCount;
    r.largest = cc.largestIndex;
    r.result = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelGray, 1, false), host->area, 2);
    // Read back from the image itself, so result shows what a later user of that image would find,
    // whichever path did the work.
    if (!device->copyImage(r.result, image, IntRect()))
        r.result.reset();
    // When the labeller also offers a host-side label map, it must agree with the device image.
    if (r.ok && r.result && cc.labelMap())
    {
        EXPECT_EQ(text(cc.labelMap(), 0), text(r.result, 0));
    }
    return r;
}

// The same settings as in keepLargest, in a form that can be handed to runOnDevice.
void maskSettings(ConnectedComponents& cc)
{
    cc.isClassmap = false;
    cc.maskThreshold = 500;
    cc.backgroundValue = 0;
}

TEST(ConnectedComponents, DeviceLabelImageIsCleanedInPlace)
{
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    for (Case const& c : handMadeCases())
    {
        DeviceRun const r = runOnDevice(device, mask(c.in, 5, 2), maskSettings);
        EXPECT_TRUE(r.ok && r.onDevice) << c.what;
        ASSERT_NE(r.result, nullptr);
        EXPECT_EQ(text(r.result, 0), c.out) << c.what;
    }
    // No foreground: false, the image unchanged, as on the processor.
    std::vector<std::string> const empty = {"....", "...."};
    // An empty mask goes through the same upload and read-back, so an unwanted write to the image
    // would show in the text comparison.
    DeviceRun const none = runOnDevice(device, mask(empty), maskSettings);
    EXPECT_FALSE(none.ok);
    EXPECT_EQ(none.regions, 0);
    EXPECT_EQ(text(none.result, 0), empty);
}

// A serpentine: one region whose path runs back and forth across the image,
// so that a label has to travel against every sweep direction.
std::vector<char> serpentine(int w, int h)
{
    std::vector<char> fg(size_t(w) * size_t(h), 0);
    for (int y = 0; y < h; y += 2)
        for (int x = 0; x < w; ++x)
            fg[size_t(y * w + x)] = 1;
    // Odd rows hold one linking pixel, alternately at the right and the left end: y = 1 gives 0 %
    // 2 = 0 and the last column, y = 3 gives 1 % 2 = 1 and column 0. The path thus has to cross
    // the full width between links.
    for (int y = 1; y < h; y += 2)
        fg[size_t(y * w + ((y / 2) % 2 ? 0 : w - 1))] = 1;
    return fg;
}

TEST(ConnectedComponents, DeviceAndProcessorAgreeWithAFloodFill)
{
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    std::mt19937 random(23);
    for (int trial = 0; trial < 12; ++trial)
    {
        int const w = 17 + trial * 13, h = 11 + trial * 9;
        std::bernoulli_distribution on(0.3 + 0.03 * trial);
        std::vector<char> fg(size_t(w) * size_t(h));
        for (char& f : fg)
            f = on(random) ? 1 : 0;
        // Trials 3, 7 and 11 use the serpentine instead. The random values are drawn beforehand in
        // any case, so the other masks do not depend on this choice.
        if (trial % 4 == 3)
            fg = serpentine(w, h);
        // The area starts at (3, 1) while fg counts from zero. The expected largestFirst also
        // counts from the buffer's corner, so largestIndex must not include the origin.
        auto m = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelGray, 1, false),
                                                 IntRect(3, 1, 3 + w, 1 + h), 2);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                *TypedSample<uint16_t>(*m, 3 + x, 1 + y, 0) = fg[size_t(y * w + x)] ? 3 : 2;
        FloodResult const expected = floodFill(fg, w, h);
        // The processor cleans a copy, because m is uploaded afterwards and must still hold the
        // original mask.
        auto cpu = copyOf(m);
        ConnectedComponents cc;
        ASSERT_TRUE(cc.run(cpu)) << trial;
        DeviceRun const gpu = runOnDevice(device, m, [](ConnectedComponents&) {});
        ASSERT_TRUE(gpu.ok && gpu.onDevice) << trial;
        EXPECT_EQ(gpu.regions, expected.regions) << trial;
        EXPECT_EQ(gpu.largest, expected.largestFirst) << trial;
        EXPECT_EQ(cc.componentCount, expected.regions) << trial;
        ASSERT_NE(gpu.result, nullptr);
        // Compares the two paths pixel by pixel; the checks against the flood fill alone would not
        // show a region of the right size in the wrong place.
        EXPECT_EQ(text(gpu.result, 1), text(cpu, 1)) << trial;
        int kept = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                kept += *TypedSample<uint16_t>(*gpu.result, 3 + x, 1 + y, 0) == 3;
        EXPECT_EQ(kept, expected.largest) << trial;
    }
}

TEST(ConnectedComponents, DeviceFailuresFallBackToTheProcessor)
{
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    int const w = 60, h = 40;
    auto m = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelGray, 1, false), IntRect(0, 0, w, h), 2);
    // One region winding through all 40 rows, so its label needs more than one pass to settle. The
    // run with the default limit below confirms this.
    std::vector<char> const fg = serpentine(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            *TypedSample<uint16_t>(*m, x, y, 0) = fg[size_t(y * w + x)] ? 3 : 2;
    auto cpu = copyOf(m);
    ConnectedComponents reference;
    ASSERT_TRUE(reference.run(cpu));

    // Too few passes allowed: the processor finishes the job.
    DeviceRun const limited = runOnDevice(device, m, [](ConnectedComponents& cc) { cc.maxPasses = 1; });
    EXPECT_TRUE(limited.ok);
    EXPECT_FALSE(limited.onDevice);
    // The fallback must also write its result to the device image, since limited.result is read
    // from there.
    EXPECT_EQ(text(limited.result, 1), text(cpu, 1));
    DeviceRun const full = runOnDevice(device, m, [](ConnectedComponents&) {});
    EXPECT_TRUE(full.ok && full.onDevice);
    // Shows that the limit of 1 above really was too low; with a mask settled in a single pass,
    // the fallback would not have been exercised.
    EXPECT_GT(full.passes, 1);

    // The purge has no device form: the device labels, the processor purges.
    std::vector<std::string> rows(5, std::string(8, '.'));
    rows[0] = "##.#....";
    rows[1] = "##......";
    rows[3] = "......##";
    rows[4] = "......#.";
    DeviceRun const purged = runOnDevice(device, mask(rows), [](ConnectedComponents& cc) {
        maskSettings(cc);
        cc.saveLargest = false;
        cc.minComponentFraction = 0.1f;
    });
    // onDevice refers to the labelling, so it is true here although the purge ran on the
    // processor. The mask and the expected result are those of PurgesOnlyTheSmallRegions.
    EXPECT_TRUE(purged.ok && purged.onDevice);
    EXPECT_EQ(text(purged.result, 0), (std::vector<std::string>{"##......", "##......", "........", "........", "........"}));
}

TEST(ConnectedComponents, DebugDumpsNameTheirSteps)
{
    QTemporaryDir dir;
    // The dump folder is static and shared by all algorithms, so the previous one is put back
    // after the run. The check in between is an EXPECT, which does not leave the test early and
    // skip that step.
    QString const previous = ImagingAlgorithm::dumpFolder();
    ImagingAlgorithm::setDumpFolder(dir.path() + "/");
    ConnectedComponents cc;
    cc.debugDumps = true;
    auto m = mask({"3321", "3122", "1133"});
    EXPECT_TRUE(cc.run(m));
    ImagingAlgorithm::setDumpFolder(previous);
    // Sorted by name, so the comparison does not depend on the order in which the file system
    // lists the files.
    QStringList const files = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(files, (QStringList{"cmap-final_4x3x1.raw", "indices-final_4x3x1.raw", "indices-starting_4x3x1.raw",
                                  "source-starting_4x3x1.raw"}));
    // 16-bit labels, 32-bit indices.
    EXPECT_EQ(QFileInfo(dir.filePath("source-starting_4x3x1.raw")).size(), 4 * 3 * 2);
    // 12 pixels of 4 bytes make 48 bytes, which leaves no room for a header in the raw file.
    EXPECT_EQ(QFileInfo(dir.filePath("indices-final_4x3x1.raw")).size(), 4 * 3 * 4);
}

}  // namespace
