/*
 * Runs the camera denoise on synthetic rasters whose clean values are known, so that the error
 * before and after can be measured. A scene function gives the clean value of each sample,
 * noisyRaster adds noise from the electronic noise model, and the fixture's run denoises the
 * raster in place with the shared edit settings. As the input is overwritten, tests copy it first
 * or measure its error beforehand. The random seeds are fixed, so a test sees the same noise each
 * time. Most tests use the processor, and one compares it with an OpenCL device.
 */
#include "CameraDenoise.h"

#include "CameraProfile.h"
#include "CameraProfileManager.h"
#include "ColorManager.h"
#include "DngCameraProfile.h"
#include "EditParameterTable.h"
#include "ElectronicNoiseModel.h"
#include "FourCharCode.h"
#include "ImageMediaItem.h"
#include "MediaParams.h"
#include "OpenCLTestDevice.h"
#include "NoiseCameraProfile.h"
#include "RawTestFiles.h"

#include <gtest/gtest.h>

#include <QUuid>

#include <cmath>
#include <cstring>
#include <random>
#include <utility>

namespace {

std::shared_ptr<CameraProfile> noiseProfile()
{
    return nikonD7000NoiseProfile();
}

ImageMediaItem item(int width, int height, int iso, QString const& file = "shot.NEF")
{
    ImageMediaItem i(QUuid::createUuid(), 1, 1, QSize(width, height));
    i.setFolder("/photos");
    i.setFileName(file);
    ImageMediaItemMetadata m;
    m.iso = iso;
    m.cameraMake = "Nikon";
    m.cameraModel = "D7000";
    i.setMetadata(m);
    return i;
}

// A clean scene of flat patches and an edge, in linear camera values.
float scene(int x, int y, int c)
{
    // Left of x = 150 is the dark patch; to its right a bright patch lies below a medium one, with
    // the edge at y = 120. For example, scene(200, 150, 0) is 30000 * 0.6 = 18000.
    float const base = x < 150 ? 3000.0f : (y < 120 ? 12000.0f : 30000.0f);
    return base * (c == 1 ? 1.0f : (c == 0 ? 0.6f : 0.45f));
}

// Three flat columns of 128 pixels: grey, a saturated orange and a saturated
// blue whose weakest channel is a fifth of its strongest.
float flatPatches(int x, int, int c)
{
    float const tint[3][3] = {{0.7f, 1.0f, 0.7f}, {1.12f, 0.5f, 0.21f}, {0.21f, 0.6f, 1.05f}};
    // The column index is capped at 2, so an x beyond 383 still reads the blue patch. That patch
    // runs from 9000 * 0.21 = 1890 to 9000 * 1.05 = 9450.
    return 9000.0f * tint[std::min(x / 128, 2)][c];
}

// The scene with noise drawn from the camera's linear noise law at iso.
BFImageBufferPtr noisyRaster(int width, int height, float iso, unsigned seed, bool noisy = true,
                             float (*clean)(int, int, int) = scene)
{
    // The record is filled in by hand, so the noise put into the raster does not depend on the
    // profile that the denoiser looks up.
    ElectronicNoiseModel model;
    CameraNoiseRecord record;
    record.xPixels = 4928;
    record.yPixels = 3264;
    record.sensorWidth = 23.6f;
    record.sensorHeight = 15.6f;
    record.baseISO = 100.0f;
    record.baseDR = 11.0f;
    record.highISO = 6400.0f;
    record.highDR = 7.0f;
    record.pixelDeadDim = 0.25f;
    model.setCameraData(record);
    model.setIso(65535, iso);
    // The generator is local and seeded by the caller: the same arguments give the same raster,
    // which lets a test build one twice instead of copying it.
    std::mt19937 random(seed);
    std::normal_distribution<float> normal(0.0f, 1.0f);
    auto raster = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, false),
                                                  IntRect(0, 0, width, height), 2, false);
    raster->maxValue = 65535;
    raster->organization.SetColorSpace(ColorManager::kCameraNative);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
            {
                float const value = clean(x, y, c);
                // The model gives a variance, so its square root scales the unit normal draw. The
                // variance is taken at the clean value, which makes the noise depend on the
                // signal. The sum is then clamped to 16 bits before the cast, as a negative or too
                // large float could not be converted.
                float const v = noisy ? value + std::sqrt(model.varianceAt(int(value))) * normal(random) : value;
                *TypedSample<uint16_t>(*raster, x, y, c) = uint16_t(std::min(65535.0f, std::max(0.0f, v)));
            }
    return raster;
}

// Root mean square error against scene, so it is meaningful just for rasters made from that
// function. It expects 16-bit samples and an area that starts at (0, 0).
double rmse(BFImageBuffer const& image)
{
    double sum = 0.0;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            for (int c = 0; c < 3; ++c)
            {
                double const d = double(*TypedSample<uint16_t>(image, x, y, c)) - double(scene(x, y, c));
                sum += d * d;
            }
    return std::sqrt(sum / (3.0 * image.Width() * image.Height()));
}

// A copy with memory of its own (the copy constructor shares the samples).
BFImageBufferPtr copyOf(BFImageBuffer const& image)
{
    auto copy = std::make_shared<BFImageBuffer>(image.organization, image.area, image.bytesPerSample, image.userFlag);
    copy->maxValue = image.maxValue;
    copy->CopyFrom(image.area, image);
    return copy;
}

// Compares row by row, so bytes between the end of one row and the start of the next do not count.
// Both rasters must be 16-bit RGB of the same size, as the dimensions are taken from the first.
bool sameSamples(BFImageBuffer const& a, BFImageBuffer const& b)
{
    for (int y = 0; y < a.Height(); ++y)
        if (std::memcmp(TypedSample<uint16_t>(a, 0, y, 0), TypedSample<uint16_t>(b, 0, y, 0),
                        size_t(a.Width()) * 3 * sizeof(uint16_t)) != 0)
            return false;
    return true;
}

// GoogleTest builds a new fixture for each test, so settings changed in one test do not reach
// another. The profile has to be installed before the first run, since the denoiser finds it by
// the camera that item names.
class CameraDenoiseRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerEditParameters();
        installed.manager().addProfile(noiseProfile());
        // These two are the luma and chroma strengths. Both are on by default here, and tests that
        // want a single stage set them to 0.
        edit.setValue(fourCharCode("NPlm"), 1.0);
        edit.setValue(fourCharCode("NPch"), 1.0);
    }
    bool run(ImageMediaItem const& i, BFImageBufferPtr const& raster, bool gpu = false, int threads = 0)
    {
        // A new denoiser for each call keeps runs independent. Tests about state carried from one
        // run to the next use their own object instead.
        CameraDenoise d;
        return d.denoise_image(i, edit, 0, raster->area, raster->area, raster, threads, gpu);
    }
    RawTestFiles::InstalledManager installed;
    MediaParams edit;
};

} // namespace

// Each case closes one gate of the run and expects every sample to stay as it was. Having nothing
// to do counts as success; a forced profile that cannot be found is the one case that returns
// false.
TEST_F(CameraDenoiseRunTest, GatesLeaveTheRasterAlone)
{
    struct Case
    {
        const char* what;
        int fullWidth, fullHeight, iso;
        QString file;
        int key;
        QVariant value;
        bool result;
    };
    // A key of 0 means that no setting is changed. In the thumbnail case one raster pixel stands
    // for about 26667 / 400 = 67 pixels of the full image, against 1600 / 400 = 4 in the others.
    const Case cases[] = {
        {"switched off", 1600, 1200, 3200, "a.NEF", fourCharCode("CFnr"), false, true},
        {"jpeg: manual mode", 1600, 1200, 3200, "a.jpg", 0, {}, true},
        {"no ISO", 1600, 1200, 0, "a.NEF", 0, {}, true},
        {"detail slider moved", 1600, 1200, 3200, "a.NEF", fourCharCode("CFdd"), 60, true},
        {"no strength", 1600, 1200, 3200, "a.NEF", fourCharCode("NPlm"), 0.0, true},
        {"a thumbnail of a large image", 26667, 20000, 3200, "a.NEF", 0, {}, true},
        {"forced profile not found", 1600, 1200, 3200, "a.jpg", fourCharCode("CFnp"), QString("Other"), false},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.what);
        MediaParams saved = edit;
        if (c.key)
            edit.setValue(c.key, c.value);
        // Either strength alone would still give the run work to do, so the case without strength
        // must clear both.
        if (c.key == fourCharCode("NPlm"))
            edit.setValue(fourCharCode("NPch"), 0.0);
        // The case that expects failure needs this second setting besides the profile's name.
        if (!c.result)
            edit.setValue(fourCharCode("CFtp"), 1);
        BFImageBufferPtr raster = noisyRaster(400, 300, 3200.0f, 1);
        BFImageBufferPtr before = copyOf(*raster);
        EXPECT_EQ(run(item(c.fullWidth, c.fullHeight, c.iso, c.file), raster), c.result);
        EXPECT_TRUE(sameSamples(*raster, *before));
        // Restoring the settings keeps a case from closing the gates of those after it.
        edit = saved;
    }
    // A marked raster and one that is not linear camera RGB.
    BFImageBufferPtr marked = noisyRaster(400, 300, 3200.0f, 1);
    marked->userFlag = true;
    BFImageBufferPtr other = noisyRaster(400, 300, 3200.0f, 1);
    other->organization.SetColorSpace(ColorManager::kRLSE);
    for (BFImageBufferPtr const& r : {marked, other})
    {
        BFImageBufferPtr before = copyOf(*r);
        EXPECT_TRUE(run(item(1600, 1200, 3200), r));
        EXPECT_TRUE(sameSamples(*r, *before));
    }
}

// A caller skips its private copy of a raster the run would leave at once;
// a raw that the camera's model denoises must never be taken for one.
TEST_F(CameraDenoiseRunTest, OnlyRunsThatCannotChangeTheRasterAreLeftAloneAtOnce)
{
    struct Case
    {
        const char* what;
        QString file;
        bool marked;
        bool leftAlone;
    };
    const Case cases[] = {
        {"raw in profile mode", "a.NEF", false, false},
        {"jpeg: manual mode", "a.jpg", false, true},
        {"marked raw", "a.NEF", true, true},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.what);
        BFImageBufferPtr raster = noisyRaster(400, 300, 3200.0f, 1);
        raster->userFlag = c.marked;
        ImageMediaItem const shot = item(1600, 1200, 3200, c.file);
        // The prediction is asked for before the run, while the raster still has its input values,
        // and is then held against what the run really did.
        EXPECT_EQ(CameraDenoise::leavesAlone(shot, edit, *raster), c.leftAlone);
        BFImageBufferPtr before = copyOf(*raster);
        ASSERT_TRUE(run(shot, raster));
        EXPECT_EQ(sameSamples(*raster, *before), c.leftAlone);
    }
}

TEST_F(CameraDenoiseRunTest, ScaleAndPyramidDepth)
{
    CameraDenoise d;
    // The factor is full size over raster size: 8000 / 2000 = 4.
    EXPECT_FLOAT_EQ(d.set_scale_factor(IntRect(0, 0, 2000, 1500), IntRect(0, 0, 8000, 6000)), 4.0f);
    d.minSide = 1500;
    // The expected depth fits one level less for each halving already in the raster: 5 - log2(4) =
    // 3. The next raster is reduced by 8000 / 240 = 33.3, more than 2^5 = 32, so no level is left.
    EXPECT_EQ(d.pyramid_depth(5), 3);
    d.set_scale_factor(IntRect(0, 0, 240, 180), IntRect(0, 0, 8000, 6000));
    EXPECT_EQ(d.pyramid_depth(5), 0);
    d.scaleFactor = 1.0f;
    d.minSide = 200;
    EXPECT_EQ(d.pyramid_depth(5), 0); // 200 / 32 = 6 < 7
    d.minSide = 224;
    // 224 / 32 = 7 just reaches the limit. Together with the case above it shows that a raster too
    // small for the full depth gets no levels at all, not a smaller number.
    EXPECT_EQ(d.pyramid_depth(5), 5);
    // Panorama-sized counts do not overflow.
    EXPECT_FLOAT_EQ(d.set_scale_factor(IntRect(0, 0, 50000, 50000), IntRect(0, 0, 100000, 100000)), 2.0f);
}

TEST_F(CameraDenoiseRunTest, DenoisesTowardsTheCleanScene)
{
    for (float iso : {800.0f, 6400.0f})
    {
        SCOPED_TRACE(iso);
        BFImageBufferPtr raster = noisyRaster(400, 300, iso, 3);
        double const before = rmse(*raster);
        // The item has the raster's own size, so the scale factor is 1 and the noise is that of an
        // unreduced picture.
        ASSERT_TRUE(run(item(400, 300, int(iso)), raster));
        double const after = rmse(*raster);
        EXPECT_LT(after, 0.8 * before) << before << " -> " << after;
        // The run converts to other colour spaces on its way, so the test also checks that the
        // caller gets back camera values in 16 bits.
        EXPECT_EQ(raster->organization.colorSpace, ColorManager::kCameraNative);
        EXPECT_EQ(raster->bytesPerSample, 2);
    }
}

// 8-bit display value of a linear camera value (gamma 1/2.2).
double display(double v)
{
    // The lower bound keeps a negative value out of pow, which would give NaN for a fractional
    // exponent. For example, 9000 gives 255 * (9000 / 65535)^(1 / 2.2), about 103.4.
    return 255.0 * std::pow(std::max(v, 0.0) / 65535.0, 1.0 / 2.2);
}

// On flat patches, grey and saturated, the noise at least halves and the
// mean stays within half an 8-bit display step: per channel of each patch,
// away from the raster's border.
TEST_F(CameraDenoiseRunTest, FlatPatchesLoseNoiseAndKeepTheirMean)
{
    for (int iso : {3200, 12800})
    {
        SCOPED_TRACE(iso);
        BFImageBufferPtr raster = noisyRaster(384, 256, float(iso), 7, true, flatPatches);
        BFImageBufferPtr const before = copyOf(*raster);
        ASSERT_TRUE(run(item(384, 256, iso), raster));
        for (int patch = 0; patch < 3; ++patch)
            for (int c = 0; c < 3; ++c)
            {
                SCOPED_TRACE(testing::Message() << "patch " << patch << " channel " << c);
                // The patch is constant, so one lookup serves all its pixels, and the sums below
                // collect errors instead of sample values.
                double const clean = flatPatches(patch * 128, 0, c);
                double sum = 0.0, inputSquares = 0.0, outputSquares = 0.0;
                int count = 0;
                // A margin of 16 pixels keeps the neighbouring patch and the border out. That
                // leaves 96 * 224 = 21504 samples per channel, enough for a steady mean.
                for (int y = 16; y < 240; ++y)
                    for (int x = patch * 128 + 16; x < patch * 128 + 112; ++x)
                    {
                        double const in = *TypedSample<uint16_t>(*before, x, y, c) - clean;
                        double const out = *TypedSample<uint16_t>(*raster, x, y, c) - clean;
                        sum += out;
                        inputSquares += in * in;
                        outputSquares += out * out;
                        ++count;
                    }
                double const mean = sum / count;
                EXPECT_NEAR(display(clean + mean), display(clean), 0.5);
                // Taking off the squared mean leaves the spread around the output's own mean. A
                // shift of the whole patch is therefore judged by the check above and noise by
                // this one.
                EXPECT_LT(std::sqrt(outputSquares / count - mean * mean), 0.5 * std::sqrt(inputSquares / count));
            }
    }
}

// A zone plate whose rings span the coarse pyramid levels: the denoise
// keeps the rings while it takes the noise, so the error to the clean plate
// falls well below the noise, more so at the higher ISO.
float zonePlate(int x, int y, int c)
{
    // The centre is that of a 1024 by 768 raster, and the rings get finer outwards. At the left
    // and right edges u is 0.5, so the phase moves by 1800 * 0.5 / 1024 = 0.88 radians per pixel,
    // a ring about every 7 pixels.
    float const u = float(x - 512) / 1024.0f, v = float(y - 384) / 1024.0f;
    return (9000.0f + 6000.0f * std::cos(900.0f * (u * u + v * v))) * (c == 1 ? 1.0f : 0.7f);
}

TEST_F(CameraDenoiseRunTest, AZonePlateKeepsItsRingsAtHighIso)
{
    struct Case
    {
        int iso;
        double share; // largest error after, as a share of the error before
    };
    // The limits are shares of the noise that went in, so the higher ISO has to lose a larger part
    // of a larger error.
    for (Case const k : {Case{3200, 0.6}, Case{12800, 0.48}})
    {
        SCOPED_TRACE(k.iso);
        BFImageBufferPtr raster = noisyRaster(1024, 768, float(k.iso), 7, true, zonePlate);
        // Measures the distance to the clean plate, not the smoothness, so a run that blurred the
        // rings away would fail as well. The outer 16 pixels are left out.
        auto error = [](BFImageBuffer const& image) {
            double sum = 0.0;
            int count = 0;
            for (int y = 16; y < 752; ++y)
                for (int x = 16; x < 1008; ++x)
                    for (int c = 0; c < 3; ++c, ++count)
                    {
                        double const d = double(*TypedSample<uint16_t>(image, x, y, c)) - double(zonePlate(x, y, c));
                        sum += d * d;
                    }
            return std::sqrt(sum / count);
        };
        double const before = error(*raster);
        ASSERT_TRUE(run(item(1024, 768, k.iso), raster));
        EXPECT_LT(error(*raster), k.share * before) << before << " -> " << error(*raster);
    }
}

// Fine repeating texture: stripes three pixels wide, plain and under a
// saturated tint, and a zone plate's rings. Their copies a few pixels apart
// let the run take far more noise than smoothing alone can without blurring
// them.
float stripes(int x, int, int c)
{
    // Pixels 0 to 2 are dark and 3 to 5 bright, so the pattern repeats every 6 pixels and is the
    // same in every row.
    return ((x / 3) % 2 ? 14000.0f : 7000.0f) * (c == 1 ? 1.0f : 0.7f);
}

float tintedStripes(int x, int y, int c)
{
    float const tint[3] = {1.6f, 0.5f, 0.3f};
    // The brightest sample is 14000 * 0.7 * 1.6 = 15680 and the darkest 7000 * 0.7 * 0.3 = 1470,
    // so the cap does not flatten the stripes.
    return std::min(60000.0f, stripes(x, y, c) * tint[c]);
}

TEST_F(CameraDenoiseRunTest, FineRepeatingTextureLosesMostOfItsNoise)
{
    struct Case
    {
        char const* name;
        float (*clean)(int, int, int);
        int iso;
        double share; // error after, as a share of the error before
    };
    // The tinted case gets a looser limit than the plain stripes, and the zone plate the loosest.
    // The plain stripes must reach the same share at ISO 800 as at 3200.
    for (Case const k : {Case{"stripes", stripes, 3200, 0.3}, Case{"tinted stripes", tintedStripes, 3200, 0.35},
                         Case{"zone plate", zonePlate, 3200, 0.42}, Case{"stripes", stripes, 800, 0.3}})
    {
        SCOPED_TRACE(testing::Message() << k.name << " " << k.iso);
        BFImageBufferPtr raster = noisyRaster(1024, 768, float(k.iso), 9, true, k.clean);
        // The clean function comes from the current case, so each pattern is measured against
        // itself.
        auto error = [&](BFImageBuffer const& image) {
            double sum = 0.0;
            int count = 0;
            for (int y = 16; y < 752; ++y)
                for (int x = 16; x < 1008; ++x)
                    for (int c = 0; c < 3; ++c, ++count)
                    {
                        double const d = double(*TypedSample<uint16_t>(image, x, y, c)) - double(k.clean(x, y, c));
                        sum += d * d;
                    }
            return std::sqrt(sum / count);
        };
        double const before = error(*raster);
        ASSERT_TRUE(run(item(1024, 768, k.iso), raster));
        EXPECT_LT(error(*raster), k.share * before) << before << " -> " << error(*raster);
    }
}

TEST_F(CameraDenoiseRunTest, RetryAfterTheDeviceAndThreadCountsGiveTheSamePicture)
{
    BFImageBufferPtr fresh = noisyRaster(400, 300, 3200.0f, 5);
    BFImageBufferPtr retried = copyOf(*fresh);
    BFImageBufferPtr oneThread = copyOf(*fresh);
    ASSERT_TRUE(run(item(400, 300, 3200), fresh));
    // The media cache's order on one object: device, then the processor.
    CameraDenoise d;
    ImageMediaItem const i = item(400, 300, 3200);
    // This test enables no device, so the first attempt has to fail. It must also leave the raster
    // and the denoiser fit for the second one; anything left over would show as a difference from
    // the fresh run.
    EXPECT_FALSE(d.denoise_image(i, edit, 0, retried->area, retried->area, retried, 0, true));
    ASSERT_TRUE(d.denoise_image(i, edit, 0, retried->area, retried->area, retried, 0, false));
    EXPECT_TRUE(sameSamples(*fresh, *retried));
    // A single thread must match the default thread setting byte for byte, so the split of the
    // work may not influence any sample.
    ASSERT_TRUE(run(i, oneThread, false, 1));
    EXPECT_TRUE(sameSamples(*fresh, *oneThread));
}

// Every stage on, at two noise levels: one thread and eight, and the eight
// again on a fresh copy, give the same bytes.
TEST_F(CameraDenoiseRunTest, EveryThreadCountAndRunGivesTheSameBytes)
{
    // These settings add the optional stages to the two strengths that the fixture turns on, so
    // that each stage's threading is covered.
    edit.setValue(fourCharCode("NPns"), 0.5);
    edit.setValue(fourCharCode("NPhp"), 0.5);
    edit.setValue(fourCharCode("NPfg"), 0.5);
    for (int iso : {800, 6400})
    {
        SCOPED_TRACE(iso);
        BFImageBufferPtr const source = noisyRaster(640, 480, float(iso), 9);
        ImageMediaItem const i = item(640, 480, iso);
        BFImageBufferPtr const one = copyOf(*source);
        BFImageBufferPtr const eight = copyOf(*source);
        BFImageBufferPtr const again = copyOf(*source);
        ASSERT_TRUE(run(i, one, false, 1));
        ASSERT_TRUE(run(i, eight, false, 8));
        ASSERT_TRUE(run(i, again, false, 8));
        // Without this check, runs that did nothing would pass the two comparisons below.
        EXPECT_FALSE(sameSamples(*one, *source));
        EXPECT_TRUE(sameSamples(*one, *eight));
        // The same thread count twice catches results that depend on the order in which threads
        // happen to finish.
        EXPECT_TRUE(sameSamples(*eight, *again));
    }
}

TEST_F(CameraDenoiseRunTest, HotPixelsAreRepairedInTheRun)
{
    // Hot-pixel repair alone: a planted bright and a planted dark pixel in the
    // flat dark patch come back near the patch, the rest of the raster only
    // passes through the code-value round trip.
    edit.setValue(fourCharCode("NPlm"), 0.0);
    edit.setValue(fourCharCode("NPch"), 0.0);
    edit.setValue(fourCharCode("NPhp"), 0.5);
    BFImageBufferPtr raster = noisyRaster(400, 300, 800.0f, 3);
    // Copied before the two pixels are planted, so it holds the raster's own noisy values for the
    // comparison with untouched places.
    BFImageBufferPtr const before = copyOf(*raster);
    for (int c = 0; c < 3; ++c)
    {
        *TypedSample<uint16_t>(*raster, 60, 50, c) = 60000;
        *TypedSample<uint16_t>(*raster, 100, 200, c) = 5;
    }
    ASSERT_TRUE(run(item(400, 300, 800), raster));
    for (int c = 0; c < 3; ++c)
    {
        SCOPED_TRACE(c);
        for (auto [x, y] : {std::pair{60, 50}, std::pair{100, 200}})
        {
            double const v = *TypedSample<uint16_t>(*raster, x, y, c);
            // In channel 1 the patch is 3000, so the result may be off by 750. Neither planted
            // value, 60000 or 5, would pass unrepaired.
            EXPECT_NEAR(v, scene(x, y, c), 0.25 * scene(x, y, c)) << x << "," << y;
        }
        // One point in each of the three patches: dark, medium and bright.
        for (auto [x, y] : {std::pair{20, 20}, std::pair{300, 100}, std::pair{380, 280}})
        {
            double const was = *TypedSample<uint16_t>(*before, x, y, c);
            // The allowance is relative with a small fixed part for rounding: a sample of 3000 may
            // move by 32.
            EXPECT_NEAR(*TypedSample<uint16_t>(*raster, x, y, c), was, 0.01 * was + 2.0) << x << "," << y;
        }
    }
}

// Calls the two single passes directly, first the one on camera values and then the one on RLSE
// codes, each on a new raster made from the same seed.
TEST_F(CameraDenoiseRunTest, SingleStagePassesDenoiseInPlace)
{
    for (bool rlse : {false, true})
    {
        SCOPED_TRACE(rlse);
        BFImageBufferPtr raster = noisyRaster(400, 300, 6400.0f, 9);
        BFImageBufferPtr before = copyOf(*raster);
        double const noisy = rmse(*raster);
        CameraDenoise d;
        ImageMediaItem const i = item(400, 300, 6400);
        bool const ok = rlse ? d.denoise_laplacian_dmz_rlse(i, edit, 0, raster->area, raster->area, raster, 0)
                             : d.denoise_laplacian_dmz(i, edit, 0, raster->area, raster->area, raster, 0);
        ASSERT_TRUE(ok);
        EXPECT_LT(rmse(*raster), 0.9 * noisy);
        EXPECT_EQ(raster->bytesPerSample, 2);
        // The camera pass never moves a sample above the noise floor by more
        // than three noise deviations of its value before.
        if (!rlse)
        {
            ElectronicNoiseModel model;
            // The limit has to be computed from the record that the pass itself loaded, or the
            // deviations below would belong to another noise law.
            CameraNoiseRecord r = d.noiseParameters.cameraRecord();
            model.setCameraData(r);
            model.setIso(65535, 6400.0f);
            // Samples at or below a signal-to-noise ratio of 1 are not limited.
            int floors[3] = {0, 0, 0};
            ASSERT_TRUE(model.snrThresholds(1.0f, floors[0], floors[1], floors[2]));
            for (int y = 0; y < 300; y += 7)
                for (int x = 0; x < 400; x += 5)
                {
                    // Looks at channel 1 on a coarse grid, which is enough to find a limit that is
                    // not applied.
                    float const o = *TypedSample<uint16_t>(*before, x, y, 1);
                    float const n = *TypedSample<uint16_t>(*raster, x, y, 1);
                    if (o <= float(floors[1]))
                        continue;
                    // The extra 1 covers the rounding to whole code values.
                    ASSERT_LE(std::abs(n - o), 3.0f * std::sqrt(model.varianceAt(int(o))) + 1.0f) << x << " " << y << " " << o << " " << n;
                }
        }
    }
    // Nothing to do: true, untouched; no strength at all: the RLSE pass refuses.
    BFImageBufferPtr marked = noisyRaster(40, 30, 800.0f, 1);
    marked->userFlag = true;
    CameraDenoise d;
    EXPECT_TRUE(d.denoise_laplacian_dmz(item(40, 30, 800), edit, 0, marked->area, marked->area, marked, 0));
    NoiseReductionSettings none;
    none.lumaStrength = none.chromaStrength = 0.0f;
    EXPECT_FALSE(d.laplacian_dmz_rlse(marked, CameraNoiseRecord(), 0, 800.0f, none));
    // Half of 101 is 50.5, so a width of 51 is accepted as half size while 49 is too small.
    EXPECT_TRUE(CameraDenoise::is_half_size(IntRect(0, 0, 101, 60), IntRect(0, 0, 51, 30)));
    EXPECT_FALSE(CameraDenoise::is_half_size(IntRect(0, 0, 101, 60), IntRect(0, 0, 49, 30)));
    // The shorter side counts, here the height.
    EXPECT_EQ(d.set_min_side(IntRect(0, 0, 300, 200)), 200);
}

namespace {

// The largest difference of two 16-bit rasters and whether any sample differs
// from a third.
int largestSampleDifference(BFImageBuffer const& a, BFImageBuffer const& b)
{
    int worst = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(int(*TypedSample<uint16_t>(a, x, y, c)) -
                                                 int(*TypedSample<uint16_t>(b, x, y, c))));
    return worst;
}

} // namespace

TEST_F(CameraDenoiseRunTest, DeviceRunGivesTheProcessorPicture)
{
    REQUIRE_OPENCL_DEVICE(device);
    // Kept in scope to the end of the test, so that the runs below can find the device.
    EnabledDevice const enabled(device);
    // Sides above 400 give the pyramid two levels.
    ImageMediaItem const i = item(440, 420, 3200);
    BFImageBufferPtr const noisy = noisyRaster(440, 420, 3200.0f, 5);
    struct Case
    {
        double luma, chroma, hotPixels, grain;
        bool floatRaster;
    };
    // The first two cases run luma and chroma alone, so a difference can be traced to one of them.
    // The third adds hot-pixel repair and grain, and the last feeds a float raster.
    for (Case const& c : {Case{1.0, 0.0, 0.0, 0.0, false}, Case{0.0, 1.0, 0.0, 0.0, false},
                          Case{1.0, 1.0, 0.7, 0.5, false}, Case{1.0, 1.0, 0.0, 0.0, true}})
    {
        SCOPED_TRACE(testing::Message() << c.luma << " " << c.chroma << " " << c.hotPixels << " " << c.grain << " "
                                        << c.floatRaster);
        // All four settings are written in every case, so nothing remains from the one before.
        edit.setValue(fourCharCode("NPlm"), c.luma);
        edit.setValue(fourCharCode("NPch"), c.chroma);
        edit.setValue(fourCharCode("NPhp"), c.hotPixels);
        edit.setValue(fourCharCode("NPfg"), c.grain);
        // The reference comes from the 16-bit raster even in the float case, so both kinds of
        // input must lead to the same picture.
        BFImageBufferPtr onProcessor = copyOf(*noisy);
        ASSERT_TRUE(run(i, onProcessor));
        BFImageBufferPtr onDevice = copyOf(*noisy);
        if (c.floatRaster)
        {
            // A float raster goes through the device without the 16-bit steps.
            auto floats = std::make_shared<BFImageBuffer>(noisy->organization, noisy->area, 4, false);
            floats->maxValue = 65535;
            ASSERT_TRUE(CameraDenoise().convert_pixels(*noisy, *floats, 65535));
            ASSERT_TRUE(run(i, floats, true));
            // Back to 16 bits, so that the float case can go through the same comparisons as the
            // others.
            ASSERT_TRUE(CameraDenoise().convert_pixels(*floats, *onDevice, 65535));
        }
        else
        {
            ASSERT_TRUE(run(i, onDevice, true));
        }
        // A device run that left the raster alone must not pass as a result.
        EXPECT_FALSE(sameSamples(*onDevice, *noisy));
        // The processor's tables against the kernels' exact curves of the
        // conversions: a code value apart at most.
        EXPECT_LE(largestSampleDifference(*onDevice, *onProcessor), 1);
    }
}

TEST_F(CameraDenoiseRunTest, GradientStepSmoothsRlseCodesAndSwapsTheImages)
{
    BFImageBufferPtr const raster = noisyRaster(200, 160, 3200.0f, 4);
    // Makes a float buffer of its own for each call, as the filter step needs two separate images
    // of the same format.
    auto toFloat = [](BFImageBuffer const& image) {
        auto f = std::make_shared<BFImageBuffer>(image.organization, image.area, 4, false);
        f->maxValue = image.maxValue;
        EXPECT_TRUE(CameraDenoise().convert_pixels(image, *f, 65535));
        return f;
    };
    CameraDenoise d;
    ImageMediaItem const i = item(200, 160, 3200);
    // The settings and the camera record read below are filled by this call, so it has to come
    // first.
    ASSERT_TRUE(d.load_noise_parameters(i, edit));
    NoiseReductionSettings settings = d.noiseParameters.settings();
    settings.smoothingStrength = 1.5f;
    BFImageBufferPtr source = toFloat(*raster);
    BFImageBufferPtr destination = toFloat(*raster);
    // Camera values are refused: the step works on RLSE codes.
    EXPECT_FALSE(d.gradient_noise_filter(source, destination, d.noiseParameters.cameraRecord(), 0, 3200.0f, settings));
    ASSERT_TRUE(d.camera_to_rlse(*source, 0, 0, 0));
    // Copied after the conversion, so that the spreads compared at the end are both in RLSE codes.
    BFImageBufferPtr const before = copyOf(*source);
    BFImageBufferPtr const original = source;
    d.gradientFilter.gradientMode = 0;
    ASSERT_TRUE(d.gradient_noise_filter(source, destination, d.noiseParameters.cameraRecord(), 0, 3200.0f, settings));
    // The step exchanges the two pointers: source now refers to the filtered image and destination
    // to the old input buffer. Callers must therefore go on with source.
    EXPECT_EQ(destination, original);
    EXPECT_EQ(source->organization.colorSpace, ColorManager::kRLSE);
    // Flat patches are smoother than before.
    auto spread = [](BFImageBuffer const& image) {
        double sum = 0.0, squares = 0.0;
        int n = 0;
        // This window lies wholly inside the dark patch, which ends at x = 150, so its spread is
        // noise and not the scene's edge.
        for (int y = 20; y < 100; ++y)
            for (int x = 20; x < 120; ++x)
            {
                double const v = *TypedSample<float>(image, x, y, 1);
                sum += v;
                squares += v * v;
                ++n;
            }
        return std::sqrt(squares / n - (sum / n) * (sum / n));
    };
    EXPECT_LT(spread(*source), 0.8 * spread(*before));
}
