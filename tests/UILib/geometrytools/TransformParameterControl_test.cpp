/*
 * Drives the transform tool end to end: mouse and key events go to a preview scene or to the
 * panel's widgets, and the results are read from the panel's working parameters, the transform
 * stored in each image's edit, the undo count and the overlay's pixels. Most tests build a Tool,
 * open it with expandedChanged(true), change something and close it with expandedChanged(false).
 * While the tool is open, the stored transforms are marked as previews and the layers above them
 * are hidden; closing commits the transforms and shows those layers again. The overlay warps its
 * picture on a background pool, so tests wait for that before they look at pixels.
 */
#include "TransformParameterControl.h"

#include "AppEnvironment.h"
#include "AspectRatioPreset.h"
#include "AspectRatioPresetManager.h"
#include "BackgroundComputation.h"
#include "EditParameterKeys.h"
#include "EditParameterTable.h"
#include "FakeRequestServer.h"
#include "FourCharCode.h"
#include "ImageMediaItem.h"
#include "MainScene.h"
#include "MainWidget.h"
#include "MediaFile.h"
#include "MediaParams.h"
#include "MediaParamsServices.h"
#include "BrushStroke.h"
#include "StrokeList.h"
#include "MediaCacheRequest.h"
#include "PicklistWidget.h"
#include "RenderManager.h"
#include "SimpleMediaItemsModel.h"
#include "SliderControl.h"
#include "SliderEditBox.h"
#include "ClickableLabel.h"
#include "CustomSlider.h"
#include "PartialPreset.h"
#include "TransformPresetManager.h"
#include "TransformPreviewControl.h"
#include "TransformRenderer.h"
#include "TransformZone.h"
#include "SceneViewInput.h"
#include "SelectedImages.h"
#include "UiGrab.h"
#include "UiInput.h"
#include "BackgroundComputationManager.h"
#include "HeldBackgroundPool.h"
#include "Undoer.h"
#include "PicklistClicks.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QApplication>
#include <QGuiApplication>

#include <functional>
#include <QDir>
#include <QGraphicsRectItem>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QToolButton>
#include <QMenu>
#include <QPainter>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QtMath>

#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The image's full pixel size. With kShown at a fifth of it, one scene unit stands for five image
// pixels, which is why sizes measured in the scene are multiplied by 5 before they are compared
// with adjustedSize().
const QSize kSize(3000, 2000);
// Where the overlay shows the image in the scene: a fifth of its size.
const QRectF kShown(100, 100, 600, 400);

// Gives the text form in which an edit holds a transform under EditKey::Transform, with nothing
// but the rotation set. Images A and B start from 5 degrees made this way, and the presets from
// 12.
QString rotatedBy(double degrees)
{
    TransformParameters t;
    t.setRotation(1, degrees);
    return t.toJsonString();
}

// An image whose layers have the given visibility; the transform, when
// transformLayer >= 0, lies in that layer.
std::shared_ptr<ImageMediaItem> image(const QString& name, const QList<bool>& visible, int transformLayer)
{
    // Each image gets an id of its own, because the tests look up hidden layers and tell render
    // requests apart by it.
    auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 1, 1, kSize);
    item->setMediaFile(MediaFile(FilePathString(QStringLiteral("/geometry/"), name)));
    item->setFilled(true);
    MediaParams edit;
    // A new MediaParams already has one layer, so the loop starts at 1: three flags append two
    // layers, and the single flag of image C appends none.
    for (int i = 1; i < visible.size(); ++i)
        edit.appendLayer();
    for (int i = 0; i < visible.size(); ++i)
        edit.setValue(i, EditKey::LayerVisible, visible[i]);
    // With -1 no layer holds the key, and findLayerWithKey() gives -1 for such an image. Layer 0
    // is a valid place, hence the test for >= 0.
    if (transformLayer >= 0)
        edit.setValue(transformLayer, EditKey::Transform, rotatedBy(5));
    // The lowest layer is made current although the transform of A and B lies in layer 1, so the
    // tool has to find the transform's layer by its key and can't rely on the current one.
    edit.setCurrentLayer(0);
    item->params() = edit;
    return item;
}

// Lists the visible flag of every layer from the lowest up. Comparing whole lists also checks the
// number of layers, so a removed or added layer shows up as a different length.
QList<bool> visibility(const ImageMediaItem& item)
{
    QList<bool> out;
    for (int i = 0; i < item.params().layerCount(); ++i)
        out << item.params().value(EditKey::LayerVisible, i).toBool();
    return out;
}

// Reads the transform back from the edit, not from the panel, so it shows what was really written
// to the image. Each call parses anew: the result is a snapshot owned by the caller and doesn't
// follow later changes. For an image without a transform layer there is no text to parse, and the
// undo test expects a rotation of 0 then.
std::unique_ptr<TransformParameters> storedTransform(const ImageMediaItem& item)
{
    auto t = std::make_unique<TransformParameters>();
    const int layer = item.params().findLayerWithKey(EditKey::Transform);
    t->fromJsonString(layer >= 0 ? item.params().value(EditKey::Transform, layer).toString() : QString());
    return t;
}

// Three selected images in a model with the catalog-wide undo, the panel
// and its overlay in a preview scene shown in a view.
struct Tool
{
    // Members are destroyed in reverse order, so the view goes before the scene it shows, and the
    // panel before the model it was given. Keep that order when adding a member that refers to
    // another.
    SimpleMediaItemsModel model;
    Undoer undoer;
    MainScene scene{QStringLiteral("geometry-tools")};
    QGraphicsView view;
    std::unique_ptr<TransformParameterControl> panel;
    QList<std::shared_ptr<ImageMediaItem>> items;
    // The scene owns this rectangle, as addRect() hands it out, so it must not be deleted here.
    QGraphicsRectItem* imageItem = nullptr;

    Tool()
    {
        registerEditParameters();
        // A: a paint layer above its transform; B: a visible and a hidden one;
        // C: no transform yet.
        items = {image(QStringLiteral("a.jpg"), {true, true, true}, 1),
                 image(QStringLiteral("b.jpg"), {true, true, true, false}, 1),
                 image(QStringLiteral("c.jpg"), {true}, -1)};
        // Leaves all three selected with A as the current image. The panel therefore starts from
        // A's 5 degrees, and a test that turns by 10 expects 15.
        selectImages(model, undoer, items);

        // This plain grey shows through where the overlay fades the picture, and the fading test
        // calculates with its value of 60.
        view.setBackgroundBrush(QColor(60, 60, 60));
        panel = std::make_unique<TransformParameterControl>(&model, true);
        // The overlay rides on the image item, as on the preview.
        imageItem = scene.addRect(QRectF(QPointF(0, 0), kShown.size()), Qt::NoPen);
        // The rectangle starts at (0, 0) in its own coordinates and is moved by its position. The
        // overlay, being its child, therefore counts from the image's corner, and its rectangles
        // need kShown.topLeft() added to become scene positions.
        imageItem->setPos(kShown.topLeft());
        panel->previewControl()->setParentItem(imageItem);
        // The picture has the image's 3:2 shape at a tenth of its size. The gradient gives
        // neighbouring points almost equal colours, and the upright white lines make a turn
        // visible in the saved pictures.
        QImage picture(300, 200, QImage::Format_ARGB32);
        QPainter painter(&picture);
        QLinearGradient gradient(0, 0, 300, 200);
        gradient.setColorAt(0, QColor(40, 90, 160));
        gradient.setColorAt(1, QColor(230, 190, 90));
        painter.fillRect(picture.rect(), gradient);
        painter.setPen(QPen(Qt::white, 3));
        for (int x = 0; x < 300; x += 50)
            painter.drawLine(x, 0, x, 200);
        painter.end();
        panel->previewControl()->setImage(picture);
        showScene(view, scene, QSize(800, 600));
        // Mouse drags and grabs need a window that is really on screen. This is an EXPECT because
        // gtest's ASSERT macros can't be used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    // A warp still under way when the test program ends would run on into
    // the program's own teardown, as the window's quit never lets it.
    ~Tool()
    {
        // The panel goes first so that it can't start another warp once the wait for the pool is
        // over.
        panel.reset();
        BackgroundComputation::threadPool()->waitForDone();
    }

    // Gives view pixels, the coordinates in which the grabbed pictures are sampled.
    QPoint toView(const QPointF& scenePoint) { return view.mapFromScene(scenePoint); }

    // Both ends are scene positions; the helper works on the view, so the events take the same way
    // as a user's.
    void drag(const QPointF& from, const QPointF& to) { dragInView(view, from, to); }

    // Turns the image by degrees (clockwise on screen) with a drag around it.
    void rotate(double degrees)
    {
        // The drag runs on a circle of radius 340 around the image's centre (400, 300). It starts
        // at (740, 300), 40 units right of the image's edge at 700, because a drag outside the
        // frame turns while one on its edge resizes. For 10 degrees it ends near (734.8, 359.0);
        // as y grows downwards, a positive angle turns clockwise.
        const QPointF c = kShown.center();
        const double r = 340;
        const double a = qDegreesToRadians(degrees);
        drag(c + QPointF(r, 0), c + QPointF(r * std::cos(a), r * std::sin(a)));
    }

    // Moves the crop from the overlay's coordinates to the scene's. This holds while the image
    // item keeps scale 1; the zoom test, which changes the scale, reads cropRect() directly.
    QRectF cropInScene() const { return panel->previewControl()->cropRect().translated(kShown.topLeft()); }

    // Until the overlay shows the picture turned as the panel says: it is
    // warped in the background.
    void waitForWarp()
    {
        // An idle overlay with a picture isn't enough, as that picture may come from an earlier
        // turn. Comparing the rotation it was warped with to the panel's makes the wait end only
        // at the current one.
        TransformPreviewControl* overlay = panel->previewControl();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return !overlay->isWarping() && !overlay->warpedPixmap().isNull() &&
                    overlay->warpedParameters().rotation(1) == panel->parameters().rotation(1);
            },
            30000));
        // Lets pending repaints run, so that a grab taken next shows the new picture.
        QCoreApplication::processEvents();
    }
};

} // namespace

// Follows one session over three images that differ in layers and starting transform, from preview
// through commit to undo. The transform is worked out once, for A, and must reach B and C with the
// same values, whatever they held before.
TEST(TransformParameterControl, ThreeImagesKeepTheTransformAndTheirLayersInOneUndoStep)
{
    Tool tool;
    const QList<QList<bool>> before = {visibility(*tool.items[0]), visibility(*tool.items[1]),
                                       visibility(*tool.items[2])};
    const QList<MediaParams> original = {tool.items[0]->params(), tool.items[1]->params(), tool.items[2]->params()};
    const int undoSteps = tool.undoer.undoCount();

    tool.panel->expandedChanged(true);
    ASSERT_TRUE(tool.panel->previewControl()->isToolActive());
    // A's stored 5 degrees plus the drag's 10 give 15. The tolerance leaves room for the rounding
    // of mouse positions.
    tool.rotate(10);
    EXPECT_NEAR(tool.panel->parameters().rotation(1), 15, 0.05);

    // While the tool is open: previews, with the layers above the transform hidden.
    for (const auto& item : tool.items) {
        // Every selected image is marked, including C, which had no transform layer until now.
        EXPECT_TRUE(storedTransform(*item)->isPreviewOnly()) << item->fileName().toStdString();
        EXPECT_NEAR(storedTransform(*item)->rotation(1), 15, 0.05);
    }
    // A's transform lies in layer 1, so layer 2 above it is hidden. In B layer 2 is hidden as
    // well, while layer 3 was hidden from the start; the tool has to remember which of the two it
    // hid itself.
    EXPECT_EQ(visibility(*tool.items[0]), QList<bool>({true, true, false}));
    EXPECT_EQ(visibility(*tool.items[1]), QList<bool>({true, true, false, false}));
    // Previews written during the session add no undo step; the commit on closing makes the only
    // one.
    EXPECT_EQ(tool.undoer.undoCount(), undoSteps);

    // The constrained crop, then its right edge 60 control units in.
    const QRectF crop = tool.cropInScene();
    // After the turn a constrained crop must still lie within the image, or the edge grabbed below
    // might be out of reach.
    ASSERT_TRUE(kShown.contains(crop));
    const QPointF right(crop.right(), crop.center().y());
    // zoneAt() expects overlay coordinates, so the image's scene position is taken off. The check
    // makes sure that the drag takes hold of the right edge and doesn't turn or move the crop.
    ASSERT_EQ(tool.panel->previewControl()->zoneAt(right - kShown.topLeft()), ZoneRight);
    tool.drag(right, right - QPointF(60, 0));
    const QSize cropped = tool.panel->parameters().adjustedSize(1);
    // Sixty scene units are 300 image pixels. A crop 440 units wide, for example, is 2200 pixels
    // and should end at 1900. The tolerance of 6 is a little over one scene unit.
    EXPECT_NEAR(cropped.width(), crop.width() * 5 - 300, 6);

    tool.panel->expandedChanged(false);
    for (int i = 0; i < 3; ++i) {
        const ImageMediaItem& item = *tool.items[i];
        const auto stored = storedTransform(item);
        EXPECT_FALSE(stored->isPreviewOnly()) << i;
        // The reference belongs to the preview state: it keeps the transform as it was before the
        // session. A committed transform must not carry it, or the edit would still look like an
        // unfinished preview.
        EXPECT_FALSE(stored->hasReferenceParameters()) << i;
        EXPECT_NEAR(stored->rotation(1), 15, 0.05) << i;
        EXPECT_EQ(stored->adjustedSize(1), cropped) << i;
    }
    EXPECT_EQ(visibility(*tool.items[0]), QList<bool>({true, true, true}));
    EXPECT_EQ(visibility(*tool.items[1]), QList<bool>({true, true, true, false}));
    // C got a new layer for its transform, so only its first layer can be compared with the state
    // before.
    EXPECT_EQ(visibility(*tool.items[2]).mid(0, 1), before[2]);
    // The turn, the crop drag and the changes of visibility in all three images count as a single
    // step.
    EXPECT_EQ(tool.undoer.undoCount(), undoSteps + 1);

    // One undo takes all three back.
    ASSERT_TRUE(tool.undoer.undo());
    // Undo has to bring back the layer structure too: C loses the layer made for it, so its lookup
    // gives -1 again and its rotation reads 0, while A and B return to 5 degrees.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(tool.items[i]->params().findLayerWithKey(EditKey::Transform),
                  original[i].findLayerWithKey(EditKey::Transform))
            << i;
        EXPECT_NEAR(storedTransform(*tool.items[i])->rotation(1), i < 2 ? 5 : 0, 1e-9) << i;
        EXPECT_EQ(visibility(*tool.items[i]), before[i]) << i;
    }
}

// The program may quit without the panel being collapsed first. onQuitApp() then has to do the
// work of closing, or preview marks and hidden layers would stay in the edits.
TEST(TransformParameterControl, QuittingMidToolLeavesNoPreviewAndNoHiddenLayer)
{
    Tool tool;
    tool.panel->expandedChanged(true);
    tool.rotate(-8);
    ASSERT_TRUE(storedTransform(*tool.items[0])->isPreviewOnly());
    tool.panel->onQuitApp();
    for (const auto& item : tool.items) {
        EXPECT_FALSE(storedTransform(*item)->isPreviewOnly()) << item->fileName().toStdString();
        // The panel's own list of layers to show again must be empty too, so that nothing is left
        // to restore for any of the images.
        EXPECT_TRUE(tool.panel->hiddenLayers(item->id()).isEmpty());
    }
    EXPECT_EQ(visibility(*tool.items[0]), QList<bool>({true, true, true}));
    EXPECT_EQ(visibility(*tool.items[1]), QList<bool>({true, true, true, false}));
}

// Resetting and then closing leaves the images without a transform instead of with one that does
// nothing. Removing a layer shifts those above it down, so the layers to show again must still be
// matched after the removal.
TEST(TransformParameterControl, DefaultsRemoveTheTransformLayerAndShowTheHiddenLayers)
{
    Tool tool;
    tool.panel->expandedChanged(true);
    tool.rotate(6);
    // Makes sure that a layer is hidden before the reset, so the check at the end proves that it
    // was shown again.
    EXPECT_EQ(visibility(*tool.items[0]), QList<bool>({true, true, false}));
    tool.panel->reset();
    tool.panel->expandedChanged(false);
    // The transform layer is gone; the layer the preview hid is shown, the
    // one hidden before stays hidden.
    EXPECT_EQ(tool.items[0]->params().findLayerWithKey(EditKey::Transform), -1);
    EXPECT_EQ(tool.items[1]->params().findLayerWithKey(EditKey::Transform), -1);
    // A's layers 0, 1 and 2 lose layer 1, which leaves two visible ones. B keeps three of its
    // four, the last still hidden as it was before the tool opened.
    EXPECT_EQ(visibility(*tool.items[0]), QList<bool>({true, true}));
    EXPECT_EQ(visibility(*tool.items[1]), QList<bool>({true, true, false}));
}

// An image that leaves the selection can't wait for the tool to close, since the panel no longer
// covers it. It is committed at once, while the others go on as previews.
TEST(TransformParameterControl, LeavingTheSelectionCommitsThatImageAlone)
{
    Tool tool;
    tool.panel->expandedChanged(true);
    tool.rotate(4);
    // Taken after the turn, so that the difference below is due to the deselection alone.
    const int steps = tool.undoer.undoCount();
    // Row 1 is image B; A stays selected and current.
    tool.model.selectionModel()->select(tool.model.index(1, 0), QItemSelectionModel::Deselect);
    EXPECT_FALSE(storedTransform(*tool.items[1])->isPreviewOnly());
    EXPECT_EQ(visibility(*tool.items[1]), QList<bool>({true, true, true, false}));
    EXPECT_TRUE(storedTransform(*tool.items[0])->isPreviewOnly());
    EXPECT_EQ(visibility(*tool.items[0]), QList<bool>({true, true, false}));
    // The commit of B is a step of its own, made while the tool is still open.
    EXPECT_EQ(tool.undoer.undoCount(), steps + 1);
    tool.panel->expandedChanged(false);
    EXPECT_EQ(visibility(*tool.items[0]), QList<bool>({true, true, true}));
}

// The overlay works only in a MainScene. In any other scene setToolActive() reports false and the
// item stays hidden, instead of becoming half active.
TEST(TransformParameterControl, TheOverlayRefusesAPlainScene)
{
    SimpleMediaItemsModel model;
    TransformParameterControl panel(&model, true);
    QGraphicsScene plain;
    plain.addItem(panel.previewControl());
    EXPECT_FALSE(panel.previewControl()->setToolActive(true));
    // The qualified call asks for the visibility of the scene item.
    EXPECT_FALSE(panel.previewControl()->QGraphicsItem::isVisible());
}

// Checks the drawing itself by sampling the grabbed view. The panel's turn comes to 15 degrees,
// which makes the constrained crop smaller than the image and leaves a faded margin around it.
TEST(TransformParameterControl, TheOverlayFadesWhatTheCropLeavesOut)
{
    Tool tool;
    tool.panel->expandedChanged(true);
    tool.rotate(10);
    tool.waitForWarp();
    const QImage shot = tool.view.grab().toImage();
    shot.save(QDir::temp().filePath(QStringLiteral("crop-and-transform.png")));
    const QRectF crop = tool.cropInScene();
    // The samples lie 6 units on either side of the crop's top edge. Unless the margin is clearly
    // wider than that, the outer one could miss the picture.
    ASSERT_GT(crop.top() - kShown.top(), 12);
    // Just outside and just inside the crop's top edge: the same gradient,
    // faded to 30 % outside.
    const QPoint outside = tool.toView(QPointF(crop.center().x() - 13, crop.top() - 6));
    const QPoint inside = tool.toView(QPointF(crop.center().x() - 13, crop.top() + 6));
    const double faded = qGray(shot.pixel(outside)), plain = qGray(shot.pixel(inside));
    // The inner sample has to be brighter than the background's 60. At exactly 60 the faded value
    // would be 60 as well, and fading couldn't be told from not fading.
    EXPECT_GT(plain, 60);
    // Faded 70 % towards the background (60, 60, 60).
    EXPECT_NEAR(faded, 0.3 * plain + 0.7 * 60, 8);
    // Where neither the crop nor the image lies: the background alone.
    const QPoint beyond = tool.toView(QPointF(kShown.left() - 40, kShown.center().y()));
    // At x = 60 in the scene, 40 units left of the image, nothing may be drawn over the
    // background, so the colour is compared exactly.
    EXPECT_EQ(QColor(shot.pixel(beyond)), QColor(60, 60, 60));
}

// The overlay is a child of the image item but doesn't shrink with it: its lines and zones keep
// their size, and only the rectangle standing for the image changes.
TEST(TransformParameterControl, TheOverlayRidesOnTheImageItemAtAnyZoom)
{
    Tool tool;
    tool.panel->expandedChanged(true);
    TransformPreviewControl* overlay = tool.panel->previewControl();
    EXPECT_EQ(overlay->imageRect(), QRectF(QPointF(0, 0), kShown.size()));
    // Zoomed out to half: the overlay keeps its unit, the image shrinks.
    tool.imageItem->setScale(0.5);
    // The overlay's rectangles are brought up to date after the scale has changed. The item's 600
    // x 400 at half scale become 300 x 200 overlay units.
    overlay->updateTransformedImageRect();
    EXPECT_EQ(overlay->imageRect(), QRectF(0, 0, 300, 200));
    EXPECT_EQ(overlay->cropRect().size(), QSizeF(300, 200));
    // The overlay covers the whole scene so that it can draw and take the mouse outside the image.
    // Starting at minus the image's position puts its corner at the scene's origin.
    EXPECT_EQ(overlay->boundingRect().topLeft(), -kShown.topLeft());
    EXPECT_EQ(overlay->boundingRect().size(), tool.scene.sceneRect().size());
    EXPECT_EQ(overlay->GetParameterKeys(), QVector<int>({int(EditKey::Transform)}));
    tool.panel->expandedChanged(false);
}

// Goes through the free crop, its limit and the constrained crop in one session. The panel's
// parameters carry over from one part to the next, so the order of the parts matters.
TEST(TransformParameterControl, ArrowKeysNudgeTheCropAndAltArrowsTurnIt)
{
    Tool tool;
    tool.panel->expandedChanged(true);
    TransformPreviewControl* overlay = tool.panel->previewControl();
    // Keys sent to a scene go to its focus item, so the overlay must have taken the focus on
    // opening for the presses below to arrive.
    ASSERT_TRUE(overlay->QGraphicsItem::hasFocus());
    const auto press = [&](int key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(&tool.scene, &event);
    };
    // Free first: a step is 0.5 % of the image, 5 % with Shift; each arrow
    // moves the frame its way.
    tool.panel->parameters().setConstrained(false);
    // A plain step is 0.5 % of the width, 3 of 600 units. With Shift it is 5 % of the height for
    // the down key, 20 of 400 units.
    const QRectF start = overlay->cropRect();
    press(Qt::Key_Left, Qt::NoModifier);
    EXPECT_NEAR(overlay->cropRect().left(), start.left() - 3, 1e-6);
    press(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_NEAR(overlay->cropRect().top(), start.top() + 20, 1e-6);
    // Offsets count half the image as 1 and run against the frame's movement. Three of 600 units
    // to the left become +0.01, and 20 of 400 units down become -0.1.
    EXPECT_NEAR(storedTransform(*tool.items[0])->offset(1).x(), 0.01, 1e-9);
    EXPECT_NEAR(storedTransform(*tool.items[2])->offset(1).y(), -0.1, 1e-9);
    const double turned = tool.panel->parameters().rotation(1);
    press(Qt::Key_Right, Qt::AltModifier);
    // With Alt the right arrow turns by +0.1 degrees. Adding Shift makes the step ten times as
    // large, and up turns the other way, so the two presses together give 0.1 - 1 = -0.9.
    EXPECT_NEAR(tool.panel->parameters().rotation(1), turned + 0.1, 1e-9);
    press(Qt::Key_Up, Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_NEAR(tool.panel->parameters().rotation(1), turned - 0.9, 1e-9);

    // At the limit a further nudge changes nothing and writes nothing.
    tool.panel->parameters().setOffset(1, QPointF(2, 0));
    // Setting a value through parameters() changes only the panel's working copy; this call writes
    // it to the selected images. Without it the stored text taken next would hold the old offset.
    tool.panel->applyToSelection();
    const QString stored = storedTransform(*tool.items[1])->toJsonString();
    press(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(tool.panel->parameters().offset(1), QPointF(2, 0));
    EXPECT_EQ(storedTransform(*tool.items[1])->toJsonString(), stored);

    // Constrained, nudges stop where the crop would leave the turned image,
    // and a turn keeps the crop on image pixels.
    TransformParameters& p = tool.panel->parameters();
    p.setOffset(1, QPointF());
    p.setConstrained(true);
    // Switching the constraint on doesn't by itself give the reference size needed here: the crop
    // is first fitted to the turned image, then stored, then measured.
    tool.panel->constrainToImage();
    tool.panel->applyToSelection();
    const QSize constrained = p.adjustedSize(1);
    // Thirty steps of 0.1 would add up to 3, beyond the free limit of 2. Stopping below 2
    // therefore shows that the edge of the turned image held the crop, not the general limit.
    for (int i = 0; i < 30; ++i)
        press(Qt::Key_Left, Qt::ShiftModifier);
    const double stopped = p.offset(1).x();
    EXPECT_GT(stopped, 0);
    EXPECT_LT(stopped, 2);
    press(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_DOUBLE_EQ(p.offset(1).x(), stopped);
    // Back in the middle, five turns of 1 degree take the rotation from 4.1 to 9.1. The steeper
    // turn leaves less room for a crop within the image, so its area has to shrink.
    p.setOffset(1, QPointF());
    for (int i = 0; i < 5; ++i)
        press(Qt::Key_Right, Qt::AltModifier | Qt::ShiftModifier);
    const QSize smaller = p.adjustedSize(1);
    EXPECT_LT(qint64(smaller.width()) * smaller.height(), qint64(constrained.width()) * constrained.height());
    tool.panel->expandedChanged(false);
}

TEST(TransformParameterControl, TheOverlaysDisplaySettingsAreReadDefensivelyAndKept)
{
    struct Case
    {
        QVariant cropRectangle, alignmentOption, gridSize;
        int guide, option, grid;
    };
    // The first three rows give values below the range, above it or of the wrong type, and each
    // setting falls back to its own default: guide 1, option 1, cell size 50. The last two rows
    // are valid and must be kept, among them 0, which is a real choice and not a missing value,
    // and 20, the smallest cell.
    const Case cases[] = {
        {7, 3, 10, 1, 1, 50},
        {-1, -1, 101, 1, 1, 50},
        {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z"), 1, 1, 50},
        {4, 0, 80, 4, 0, 80},
        {0, 2, 20, 0, 2, 20},
    };
    SimpleMediaItemsModel model;
    // The panel reads these settings when it is built, so each round writes them first and then
    // makes a new panel.
    for (const Case& c : cases) {
        {
            QSettings settings;
            settings.beginGroup(QStringLiteral("TransformPreviewControl"));
            settings.setValue(QStringLiteral("cropRectangle"), c.cropRectangle);
            settings.setValue(QStringLiteral("alignmentOption"), c.alignmentOption);
            settings.setValue(QStringLiteral("gridSize"), c.gridSize);
            settings.setValue(QStringLiteral("mirror"), true);
        }
        TransformParameterControl panel(&model, true);
        TransformPreviewControl* overlay = panel.previewControl();
        EXPECT_EQ(overlay->cropRectangleGuide(), c.guide) << c.cropRectangle.toString().toStdString();
        EXPECT_EQ(overlay->alignmentOptionShown(), c.option) << c.alignmentOption.toString().toStdString();
        EXPECT_EQ(overlay->gridCellSize(), c.grid) << c.gridSize.toString().toStdString();
        EXPECT_TRUE(overlay->isMirrored());
    }
    {
        TransformParameterControl panel(&model, true);
        // A size below the range is raised to the smallest cell when it is set here, whereas a
        // stored one gives the default of 50.
        panel.previewControl()->setGridSize(19);
        EXPECT_EQ(panel.previewControl()->gridCellSize(), 20);
        panel.previewControl()->setGridSize(100);
        panel.previewControl()->setFlip(true);
    }
    // Read after the panel is gone, so the values must have reached the settings without its help.
    QSettings settings;
    EXPECT_EQ(settings.value(QStringLiteral("TransformPreviewControl/gridSize")).toInt(), 100);
    EXPECT_TRUE(settings.value(QStringLiteral("TransformPreviewControl/flip")).toBool());
    // Settings outlive the test, so the group is removed to let later panels start from the
    // defaults.
    settings.remove(QStringLiteral("TransformPreviewControl"));
}

// Covers both directions: the stored transform shows on the slider, and the slider's movement goes
// back to every selected image.
TEST(TransformParameterControl, ThePanelShowsTheCurrentImagesTransform)
{
    Tool tool;
    tool.panel->expandedChanged(true);
    tool.panel->resize(360, tool.panel->sizeHint().height());
    tool.panel->show();
    QCoreApplication::processEvents();
    tool.panel->grab().save(QDir::temp().filePath(QStringLiteral("crop-and-transform-panel.png")));
    // Image A is turned by 5 degrees: the rotation slider shows it.
    auto* rotation = tool.panel->findChild<SliderControl*>(QStringLiteral("rotationSlider"));
    ASSERT_TRUE(rotation);
    EXPECT_DOUBLE_EQ(rotation->currentValue(), 5.0);
    // Dragging it is a slide: one start, one end, whatever the steps.
    QSignalSpy slides(tool.panel.get(), &TransformParameterControl::slideInProgressChanged);
    // Two quiet steps and the release signal act out a drag. The first step reports true, the
    // second nothing new, and the release false, which makes two signals in all.
    rotation->setValueQuietly(7);
    rotation->setValueQuietly(8);
    emit rotation->mouseWasReleased();
    ASSERT_EQ(slides.count(), 2);
    EXPECT_TRUE(slides.at(0).at(0).toBool());
    EXPECT_FALSE(slides.at(1).at(0).toBool());
    for (const auto& item : tool.items)
        EXPECT_NEAR(storedTransform(*item)->rotation(1), 8, 1e-9);
}

TEST(TransformParameterControl, SwappingTheCropKeepsItInTheImage)
{
    // The uncropped 3000 x 2000 turned upright is limited by the height of 2000 and gets 2000 * 2
    // / 3 = 1333 in width. 2400 x 1800 would become 1800 x 2400, which is too high, so both sides
    // shrink by 2000 / 2400 to 1500 x 2000. 1500 x 1000 fits as it is and merely swaps its sides.
    const struct {
        QSize crop, swapped;
    } cases[] = {
        {{-1, -1}, {1333, 2000}},
        {{2400, 1800}, {1500, 2000}},
        {{1500, 1000}, {1000, 1500}},
    };
    for (const auto& c : cases) {
        Tool tool;
        tool.panel->expandedChanged(true);
        // Takes away A's 5 degrees; with the constraint off as well, the sizes expected depend on
        // the crop and the image alone.
        tool.panel->parameters().copyFrom(TransformParameters::defaults());
        tool.panel->parameters().setConstrained(false);
        tool.panel->parameters().setAdjustedSize(1, c.crop);
        tool.panel->parameters().setAspectRatio(1, QSize(3, 2));
        tool.panel->swapOrientation();
        EXPECT_EQ(tool.panel->parameters().adjustedSize(1), c.swapped) << c.crop.width();
        // The ratio stays as stored.
        EXPECT_EQ(tool.panel->parameters().aspectRatio(1), QSize(3, 2)) << c.crop.width();
        for (const auto& item : tool.items)
            EXPECT_EQ(storedTransform(*item)->adjustedSize(1), c.swapped);
        tool.panel->expandedChanged(false);
    }
}

// While the tool is open an edit holds a preview with the committed transform inside it as a
// reference. When such an edit is loaded, the repair puts the reference back, so the unfinished
// turn of 12 gives way to 5. The return value tells whether the edit was changed.
TEST(TransformParameterControl, APreviewLeftByACrashIsRepairedAtLoad)
{
    TransformParameters committed;
    committed.setRotation(1, 5);
    TransformParameters preview;
    preview.setRotation(1, 12);
    preview.setPreviewOnly(true);
    preview.setReferenceParameters(committed);
    MediaParams edit;
    edit.appendLayer();
    edit.setValue(1, EditKey::Transform, preview.toJsonString());
    ASSERT_TRUE(TransformParameterControl::repairPreviewTransform(edit));
    TransformParameters loaded;
    loaded.fromJsonString(edit.value(EditKey::Transform, 1).toString());
    EXPECT_FALSE(loaded.isPreviewOnly());
    EXPECT_DOUBLE_EQ(loaded.rotation(1), 5);
    // A committed transform is left alone.
    EXPECT_FALSE(TransformParameterControl::repairPreviewTransform(edit));
    // A preview without its reference is simply committed.
    TransformParameters bare;
    // With nothing to go back to, the preview's own values are kept and just its mark is removed,
    // so 3 degrees stay.
    bare.setRotation(1, 3);
    bare.setPreviewOnly(true);
    edit.setValue(1, EditKey::Transform, bare.toJsonString());
    ASSERT_TRUE(TransformParameterControl::repairPreviewTransform(edit));
    loaded.fromJsonString(edit.value(EditKey::Transform, 1).toString());
    EXPECT_FALSE(loaded.isPreviewOnly());
    EXPECT_DOUBLE_EQ(loaded.rotation(1), 3);
}

TEST(TransformParameterControl, RatiosKeepTheCropsArea)
{
    // A ratio against the crop's form is turned to it, and stored turned.
    const struct {
        QSize crop, ratio, expected, stored;
    } cases[] = {
        {{1000, 1000}, {3, 2}, {1225, 817}, {3, 2}},
        {{1500, 1000}, {2, 3}, {1500, 1000}, {3, 2}},
        {{3000, 2000}, {1920, 1080}, {3000, 1687}, {1920, 1080}},
        {{1000, 1500}, {16, 9}, {919, 1634}, {9, 16}},
    };
    // A square of 1000 made 3:2 gets sqrt(1,000,000 * 1.5), rounded to 1225, by 817. An upright
    // 1000 x 1500 turns 16:9 into 9:16 and gets 919 x 1634. The full image can't keep its area at
    // 1920:1080, as it would have to be wider than 3000, so the width stops there and the height
    // falls to 1687.
    for (const auto& c : cases) {
        Tool tool;
        tool.panel->expandedChanged(true);
        tool.panel->parameters().copyFrom(TransformParameters::defaults());
        tool.panel->parameters().setConstrained(false);
        tool.panel->parameters().setAdjustedSize(1, c.crop);
        tool.panel->setCropAspectRatio(c.ratio);
        EXPECT_EQ(tool.panel->parameters().adjustedSize(1), c.expected) << c.ratio.width();
        EXPECT_EQ(tool.panel->parameters().aspectRatio(1), c.stored) << c.ratio.width();
        tool.panel->expandedChanged(false);
    }
}

// Control holds the Level button down, Shift the Draw Crop button and Alt the alignment guide,
// until the key is let go. The overlay has to tell a real release from one made by auto-repeat, or
// a held key would switch its tool off and on.
TEST(TransformParameterControl, HeldKeysArmTheToolsAndIgnoreAutoRepeat)
{
    Tool tool;
    tool.panel->expandedChanged(true);
    TransformPreviewControl* overlay = tool.panel->previewControl();
    // The last argument is Qt's auto-repeat flag, the one thing that sets the two kinds of release
    // apart here.
    auto send = [&](QEvent::Type type, int key, bool repeat) {
        QKeyEvent event(type, key, Qt::NoModifier, QString(), repeat);
        QCoreApplication::sendEvent(&tool.scene, &event);
    };
    ASSERT_TRUE(overlay->QGraphicsItem::hasFocus());
    send(QEvent::KeyPress, Qt::Key_Control, false);
    EXPECT_TRUE(tool.panel->levelButton()->isChecked());
    // X11 repeats a held key as release and press pairs.
    send(QEvent::KeyRelease, Qt::Key_Control, true);
    EXPECT_TRUE(tool.panel->levelButton()->isChecked());
    send(QEvent::KeyRelease, Qt::Key_Control, false);
    EXPECT_FALSE(tool.panel->levelButton()->isChecked());
    send(QEvent::KeyPress, Qt::Key_Shift, false);
    EXPECT_TRUE(tool.panel->drawCropButton()->isChecked());
    send(QEvent::KeyRelease, Qt::Key_Shift, false);
    EXPECT_FALSE(tool.panel->drawCropButton()->isChecked());
    send(QEvent::KeyPress, Qt::Key_Alt, false);
    EXPECT_TRUE(overlay->alignmentGuideActive());
    send(QEvent::KeyRelease, Qt::Key_Alt, true);
    EXPECT_TRUE(overlay->alignmentGuideActive());
    send(QEvent::KeyRelease, Qt::Key_Alt, false);
    EXPECT_FALSE(overlay->alignmentGuideActive());
    tool.panel->expandedChanged(false);
}

// While the transform changes the overlay warps a proxy of about a
// megapixel, for pictures above 1,100,000 pixels; a second after the last
// change, the whole picture.
TEST(TransformParameterControl, AProxyOfAMegapixelIsWarpedWhileAdjustingAndTheWholePictureASecondLater)
{
    struct Case
    {
        QSize picture;
        bool proxied;
        QSize proxyCanvas; // empty: not checked
    };
    // 1100 x 1000 is exactly 1,100,000 pixels and still warped whole, while 1069 x 1029 is
    // 1,100,001, one pixel over the limit. For 1500 x 1000 the canvas is three times the proxy in
    // each direction, 3 * 1224 by 3 * 816.
    const Case cases[] = {
        {QSize(1100, 1000), false, QSize()},
        {QSize(1069, 1029), true, QSize()},
        // 3:2 as the image: 1224 x 816, very nearly a megapixel.
        {QSize(1500, 1000), true, QSize(3672, 2448)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture.width());
        Tool tool;
        TransformPreviewControl* overlay = tool.panel->previewControl();
        QImage picture(c.picture, QImage::Format_ARGB32);
        picture.fill(QColor(120, 160, 200));
        overlay->setImage(picture);
        tool.panel->expandedChanged(true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !overlay->isWarping() && !overlay->warpedPixmap().isNull(); },
                                    30000));
        // The turn of the picture now shown. The drag must change it clearly, or the wait for the
        // first new picture would already be met by the old one.
        const double before = overlay->warpedParameters().rotation(1);
        tool.rotate(5);
        const double turned = tool.panel->parameters().rotation(1);
        ASSERT_GT(std::abs(turned - before), 1);
        // The first picture of the new turn.
        ASSERT_TRUE(QTest::qWaitFor([&] { return overlay->warpedParameters().rotation(1) == turned; }, 30000));
        // Looked at as soon as a picture with the new turn is there, before the whole one replaces
        // the proxy. For a small picture the first warp is already at full resolution.
        EXPECT_EQ(overlay->isFullResolution(), !c.proxied);
        if (!c.proxyCanvas.isEmpty()) {
            EXPECT_EQ(overlay->warpedPixmap().size(), c.proxyCanvas);
            // The canvas is three by three cells with the picture in the middle one. A cell of
            // 1224 x 816 has 998,784 pixels, within the 10,000 allowed around a megapixel.
            const double cell = double(c.proxyCanvas.width() / 3) * (c.proxyCanvas.height() / 3);
            EXPECT_NEAR(cell, 1e6, 1e4);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return overlay->isFullResolution() && !overlay->isWarping(); }, 30000));
        // The second warp may differ in sharpness only: it has to use the same rotation as the
        // proxy.
        EXPECT_EQ(overlay->warpedParameters().rotation(1), turned);
        if (c.picture == QSize(1500, 1000)) {
            EXPECT_EQ(overlay->warpedPixmap().size(), QSize(4500, 3000));
        }
        tool.panel->expandedChanged(false);
    }
}

// One warp at a time: the changes made while it runs give one more warp, of
// the latest transform. Closing the tool gives a queued warp up.
TEST(TransformParameterControl, ChangesDuringAWarpGiveOneMoreWarpOfTheLatestTransform)
{
    Tool tool;
    TransformPreviewControl* overlay = tool.panel->previewControl();
    tool.panel->expandedChanged(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !overlay->isWarping() && !overlay->warpedPixmap().isNull(); }, 30000));
    const QString name = QStringLiteral("TransformPreviewControl::updateTransformedPixmap");
    {
        // Keeps queued work from starting until release(), so both turns below surely fall into
        // the time of one warp, however fast the machine is.
        HeldBackgroundPool held;
        tool.rotate(4);
        tool.rotate(4);
        EXPECT_TRUE(overlay->isWarping());
        // The text names each waiting job, so being equal to a single name shows that the second
        // turn queued no further one.
        EXPECT_EQ(BackgroundComputationManager::instance()->describeJobs(), name);
        const double latest = tool.panel->parameters().rotation(1);
        QList<double> shown;
        held.release();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // Notes each new rotation as it appears on the overlay. Starting with the old
                // picture, the list should become old, first queued, latest; a warp for every
                // mouse move would make it longer.
                const double r = overlay->warpedParameters().rotation(1);
                if (shown.isEmpty() || shown.last() != r)
                    shown << r;
                return !overlay->isWarping() && r == latest;
            },
            30000));
        // The warp queued first, then the latest: none in between.
        ASSERT_EQ(shown.size(), 3) << shown.size();
        // The queued job keeps the transform it was started with. Were it to read the panel when
        // it runs, the second entry would already be the latest, and a further warp would be
        // needless.
        EXPECT_NE(shown.at(1), latest);
    }
    {
        HeldBackgroundPool held;
        tool.rotate(4);
        ASSERT_TRUE(overlay->isWarping());
        // Closing must take the waiting job out of the queue as well as clear the overlay's state,
        // so both are checked before the pool is let go.
        tool.panel->expandedChanged(false);
        EXPECT_FALSE(overlay->isWarping());
        EXPECT_EQ(BackgroundComputationManager::instance()->describeJobs(), QStringLiteral("no jobs"));
        held.release();
        // Gives a result that slipped through time to arrive; the picture dropped on closing must
        // not come back.
        QTest::qWait(50);
        EXPECT_TRUE(overlay->warpedPixmap().isNull());
    }
}

// A slider dragged over a picture as large as a screen's: the window goes on
// (its timers fire) while the warps run, and the picture ends sharp, turned
// as the slider says.
TEST(TransformParameterControl, DraggingTheRotationSliderNeverWaitsForTheWarp)
{
    Tool tool;
    TransformPreviewControl* overlay = tool.panel->previewControl();
    // With 2,666,000 pixels the picture is above the proxy limit, so the drag shows proxies first
    // and the whole picture afterwards.
    QImage picture(2000, 1333, QImage::Format_ARGB32);
    {
        QPainter painter(&picture);
        QLinearGradient gradient(0, 0, 2000, 1333);
        gradient.setColorAt(0, QColor(40, 90, 160));
        gradient.setColorAt(1, QColor(230, 190, 90));
        painter.fillRect(picture.rect(), gradient);
        painter.setPen(QPen(Qt::white, 9));
        for (int x = 0; x < 2000; x += 200)
            painter.drawLine(x, 0, x, 1333);
    }
    overlay->setImage(picture);
    tool.panel->expandedChanged(true);
    tool.panel->resize(320, 700);
    tool.panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tool.panel.get()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !overlay->isWarping() && overlay->isFullResolution(); }, 30000));

    int ticksWhileWarping = 0;
    QTimer ticker;
    ticker.setInterval(5);
    // The timer fires in the window's event loop, so a tick counted while a warp runs proves that
    // the loop wasn't blocked. Ticks at other times add nothing.
    QObject::connect(&ticker, &QTimer::timeout, [&] { ticksWhileWarping += overlay->isWarping() ? 1 : 0; });
    ticker.start();
    auto* rotation = tool.panel->findChild<SliderControl*>(QStringLiteral("rotationSlider"));
    ASSERT_NE(rotation, nullptr);
    QWidget* groove = rotation->slider();
    const int y = groove->height() / 2;
    // Real mouse events in 12 moves from the middle of the groove to three quarters, so several
    // changes arrive while a warp is running.
    UiInput::drag(groove, QPoint(groove->width() / 2, y), QPoint(groove->width() * 3 / 4, y), 12);
    const double turned = tool.panel->parameters().rotation(1);
    EXPECT_GT(turned, 6);
    // The last move is not drawn yet when the drag is over.
    EXPECT_NE(overlay->warpedParameters().rotation(1), turned);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return overlay->isFullResolution() && !overlay->isWarping() &&
                overlay->warpedParameters().rotation(1) == turned;
        },
        60000));
    ticker.stop();
    EXPECT_GT(ticksWhileWarping, 0);
    const QImage canvas = overlay->warpedPixmap().toImage();
    // Three times 2000 x 1333. The middle cell starts at (2000, 1333), so canvas point (3000,
    // 2000) is the picture's middle, near (1000, 666), where one of the white lines runs. The
    // tolerance allows for blending in the warp.
    ASSERT_EQ(canvas.size(), QSize(6000, 3999));
    // Turned about its centre, which stays.
    const QColor centre = canvas.pixelColor(3000, 2000);
    const QColor expected = picture.pixelColor(1000, 666);
    EXPECT_LE(std::abs(centre.red() - expected.red()) + std::abs(centre.blue() - expected.blue()), 12);
    // The corner of the middle cell is the fill colour now: the picture turned away from it.
    EXPECT_EQ(canvas.pixelColor(2001, 1334).rgb(), tool.panel->parameters().fillColor().rgb());
    UiGrab::of(tool.view, QStringLiteral("turned"));
    tool.panel->expandedChanged(false);
}

// Follows the requests from the panel through the RenderManager to a FakeRequestServer, which
// records them and answers when told to. The number submitted tells whether a change led to a
// render.
TEST(TransformParameterControl, ThePreviewPictureIsRenderedWithoutTheTransformAndOnlyWhenTheRestChanges)
{
    Tool tool;
    QSettings().setValue(QStringLiteral("Debug/enabled"), true);
    FakeRequestServer server;
    RenderManager manager(&tool.model, &server);
    tool.panel->setRenderManager(&manager);
    tool.panel->setDisplay(nullptr, 2.0);
    // Plays the server's part for the latest request. The text in the picture says whether it was
    // made from thumbnail data, which decides if the panel asks again.
    const auto answer = [&](const QString& origin, QColor colour) {
        QImage picture(QSize(60, 40), QImage::Format_ARGB32);
        picture.fill(colour);
        picture.setText(QStringLiteral("fromThumbnailData"), origin);
        ASSERT_TRUE(server.finish(&manager, server.submitted.last().identifier, picture));
        QTest::qWait(1);
        QCoreApplication::processEvents();
    };
    // One round of events can post work for the next, so three are run before the requests are
    // counted.
    const auto settle = [] {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    };

    tool.panel->expandedChanged(true);
    settle();
    ASSERT_EQ(server.submitted.size(), 1);
    // A is the current image, and its picture alone is asked for although three are selected.
    const FakeRequestServer::Submitted& first = server.submitted.at(0);
    EXPECT_EQ(first.item->id(), tool.items[0]->id());
    // The overlay's 600 x 400 image at device pixel ratio 2.
    EXPECT_EQ(first.request.targetSize, QSize(1200, 800));
    EXPECT_TRUE(first.request.countsAsPrecache);

    // A picture made from thumbnail data is shown, then a full one asked for.
    answer(QStringLiteral("true"), Qt::red);
    settle();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !tool.panel->previewControl()->warpedPixmap().isNull(); }, 30000));
    ASSERT_EQ(server.submitted.size(), 2);
    // The first request counted as precache and could be met by a quick picture; the second one
    // doesn't, so that a full render comes back.
    EXPECT_FALSE(server.submitted.at(1).request.countsAsPrecache);
    answer(QStringLiteral("false"), Qt::blue);
    settle();
    // This picture isn't from thumbnail data, so no further request follows.
    EXPECT_EQ(server.submitted.size(), 2);

    // A change of the transform alone is the overlay's: no render.
    tool.rotate(6);
    settle();
    EXPECT_EQ(server.submitted.size(), 2);
    // Any other change of the edit renders again.
    MediaParams edit = tool.items[0]->params();
    edit.setValue(fourCharCode("CFex"), 0.5);
    // The edit is set through the model and not on the item directly, so that the change is
    // announced to the panel.
    tool.model.setData(tool.model.index(0, 0), QVariant::fromValue(edit), MediaItemsModel::RenderParamsRole);
    settle();
    EXPECT_EQ(server.submitted.size(), 3);

    // Leaving the image drops its pending render; the next image renders.
    tool.model.selectionModel()->setCurrentIndex(tool.model.index(1, 0), QItemSelectionModel::NoUpdate);
    // NoUpdate moves the current image to B without touching the selection, so no image is
    // committed for having left it.
    settle();
    EXPECT_EQ(server.submitted.last().item->id(), tool.items[1]->id());
    EXPECT_TRUE(server.submitted.last().request.countsAsPrecache);
    tool.panel->expandedChanged(false);
    // Closing leaves no request waiting for a tool that is no longer shown.
    EXPECT_FALSE(tool.panel->previewRenderer()->isPending());
}

namespace {

// createPreset() hands out a base pointer, hence the cast. The caller sets up the preset but
// doesn't delete it. A ratio of (-1, -1) stands for a free crop.
AspectRatioPreset* addRatio(AspectRatioPresetManager& manager, const QString& name, QSize ratio)
{
    auto* preset = qobject_cast<AspectRatioPreset*>(manager.createPreset(true));
    preset->setPresetName(name);
    preset->setAspectRatio(ratio);
    return preset;
}

// The texts of a menu's entries in order, without separators, so that tests can ask for an entry
// by what the user reads.
QStringList shownTexts(QMenu* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            texts << action->text();
    return texts;
}

} // namespace

// Works on the menu's actions without opening a popup, which would wait for the user. The signals
// the menu sends on opening and closing are emitted by hand.
TEST(TransformParameterControl, TheAspectMenuOffersTheShownRatiosAndAppliesOneKeepingTheArea)
{
    Tool tool;
    AspectRatioPresetManager ratios;
    addRatio(ratios, QStringLiteral("Free"), QSize(-1, -1));
    AspectRatioPreset* threeTwo = addRatio(ratios, QStringLiteral("3:2"), QSize(3, 2));
    addRatio(ratios, QStringLiteral("16:9"), QSize(16, 9));
    tool.panel->setPresetManagers(nullptr, &ratios);
    tool.panel->expandedChanged(true);
    tool.panel->parameters().setConstrained(false);
    tool.panel->parameters().setAdjustedSize(1, QSize(1000, 1000));
    tool.panel->parameters().setAspectRatio(1, QSize(9, 16));
    // The values above were set behind the panel's back, so the button's text has to be brought up
    // to date.
    tool.panel->updateControls();
    // A ratio shows as the preset of either orientation.
    EXPECT_EQ(tool.panel->aspectRatioButton()->text(), QStringLiteral("16:9"));
    tool.panel->resize(360, tool.panel->sizeHint().height());
    tool.panel->grab().save(UiGrab::keptPath(QStringLiteral("geometry-transform-panel")));

    QMenu* menu = tool.panel->aspectRatioMenu();
    // The entries are put in when the menu is about to show, so this must come before they are
    // read or triggered.
    emit menu->aboutToShow();
    const QStringList texts = shownTexts(menu);
    EXPECT_TRUE(texts.contains(QStringLiteral("3:2")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Default Aspect Ratio")));
    for (QAction* action : menu->actions())
        if (action->text() == QStringLiteral("16:9")) {
            EXPECT_TRUE(action->isChecked());
        }

    threeTwo->action()->trigger();
    emit menu->aboutToHide();
    // A square of 1000 keeps its area of a million pixels: 1225 x 817.
    EXPECT_EQ(tool.panel->parameters().adjustedSize(1), QSize(1225, 817));
    EXPECT_EQ(tool.panel->aspectRatioButton()->text(), QStringLiteral("3:2"));
    for (const auto& item : tool.items)
        EXPECT_EQ(storedTransform(*item)->adjustedSize(1), QSize(1225, 817));
    // After the menu has gone, its actions no longer reach the panel.
    QCoreApplication::processEvents();
    // Square again, so that an action still connected would show itself by turning this into 1225
    // x 817.
    tool.panel->parameters().setAdjustedSize(1, QSize(1000, 1000));
    threeTwo->action()->trigger();
    EXPECT_EQ(tool.panel->parameters().adjustedSize(1), QSize(1000, 1000));

    // Texts without a preset.
    const struct {
        QSize ratio;
        const char* text;
    } texts2[] = {{{-1, -1}, "Free"}, {{0, 0}, "Original"}, {{7, 3}, "7 x 3"}};
    for (const auto& c : texts2) {
        tool.panel->parameters().setAspectRatio(1, c.ratio);
        tool.panel->updateControls();
        EXPECT_EQ(tool.panel->aspectRatioButton()->text(), QLatin1String(c.text));
    }

    // The whole image back: size and offset unset, a fixed ratio freed.
    tool.panel->parameters().setAspectRatio(1, QSize(3, 2));
    tool.panel->parameters().setAdjustedSize(1, QSize(1500, 1000));
    tool.panel->onCanvasResetClicked();
    EXPECT_EQ(tool.panel->parameters().adjustedSize(1), QSize(-1, -1));
    EXPECT_EQ(tool.panel->parameters().aspectRatio(1), QSize(-1, -1));
    EXPECT_FALSE(tool.panel->parameters().isConstrained());
    tool.panel->expandedChanged(false);
}

// A preset replaces the transform and doesn't add to it: A had 5 degrees and ends at 12, not 17.
TEST(TransformParameterControl, ATransformPresetIsCommittedToTheSelectionInOneStep)
{
    Tool tool;
    TransformPresetManager presets;
    auto* preset = qobject_cast<PartialPreset*>(presets.createPreset(true));
    ASSERT_NE(preset, nullptr);
    preset->setPresetName(QStringLiteral("Turned"));
    preset->setValue(quint32(EditKey::Transform), rotatedBy(12));
    tool.panel->setPresetManagers(&presets, nullptr);
    tool.panel->expandedChanged(true);
    // Counted with the tool already open, so the difference is the preset's own step. Unlike a
    // drag, picking a preset makes its undo step at once.
    const int steps = tool.undoer.undoCount();

    QMenu* menu = tool.panel->presetMenu();
    emit menu->aboutToShow();
    EXPECT_TRUE(shownTexts(menu).contains(QStringLiteral("Turned")));
    // The action belongs to the preset, so it is reached through the preset without searching the
    // menu.
    ASSERT_NE(preset->action(), nullptr);
    preset->action()->trigger();
    emit menu->aboutToHide();
    EXPECT_NEAR(tool.panel->parameters().rotation(1), 12, 1e-9);
    // One step for all; a preview still while the tool is open.
    for (const auto& item : tool.items)
        EXPECT_NEAR(storedTransform(*item)->rotation(1), 12, 1e-9);
    EXPECT_EQ(tool.undoer.undoCount(), steps + 1);
    tool.panel->expandedChanged(false);
    for (const auto& item : tool.items) {
        EXPECT_NEAR(storedTransform(*item)->rotation(1), 12, 1e-9);
        EXPECT_FALSE(storedTransform(*item)->isPreviewOnly());
    }
}

// The new preset is made from the panel's working transform, which is a preview while the tool is
// open. Saving has to strip that state, or applying the preset would put an unfinished preview
// into other images.
TEST(TransformParameterControl, ANewPresetTakesTheCurrentTransformAsCommitted)
{
    Tool tool;
    TransformPresetManager presets;
    tool.panel->setPresetManagers(&presets, nullptr);
    tool.panel->expandedChanged(true);
    tool.rotate(10);
    ASSERT_TRUE(storedTransform(*tool.items[0])->isPreviewOnly());
    // The manager may already hold presets of its own, so the test compares numbers before and
    // after.
    const int before = presets.presets().size();

    // Another family's name is not the panel's business.
    tool.panel->saveNewPreset(QStringLiteral("LensPreset"), QStringLiteral("Other"), QString(), QString());
    EXPECT_EQ(presets.presets().size(), before);

    tool.panel->saveNewPreset(presets.name(), QStringLiteral("Level 15"), QStringLiteral("Mine"),
                              QStringLiteral("A turn"));
    ASSERT_EQ(presets.presets().size(), before + 1);
    // A preset just saved becomes the selected one, which is how the test gets hold of it.
    auto* made = qobject_cast<PartialPreset*>(presets.selectedPreset());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->presetName(), QStringLiteral("Level 15"));
    EXPECT_EQ(made->presetCategory(), QStringLiteral("Mine"));
    EXPECT_EQ(made->presetDescription(), QStringLiteral("A turn"));
    TransformParameters kept;
    ASSERT_TRUE(kept.fromJsonString(made->values().value(quint32(EditKey::Transform)).toString()));
    // A's 5 degrees and the drag's 10.
    EXPECT_NEAR(kept.rotation(1), 15, 0.05);
    // The tool's preview state stays out of the preset.
    EXPECT_FALSE(kept.isPreviewOnly());
    EXPECT_FALSE(kept.hasReferenceParameters());
    tool.panel->expandedChanged(false);
}

TEST(TransformParameterControl, TheDisplayOptionsDriveTheOverlayAndTheLockSyncsTheStretch)
{
    Tool tool;
    TransformPreviewControl* overlay = tool.panel->previewControl();
    auto* guides = tool.panel->findChild<PicklistWidget*>(QStringLiteral("cropRectanglePicklist"));
    auto* disclosure = tool.panel->findChild<QToolButton*>(QStringLiteral("displayOptionsDisclosureButton"));
    ASSERT_TRUE(guides && disclosure);
    // isVisibleTo() asks whether the widget would show if the panel did. The panel isn't shown
    // yet, so isVisible() would be false either way and prove nothing.
    EXPECT_FALSE(guides->isVisibleTo(tool.panel.get()));
    disclosure->click();
    EXPECT_TRUE(guides->isVisibleTo(tool.panel.get()));
    // The title opens and closes them as the arrow does.
    ClickableLabel* title = nullptr;
    for (ClickableLabel* label : tool.panel->findChildren<ClickableLabel*>())
        if (label->text() == QStringLiteral("Display Options"))
            title = label;
    ASSERT_NE(title, nullptr);
    // Clicks on the label need a visible widget, unlike the call to click() above.
    tool.panel->show();
    QTest::mouseClick(title, Qt::LeftButton);
    EXPECT_FALSE(guides->isVisibleTo(tool.panel.get()));
    QTest::mouseClick(title, Qt::LeftButton);
    EXPECT_TRUE(guides->isVisibleTo(tool.panel.get()));
    // Collects the display boxes now offered. Constrain Crop is left out because it belongs to the
    // crop and not to the guides.
    const auto flagsShown = [&] {
        QStringList shown;
        for (QCheckBox* box : tool.panel->findChildren<QCheckBox*>())
            if (box->text() != QStringLiteral("Constrain Crop") && box->isVisibleTo(tool.panel.get()))
                shown << box->text();
        return shown;
    };
    const struct
    {
        int guide;
        QStringList flags;
    } cases[] = {{4, {"Stretch", "Mirror", "Flip"}}, {5, {"Mirror"}}, {6, {}}, {1, {}}};
    for (const auto& c : cases) {
        // findData() gives -1 for a guide missing from the list, and picking that row would fail
        // less clearly further on.
        const int at = guides->findData(c.guide);
        ASSERT_GE(at, 0) << c.guide;
        pickWithClicks(guides, at);
        EXPECT_EQ(overlay->cropRectangleGuide(), c.guide);
        EXPECT_EQ(flagsShown(), c.flags) << c.guide;
    }

    // Dragging the grid size shows the grid, then what showed before.
    auto* grid = tool.panel->findChild<SliderControl*>(QStringLiteral("gridSizeSlider"));
    ASSERT_NE(grid, nullptr);
    // Starts from option 2, so that the change to the grid, option 1, during the slide and the
    // return afterwards can both be seen.
    overlay->setAlignmentOption(2);
    grid->setValueQuietly(80);
    EXPECT_EQ(overlay->gridCellSize(), 80);
    EXPECT_TRUE(overlay->alignmentGuideActive());
    EXPECT_EQ(overlay->alignmentOptionShown(), 1);
    // The slide ends with the slider's undo step, as a release or a typed value gives it.
    emit grid->AddUndoStep(QVariant());
    EXPECT_FALSE(overlay->alignmentGuideActive());
    EXPECT_EQ(overlay->alignmentOptionShown(), 2);

    // Locked, one scale slider moves both.
    tool.panel->expandedChanged(true);
    {
        const int spiral = guides->findData(4);
        pickWithClicks(guides, spiral);
        QCoreApplication::processEvents();
        tool.view.grab().save(UiGrab::keptPath(QStringLiteral("transform-golden-spiral")));
    }
    auto* lock = tool.panel->findChild<QToolButton*>(QStringLiteral("stretchLockButton"));
    auto* x = tool.panel->findChild<SliderControl*>(QStringLiteral("xScaleSlider"));
    auto* y = tool.panel->findChild<SliderControl*>(QStringLiteral("yScaleSlider"));
    ASSERT_TRUE(lock && x && y);
    // Locked before the slider moves, so the new x scale of 1.5 has to be copied to the y scale,
    // to its slider and to the stored transforms. Image C, which had no transform, must get it
    // too.
    lock->setChecked(true);
    x->setValueQuietly(1.5);
    emit x->mouseWasReleased();
    EXPECT_DOUBLE_EQ(tool.panel->parameters().xScale(1), 1.5);
    EXPECT_DOUBLE_EQ(tool.panel->parameters().yScale(1), 1.5);
    EXPECT_DOUBLE_EQ(y->currentValue(), 1.5);
    EXPECT_DOUBLE_EQ(storedTransform(*tool.items[2])->yScale(1), 1.5);
    lock->setChecked(false);
    disclosure->click();
    tool.panel->expandedChanged(false);
}

// The second constructor argument decides whether the panel offers cropping. Without it the
// controls in the first list are hidden, while those for turning, scaling and closing stay.
TEST(TransformParameterControl, WithoutTheCropThePanelHidesItsCropControlsOnly)
{
    SimpleMediaItemsModel model;
    TransformParameterControl panel(&model, false);
    for (const char* name : {"constrainCheckBox", "drawCropButton", "aspectRatioPicklist", "transposeButton",
                             "canvasChangeButton", "canvasResetButton"})
        EXPECT_FALSE(panel.findChild<QWidget*>(QLatin1String(name))->isVisibleTo(&panel)) << name;
    for (const char* name : {"levelButton", "rotationSlider", "xOffsetSlider", "stretchLockButton", "widthLabel",
                             "resetButton", "closeButton"})
        EXPECT_TRUE(panel.findChild<QWidget*>(QLatin1String(name))->isVisibleTo(&panel)) << name;
}

// Without a transform the canvas holds the picture unchanged in its middle
// cell: warped in the background, or at once from a cached picture when the
// tool opens on an unedited image.
TEST(TransformParameterControl, WithoutATransformTheCanvasHoldsThePictureInItsMiddle)
{
    for (const bool quick : {false, true}) {
        SCOPED_TRACE(quick);
        Tool tool;
        QImage picture(300, 200, QImage::Format_ARGB32_Premultiplied);
        picture.fill(QColor(200, 40, 90));
        // One-pixel lines every 30 pixels: a shift or a blend of even one pixel would break the
        // exact comparison below.
        for (int x = 0; x < 300; x += 30)
            for (int y = 0; y < 200; ++y)
                picture.setPixelColor(x, y, QColor(20, 220, 60));
        TransformPreviewControl* overlay = tool.panel->previewControl();
        tool.panel->expandedChanged(true);
        // Takes away A's 5 degrees, so that the warp has nothing to do. The wait after it lets the
        // old warp end before the new picture is set.
        tool.panel->reset();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !overlay->isWarping(); }, 30000));
        overlay->setImage(picture, quick);
        // Here the canvas has to be there when setImage() returns, three times the picture's size
        // in each direction. Its surround is still transparent, as the fill colour comes only with
        // the background warp.
        if (quick) {
            // No warp waited for; the surround is see-through.
            ASSERT_EQ(overlay->warpedPixmap().size(), QSize(900, 600));
            const QImage canvas = overlay->warpedPixmap().toImage().convertToFormat(picture.format());
            EXPECT_EQ(canvas.copy(300, 200, 300, 200), picture);
            EXPECT_EQ(canvas.pixelColor(10, 10).alpha(), 0);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !overlay->isWarping(); }, 30000));
        const QImage canvas = overlay->warpedPixmap().toImage().convertToFormat(picture.format());
        ASSERT_EQ(canvas.size(), QSize(900, 600));
        // The picture's cell starts at (300, 200) in the 900 x 600 canvas, and without a transform
        // it must come through unchanged to the last pixel.
        EXPECT_EQ(canvas.copy(300, 200, 300, 200), picture);
        // Around it, the fill colour.
        const QColor fill = tool.panel->parameters().fillColor();
        // One point in the top left cell and one in the bottom right, both well outside the middle
        // cell.
        EXPECT_EQ(canvas.pixelColor(10, 10).rgba(), fill.rgba());
        EXPECT_EQ(canvas.pixelColor(890, 590).rgba(), fill.rgba());
        tool.panel->expandedChanged(false);
    }
}

// Perspective is given either by the keystone sliders or by a quad marked on the picture, and the
// panel shows the controls of the chosen way only.
TEST(TransformParameterControl, ChoosingTheQuadStartsMarkingItAndApplyEndsIt)
{
    Tool tool;
    tool.panel->expandedChanged(true);
    TransformPreviewControl* overlay = tool.panel->previewControl();
    auto* types = tool.panel->findChild<PicklistWidget*>(QStringLiteral("perspectivePicklist"));
    auto* keystones = tool.panel->findChild<SliderControl*>(QStringLiteral("verticalKeystoneSlider"));
    auto* apply = tool.panel->findChild<QToolButton*>(QStringLiteral("quadApplyButton"));
    ASSERT_TRUE(types && keystones && apply);
    EXPECT_TRUE(keystones->isVisibleTo(tool.panel.get()));
    EXPECT_FALSE(apply->isVisibleTo(tool.panel.get()));
    const int quad = types->findData(1);
    ASSERT_GE(quad, 0);
    pickWithClicks(types, quad);
    EXPECT_EQ(tool.panel->parameters().perspectiveType(), 1);
    EXPECT_FALSE(keystones->isVisibleTo(tool.panel.get()));
    // The quad is marked at once, on the picture as it is.
    QTRY_VERIFY(overlay->isQuadEditing());
    EXPECT_TRUE(apply->isVisibleTo(tool.panel.get()));
    apply->click();
    EXPECT_FALSE(overlay->isQuadEditing());
    EXPECT_FALSE(apply->isVisibleTo(tool.panel.get()));
    // Apply ends the marking but keeps the type, which is stored in the image even though no
    // corner was moved.
    EXPECT_EQ(storedTransform(*tool.items[0])->perspectiveType(), 1);
    tool.panel->expandedChanged(false);
}

// The fill is a single colour in the transform. Greyscale is a way of choosing it, so changing the
// kind also gives a new starting colour and swaps the slider for the colour control.
TEST(TransformParameterControl, TheBackgroundFillIsAColourOrAGrey)
{
    Tool tool;
    tool.panel->expandedChanged(true);
    auto* fill = tool.panel->findChild<PicklistWidget*>(QStringLiteral("fillPicklist"));
    auto* grey = tool.panel->findChild<SliderControl*>(QStringLiteral("greyscaleSlider"));
    auto* colour = tool.panel->findChild<QWidget*>(QStringLiteral("fillColorControl"));
    ASSERT_TRUE(fill && grey && colour);
    // Greyscale starts from black, its slider sets the grey.
    const int greyscale = fill->findData(true);
    pickWithClicks(fill, greyscale);
    EXPECT_EQ(tool.panel->parameters().fillColor(), QColor(Qt::black));
    EXPECT_TRUE(grey->isVisibleTo(tool.panel.get()));
    EXPECT_FALSE(colour->isVisibleTo(tool.panel.get()));
    grey->setValueQuietly(128);
    emit grey->mouseWasReleased();
    // The slider's value goes into all three channels.
    EXPECT_EQ(tool.panel->parameters().fillColor(), QColor(128, 128, 128));
    EXPECT_EQ(storedTransform(*tool.items[1])->fillColor(), QColor(128, 128, 128));
    // Colour starts from red.
    const int colours = fill->findData(false);
    pickWithClicks(fill, colours);
    EXPECT_EQ(tool.panel->parameters().fillColor(), QColor(Qt::red));
    EXPECT_FALSE(grey->isVisibleTo(tool.panel.get()));
    EXPECT_TRUE(colour->isVisibleTo(tool.panel.get()));
    tool.panel->expandedChanged(false);
}

TEST(TransformParameterControl, AnUntouchedImageTakesTheDefaultRatioAndANewImageForgetsThePickedPreset)
{
    Tool tool;
    AspectRatioPresetManager ratios;
    AspectRatioPreset* square = addRatio(ratios, QStringLiteral("Square"), QSize(1, 1));
    // The default is kept by the preset's id, not by its ratio, and must be set before the tool
    // opens on an untouched image.
    ratios.setDefaultAspectRatio(square->uuid());
    TransformPresetManager presets;
    auto* preset = qobject_cast<PartialPreset*>(presets.createPreset(true));
    ASSERT_NE(preset, nullptr);
    preset->setPresetName(QStringLiteral("Turned"));
    preset->setValue(quint32(EditKey::Transform), rotatedBy(12));
    tool.panel->setPresetManagers(&presets, &ratios);
    // C alone, which has no transform: it takes the square, as large as the
    // image allows.
    QItemSelectionModel* selection = tool.model.selectionModel();
    // C has to be chosen before the tool opens. Selecting it alone keeps A and B out of the
    // change.
    selection->setCurrentIndex(tool.model.index(2, 0), QItemSelectionModel::ClearAndSelect);
    tool.panel->expandedChanged(true);
    EXPECT_EQ(tool.panel->parameters().aspectRatio(1), QSize(1, 1));
    // The largest square in 3000 x 2000 is limited by the height.
    EXPECT_EQ(tool.panel->parameters().adjustedSize(1), QSize(2000, 2000));
    EXPECT_EQ(tool.panel->aspectRatioButton()->text(), QStringLiteral("Square"));

    // A preset picked for C is not A's.
    presets.selectPreset(preset->uuid());
    ASSERT_EQ(presets.selectedPreset(), preset);
    selection->setCurrentIndex(tool.model.index(0, 0), QItemSelectionModel::ClearAndSelect);
    // The picked preset describes what was done to the image then current. On a change of image
    // the mark is cleared, or the list would claim that A has this preset.
    EXPECT_EQ(presets.selectedPreset(), nullptr);

    // Back to the defaults: the default ratio again.
    tool.panel->parameters().setAspectRatio(1, QSize(16, 9));
    // The reset goes back to the user's default ratio and not to a free crop, and it takes away
    // A's turn as well.
    tool.panel->reset();
    EXPECT_EQ(tool.panel->parameters().aspectRatio(1), QSize(1, 1));
    EXPECT_EQ(tool.panel->parameters().adjustedSize(1), QSize(2000, 2000));
    EXPECT_EQ(tool.panel->parameters().rotation(1), 0);

    // A default of unset ratio leaves the crop free.
    AspectRatioPreset* free = addRatio(ratios, QStringLiteral("Free"), QSize(-1, -1));
    ratios.setDefaultAspectRatio(free->uuid());
    tool.panel->reset();
    EXPECT_EQ(tool.panel->parameters().aspectRatio(1), QSize(-1, -1));
    tool.panel->expandedChanged(false);
}

// The labels show the crop in image pixels, or the whole image when no crop is set. The reset
// button is enabled only when there is a crop to take back.
TEST(TransformParameterControl, TheSizeLabelsShowTheCropTheImageOrAPlaceholderAndAnOversizedCropFits)
{
    Tool tool;
    auto* reset = tool.panel->findChild<QToolButton*>(QStringLiteral("canvasResetButton"));
    ASSERT_NE(reset, nullptr);
    const auto labels = [&tool] {
        return tool.panel->cropWidthLabel()->text() + QStringLiteral(" x ") + tool.panel->cropHeightLabel()->text();
    };
    // No image yet.
    tool.panel->updateControls();
    EXPECT_EQ(labels(), QStringLiteral("100 x 100"));
    EXPECT_FALSE(reset->isEnabled());

    tool.panel->expandedChanged(true);
    EXPECT_EQ(labels(), QStringLiteral("3000 x 2000"));
    EXPECT_FALSE(reset->isEnabled());
    tool.panel->parameters().setAdjustedSize(1, QSize(1500, 1000));
    tool.panel->updateControls();
    EXPECT_EQ(labels(), QStringLiteral("1500 x 1000"));
    EXPECT_TRUE(reset->isEnabled());
    // A crop kept from a larger image shrinks to this one, keeping its ratio.
    tool.panel->parameters().setAdjustedSize(1, QSize(6000, 3000));
    tool.panel->updateControls();
    EXPECT_EQ(tool.panel->parameters().adjustedSize(1), QSize(3000, 1500));
    EXPECT_EQ(labels(), QStringLiteral("3000 x 1500"));
    tool.panel->expandedChanged(false);
}

TEST(TransformParameterControl, TheTransformLayerIsNamedByHowTheProgramRuns)
{
    // Launch modes 1 and 2 give the same name with or without the crop; mode 3 without it gives
    // the shorter one.
    const struct
    {
        int launchMode;
        bool crop;
        const char* name;
    } cases[] = {{1, true, "Crop and Transform"}, {2, false, "Crop and Transform"}, {3, false, "Transform"}};
    for (const auto& c : cases) {
        // The mode is captured by value, so the query doesn't depend on the loop's variable. It is
        // set before the panel is made.
        AppEnvironment::instance().setLaunchModeQuery([mode = c.launchMode] { return mode; });
        Tool tool;
        // Replaces the fixture's panel by one with the wanted crop setting. Its overlay isn't put
        // into the scene, so the turn is set through the parameters below and not by a drag.
        tool.panel = std::make_unique<TransformParameterControl>(&tool.model, c.crop);
        tool.panel->expandedChanged(true);
        tool.model.selectionModel()->setCurrentIndex(tool.model.index(2, 0), QItemSelectionModel::NoUpdate);
        tool.panel->parameters().setRotation(1, 7);
        tool.panel->applyToSelection();
        tool.panel->expandedChanged(false);
        const MediaParams& edit = tool.items[2]->params();
        const int layer = edit.findLayerWithKey(EditKey::Transform);
        // C had only layer 0, so its transform must lie in a new layer above, and that is the
        // layer whose name counts.
        ASSERT_GT(layer, 0) << c.launchMode;
        EXPECT_EQ(edit.layer(layer).name, QLatin1String(c.name)) << c.launchMode;
    }
    // The environment is one object for the whole program, so the query is taken out again for the
    // tests that follow.
    AppEnvironment::instance().setLaunchModeQuery({});
}

TEST(TransformParameterControl, WhileOpenThePreviewZoomsNoCloserThanOneToOne)
{
    Tool tool;
    MainWidget area;
    tool.panel->setPreviewArea(&area);
    // Handing over the area alone must not limit it; the limit lasts from opening the tool to
    // closing it.
    EXPECT_FALSE(area.isZoomLimited());
    tool.panel->expandedChanged(true);
    EXPECT_TRUE(area.isZoomLimited());
    tool.panel->expandedChanged(false);
    EXPECT_FALSE(area.isZoomLimited());
}

// A slide pauses the window's other renders until it ends. A value typed
// into a slider's field, or stepped by keys, has no mouse release to end
// it: it ends once the steps pause. A handle held down keeps its slide
// until released, and closing the tool ends any slide.
TEST(TransformParameterControl, ASlideOfTypedOrKeyedValuesEndsOnItsOwn)
{
    Tool tool;
    tool.panel->expandedChanged(true);
    tool.panel->resize(320, 700);
    tool.panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tool.panel.get()));
    QSignalSpy slides(tool.panel.get(), &TransformParameterControl::slideInProgressChanged);
    auto* rotation = tool.panel->findChild<SliderControl*>(QStringLiteral("rotationSlider"));
    ASSERT_NE(rotation, nullptr);

    rotation->editBox()->setFocus();
    // Selects the text in the field, so that typing replaces the old value and isn't added to it.
    QTest::keyClick(rotation->editBox(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(rotation->editBox(), QStringLiteral("12.38"));
    QTest::keyClick(rotation->editBox(), Qt::Key_Return);
    EXPECT_NEAR(storedTransform(*tool.items[0])->rotation(1), 12.38, 1e-9);
    ASSERT_GE(slides.count(), 1);
    EXPECT_TRUE(slides.first().at(0).toBool());
    // Nothing is released after a typed value, so the end may come a little later; two seconds is
    // the longest it may take.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !tool.panel->isSlideInProgress(); }, 2000));
    EXPECT_FALSE(slides.last().at(0).toBool());

    // Arrow keys on the focused slider: each step ends with its key.
    slides.clear();
    rotation->setFocus();
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(rotation, Qt::Key_Right);
    EXPECT_FALSE(tool.panel->isSlideInProgress());
    ASSERT_FALSE(slides.isEmpty());
    // Starts and ends come in pairs. An odd number would mean that a step left its slide open.
    EXPECT_EQ(slides.count() % 2, 0);
    EXPECT_FALSE(slides.last().at(0).toBool());

    // Held with the mouse, the slide lasts past the pause until the release.
    QWidget* groove = rotation->slider();
    slides.clear();
    QTest::mousePress(groove, Qt::LeftButton, Qt::NoModifier, QPoint(groove->width() / 2, groove->height() / 2));
    QTest::mouseMove(groove, QPoint(groove->width() * 3 / 4, groove->height() / 2));
    // Built by hand so that the event says the left button is held during the move, which is what
    // makes it a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(groove->width() * 3 / 4 + 5, groove->height() / 2), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(groove, &move);
    ASSERT_TRUE(tool.panel->isSlideInProgress());
    // Longer than the pause that ends a typed slide, so a slide still open now is held by the
    // mouse button alone.
    QTest::qWait(700);
    EXPECT_TRUE(tool.panel->isSlideInProgress());
    QTest::mouseRelease(groove, Qt::LeftButton, Qt::NoModifier, QPoint(groove->width() * 3 / 4 + 5, groove->height() / 2));
    EXPECT_FALSE(tool.panel->isSlideInProgress());

    // Closed mid-slide, the tool ends it at once.
    QTest::mousePress(groove, Qt::LeftButton, Qt::NoModifier, QPoint(groove->width() / 2, groove->height() / 2));
    // The same event serves again. No release follows, so closing the tool has to end the slide.
    QApplication::sendEvent(groove, &move);
    ASSERT_TRUE(tool.panel->isSlideInProgress());
    tool.panel->expandedChanged(false);
    EXPECT_FALSE(tool.panel->isSlideInProgress());
}

// A typed value ends its slide at once, a double-click on a centred slider
// straightens the picture, and the grid size resets to its default.
TEST(TransformParameterControl, TheSlidersEndTheirSlideWithTheirValueAndResetToTheirDefault)
{
    Tool tool;
    tool.panel->expandedChanged(true);
    tool.panel->resize(320, 700);
    tool.panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tool.panel.get()));
    // Each row names a slider, a value to type and the way to read that value from a transform, so
    // the same steps run for all three.
    const struct {
        const char* name;
        double typed;
        std::function<double(const TransformParameters&)> value;
    } cases[] = {
        {"rotationSlider", 12, [](const TransformParameters& t) { return t.rotation(1); }},
        {"verticalKeystoneSlider", 0.3, [](const TransformParameters& t) { return t.verticalKeystone(1); }},
        {"horizontalKeystoneSlider", -0.3, [](const TransformParameters& t) { return t.horizontalKeystone(1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* slider = tool.panel->findChild<SliderControl*>(QLatin1String(c.name));
        ASSERT_NE(slider, nullptr);
        QSignalSpy slides(tool.panel.get(), &TransformParameterControl::slideInProgressChanged);
        slider->editBox()->setFocus();
        QTest::keyClick(slider->editBox(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(slider->editBox(), QString::number(c.typed));
        QTest::keyClick(slider->editBox(), Qt::Key_Return);
        EXPECT_NEAR(c.value(*storedTransform(*tool.items[0])), c.typed, 1e-9);
        EXPECT_FALSE(tool.panel->isSlideInProgress());
        // One start and one end: typing several characters must not open a slide for each.
        EXPECT_EQ(slides.count(), 2);

        QWidget* groove = slider->slider();
        // The click falls on a quarter of the groove, far from the middle. A result of 0 therefore
        // comes from the reset and not from the place clicked.
        QTest::mouseDClick(groove, Qt::LeftButton, Qt::NoModifier, QPoint(groove->width() / 4, groove->height() / 2));
        EXPECT_NEAR(c.value(tool.panel->parameters()), 0.0, 1e-9);
        EXPECT_NEAR(c.value(*storedTransform(*tool.items[0])), 0.0, 1e-9);
        EXPECT_FALSE(tool.panel->isSlideInProgress());
        // A slide may show alignment lines while it lasts; none may remain once the double-click
        // is done.
        EXPECT_FALSE(tool.panel->previewControl()->alignmentGuideActive());
    }
    auto* grid = tool.panel->findChild<SliderControl*>(QStringLiteral("gridSizeSlider"));
    ASSERT_NE(grid, nullptr);
    grid->ResetToDefaults();
    // The same 50 that an unreadable setting gives.
    EXPECT_EQ(tool.panel->previewControl()->gridCellSize(), 50);
    tool.panel->expandedChanged(false);
}

// Level and Draw Crop hold their cursor over the program while checked.
TEST(TransformParameterControl, TheToolButtonsHoldTheirCursorWhileChecked)
{
    Tool tool;
    tool.panel->expandedChanged(true);
    const struct {
        QToolButton* button;
        Qt::CursorShape shape;
    } cases[] = {
        {tool.panel->levelButton(), Qt::BitmapCursor},
        {tool.panel->drawCropButton(), Qt::CrossCursor},
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.button, nullptr);
        // Qt keeps override cursors on a stack. Checking for none before and after each button
        // shows that every one set was also taken off.
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        c.button->setChecked(true);
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), c.shape);
        c.button->setChecked(false);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
    tool.panel->expandedChanged(false);
}

// A committed turn carries the brush strokes of the layers above the
// transform along with the picture; a commit that changed nothing leaves them.
TEST(TransformParameterControl, ACommittedTurnCarriesTheStrokesAboveWithThePicture)
{
    // Strokes travel in the edit as a QVariant and are moved by services the stroke code installs,
    // so both calls come before any edit with strokes is made.
    StrokeList::registerMetaType();
    StrokeList::installEditServices();
    for (const bool turned : {true, false}) {
        SCOPED_TRACE(turned);
        Tool tool;
        // Neither centred nor symmetric, so a turn moves its points and the comparison at the end
        // can see it.
        BrushStroke stroke{QPolygonF(QVector<QPointF>{QPointF(-0.5, -0.2), QPointF(0.4, 0.3)})};
        stroke.setWidth(0.1);
        StrokeList painted(false);
        painted.addStroke(stroke);
        MediaParams edit = tool.items[0]->params();
        // Layer 2 lies above A's transform in layer 1, so its strokes are drawn on the picture
        // after it was turned.
        edit.setValue(2, EditKey::BrushStrokes, QVariant::fromValue(painted));
        tool.items[0]->params() = edit;
        // Taken before the tool opens: this is the geometry the strokes were painted on, with the
        // 5 degrees already in it.
        const QString reference = storedTransform(*tool.items[0])->toJsonString();

        tool.panel->expandedChanged(true);
        if (turned)
            tool.rotate(10);
        tool.panel->expandedChanged(false);
        auto committed = storedTransform(*tool.items[0]);
        // From the geometry the edit began with to the one committed.
        QVariant expected = QVariant::fromValue(painted);
        // The expected points come from the same remapping the program offers, applied once from
        // the old geometry to the new. The test thus checks that the commit remaps once and from
        // the right start, not the formula itself.
        MediaParamsServices::remapMask(expected, reference, committed->toJsonString(), 1,
                                       tool.model.index(0, 0).data(MediaItemsModel::OrientedSizeRole).toSize());
        const StrokeList stored = StrokeList::fromVariant(tool.items[0]->params().value(EditKey::BrushStrokes, 2));
        ASSERT_EQ(stored.count(), 1);
        const QPolygonF points = static_cast<const BrushStroke*>(stored.strokes().first())->points();
        const QPolygonF wanted =
            static_cast<const BrushStroke*>(StrokeList::fromVariant(expected).strokes().first())->points();
        ASSERT_EQ(points.size(), wanted.size());
        for (int i = 0; i < points.size(); ++i) {
            EXPECT_NEAR(points[i].x(), wanted[i].x(), 1e-9);
            EXPECT_NEAR(points[i].y(), wanted[i].y(), 1e-9);
        }
        if (turned) {
            // Guards against a commit that leaves the strokes alone while the expected ones happen
            // to stay put too.
            EXPECT_NE(points, stroke.points());
        }
    }
}

// A zoom while the tool is open renders the picture again for the new scale.
TEST(TransformParameterControl, AZoomWhileOpenRendersThePictureAgain)
{
    Tool tool;
    MainWidget area;
    tool.panel->setPreviewArea(&area);
    FakeRequestServer server;
    RenderManager manager(&tool.model, &server);
    tool.panel->setRenderManager(&manager);
    const auto settle = [] {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    };
    tool.panel->expandedChanged(true);
    settle();
    ASSERT_EQ(server.submitted.size(), 1);
    QImage picture(QSize(60, 40), QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    // Marked as a full picture, so no second request follows by itself and the next one can only
    // come from the zoom.
    picture.setText(QStringLiteral("fromThumbnailData"), QStringLiteral("false"));
    ASSERT_TRUE(server.finish(&manager, server.submitted.last().identifier, picture));
    settle();
    ASSERT_EQ(server.submitted.size(), 1);
    // Emitted by hand, as the area isn't really zoomed; the panel reacts to the signal.
    emit area.currentScaleChanged(0.5);
    settle();
    EXPECT_EQ(server.submitted.size(), 2);
    tool.panel->expandedChanged(false);
    // Closed, the tool no longer follows the zoom.
    emit area.currentScaleChanged(0.25);
    settle();
    EXPECT_EQ(server.submitted.size(), 2);
}

// The crop's frame carries no handles; with the developer's switch the
// transformed picture's outline shows in red.
TEST(TransformParameterControl, TheFrameHasNoHandlesAndTheDiagnosticOutlineIsRed)
{
    for (const bool diagnostic : {false, true}) {
        SCOPED_TRACE(diagnostic);
        // Written before the tool is built, so the overlay finds the switch whenever it reads it.
        QSettings().setValue(QStringLiteral("Debug/CropAndTransform"), diagnostic);
        Tool tool;
        tool.panel->expandedChanged(true);
        tool.rotate(10);
        tool.waitForWarp();
        const QImage shot = tool.view.grab().toImage();
        shot.save(UiGrab::keptPath(diagnostic ? QStringLiteral("transform-diagnostic")
                                              : QStringLiteral("transform-frame")));
        const QRectF crop = tool.cropInScene();
        // Points 3 units inside two corners and the top edge, where handles would lie. Bright
        // handles would lift the grey value above 200.
        for (const QPointF& at : {crop.topLeft() + QPointF(3, 3), QPointF(crop.center().x(), crop.top() + 3),
                                  crop.bottomRight() - QPointF(3, 3)})
            EXPECT_LT(qGray(shot.pixel(tool.toView(at))), 200) << at.x() << "," << at.y();
        int red = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                // The comparison adds 0 or 1, so this counts clearly red pixels. Neither the blue
                // to yellow gradient nor the grey background has any, so a single one means that
                // the outline was drawn.
                red += c.red() > 200 && c.green() < 60 && c.blue() < 60;
            }
        EXPECT_EQ(red > 0, diagnostic);
        tool.panel->expandedChanged(false);
    }
    // Removed so that later tests draw without the outline.
    QSettings().remove(QStringLiteral("Debug/CropAndTransform"));
}
