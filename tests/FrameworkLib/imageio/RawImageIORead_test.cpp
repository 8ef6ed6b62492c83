// The raw reader on small DNG files that LibRaw opens like camera raws: the
// profile gate, the developed result and its colour state, the result codes,
// the in-memory budget, and the size, orientation and as-shot queries.
#include <gtest/gtest.h>

#include "CameraProfileManager.h"
#include "CreateLibRawProcessor.h"
#include "DngColorRender.h"
#include "ImageOrientation.h"
#include "ProgressAbortDelegate.h"
#include "RawDevelopProfile.h"
#include "RawImageIO.h"
#include "RawTestFiles.h"
#include "RenderAbortException.h"

#include <QFile>
#include <QTemporaryDir>

#include <libraw/libraw.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

using namespace RawTestFiles;

namespace {

// Tests compare a read's outcome with these whole result objects, not with a bare code, so
// ReadImageResult's own equality decides how far reason and detail count.
const ReadImageResult kSuccess(GenericResultCode::Succeeded);
// Default-constructed, so it carries only what the type starts with. The tests expect it for a
// file that is no raw, for sensor data that cannot be unpacked and for a full-colour raw without a
// level range.
const ReadImageResult kPlainFailure;
const ReadImageResult kUnsupported(GenericResultCode::Failed, ReadImageSuccessInfo::Info(0),
                                   ReadImageFailReason::Unsupported);
// Expected in one place: the profiler path when no profile matches its built-in camera. A real
// file without a profile gives kUnsupported instead.
const ReadImageResult kDevelopFailed(GenericResultCode::Failed, ReadImageSuccessInfo::Info(0),
                                     ReadImageFailReason::CorruptData, ReadImageFailInfo::DecoderError);
// The reason stays NoReason here; only the detail says that the file was not found.
const ReadImageResult kCannotOpen(GenericResultCode::Failed, ReadImageSuccessInfo::Info(0),
                                  ReadImageFailReason::NoReason, ReadImageFailInfo::FileNotFound);

// Takes x and y in the coordinates of the image's area, which need not start at zero, and c as the
// channel within a pixel. The buffer must hold 16-bit interleaved samples, and nothing checks the
// bounds, so callers choose points inside the area.
uint16_t sampleAt(const BFImageBuffer& b, int x, int y, int c)
{
    // rowStride is added to a byte pointer, so it counts bytes; the cast to uint16_t has to come
    // after that step. The index in the return line then counts samples.
    const auto* row = reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(b.data) +
                                                        (y - b.area.top) * b.rowStride);
    return row[(x - b.area.left) * b.organization.totalChannels + c];
}

// Every way out of a read gives back its file bytes and its permits.
void expectNothingHeld()
{
    // The byte count and both permit pools belong to the whole process, so a leak in one test
    // would distort the next. Comparing the free permits with the configured counts works only
    // once no read is running.
    EXPECT_EQ(RawImageIO::bytesInMemory(), 0);
    RawDevelopProfile& profile = RawDevelopProfile::instance();
    EXPECT_EQ(profile.unpackSlots().available(), profile.counts()[0]);
    EXPECT_EQ(profile.developSlots().available(), profile.counts()[1]);
}

// TearDown runs after every test of this fixture, so each of them also checks that its reads
// released everything, including those that failed or threw.
class RawImageIOReadTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no test writes its files to an
    // invalid directory.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    void TearDown() override { expectNothingHeld(); }

    // Returns the path even when writing failed: the EXPECT records the failure and the test goes
    // on. Loops pass the same name each round, so a round must finish with its file before the
    // next one writes. Names are taken as Latin-1.
    QString write(const char* name, const RawFileSpec& spec = RawFileSpec())
    {
        const QString path = dir.filePath(QLatin1String(name));
        EXPECT_TRUE(writeRawFile(path, spec));
        return path;
    }

    // Removes the directory and the files in it when the fixture is destroyed.
    QTemporaryDir dir;
    // The manager the reader looks profiles up in. It knows no profile for the test cameras until
    // a test adds one, which has to happen before the read.
    InstalledManager installed;
};

} // namespace

// The gate has two stages with one code: first no profile at all, then a profile that is present
// but marked as unsupported. In both cases the output pointer must stay empty.
TEST_F(RawImageIOReadTest, CamerasWithoutASupportedProfileAreRefused)
{
    const QString path = write("frame.dng");
    BFImageBufferPtr out;
    EXPECT_EQ(RawImageIO::ReadRawImage(path, out, ReadImageOptions()), kUnsupported);
    EXPECT_FALSE(out);

    // The third argument is the supported flag; left out, it gives a profile the reader accepts.
    installed.manager().addProfile(makeProfile("Testcam", "TC-1", false));
    EXPECT_EQ(RawImageIO::ReadRawImage(path, out, ReadImageOptions()), kUnsupported);
    EXPECT_FALSE(out);
    EXPECT_EQ(RawImageIO::bytesInMemory(), 0);
}

// Separates a file that exists but is no raw from one that is absent: the first is a plain
// failure, the second carries the file-not-found detail. The extensions look like raws, so they
// alone do not get a file accepted.
TEST_F(RawImageIOReadTest, FilesThatCannotBeReadGiveTheirCodes)
{
    const QString text = dir.filePath(QStringLiteral("text.cr2"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("no camera wrote this file");
    file.close();
    BFImageBufferPtr out;
    EXPECT_EQ(RawImageIO::ReadRawImage(text, out, ReadImageOptions()), kPlainFailure);
    EXPECT_EQ(RawImageIO::ReadRawImage(dir.filePath(QStringLiteral("missing.nef")), out, ReadImageOptions()),
              kCannotOpen);
    EXPECT_FALSE(out);
    EXPECT_EQ(RawImageIO::bytesInMemory(), 0);

    // Starts from an arbitrary 5 x 5 so that a failed query can be seen to leave the caller's
    // value alone.
    QSize size(5, 5);
    RawImageInfo info;
    EXPECT_FALSE(RawImageIO::ImageSize(info, text, size));
    EXPECT_EQ(size, QSize(5, 5));
    // Zero stands for "could not be read" and lies outside the orientation codes 1 to 8, so
    // callers can tell it from an upright image.
    EXPECT_EQ(RawImageIO::Orientation(text), 0);
}

// The copy handed back through the third argument owns its share of the budget. An empty pointer
// means that the file was not held in memory, which is no failure in itself.
TEST_F(RawImageIOReadTest, FilesAreHeldInMemoryOnlyWithinTheBudget)
{
    const QString path = write("frame.dng");
    // Taken from the file on disk, since the budget is charged with exactly the file's length.
    const qint64 bytes = QFile(path).size();
    {
        auto raw = createLibRawProcessor();
        std::shared_ptr<QByteArray> copy;
        EXPECT_EQ(RawImageIO::OpenRawFile(path, *raw, &copy), LIBRAW_SUCCESS);
        ASSERT_TRUE(copy);
        EXPECT_EQ(RawImageIO::bytesInMemory(), bytes);
        // The processor is still alive at this point, so the count has to follow the copy's last
        // owner and not the processor's lifetime.
        copy.reset();
        EXPECT_EQ(RawImageIO::bytesInMemory(), 0);
    }
    {
        // A file beyond the budget is opened from the file.
        const QString big = dir.filePath(QStringLiteral("big.dng"));
        ASSERT_TRUE(QFile::copy(path, big));
        QFile file(big);
        // Growing the file keeps the DNG at its start and lands one byte over the limit, the
        // smallest size that must be turned away.
        ASSERT_TRUE(file.resize(RawImageIO::kMaxBytesInMemory + 1));
        auto raw = createLibRawProcessor();
        std::shared_ptr<QByteArray> copy;
        // The return code is left unchecked because only the holding matters here: no copy and no
        // bytes charged.
        RawImageIO::OpenRawFile(big, *raw, &copy);
        EXPECT_FALSE(copy);
        EXPECT_EQ(RawImageIO::bytesInMemory(), 0);
    }
    {
        // Together with a copy already held, a file that alone would fit
        // goes over the budget; once the first copy is released, files are
        // held in memory again.
        auto first = createLibRawProcessor();
        std::shared_ptr<QByteArray> firstCopy;
        ASSERT_EQ(RawImageIO::OpenRawFile(path, *first, &firstCopy), LIBRAW_SUCCESS);
        ASSERT_TRUE(firstCopy);
        const QString second = dir.filePath(QStringLiteral("second.dng"));
        ASSERT_TRUE(QFile::copy(path, second));
        QFile file(second);
        // With the first copy's bytes added, this comes to kMaxBytesInMemory + 1, one byte too
        // many in total, although the file alone stays within the limit.
        ASSERT_TRUE(file.resize(RawImageIO::kMaxBytesInMemory - bytes + 1));
        auto raw = createLibRawProcessor();
        std::shared_ptr<QByteArray> copy;
        RawImageIO::OpenRawFile(second, *raw, &copy);
        EXPECT_FALSE(copy);
        // Has to come before the next open: its charge is what kept the second file out.
        firstCopy.reset();
        auto again = createLibRawProcessor();
        EXPECT_EQ(RawImageIO::OpenRawFile(path, *again, &copy), LIBRAW_SUCCESS);
        EXPECT_TRUE(copy);
    }
    EXPECT_EQ(RawImageIO::bytesInMemory(), 0);
    {
        // A copy LibRaw cannot parse stays with the caller, who releases it.
        const QString text = dir.filePath(QStringLiteral("text.nef"));
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a raw");
        file.close();
        auto raw = createLibRawProcessor();
        std::shared_ptr<QByteArray> copy;
        EXPECT_NE(RawImageIO::OpenRawFile(text, *raw, &copy), LIBRAW_SUCCESS);
        ASSERT_TRUE(copy);
        // Nine is the length of "not a raw", so the charge stays in place after a failed parse
        // until the copy is released.
        EXPECT_EQ(RawImageIO::bytesInMemory(), 9);
        copy.reset();
        EXPECT_EQ(RawImageIO::bytesInMemory(), 0);
    }
}

// Orientations 6 and 8 are quarter turns and swap the sides, 64 x 48 becoming 48 x 64; 1 and 3
// keep them. ImageSize returns the turned size, while the info record keeps the size as stored
// together with the code.
TEST_F(RawImageIOReadTest, SizeAndOrientationQueries)
{
    struct Case {
        int orientation;
        QSize expected;
    };
    const Case cases[] = {{1, QSize(64, 48)}, {3, QSize(64, 48)}, {6, QSize(48, 64)}, {8, QSize(48, 64)}};
    for (const Case& c : cases) {
        RawFileSpec spec;
        spec.orientation = c.orientation;
        const QString path = write("turned.dng", spec);
        EXPECT_EQ(RawImageIO::Orientation(path), c.orientation);
        RawImageInfo info;
        QSize size;
        ASSERT_TRUE(RawImageIO::ImageSize(info, path, size));
        EXPECT_EQ(size, c.expected) << c.orientation;
        EXPECT_EQ(info.orientation, c.orientation);
        EXPECT_EQ(QSize(info.visibleWidth, info.visibleHeight), QSize(64, 48));
    }
}

// Covers two different contracts on failure: AsShotNeutral leaves the caller's values alone, while
// AsShotWhiteXY overwrites them with a fixed white point.
TEST_F(RawImageIOReadTest, AsShotQueries)
{
    const QString path = write("frame.dng");
    double neutral[3] = {0, 0, 0};
    ASSERT_TRUE(RawImageIO::AsShotNeutral(path, neutral));
    EXPECT_NEAR(neutral[0], 0.5, 1e-6);
    EXPECT_NEAR(neutral[1], 1.0, 1e-6);
    EXPECT_NEAR(neutral[2], 0.75, 1e-6);

    double x = 0, y = 0;
    // The file is readable, but without a profile there are no colour matrices to turn its neutral
    // into a white point. The call reports false and still fills in D50, so x and y are usable
    // either way.
    EXPECT_FALSE(RawImageIO::AsShotWhiteXY(path, x, y));
    EXPECT_EQ(x, 0.3457);
    EXPECT_EQ(y, 0.3585);

    installed.manager().addProfile(makeProfile("Testcam", "TC-1"));
    ASSERT_TRUE(RawImageIO::AsShotWhiteXY(path, x, y));
    DngColorRender render;
    render.libRawInfo = std::make_shared<LibRawInfoProxy>();
    // Multipliers are the reciprocals of the neutral: 1 / 0.5 = 2, 1 / 1 = 1 and 1 / 0.75 for
    // blue. The fourth belongs to the second green.
    const float multipliers[4] = {2.0f, 1.0f, 1.0f / 0.75f, 1.0f};
    std::copy(multipliers, multipliers + 4, render.libRawInfo->cameraMultipliers);
    // Derives the expected white by the reader's own colour set-up from the same profile, so the
    // query and a developed image cannot drift apart unnoticed.
    RawImageIO::SetUpColorRender(*installed.manager().profileFor(QStringLiteral("Testcam"), QStringLiteral("TC-1")),
                                 render, false);
    EXPECT_NEAR(x, render.whiteXY().x(), 1e-5);
    EXPECT_NEAR(y, render.whiteXY().y(), 1e-5);

    // The nines are values the reader would not produce, so any write to the array would show.
    double kept[3] = {9, 9, 9};
    EXPECT_FALSE(RawImageIO::AsShotNeutral(dir.filePath(QStringLiteral("missing.dng")), kept));
    EXPECT_EQ(kept[0], 9);
    EXPECT_FALSE(RawImageIO::AsShotWhiteXY(dir.filePath(QStringLiteral("missing.dng")), x, y));
    EXPECT_EQ(x, 0.3457);
}

// Follows one Bayer file through the whole read: pixel format, size, levels and the colour state
// stored with the image.
TEST_F(RawImageIOReadTest, BayerFileIsDevelopedWithItsColourState)
{
    installed.manager().addProfile(makeProfile("Testcam", "TC-1"));
    RawFileSpec spec;
    spec.blackLevel = 200;
    spec.orientation = 6;
    const QString path = write("frame.dng", spec);
    BFImageBufferPtr out;
    ASSERT_EQ(RawImageIO::ReadRawImage(path, out, ReadImageOptions()), kSuccess);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->organization.colorSpace, 1006);
    EXPECT_EQ(out->organization.colorChannels, 3);
    EXPECT_EQ(out->bytesPerSample, 2);
    EXPECT_EQ(out->maxValue, 65535);
    // The turn is only recorded: the pixels stay as the sensor laid them out, which is why the
    // size below is still wide.
    EXPECT_EQ(imageOrientationCode(out->organization), 6);
    // No listed sizes: the area inset by one pixel.
    EXPECT_EQ(QSize(out->Width(), out->Height()), QSize(62, 46));

    // Flat colour cells: R 1000, G 2000, B 3000 over black 200, white 4095.
    const int x = out->area.left + out->Width() / 2;
    const int y = out->area.top + out->Height() / 2;
    // The range above black is stretched to 16 bits: 65535 / 3895 is about 16.83, so red becomes
    // 800 x 16.83, about 13460, green about 30286 and blue about 47111. The file's red multiplier
    // of 2 does not enter, so the developed data is not yet white balanced. The tolerance of 655
    // is far below the gaps between the colours, so swapped channels would fail.
    const double scale = 65535.0 / (4095 - 200);
    EXPECT_NEAR(sampleAt(*out, x, y, 0), (1000 - 200) * scale, 65535 * 0.01);
    EXPECT_NEAR(sampleAt(*out, x, y, 1), (2000 - 200) * scale, 65535 * 0.01);
    EXPECT_NEAR(sampleAt(*out, x, y, 2), (3000 - 200) * scale, 65535 * 0.01);

    DngColorRender render;
    // The auxiliary data of the image is the serialised colour state; reading it back shows that a
    // later stage can restore it from the image alone.
    render.deserialize(std::vector<char>(out->organization.auxData.begin(), out->organization.auxData.end()));
    for (const char* key : {"Nega", "CaPr", "WhXY", "BBlk", "BExp", "ISO", "NTmp", "NTnt", "KTmp", "KTnt", "NExp",
                            "NCnt", "NSat"})
        EXPECT_TRUE(render.properties().contains(QLatin1String(key))) << key;
    ASSERT_TRUE(render.libRawInfo);
    EXPECT_FALSE(render.libRawInfo->fullColorNikon);
    // Compares a ratio, because a common factor on all multipliers changes nothing about the
    // balance. The file's neutral of 0.5 for red against 1 for green gives 2.
    EXPECT_NEAR(render.libRawInfo->cameraMultipliers[0] / render.libRawInfo->cameraMultipliers[1], 2.0, 1e-3);
    EXPECT_EQ(RawImageIO::bytesInMemory(), 0);
}

// On a 64 x 48 frame the 70 x 40 entry is too wide, and of the two that fit 60 x 40 covers 2400
// pixels against 1200 for 40 x 30.
TEST_F(RawImageIOReadTest, DefaultCropComesFromTheProfilesSizes)
{
    installed.manager().addProfile(makeProfile("Testcam", "TC-1", true, {{40, 30}, {60, 40}, {70, 40}}));
    const QString path = write("frame.dng");
    BFImageBufferPtr out;
    ASSERT_EQ(RawImageIO::ReadRawImage(path, out, ReadImageOptions()), kSuccess);
    ASSERT_TRUE(out);
    EXPECT_EQ(QSize(out->Width(), out->Height()), QSize(60, 40));
}

// An abort leaves the read as an exception and not as a result code, so callers have to catch it.
// Nothing may stay charged to the budget on that way out.
TEST_F(RawImageIOReadTest, AbortBeforeTheReadThrows)
{
    installed.manager().addProfile(makeProfile("Testcam", "TC-1"));
    const QString path = write("frame.dng");
    ReadImageOptions options;
    options.progress = std::make_shared<ProgressAbortDelegate>();
    options.progress->SetAbortRequested(true);
    BFImageBufferPtr out;
    EXPECT_THROW(RawImageIO::ReadRawImage(path, out, options), RenderAbortException);
    EXPECT_FALSE(out);
    EXPECT_EQ(RawImageIO::bytesInMemory(), 0);
}

// The path is a marker and names no file on disk. The synthetic raw still needs a matching
// profile, and going without one is reported as a decoder error.
TEST_F(RawImageIOReadTest, ProfilerPathDevelopsASyntheticRaw)
{
    BFImageBufferPtr out;
    EXPECT_EQ(RawImageIO::ReadRawImage(RawImageIO::kProfilerPath, out, ReadImageOptions()), kDevelopFailed);
    EXPECT_FALSE(out);

    installed.manager().addProfile(makeProfile("Fujifilm", "HS10 HS11"));
    ASSERT_EQ(RawImageIO::ReadRawImage(RawImageIO::kProfilerPath, out, ReadImageOptions()), kSuccess);
    ASSERT_TRUE(out);
    EXPECT_EQ(QSize(out->Width(), out->Height()), QSize(3648, 2736));
    EXPECT_FALSE(out->organization.auxData.empty());
}

// The profile's area of 62 x 46 loses one pixel on each side, which gives 60 x 44.
TEST_F(RawImageIOReadTest, PatternIsReadFromTheActiveAreasCorner)
{
    // The profile's area starts one pixel in: the file's R G / G B is read
    // from a blue cell, and the colours must still land in their channels.
    auto profile = makeProfile("Testcam", "TC-1");
    // Changes the profile's data directly, before the manager gets the profile, so the first
    // lookup already sees the area.
    const_cast<CameraProfileData*>(profile->data())->activeArea = IntRect(1, 1, 63, 47);
    installed.manager().addProfile(profile);
    const QString path = write("frame.dng");
    BFImageBufferPtr out;
    ASSERT_EQ(RawImageIO::ReadRawImage(path, out, ReadImageOptions()), kSuccess);
    ASSERT_TRUE(out);
    EXPECT_EQ(QSize(out->Width(), out->Height()), QSize(60, 44));
    const int x = out->area.left + out->Width() / 2;
    const int y = out->area.top + out->Height() / 2;
    // No black level is set, so the full 0 to 4095 is stretched, by a factor of about 16.
    const double scale = 65535.0 / 4095;
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(sampleAt(*out, x, y, c), defaultSampleOfColour(c) * scale, 65535 * 0.01) << c;
}

// Runs once without an active area and once with one whose top is 2 and left is 4. Neither is a
// multiple of 6, so the pattern starts at another phase there than in the corner of the raw.
TEST_F(RawImageIOReadTest, XTransFileIsDeveloped)
{
    // LibRaw gives a DNG's 6 x 6 pattern relative to the file's active area;
    // an area off the period must still put every colour in its channel.
    installed.manager().addProfile(makeProfile("Testcam", "TC-1"));
    const std::vector<uint32_t> areas[] = {{}, {2, 4, 48, 72}};
    for (const std::vector<uint32_t>& area : areas) {
        RawFileSpec spec;
        spec.width = 72;
        spec.height = 48;
        // One 6 x 6 period with 20 greens, 8 reds and 8 blues, given as 0 for red, 1 for green and
        // 2 for blue.
        spec.cfa = {1, 1, 0, 1, 1, 2, 1, 1, 2, 1, 1, 0, 2, 0, 1, 0, 2, 1,
                    1, 1, 2, 1, 1, 0, 1, 1, 0, 1, 1, 2, 0, 2, 1, 2, 0, 1};
        spec.activeArea = area;
        const QString path = write("xtrans.dng", spec);
        BFImageBufferPtr out;
        // The number of area values, 0 or 4, tells in a failure message which of the two rounds it
        // was.
        ASSERT_EQ(RawImageIO::ReadRawImage(path, out, ReadImageOptions()), kSuccess) << area.size();
        ASSERT_TRUE(out);
        const int x = out->area.left + out->Width() / 2;
        const int y = out->area.top + out->Height() / 2;
        const double scale = 65535.0 / 4095;
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(sampleAt(*out, x, y, c), defaultSampleOfColour(c) * scale, 65535 * 0.02)
                << c << " " << area.size();
    }
}

// Clearing the pattern makes a file with all three colours in every pixel. There is nothing to
// demosaic, so the image keeps its full 64 x 48 where a developed one loses its border.
TEST_F(RawImageIOReadTest, FullColourRawIsConvertedWithoutDeveloping)
{
    struct Case {
        const char* fileMake;
        const char* make;
        bool fullColorNikon;
    };
    // LibRaw writes every spelling of Nikon's name as "Nikon"; any other
    // maker's full-colour raw keeps its neutral.
    for (const Case& c : {Case{"NIKON CORPORATION", "Nikon", true}, Case{"Testcam", "Testcam", false}}) {
        // Registered under the name LibRaw reports, not under the spelling in the file; otherwise
        // the lookup would find nothing.
        installed.manager().addProfile(makeProfile(c.make, "L-1"));
        RawFileSpec spec;
        spec.make = c.fileMake;
        spec.model = "L-1";
        spec.cfa.clear();
        spec.blackLevel = 95;
        const QString path = write("linear.dng", spec);
        BFImageBufferPtr out;
        ASSERT_EQ(RawImageIO::ReadRawImage(path, out, ReadImageOptions()), kSuccess) << c.make;
        ASSERT_TRUE(out);
        EXPECT_EQ(QSize(out->Width(), out->Height()), QSize(64, 48));
        // Values are scaled and cut off, not rounded, and compared exactly: a sample of 1000 gives
        // 905 x 16.38375 = 14827.3, stored as 14827. The arithmetic is in float, as a change of
        // precision could move a result by one.
        const float scale = 65535.0f / (4095 - 95);
        for (int s = 0; s < 3; ++s)
            EXPECT_EQ(sampleAt(*out, 10, 10, s), uint16_t(std::floor((defaultSampleOfColour(s) - 95) * scale))) << s;
        DngColorRender render;
        render.deserialize(std::vector<char>(out->organization.auxData.begin(), out->organization.auxData.end()));
        ASSERT_TRUE(render.libRawInfo);
        EXPECT_EQ(render.libRawInfo->fullColorNikon, c.fullColorNikon) << c.make;
    }
}

// White minus black is zero here, so a scale of 65535 divided by that range does not exist. The
// read has to stop with a plain failure and no image.
TEST_F(RawImageIOReadTest, FullColourRawWithoutALevelRangeFails)
{
    // Black at the white level leaves nothing to scale.
    installed.manager().addProfile(makeProfile("Testcam", "L-1"));
    RawFileSpec spec;
    spec.model = "L-1";
    spec.cfa.clear();
    spec.blackLevel = 4095;
    const QString path = write("flat.dng", spec);
    BFImageBufferPtr out;
    EXPECT_EQ(RawImageIO::ReadRawImage(path, out, ReadImageOptions()), kPlainFailure);
    EXPECT_FALSE(out);
}

// For Leaf and Mamiya the area is looked up as 64 x 48, where 60 x 40 fits, and the result is
// turned back to 40 x 60. For another make 60 exceeds the width of 48, nothing fits, and the frame
// only loses its border: 46 x 62.
TEST_F(RawImageIOReadTest, PortraitBacksLookUpTheirCropLandscape)
{
    // A 48 x 64 back: its 60 x 40 picture size fits only turned.
    struct Case {
        const char* make;
        QSize expected;
    };
    for (const Case& c : {Case{"Leaf", QSize(40, 60)}, Case{"Mamiya", QSize(40, 60)}, Case{"Testcam", QSize(46, 62)}}) {
        installed.manager().addProfile(makeProfile(c.make, "Back", true, {{60, 40}}));
        RawFileSpec spec;
        spec.make = c.make;
        spec.model = "Back";
        spec.width = 48;
        spec.height = 64;
        const QString path = write("back.dng", spec);
        BFImageBufferPtr out;
        ASSERT_EQ(RawImageIO::ReadRawImage(path, out, ReadImageOptions()), kSuccess) << c.make;
        ASSERT_TRUE(out);
        EXPECT_EQ(QSize(out->Width(), out->Height()), c.expected) << c.make;
    }
}

// The whole raw of 64 x 48 less its border gives 62 x 46. Starting at (2, 2) leaves 62 x 46 before
// the border and 60 x 44 after it. The colours are checked too, because the two starting corners
// must each match their pattern.
TEST_F(RawImageIOReadTest, WholeSensorModelsDevelopTheWholeRaw)
{
    // LibRaw keeps a file's active area from (2, 2) on; these models use the
    // whole raw image instead.
    struct Case {
        const char* uniqueModel;
        QSize expected;
    };
    for (const Case& c : {Case{"sony dslr-a700", QSize(62, 46)}, Case{"Testcam TC-1", QSize(60, 44)}}) {
        auto profile = makeProfile("Testcam", "TC-1");
        // The profile's unique model selects the rule. The file itself says the same make and
        // model in both rounds.
        const_cast<CameraProfileData*>(profile->data())->dngCameraProfile.uniqueCameraModel =
            QLatin1String(c.uniqueModel);
        installed.manager().addProfile(profile);
        RawFileSpec spec;
        spec.activeArea = {1, 1, 48, 64};
        const QString path = write("whole.dng", spec);
        BFImageBufferPtr out;
        ASSERT_EQ(RawImageIO::ReadRawImage(path, out, ReadImageOptions()), kSuccess) << c.uniqueModel;
        ASSERT_TRUE(out);
        EXPECT_EQ(QSize(out->Width(), out->Height()), c.expected) << c.uniqueModel;
        const int x = out->area.left + out->Width() / 2;
        const int y = out->area.top + out->Height() / 2;
        const double scale = 65535.0 / 4095;
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_NEAR(sampleAt(*out, x, y, ch), defaultSampleOfColour(ch) * scale, 65535 * 0.01)
                << c.uniqueModel << " " << ch;
    }
}

// Writes the file directly, because the fixture's helper takes Latin-1 names and would garble this
// one. The name is spelled as escaped UTF-8 bytes, so it does not depend on the encoding of the
// source.
TEST_F(RawImageIOReadTest, PathsBeyondAsciiOpen)
{
    installed.manager().addProfile(makeProfile("Testcam", "TC-1"));
    const QString path = dir.filePath(QString::fromUtf8("Bild-\xc3\xa9t\xc3\xa9-\xe5\x86\x99\xe7\x9c\x9f.dng"));
    ASSERT_TRUE(writeRawFile(path, RawFileSpec()));
    EXPECT_EQ(RawImageIO::Orientation(path), 1);
    BFImageBufferPtr out;
    EXPECT_EQ(RawImageIO::ReadRawImage(path, out, ReadImageOptions()), kSuccess);
}

// With eight reads the odd four are aborted, so four must succeed and four must throw. The
// fixture's final check then shows that neither way out kept a permit or any bytes.
TEST_F(RawImageIOReadTest, ConcurrentReadsGiveBackWhatTheyHold)
{
    // More reads than permits, every other one aborted at once.
    installed.manager().addProfile(makeProfile("Testcam", "TC-1"));
    const QString path = write("frame.dng");
    constexpr int kReads = 8;
    std::atomic<int> developed{0};
    std::atomic<int> aborted{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kReads; ++i) {
        // The index is captured by value, since the loop goes on changing it while the threads
        // run. Options and output are local to each thread.
        threads.emplace_back([&, i] {
            ReadImageOptions options;
            options.progress = std::make_shared<ProgressAbortDelegate>();
            options.progress->SetAbortRequested(i % 2 == 1);
            BFImageBufferPtr out;
            // An exception that leaves a thread's function ends the process, so the expected abort
            // has to be caught inside the thread and counted.
            try {
                if (RawImageIO::ReadRawImage(path, out, options) == kSuccess && out)
                    ++developed;
            } catch (const RenderAbortException&) {
                ++aborted;
            }
        });
    }
    // All threads must be joined before the counters are read, and before TearDown compares the
    // process-wide permits.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(developed.load(), kReads / 2);
    EXPECT_EQ(aborted.load(), kReads / 2);
}

// The profile is supported, so this refusal comes from the sensor's colours and not from the
// profile gate, although both give the same code.
TEST_F(RawImageIOReadTest, SensorsOfOtherLayoutsAreRefused)
{
    // Cyan, magenta, yellow and green: LibRaw's 8-row layout.
    installed.manager().addProfile(makeProfile("Testcam", "TC-1"));
    RawFileSpec spec;
    // These are indices into planeColors below, not colours: the four cells use each of the four
    // planes once.
    spec.cfa = {0, 1, 2, 3};
    spec.planeColors = {3, 4, 5, 1};
    const QString path = write("cmyg.dng", spec);
    BFImageBufferPtr out;
    EXPECT_EQ(RawImageIO::ReadRawImage(path, out, ReadImageOptions()), kUnsupported);
    EXPECT_FALSE(out);
}

namespace {

// Notes, at every abort check, whether the read held a develop permit.
class PermitWatch : public ProgressAbortDelegate
{
public:
    // The reader calls this at its abort checks, which makes it a probe into the middle of a read.
    // It passes the base class's answer on, so watching does not change the outcome.
    bool AbortRequested() override
    {
        RawDevelopProfile& profile = RawDevelopProfile::instance();
        // Fewer free permits than configured means that some read holds one. This identifies the
        // watched read only while no other is running.
        const bool held = profile.developSlots().available() < profile.counts()[1];
        if (held)
            ++checksHeld;
        else if (checksHeld > 0)
            ++checksFreeAfterHeld;
        // From the first check under a permit on, this keeps the largest number of bytes seen, so
        // a single late release would show.
        if (checksHeld > 0)
            bytesAfterUnpack = std::max(bytesAfterUnpack, RawImageIO::bytesInMemory());
        return ProgressAbortDelegate::AbortRequested();
    }
    int checksHeld = 0;
    int checksFreeAfterHeld = 0;
    qint64 bytesAfterUnpack = 0;
};

} // namespace

TEST_F(RawImageIOReadTest, PermitsAndFileBytesAreHeldOnlyAsLongAsNeeded)
{
    installed.manager().addProfile(makeProfile("Testcam", "TC-1"));
    const QString path = write("frame.dng");
    // Kept under its own type, because options.progress only offers the base class and the
    // counters are needed after the read.
    auto watch = std::make_shared<PermitWatch>();
    ReadImageOptions options;
    options.progress = watch;
    BFImageBufferPtr out;
    ASSERT_EQ(RawImageIO::ReadRawImage(path, out, options), kSuccess);
    // Without this the two expectations below would pass on counters that never moved.
    EXPECT_GT(watch->checksHeld, 0);
    // The develop's own checks come while the permit is held: after it went
    // back only the reader's last check is left.
    EXPECT_LE(watch->checksFreeAfterHeld, 1);
    // The file's bytes went back as soon as it was unpacked.
    EXPECT_EQ(watch->bytesAfterUnpack, 0);
}

// Deflated sensor data overwritten at several places: LibRaw cannot unpack
// it, and the read is a plain failure with nothing developed from what is left.
TEST_F(RawImageIOReadTest, SensorDataThatCannotBeUnpackedIsAPlainFailure)
{
    installed.manager().addProfile(makeProfile("Testcam", "TC-1"));
    RawFileSpec spec;
    // Compression is what makes the damage detectable: altered bytes in plain samples would merely
    // be other valid samples.
    spec.deflate = true;
    spec.width = 256;
    spec.height = 192;
    // A varied pattern deflates to far more data than flat cells would, so the overwritten stretch
    // has sensor data to hit. The values stay below 4000 and so within the white level.
    spec.sample = [](int x, int y, int) { return uint16_t((x * 37 + y * 91) % 4000); };
    QFile file(write("whole.dng", spec));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    for (int percent : {40, 60, 80}) {
        SCOPED_TRACE(percent);
        QByteArray damaged = whole;
        // Overwrites five percent of the file from the given point on: in a file of 10000 bytes,
        // 40 percent means bytes 4000 to 4499. Everything before that point stays as written.
        for (int i = damaged.size() * percent / 100; i < damaged.size() * (percent + 5) / 100; ++i)
            damaged[i] = char(0x5A);
        const QString path = dir.filePath(QStringLiteral("damaged%1.dng").arg(percent));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(damaged), damaged.size());
        // Closing flushes the buffered bytes; the reader opens the file by its path and would
        // otherwise see it incomplete.
        out.close();
        BFImageBufferPtr image;
        EXPECT_EQ(RawImageIO::ReadRawImage(path, image, ReadImageOptions()), kPlainFailure);
        EXPECT_FALSE(image);
    }
}
