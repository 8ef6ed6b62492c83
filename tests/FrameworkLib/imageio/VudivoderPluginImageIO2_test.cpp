/*
 * Drives the image reader and writer for the host path and the host mask path against an in-memory
 * host, without any plugin host running. A test installs its host through one static accessor, and
 * objects of the class reach the host through it, including those made on other threads. Pixels,
 * mask, size and selection come from the host's fields, so a test changes a field and calls again
 * to see the effect. Most checks compare buffer pointers, so they show which buffer was handed out
 * and not merely that equal pixels came back.
 */
#include "VudivoderPluginImageIO2.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "IHostImageSource.h"

namespace {

// One channel gives a gray buffer, any other count an RGB one, both without alpha and at one byte
// per sample. The pixels are not set, since callers compare the pointers.
BFImageBufferPtr bufferOf(int w, int h, int channels)
{
    return std::make_shared<BFImageBuffer>(PixelOrganization(channels == 1 ? ColorModelGray : ColorModelRGB, channels, false),
                                           IntRect(0, 0, w, h), 1);
}

// A host whose answers are plain fields. The mask is null until a test sets it, and hasMask()
// follows from that, so the two cannot disagree.
class FakeHost : public IHostImageSource
{
public:
    BFImageBufferPtr hostImage() override
    {
        ++imageReads;
        return image;
    }
    BFImageBufferPtr hostMask() override { return mask; }
    IntRect imageRect() override { return rect; }
    bool hasMask() override { return mask != nullptr; }
    bool selectionExists() override { return selection; }
    IntRect documentArea() override { return rect; }
    int writeOutputPixels(BFImageBufferPtr rendered) override
    {
        // Keeping the pointer lets a test check that the very buffer it passed in arrived here.
        written = rendered;
        return writeAnswer;
    }

    IntRect rect{0, 0, 40, 30};
    BFImageBufferPtr image = bufferOf(40, 30, 3);
    BFImageBufferPtr mask;
    BFImageBufferPtr written;
    int writeAnswer = 0;
    bool selection = false;
    // Atomic because one test reads from eight threads at once; the other fields are changed only
    // while no such threads run.
    std::atomic<int> imageReads{0};
};

class VudivoderPluginImageIO2Test : public ::testing::Test
{
protected:
    void install(IHostImageSource* host)
    {
        // The accessor captures the bare pointer and takes no ownership, so the host must live as
        // long as calls can reach it.
        VudivoderPluginImageIO2::setHostSourceAccessor([host] { return host; });
    }
    // The hosts are locals of the test bodies and are gone by now. Clearing the accessor keeps the
    // next test from reaching a dead one, and lets it start with no accessor at all.
    void TearDown() override { VudivoderPluginImageIO2::setHostSourceAccessor(nullptr); }

    VudivoderPluginImageIO2 image_{ImageIO2::kHostImagePath};
    VudivoderPluginImageIO2 mask_{ImageIO2::kHostImageMaskPath};
};

TEST_F(VudivoderPluginImageIO2Test, MaskPathReadsTheMaskAtItsOwnSize)
{
    FakeHost host;
    host.mask = bufferOf(40, 30, 1);
    install(&host);
    BFImageBufferPtr out;
    const ReadImageResult result = mask_.read(out, [] {
        ReadImageOptions o;
        // A request of 10 x 8 against a 40 x 30 mask: the same buffer is expected back, so the
        // request does not scale it.
        o.requestedWidth = 10;
        o.requestedHeight = 8;
        return o;
    }());
    EXPECT_EQ(result.code, GenericResultCode::Succeeded);
    EXPECT_EQ(out, host.mask);
    EXPECT_TRUE(mask_.hasMask());
    QSize size;
    EXPECT_TRUE(mask_.readImageSize(size, false).Succeeded());
    EXPECT_EQ(size, QSize(40, 30));
}

TEST_F(VudivoderPluginImageIO2Test, SizesWithoutAMask)
{
    FakeHost host;
    // The rectangle differs from the 40 x 30 image on purpose, so the size below shows that it
    // comes from the rectangle.
    host.rect = IntRect(0, 0, 64, 48);
    install(&host);
    QSize size;
    EXPECT_EQ(mask_.readImageSize(size, true).code, GenericResultCode::Succeeded);
    EXPECT_EQ(size, QSize(64, 48));
    EXPECT_FALSE(mask_.hasMask());
    BFImageBufferPtr out;
    // A missing mask gives the default result and leaves the output null.
    EXPECT_EQ(mask_.read(out, ReadImageOptions()), ReadImageResult());
    EXPECT_FALSE(out);
}

TEST_F(VudivoderPluginImageIO2Test, ReadsShareOneFetchedImage)
{
    FakeHost host;
    install(&host);
    // Sized before the threads start and never resized, so the references stay valid; each thread
    // writes its own slot and needs no lock.
    std::vector<BFImageBufferPtr> results(8);
    std::vector<std::thread> threads;
    for (BFImageBufferPtr& slot : results)
        threads.emplace_back([&slot] {
            VudivoderPluginImageIO2 io(ImageIO2::kHostImagePath);
            BFImageBufferPtr out;
            // A failed read leaves its slot null, which the comparison after the joins reports.
            if (io.read(out, ReadImageOptions()).Succeeded())
                slot = out;
        });
    for (std::thread& t : threads)
        t.join();
    for (const BFImageBufferPtr& out : results)
        EXPECT_EQ(out, host.image);
    // Eight reads ask the host eight times; what they share is the buffer, not the call.
    EXPECT_EQ(host.imageReads.load(), 8);

    BFImageBufferPtr out;
    const ReadImageResult result = image_.readImage(out, ReadImageOptions());
    EXPECT_EQ(result, ReadImageResult(GenericResultCode::SucceededWithInfo, ReadImageSuccessInfo::FullDecode));
    EXPECT_EQ(out, host.image);
}

TEST_F(VudivoderPluginImageIO2Test, EmptyHostImageIsAFailure)
{
    FakeHost host;
    host.image.reset();
    install(&host);
    BFImageBufferPtr out;
    EXPECT_FALSE(image_.read(out, ReadImageOptions()).Succeeded());
    EXPECT_FALSE(out);
}

TEST_F(VudivoderPluginImageIO2Test, WithoutAHostEverythingFails)
{
    // The first round has no accessor, the second has one that returns null. Both must end in the
    // same failure.
    for (bool accessorGivesNone : {false, true}) {
        if (accessorGivesNone)
            install(nullptr);
        EXPECT_FALSE(image_.hasMask());
        EXPECT_FALSE(mask_.hasMask());
        BFImageBufferPtr out;
        for (VudivoderPluginImageIO2* io : {&image_, &mask_}) {
            const ReadImageResult result = io->read(out, ReadImageOptions());
            EXPECT_EQ(result.code, GenericResultCode::Failed);
            EXPECT_EQ(result.failReason, ReadImageFailReason::Unavailable);
            QSize size(3, 3);
            EXPECT_EQ(io->readImageSize(size, false).failReason, ReadImageFailReason::Unavailable);
        }
        EXPECT_FALSE(out);
    }
    EXPECT_EQ(image_.writeImage(bufferOf(2, 2, 3), QString(), nullptr), WriteImageResult());
}

// A layer with transparency, placed away from the document's corner: every
// read hands out one buffer, at the origin, with the layer's colours.
TEST_F(VudivoderPluginImageIO2Test, ReadsOfALayerWithAlphaShareOneBuffer)
{
    FakeHost host;
    host.image = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, true), IntRect(5, 7, 9, 10), 1);
    // Pixels are addressed in the buffer's own area, so its first pixel is at (5, 7). The fourth
    // byte is the alpha.
    auto* first = static_cast<unsigned char*>((*host.image)(Vector2<int>(5, 7), 0));
    first[0] = 11;
    first[1] = 22;
    first[2] = 33;
    first[3] = 44;
    install(&host);

    BFImageBufferPtr a, b;
    ASSERT_TRUE(image_.readImage(a, ReadImageOptions()).Succeeded());
    VudivoderPluginImageIO2 other(ImageIO2::kHostImagePath);
    ASSERT_TRUE(other.read(b, ReadImageOptions()).Succeeded());
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b);
    // The area 5..9 by 7..10 is 4 wide and 3 high, moved to the origin.
    EXPECT_EQ(a->area, IntRect(0, 0, 4, 3));
    EXPECT_EQ(a->organization.colorChannels, 3);
    // With an alpha of 44 the colours still read 11, 22, 33, so they are not multiplied by it.
    const auto* read = static_cast<const unsigned char*>((*a)(Vector2<int>(0, 0), 0));
    EXPECT_EQ(read[0], 11);
    EXPECT_EQ(read[1], 22);
    EXPECT_EQ(read[2], 33);

    // A new host image is read anew.
    host.image = bufferOf(6, 6, 3);
    BFImageBufferPtr c;
    ASSERT_TRUE(image_.readImage(c, ReadImageOptions()).Succeeded());
    EXPECT_EQ(c, host.image);
}

TEST_F(VudivoderPluginImageIO2Test, WritesGoToTheHost)
{
    FakeHost host;
    install(&host);
    BFImageBufferPtr rendered = bufferOf(4, 4, 3);
    EXPECT_EQ(image_.writeImageWithFileMetadata(rendered, FilePathString(), {}, QString(), nullptr).code,
              GenericResultCode::Succeeded);
    EXPECT_EQ(host.written, rendered);
    // An answer of 0 counted as success above; this negative one must give the default result.
    host.writeAnswer = -5;
    EXPECT_EQ(image_.writeImage(rendered, QString(), nullptr), WriteImageResult());
}

}  // namespace

// Only the host's own image knows of a host selection; every file reader says no.
TEST_F(VudivoderPluginImageIO2Test, OnlyTheHostImageWithASelectionHasAHostSelection)
{
    EXPECT_FALSE(image_.hasHostSelection());
    FakeHost host;
    install(&host);
    EXPECT_FALSE(image_.hasHostSelection());
    host.selection = true;
    EXPECT_TRUE(image_.hasHostSelection());
    const std::shared_ptr<ImageIO2> jpeg = ImageIO2::create(QStringLiteral("/tmp/picture.jpg"));
    ASSERT_TRUE(jpeg);
    EXPECT_FALSE(jpeg->hasHostSelection());
    // The factory returns a host-backed object for this path, which finds the selection through
    // the same accessor.
    const std::shared_ptr<ImageIO2> hosted = ImageIO2::create(ImageIO2::kHostImagePath);
    ASSERT_TRUE(hosted);
    EXPECT_TRUE(hosted->hasHostSelection());
}
