// Whole renders through the enlargement's pipeline with the job's own
// buffers: 8 and 16 bits, with and without alpha, 2x and 4x, over several
// blocks and strips. Every output pixel is written, the bytes do not depend
// on how the work was cut, and the grain repeats with its seed.

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>

#include <atomic>
#include <cmath>
#include <memory>
#include <random>
#include <stdexcept>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "Amplon.h"
#include "CreateFilter.h"
#include "MeshEnlargeRenderStage.h"
#include "OutputRowSink.h"
#include "ParameterKeys.h"
#include "RenderJob.h"
#include "RenderTestSupport.h"
#include "ResizeRenderStage.h"
#include "SyntheticImages.h"

using namespace amplon;
using namespace amplon::test;

namespace {

// Ramps, a hard edge, a thin line and fine noise: the kinds of content where
// a seam between strips would show.
template <typename T>
std::shared_ptr<Image<T>> TestPicture(PixelOrganization const& org, IntRect const& area, double full)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> noise(-0.06, 0.06);
    return std::make_shared<Image<T>>(MakeImage<T>(org, area, [&](int x, int y, int c) {
        if (org.hasAlpha && c == org.AlphaIndex())
            return std::floor(full * (x < 10 ? 0.0 : (y < 20 ? 1.0 : 0.6)));
        double v = 0.2 + 0.5 * x / area.Width() + 0.05 * c;
        if (x > 2 * y)
            v += 0.2;
        if (y == 17)
            v = 0.9;
        if (x > 30)
            v += noise(random);
        return std::floor(std::clamp(v, 0.0, 1.0) * full);
    }));
}

// Blocks of 8 x 8 with a level each and a gentle slope inside, shifted by (3, 5): what a strongly
// compressed JPEG leaves.
template <typename T>
std::shared_ptr<Image<T>> BlockyPicture(IntRect const& area, double full)
{
    return std::make_shared<Image<T>>(MakeImage<T>(Rgb(), area, [&](int x, int y, int c) {
        int const bx = (x + 3) / 8, by = (y + 5) / 8;
        double const v = 0.25 + 0.5 * ((bx * 37 + by * 11 + c * 5) % 7) / 7.0 + 0.004 * ((x + 3) % 8 + (y + 5) % 8);
        return std::floor(v * full);
    }));
}

template <typename T>
ResizeRenderStage<T>& ResizeStageOf(AmplonRenderPipeline<T>& pipeline)
{
    return dynamic_cast<ResizeRenderStage<T>&>(*pipeline.stages.back());
}

template <typename T>
MeshEnlargeRenderStage<T>& MeshStageOf(AmplonRenderPipeline<T>& pipeline)
{
    return dynamic_cast<MeshEnlargeRenderStage<T>&>(*pipeline.stages[1]);
}

struct RenderSetup
{
    int tasks = 1;
    int blockSide = 0;
    // The side of a streamed band's tiles; 0 keeps the pipeline's own.
    int tileSide = 0;
    int seed = 1;
    int factor = 2;
    int fill = 0;
    int jpegRepair = 0;
    // Resize strips per task; 0 keeps the stage's own.
    int stripsPerTask = 0;
    // Mesh tiles per block; 0 keeps the stage's own.
    int meshTiles = 0;
    // Parameters set beside the defaults.
    std::vector<std::pair<int, QVariant>> extra;
    // Where the rows go instead of an output buffer, and the render's code.
    std::shared_ptr<OutputRowSink> sink;
    int expected = 0;
};

template <typename T>
std::shared_ptr<Image<T>> Render(std::shared_ptr<Image<T>> const& source, RenderSetup const& s, int* result = nullptr)
{
    auto filter = std::dynamic_pointer_cast<Amplon>(CreateFilter());
    filter->eightBitPipeline.blockSide = s.blockSide;
    filter->sixteenBitPipeline.blockSide = s.blockSide;
    filter->eightBitPipeline.tileSide = s.tileSide;
    filter->sixteenBitPipeline.tileSide = s.tileSide;
    if (s.stripsPerTask > 0)
    {
        ResizeStageOf(filter->eightBitPipeline).stripsPerTask = s.stripsPerTask;
        ResizeStageOf(filter->sixteenBitPipeline).stripsPerTask = s.stripsPerTask;
    }
    MeshStageOf(filter->eightBitPipeline).tiles = s.meshTiles;
    MeshStageOf(filter->sixteenBitPipeline).tiles = s.meshTiles;
    RenderJob job;
    job.filter = filter;
    filter->setDefaultParameters(job.parameters);
    IntRect const& a = source->area;
    job.parameters.insert(keys::Width, double(a.Width() * s.factor));
    job.parameters.insert(keys::Height, double(a.Height() * s.factor));
    job.parameters.insert(keys::OriginalWidth, a.Width());
    job.parameters.insert(keys::OriginalHeight, a.Height());
    job.parameters.insert(keys::JpegRepairAmount, s.jpegRepair);
    for (auto const& [key, value] : s.extra)
        job.parameters.insert(key, value);
    job.pixelOrganization = source->organization;
    job.sourceArea = job.renderArea = job.wholeSourceArea = a;
    job.source = source;
    job.randomSeed = s.seed;
    job.multiThreaded = s.tasks > 1;
    job.taskCount = s.tasks;
    IntRect const out(0, 0, a.Width() * s.factor, a.Height() * s.factor);
    auto output = std::make_shared<Image<T>>(source->organization, out);
    output->Fill(static_cast<T>(s.fill), out);
    if (s.sink)
        job.rowSink = s.sink;
    else
        job.outputBuffer = output;
    int const code = job.Render().code;
    if (result)
        *result = code;
    EXPECT_EQ(code, s.expected);
    return output;
}

using Case = std::tuple<int /*bits*/, bool /*alpha*/, int /*factor*/>;

class EndToEnd : public ::testing::TestWithParam<Case>
{
protected:
    template <typename T>
    void Check(double full)
    {
        auto const [bits, alpha, factor] = GetParam();
        PixelOrganization const org = alpha ? Rgba() : Rgb();
        IntRect const area(0, 0, 56, 44);
        auto const source = TestPicture<T>(org, area, full);
        RenderSetup s;
        s.factor = factor;
        auto const single = Render<T>(source, s);
        ASSERT_EQ(single->area, IntRect(0, 0, 56 * factor, 44 * factor));
        if (alpha)
        {
            EXPECT_EQ(single->organization.alphaMode, 1);
        }

        // Cut into blocks of 48 and seven strips each, once over a buffer
        // of zeros and once over one at full scale: every pixel is written,
        // the same way both times, and as in one piece.
        s.tasks = 7;
        s.blockSide = 48;
        auto const cutOverZero = Render<T>(source, s);
        s.fill = int(full);
        auto const cutOverFull = Render<T>(source, s);
        EXPECT_TRUE(SamePixels(*cutOverZero, *cutOverFull));
        EXPECT_TRUE(SamePixels(*single, *cutOverZero));

        // One block in seven strips against one strip: the same bytes.
        s.blockSide = 0;
        s.fill = 0;
        auto const strips = Render<T>(source, s);
        EXPECT_TRUE(SamePixels(*single, *strips));

        // The grain repeats with its seed and changes with it.
        s.tasks = 1;
        auto const again = Render<T>(source, s);
        EXPECT_TRUE(SamePixels(*single, *again));
        s.seed = 2;
        auto const other = Render<T>(source, s);
        EXPECT_FALSE(SamePixels(*single, *other));
    }
};

} // namespace

TEST_P(EndToEnd, EveryPixelIsWrittenAlikeForAnyCutAndTheGrainFollowsTheSeed)
{
    if (std::get<0>(GetParam()) == 8)
    {
        Check<unsigned char>(255);
        return;
    }
    Check<unsigned short>(32768);
}

INSTANTIATE_TEST_SUITE_P(Renders, EndToEnd,
                         ::testing::Combine(::testing::Values(8, 16), ::testing::Bool(), ::testing::Values(2, 4)));

namespace {

// Taller than two working margins and a strip, so that the strips in the
// middle see neither end of the image: diagonal bands whose hard edges cross
// every strip edge, a thin line every 29 rows, a ramp across and noise on
// the right half; alpha in bands of half and full cover, clear at the left.
template <typename T>
std::shared_ptr<Image<T>> SeamPicture(PixelOrganization const& org, double full, int height = 160)
{
    std::mt19937 random(3);
    std::uniform_real_distribution<double> noise(-0.06, 0.06);
    IntRect const area(0, 0, 48, height);
    return std::make_shared<Image<T>>(MakeImage<T>(org, area, [&](int x, int y, int c) {
        if (org.hasAlpha && c == org.AlphaIndex())
            return x < 4 ? 0.0 : std::floor(full * ((x + y) / 17 % 2 ? 1.0 : 0.5));
        double v = 0.15 + 0.6 * x / area.Width() + 0.04 * c;
        if ((x + 2 * y) / 23 % 2)
            v += 0.2;
        if (y % 29 == 0)
            v = 0.9;
        if (x >= 24)
            v += noise(random);
        return std::floor(std::clamp(v, 0.0, 1.0) * full);
    }));
}

// An 8-bit picture through ImageMagick's JPEG encoder at quality 30 and back:
// real block artefacts. 16-bit samples take the levels at full scale 32768.
template <typename T>
std::shared_ptr<Image<T>> Quality30Jpeg()
{
    auto const picture = SeamPicture<unsigned char>(Rgb(), 255);
    IntRect const& a = picture->area;
    QTemporaryDir dir;
    QString const in = dir.filePath(QStringLiteral("in.ppm")), jpeg = dir.filePath(QStringLiteral("q30.jpg"));
    QString const back = dir.filePath(QStringLiteral("back.ppm"));
    QFile file(in);
    if (!file.open(QIODevice::WriteOnly))
        return nullptr;
    file.write(QStringLiteral("P6\n%1 %2\n255\n").arg(a.Width()).arg(a.Height()).toLatin1());
    for (int y = 0; y < a.Height(); ++y)
        file.write(reinterpret_cast<char const*>(picture->PixelAt(0, y)), a.Width() * 3);
    file.close();
    if (QProcess::execute(QStringLiteral("convert"), {in, QStringLiteral("-quality"), QStringLiteral("30"), jpeg}) != 0 ||
        QProcess::execute(QStringLiteral("convert"), {jpeg, QStringLiteral("-depth"), QStringLiteral("8"), back}) != 0)
        return nullptr;
    QFile decoded(back);
    if (!decoded.open(QIODevice::ReadOnly))
        return nullptr;
    QByteArray const bytes = decoded.readAll();
    QByteArray const header = QStringLiteral("P6\n%1 %2\n255\n").arg(a.Width()).arg(a.Height()).toLatin1();
    if (!bytes.startsWith(header) || bytes.size() != header.size() + a.Area() * 3)
        return nullptr;
    double const full = SampleTraits<T>::kFullScale;
    auto const* levels = reinterpret_cast<unsigned char const*>(bytes.constData() + header.size());
    return std::make_shared<Image<T>>(MakeImage<T>(Rgb(), a, [&](int x, int y, int c) {
        return std::floor(levels[(y * a.Width() + x) * 3 + c] * full / 255.0 + 0.5);
    }));
}

// One task over one block, seven tasks over one block and five tasks over
// blocks of the given side: the same bytes.
template <typename T>
void ExpectNoSeams(std::shared_ptr<Image<T>> const& source, RenderSetup s, int blockSide = 64)
{
    auto const single = Render<T>(source, s);
    s.tasks = 7;
    auto const strips = Render<T>(source, s);
    EXPECT_TRUE(SamePixels(*single, *strips)) << "seven strips";
    s.tasks = 5;
    s.blockSide = blockSide;
    auto const blocks = Render<T>(source, s);
    EXPECT_TRUE(SamePixels(*single, *blocks)) << "blocks of " << blockSide;
}

class NoSeams : public ::testing::TestWithParam<Case>
{
};

} // namespace

// Each strip's working buffer reaches far enough past its strip for the
// warp's edge map, the sharpening blurs and the output sharpening to read
// what they would read in one piece, so strips and blocks meet without a
// seam: the bytes are those of one task over the whole image.
TEST_P(NoSeams, StripsAndBlocksGiveTheBytesOfOnePiece)
{
    auto const [bits, alpha, factor] = GetParam();
    PixelOrganization const org = alpha ? Rgba() : Rgb();
    RenderSetup s;
    s.factor = factor;
    if (bits == 8)
        ExpectNoSeams<unsigned char>(SeamPicture<unsigned char>(org, 255), s);
    else
        ExpectNoSeams<unsigned short>(SeamPicture<unsigned short>(org, 32768), s);
}

INSTANTIATE_TEST_SUITE_P(Renders, NoSeams,
                         ::testing::Combine(::testing::Values(8, 16), ::testing::Bool(), ::testing::Values(2, 4)));

// The strongest sharpening, texture and grain, and the widest output
// sharpening of a method (3.25 x 2 pixels at 600 ppi) reach farthest: at 4x
// the working margin is about 390 rows, so the picture is 1600 rows high.
TEST(NoSeams, StrongSharpeningTextureAndGrain)
{
    RenderSetup s;
    s.factor = 4;
    s.extra = {{keys::SharpenAmount, 100}, {keys::TextureAmount, 100}, {keys::GrainAmount, 100},
               {keys::OutputSharpeningMethod, 2}, {keys::OutputSharpeningAmount, 2}, {keys::ResizedResolution, 600.0}};
    ExpectNoSeams<unsigned char>(SeamPicture<unsigned char>(Rgba(), 255, 400), s, 512);
    ExpectNoSeams<unsigned short>(SeamPicture<unsigned short>(Rgb(), 32768, 400), s, 512);
}

// The resize stage's strips run in waves of as many as the pool has threads:
// more, shorter strips and waves of any size give the bytes of one strip per
// task (the mesh stage's cut, which the task count sets, stays the same).
TEST(NoSeams, AnyResizeStripCountAndWaveSizeGiveTheSameBytes)
{
    QThreadPool* pool = QThreadPool::globalInstance();
    int const threads = pool->maxThreadCount();
    RenderSetup s;
    s.tasks = 2;
    s.extra = {{keys::GrainAmount, 40}, {keys::OutputSharpeningMethod, 1}, {keys::OutputSharpeningAmount, 2}};
    for (int factor : {2, 4})
    {
        s.factor = factor;
        s.stripsPerTask = 1;
        auto const eight = Render<unsigned char>(SeamPicture<unsigned char>(Rgba(), 255, 320), s);
        auto const sixteen = Render<unsigned short>(SeamPicture<unsigned short>(Rgb(), 32768, 320), s);
        // 640 or 1280 rows: 6 to 20 strips, some shorter than the working
        // margin, none under the stage's shortest (64 rows).
        for (auto const& [strips, wave] : {std::pair{3, 1}, std::pair{5, 2}, std::pair{9, 3}, std::pair{40, 4}})
        {
            pool->setMaxThreadCount(wave);
            s.stripsPerTask = strips;
            EXPECT_TRUE(SamePixels(*eight, *Render<unsigned char>(SeamPicture<unsigned char>(Rgba(), 255, 320), s)))
                << factor << "x, " << strips << " strips per task in waves of " << wave;
            EXPECT_TRUE(SamePixels(*sixteen, *Render<unsigned short>(SeamPicture<unsigned short>(Rgb(), 32768, 320), s)))
                << factor << "x, 16 bits, " << strips << " strips per task in waves of " << wave;
        }
        pool->setMaxThreadCount(threads);
    }
}

// The mesh tiles, in rows and columns, run beside the resize strips, each
// strip starting as soon as the tiles of the rows it reads are done, and
// the rows no strip still reads given back meanwhile: any tile count and
// any number of threads give the bytes of one mesh. On one thread the
// tasks run in the order of the list, each resize strip right after the
// last tile it waits for, so one that waited for too few would read rows
// not yet filled, and rows given back too early would read as zeros.
TEST(NoSeams, AnyMeshTileCountAndThreadCountGiveTheBytesOfOneMesh)
{
    QThreadPool* pool = QThreadPool::globalInstance();
    int const threads = pool->maxThreadCount();
    RenderSetup s;
    s.extra = {{keys::GrainAmount, 40}, {keys::OutputSharpeningMethod, 1}, {keys::OutputSharpeningAmount, 2}};
    for (int factor : {2, 3})
    {
        s.factor = factor;
        s.tasks = 1;
        s.meshTiles = 1;
        auto const eight = Render<unsigned char>(SeamPicture<unsigned char>(Rgba(), 255, 320), s);
        auto const sixteen = Render<unsigned short>(SeamPicture<unsigned short>(Rgb(), 32768, 320), s);
        s.tasks = 6;
        // Rows of tiles (the picture is tall and narrow); two columns of
        // them; three, each narrower than the mesh's margins.
        for (int tiles : {2, 8, 24, 60})
            for (int wave : {1, 3, 6})
            {
                pool->setMaxThreadCount(wave);
                s.meshTiles = tiles;
                EXPECT_TRUE(SamePixels(*eight, *Render<unsigned char>(SeamPicture<unsigned char>(Rgba(), 255, 320), s)))
                    << factor << "x, " << tiles << " tiles on " << wave << " threads";
                EXPECT_TRUE(
                    SamePixels(*sixteen, *Render<unsigned short>(SeamPicture<unsigned short>(Rgb(), 32768, 320), s)))
                    << factor << "x, 16 bits, " << tiles << " tiles on " << wave << " threads";
            }
        pool->setMaxThreadCount(threads);
        s.meshTiles = 0;
    }
}

// A quality-30 JPEG with the block repair on, 2x and 4x, 8 and 16 bits.
TEST(NoSeams, AQuality30JpegWithRepairOn)
{
    auto const jpeg8 = Quality30Jpeg<unsigned char>();
    auto const jpeg16 = Quality30Jpeg<unsigned short>();
    ASSERT_TRUE(jpeg8 && jpeg16) << "ImageMagick's convert made no JPEG";
    for (int factor : {2, 4})
    {
        RenderSetup s;
        s.factor = factor;
        s.jpegRepair = 60;
        ExpectNoSeams<unsigned char>(jpeg8, s);
        ExpectNoSeams<unsigned short>(jpeg16, s);
        // The repair found the blocks and changed the result.
        RenderSetup plain = s;
        plain.jpegRepair = 0;
        EXPECT_FALSE(SamePixels(*Render<unsigned char>(jpeg8, s), *Render<unsigned char>(jpeg8, plain))) << factor;
    }
}

TEST(EndToEnd, SixteenBitSamplesStayWithinFullScale)
{
    auto const source = TestPicture<unsigned short>(Rgba(), IntRect(0, 0, 40, 36), 32768);
    RenderSetup s;
    s.factor = 4;
    s.tasks = 3;
    s.fill = 65535;
    auto const out = Render<unsigned short>(source, s);
    for (int y = 0; y < out->area.bottom; ++y)
        for (int x = 0; x < out->area.right; ++x)
            for (int c = 0; c < 4; ++c)
                ASSERT_LE(out->PixelAt(x, y)[c], 32768) << x << "," << y << "," << c;
}

TEST(EndToEnd, JpegRepairGivesTheSameBytesForAnyCut)
{
    auto const source = BlockyPicture<unsigned char>(IntRect(0, 0, 64, 48), 255);
    RenderSetup s;
    s.jpegRepair = 60;
    s.factor = 2;
    auto const single = Render<unsigned char>(source, s);
    s.tasks = 5;
    s.blockSide = 48;
    auto const cut = Render<unsigned char>(source, s);
    EXPECT_TRUE(SamePixels(*single, *cut));
    // The repair changes the result.
    s.jpegRepair = 0;
    auto const plain = Render<unsigned char>(source, s);
    EXPECT_FALSE(SamePixels(*single, *plain));
}

// Pixel centres sit in the middle of their cells, so a source position u
// lands on (u + 0.5) f - 0.5 in an output f times as large. The centroid of
// a round spot off the grid (over its background) lands there at 2x and
// 4x, through the default steps (whose sharpening is symmetric about the
// spot); and flat fields keep their level to the sample: no step shifts
// the picture or biases its rounding.
TEST(EndToEnd, SpotsLandWherePixelCentresMapAndFlatLevelsStay)
{
    IntRect const area(0, 0, 40, 36);
    double const cx = 17.3, cy = 19.6, background = 60.0;
    auto const spot = std::make_shared<Image<unsigned char>>(MakeImage<unsigned char>(Rgb(), area, [&](int x, int y, int) {
        double const r2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        return std::floor(background + 150.0 * std::exp(-r2 / 8.0) + 0.5);
    }));
    RenderSetup s;
    s.extra = {{keys::GrainAmount, 0}};
    for (int factor : {2, 4})
    {
        s.factor = factor;
        auto const out = Render<unsigned char>(spot, s);
        double sum = 0.0, sumX = 0.0, sumY = 0.0;
        for (int y = out->area.top; y < out->area.bottom; ++y)
            for (int x = out->area.left; x < out->area.right; ++x)
            {
                double const v = out->PixelAt(x, y)[1] - background;
                sum += v;
                sumX += v * x;
                sumY += v * y;
            }
        ASSERT_GT(sum, 0.0);
        EXPECT_NEAR(sumX / sum, (cx + 0.5) * factor - 0.5, 0.1) << factor;
        EXPECT_NEAR(sumY / sum, (cy + 0.5) * factor - 0.5, 0.1) << factor;
    }
    s.factor = 2;
    for (int level : {0, 1, 37, 128, 254, 255})
    {
        auto const flat = std::make_shared<Image<unsigned char>>(
            MakeImage<unsigned char>(Rgb(), area, [level](int, int, int) { return double(level); }));
        auto const out = Render<unsigned char>(flat, s);
        int off = 0;
        for (int y = out->area.top; y < out->area.bottom; ++y)
            for (int x = out->area.left; x < out->area.right; ++x)
                for (int c = 0; c < 3; ++c)
                    off += out->PixelAt(x, y)[c] != level;
        EXPECT_EQ(off, 0) << level;
    }
}

TEST(EndToEnd, ReductionAndSameSizeRender)
{
    auto const source = TestPicture<unsigned char>(Rgb(), IntRect(0, 0, 60, 40), 255);
    for (int percent : {100, 50})
    {
        auto filter = CreateFilter();
        RenderJob job;
        job.filter = filter;
        filter->setDefaultParameters(job.parameters);
        job.parameters.insert(keys::Width, 60.0 * percent / 100);
        job.parameters.insert(keys::Height, 40.0 * percent / 100);
        job.pixelOrganization = Rgb();
        job.sourceArea = job.renderArea = job.wholeSourceArea = source->area;
        job.source = source;
        auto host = std::make_unique<RecordingHost>(
            source, std::make_shared<Image<unsigned char>>(Rgb(), IntRect(0, 0, 60 * percent / 100, 40 * percent / 100)));
        job.host = host.get();
        EXPECT_EQ(job.Render().code, 0) << percent;
        ASSERT_EQ(host->written.size(), 1u);
        EXPECT_EQ(host->written[0], IntRect(0, 0, 60 * percent / 100, 40 * percent / 100));
    }
}

namespace {

// The rows a render hands over, put together into the whole output; it
// notes any band out of order, not full width or of another layout, and
// any two calls at once. failAt: the band (from 0) that throws.
template <typename T>
class CollectedRows : public OutputRowSink
{
public:
    CollectedRows(PixelOrganization const& org, IntRect const& area) : image(std::make_shared<Image<T>>(org, area)) {}

    void Rows(BFImageBuffer const& rows) override
    {
        if (inside.exchange(true))
            overlapped = true;
        int const band = bands++;
        if (band == failAt)
        {
            inside = false;
            throw std::runtime_error("the disk went away");
        }
        if (rows.area.top != next || rows.area.left != image->area.left || rows.area.right != image->area.right ||
            rows.bytesPerSample != int(sizeof(T)) || rows.pixelStride != image->pixelStride)
            misplaced = true;
        else
        {
            image->CopyFrom(rows.area, rows);
            next = rows.area.bottom;
        }
        std::this_thread::yield();
        inside = false;
    }

    std::shared_ptr<Image<T>> image;
    int next = 0;
    int bands = 0;
    int failAt = -1;
    bool misplaced = false;
    std::atomic<bool> inside{false};
    std::atomic<bool> overlapped{false};
};

template <typename T>
void ExpectStreamedAsWhole(std::shared_ptr<Image<T>> const& source, int factor)
{
    struct Cut
    {
        int tasks, stripsPerTask, blockSide, tileSide;
    };
    // One strip; strips in one wave; shorter strips in waves; an output
    // larger than a block, in bands of its working margins; bands of rows of
    // small tiles.
    for (Cut const c : {Cut{1, 1, 0, 0}, Cut{3, 1, 0, 0}, Cut{7, 2, 0, 0}, Cut{4, 5, 0, 0}, Cut{5, 1, 64, 0},
                        Cut{5, 1, 64, 24}})
    {
        RenderSetup s;
        s.factor = factor;
        s.tasks = c.tasks;
        s.stripsPerTask = c.stripsPerTask;
        s.blockSide = c.blockSide;
        s.tileSide = c.tileSide;
        s.extra = {{keys::GrainAmount, 40}, {keys::OutputSharpeningMethod, 1}, {keys::OutputSharpeningAmount, 2}};
        auto const whole = Render<T>(source, s);
        auto const rows = std::make_shared<CollectedRows<T>>(source->organization, whole->area);
        s.sink = rows;
        Render<T>(source, s);
        std::string const cut = std::to_string(factor) + "x, " + std::to_string(c.tasks) + " tasks, " +
                                std::to_string(c.stripsPerTask) + " strips per task, blocks " +
                                std::to_string(c.blockSide) + ", tiles " + std::to_string(c.tileSide);
        EXPECT_FALSE(rows->misplaced) << cut;
        EXPECT_FALSE(rows->overlapped) << cut;
        EXPECT_EQ(rows->next, whole->area.bottom) << cut;
        EXPECT_TRUE(SamePixels(*whole, *rows->image)) << cut;
        // Bands of one row of tiles 24 pixels a side: one hand-over a band.
        if (c.tileSide > 0)
        {
            EXPECT_EQ(rows->bands, (whole->area.Height() + 23) / 24) << cut;
        }
        else if (c.tasks == 1)
        {
            EXPECT_EQ(rows->bands, 1) << cut;
        }
        else if (c.blockSide == 0)
        {
            EXPECT_GE(rows->bands, c.tasks) << cut;
        }
    }
}

} // namespace

// Rows handed over as the strips finish, top to bottom, make the bytes of
// the render into one image, for any strip count and wave, in one band or
// in bands of strips or of rows of tiles, 8 and 16 bits.
TEST(RowSink, StreamedRowsComeInOrderWithTheBytesOfTheWholeOutput)
{
    for (int factor : {2, 4})
    {
        ExpectStreamedAsWhole<unsigned char>(SeamPicture<unsigned char>(Rgba(), 255, 160), factor);
        ExpectStreamedAsWhole<unsigned short>(SeamPicture<unsigned short>(Rgb(), 32768, 160), factor);
    }
}

// A sink that fails ends the render with a failure, and is handed nothing
// after it.
TEST(RowSink, AFailingSinkEndsTheRenderAndGetsNothingMore)
{
    auto const source = SeamPicture<unsigned char>(Rgb(), 255, 160);
    for (int failAt : {0, 1, 3})
    {
        RenderSetup s;
        s.tasks = 7;
        s.expected = -1;
        auto const rows = std::make_shared<CollectedRows<unsigned char>>(Rgb(), IntRect(0, 0, 96, 320));
        rows->failAt = failAt;
        s.sink = rows;
        Render<unsigned char>(source, s);
        EXPECT_EQ(rows->bands, failAt + 1) << failAt;
        // Seven strips of 45 rows (the last 50).
        EXPECT_EQ(rows->next, 45 * failAt) << failAt;
    }
}
