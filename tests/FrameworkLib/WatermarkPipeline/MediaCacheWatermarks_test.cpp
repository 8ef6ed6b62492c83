// Watermarks inside the real media cache: every image render carries the
// items of its display parameters, a written file never the placeholder, and
// the number of render threads never changes a byte.
#include "DisplayParams.h"
#include "MediaCacheFixture.h"
#include "WatermarkItemSettings.h"

#include <QRect>

namespace {

// Only anchor and string vary between the tests; the fixed size, font and colour keep their
// renders comparable. White matters to the sharpening test, which looks for pixels that got
// darker.
WatermarkItemSettings text(const QString& value, int anchor)
{
    WatermarkItemSettings item;
    item.text = value;
    item.size = 20;
    item.anchor = anchor;
    item.textStyle.font = QStringLiteral("DejaVu Sans");
    item.textStyle.color = Qt::white;
    return item;
}

class MediaCacheWatermarks : public MediaCacheFixture
{
protected:
    // Sends one request to the current cache, so makeCache() has to run first, and waits for its
    // result. Returns null when no result arrives in time or the result holds no buffer, so
    // callers assert the pointer before reading it. An empty part asks for the whole 400 x 300
    // frame; otherwise only the target area shrinks, while the source area stays the full frame.
    BFImageBufferPtr render(const std::shared_ptr<ImageMediaItem>& item, const QList<WatermarkItemSettings>& items,
                            int kind = MediaCacheRequest::FinalRendering, int sharpening = 0,
                            const IntRect& part = IntRect())
    {
        DisplayParams display;
        display.setWatermarkItems(items);
        DisplayParams::OutputSharpening output;
        output.level = sharpening;
        display.setOutputSharpening(output);
        MediaCacheRequest r = request(kind, QSize(400, 300));
        r.targetArea = part.IsEmpty() ? IntRect(0, 0, 400, 300) : part;
        r.wholeImage = part.IsEmpty();
        if (!part.IsEmpty())
            r.sourceArea = IntRect(0, 0, 400, 300);
        r.applyCurrentEdit = true;
        r.colorSpace = 1000;
        r.maxChannelValue = 255;
        r.noStageCache = true;
        // Counted before submitting, so a result that arrives at once is still seen as new and one
        // left by an earlier render is not: the second render of a test starts at 1 and waits for
        // 2.
        const int before = client.results.size();
        EXPECT_TRUE(cache->submitRequest(item, display, r, &client, ++id, nullptr));
        EXPECT_TRUE(waitFor([&] { return client.results.size() > before; }));
        // EXPECT_TRUE does not leave the function after a timeout; without this check last() would
        // hand back the previous render or read an empty list.
        if (client.results.size() <= before)
            return nullptr;
        return client.results.last().result.value<BFImageBufferPtr>();
    }

    // The rectangle where two renders of the same layout differ.
    static QRect difference(const BFImageBufferPtr& a, const BFImageBufferPtr& b)
    {
        // Grows from an empty rectangle to the bounding box of all differing pixels, in the
        // coordinates of the buffers' areas. It stays empty when every pixel matches. Both buffers
        // are read with the area and pixel stride of a, so b must have the same layout.
        QRect box;
        const int bytes = int(a->pixelStride);
        for (int y = a->area.top; y < a->area.bottom; ++y)
            for (int x = a->area.left; x < a->area.right; ++x)
                if (std::memcmp(TypedSample<uint8_t>(*a, x, y, 0), TypedSample<uint8_t>(*b, x, y, 0), size_t(bytes))
                    != 0)
                    box |= QRect(x, y, 1, 1);
        return box;
    }

    int id = 0;
};

}  // namespace

TEST_F(MediaCacheWatermarks, AFinalRenderChangesOnlyTheWatermarksRegion)
{
    makeCache();
    auto item = makeItem(QStringLiteral("grey.jpg"), sized(400, 300));
    const BFImageBufferPtr plain = render(item, {});
    const BFImageBufferPtr marked = render(item, {text(QStringLiteral("Lumivane"), 33)});
    ASSERT_TRUE(plain);
    ASSERT_TRUE(marked);
    // difference() relies on these three matches, so a mismatch has to stop the test here.
    ASSERT_EQ(plain->area, marked->area);
    ASSERT_EQ(plain->bytesPerSample, marked->bytesPerSample);
    ASSERT_EQ(plain->pixelStride, marked->pixelStride);
    const QRect box = difference(plain, marked);
    ASSERT_FALSE(box.isEmpty());
    // Bottom left, and far from covering the image.
    EXPECT_LT(box.center().x(), 200);
    EXPECT_GT(box.center().y(), 150);
    // The limit is 30000 of 120000 pixels. The box is a bounding rectangle, so gaps between the
    // letters count too.
    EXPECT_LT(box.width() * box.height(), 400 * 300 / 4);
}

// A render of the right part only: the bottom-left watermark stays where it
// is on the whole image, outside that part.
TEST_F(MediaCacheWatermarks, APartialRenderPlacesTheWatermarksOnTheWholeFrame)
{
    makeCache();
    auto item = makeItem(QStringLiteral("grey.jpg"), sized(400, 300));
    // The numbers are edges, not a size: columns 280 to 399, 120 pixels wide, over the full
    // height.
    const IntRect rightPart(280, 0, 400, 300);
    const BFImageBufferPtr wholePlain = render(item, {});
    const BFImageBufferPtr wholeMarked = render(item, {text(QStringLiteral("Lumivane"), 33)});
    ASSERT_TRUE(wholePlain);
    ASSERT_TRUE(wholeMarked);
    // QRect::right() is the last column inside the box, so 279 is the highest value that passes. A
    // wider watermark would make the comparison of the partial renders meaningless.
    ASSERT_LT(difference(wholePlain, wholeMarked).right(), 280) << "the watermark reaches the right part";
    const BFImageBufferPtr plain = render(item, {}, MediaCacheRequest::FinalRendering, 0, rightPart);
    const BFImageBufferPtr marked =
        render(item, {text(QStringLiteral("Lumivane"), 33)}, MediaCacheRequest::FinalRendering, 0, rightPart);
    ASSERT_TRUE(plain);
    ASSERT_TRUE(marked) << client.results.last().information.value(MediaCacheJobEntry::ErrorResult).toString().toStdString();
    ASSERT_EQ(marked->area, rightPart);
    // A watermark anchored to the part instead of the frame would start near column 280 and show
    // up here.
    EXPECT_TRUE(difference(plain, marked).isEmpty());
}

// White text laid over the picture only lightens it; sharpened with it, its
// edges get the dark rims of sharpening.
TEST_F(MediaCacheWatermarks, OutputSharpeningSharpensTheWatermarkToo)
{
    makeCache();
    auto item = makeItem(QStringLiteral("grey.jpg"), sized(400, 300));
    // Both renders use the same sharpening, so its effect on the picture itself cancels out of the
    // comparison.
    const BFImageBufferPtr plain = render(item, {}, MediaCacheRequest::FinalRendering, 3);
    const BFImageBufferPtr marked =
        render(item, {text(QStringLiteral("Lumivane"), 33)}, MediaCacheRequest::FinalRendering, 3);
    ASSERT_TRUE(plain);
    ASSERT_TRUE(marked);
    ASSERT_EQ(plain->area, marked->area);
    // Counts colour values more than 8 below the plain render: against 108, a value of 99 counts
    // and 100 does not. The sum is computed as int, so 250 + 8 does not wrap.
    int darker = 0;
    for (int y = plain->area.top; y < plain->area.bottom; ++y)
        for (int x = plain->area.left; x < plain->area.right; ++x)
            for (int c = 0; c < 3; ++c)
                if (*TypedSample<uint8_t>(*marked, x, y, c) + 8 < *TypedSample<uint8_t>(*plain, x, y, c))
                    ++darker;
    EXPECT_GT(darker, 0);
}

TEST_F(MediaCacheWatermarks, OnlyRendersTheUserLooksAtShowThePlaceholderOfAMissingImage)
{
    makeCache();
    auto item = makeItem(QStringLiteral("grey.jpg"), sized(400, 300));
    WatermarkItemSettings missing;
    missing.type = WatermarkImage;
    missing.image = QStringLiteral("not-imported.png");
    const BFImageBufferPtr plainExport = render(item, {});
    const BFImageBufferPtr markedExport = render(item, {missing});
    ASSERT_TRUE(plainExport);
    ASSERT_TRUE(markedExport);
    // For a final rendering, an item whose image cannot be found must leave no trace at all.
    EXPECT_TRUE(difference(plainExport, markedExport).isEmpty());

    // Same picture and same item as above; only the request kind changes, so it alone decides
    // whether the placeholder appears.
    const BFImageBufferPtr plainPreview = render(item, {}, MediaCacheRequest::FullResPreview);
    const BFImageBufferPtr markedPreview = render(item, {missing}, MediaCacheRequest::FullResPreview);
    ASSERT_TRUE(plainPreview);
    ASSERT_TRUE(markedPreview);
    ASSERT_EQ(plainPreview->area, markedPreview->area);
    EXPECT_FALSE(difference(plainPreview, markedPreview).isEmpty());
}

TEST_F(MediaCacheWatermarks, OneAndEightRenderThreadsGiveTheSameBytes)
{
    const QList<WatermarkItemSettings> items{text(QStringLiteral("Lumivane"), 18), text(QStringLiteral("(c)"), 36)};
    QList<BFImageBufferPtr> results;
    // Each pass builds its own cache and item from the same picture size, so nothing rendered with
    // one thread can be reused with eight.
    for (int threads : {1, 8}) {
        makeCache(1, threads);
        auto item = makeItem(QStringLiteral("grey%1.jpg").arg(threads), sized(400, 300));
        results.append(render(item, items));
        cache->shutdown();
        cache.reset();
        // Safe between renders, because render() takes its starting count afresh; the next pass
        // waits for the first result again.
        client.results.clear();
    }
    ASSERT_TRUE(results.at(0));
    ASSERT_TRUE(results.at(1));
    EXPECT_TRUE(difference(results.at(0), results.at(1)).isEmpty());
}
