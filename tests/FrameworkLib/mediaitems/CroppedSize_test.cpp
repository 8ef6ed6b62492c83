/*
 * Checks how the cropped size of an image follows from its edit, and when the size cached in the
 * item is worked out again. The first tests call the free functions with plain sizes and texts;
 * the later ones go through ImageMediaItem, whose setters and properties must arrive at the same
 * numbers. Some plant a size of 7 x 7 in the cache, which no crop here yields, to tell a value
 * left alone from one worked out again. The rest covers segmentation regions and items with a
 * faulty file or sidecar.
 */
#include "CroppedSize.h"
#include "EditParameterKeys.h"
#include "ImageMediaItem.h"
#include "MediaItemPropertyID.h"
#include "MediaParamsHistory.h"
#include "BrushStroke.h"
#include "SegmentationRegion.h"
#include "Stroke.h"
#include "StrokeList.h"
#include "TransformParameters.h"

#include <gtest/gtest.h>

namespace {

// Gives the JSON text that an edit stores under its transform key. With previewOnly set, the crop
// is not meant to change the size of the image.
QString transformCroppedTo(const QSize& size, bool previewOnly = false)
{
    TransformParameters transform;
    transform.setAdjustedSize(1, size);
    transform.setPreviewOnly(previewOnly);
    return transform.toJsonString();
}

std::shared_ptr<ImageMediaItem> image(const QSize& size)
{
    return std::make_shared<ImageMediaItem>(QUuid::createUuid(), 1, 1, size);
}

// The text holds the angle, then left, top, right and bottom as fractions of the frame. In the
// first row the width is (0.6 - 0.1) x 6000 = 3000 and the height (0.7 - 0.2) x 4000 = 2000.
TEST(CroppedSize, FromACropRectangle)
{
    struct Case { const char* what; QSize size; const char* text; bool enabled; QSize expected; };
    // For the rounding row, 1001 x 0.5 = 500.5 becomes 501 and 3 x 0.5 = 1.5 becomes 2. Edges of
    // -3 and 1e300 are held to 0 and 1, which leaves the whole frame. An unknown size comes back
    // as it is, since a fraction of -1 would mean nothing.
    const Case cases[] = {
        { "half of each side", { 6000, 4000 }, "{0, 0.1, 0.2, 0.6, 0.7}", true, { 3000, 2000 } },
        { "switched off", { 6000, 4000 }, "{0, 0.1, 0.2, 0.6, 0.7}", false, { 6000, 4000 } },
        { "halves round up", { 1001, 3 }, "{0, 0, 0, 0.5, 0.5}", true, { 501, 2 } },
        { "the full frame", { 6000, 4000 }, "{0, 0, 0, 1, 1}", true, { 6000, 4000 } },
        { "text that does not read", { 6000, 4000 }, "half", true, { 6000, 4000 } },
        { "no text", { 6000, 4000 }, "", true, { 6000, 4000 } },
        { "edges out of range are held to the frame", { 6000, 4000 }, "{0, -3, 0, 1e300, 1}", true, { 6000, 4000 } },
        { "unknown size", { -1, -1 }, "{0, 0.1, 0.2, 0.6, 0.7}", true, { -1, -1 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(croppedSizeFromRect(c.size, QString::fromLatin1(c.text), c.enabled), c.expected) << c.what;
}

TEST(CroppedSize, FromACropTransform)
{
    // A transform gives its crop in pixels, not fractions. The 12000 x 4000 crop is twice as wide
    // as the frame, so both sides are halved to 6000 x 2000.
    const QSize frame(6000, 4000);
    EXPECT_EQ(croppedSizeFromTransform(frame, transformCroppedTo({ 3000, 2000 }), 1), QSize(3000, 2000));
    // A crop larger than the frame keeps its proportions inside it.
    EXPECT_EQ(croppedSizeFromTransform(frame, transformCroppedTo({ 12000, 4000 }), 1), QSize(6000, 2000));
    // A preview-only transform, broken JSON and a missing text are no errors here; each leaves the
    // whole frame.
    EXPECT_EQ(croppedSizeFromTransform(frame, transformCroppedTo({ 3000, 2000 }, true), 1), frame);
    EXPECT_EQ(croppedSizeFromTransform(frame, QStringLiteral("{broken"), 1), frame);
    EXPECT_EQ(croppedSizeFromTransform(frame, QString(), 1), frame);
    // One unknown side is enough for the size to come back untouched.
    EXPECT_EQ(croppedSizeFromTransform(QSize(-1, 4000), transformCroppedTo({ 3000, 2000 }), 1), QSize(-1, 4000));
}

TEST(CroppedSize, TheEditDecidesWhichCropCounts)
{
    const auto item = image({ 6000, 4000 });
    MediaParams legacy;
    legacy.setValue(EditKey::CropAndRotation, QStringLiteral("{0, 0, 0, 0.5, 0.5}"));
    legacy.setValue(EditKey::CropEnable, true);
    // The two asserts on needsLegacyCropHandling pin down which crop the edit uses: the older keys
    // here, the transform further down. Without them a size could come out right by the wrong
    // route.
    ASSERT_TRUE(legacy.needsLegacyCropHandling());
    EXPECT_EQ(croppedSizeForParams(*item, legacy), QSize(3000, 2000));

    // The first layer that holds a transform counts, unless it is hidden.
    MediaParams layered;
    layered.appendLayer();
    layered.setValue(1, EditKey::Transform, transformCroppedTo({ 1500, 1000 }));
    layered.setValue(1, EditKey::LayerVisible, true);
    ASSERT_FALSE(layered.needsLegacyCropHandling());
    EXPECT_EQ(croppedSizeForParams(*item, layered), QSize(1500, 1000));
    layered.setValue(1, EditKey::LayerVisible, false);
    EXPECT_EQ(croppedSizeForParams(*item, layered), QSize(6000, 4000));

    // The crop would halve each side, but an unknown size has to stay -1 x -1.
    EXPECT_EQ(croppedSizeForParams(*image({ -1, -1 }), legacy), QSize(-1, -1));

    // A crop switched off leaves the whole picture, and a transform still
    // counts with the older crop switched off.
    legacy.setValue(EditKey::CropEnable, false);
    EXPECT_EQ(croppedSizeForParams(*item, legacy), QSize(6000, 4000));
    layered.setValue(1, EditKey::LayerVisible, true);
    layered.setValue(EditKey::CropEnable, false);
    EXPECT_EQ(croppedSizeForParams(*item, layered), QSize(1500, 1000));
    EXPECT_EQ(croppedSizeForParams(*item, MediaParams()), QSize(6000, 4000));
}

TEST(CroppedSize, TheSettersAndTheCacheUseOneDerivation)
{
    const auto item = image({ 6000, 4000 });
    // Each setter returns the value it replaces, so a caller can put it back later.
    EXPECT_TRUE(item->setCropEnabled(false)) << "the crop is on by default";
    item->setCropRect(QStringLiteral("{0, 0, 0, 0.5, 0.5}"));
    EXPECT_EQ(item->croppedSize(), QSize(6000, 4000)) << "the crop is off";
    EXPECT_FALSE(item->setCropEnabled(true));
    EXPECT_EQ(item->croppedSize(), QSize(3000, 2000));
    const QString aspect = item->setCropAspect(QStringLiteral("3x2"));
    EXPECT_EQ(item->setCropAspect(QStringLiteral("4x5")), QStringLiteral("3x2"));
    // Puts back the aspect that the first call returned. The size stays at 3000 x 2000 because the
    // aspect takes no part in it; the rectangle and the switch decide.
    item->setCropAspect(aspect);
    EXPECT_EQ(item->croppedSize(), QSize(3000, 2000));
    // A quarter of the width is 0.25 x 6000 = 1500 at the full height of 4000. The setter has
    // renewed the cache by the time it returns.
    EXPECT_EQ(item->setCropRect(QStringLiteral("{0, 0, 0, 0.25, 1}")), QStringLiteral("{0, 0, 0, 0.5, 0.5}"));
    EXPECT_EQ(item->croppedSize(), QSize(1500, 4000));

    // A new uncropped size is cropped the same way; the same size changes
    // nothing.
    item->setCroppedSize(QSize(7, 7));
    item->setProperty(MPR_UncroppedSize, QSize(6000, 4000));
    EXPECT_EQ(item->croppedSize(), QSize(7, 7));
    item->setProperty(MPR_UncroppedSize, QSize(4000, 2000));
    EXPECT_EQ(item->croppedSize(), QSize(1000, 2000));

    // With the older crop, a transform change leaves the cache; the crop's own keys
    // and "any key" work it out again.
    item->setCroppedSize(QSize(7, 7));
    item->updateCropCache(EditKey::Transform);
    EXPECT_EQ(item->croppedSize(), QSize(7, 7));
    item->updateCropCache(EditKey::CropAndRotation);
    EXPECT_EQ(item->croppedSize(), QSize(1000, 2000));
}

TEST(CroppedSize, TheSettersWriteTheStoredHistory)
{
    // The catalog and the sidecar save history(), so a crop taken over from
    // another editor must be in its current edit.
    const auto item = image({ 6000, 4000 });
    item->setCropAspect(QStringLiteral("Free"));
    item->setCropRect(QStringLiteral("{0, 0, 0, 0.5, 0.5}"));
    item->setCropEnabled(true);
    // The stored history and the working params() are checked separately. A setter that wrote to
    // the working edit alone would pass the last check and fail these.
    const MediaParams stored = item->history().params();
    EXPECT_EQ(stored.value(EditKey::AspectRatio).toString(), QStringLiteral("Free"));
    EXPECT_EQ(stored.value(EditKey::CropAndRotation).toString(), QStringLiteral("{0, 0, 0, 0.5, 0.5}"));
    EXPECT_TRUE(stored.value(EditKey::CropEnable).toBool());
    EXPECT_EQ(item->params().value(EditKey::CropAndRotation).toString(), QStringLiteral("{0, 0, 0, 0.5, 0.5}"));
}

TEST(CroppedSize, WithATransformLayerTheOlderCropKeysLeaveTheCache)
{
    const auto item = image({ 6000, 4000 });
    // These writes go through the reference from params() and not through the crop setters, so the
    // test asks for the cache update itself. With a transform layer the roles of the keys are
    // reversed: the older rectangle key leaves the cache alone and the transform key renews it.
    item->params().appendLayer();
    item->params().setValue(1, EditKey::Transform, transformCroppedTo({ 1500, 1000 }));
    item->params().setValue(1, EditKey::LayerVisible, true);
    item->setCroppedSize(QSize(7, 7));
    item->updateCropCache(EditKey::CropAndRotation);
    EXPECT_EQ(item->croppedSize(), QSize(7, 7));
    item->updateCropCache(EditKey::Transform);
    EXPECT_EQ(item->croppedSize(), QSize(1500, 1000));
}

TEST(CroppedSize, ANewEditCropsTheItemAtOnce)
{
    // The crop tool commits through the item's edit history; the preview
    // and the grid size the item by its cropped size straight after.
    const auto item = image({ 6000, 4000 });
    MediaParams edit;
    edit.appendLayer();
    edit.setValue(1, EditKey::Transform, transformCroppedTo({ 3000, 2000 }));
    edit.setValue(1, EditKey::LayerVisible, true);
    const MediaParamsHistory history(edit, QStringLiteral("Crop"));
    // No updateCropCache call follows, because storing the history has to renew the cropped size
    // on its own.
    item->setProperty(MPR_EditHistory, QVariant::fromValue(history));
    EXPECT_EQ(item->croppedSize(), QSize(3000, 2000));

    // Undone: the whole frame again.
    item->setProperty(MPR_EditHistory, QVariant::fromValue(MediaParamsHistory()));
    EXPECT_EQ(item->croppedSize(), QSize(6000, 4000));
}

// A layer with brush strokes is not enough; the answer turns true once the stroke list also holds
// a segmentation region.
TEST(CroppedSize, SegmentationRegionsAreFoundInAnyLayer)
{
    const auto item = image({ 100, 100 });
    EXPECT_FALSE(item->hasSegmentationRegions());
    item->params().appendLayer();
    StrokeList brush;
    brush.addStroke(BrushStroke(QPolygonF(QVector<QPointF>{ { 0.5, 0.5 } })));
    item->params().setValue(1, EditKey::BrushStrokes, QVariant::fromValue(brush));
    EXPECT_FALSE(item->hasSegmentationRegions());
    brush.addStroke(SegmentationRegion());
    // The variant stored before took its own copy of the list, so the extended list is stored
    // again.
    item->params().setValue(1, EditKey::BrushStrokes, QVariant::fromValue(brush));
    EXPECT_TRUE(item->hasSegmentationRegions());
}

// A file or sidecar fault leaves no stored size (the catalog's Width and
// Height); an item shown despite a corrupt sidecar is still sized by its edit.
TEST(CroppedSize, AFaultySidecarLeavesNoStoredSize)
{
    // Being renderable is not the same as being without fault: the pair 8191 and 2 counts as
    // renderable although neither value is zero.
    struct Case { int validity; int sidecar; bool renderable; };
    for (const Case c : { Case{ 0, 0, true }, Case{ 8191, 2, true }, Case{ 0, 1, false }, Case{ 3, 0, false } }) {
        const auto item = image({ 6000, 4000 });
        item->setCropEnabled(true);
        item->setCropRect(QStringLiteral("{0, 0, 0, 0.5, 0.5}"));
        item->setMediaFileValidity(c.validity);
        item->setSidecarValidity(c.sidecar);
        // Runs after both validities are set, because they decide whether a size is stored.
        item->updateCropCache(0);
        const QSize stored = c.validity == 0 && c.sidecar == 0 ? QSize(3000, 2000) : QSize(-1, -1);
        EXPECT_EQ(item->property(MPR_Dimensions).toSize(), stored) << c.validity << " " << c.sidecar;
        EXPECT_EQ(item->isRenderable(), c.renderable) << c.validity << " " << c.sidecar;
        // The property and croppedSize() part here. For 8191 and 2 the property reads -1 x -1,
        // while croppedSize() still answers 3000 x 2000 from the edit.
        if (c.renderable) {
            EXPECT_EQ(item->croppedSize(), QSize(3000, 2000)) << c.validity << " " << c.sidecar;
        }
    }
}

// An image kind of its own answers for its masks; callers holding an
// ImageMediaItem get its answer.
class MasksElsewhere : public ImageMediaItem
{
public:
    MasksElsewhere()
        : ImageMediaItem(QUuid::createUuid(), 1, 1, QSize(100, 100))
    {
    }
    bool hasSegmentationRegions() const override { return true; }
};

TEST(CroppedSize, AnImageKindAnswersForItsOwnSegmentationRegions)
{
    const MasksElsewhere item;
    // The call goes through a base reference on purpose. The item holds no strokes, so the answer
    // true can come from the override alone.
    const ImageMediaItem& image = item;
    EXPECT_TRUE(image.hasSegmentationRegions());
}

} // namespace
