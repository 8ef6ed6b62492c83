// A mask painted with the brush, shown by the real preview through the real
// media cache in the layer-mask display mode: the render carries the
// layer's mask and the preview tints where the stroke went, nowhere else.
#include "InPreviewBrushControl.h"

#include "BrushManager.h"
#include "BrushTestPreview.h"
#include "BrushTestView.h"
#include "DisplayParams.h"
#include "EditParameterTable.h"
#include "FakeThumbnailList.h"
#include "FourCharCode.h"
#include "ImageMediaItem.h"
#include "MainScene.h"
#include "MainView.h"
#include "MainWidget.h"
#include "MediaCache.h"
#include "PreviewDisplayParams.h"
#include "PreviewItem.h"
#include "SharedSettings.h"
#include "SimpleMediaItemsModel.h"
#include "StrokeList.h"
#include "UiGrab.h"
#include "WaitFor.h"

#include <QDir>
#include <QGraphicsRectItem>
#include <QGraphicsView>
#include <QItemSelectionModel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Paints a stroke through the brush control, stores it in layer 1 of a grey picture's edit, then
// has MainWidget and a MediaCache render that picture in layer-mask mode. The item is the link
// between the halves: paintStroke writes the strokes into its params, and showPreview puts the
// same item in the list. Painting comes first, so the stroke is already in the edit when rendering
// starts. The test then reads pixels of the shown image on the stroke and away from it. This
// constant is the parameter key under which the strokes are written and read back.
const int kStrokes = fourCharCode("BRst");

// The layer-mask display of layer 1, tinted opaque green.
DisplayParams showingLayerMask()
{
    DisplayParams params;
    params.setDisplayMode(PreviewDisplayParams::displayModeFromParameter(fourCharCode("LyMk")));
    params.setValues({ { fourCharCode("PDls"), 1 } });
    DisplayParams::ColorRangeOverlay overlay;
    overlay.mode = 0;
    // The hue is a fraction of the colour circle: one third is 120 degrees, pure green. With full
    // opacity the grey beneath doesn't show through, which the pixel limits in the test rely on.
    overlay.hue = 1.0f / 3.0f;
    overlay.colorOpacity = 1.0f;
    params.setColorRangeOverlay(overlay);
    return params;
}

// Paints one horizontal stroke across the middle of the image's left half
// with the brush control over a 400 x 300 stand-in of the preview.
void paintStroke(const std::shared_ptr<ImageMediaItem>& item)
{
    BrushTestPreview preview(item, QStringLiteral("brush-paint"));
    // Declared after preview and so destroyed before it, while the image item that is its parent
    // still exists.
    InPreviewBrushControl control(&preview.model, nullptr, nullptr);
    control.setParentItem(preview.image);
    // Stands in for the code that stores edits: it takes a copy of the item's params, puts the
    // strokes into the current layer and sets the copy back. Without it the stroke would never
    // reach the item. Other keys are ignored.
    QObject::connect(&control, &ParameterControl::ValueChanged, [&item](int key, const QVariant& value) {
        if (key != kStrokes)
            return;
        MediaParams edit = item->params();
        edit.setValue(edit.currentLayerIndex(), key, value);
        item->setParams(edit);
    });
    control.QGraphicsItem::setVisible(true);
    QGraphicsView view(&preview.scene);
    setUpBrushTestView(view);
    // A failure here leaves only this helper, not the test that called it; the test notices
    // through its own count of strokes.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    control.setPanelActive(true);
    control.brushManager()->forceBrush();
    // A narrow, hard stroke at full pressure, so a point on its middle line is fully masked and
    // not somewhere between grey and green. Set after forceBrush, so the values go to the brush
    // and not to the eraser.
    control.brushManager()->setWidth(10);
    control.brushManager()->setFeathering(0);
    control.brushManager()->setPressure(100);
    const auto at = [&view](double x, double y) { return view.mapFromScene(QPointF(x, y)); };
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, at(40, 150));
    // Twelve moves, 10 apart, from x = 50 to 160. Each names the left button as held and no button
    // as the cause, as in a real drag.
    for (int x = 50; x <= 160; x += 10) {
        QMouseEvent move(QEvent::MouseMove, at(x, 150), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view.viewport(), &move);
    }
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, at(160, 150));
    control.setPanelActive(false);
}

class BrushMaskPreviewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        SharedSettings().remove(QStringLiteral("BrushManager"));
        registerEditParameters();
        StrokeList::registerMetaType();
        const QString path = QDir(folder.path()).filePath(QStringLiteral("grey.jpg"));
        // Needs the ImageMagick convert program on the path; if it can't be started the result
        // isn't 0 and the set-up stops. Equal red, green and blue let any tint show up as a
        // difference between channels.
        ASSERT_EQ(QProcess::execute(QStringLiteral("convert"), { QStringLiteral("-size"), QStringLiteral("800x600"),
                                                                 QStringLiteral("xc:rgb(128,128,128)"), path }),
                  0);
        item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(800, 600));
        item->setFolder(folder.path());
        item->setFileName(QStringLiteral("grey.jpg"));
        MediaParams edit;
        // The appended layer has index 1 and is made current, because paintStroke writes to the
        // current layer while the test and the mask display both name layer 1.
        edit.appendLayer();
        edit.setCurrentLayer(1);
        edit.setValue(1, fourCharCode("Expo"), 1.0);
        item->setParams(edit);
    }

    // The widget goes first because it was given plain pointers to the list and the cache. The
    // cache is null if the test stopped before showPreview.
    void TearDown() override
    {
        widget.reset();
        list.reset();
        if (cache)
            cache->shutdown();
        SharedSettings().remove(QStringLiteral("BrushManager"));
    }

    void showPreview()
    {
        MediaCache::Options options;
        options.workerCount = 2;
        cache = std::make_unique<MediaCache>(options);
        list = std::make_unique<FakeThumbnailList>(std::vector<std::shared_ptr<ImageMediaItem>>{ item });
        widget = std::make_unique<MainWidget>(nullptr, cache.get());
        widget->resize(900, 700);
        widget->init(&list->model);
        widget->setThumbnailList(list.get());
        widget->show();
        widget->activate();
        // The mask mode is set before the click picks the picture, so the picture is shown in that
        // mode from the start.
        widget->views().at(0)->scene()->setDisplayParams(showingLayerMask());
        list->click(0);
    }

    PreviewItem* preview() const
    {
        return widget ? widget->views().at(0)->scene()->previewItem() : nullptr;
    }

    // The shown pixel at a fraction of the image, or black before a render.
    QRgb shownAt(double fx, double fy) const
    {
        // Scaling by width - 1 keeps a fraction of 1 on the last column; scaling by the width
        // would step outside the image. The black returned without an image fails the green test,
        // so the wait goes on.
        PreviewItem* shown = preview();
        const QImage image = shown ? shown->backgroundFittedPixmap().toImage() : QImage();
        if (image.isNull())
            return qRgb(0, 0, 0);
        return image.pixel(int(fx * (image.width() - 1)), int(fy * (image.height() - 1)));
    }

    QTemporaryDir folder;
    std::shared_ptr<ImageMediaItem> item;
    std::unique_ptr<MediaCache> cache;
    std::unique_ptr<FakeThumbnailList> list;
    std::unique_ptr<MainWidget> widget;
};

TEST_F(BrushMaskPreviewTest, TheLayerMaskModeShowsThePaintedStrokeOnly)
{
    paintStroke(item);
    const StrokeList painted = StrokeList::fromVariant(item->params().value(kStrokes, 1));
    // One press, drag and release must make one stroke; with none, the wait below could only run
    // out.
    ASSERT_EQ(painted.count(), 1);

    showPreview();
    // On the stroke the mask tints green; far from it the image stays grey.
    const bool tinted = waitFor(
        [&] {
            // The stroke runs from x = 40 to 160 at y = 150 of 400 x 300, so (100, 150) lies on
            // it, at fractions 0.25 and 0.5. Untinted grey, near 128 in each channel, fails both
            // limits.
            const QRgb on = shownAt(100.0 / 400, 0.5);
            return qGreen(on) > 200 && qRed(on) < 60;
        },
        30000);
    const QRgb on = shownAt(100.0 / 400, 0.5);
    // This is (340, 45) in the painting's coordinates, well to the right of and above the stroke.
    const QRgb off = shownAt(0.85, 0.15);
    EXPECT_TRUE(tinted) << qRed(on) << " " << qGreen(on) << " " << qBlue(on);
    // Grey has equal red and green, and a green tint would part them; the margin of 12 leaves room
    // for small differences from JPEG and rendering.
    EXPECT_LT(std::abs(qRed(off) - qGreen(off)), 12) << qRed(off) << " " << qGreen(off) << " " << qBlue(off);
    if (PreviewItem* shown = preview())
        shown->backgroundFittedPixmap().save(UiGrab::keptPath(QStringLiteral("brush-mask-preview")));
}

} // namespace
