#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>

#include <cstring>
#include <new>
#include <stdexcept>
#include <thread>

#include "GeneralFilter.h"
#include "ImageIO.h"
#include "ImageIOException.h"
#include "ParameterKeys.h"
#include "RenderAndSaveToDiskDelegate.h"
#include "ShellMessages.h"
#include "ShellTestFiles.h"
#include "StandaloneHostAdapter.h"

using namespace amplon;
using namespace amplon::test;

namespace {

// A file that starts as a TIFF and holds nothing readable.
void WriteBrokenTiff(QString const& path)
{
    QFile bad(path);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("II*\0garbage");
}

// The texts of the messages shown while it lives.
struct ShownMessages
{
    QStringList texts;
    ShownMessages()
    {
        ShellMessages::setHandler([this](ShellMessages::Kind, QString const& text) {
            texts.append(text);
            return true;
        });
    }
    ~ShownMessages() { ShellMessages::setHandler(nullptr); }
};

} // namespace

// Ids are never reused; removing reports each held id once; seeds lie in
// 1 .. 2147483646 and differ within one call.
TEST(StandaloneHostAdapter, IdsSeedsAndRemoval)
{
    StandaloneHostAdapter adapter;
    EXPECT_TRUE(adapter.imageIDs().isEmpty());
    EXPECT_FALSE(adapter.hasMultipleImages());
    QSignalSpy added(&adapter, &IHostAdapter::FilesAdded);
    QSignalSpy removed(&adapter, &IHostAdapter::FilesRemoved);
    adapter.addFiles({});
    ASSERT_EQ(added.size(), 1);
    EXPECT_TRUE(added[0][0].value<QList<int>>().isEmpty());
    adapter.addFiles({"/a.jpg", "/b.jpg"});
    int const s0 = adapter.imageProperty(0), s1 = adapter.imageProperty(1);
    EXPECT_NE(s0, s1);
    for (int s : {s0, s1})
        EXPECT_TRUE(s >= 1 && s <= 2147483646) << s;
    adapter.removeImages({5, 7});
    EXPECT_EQ(removed.size(), 0);
    adapter.removeImages({0, 1, 1});
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed[0][0].value<QList<int>>(), (QList<int>{0, 1}));
    // The value leaves with the image's record.
    EXPECT_EQ(adapter.imageProperty(0), 0);
    adapter.addFiles({"/c.jpg"});
    EXPECT_EQ(adapter.imageIDs(), QList<int>{2});
    EXPECT_EQ(adapter.imageName(2), QStringLiteral("/c.jpg"));
    EXPECT_EQ(adapter.imageName(9), QString());
    EXPECT_EQ(adapter.imageProperty(9), 0);
}

// Before any image: empty areas, and reads refuse instead of touching a
// null image.
TEST(StandaloneHostAdapter, NothingLoadedAnswersNeutrally)
{
    StandaloneHostAdapter adapter;
    EXPECT_TRUE(adapter.documentArea().IsEmpty());
    EXPECT_EQ(adapter.bytesPerChannel(), 0);
    BFImageBuffer out(PixelOrganization(ColorModelRGB, 3, false), IntRect(0, 0, 4, 4), 1);
    EXPECT_EQ(adapter.readInputPixels(out), -1);
    EXPECT_EQ(adapter.readScaledInputPixels(out, Vector2<int>(8, 8)).code, -1);
    EXPECT_EQ(adapter.writeOutputPixels(out).code, -108);
    Image<unsigned char> eight(PixelOrganization(ColorModelRGB, 3, false), IntRect(0, 0, 4, 4));
    adapter.colorCorrect(eight, Vector2<int>(0, 0), nullptr);
}

TEST(StandaloneHostAdapter, ColoursMaskAndParameters)
{
    StandaloneHostAdapter adapter;
    HostColour out;
    EXPECT_TRUE(adapter.convertColor(0, HostColour{{10, 20, 31, 0}}, 4, out));
    EXPECT_EQ((std::vector<int>(out.components, out.components + 4)), (std::vector<int>{20, 20, 20, 20}));
    // The host's CMYK counts ink down from 255: (255, 0, 0, 255) is no cyan,
    // full magenta and yellow, no black: c' = 0, m' = y' = 1, k' = 0, so red
    // 1 - min(1, 0) = 1 and green, blue 1 - min(1, 1) = 0.
    EXPECT_TRUE(adapter.convertColor(2, HostColour{{255, 0, 0, 255}}, 0, out));
    EXPECT_EQ((std::vector<int>(out.components, out.components + 4)), (std::vector<int>{255, 0, 0, 255}));
    HostColour unchanged{{1, 2, 3, 4}};
    // A pair it has no rule for is refused, never guessed.
    EXPECT_FALSE(adapter.convertColor(4, HostColour{{9, 9, 9, 9}}, 2, unchanged));
    EXPECT_EQ(unchanged.components[0], 1);
    int space = -1;
    adapter.foregroundColor(space, out);
    EXPECT_EQ(space, 0);
    EXPECT_EQ(out.components[0], 170);
    adapter.backgroundColor(space, out);
    EXPECT_EQ(out.components[0], 85);

    Image<unsigned short> mask16(PixelOrganization::SingleChannel(), IntRect(0, 0, 3, 2));
    Image<unsigned char> mask8(PixelOrganization::SingleChannel(), IntRect(0, 0, 3, 2));
    EXPECT_EQ(adapter.readMaskPixels(IntRect(), mask16).code, 0);
    EXPECT_EQ(adapter.readMaskPixels(IntRect(), mask8).code, 0);
    EXPECT_EQ(*mask16.PixelAt(2, 1), 32768);
    EXPECT_EQ(*mask8.PixelAt(2, 1), 255);

    // An id that is not held answers with the filter's current settings.
    std::unique_ptr<GeneralFilter> filter(createGeneralFilter(&adapter));
    filter->currentParameters.insert(keys::SharpenAmount, 61);
    EXPECT_EQ(adapter.imageParameters(42).value(keys::SharpenAmount).toInt(), 61);
}

// Loading: a good 16-bit TIFF becomes current and serves its pixels, also
// as 8 bits and scaled; a broken one is removed with a message, and the
// current image stays.
TEST(StandaloneHostAdapter, CurrentImageReadsAndLoadFailures)
{
    QTemporaryDir dir;
    ASSERT_TRUE(WriteRawTiff16(dir.filePath("good.tif"), 2, 1, {65535, 32767, 0, 0, 0, 65535}));
    WriteBrokenTiff(dir.filePath("bad.tif"));
    ShownMessages shown;
    QStringList& messages = shown.texts;
    StandaloneHostAdapter adapter;
    adapter.addFiles({dir.filePath("good.tif"), dir.filePath("bad.tif")});
    QSignalSpy removed(&adapter, &IHostAdapter::FilesRemoved);
    EXPECT_FALSE(adapter.setCurrentImage(7, true));
    ASSERT_TRUE(adapter.setCurrentImage(0, false));
    EXPECT_EQ(adapter.currentImageName(), QStringLiteral("good.tif"));
    EXPECT_EQ(adapter.documentArea(), IntRect(0, 0, 2, 1));
    BFImageBuffer sixteen(PixelOrganization(ColorModelRGB, 3, false), IntRect(0, 0, 2, 1), 2);
    EXPECT_EQ(adapter.readInputPixels(sixteen), 0);
    EXPECT_EQ(PixelOf<uint16_t>(sixteen, 0, 0), (std::vector<int>{32768, 16384, 0}));
    BFImageBuffer eight(PixelOrganization(ColorModelRGB, 3, false), IntRect(0, 0, 2, 1), 1);
    EXPECT_EQ(adapter.readScaledInputPixels(eight, Vector2<int>(2, 1)).code, 0);
    // (16384 x 255 + 16384) / 32768 = 128 (rounded down).
    EXPECT_EQ(PixelOf<uint8_t>(eight, 0, 0), (std::vector<int>{255, 128, 0}));
    Image<unsigned char> pyramidOut(PixelOrganization(ColorModelRGB, 3, false), IntRect(0, 0, 1, 1));
    EXPECT_EQ(adapter.readScaledInputPixelsFromPyramid(pyramidOut, Vector2<int>(1, 1), true), 0);

    EXPECT_FALSE(adapter.setCurrentImage(1, false));
    EXPECT_TRUE(messages.isEmpty());
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed[0][0].value<QList<int>>(), QList<int>{1});
    EXPECT_EQ(adapter.currentImageID(), 0);
    adapter.addFiles({dir.filePath("bad.tif")});
    EXPECT_FALSE(adapter.setCurrentImage(2, true));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("Unable to load '" + dir.filePath("bad.tif") + "': ")) << messages[0].toStdString();
}

// A batch's read names the file's own fault and only that: a failure of
// anything else (memory included) gives the bare line.
TEST(StandaloneHostAdapter, BatchLoadFailuresNameOnlyTheFilesFault)
{
    QString const path = QStringLiteral("/photos/a.tif");
    struct Case
    {
        std::exception_ptr failure;
        QString text;
    } const cases[] = {
        {std::make_exception_ptr(ImageIOException(QStringLiteral("Corrupt file."))),
         QStringLiteral("Unable to load '/photos/a.tif': Corrupt file.")},
        {std::make_exception_ptr(std::bad_alloc()), QStringLiteral("Unable to load '/photos/a.tif'")},
        {std::make_exception_ptr(std::runtime_error("x")), QStringLiteral("Unable to load '/photos/a.tif'")},
    };
    for (Case const& c : cases)
        EXPECT_EQ(StandaloneHostAdapter::BatchLoadFailure(path, c.failure), c.text);

    // A batch read of an unreadable file removes it and says so once.
    QTemporaryDir dir;
    WriteBrokenTiff(dir.filePath("bad.tif"));
    ShownMessages shown;
    QStringList& messages = shown.texts;
    StandaloneHostAdapter adapter;
    adapter.addFiles({dir.filePath("bad.tif")});
    PixelOrganization organization;
    EXPECT_EQ(adapter.loadImage(0, organization), nullptr);
    EXPECT_TRUE(adapter.imageIDs().isEmpty());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("Unable to load '" + dir.filePath("bad.tif") + "': ")) << messages[0].toStdString();
}

TEST(RenderAndSaveToDiskDelegate, OutputPaths)
{
    struct Case
    {
        char const* folder;
        char const* suffix;
        char const* input;
        QString output;
    } const cases[] = {
        {"", "", "/data/pics/photo.tif", "/data/pics/photo.tif"},
        {"/out", "_big", "/data/pics/photo.tif", "/out/photo_big.tif"},
        // The suffix goes before the first dot; a name without one ends in
        // a dot.
        {"", "_big", "/data/pics/photo.final.tif", "/data/pics/photo_big.final.tif"},
        {"", "_enlarged", "/data/pics/my.holiday.jpg", "/data/pics/my_enlarged.holiday.jpg"},
        {"", "_enlarged", "/data/pics/.hidden.jpg", "/data/pics/_enlarged.hidden.jpg"},
        {"", "", "/data/pics/photo", "/data/pics/photo."},
        {"", "_big", "/data/pics/photo", "/data/pics/photo_big."},
        {"", "", "photo.tif", QDir::currentPath() + "/photo.tif"},
    };
    for (auto const& c : cases)
    {
        RenderAndSaveToDiskDelegate delegate(nullptr, c.folder, c.suffix);
        EXPECT_EQ(delegate.OutputPath(c.input), c.output) << c.input;
    }
}

// A failed render is counted, advances the batch and saves nothing, and
// reaches the report unless it was the user's abort.
TEST(RenderAndSaveToDiskDelegate, FailedRendersAreCountedAndReported)
{
    RenderAndSaveToDiskDelegate delegate(nullptr, "/nonexistent", "_x");
    delegate.BeginBatch({"/a.jpg", "/b.jpg", "/c.jpg"});
    QString errors;
    delegate.BeginImage(0, "/a.jpg", {});
    delegate.FinishImage(nullptr, 1, errors);
    EXPECT_TRUE(errors.isEmpty());
    delegate.BeginImage(1, "/b.jpg", {});
    delegate.FinishImage(nullptr, -108, errors);
    delegate.BeginImage(2, "/c.jpg", {});
    delegate.FinishImage(nullptr, -1, errors);
    EXPECT_EQ(delegate.doneCount, 3);
    EXPECT_EQ(errors, QStringLiteral("Unable to render '/b.jpg': Ran out of memory.\nUnable to render '/c.jpg'.\n"));
    EXPECT_TRUE(delegate.outputPath.isEmpty());
}

// An image loaded on the pool comes with its preview-size reduction: a read
// at that size gives what the scaled read of the whole image gives.
TEST(StandaloneHostAdapter, PreviewSizeReadAfterALoadIsTheScaledRead)
{
    EXPECT_EQ(StandaloneHostAdapter::PreviewSize(Vector2<int>(4000, 3000)), Vector2<int>(1024, 768));
    EXPECT_EQ(StandaloneHostAdapter::PreviewSize(Vector2<int>(300, 2000)), Vector2<int>(154, 1024));
    EXPECT_EQ(StandaloneHostAdapter::PreviewSize(Vector2<int>(800, 600)), Vector2<int>(800, 600));
    QTemporaryDir dir;
    int const w = 2100, h = 1500;
    std::vector<uint16_t> samples;
    samples.reserve(size_t(w * h * 3));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            samples.insert(samples.end(), {uint16_t(x * 31), uint16_t(y * 97), uint16_t(((x / 7) ^ (y / 5)) * 64)});
    ASSERT_TRUE(WriteRawTiff16(dir.filePath("big.tif"), w, h, samples));
    StandaloneHostAdapter adapter;
    adapter.addFiles({dir.filePath("big.tif")});
    bool loaded = false, answered = false;
    QObject::connect(&adapter, &StandaloneHostAdapter::currentImageReady, [&](ImageID, bool ok) {
        answered = true;
        loaded = ok;
    });
    adapter.requestCurrentImage(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 30000));
    ASSERT_TRUE(loaded);
    Vector2<int> const size = StandaloneHostAdapter::PreviewSize(Vector2<int>(w, h));
    PixelOrganization const organization = adapter.inputPixelOrganization();
    Image<unsigned char> preview(organization, IntRect(0, 0, size.x, size.y));
    ASSERT_EQ(adapter.readScaledInputPixelsFromPyramid(preview, size, true), 0);
    Image<unsigned char> scaled(organization, IntRect(0, 0, size.x, size.y));
    ASSERT_EQ(adapter.readScaledInputPixels(scaled, size).code, 0);
    for (int y = 0; y < size.y; ++y)
        ASSERT_EQ(std::memcmp(preview.PixelAt(0, y), scaled.PixelAt(0, y), size_t(size.x * preview.pixelStep)), 0)
            << "row " << y;
}

// A run to disk (on its own thread) that asks for the window's file while
// the window still reads it waits for that read and takes its very pixels;
// another file is not the one held.
TEST(StandaloneHostAdapter, ARunToDiskTakesTheWindowsReadOfItsFileEvenWhileUnderWay)
{
    QTemporaryDir dir;
    int const w = 2100, h = 1500;
    std::vector<uint16_t> samples;
    samples.reserve(size_t(w * h * 3));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            samples.insert(samples.end(), {uint16_t(x * 31), uint16_t(y * 97), uint16_t(((x / 7) ^ (y / 5)) * 64)});
    QString const path = dir.filePath("big.tif");
    ASSERT_TRUE(WriteRawTiff16(path, w, h, samples));
    StandaloneHostAdapter adapter;
    adapter.addFiles({path});
    bool answered = false;
    QObject::connect(&adapter, &StandaloneHostAdapter::currentImageReady, [&](ImageID, bool) { answered = true; });
    adapter.requestCurrentImage(0);
    std::shared_ptr<ImageIO const> held;
    std::thread run([&] { held = adapter.heldFile(path); });
    run.join();
    ASSERT_TRUE(held);
    ImageIO taken;
    ASSERT_TRUE(taken.readAsHeld(path, *held));
    EXPECT_EQ(taken.image, held->image);
    EXPECT_EQ(taken.image->Width(), w);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 30000));
    EXPECT_EQ(adapter.heldFile(path), held);
    EXPECT_FALSE(adapter.heldFile(dir.filePath("other.tif")));
}
