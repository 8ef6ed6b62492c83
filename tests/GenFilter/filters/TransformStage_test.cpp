#include "TransformStage.h"

#include "ActiveItemRenderCacheInterface.h"
#include "BFImageBufferMetaType.h"
#include "LayerMaskMap.h"
#include "DummyAbortTester.h"
#include "EditParameterKeys.h"
#include "FakeMediaCache.h"
#include "FourCharCode.h"
#include "FullEditTestSupport.h"
#include "ImageMediaItem.h"
#include "MediaParams.h"
#include "RenderParameters.h"
#include "RunCreativePipeline.h"
#include "TransformParameters.h"
#include "Transformer.h"

#include <gtest/gtest.h>

#include <QUuid>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

const IntRect kImage(0, 0, 200, 150);

QString rotatedBy(double degrees, bool previewOnly = false)
{
    TransformParameters t;
    t.setRotation(1, degrees);
    t.setFillColor(QColor(255, 0, 0));
    t.setPreviewOnly(previewOnly);
    return t.toJsonString();
}

BFImageBufferPtr picture(int bytes)
{
    return makeTestImage(kImage, bytes, 1003);
}

struct TransformRun
{
    MediaParams params;
    DummyAbortTester never;
    RenderParameters p;
    ActiveItemRenderCacheInterface cache;
    TransformStage stage{nullptr, 0};
    QSize inputSize;

    explicit TransformRun(const QString& text)
    {
        params.setValue(0, EditKey::Transform, text);
        params.setValue(fourCharCode("InOr"), 1);
        p.params = &params;
        p.abortTester = &never;
        p.fullSourceArea = kImage;
        p.taskCount = 3;
        Vector2<int> size(kImage.Width(), kImage.Height());
        IntRect planned;
        stage.RequiredInputArea(kImage, kImage, p, size, planned);
        inputSize = QSize(size.x, size.y);
        p.stageInputSize = size;
        p.orientedArea = kImage;
    }

    // The stage's output over block from an input that covers exactly the
    // planned area of the block.
    BFImageBufferPtr render(const BFImageBufferPtr& image, const IntRect& block)
    {
        Vector2<int> size(kImage.Width(), kImage.Height());
        IntRect needed;
        stage.RequiredInputArea(block, kImage, p, size, needed);
        p.currentInput = std::make_shared<BFImageBuffer>(*image, needed.Intersection(image->area));
        p.currentOutput.reset();
        p.stageOutputArea = block;
        EXPECT_EQ(stage.Process(p, nullptr, cache).code, BFResult::kSuccess);
        return p.currentOutput;
    }
};

bool samePixels(const BFImageBuffer& a, const BFImageBuffer& b, const IntRect& area)
{
    int const bytes = a.bytesPerSample * a.organization.totalChannels;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (std::memcmp(static_cast<unsigned char*>(a.data) + (y - a.area.top) * a.rowStride +
                                (x - a.area.left) * a.pixelStride,
                            static_cast<unsigned char*>(b.data) + (y - b.area.top) * b.rowStride +
                                (x - b.area.left) * b.pixelStride,
                            size_t(bytes)) != 0)
                return false;
    return true;
}

class TransformStageTest : public FullEditTest
{
};

}  // namespace

TEST_F(TransformStageTest, TextsThatChangeNothingPassTheImageOn)
{
    const struct { const char* what; QString text; bool visible; } cases[] = {
        {"empty", QString(), true},
        {"none", QStringLiteral("None"), true},
        {"preview only", rotatedBy(10, true), true},
        {"hidden layer", rotatedBy(10), false},
        {"not JSON", QStringLiteral("0 0 1 1"), true},
    };
    for (const auto& c : cases)
    {
        TransformRun run(c.text);
        run.params.setValue(0, EditKey::LayerVisible, c.visible);
        Vector2<int> size(200, 150);
        IntRect needed;
        run.stage.RequiredInputArea(IntRect(10, 20, 60, 70), kImage, run.p, size, needed);
        EXPECT_EQ(needed, IntRect(10, 20, 60, 70)) << c.what;
        EXPECT_EQ(size, Vector2<int>(200, 150)) << c.what;
        run.p.currentInput = picture(4);
        run.p.stageOutputArea = kImage;
        EXPECT_EQ(run.stage.Process(run.p, nullptr, run.cache).code, BFResult::kSuccess) << c.what;
        EXPECT_FALSE(run.p.currentOutput) << c.what;
    }
}

TEST_F(TransformStageTest, RotationResamplesLikeTheTransformerAndBlocksJoinWithoutSeams)
{
    for (int bytes : {2, 4})
    {
        TransformRun run(rotatedBy(12));
        BFImageBufferPtr const image = picture(bytes);
        BFImageBufferPtr const whole = run.render(image, kImage);
        ASSERT_TRUE(whole);
        // The output keeps the input's sample size.
        EXPECT_EQ(whole->bytesPerSample, bytes);

        TransformParameters t;
        t.fromJsonString(rotatedBy(12));
        BFImageBuffer reference(image->organization, kImage, bytes);
        Transformer().transformTile(t, 1, run.inputSize, QSize(200, 150), *image, reference);
        EXPECT_TRUE(samePixels(*whole, reference, kImage)) << bytes;

        for (const IntRect& block : kImage.DivideIntoBlocks(64))
        {
            BFImageBufferPtr const part = run.render(image, block);
            ASSERT_TRUE(part);
            EXPECT_TRUE(samePixels(*part, *whole, block)) << bytes << ": " << block;
        }
    }
}

TEST_F(TransformStageTest, APlannedTileOfARotationIsTheBoundsOfItsCorners)
{
    TransformRun run(rotatedBy(30));
    Vector2<int> size(200, 150);
    IntRect needed;
    IntRect const tile(80, 60, 120, 90);
    run.stage.RequiredInputArea(tile, kImage, run.p, size, needed);
    // A rotated 40 x 30 tile spans about 40 cos 30 + 30 sin 30 = 49.6 by
    // 40 sin 30 + 30 cos 30 = 46 pixels, plus the kernel's reach.
    EXPECT_NEAR(needed.Width(), 49.6 + 4, 2.5);
    EXPECT_NEAR(needed.Height(), 46 + 4, 2.5);
}

TEST_F(TransformStageTest, CompanionAndPreviewMasksFollowTheTransform)
{
    for (int kind : {0, 1})
    {
        TransformRun run(rotatedBy(8));
        run.p.kind = kind;
        BFImageBufferPtr const companion = picture(2);
        auto mask = std::make_shared<BFImageBuffer>(PixelOrganization::SingleChannel(), kImage, 2);
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 200; ++x)
                *TypedSample<unsigned short>(*mask, x, y, 0) = static_cast<unsigned short>(x * 100);
        run.cache.jobValues.insert(2, QVariant::fromValue(companion));
        run.cache.jobValues.insert(1, QVariant::fromValue(LayerMaskMap{{0, mask}}));
        BFImageBufferPtr const image = picture(4);
        ASSERT_TRUE(run.render(image, kImage));

        BFImageBufferPtr const moved = run.cache.jobValues.value(2).value<BFImageBufferPtr>();
        ASSERT_TRUE(moved);
        EXPECT_NE(moved, companion);
        TransformParameters t;
        t.fromJsonString(rotatedBy(8));
        BFImageBuffer reference(companion->organization, kImage, 2);
        Transformer().transformTile(t, 1, run.inputSize, QSize(200, 150), *companion, reference);
        EXPECT_TRUE(samePixels(*moved, reference, kImage));

        LayerMaskMap const masks = run.cache.jobValues.value(1).value<LayerMaskMap>();
        ASSERT_EQ(masks.size(), 1);
        EXPECT_EQ(masks.value(0) == mask, kind == 0) << kind;
    }
}

namespace {

// A picture whose samples tell where they lie: red runs with x, green with
// y, blue is flat. Made at any size, like a file read at that size.
BFImageBufferPtr positionCoded(const QSize& size)
{
    PixelOrganization organization(ColorModelRGB, 3, false);
    organization.SetColorSpace(1003);
    auto image = std::make_shared<BFImageBuffer>(organization, IntRect(0, 0, size.width(), size.height()), 2, false);
    image->maxValue = 32768;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
        {
            *TypedSample<unsigned short>(*image, x, y, 0) =
                static_cast<unsigned short>(2000 + 28000.0 * (x + 0.5) / size.width());
            *TypedSample<unsigned short>(*image, x, y, 1) =
                static_cast<unsigned short>(2000 + 28000.0 * (y + 0.5) / size.height());
            *TypedSample<unsigned short>(*image, x, y, 2) = 12000;
        }
    return image;
}

// The crop tool's edit: the transform in a visible layer of its own.
MediaParams croppedEdit(const QString& transform)
{
    MediaParams edit;
    edit.appendLayer();
    edit.setValue(1, EditKey::Transform, transform);
    edit.setValue(1, EditKey::LayerVisible, true);
    return edit;
}

// The full edit as a preview or export runs it: the source comes read at
// the frame's size, and the pipeline may read the item again.
BFImageBufferPtr renderFrame(const MediaParams& edit, const QSize& frame, int kind, const ImageMediaItemPtr& item)
{
    IntRect const area(0, 0, frame.width(), frame.height());
    return RunCreativePipeline(nullptr, 2, edit, area, area, 0, kind, positionCoded(frame), nullptr, area, nullptr,
                               item);
}

int largestDifference(const BFImageBuffer& crop, const BFImageBuffer& whole, int dx, int dy, QString& where)
{
    int largest = 0;
    for (int y = 0; y < crop.Height(); ++y)
        for (int x = 0; x < crop.Width(); ++x)
            for (int c = 0; c < 3; ++c)
            {
                int const d = std::abs(int(*TypedSample<unsigned short>(crop, x, y, c)) -
                                       int(*TypedSample<unsigned short>(whole, x + dx, y + dy, c)));
                if (d > largest)
                {
                    largest = d;
                    where = QStringLiteral("(%1, %2) channel %3").arg(x).arg(y).arg(c);
                }
            }
    return largest;
}

}  // namespace

// A crop shows the picture's pixels under the crop frame: the crop centre
// is the picture centre minus offset x half the picture, whatever size the
// source was read at and whatever size the render is.
TEST_F(TransformStageTest, ACropRendersThePixelsUnderItsFrameAtEverySize)
{
    QSize const picture(400, 320);
    const struct
    {
        const char* what;
        int orientation;  // the item's, which the crop tool writes in
        QPointF offset;
        QPoint topLeft;  // of the 200 x 160 crop
    } cases[] = {
        {"centred", 1, {0, 0}, {100, 80}},
        {"upper left", 1, {0.5, 0.5}, {0, 0}},
        {"lower right", 1, {-0.5, -0.5}, {200, 160}},
        {"upper right", 1, {-0.5, 0.5}, {200, 0}},
        {"upper right of a picture turned a quarter", 6, {-0.5, 0.5}, {200, 0}},
    };
    for (const auto& c : cases)
    {
        // The item's size is the picture as shown; the readers give it upright.
        auto const item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, c.orientation, picture);
        TransformParameters crop;
        crop.setAdjustedSize(c.orientation, QSize(200, 160));
        crop.setOffset(c.orientation, c.offset);
        // An export at full size, a fitted preview at half size.
        for (int scale : {1, 2})
        {
            int const kind = scale == 1 ? 0 : 1;
            // The media cache's second read of the item: the whole picture
            // at the size asked for.
            FakeMediaCache reader;
            std::vector<IntRect> reads;
            reader.rawReader = [&reads](const IntRect&, const IntRect& sizeRect) {
                reads.push_back(sizeRect);
                return positionCoded(QSize(sizeRect.Width(), sizeRect.Height()));
            };
            QSize const frame(200 / scale, 160 / scale);
            BFImageBufferPtr const out = renderFrame(croppedEdit(crop.toJsonString()), frame, kind, item);
            ASSERT_TRUE(out) << c.what;
            ASSERT_EQ(out->area, IntRect(0, 0, frame.width(), frame.height())) << c.what;
            // The whole picture read again, at the scale of the frame.
            EXPECT_EQ(reads, std::vector<IntRect>{IntRect(0, 0, 400 / scale, 320 / scale)})
                << c.what << " 1/" << scale;

            // The same edit without a crop, over the whole picture at that scale.
            BFImageBufferPtr const whole = renderFrame(croppedEdit(QStringLiteral("{}")),
                                                       picture / scale, kind, nullptr);
            ASSERT_TRUE(whole) << c.what;
            // One pixel off moves red by about 70 and green by about 90.
            QString where;
            int const d = largestDifference(*out, *whole, c.topLeft.x() / scale, c.topLeft.y() / scale, where);
            EXPECT_LE(d, 2) << c.what << " 1/" << scale << " at " << where.toStdString();
        }
    }
}
