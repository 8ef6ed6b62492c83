// The spot tool watches the preview it draws on: a stroke ends when the
// view loses focus, Alt and Ctrl held anywhere in the window show the
// source mark and the opacity, and the outlines follow the pointer in and
// out of the view, kept while a popup menu is open over it. Dragging a brush
// slider shows the brush at the view's centre; over a spot region the brush
// gives way; a stroke records its points a spacing apart and draws its band.
#include "BrushResponseCurve.h"
#include "BrushStroke.h"
#include "DoubleSliderControl.h"
#include "EditParameterKeys.h"
#include "EditParameterTable.h"
#include "ImageMediaItem.h"
#include "MainScene.h"
#include "SceneViewInput.h"
#include "SimpleMediaItemsModel.h"
#include "SpotFixControl.h"
#include "SpotFixInfoList.h"
#include "SpotPinManager.h"
#include "SpotRegionGraphicsObject.h"

#include <QCursor>
#include <QDir>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A 640x480 image shown at (80, 60) of an 800x600 view, beside a text field
// that can take the focus, in one window.
class SpotFixOnPreview : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerEditParameters();
        auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(640, 480));
        item->setFilled(true);
        model.appendMediaItem(item);
        model.selectionModel()->setCurrentIndex(model.index(0, 0), QItemSelectionModel::ClearAndSelect);
        control = std::make_unique<SpotFixControl>(&model);
        view = new QGraphicsView(&window);
        field = new QLineEdit(&window);
        auto* layout = new QHBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        layout->addWidget(field);
        scene.addItem(control.get());
        control->setImageRect(QRectF(80, 60, 640, 480));
        showScene(*view, scene, QSize(800, 600));
        window.move(0, 0);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QApplication::setActiveWindow(&window);
        view->setFocus();
    }
    void TearDown() override
    {
        scene.removeItem(control.get());
        pointer(false);
    }

    DoubleSliderControl* slider(const char* name) const
    {
        return control->findChild<DoubleSliderControl*>(QLatin1String(name));
    }
    QPoint at(const QPointF& scenePoint) const { return view->mapFromScene(scenePoint); }
    void send(QObject* to, QEvent::Type type)
    {
        QEvent event(type);
        QApplication::sendEvent(to, &event);
    }
    // The real pointer, inside the view or well outside the window.
    void pointer(bool inside) const
    {
        QCursor::setPos(inside ? view->viewport()->mapToGlobal(at(QPointF(400, 300))) : QPoint(3000, 3000));
    }

    // One spot at the picture's centre, its region shown and drawn.
    void showOneSpot() const
    {
        BrushStroke stroke(QPolygonF({QPointF(0.5, 0.5)}));
        stroke.setWidth(0.1);
        stroke.setFeathering(0);
        stroke.setPressure(100);
        SpotFixInfo spot;
        spot.setStroke(stroke, QPointF(0.2, 0.2), QSize(640, 480));
        control->SetValueWithKey(EditKey::SpotHeal, QVariant::fromValue(SpotFixInfoList({spot})));
        SpotPinManager* pins = control->pinManager();
        pins->setShowRegionsPolicy(SpotPinManager::Always);
        ASSERT_TRUE(QTest::qWaitFor([&] { return pins->targetAt(0) && !pins->targetAt(0)->path().isEmpty(); }));
    }

    SimpleMediaItemsModel model;
    MainScene scene{QStringLiteral("spot-watch")};
    std::unique_ptr<SpotFixControl> control;
    QWidget window;
    QGraphicsView* view = nullptr;
    QLineEdit* field = nullptr;
};

} // namespace

TEST_F(SpotFixOnPreview, AStrokeEndsWithoutASpotWhenThePreviewLosesFocusOrTheEditChanges)
{
    // Armed source, stroke begun, then the focus goes to the text field.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::AltModifier, at(QPointF(240, 180)));
    ASSERT_TRUE(control->isSourceArmed());
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at(QPointF(400, 300)));
    ASSERT_TRUE(control->isDrawing());
    dragMove(*view, QPointF(440, 300));
    field->setFocus();
    QCoreApplication::processEvents();
    EXPECT_FALSE(control->isDrawing());
    EXPECT_FALSE(control->isSourceArmed());
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at(QPointF(440, 300)));
    EXPECT_TRUE(control->spots().isEmpty());
    EXPECT_EQ(control->pendingSearches(), 0);

    // A new spot list arriving mid-stroke drops the stroke too.
    view->setFocus();
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at(QPointF(400, 300)));
    ASSERT_TRUE(control->isDrawing());
    control->SetValueWithKey(EditKey::SpotHeal, QVariant::fromValue(SpotFixInfoList()));
    EXPECT_FALSE(control->isDrawing());
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at(QPointF(400, 300)));
    EXPECT_EQ(control->pendingSearches(), 0);

    // An undisturbed stroke still becomes a spot (waiting for its source).
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at(QPointF(400, 300)));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at(QPointF(400, 300)));
    EXPECT_FALSE(control->isDrawing());
}

TEST_F(SpotFixOnPreview, AltAndCtrlHeldInTheWindowShowTheSourceMarkAndTheOpacity)
{
    const auto key = [](QWidget* to, QEvent::Type type, int which, bool repeat) {
        QKeyEvent event(type, which, Qt::NoModifier, QString(), repeat);
        QApplication::sendEvent(to, &event);
    };
    // At the preview, and at the window when the focus is elsewhere.
    for (QWidget* to : {static_cast<QWidget*>(view), &window}) {
        key(to, QEvent::KeyPress, Qt::Key_Alt, false);
        EXPECT_TRUE(control->isSourceMarkShown());
        // A repeating key is still held.
        key(to, QEvent::KeyRelease, Qt::Key_Alt, true);
        EXPECT_TRUE(control->isSourceMarkShown());
        key(to, QEvent::KeyRelease, Qt::Key_Alt, false);
        EXPECT_FALSE(control->isSourceMarkShown());
        key(to, QEvent::KeyPress, Qt::Key_Control, false);
        EXPECT_TRUE(control->isPressureShown());
        key(to, QEvent::KeyRelease, Qt::Key_Control, false);
        EXPECT_FALSE(control->isPressureShown());
    }
    // The pointer over the image after Alt went down keeps the mark.
    QTest::keyPress(view, Qt::Key_Alt);
    QTest::mouseMove(view->viewport(), at(QPointF(300, 300)));
    QCoreApplication::processEvents();
    EXPECT_TRUE(control->isSourceMarkShown());
    key(view, QEvent::KeyPress, Qt::Key_Control, false);
    view->setBackgroundBrush(QColor(60, 60, 60));
    view->grab().save(QDir::temp().filePath(QStringLiteral("spot-fix-alt-ctrl.png")));
    // Released in another window: the release never comes, the switch clears.
    key(&window, QEvent::KeyPress, Qt::Key_Control, false);
    send(&window, QEvent::WindowDeactivate);
    EXPECT_FALSE(control->isSourceMarkShown());
    EXPECT_FALSE(control->isPressureShown());
}

TEST_F(SpotFixOnPreview, APopupMenuOverThePreviewKeepsTheOutlinesUntilItCloses)
{
    SpotPinManager* pins = control->pinManager();
    pointer(true);
    send(view, QEvent::Enter);
    ASSERT_TRUE(pins->autoShow());

    struct Case
    {
        bool insideWhenClosed;
    } cases[] = {{false}, {true}};
    for (const Case& c : cases) {
        pointer(true);
        send(view, QEvent::Enter);
        QMenu menu;
        menu.addAction(QStringLiteral("Zoom to Fit"));
        menu.popup(view->viewport()->mapToGlobal(at(QPointF(400, 300))));
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == &menu; }));
        // The popup takes the pointer: the view is left, the outlines stay.
        send(view, QEvent::Leave);
        EXPECT_TRUE(pins->autoShow());
        pointer(c.insideWhenClosed);
        menu.hide();
        EXPECT_EQ(pins->autoShow(), c.insideWhenClosed) << c.insideWhenClosed;
    }

    // Without a menu, leaving hides them and entering shows them.
    send(view, QEvent::Leave);
    EXPECT_FALSE(pins->autoShow());
    send(view, QEvent::Enter);
    EXPECT_TRUE(pins->autoShow());
}

TEST_F(SpotFixOnPreview, ActivationShowsTheBrushAndOutlinesWhereThePointerIs)
{
    SpotPinManager* pins = control->pinManager();
    for (const bool inside : {true, false, true}) {
        pointer(inside);
        send(&window, QEvent::WindowActivate);
        EXPECT_EQ(pins->autoShow(), inside) << inside;
        EXPECT_EQ(control->isBrushCursorShown(), inside) << inside;
    }
    EXPECT_EQ(control->QGraphicsItem::cursor().shape(), Qt::BlankCursor);
    // Closed and opened again, the tool asks where the pointer is.
    control->QGraphicsItem::setVisible(false);
    EXPECT_FALSE(control->isBrushCursorShown());
    control->QGraphicsItem::setVisible(true);
    EXPECT_TRUE(control->isBrushCursorShown());
}

// Off the image onto the backdrop of the view, only the brush goes: the
// outlines follow the view's Enter and Leave.
TEST_F(SpotFixOnPreview, TheOutlinesFollowTheViewAndTheBrushTheImage)
{
    SpotPinManager* pins = control->pinManager();
    pointer(true);
    send(view, QEvent::Enter);
    QTest::mouseMove(view->viewport(), at(QPointF(400, 300)));
    EXPECT_TRUE(pins->autoShow());
    EXPECT_TRUE(control->isBrushCursorShown());
    QTest::mouseMove(view->viewport(), at(QPointF(40, 30)));
    EXPECT_TRUE(pins->autoShow());
    EXPECT_FALSE(control->isBrushCursorShown());
    send(view, QEvent::Leave);
    EXPECT_FALSE(pins->autoShow());
}

TEST_F(SpotFixOnPreview, ADraggedBrushSliderShowsTheBrushAtTheViewsCentre)
{
    // The pointer well away from the preview, as the tool finds it.
    pointer(false);
    control->updateCursorVisibility();
    view->setBackgroundBrush(QColor(60, 60, 60));
    control->QWidget::show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(control.get()));
    ASSERT_FALSE(control->isBrushCursorShown());
    const QImage idle = view->grab().toImage();
    // Only the opacity slider also shows the opacity disc.
    const struct
    {
        const char* slider;
        bool pressure;
    } cases[] = {{"brushSizeSlider", false}, {"brushFeatherSlider", false}, {"brushOpacitySlider", true}};
    for (const auto& c : cases) {
        QSlider* handle = slider(c.slider)->findChild<QSlider*>();
        ASSERT_NE(handle, nullptr) << c.slider;
        const QPoint middle = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, middle);
        EXPECT_TRUE(control->isBrushCursorShown()) << c.slider;
        EXPECT_EQ(control->isPressureShown(), c.pressure) << c.slider;
        // The view's centre (400, 300) is (320, 240) of the image.
        EXPECT_EQ(control->brushCursorPos(), QPointF(320, 240)) << c.slider;
        QMouseEvent drag(QEvent::MouseMove, middle + QPoint(30, 0), handle->mapToGlobal(middle + QPoint(30, 0)),
                         Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(handle, &drag);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, middle + QPoint(30, 0));
        EXPECT_FALSE(control->isBrushCursorShown()) << c.slider;
        EXPECT_FALSE(control->isPressureShown()) << c.slider;
    }
    // While held, the ring is drawn round the centre of the view.
    QSlider* size = slider("brushSizeSlider")->findChild<QSlider*>();
    QTest::mousePress(size, Qt::LeftButton, {}, size->rect().center());
    const QImage held = view->grab().toImage();
    view->grab().save(QDir::temp().filePath(QStringLiteral("spot-fix-slider-brush.png")));
    const double radius = control->strokeSize() * 800 / 2;
    ASSERT_GT(radius, 3);
    int changed = 0;
    for (int dx = -1; dx <= 1; ++dx) {
        const QPoint ring = at(QPointF(400 + radius + dx, 300));
        changed += idle.pixel(ring) != held.pixel(ring);
    }
    EXPECT_GT(changed, 0);
    QTest::mouseRelease(size, Qt::LeftButton, {}, size->rect().center());
    EXPECT_EQ(view->grab().toImage(), idle);
}

TEST_F(SpotFixOnPreview, OverASpotRegionTheBrushGivesWay)
{
    showOneSpot();
    ASSERT_FALSE(HasFatalFailure());
    pointer(true);
    // The pointer over the image, off the spot, then onto it and off again.
    const QPointF off(250, 450), on(400, 300);
    for (const auto& step : {std::make_pair(off, true), std::make_pair(on, false), std::make_pair(off, true)}) {
        QTest::mouseMove(view->viewport(), at(step.first));
        QCoreApplication::processEvents();
        EXPECT_EQ(control->isBrushCursorShown(), step.second) << step.first.x();
    }
}

// Values pushed by the window (a preset hovered) may take the spot under
// the pointer away: the brush shows again at once.
TEST_F(SpotFixOnPreview, PushedValuesLeaveNoSpotHovered)
{
    showOneSpot();
    ASSERT_FALSE(HasFatalFailure());
    pointer(true);
    QTest::mouseMove(view->viewport(), at(QPointF(250, 450)));
    QTest::mouseMove(view->viewport(), at(QPointF(400, 300)));
    QCoreApplication::processEvents();
    ASSERT_FALSE(control->isBrushCursorShown());
    control->clearHoverSpot();
    EXPECT_TRUE(control->isBrushCursorShown());
}

TEST_F(SpotFixOnPreview, AStrokeRecordsItsPointsASpacingApartAndDrawsItsBand)
{
    // A brush just under 100 units across on the 640 x 480 image (diagonal
    // 800): the spacings below hold from 96 to 100.
    slider("brushSizeSlider")->setValueQuietly(BrushResponseCurve::sliderFromSize(99.9, QSizeF(800, 600)));
    ASSERT_GT(control->strokeSize() * 800, 96);
    ASSERT_LE(control->strokeSize() * 800, 100);
    slider("brushFeatherSlider")->setValueQuietly(0.0);
    const auto x = [](double sceneX) { return (sceneX - 80) / 640; };
    // Opaque strokes record a point every 5 % of the diameter, clear ones every 25 %.
    const struct
    {
        double opacity;
        double spacing;
    } cases[] = {{100, 5}, {0, 25}};
    for (const auto& c : cases) {
        slider("brushOpacitySlider")->setValueQuietly(BrushResponseCurve::sliderFromOpacity(c.opacity));
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at(QPointF(400, 300)));
        ASSERT_TRUE(control->isDrawing());
        EXPECT_EQ(control->strokePointSpacing(), c.spacing) << c.opacity;
        // A move of exactly the spacing adds the previous position only; a
        // longer one the points along it, its last one twice.
        dragMove(*view, QPointF(400 + c.spacing, 300));
        dragMove(*view, QPointF(400 + 3.4 * c.spacing, 300));
        QVector<double> xs;
        for (const QPointF& p : control->strokeInProgress())
            xs << p.x();
        const QVector<double> expected{x(400), x(400), x(400 + 2 * c.spacing), x(400 + 3 * c.spacing),
                                       x(400 + 3 * c.spacing)};
        ASSERT_EQ(xs.size(), expected.size()) << c.opacity;
        for (int i = 0; i < xs.size(); ++i)
            EXPECT_NEAR(xs[i], expected[i], 1e-9) << c.opacity << " point " << i;
        // The band covers the stroke so far, its radius and no more.
        const QPainterPath band = control->strokeOutlinePath();
        const QPointF end(320 + 3.4 * c.spacing, 240);
        EXPECT_TRUE(band.contains(QPointF(320, 240) + QPointF(0, 45)));
        EXPECT_TRUE(band.contains(end));
        EXPECT_FALSE(band.contains(QPointF(320, 240) + QPointF(0, 56)));
        if (c.opacity == 100)
            view->grab().save(QDir::temp().filePath(QStringLiteral("spot-fix-band.png")));
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at(QPointF(400 + 3.4 * c.spacing, 300)));
        EXPECT_TRUE(control->strokeOutlinePath().isEmpty());
    }
}

TEST_F(SpotFixOnPreview, ANewImageSizeDropsTheBandAndRebuildsThePins)
{
    SpotFixInfoList spots;
    for (const QPointF& p : {QPointF(0.3, 0.3), QPointF(0.7, 0.6)}) {
        BrushStroke stroke(QPolygonF({p}));
        stroke.setWidth(0.05);
        SpotFixInfo spot;
        spot.setStroke(stroke, QPointF(0.5, 0.2), QSize(640, 480));
        spots.append(spot);
    }
    control->SetValueWithKey(EditKey::SpotHeal, QVariant::fromValue(spots));
    SpotPinManager* pins = control->pinManager();
    ASSERT_EQ(pins->pinCount(), 2);
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at(QPointF(400, 300)));
    dragMove(*view, QPointF(460, 300));
    ASSERT_FALSE(control->strokeOutlinePath().isEmpty());
    emit scene.originalSizeChanged();
    EXPECT_TRUE(control->strokeOutlinePath().isEmpty());
    EXPECT_EQ(pins->pinCount(), 2);
    EXPECT_NE(pins->targetAt(1), nullptr);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at(QPointF(460, 300)));
}

TEST_F(SpotFixOnPreview, TheMiddleButtonIsLeftToThePreviewAndClosingDisarmsThePick)
{
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::AltModifier, at(QPointF(240, 180)));
    ASSERT_TRUE(control->isSourceArmed());
    // A middle press neither strokes nor disarms: the view pans with it.
    QTest::mousePress(view->viewport(), Qt::MiddleButton, {}, at(QPointF(400, 300)));
    EXPECT_FALSE(control->isDrawing());
    EXPECT_TRUE(control->isSourceArmed());
    QTest::mouseRelease(view->viewport(), Qt::MiddleButton, {}, at(QPointF(400, 300)));
    EXPECT_EQ(scene.mouseGrabberItem(), nullptr);
    // Closed and opened again, the tool has no source armed.
    control->QGraphicsItem::setVisible(false);
    control->QGraphicsItem::setVisible(true);
    EXPECT_FALSE(control->isSourceArmed());
}

TEST_F(SpotFixOnPreview, APickedSourceShowsAMarchingMarkerUntilItsStrokeIsMade)
{
    pointer(true);
    send(view, QEvent::Enter);
    // Alt let go before the button: the release picks nothing, and no stroke is drawn.
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::AltModifier, at(QPointF(240, 180)));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, at(QPointF(240, 180)));
    EXPECT_EQ(control->sourceMarker(), nullptr);
    EXPECT_EQ(control->armedSource(), QPointF(-1, -1));
    EXPECT_TRUE(control->spots().isEmpty());
    // Alt-click at (240, 180) of the scene, (160, 120) of the image.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::AltModifier, at(QPointF(240, 180)));
    SpotRegionGraphicsObject* marker = control->sourceMarker();
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->pos(), QPointF(160, 120));
    EXPECT_FALSE(marker->isTarget());
    EXPECT_TRUE(marker->isVisible());
    EXPECT_TRUE(marker->isMarching());
    EXPECT_TRUE(marker->isMarchForward());
    EXPECT_TRUE(marker->flags() & QGraphicsItem::ItemIgnoresTransformations);
    // A second Alt-click moves it.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::AltModifier, at(QPointF(560, 420)));
    ASSERT_NE(control->sourceMarker(), nullptr);
    EXPECT_EQ(control->sourceMarker()->pos(), QPointF(480, 360));
    EXPECT_EQ(control->armedSource(), QPointF(0.75, 0.75));
    // Hidden with the outlines while the pointer is away from the view.
    send(view, QEvent::Leave);
    EXPECT_FALSE(control->sourceMarker()->isVisible());
    send(view, QEvent::Enter);
    EXPECT_TRUE(control->sourceMarker()->isVisible());
    view->setBackgroundBrush(QColor(60, 60, 60));
    view->grab().save(QDir::temp().filePath(QStringLiteral("spot-fix-source-marker.png")));
    // The stroke takes the source, and the marker goes.
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at(QPointF(400, 300)));
    dragMove(*view, QPointF(420, 300));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at(QPointF(420, 300)));
    ASSERT_EQ(control->spots().size(), 1);
    EXPECT_EQ(control->sourceMarker(), nullptr);
    // A right click (off the new spot's regions) takes an armed marker away too.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::AltModifier, at(QPointF(240, 180)));
    ASSERT_NE(control->sourceMarker(), nullptr);
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, at(QPointF(200, 450)));
    EXPECT_EQ(control->sourceMarker(), nullptr);
    EXPECT_FALSE(control->isSourceArmed());
}
