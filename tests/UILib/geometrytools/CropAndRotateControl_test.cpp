#include "CropAndRotateControl.h"

#include "CropBoxGeometry.h"
#include "EditParameterKeys.h"
#include "EditParameterTable.h"
#include "ImageMediaItem.h"
#include "MainScene.h"
#include "MediaFile.h"
#include "MediaParams.h"
#include "SimpleMediaItemsModel.h"
#include "SliderControl.h"
#include "SceneViewInput.h"
#include "SelectedImages.h"
#include "SharedSettings.h"
#include "ShortcutManager.h"
#include "UiGrab.h"
#include "Undoer.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QGraphicsView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QtMath>

#include <gtest/gtest.h>

namespace {

std::shared_ptr<ImageMediaItem> image(const QString& name, const QString& crop, const QSize& pixels = QSize(3000, 2000))
{
    auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 1, 1, pixels);
    item->setMediaFile(MediaFile(FilePathString(QStringLiteral("/crop/"), name)));
    item->setFilled(true);
    MediaParams edit;
    if (!crop.isEmpty())
        edit.setValue(0, EditKey::CropAndRotation, crop);
    item->params() = edit;
    return item;
}

QString storedCrop(const ImageMediaItem& item)
{
    const int layer = item.params().findLayerWithKey(EditKey::CropAndRotation);
    return layer >= 0 ? item.params().value(EditKey::CropAndRotation, layer).toString() : QString();
}

double boxRatio(const CropRotateValue& v)
{
    const CropFrame f = CropBoxGeometry::frameOf(v, QSizeF(3000, 2000));
    return f.width / f.height;
}

struct CropTool
{
    SimpleMediaItemsModel model;
    Undoer undoer;
    MainScene scene{QStringLiteral("crop-and-rotate")};
    QGraphicsView view;
    CropAndRotateControl control;
    QList<std::shared_ptr<ImageMediaItem>> items;
    const QString turned = QStringLiteral("{5,0.2,0.2,0.8,0.8}");

    // Three images of the given size, the first with firstCrop, the second
    // turned, the third uncropped.
    explicit CropTool(const QSize& pixels = QSize(3000, 2000), const QString& firstCrop = QString())
    {
        registerEditParameters();
        items = {image(QStringLiteral("a.jpg"), firstCrop, pixels), image(QStringLiteral("b.jpg"), turned, pixels),
                 image(QStringLiteral("c.jpg"), QString(), pixels)};
        selectImages(model, undoer, items);

        scene.setSceneRect(0, 0, 800, 600);
        scene.addItem(&control);
        control.setItemModel(&model);
        QImage picture(300, 200, QImage::Format_ARGB32);
        QPainter painter(&picture);
        QLinearGradient gradient(0, 0, 300, 200);
        gradient.setColorAt(0, QColor(200, 80, 60));
        gradient.setColorAt(1, QColor(60, 120, 200));
        painter.fillRect(picture.rect(), gradient);
        painter.setPen(QPen(Qt::white, 2));
        for (int y = 0; y < 200; y += 40)
            painter.drawLine(0, y, 300, y);
        painter.end();
        control.setImage(picture);
        showScene(view, scene, QSize(800, 600));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    ~CropTool() { scene.removeItem(&control); }

    void drag(const QPointF& from, const QPointF& to) { dragInView(view, from, to); }
    void makeCurrent(int row)
    {
        model.selectionModel()->setCurrentIndex(model.index(row, 0), QItemSelectionModel::NoUpdate);
    }
};

} // namespace

TEST(CropAndRotateControl, ApplyWritesEveryEditedImageInOneUndoStep)
{
    CropTool tool;
    QSignalSpy modes(&tool.control, &CropAndRotateControl::displayModeRequested);
    const int steps = tool.undoer.undoCount();
    ASSERT_TRUE(tool.control.onStart());
    ASSERT_EQ(modes.count(), 3);
    EXPECT_EQ(modes.at(0).at(1).toInt(), CropAndRotateControl::kCropModeDisplay);
    // Crop mode keeps the stored crop: only the display shows the whole image.
    EXPECT_EQ(storedCrop(*tool.items[1]), tool.turned);

    // The whole 3000 x 2000 image fitted as the preview fits it, 50 pixels
    // short of the 800 x 600 area: at 0.25 it fills (24, 49, 750, 500)
    // about the area's centre (399, 299). Its right edge 60 scene pixels in:
    // the edge follows the pointer while the frame stays centred, so
    // 2 x 60 / 0.25 = 480 image pixels.
    const QRectF frame = tool.control.frameRect();
    EXPECT_NEAR(frame.left(), 24, 1e-6);
    EXPECT_NEAR(frame.top(), 49, 1e-6);
    EXPECT_NEAR(frame.width(), 750, 1e-6);
    tool.drag(QPointF(frame.right(), frame.center().y()), QPointF(frame.right() - 60, frame.center().y()));
    EXPECT_NEAR(tool.control.value().right, 2520.0 / 3000, 1e-4);
    // The 16x9 ratio refits the two other selected images as well.
    QComboBox* box = tool.control.ratioPicklist();
    box->setCurrentIndex(box->findData(QStringLiteral("16x9")));

    // Return in the preview applies every image of the selection at once.
    tool.view.setFocus();
    QTest::keyClick(tool.view.viewport(), Qt::Key_Return);
    EXPECT_FALSE(tool.control.isCropping());
    for (int i = 0; i < 3; ++i) {
        const CropRotateValue v(storedCrop(*tool.items[i]), true);
        ASSERT_TRUE(v.isSet) << i;
        EXPECT_NEAR(boxRatio(v), 16.0 / 9, 2e-3) << i;
    }
    EXPECT_DOUBLE_EQ(CropRotateValue(storedCrop(*tool.items[1]), true).angle, 5);
    EXPECT_EQ(tool.undoer.undoCount(), steps + 1);
    EXPECT_EQ(modes.count(), 6);
    EXPECT_EQ(modes.last().at(1).toInt(), 0);

    ASSERT_TRUE(tool.undoer.undo());
    EXPECT_TRUE(storedCrop(*tool.items[0]).isEmpty());
    EXPECT_EQ(storedCrop(*tool.items[1]), tool.turned);
    EXPECT_TRUE(storedCrop(*tool.items[2]).isEmpty());
}

TEST(CropAndRotateControl, EscapeCancelsWithoutWritingAnything)
{
    CropTool tool;
    const int steps = tool.undoer.undoCount();
    ASSERT_TRUE(tool.control.onStart());
    const QRectF frame = tool.control.frameRect();
    tool.drag(frame.center(), frame.center() + QPointF(30, 0));
    // A rotation drag around the frame.
    const QPointF c = frame.center();
    tool.drag(c + QPointF(392, 0), c + QPointF(392 * std::cos(qDegreesToRadians(10.0)),
                                               -392 * std::sin(qDegreesToRadians(10.0))));
    EXPECT_NEAR(std::fabs(tool.control.value().angle), 10, 0.05);
    QTest::keyClick(tool.view.viewport(), Qt::Key_Escape);
    EXPECT_FALSE(tool.control.isCropping());
    EXPECT_TRUE(storedCrop(*tool.items[0]).isEmpty());
    EXPECT_EQ(storedCrop(*tool.items[1]), tool.turned);
    EXPECT_EQ(tool.undoer.undoCount(), steps);
}

TEST(CropAndRotateControl, AnImageLeavingTheSelectionGetsItsOwnCropBack)
{
    CropTool tool;
    QSignalSpy modes(&tool.control, &CropAndRotateControl::displayModeRequested);
    const int steps = tool.undoer.undoCount();
    ASSERT_TRUE(tool.control.onStart());
    // A ratio refits the other selected images' boxes too.
    QComboBox* box = tool.control.ratioPicklist();
    box->setCurrentIndex(box->findData(QStringLiteral("1x1")));
    modes.clear();
    tool.model.selectionModel()->select(tool.model.index(1, 0), QItemSelectionModel::Deselect);
    // Its pending box is dropped, nothing is written and no step is added;
    // it shows with its own crop again.
    EXPECT_EQ(storedCrop(*tool.items[1]), tool.turned);
    EXPECT_EQ(tool.undoer.undoCount(), steps);
    ASSERT_EQ(modes.count(), 1);
    EXPECT_EQ(modes.at(0).at(0).toUuid(), tool.items[1]->id());
    EXPECT_EQ(modes.at(0).at(1).toInt(), 0);
    EXPECT_TRUE(tool.control.isCropping());
    tool.control.onApply();
    // The others are applied; the apply does not bring the box back.
    EXPECT_EQ(storedCrop(*tool.items[1]), tool.turned);
    EXPECT_NEAR(boxRatio(CropRotateValue(storedCrop(*tool.items[2]), true)), 1, 2e-3);
    EXPECT_EQ(tool.undoer.undoCount(), steps + 1);
}

TEST(CropAndRotateControl, ReturnInATextFieldOrAnotherDialogDoesNotApply)
{
    CropTool tool;
    ASSERT_TRUE(tool.control.onStart());
    QLineEdit field;
    field.show();
    field.activateWindow();
    field.setFocus();
    QTest::keyClick(&field, Qt::Key_Return);
    EXPECT_TRUE(tool.control.isCropping());
    QTest::keyClick(&field, Qt::Key_Escape);
    EXPECT_TRUE(tool.control.isCropping());
    field.hide();

    QDialog other;
    other.setModal(true);
    other.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &other);
    QTest::keyClick(tool.view.viewport(), Qt::Key_Return);
    EXPECT_TRUE(tool.control.isCropping());
    other.hide();

    // An open menu keeps its keys: Escape closes it, not the crop.
    QMenu menu;
    menu.addAction(QStringLiteral("One"));
    menu.popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitFor([&menu] { return QApplication::activePopupWidget() == &menu; }, 10000));
    QTest::keyClick(&menu, Qt::Key_Escape);
    EXPECT_TRUE(tool.control.isCropping());
    menu.hide();
    tool.view.activateWindow();
    tool.view.setFocus();
    QTest::keyClick(tool.view.viewport(), Qt::Key_Return);
    EXPECT_FALSE(tool.control.isCropping());
}

// The frame follows the preview's area while crop mode is on: a larger
// area (the window resized) centres and scales it again. Its centre is the
// preview rectangle's, each coordinate its two edges halved as integers.
TEST(CropAndRotateControl, TheFrameIsPlacedAgainWhenThePreviewAreaChanges)
{
    CropTool tool;
    ASSERT_TRUE(tool.control.onStart());
    const QRectF before = tool.control.frameRect();
    EXPECT_EQ(before.center(), QPointF(399, 299));
    tool.scene.setSceneRect(0, 0, 1600, 1200);
    const QRectF after = tool.control.frameRect();
    EXPECT_EQ(after.center(), QPointF(799, 599));
    // (1600 - 50) / 3000 of the image's width.
    EXPECT_NEAR(after.width(), 1550, 1e-6);
    tool.control.onCancel();
}

// A ratio chosen for a box it does not change (Free) is still kept on apply.
TEST(CropAndRotateControl, AChosenRatioIsKeptEvenWhenTheBoxStaysAsItWas)
{
    CropTool tool;
    ASSERT_TRUE(tool.control.onStart());
    const QString before = storedCrop(*tool.items[0]);
    QComboBox* box = tool.control.ratioPicklist();
    const int free = box->findData(QStringLiteral("Free"));
    ASSERT_GE(free, 0);
    box->setCurrentIndex(free);
    emit box->activated(free);
    const int steps = tool.undoer.undoCount();
    tool.control.onApply();
    EXPECT_EQ(storedCrop(*tool.items[0]), before);
    const MediaParams& edit = tool.items[0]->params();
    const int layer = edit.findLayerWithKey(fourCharCode("CrAr"));
    ASSERT_GE(layer, 0);
    EXPECT_EQ(edit.value(fourCharCode("CrAr"), layer).toString(), QStringLiteral("Free"));
    EXPECT_EQ(tool.undoer.undoCount(), steps + 1);
    SharedSettings().remove(QStringLiteral("FilterDialog/preferredRatio"));
}

// The orientation switch shows its pictures on a small raised-on-hover
// button, and a divider stands above Reset and Close.
TEST(CropAndRotateControl, ThePanelsOrientationSwitchAndDividerAreAsBuilt)
{
    CropTool tool;
    auto* swap = tool.control.findChild<QToolButton*>(QStringLiteral("swapOrientationButton"));
    ASSERT_NE(swap, nullptr);
    EXPECT_TRUE(swap->text().isEmpty());
    EXPECT_FALSE(swap->icon().pixmap(QSize(18, 18), QIcon::Disabled).isNull());
    EXPECT_EQ(swap->iconSize(), QSize(18, 18));
    EXPECT_EQ(swap->size(), QSize(22, 22));
    EXPECT_TRUE(swap->autoRaise());
    bool divider = false;
    for (QWidget* w : tool.control.findChildren<QWidget*>())
        divider = divider || w->property("HorizontalDivider").toBool();
    EXPECT_TRUE(divider);
    tool.control.resize(300, tool.control.sizeHint().height());
    UiGrab::of(tool.control);
}

// Reset in crop mode starts every selected image again from the defaults and
// chooses "Original"; outside crop mode it resets the selected images' crops
// with one undo step.
TEST(CropAndRotateControl, ResetChoosesOriginalAndResetsEverySelectedImage)
{
    CropTool tool;
    ASSERT_TRUE(tool.control.onStart());
    QComboBox* box = tool.control.ratioPicklist();
    const int square = box->findData(QStringLiteral("1x1"));
    ASSERT_GE(square, 0);
    box->setCurrentIndex(square);
    emit box->activated(square);
    tool.control.onReset();
    EXPECT_EQ(box->currentData().toString(), QStringLiteral("Original"));
    EXPECT_DOUBLE_EQ(tool.control.value().angle, 0);
    tool.control.onApply();
    EXPECT_EQ(CropRotateValue(storedCrop(*tool.items[1]), true).angle, 0);

    tool.model.setData(tool.model.index(1, 0), tool.turned, MediaItemsModel::CropRotationRole);
    ASSERT_EQ(storedCrop(*tool.items[1]), tool.turned);
    const int steps = tool.undoer.undoCount();
    tool.control.onReset();
    EXPECT_FALSE(CropRotateValue(storedCrop(*tool.items[1]), true).isModified());
    EXPECT_EQ(tool.undoer.undoCount(), steps + 1);
    SharedSettings().remove(QStringLiteral("FilterDialog/preferredRatio"));
}

TEST(CropAndRotateControl, CropModeNeedsThePreviewSceneAndAnImage)
{
    SimpleMediaItemsModel model;
    CropAndRotateControl control;
    control.setItemModel(&model);
    EXPECT_FALSE(control.onStart());
    QGraphicsScene plain;
    plain.addItem(&control);
    EXPECT_FALSE(control.onStart());
    plain.removeItem(&control);
    MainScene scene(QStringLiteral("crop-empty"));
    scene.addItem(&control);
    EXPECT_FALSE(control.onStart());
    EXPECT_FALSE(control.isCropping());
    scene.removeItem(&control);
    EXPECT_EQ(CropAndRotateControl::instance(), &control);
}

TEST(CropAndRotateControl, TheFrameShadesTheRest)
{
    CropTool tool;
    ASSERT_TRUE(tool.control.onStart());
    tool.makeCurrent(1);
    QCoreApplication::processEvents();
    const QImage shot = tool.view.grab().toImage();
    shot.save(QDir::temp().filePath(QStringLiteral("crop-and-rotate.png")));
    const QRectF frame = tool.control.frameRect();
    const QPoint inside = tool.view.mapFromScene(frame.center());
    const QPoint outside = tool.view.mapFromScene(QPointF(frame.left() - 15, frame.center().y()));
    EXPECT_GT(qGray(shot.pixel(inside)), 60);
    EXPECT_LT(qGray(shot.pixel(outside)), qGray(shot.pixel(inside)) * 0.5);
    // Round the turned image the preview's background is not shaded.
    const QPoint corner = tool.view.mapFromScene(QPointF(4, 4));
    tool.control.QGraphicsItem::setVisible(false);
    const QImage bare = tool.view.grab().toImage();
    tool.control.QGraphicsItem::setVisible(true);
    EXPECT_EQ(shot.pixel(corner), bare.pixel(corner));
    tool.control.resize(300, tool.control.sizeHint().height() + 60);
    tool.control.grab().save(QDir::temp().filePath(QStringLiteral("crop-and-rotate-panel.png")));
    tool.control.onCancel();
}

// Dragging the angle slider turns the picture under the upright frame about
// the crop's centre, which stays on the preview's centre; dragging back within
// the same drag gives the starting box back.
TEST(CropAndRotateControl, TheAngleSliderTurnsThePictureUnderTheFrame)
{
    CropTool tool;
    tool.control.resize(300, tool.control.sizeHint().height());
    tool.control.QWidget::show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tool.control));
    ASSERT_TRUE(tool.control.onStart());
    QCoreApplication::processEvents();
    const CropRotateValue start = tool.control.value();
    const QRectF whole = tool.control.frameRect();
    const QPoint corner = tool.view.mapFromScene(whole.topLeft() + QPointF(3, 3));
    const QPoint away = tool.view.mapFromScene(QPointF(5, 5));
    const QImage upright = tool.view.grab().toImage();
    ASSERT_NE(upright.pixel(corner), upright.pixel(away));
    // A point of the picture's white line at row 80 of 200, column 165 of 300.
    const QPointF line =
        QPointF(whole.left() + whole.width() * 0.55, whole.top() + whole.height() * 0.4) - whole.center();
    ASSERT_GT(qGray(upright.pixel(tool.view.mapFromScene(whole.center() + line))), 200);

    QSlider* handle = tool.control.findChild<SliderControl*>(QStringLiteral("rotation"))->findChild<QSlider*>();
    ASSERT_NE(handle, nullptr);
    const QPoint middle = handle->rect().center();
    const auto moveTo = [&](const QPoint& at) {
        QMouseEvent move(QEvent::MouseMove, at, handle->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(handle, &move);
        QCoreApplication::processEvents();
    };
    QTest::mousePress(handle, Qt::LeftButton, {}, middle);
    const struct
    {
        int dx;
    } turns[] = {{40}, {-40}};
    for (const auto& t : turns) {
        moveTo(middle + QPoint(t.dx, 0));
        const CropRotateValue turned = tool.control.value();
        EXPECT_GT(std::fabs(turned.angle), 5) << t.dx;
        const QRectF frame = tool.control.frameRect();
        EXPECT_EQ(frame.center(), whole.center()) << t.dx;
        EXPECT_LT(frame.width(), whole.width()) << t.dx;
        const QImage shot = tool.view.grab().toImage();
        if (t.dx > 0)
            UiGrab::ofImage(shot, QStringLiteral("turned"));
        // The picture's corner has turned away from where the upright one
        // was: the preview's background shows there, unshaded.
        EXPECT_EQ(shot.pixel(corner), shot.pixel(away)) << t.dx;
        // The picture turned about the crop's centre: its white line shows
        // where the upright one was turned by the angle.
        const double r = qDegreesToRadians(double(turned.angle));
        const QPointF onLine(line.x() * std::cos(r) - line.y() * std::sin(r),
                             line.x() * std::sin(r) + line.y() * std::cos(r));
        EXPECT_GT(qGray(shot.pixel(tool.view.mapFromScene(whole.center() + onLine))), 200) << t.dx;
    }
    moveTo(middle);
    const CropRotateValue back = tool.control.value();
    EXPECT_DOUBLE_EQ(back.angle, 0);
    EXPECT_NEAR(back.left, start.left, 1e-6);
    EXPECT_NEAR(back.top, start.top, 1e-6);
    EXPECT_NEAR(back.right, start.right, 1e-6);
    EXPECT_NEAR(back.bottom, start.bottom, 1e-6);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, middle);
    EXPECT_EQ(tool.view.grab().toImage().pixel(corner), upright.pixel(corner));
    tool.control.onCancel();
}

// A turn and back within one drag, by the angle slider or by the pointer
// outside the frame, gives back the box with its fractional corners, though
// the box shrank on the way: closing the tool then writes nothing and adds
// no undo step.
TEST(CropAndRotateControl, ATurnAndBackWithinOneDragLeavesTheCropAsItWas)
{
    const QString fractional = QStringLiteral("{0,0.0123457,0.0187654,0.976543,0.981235}");
    for (const bool bySlider : {true, false}) {
        CropTool tool(QSize(3000, 2000), fractional);
        tool.control.resize(300, tool.control.sizeHint().height());
        tool.control.QWidget::show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tool.control));
        const int steps = tool.undoer.undoCount();
        ASSERT_TRUE(tool.control.onStart());
        const CropRotateValue start = tool.control.value();
        ASSERT_EQ(start.toString(), fractional);
        const auto expectTurnedAndShrunk = [&] {
            EXPECT_GT(std::fabs(tool.control.value().angle), 5) << bySlider;
            EXPECT_LT(tool.control.value().right - tool.control.value().left, start.right - start.left) << bySlider;
        };
        if (bySlider) {
            QSlider* handle =
                tool.control.findChild<SliderControl*>(QStringLiteral("rotation"))->findChild<QSlider*>();
            ASSERT_NE(handle, nullptr);
            const QPoint middle = handle->rect().center();
            const auto moveTo = [&](const QPoint& at) {
                QMouseEvent move(QEvent::MouseMove, at, handle->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
                QApplication::sendEvent(handle, &move);
            };
            QTest::mousePress(handle, Qt::LeftButton, {}, middle);
            moveTo(middle + QPoint(40, 0));
            expectTurnedAndShrunk();
            moveTo(middle);
            QTest::mouseRelease(handle, Qt::LeftButton, {}, middle);
        } else {
            const QPointF c = tool.control.frameRect().center();
            const QPointF from = c + QPointF(395, 0);
            QTest::mousePress(tool.view.viewport(), Qt::LeftButton, {}, tool.view.mapFromScene(from));
            dragMove(tool.view, c + QPointF(395 * std::cos(qDegreesToRadians(10.0)),
                                            -395 * std::sin(qDegreesToRadians(10.0))));
            expectTurnedAndShrunk();
            dragMove(tool.view, from);
            QTest::mouseRelease(tool.view.viewport(), Qt::LeftButton, {}, tool.view.mapFromScene(from));
        }
        const CropRotateValue back = tool.control.value();
        EXPECT_EQ(back.angle, start.angle) << bySlider;
        EXPECT_EQ(back.left, start.left) << bySlider;
        EXPECT_EQ(back.top, start.top) << bySlider;
        EXPECT_EQ(back.right, start.right) << bySlider;
        EXPECT_EQ(back.bottom, start.bottom) << bySlider;
        tool.control.collapseParentPanel();
        EXPECT_FALSE(tool.control.isCropping());
        EXPECT_EQ(storedCrop(*tool.items[0]), fractional) << bySlider;
        EXPECT_EQ(tool.undoer.undoCount(), steps) << bySlider;
    }
}

// Crop mode shows the whole image at the scale the preview fits it with:
// 50 pixels short of the 800 x 600 area, and never past one image pixel to
// a device pixel, so a small image is not blown up to fill the area.
TEST(CropAndRotateControl, CropModeFitsTheImageAsThePreviewDoes)
{
    const struct
    {
        QSize pixels;
        double scale;
    } cases[] = {
        {QSize(300, 200), 1.0},
        {QSize(3000, 2000), 750.0 / 3000},
        {QSize(1000, 2000), 550.0 / 2000},
    };
    for (const auto& c : cases) {
        CropTool tool(c.pixels);
        ASSERT_TRUE(tool.control.onStart());
        EXPECT_DOUBLE_EQ(tool.control.previewScale(), c.scale) << c.pixels.width();
        const QRectF frame = tool.control.frameRect();
        EXPECT_NEAR(frame.width(), c.pixels.width() * c.scale, 1e-6) << c.pixels.width();
        EXPECT_NEAR(frame.height(), c.pixels.height() * c.scale, 1e-6) << c.pixels.width();
        EXPECT_EQ(frame.center(), QPointF(399, 299)) << c.pixels.width();
        tool.control.onCancel();
    }
}

TEST(CropAndRotateControl, TheSixAngleShortcutsTurnTheCropOnlyInCropMode)
{
    CropTool tool;
    const QList<QAction*> actions = tool.control.angleShortcuts();
    ASSERT_EQ(actions.size(), 6);
    EXPECT_TRUE(ShortcutManager::instance()->actionForIdentifier(QStringLiteral("largeAngleIncrease")));
    EXPECT_TRUE(ShortcutManager::instance()->shortcuts(QStringLiteral("angleIncrease")).isEmpty());
    // Outside crop mode nothing turns.
    actions[4]->trigger();
    EXPECT_DOUBLE_EQ(tool.control.value().angle, 0);

    ASSERT_TRUE(tool.control.onStart());
    const double steps[6] = {-0.1, -1, -10, 0.1, 1, 10};
    double expected = 0;
    for (int i = 0; i < 6; ++i) {
        actions[i]->trigger();
        expected += steps[i];
        EXPECT_NEAR(tool.control.value().angle, expected, 1e-9) << i;
        // Each step is a whole turn: no slide is left going (nor its fine grid).
        EXPECT_FALSE(tool.control.isTurningBySlider()) << i;
    }
    // Ten left steps of 10 from 0: held at -45.
    for (int i = 0; i < 10; ++i)
        actions[2]->trigger();
    EXPECT_NEAR(tool.control.value().angle, -45, 1e-9);
    tool.control.onCancel();
}

TEST(CropAndRotateControl, APanCentresTheOtherSelectedCropsOnTheFrame)
{
    CropTool tool;
    ASSERT_TRUE(tool.control.onStart());
    // A narrower frame on the first image (see the apply test), then moved
    // 30 scene pixels left: 120 image pixels.
    QRectF frame = tool.control.frameRect();
    tool.drag(QPointF(frame.right(), frame.center().y()), QPointF(frame.right() - 60, frame.center().y()));
    frame = tool.control.frameRect();
    tool.drag(frame.center(), frame.center() - QPointF(30, 0));
    const CropRotateValue a = tool.control.value();
    EXPECT_NEAR((a.left + a.right) / 2, 0.5 - 120.0 / 3000, 2e-3);
    tool.control.onApply();

    // The turned second image follows, to the hundredth, and keeps its turn;
    // the third, uncropped, stays so.
    const CropRotateValue b(storedCrop(*tool.items[1]), true);
    ASSERT_TRUE(b.isSet);
    EXPECT_NEAR((b.left + b.right) / 2, std::trunc((a.left + a.right) / 2 * 100) / 100, 1e-4);
    EXPECT_NEAR((b.top + b.bottom) / 2, std::trunc((a.top + a.bottom) / 2 * 100) / 100, 1e-4);
    EXPECT_DOUBLE_EQ(b.angle, 5);
    EXPECT_NEAR(b.right - b.left, 0.6, 1e-4);
    EXPECT_TRUE(storedCrop(*tool.items[2]).isEmpty());
}

namespace {

QStringList ratioNames(const QComboBox* box)
{
    QStringList names;
    for (int i = 0; i < box->count(); ++i)
        if (!box->itemData(i).toString().isEmpty())
            names << box->itemData(i).toString();
    return names;
}

// Answers the custom-ratio dialog once it is up.
void answerCustomRatio(const QString& width, const QString& height)
{
    QTimer::singleShot(0, [width, height] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog->objectName() != QLatin1String("aspectRatioDialog"))
            return;
        dialog->findChild<QLineEdit*>(QStringLiteral("ratioWidth"))->setText(width);
        dialog->findChild<QLineEdit*>(QStringLiteral("ratioHeight"))->setText(height);
        dialog->accept();
    });
}

// Types the sides into the custom-ratio dialog and answers it with a key.
void answerCustomRatioWithKey(const QString& width, const QString& height, int key, bool* shown)
{
    QTimer::singleShot(0, [=] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog->objectName() != QLatin1String("aspectRatioDialog"))
            return;
        *shown = true;
        // As the window manager would; shortcuts wait for an active window.
        QApplication::setActiveWindow(dialog);
        auto* w = dialog->findChild<QLineEdit*>(QStringLiteral("ratioWidth"));
        w->setFocus();
        QTest::keyClicks(w, width);
        auto* h = dialog->findChild<QLineEdit*>(QStringLiteral("ratioHeight"));
        h->setFocus();
        QTest::keyClicks(h, height);
        dialog->grab().save(UiGrab::keptPath(QStringLiteral("crop-custom-ratio-dialog")));
        // Given with its text: the Close key has no character to look up.
        QTest::sendKeyEvent(QTest::Click, h, Qt::Key(key), key == Qt::Key_Return ? QStringLiteral("\r") : QString(),
                            Qt::NoModifier);
        // A key that did nothing leaves the dialog to be closed here.
        if (dialog->isVisible())
            dialog->reject();
    });
}

} // namespace

TEST(CropAndRotateControl, TheCustomRatioDialogAnswersToItsKeys)
{
    {
        SharedSettings settings;
        settings.remove(QStringLiteral("FilterDialog/custom ratios"));
    }
    CropTool tool;
    QComboBox* box = tool.control.ratioPicklist();
    ASSERT_TRUE(tool.control.onStart());
    box->setCurrentIndex(box->findData(QStringLiteral("1x1")));
    const struct
    {
        int key;
        const char* width;
        const char* chosen;
    } cases[] = {{Qt::Key_Close, "5", " 5x4"}, {Qt::Key_Return, "6", " 6x4"}, {Qt::Key_Escape, "7", " 6x4"}};
    for (const auto& c : cases) {
        bool shown = false;
        answerCustomRatioWithKey(QString::fromLatin1(c.width), QStringLiteral("4"), c.key, &shown);
        box->setCurrentIndex(box->findData(QStringLiteral("Custom...")));
        ASSERT_TRUE(shown) << c.key;
        EXPECT_EQ(box->currentData().toString(), QString::fromLatin1(c.chosen)) << c.key;
    }
    tool.control.onCancel();
    SharedSettings settings;
    settings.remove(QStringLiteral("FilterDialog/custom ratios"));
}

TEST(CropAndRotateControl, RatiosRefitTheSelectionAndCustomOnesAreKept)
{
    {
        SharedSettings settings;
        settings.remove(QStringLiteral("FilterDialog/custom ratios"));
        settings.remove(QStringLiteral("FilterDialog/preferredRatio"));
    }
    CropTool tool;
    QComboBox* box = tool.control.ratioPicklist();
    EXPECT_EQ(ratioNames(box), QStringList({"Free", "Original", "1x1", "8x10", "8.5x11", "5x7", "2x3", "4x3", "16x9",
                                            "16x10", "Custom..."}));
    ASSERT_TRUE(tool.control.onStart());
    // An uncropped image starts with its own ratio.
    EXPECT_EQ(box->currentData().toString(), QStringLiteral("Original"));
    EXPECT_NEAR(boxRatio(tool.control.value()), 1.5, 1e-3);

    // 5x7 on a landscape box: 7 / 5.
    box->setCurrentIndex(box->findData(QStringLiteral("5x7")));
    EXPECT_NEAR(boxRatio(tool.control.value()), 1.4, 1e-3);
    // 16x9 for all three: the others' boxes refitted and the name kept.
    box->setCurrentIndex(box->findData(QStringLiteral("16x9")));
    tool.control.onApply();
    for (int i = 0; i < 3; ++i) {
        const CropRotateValue v(storedCrop(*tool.items[i]), true);
        EXPECT_NEAR(boxRatio(v), 16.0 / 9, 2e-3) << i;
        EXPECT_EQ(tool.items[i]->params().value(EditKey::AspectRatio).toString(), QStringLiteral("16x9")) << i;
    }
    // The second image keeps its turn.
    EXPECT_DOUBLE_EQ(CropRotateValue(storedCrop(*tool.items[1]), true).angle, 5);

    // A custom ratio: at the top of the user's names, chosen, and not twice.
    ASSERT_TRUE(tool.control.onStart());
    answerCustomRatio(QStringLiteral("3"), QStringLiteral("2"));
    box->setCurrentIndex(box->findData(QStringLiteral("Custom...")));
    EXPECT_EQ(box->currentData().toString(), QStringLiteral(" 3x2"));
    answerCustomRatio(QStringLiteral("3"), QStringLiteral("2"));
    box->setCurrentIndex(box->findData(QStringLiteral("Custom...")));
    // Given up (a side of 0): the choice before stays.
    answerCustomRatio(QStringLiteral("0"), QStringLiteral("2"));
    box->setCurrentIndex(box->findData(QStringLiteral("Custom...")));
    EXPECT_EQ(box->currentData().toString(), QStringLiteral(" 3x2"));
    EXPECT_EQ(ratioNames(box).mid(11), QStringList({" 3x2"}));
    SharedSettings settings;
    EXPECT_EQ(settings.value(QStringLiteral("FilterDialog/custom ratios")).toStringList(), QStringList({" 3x2"}));
    tool.control.onCancel();
}

TEST(CropAndRotateControl, TheChoiceOfFreeIsRememberedForUncroppedImages)
{
    {
        SharedSettings settings;
        settings.remove(QStringLiteral("FilterDialog/preferredRatio"));
    }
    {
        CropTool tool;
        ASSERT_TRUE(tool.control.onStart());
        QComboBox* box = tool.control.ratioPicklist();
        const int free = box->findData(QStringLiteral("Free"));
        box->setCurrentIndex(free);
        emit box->activated(free);
        tool.control.onCancel();
    }
    SharedSettings settings;
    EXPECT_EQ(settings.value(QStringLiteral("FilterDialog/preferredRatio")).toString(), QStringLiteral("Free"));
    CropTool tool;
    ASSERT_TRUE(tool.control.onStart());
    EXPECT_EQ(tool.control.ratioPicklist()->currentData().toString(), QStringLiteral("Free"));
    tool.control.onCancel();
    settings.remove(QStringLiteral("FilterDialog/preferredRatio"));
}

TEST(CropAndRotateControl, TheLevelToolStraightensByALineDrawnOnThePreview)
{
    CropTool tool;
    QToolButton* level = tool.control.levelToggle();
    ASSERT_NE(level, nullptr);
    EXPECT_FALSE(level->isEnabled());
    ASSERT_TRUE(tool.control.onStart());
    ASSERT_TRUE(level->isEnabled());
    // A line rising at 30 degrees (drawn left to right, y up the screen) turns the image by 30.
    const QPointF from(300, 350);
    const QPointF to = from + QPointF(200 * std::cos(qDegreesToRadians(30.0)), -200 * std::sin(qDegreesToRadians(30.0)));
    level->click();
    EXPECT_TRUE(tool.control.isLevelling());
    EXPECT_EQ(tool.control.QGraphicsItem::cursor().shape(), Qt::CrossCursor);
    QTest::mousePress(tool.view.viewport(), Qt::LeftButton, {}, tool.view.mapFromScene(from));
    dragMove(tool.view, (from + to) / 2);
    dragMove(tool.view, to);
    tool.view.grab().save(QDir::temp().filePath(QStringLiteral("crop-and-rotate-level.png")));
    QTest::mouseRelease(tool.view.viewport(), Qt::LeftButton, {}, tool.view.mapFromScene(to));
    EXPECT_NEAR(tool.control.value().angle, 30, 0.6);
    EXPECT_FALSE(tool.control.isLevelling());
    EXPECT_FALSE(level->isChecked());
    // The pointer, inside the frame, shows at once that a drag pans.
    ASSERT_TRUE(tool.control.frameRect().adjusted(15, 15, -15, -15).contains(to));
    EXPECT_EQ(tool.control.QGraphicsItem::cursor().shape(), Qt::OpenHandCursor);

    // A steep line is taken as vertical: drawn at 80 degrees, it turns the image back by 10.
    tool.control.onReset();
    ASSERT_NEAR(tool.control.value().angle, 0, 1e-9);
    level->click();
    const QPointF top = from + QPointF(200 * std::cos(qDegreesToRadians(80.0)), -200 * std::sin(qDegreesToRadians(80.0)));
    QTest::mousePress(tool.view.viewport(), Qt::LeftButton, {}, tool.view.mapFromScene(from));
    dragMove(tool.view, top);
    QTest::mouseRelease(tool.view.viewport(), Qt::LeftButton, {}, tool.view.mapFromScene(top));
    EXPECT_NEAR(tool.control.value().angle, -10, 0.6);

    // A right click leaves the armed tool and turns nothing.
    const double before = tool.control.value().angle;
    level->click();
    ASSERT_TRUE(tool.control.isLevelling());
    QTest::mouseClick(tool.view.viewport(), Qt::RightButton, {}, tool.view.mapFromScene(from));
    EXPECT_FALSE(tool.control.isLevelling());
    EXPECT_EQ(tool.control.value().angle, before);
    // Leaving crop mode disarms and disables it.
    level->click();
    tool.control.onCancel();
    EXPECT_FALSE(tool.control.isLevelling());
    EXPECT_FALSE(level->isEnabled());
}

TEST(CropAndRotateControl, AFineGridShowsWhileTurningAndACrossWhilePanning)
{
    CropTool tool;
    ASSERT_TRUE(tool.control.onStart());
    const QRectF frame = tool.control.frameRect();
    // A point on the fine grid (1/12 across) but off the thirds.
    const QPoint fine = tool.view.mapFromScene(QPointF(frame.left() + frame.width() / 12, frame.center().y() + 7));
    const QImage still = tool.view.grab().toImage();
    // Pressed outside the frame (above it: the whole image fills the view's width), the drag turns the image.
    ASSERT_GT(frame.top(), 20) << frame.top();
    const QPointF outside(frame.center().x(), frame.top() - 15);
    QTest::mousePress(tool.view.viewport(), Qt::LeftButton, {}, tool.view.mapFromScene(outside));
    dragMove(tool.view, outside + QPointF(0, 1));
    const QImage turning = tool.view.grab().toImage();
    QTest::mouseRelease(tool.view.viewport(), Qt::LeftButton, {}, tool.view.mapFromScene(outside + QPointF(0, 1)));
    EXPECT_NE(turning.pixel(fine), still.pixel(fine));
    EXPECT_EQ(tool.view.grab().toImage().pixel(fine), still.pixel(fine));
    // Pressed inside, the centre shows a cross while the image pans.
    const QPoint centre = tool.view.mapFromScene(frame.center() + QPointF(8, 0));
    const QImage before = tool.view.grab().toImage();
    QTest::mousePress(tool.view.viewport(), Qt::LeftButton, {}, tool.view.mapFromScene(frame.center()));
    const QImage panning = tool.view.grab().toImage();
    EXPECT_NE(panning.pixel(centre), before.pixel(centre));
    QTest::mouseRelease(tool.view.viewport(), Qt::LeftButton, {}, tool.view.mapFromScene(frame.center()));
}

TEST(CropAndRotateControl, CloseReturnEscapeAndADoubleClickCloseThePanelThroughItsAction)
{
    CropTool tool;
    // The window's action: opening starts crop mode, closing applies.
    QAction panel(QStringLiteral("Crop and Rotate"));
    panel.setCheckable(true);
    QObject::connect(&panel, &QAction::toggled, &tool.control, [&](bool on) {
        if (on)
            tool.control.onStart();
        else if (tool.control.isCropping())
            tool.control.onApply();
    });
    tool.control.setCollapseAction(&panel);
    tool.control.setCollapseAction(nullptr); // ignored
    const auto open = [&] {
        panel.setChecked(true);
        return tool.control.isCropping();
    };
    const QPoint centre = tool.view.mapFromScene(tool.control.frameRect().center());

    // Close applies and unchecks the action.
    ASSERT_TRUE(open());
    tool.control.findChild<QToolButton*>(QStringLiteral("applyButton"))->click();
    EXPECT_FALSE(tool.control.isCropping());
    EXPECT_FALSE(panel.isChecked());

    // So does Return on the preview; Escape cancels and closes too.
    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Escape)}) {
        ASSERT_TRUE(open());
        QTest::keyClick(tool.view.viewport(), Qt::Key(key));
        EXPECT_FALSE(tool.control.isCropping()) << key;
        EXPECT_FALSE(panel.isChecked()) << key;
    }

    // A plain left double-click on the preview applies and closes.
    ASSERT_TRUE(open());
    QTest::mouseDClick(tool.view.viewport(), Qt::LeftButton, {}, centre);
    EXPECT_FALSE(tool.control.isCropping());
    EXPECT_FALSE(panel.isChecked());
    // With a modifier it does nothing, and the release after it is ignored.
    ASSERT_TRUE(open());
    QTest::mouseDClick(tool.view.viewport(), Qt::LeftButton, Qt::ShiftModifier, centre);
    EXPECT_TRUE(tool.control.isCropping());
    EXPECT_TRUE(panel.isChecked());
    panel.setChecked(false);
}

TEST(CropAndRotateControl, HoverShowsTheZoneUnderThePointer)
{
    CropTool tool;
    ASSERT_TRUE(tool.control.onStart());
    const QRectF f = tool.control.frameRect();
    const struct
    {
        const char* where;
        QPointF at;
        Qt::CursorShape shape;
    } cases[] = {
        {"inside", f.center(), Qt::OpenHandCursor},
        {"14 px off the top-left corner", f.topLeft() + QPointF(10, 9.9), Qt::SizeFDiagCursor},
        {"on the top edge, 14 px above", QPointF(f.center().x(), f.top() - 14), Qt::SizeVerCursor},
        {"16 px above the top edge", QPointF(f.center().x(), f.top() - 16), Qt::BitmapCursor},
        {"on the right edge, 14 px inside", QPointF(f.right() - 14, f.center().y()), Qt::SizeHorCursor},
        {"bottom-right corner", f.bottomRight(), Qt::SizeFDiagCursor},
        {"bottom-left corner", f.bottomLeft(), Qt::SizeBDiagCursor},
    };
    for (const auto& c : cases) {
        const QPoint at = tool.view.mapFromScene(c.at);
        QMouseEvent move(QEvent::MouseMove, at, tool.view.viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, {});
        QApplication::sendEvent(tool.view.viewport(), &move);
        EXPECT_EQ(tool.control.QGraphicsItem::cursor().shape(), c.shape) << c.where;
    }
}

// During a turn the rotate cursor keeps facing the frame from the pointer's
// side, as a hover there would show it.
TEST(CropAndRotateControl, TheRotateCursorFollowsThePointerDuringATurn)
{
    CropTool tool;
    ASSERT_TRUE(tool.control.onStart());
    const QRectF f = tool.control.frameRect();
    const auto hoverCursor = [&tool](const QPointF& scene) {
        const QPoint at = tool.view.mapFromScene(scene);
        QMouseEvent move(QEvent::MouseMove, at, tool.view.viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, {});
        QApplication::sendEvent(tool.view.viewport(), &move);
        return tool.control.QGraphicsItem::cursor().pixmap().toImage();
    };
    const QPointF above(f.center().x(), f.top() - 30), right(f.right() + 20, f.center().y());
    const QImage atRight = hoverCursor(right);
    const QImage atTop = hoverCursor(above);
    ASSERT_NE(atRight, atTop);
    QTest::mousePress(tool.view.viewport(), Qt::LeftButton, {}, tool.view.mapFromScene(above));
    dragMove(tool.view, right);
    EXPECT_EQ(tool.control.QGraphicsItem::cursor().pixmap().toImage(), atRight);
    QTest::mouseRelease(tool.view.viewport(), Qt::LeftButton, {}, tool.view.mapFromScene(right));
    tool.control.onCancel();
}

TEST(CropAndRotateControl, ACustomRatioIsForgottenFromThePicklistsMenu)
{
    {
        SharedSettings settings;
        settings.setValue(QStringLiteral("FilterDialog/custom ratios"), QStringList({" 3x2", " 7x5"}));
    }
    CropTool tool;
    QComboBox* box = tool.control.ratioPicklist();
    ASSERT_TRUE(tool.control.onStart());
    // Only a custom ratio can be deleted.
    box->setCurrentIndex(box->findData(QStringLiteral("16x9")));
    tool.control.deleteRatio();
    EXPECT_EQ(ratioNames(box).mid(11), QStringList({" 3x2", " 7x5"}));
    const int custom = box->findData(QStringLiteral(" 3x2"));
    box->setCurrentIndex(custom);
    emit box->activated(custom);
    // The menu offers it for the custom ratio shown.
    QTimer::singleShot(0, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->actions().size(), 1);
        EXPECT_TRUE(menu->actions().first()->isEnabled());
        menu->actions().first()->trigger();
        menu->close();
    });
    emit box->customContextMenuRequested(QPoint(5, 5));
    EXPECT_EQ(ratioNames(box).mid(11), QStringList({" 7x5"}));
    EXPECT_EQ(box->currentData().toString(), QStringLiteral("Free"));
    SharedSettings settings;
    EXPECT_EQ(settings.value(QStringLiteral("FilterDialog/custom ratios")).toStringList(), QStringList({" 7x5"}));
    // Every selected image leaves the deleted ratio for Free.
    tool.control.onApply();
    for (const auto& item : tool.items) {
        const int layer = item->params().findLayerWithKey(fourCharCode("CrAr"));
        ASSERT_GE(layer, 0) << item->fileName().toStdString();
        EXPECT_EQ(item->params().value(fourCharCode("CrAr"), layer).toString(), QStringLiteral("Free"))
            << item->fileName().toStdString();
    }
    SharedSettings().remove(QStringLiteral("FilterDialog/preferredRatio"));
    settings.remove(QStringLiteral("FilterDialog/custom ratios"));
}

TEST(CropAndRotateControl, ADoubleClickOnAngleTurnsTheImageBackUpright)
{
    CropTool tool;
    auto* label = tool.control.findChild<QLabel*>(QStringLiteral("angleLabel"));
    ASSERT_NE(label, nullptr);
    // Outside crop mode it does nothing.
    QTest::mouseDClick(label, Qt::LeftButton);
    ASSERT_TRUE(tool.control.onStart());
    tool.control.findChild<SliderControl*>(QStringLiteral("rotation"))->SetValueWithKey(0, 12.0);
    emit tool.control.findChild<SliderControl*>(QStringLiteral("rotation"))->ValueChanged(0, 12.0);
    ASSERT_NEAR(tool.control.value().angle, 12, 1e-6);
    QTest::mouseDClick(label, Qt::RightButton);
    EXPECT_NEAR(tool.control.value().angle, 12, 1e-6);
    QTest::mouseDClick(label, Qt::LeftButton);
    EXPECT_NEAR(tool.control.value().angle, 0, 1e-6);
    EXPECT_NEAR(tool.control.findChild<SliderControl*>(QStringLiteral("rotation"))->currentValue(), 0, 1e-6);
    tool.control.onCancel();
}

TEST(CropAndRotateControl, ATurnHeldAtTheLimitTurnsBackAtOnce)
{
    CropTool tool;
    ASSERT_TRUE(tool.control.onStart());
    const QPointF c = tool.control.frameRect().center();
    // Outside the frame, right of it, round the frame's centre.
    const double r = 390;
    const auto at = [&](double degrees) {
        const double a = qDegreesToRadians(degrees);
        return c + QPointF(r * std::cos(a), r * std::sin(a));
    };
    QTest::mousePress(tool.view.viewport(), Qt::LeftButton, {}, tool.view.mapFromScene(at(0)));
    for (int degrees = 5; degrees <= 60; degrees += 5)
        dragMove(tool.view, at(degrees));
    EXPECT_DOUBLE_EQ(std::fabs(tool.control.value().angle), 45);
    // Ten degrees back from where the pointer went past the limit.
    dragMove(tool.view, at(55));
    dragMove(tool.view, at(50));
    EXPECT_NEAR(std::fabs(tool.control.value().angle), 35, 0.1);
    QTest::mouseRelease(tool.view.viewport(), Qt::LeftButton, {}, tool.view.mapFromScene(at(50)));
    tool.control.onCancel();
}

TEST(CropAndRotateControl, ALockedCornerDragCrossingTheOtherDiagonalTurnsTheFrameAndBack)
{
    CropTool tool;
    ASSERT_TRUE(tool.control.onStart());
    const QRectF frame = tool.control.frameRect();
    ASSERT_GT(frame.width(), frame.height());
    const QPointF c = frame.center();
    // Shift keeps the frame's 3:2 for this drag; the top-left corner is held.
    QTest::mousePress(tool.view.viewport(), Qt::LeftButton, Qt::ShiftModifier, tool.view.mapFromScene(frame.topLeft()));
    // Short of the portrait frame's diagonal (1.5 up for 1 across): no flip.
    dragMove(tool.view, c + QPointF(-200, -250), Qt::ShiftModifier);
    QRectF now = tool.control.frameRect();
    EXPECT_GT(now.width(), now.height());
    // Past it: portrait, 2:3.
    dragMove(tool.view, c + QPointF(-100, -250), Qt::ShiftModifier);
    now = tool.control.frameRect();
    EXPECT_LT(now.width(), now.height());
    EXPECT_NEAR(now.width() / now.height(), 2.0 / 3, 0.02);
    // Back below the landscape frame's diagonal: landscape again.
    dragMove(tool.view, c + QPointF(-300, -60), Qt::ShiftModifier);
    now = tool.control.frameRect();
    EXPECT_GT(now.width(), now.height());
    EXPECT_NEAR(now.width() / now.height(), 1.5, 0.02);
    QTest::mouseRelease(tool.view.viewport(), Qt::LeftButton, Qt::ShiftModifier,
                        tool.view.mapFromScene(c + QPointF(-300, -60)));
    tool.control.onCancel();
}

TEST(CropAndRotateControl, NothingIsDrawnOverAnImageThatCannotBeShown)
{
    CropTool tool;
    ASSERT_TRUE(tool.control.onStart());
    tool.makeCurrent(1);
    QCoreApplication::processEvents();
    const QImage shown = tool.view.grab().toImage();
    tool.control.QGraphicsItem::setVisible(false);
    const QImage bare = tool.view.grab().toImage();
    tool.control.QGraphicsItem::setVisible(true);
    EXPECT_NE(shown, bare);
    // An unusable file: no frame, no shade, no picture.
    tool.items[1]->setMediaFileValidity(3);
    tool.control.QGraphicsItem::update();
    QCoreApplication::processEvents();
    EXPECT_EQ(tool.view.grab().toImage(), bare);
    tool.items[1]->setMediaFileValidity(0);
    tool.control.onCancel();
}

TEST(CropAndRotateControl, GoingToAnotherImageAppliesTheOneLeftAndCropModeGoesOn)
{
    // An uncropped image given no ratio stays as it was.
    SharedSettings().remove(QStringLiteral("FilterDialog/preferredRatio"));
    CropTool tool;
    const int steps = tool.undoer.undoCount();
    ASSERT_TRUE(tool.control.onStart());
    const QRectF frame = tool.control.frameRect();
    tool.drag(QPointF(frame.right(), frame.center().y()), QPointF(frame.right() - 60, frame.center().y()));
    ASSERT_NEAR(tool.control.value().right, 2520.0 / 3000, 1e-4);
    tool.makeCurrent(1);
    // The image left is written with a step of its own; the next one is
    // framed with its own stored crop.
    EXPECT_TRUE(tool.control.isCropping());
    EXPECT_NEAR(CropRotateValue(storedCrop(*tool.items[0]), true).right, 2520.0 / 3000, 1e-4);
    EXPECT_EQ(tool.undoer.undoCount(), steps + 1);
    EXPECT_DOUBLE_EQ(tool.control.value().angle, 5);
    auto* slider = tool.control.findChild<SliderControl*>(QStringLiteral("rotation"));
    slider->setValueQuietly(8);
    // Going on without a change adds no step.
    tool.makeCurrent(2);
    EXPECT_EQ(tool.undoer.undoCount(), steps + 2);
    EXPECT_FALSE(tool.control.value().isModified());
    tool.makeCurrent(0);
    EXPECT_EQ(tool.undoer.undoCount(), steps + 2);
    EXPECT_NEAR(tool.control.value().right, 2520.0 / 3000, 1e-4);
    // Escape gives back only what was framed since the last image was left.
    slider->setValueQuietly(-4);
    QTest::keyClick(tool.view.viewport(), Qt::Key_Escape);
    EXPECT_FALSE(tool.control.isCropping());
    const CropRotateValue a(storedCrop(*tool.items[0]), true);
    EXPECT_NEAR(a.right, 2520.0 / 3000, 1e-4);
    EXPECT_DOUBLE_EQ(a.angle, 0);
    EXPECT_NEAR(CropRotateValue(storedCrop(*tool.items[1]), true).angle, 8, 1e-9);
    EXPECT_EQ(tool.undoer.undoCount(), steps + 2);
}

// The preview may show the next image (and go on with crop mode) before the
// selection tells the tool: the images are applied once, with one step, and
// the one now shown stays in crop mode.
TEST(CropAndRotateControl, ThePreviewGoingOnBeforeTheSelectionAppliesTheImageLeftOnce)
{
    SharedSettings settings;
    settings.setValue(QStringLiteral("FilterDialog/preferredRatio"), QStringLiteral("Free"));
    CropTool tool;
    const int steps = tool.undoer.undoCount();
    ASSERT_TRUE(tool.control.onStart());
    const QRectF frame = tool.control.frameRect();
    tool.drag(QPointF(frame.right(), frame.center().y()), QPointF(frame.right() - 60, frame.center().y()));
    QSignalSpy modes(&tool.control, &CropAndRotateControl::displayModeRequested);
    QItemSelectionModel* selection = tool.model.selectionModel();
    const QModelIndex before = selection->currentIndex();
    {
        const QSignalBlocker quiet(selection);
        selection->setCurrentIndex(tool.model.index(2, 0), QItemSelectionModel::NoUpdate);
    }
    ASSERT_TRUE(tool.control.restart());
    emit selection->currentChanged(tool.model.index(2, 0), before);
    EXPECT_TRUE(tool.control.isCropping());
    EXPECT_EQ(tool.undoer.undoCount(), steps + 1);
    ASSERT_FALSE(modes.isEmpty());
    EXPECT_EQ(modes.last().at(1).toInt(), CropAndRotateControl::kCropModeDisplay);
    tool.control.onCancel();
    settings.remove(QStringLiteral("FilterDialog/preferredRatio"));
}

// Routed through the window, the tool writes nothing into the items itself:
// each changed crop goes out with its text, a crop reset with the identifier
// alone, and the undo step is asked for once, not recorded here.
TEST(CropAndRotateControl, RoutedTheToolAsksForEveryWriteAndStoresNothingItself)
{
    CropTool tool;
    tool.control.setRoutedWrites(true);
    QSignalSpy changed(&tool.control, &CropAndRotateControl::cropAndRotateChanged);
    QSignalSpy aspects(&tool.control, &CropAndRotateControl::cropAndRotateAspectChanged);
    QSignalSpy defaults(&tool.control, &CropAndRotateControl::cropAndRotateSetToDefault);
    QSignalSpy transforms(&tool.control, &CropAndRotateControl::transformChanged);
    QSignalSpy undo(&tool.control, &CropAndRotateControl::AddUndoStep);
    const int steps = tool.undoer.undoCount();

    ASSERT_TRUE(tool.control.onStart());
    const QRectF frame = tool.control.frameRect();
    tool.drag(QPointF(frame.right(), frame.center().y()), QPointF(frame.right() - 60, frame.center().y()));
    tool.view.setFocus();
    QTest::keyClick(tool.view.viewport(), Qt::Key_Return);
    ASSERT_FALSE(tool.control.isCropping());
    // Only the current image's box changed: 2 x 60 / 0.25 pixels off its width.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toUuid(), tool.items[0]->id());
    EXPECT_NEAR(CropRotateValue(changed.at(0).at(1).toString(), true).right, 2520.0 / 3000, 1e-4);
    EXPECT_EQ(changed.at(0).at(2).toInt(), 0);
    EXPECT_EQ(defaults.count(), 0);
    EXPECT_EQ(transforms.count(), 1);
    EXPECT_EQ(undo.count(), 1);
    EXPECT_TRUE(storedCrop(*tool.items[0]).isEmpty());
    EXPECT_EQ(tool.undoer.undoCount(), steps);

    // Outside crop mode Reset asks for the cropped image's crop to go.
    tool.control.onReset();
    ASSERT_EQ(defaults.count(), 1);
    EXPECT_EQ(defaults.at(0).at(0).toUuid(), tool.items[1]->id());
    EXPECT_EQ(storedCrop(*tool.items[1]), tool.turned);
    EXPECT_EQ(undo.count(), 2);
    EXPECT_EQ(tool.undoer.undoCount(), steps);
    // A ratio asked for (the user's remembered one) is not stored here either.
    EXPECT_LT(tool.items[0]->params().findLayerWithKey(fourCharCode("CrAr")), 0);
    SharedSettings().remove(QStringLiteral("FilterDialog/preferredRatio"));
}
