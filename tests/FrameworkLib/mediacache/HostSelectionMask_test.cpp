/*
 * Checks how the mask of a host application's selection is located, read and placed, first by
 * direct calls and then through whole render jobs of the cache. A stub host supplies the document
 * rectangle and the selection flag, a recording reader takes the cache's place and notes the
 * arguments of the raw read, and an item accessor supplies the mask item. The accessors are set
 * without any object, so they outlast a test unless its TearDown clears them. The job tests then
 * show what each outcome means for a render: a failed read fails it, no selection lets it go on.
 */
#include "HostSelectionMask.h"

#include "IHostImageSource.h"
#include "MediaCacheFixture.h"
#include "MediaCacheInterface.h"
#include "VudivoderPluginImageIO2.h"

#include <gtest/gtest.h>

namespace {

using Kind = MediaCacheRequest::Kind;

// A host with no pixels to give: its images are null and a write returns -1, so only the
// rectangles and the selection flag matter. hasMask and selectionExists answer from the same flag
// and cannot disagree here.
class Host : public IHostImageSource
{
public:
    BFImageBufferPtr hostImage() override { return nullptr; }
    BFImageBufferPtr hostMask() override { return nullptr; }
    IntRect imageRect() override { return document; }
    bool hasMask() override { return selection; }
    bool selectionExists() override { return selection; }
    IntRect documentArea() override { return document; }
    int writeOutputPixels(BFImageBufferPtr) override { return -1; }

    // Set by default: a test without a selection has to clear it.
    bool selection = true;
    IntRect document;
};

// Records the one raw read it is asked for and answers it with answer.
class RecordingReader : public MediaCacheInterface
{
public:
    std::shared_ptr<ActiveImageCacheEntry> activeItemResult(const QUuid&, const QString&, const IntRect&,
                                                            const IntRect&) override
    {
        return nullptr;
    }
    void storeActiveItemResult(const QUuid&, std::shared_ptr<ActiveImageCacheEntry>, const IntRect&, const QString&,
                               bool) override
    {
    }
    QStringList activeItemKeys(const QUuid&) override { return {}; }
    void touchActiveItemResult(const QUuid&, const QString&) override {}
    void dropActiveItemResult(const QUuid&, const QString&) override {}
    std::shared_ptr<ActiveImageCacheEntry> activeItemResultByKey(const QUuid&, const QString&) override
    {
        return nullptr;
    }
    void prepareActiveItemStore(const QUuid&, const QString&) override {}
    void readRawImageFromDisk(const ImageMediaItem& item, const MediaParams&, const IntRect& sourceArea,
                              const IntRect& sizeRect, int kind, std::shared_ptr<BFImageBuffer>& destination,
                              ProgressAbortDelegate* progressAbort, bool userFlag,
                              const PixelOrganization& organization, int, bool flag) override
    {
        ++reads;
        path = item.filePath();
        area = sourceArea;
        frame = sizeRect;
        readKind = kind;
        abort = progressAbort;
        allowThumbnail = userFlag;
        colorModel = organization.colorModel;
        readFlag = flag;
        // Hands over the shared raster itself, not a copy, so a change the caller makes to its
        // area shows in answer too. A null answer plays a read that failed.
        destination = answer;
    }

    BFImageBufferPtr answer;
    int reads = 0;
    QString path;
    IntRect area;
    IntRect frame;
    int readKind = -1;
    ProgressAbortDelegate* abort = nullptr;
    // Starts false, as readFlag does, while the read test expects true: an argument that was not
    // passed on would show.
    bool allowThumbnail = false;
    int colorModel = -1;
    bool readFlag = false;
};

// The item carries the host mask path as its file name, which lets a test see from the reader's
// path that the accessor's item was the one read.
ImageMediaItemPtr maskItem()
{
    auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(1000, 600));
    item->setFileName(ImageIO2::kHostImageMaskPath);
    return item;
}

// The raster lies at 0, 0 whatever area was asked for, so a test can tell whether the caller moved
// it into place.
BFImageBufferPtr maskAtOrigin(int width, int height)
{
    return std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelGray, 1, false),
                                           IntRect(0, 0, width, height), 1);
}

class HostSelectionMaskTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The local copy gives the lambda its own reference to the item. Naming the member instead
        // would capture this and tie the accessor to the fixture's lifetime.
        const ImageMediaItemPtr item = mask;
        HostSelectionMask::setItemAccessor([item] { return item; });
    }
    void TearDown() override { HostSelectionMask::setItemAccessor(nullptr); }

    ImageMediaItemPtr mask = maskItem();
};

}  // namespace

// The scale is the frame's width over the cropped width and serves both axes; each edge is scaled,
// rounded and then cut to the frame. In the third case 0.5 takes -200, -100, 1200, 700 to -100,
// -50, 600, 350, which the frame cuts to 0, 0, 500, 300.
TEST(HostSelectionMaskArea, TheDocumentAtTheRenderScaleWithinTheFrame)
{
    struct Case {
        IntRect document;
        IntRect frame;
        int croppedWidth;
        IntRect expected;
    };
    const Case cases[] = {
        // Half scale: the whole document is the whole frame.
        {IntRect(0, 0, 1000, 600), IntRect(0, 0, 500, 300), 1000, IntRect(0, 0, 500, 300)},
        // Edges at x.5 round up: 101 * 0.5 = 50.5 -> 51, 51 * 0.5 = 25.5 -> 26, 301 -> 151, 151 -> 76.
        {IntRect(101, 51, 301, 151), IntRect(0, 0, 500, 300), 1000, IntRect(51, 26, 151, 76)},
        // A document larger than the image is cut to the frame.
        {IntRect(-200, -100, 1200, 700), IntRect(0, 0, 500, 300), 1000, IntRect(0, 0, 500, 300)},
        // 7 / 10 in single precision is 0.69999999: 5 * it + 0.5 stays below 4 (in double it is 4).
        {IntRect(5, 0, 10, 10), IntRect(0, 0, 7, 7), 10, IntRect(3, 0, 7, 7)},
        // No cropped width: nothing is covered.
        {IntRect(0, 0, 10, 10), IntRect(0, 0, 7, 7), 0, IntRect()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HostSelectionMask::area(c.document, c.frame, c.croppedWidth), c.expected)
            << c.document.left << "," << c.document.top << " width " << c.croppedWidth;
}

TEST_F(HostSelectionMaskTest, ASelectionIsReadForTheCoveredAreaAndPlacedThere)
{
    Host host;
    host.document = IntRect(101, 51, 301, 151);
    RecordingReader reader;
    // The size is that of the covered area, 151 - 51 = 100 by 76 - 26 = 50, but the place is not:
    // the read has to move it to 51, 26.
    reader.answer = maskAtOrigin(100, 50);
    auto abort = std::make_shared<ProgressAbortDelegate>();
    BFImageBufferPtr mask;
    QString why;
    EXPECT_EQ(HostSelectionMask::read(reader, &host, IntRect(0, 0, 500, 300), 1000, Kind::FinalRendering,
                                      abort.get(), true, mask, why),
              HostSelectionMask::Read);
    ASSERT_EQ(reader.reads, 1);
    EXPECT_EQ(reader.path, ImageIO2::kHostImageMaskPath);
    // Source area and size rectangle are both the covered part in frame coordinates, neither the
    // document's own rectangle nor the whole frame.
    EXPECT_EQ(reader.area, IntRect(51, 26, 151, 76));
    EXPECT_EQ(reader.frame, IntRect(51, 26, 151, 76));
    EXPECT_EQ(reader.readKind, int(Kind::FinalRendering));
    EXPECT_EQ(reader.abort, abort.get());
    EXPECT_TRUE(reader.allowThumbnail);
    // The read asks for the colour model of a default organization, although the answer given here
    // is a gray raster.
    EXPECT_EQ(reader.colorModel, PixelOrganization().colorModel);
    EXPECT_TRUE(reader.readFlag);
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->area, IntRect(51, 26, 151, 76));
}

TEST_F(HostSelectionMaskTest, NoSelectionReadsNothing)
{
    Host host;
    host.selection = false;
    host.document = IntRect(0, 0, 1000, 600);
    RecordingReader reader;
    // A usable answer is ready, so the null mask below shows that no read was tried, not that one
    // failed.
    reader.answer = maskAtOrigin(500, 300);
    BFImageBufferPtr mask;
    QString why;
    EXPECT_EQ(HostSelectionMask::read(reader, &host, IntRect(0, 0, 500, 300), 1000, Kind::FinalRendering, nullptr,
                                      false, mask, why),
              HostSelectionMask::NoSelection);
    EXPECT_EQ(reader.reads, 0);
    EXPECT_FALSE(mask);
}

TEST_F(HostSelectionMaskTest, AMissingHostMaskItemOrReadFails)
{
    Host host;
    // The selection flag keeps its default of true, so each case gets past the question of whether
    // there is a selection.
    host.document = IntRect(0, 0, 1000, 600);
    struct Case {
        const char* name;
        bool withHost;
        bool withItem;
        bool readable;
    };
    const Case cases[] = {
        {"no host", false, true, true},
        {"no mask item", true, false, true},
        {"unreadable", true, true, false},
    };
    for (const Case& c : cases) {
        const ImageMediaItemPtr item = c.withItem ? mask : nullptr;
        HostSelectionMask::setItemAccessor([item] { return item; });
        RecordingReader reader;
        if (c.readable)
            reader.answer = maskAtOrigin(500, 300);
        // Starts as a real 1 x 1 raster: only a read that clears its output on failure passes the
        // null check below.
        BFImageBufferPtr read = maskAtOrigin(1, 1);
        QString why;
        EXPECT_EQ(HostSelectionMask::read(reader, c.withHost ? &host : nullptr, IntRect(0, 0, 500, 300), 1000,
                                          Kind::FinalRendering, nullptr, false, read, why),
                  HostSelectionMask::Failed)
            << c.name;
        EXPECT_FALSE(read) << c.name;
        EXPECT_FALSE(why.isEmpty()) << c.name;
    }
}

// The cache's own jobs while serving the host plug-in.
class HostSelectionJobTest : public MediaCacheFixture
{
protected:
    void SetUp() override
    {
        makeCache(1, 2);
        cache->setLaunch(true, false);
        // The accessor holds a bare pointer to the fixture's member, so it must be cleared before
        // the fixture is destroyed.
        Host* source = &host;
        VudivoderPluginImageIO2::setHostSourceAccessor([source] { return source; });
        // The document is as large as the rendered image: the scale is 320 / 320 = 1 and the mask
        // covers the whole frame.
        host.document = IntRect(0, 0, 320, 240);
    }
    void TearDown() override
    {
        // The base goes first, while both accessors are still set, so work it has yet to finish
        // can still find the host and the mask item.
        MediaCacheFixture::TearDown();
        VudivoderPluginImageIO2::setHostSourceAccessor(nullptr);
        HostSelectionMask::setItemAccessor(nullptr);
    }

    // The result of one final render of a 320 x 240 image.
    RecordingClient::Result render()
    {
        const auto item = makeItem("a.jpg", sized(320, 240));
        MediaCacheRequest final = request(Kind::FinalRendering, QSize(320, 240));
        // Counting from here lets one test render twice: the second call waits for the second
        // result, not for the one already there.
        const int before = client.results.size();
        EXPECT_TRUE(submit(item, final, 1));
        EXPECT_TRUE(waitFor([&] { return client.results.size() == before + 1; }, 30000));
        // The expectations above record a failure and carry on, so the list may still be empty
        // here, and last() needs an element.
        return client.results.isEmpty() ? RecordingClient::Result() : client.results.last();
    }

    Host host;
};

TEST_F(HostSelectionJobTest, ASelectionWhoseMaskCannotBeReadFailsTheRender)
{
    // A mask item whose file the cache cannot read.
    const ImageMediaItemPtr unreadable = maskItem();
    HostSelectionMask::setItemAccessor([unreadable] { return unreadable; });
    const RecordingClient::Result failed = render();
    EXPECT_FALSE(failed.result.value<BFImageBufferPtr>());
    // The reason reaches the client in the result's information, beside a result that holds no
    // raster.
    EXPECT_EQ(failed.information.value(MediaCacheJobEntry::ErrorResult).toString(),
              "the host selection mask could not be read");
}

TEST_F(HostSelectionJobTest, WithoutASelectionOrWithItsMaskTheImageIsRendered)
{
    host.selection = false;
    const RecordingClient::Result plain = render();
    const BFImageBufferPtr unmasked = plain.result.value<BFImageBufferPtr>();
    ASSERT_TRUE(unmasked) << plain.information.value(MediaCacheJobEntry::ErrorResult).toString().toStdString();
    EXPECT_EQ(unmasked->area, IntRect(0, 0, 320, 240));

    host.selection = true;
    // An ordinary picture of the image's size serves as a mask the cache can read.
    const ImageMediaItemPtr readable = makeItem("mask.jpg", sized(320, 240));
    HostSelectionMask::setItemAccessor([readable] { return readable; });
    const RecordingClient::Result masked = render();
    const BFImageBufferPtr raster = masked.result.value<BFImageBufferPtr>();
    ASSERT_TRUE(raster) << masked.information.value(MediaCacheJobEntry::ErrorResult).toString().toStdString();
    // The mask does not shrink the result: its area is the same as without a selection. The pixels
    // are not compared.
    EXPECT_EQ(raster->area, IntRect(0, 0, 320, 240));
}
