// The pins of the spot-fix tool over a real item model with the
// catalog-wide undo: the stored show-regions policy read defensively, the
// active layer after insertions and removals, what each policy shows, a
// real drag and a burst of nudges each making one "Moved" step, and
// "Delete All" as one undoable reset.
#include "SpotPinManager.h"

#include "BrushResponseCurve.h"
#include "BrushStroke.h"
#include "DoubleSliderControl.h"
#include "EditParameterKeys.h"
#include "EditParameterTable.h"
#include "ImageMediaItem.h"
#include "MediaFile.h"
#include "SceneViewInput.h"
#include "SharedSettings.h"
#include "SimpleMediaItemsModel.h"
#include "SpotFinder.h"
#include "SpotFixControl.h"
#include "SpotFixModel.h"
#include "SpotRegionConnector.h"
#include "SpotRegionGraphicsObject.h"
#include "SpotRegionPathManager.h"
#include "UiGrab.h"
#include "Undoer.h"

#include <QComboBox>
#include <QSlider>
#include <QGraphicsScene>
#include <QToolButton>
#include <QGraphicsView>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QCursor>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The sides make a 3-4-5 triangle with a diagonal of 800, so a stroke width of 0.03 is 24 pixels.
// Expected sizes further down rest on this.
const QSize kImage(640, 480);

// Both points are fractions of the image, not pixels. The stroke is finished before it goes into
// the spot, and its feathering of 20 and pressure of 100 are what the widget test later reads back
// as feather and opacity.
SpotFixInfo spotAt(const QPointF& at, const QPointF& source)
{
    BrushStroke stroke(QPolygonF({at}));
    stroke.setWidth(0.03);
    stroke.setFeathering(20);
    stroke.setPressure(100);
    SpotFixInfo spot;
    spot.setStroke(stroke, source, kImage);
    return spot;
}

// The tests write under this key directly, so it has to match the one the manager reads. The value
// outlives a fixture, and a policy set in one test is found by the next.
const QString kPolicy = QStringLiteral("SpotPinManager/showRegionsPolicy");

// One image holding spots, its spot-fix control over the view's image at
// (80, 60), 640 x 480 on the scene unless said otherwise.
struct Pins
{
    // Member order matters: destruction runs from the bottom up, so the control goes before the
    // finder and the model whose addresses it was given.
    SimpleMediaItemsModel model;
    Undoer undoer;
    std::shared_ptr<ImageMediaItem> item;
    SpotFinder finder;
    std::unique_ptr<SpotFixControl> control;
    QGraphicsScene scene;
    QGraphicsView view;

    explicit Pins(int spots, QSizeF shown = QSizeF(640, 480))
    {
        registerEditParameters();
        item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, kImage);
        item->setMediaFile(MediaFile(FilePathString(QStringLiteral("/pins/"), QStringLiteral("a.jpg"))));
        item->setFilled(true);
        SpotFixInfoList list;
        // Targets lie at x = 0.15, 0.30, 0.45 and so on at mid height, each with its source
        // straight above at y = 0.2. Five spots reach x = 0.75; seven would already pass the right
        // edge at 1.05.
        for (int i = 0; i < spots; ++i)
            list.append(spotAt(QPointF(0.15 + 0.15 * i, 0.5), QPointF(0.15 + 0.15 * i, 0.2)));
        MediaParams edit;
        edit.setValue(EditKey::SpotHeal, QVariant::fromValue(list));
        item->params() = edit;
        model.appendMediaItem(item);
        undoer.registerUndoable(model.undoable());
        // This connection turns model changes into undo steps; without it the counts the tests
        // compare would not move.
        QObject::connect(&model, &MediaItemsModel::undoableChanged, &undoer, &Undoer::commit);
        // Tests read the undo count after construction and compare against that, so this starting
        // state does not enter their sums.
        model.setItemsRenderParams({item}, QStringLiteral("Start"), true);
        model.selectionModel()->setCurrentIndex(model.index(0, 0), QItemSelectionModel::ClearAndSelect);
        control = std::make_unique<SpotFixControl>(&model, &finder);
        scene.addItem(control.get());
        // At the default size the image spans (80, 60) to (720, 540), centred in the 800 x 600
        // view, and one scene unit is one image pixel.
        control->setImageRect(QRectF(QPointF(80, 60), shown));
        // The pointer away from the view: the outlines under Auto follow it.
        QCursor::setPos(3000, 3000);
        showScene(view, scene, QSize(800, 600));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
        QCoreApplication::processEvents();
    }
    // A scene deletes the items it still holds, and it is destroyed before the control's
    // unique_ptr. Taking the control out first prevents a double delete.
    ~Pins() { scene.removeItem(control.get()); }

    SpotPinManager& pins() { return *control->pinManager(); }
    // Reads the item's own parameters rather than the spot model, so a check shows that an edit
    // has reached the image. The row must exist, as at() does not accept one out of range.
    SpotFixInfo stored(int row) const
    {
        return item->params().value(EditKey::SpotHeal).value<SpotFixInfoList>().at(row);
    }
    // Maps a fraction of the image to the scene: (0.3, 0.5) gives (80 + 192, 60 + 240) = (272,
    // 300). The 640 x 480 is fixed here, so it holds only for fixtures shown at the default size.
    QPointF inScene(const QPointF& normalised) const
    {
        return QPointF(80, 60) + QPointF(normalised.x() * 640, normalised.y() * 480);
    }
};

} // namespace

TEST(SpotPinManager, TheStoredPolicyIsReadDefensivelyAndRotates)
{
    for (int stored : {7, -1}) {
        // Stored before the fixture is built, so that the new manager finds it. One value is too
        // large and one negative; both must fall back to Auto.
        SharedSettings().setValue(kPolicy, stored);
        Pins p(0);
        EXPECT_EQ(p.pins().showRegionsPolicy(), SpotPinManager::Auto) << stored;
    }
    {
        // The inner scope destroys this fixture before the next is built, so the policy the second
        // one reports has come through the settings.
        Pins p(0);
        p.pins().setShowRegionsPolicy(SpotPinManager::Never);
        // Never is the last policy, so rotating from it wraps round to Auto.
        p.pins().rotateShowRegionsPolicy();
        EXPECT_EQ(p.pins().showRegionsPolicy(), SpotPinManager::Auto);
        p.pins().setShowRegionsPolicy(SpotPinManager::Active);
    }
    Pins again(0);
    EXPECT_EQ(again.pins().showRegionsPolicy(), SpotPinManager::Active);
    again.pins().setShowRegionsPolicy(SpotPinManager::Auto);
}

TEST(SpotPinManager, TheLastLayerBecomesActiveAndRemovalsKeepItsPlace)
{
    Pins p(5);
    ASSERT_EQ(p.pins().pinCount(), 5);
    QCoreApplication::processEvents();
    EXPECT_EQ(p.pins().activeLayer(), 4);

    // Created once the first activation is over, so that only changes caused by the removals are
    // counted.
    QSignalSpy changed(&p.pins(), &SpotPinManager::activeLayerChanged);
    SpotFixModel* spots = p.control->spotModel();
    // Rows 0 and 1 go while layer 4 is active: layer 2 now, no signal.
    spots->removeSpotFix(spots->spotFixes().at(0).id());
    // The list is read again because the old row 1 is now row 0. Each removal below the active
    // layer lowers its index by one: 4, 3, 2.
    spots->removeSpotFix(spots->spotFixes().at(0).id());
    EXPECT_EQ(p.pins().activeLayer(), 2);
    // The same spot stays active and only its number changes. Code that keeps the index cannot
    // count on this signal to learn of the shift.
    EXPECT_EQ(changed.count(), 0);
    // The remaining regions are renumbered along with the rows.
    EXPECT_EQ(p.pins().targetAt(0)->layerIndex(), 0);
    EXPECT_EQ(p.item->params().value(EditKey::SpotHeal).value<SpotFixInfoList>().size(), 3);

    // An insertion leaves no layer active until the next pass.
    p.control->armSource(QPointF(0.9, 0.1));
    // Only the stroke is passed on, so the source has to be armed beforehand. The new spot joins
    // three others and becomes layer 3.
    p.control->finishStroke(spotAt(QPointF(0.9, 0.9), QPointF(0.9, 0.1)).stroke());
    EXPECT_EQ(p.pins().activeLayer(), -1);
    QCoreApplication::processEvents();
    EXPECT_EQ(p.pins().activeLayer(), 3);
}

TEST(SpotPinManager, EachPolicyShowsItsRegions)
{
    Pins p(3);
    QCoreApplication::processEvents();
    SpotPinManager& pins = p.pins();
    // The middle spot is made active so that row 0 can stand for an inactive one.
    pins.setActiveLayer(1);
    const auto shown = [&](int row) {
        return QList<bool>({pins.targetAt(row)->isVisible(), pins.sourceAt(row)->isVisible(),
                            pins.connectorAt(row)->isVisible()});
    };
    pins.setShowRegionsPolicy(SpotPinManager::Active);
    EXPECT_EQ(shown(0), QList<bool>({false, false, false}));
    EXPECT_EQ(shown(1), QList<bool>({true, true, true}));
    pins.setShowRegionsPolicy(SpotPinManager::Always);
    // Always shows an inactive spot's target only; its source and connector stay hidden.
    EXPECT_EQ(shown(0), QList<bool>({true, false, false}));
    EXPECT_EQ(shown(1), QList<bool>({true, true, true}));
    pins.setShowRegionsPolicy(SpotPinManager::Never);
    EXPECT_EQ(shown(1), QList<bool>({false, false, false}));
    pins.setShowRegionsPolicy(SpotPinManager::Auto);
    EXPECT_EQ(shown(1), QList<bool>({false, false, false}));
    // Under Auto this flag decides, and the active spot then shows all three parts as under
    // Always.
    pins.setAutoShow(true);
    EXPECT_EQ(shown(1), QList<bool>({true, true, true}));
    // The regions take the outline once it is built, around their own origin.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pins.targetAt(1)->path().boundingRect().width() > 12; }, 5000));
    EXPECT_NEAR(pins.targetAt(1)->path().boundingRect().center().x(), 0, 1);
    QTest::qWait(50);
    p.view.grab().save(UiGrab::keptPath(QStringLiteral("geometry-spot-pins")));
}

TEST(SpotPinManager, ADragMovesTheTargetAloneInOneUndoStep)
{
    Pins p(2);
    QCoreApplication::processEvents();
    SpotPinManager& pins = p.pins();
    pins.setShowRegionsPolicy(SpotPinManager::Always);
    ASSERT_EQ(pins.activeLayer(), 1);
    const SpotFixInfo before = p.stored(1);
    const int steps = p.undoer.undoCount();
    // Counts finished outlines: none may arrive while the drag lasts, and one must follow the
    // release.
    QSignalSpy outlines(pins.paths(), &SpotRegionPathManager::pathReady);

    // The active target at (0.3, 0.5), dragged 64 pixels right.
    const QPointF from = p.inScene(QPointF(0.3, 0.5)) + QPointF(2, 0);
    // The press lands 2 pixels right of the centre and eight moves of 8 pixels follow. The spot
    // must keep that grab offset: 64 / 640 adds 0.1, giving 0.4, whereas jumping to the pointer
    // would give about 0.403.
    QTest::mousePress(p.view.viewport(), Qt::LeftButton, {}, p.view.mapFromScene(from));
    for (int i = 1; i <= 8; ++i)
        dragMove(p.view, from + QPointF(8 * i, 0));
    EXPECT_EQ(p.undoer.undoCount(), steps);
    EXPECT_EQ(outlines.count(), 0);
    QTest::mouseRelease(p.view.viewport(), Qt::LeftButton, {}, p.view.mapFromScene(from + QPointF(64, 0)));
    EXPECT_EQ(p.undoer.undoCount(), steps + 1);
    const SpotFixInfo after = p.stored(1);
    EXPECT_NEAR(after.stroke().points().first().x(), 0.4, 1e-6);
    // Moving the target must leave its source where it was.
    EXPECT_EQ(after.sources(), before.sources());
    ASSERT_TRUE(QTest::qWaitFor([&] { return outlines.count() == 1; }, 5000));

    ASSERT_TRUE(p.undoer.undo());
    EXPECT_NEAR(p.stored(1).stroke().points().first().x(), 0.3, 1e-6);
}

TEST(SpotPinManager, NudgesScaleWithThePreviewAndMakeOneStepASecondAfterTheLast)
{
    // The image shown at twice its size.
    Pins p(1, QSizeF(1280, 960));
    QCoreApplication::processEvents();
    SpotPinManager& pins = p.pins();
    ASSERT_EQ(pins.activeLayer(), 0);
    const int steps = p.undoer.undoCount();
    const double x0 = p.stored(0).stroke().points().first().x();
    // At double size a plain nudge is 0.0005 of the image and Shift makes it ten times as much,
    // 0.005. At normal size the plain step is 0.001, as the key test below expects.
    pins.nudgeActiveLayer(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_NEAR(p.stored(0).stroke().points().first().x(), x0 + 0.005, 1e-9);
    QTest::qWait(300);
    pins.nudgeActiveLayer(Qt::Key_Left, Qt::NoModifier);
    QTest::qWait(300);
    pins.nudgeActiveLayer(Qt::Key_Down, Qt::NoModifier);
    // Right with Shift, then left without: 0.005 - 0.0005 = 0.0045.
    EXPECT_NEAR(p.stored(0).stroke().points().first().x(), x0 + 0.0045, 1e-9);
    // The vertical step is the same fraction as the horizontal one, although the image is wider
    // than it is high.
    EXPECT_NEAR(p.stored(0).stroke().points().first().y(), 0.5005, 1e-9);
    QTest::qWait(700);
    // About 1300 ms have passed since the first nudge but only 700 since the last. Still no step,
    // so each nudge must restart the wait.
    EXPECT_EQ(p.undoer.undoCount(), steps);
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.undoer.undoCount() == steps + 1; }, 1500));
}

TEST(SpotPinManager, DeleteAllIsOneUndoableReset)
{
    Pins p(3);
    const int steps = p.undoer.undoCount();
    emit p.pins().resetRequested();
    EXPECT_TRUE(p.item->params().value(EditKey::SpotHeal).value<SpotFixInfoList>().isEmpty());
    EXPECT_EQ(p.pins().pinCount(), 0);
    EXPECT_EQ(p.undoer.undoCount(), steps + 1);
    ASSERT_TRUE(p.undoer.undo());
    EXPECT_EQ(p.item->params().value(EditKey::SpotHeal).value<SpotFixInfoList>().size(), 3);
}

TEST(SpotPinManager, KeysOnThePreviewNudgeAndDeleteTheActiveSpot)
{
    Pins p(2);
    QCoreApplication::processEvents();
    ASSERT_EQ(p.pins().activeLayer(), 1);
    // The control is both a widget and a graphics item, so the call is qualified. Keys sent to the
    // view go to the scene's focus item.
    p.control->QGraphicsItem::setFocus();
    const double x0 = p.stored(1).stroke().points().first().x();
    QTest::keyClick(p.view.viewport(), Qt::Key_Right);
    EXPECT_NEAR(p.stored(1).stroke().points().first().x(), x0 + 0.001, 1e-9);
    // Read while the nudge is still waiting for its step, which is why Delete raises the count by
    // two.
    const int steps = p.undoer.undoCount();
    QTest::keyClick(p.view.viewport(), Qt::Key_Delete);
    // The pending nudge is its own step, the removal another.
    ASSERT_EQ(p.item->params().value(EditKey::SpotHeal).value<SpotFixInfoList>().size(), 1);
    EXPECT_EQ(p.undoer.undoCount(), steps + 2);
    EXPECT_EQ(p.pins().pinCount(), 1);
}

TEST(SpotPinManager, ThePanelPicksASourceWithoutAltAndFollowsThePolicy)
{
    Pins p(1);
    QCoreApplication::processEvents();
    // The button arms the next click as the source pick; no Alt needed.
    p.control->pickSourceToggle()->click();
    const QPointF at = p.inScene(QPointF(0.75, 0.25));
    // The click falls on whole scene coordinates, (560, 180), so the armed source can be compared
    // without rounding.
    QTest::mouseClick(p.view.viewport(), Qt::LeftButton, {}, p.view.mapFromScene(at));
    ASSERT_TRUE(p.control->isSourceArmed());
    EXPECT_EQ(p.control->armedSource(), QPointF(0.75, 0.25));
    // The button serves one pick and then releases itself.
    EXPECT_FALSE(p.control->pickSourceToggle()->isChecked());

    // The panel's picklist and the pins' policy follow each other.
    QComboBox* box = p.control->outlinePolicyPicklist();
    p.pins().setShowRegionsPolicy(SpotPinManager::Never);
    EXPECT_EQ(box->currentData().toInt(), 3);
    box->setCurrentIndex(1);
    // Changing the index from code does not emit activated, which Qt keeps for the user's choice,
    // so the test emits it itself.
    emit box->activated(1);
    EXPECT_EQ(p.pins().showRegionsPolicy(), SpotPinManager::Always);
    p.pins().setShowRegionsPolicy(SpotPinManager::Auto);
    p.control->resize(300, p.control->sizeHint().height());
    p.control->grab().save(UiGrab::keptPath(QStringLiteral("geometry-spot-panel")));
}

TEST(SpotPinManager, TheActiveSpotsWidgetsShowItAndEditItWithOneUndoStepPerGesture)
{
    Pins p(2);
    QCoreApplication::processEvents();
    p.control->QWidget::show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p.control.get()));
    auto* group = p.control->findChild<QWidget*>(QStringLiteral("activeSpotGroup"));
    // Widgets are found by object name; a renamed one gives null and stops the test at the
    // assertion below.
    auto slider = [&](const char* name) { return p.control->findChild<DoubleSliderControl*>(QLatin1String(name)); };
    auto* mode = p.control->findChild<QComboBox*>(QStringLiteral("spotFixBlendModePicklist"));
    ASSERT_TRUE(group && mode && slider("spotSizeSlider") && slider("spotFeatherSlider") && slider("spotOpacitySlider"));

    // No active spot: the widgets are off and show the defaults.
    p.pins().setActiveLayer(-1);
    EXPECT_FALSE(group->isEnabled());
    EXPECT_EQ(slider("spotSizeSlider")->currentValue(), 20);
    EXPECT_EQ(slider("spotFeatherSlider")->currentValue(), 0);
    EXPECT_EQ(slider("spotOpacitySlider")->currentValue(), 100);
    EXPECT_EQ(mode->currentData().toInt(), int(SpotFixInfo::Heal));

    // The first spot (feather 20, opacity 100, 3 % of the 800 px diagonal).
    p.pins().setActiveLayer(0);
    EXPECT_TRUE(group->isEnabled());
    EXPECT_EQ(slider("spotFeatherSlider")->currentValue(), BrushResponseCurve::sliderFromFeather(20));
    EXPECT_EQ(slider("spotOpacitySlider")->currentValue(), 100);
    EXPECT_NEAR(slider("spotSizeSlider")->currentValue(), BrushResponseCurve::sliderFromSize(0.03 * 800, QSizeF(800, 600)),
                0.01);
    // The slider is in scene units: a new scene area shows the same spot anew.
    const QRectF area = p.scene.sceneRect();
    p.scene.setSceneRect(QRectF(0, 0, 1600, 1200));
    // The spot is still 24 pixels wide; only the area it is measured against has doubled, so the
    // slider must move without any edit.
    EXPECT_NEAR(slider("spotSizeSlider")->currentValue(),
                BrushResponseCurve::sliderFromSize(0.03 * 800, QSizeF(1600, 1200)), 0.01);
    // Put back so that the steps below run at the usual scale.
    p.scene.setSceneRect(area);

    p.control->resize(300, p.control->sizeHint().height());
    p.control->grab().save(UiGrab::keptPath(QStringLiteral("geometry-spot-panel-active-on")));
    // A drag of the feather slider through several values is one undo step.
    const int steps = p.undoer.undoCount();
    QSlider* handle = slider("spotFeatherSlider")->findChild<QSlider*>();
    ASSERT_NE(handle, nullptr);
    const QPoint from(handle->width() / 4, handle->height() / 2);
    QTest::mousePress(handle, Qt::LeftButton, {}, from);
    for (int dx = 10; dx <= 50; dx += 10) {
        // Built by hand so that the left button counts as held, which makes the move a drag. The
        // changed button is none, as for any mouse move.
        QMouseEvent move(QEvent::MouseMove, from + QPoint(dx, 0), handle->mapToGlobal(from + QPoint(dx, 0)),
                         Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(handle, &move);
    }
    QTest::mouseRelease(handle, Qt::LeftButton, {}, from + QPoint(50, 0));
    EXPECT_EQ(p.undoer.undoCount(), steps + 1);
    const int feather = p.stored(0).stroke().feathering();
    // Slider and stroke use different feather scales, so the value is converted before comparing.
    // The next two checks make sure that the drag changed something and that the other spot was
    // left alone.
    EXPECT_EQ(feather, BrushResponseCurve::featherFromSlider(slider("spotFeatherSlider")->currentValue()));
    EXPECT_NE(feather, 20);
    EXPECT_EQ(p.stored(1).stroke().feathering(), 20);

    // The blend mode, chosen by the user, is one step too.
    mode->setCurrentIndex(mode->findData(int(SpotFixInfo::Clone)));
    emit mode->activated(mode->currentIndex());
    EXPECT_EQ(p.stored(0).blend(), int(SpotFixInfo::Clone));
    EXPECT_EQ(p.stored(1).blend(), int(SpotFixInfo::Heal));
    EXPECT_EQ(p.undoer.undoCount(), steps + 2);

    // Delete takes the active spot; Reset all of them in one step, and an
    // empty list resets to nothing.
    p.control->findChild<QToolButton*>(QStringLiteral("deleteSpotButton"))->click();
    ASSERT_EQ(p.item->params().value(EditKey::SpotHeal).value<SpotFixInfoList>().size(), 1);
    EXPECT_EQ(p.undoer.undoCount(), steps + 3);
    QToolButton* reset = p.control->findChild<QToolButton*>(QStringLiteral("resetSpotsButton"));
    reset->click();
    EXPECT_TRUE(p.item->params().value(EditKey::SpotHeal).value<SpotFixInfoList>().isEmpty());
    EXPECT_EQ(p.undoer.undoCount(), steps + 4);
    reset->click();
    EXPECT_EQ(p.undoer.undoCount(), steps + 4);
    EXPECT_FALSE(group->isEnabled());
    p.control->resize(300, p.control->sizeHint().height());
    p.control->grab().save(UiGrab::keptPath(QStringLiteral("geometry-spot-panel-active")));
}

TEST(SpotPinManager, CloseTurnsThePanelActionOff)
{
    Pins p(0);
    QAction panel(QStringLiteral("Spot Heal"));
    panel.setCheckable(true);
    panel.setChecked(true);
    QSignalSpy toggled(&panel, &QAction::toggled);
    p.control->setPanelAction(&panel);
    p.control->findChild<QToolButton*>(QStringLiteral("closeSpotPanelButton"))->click();
    EXPECT_FALSE(panel.isChecked());
    // One click on the close button must switch the action once, not twice through separate paths.
    EXPECT_EQ(toggled.count(), 1);
    // Closed already: nothing more.
    p.control->close();
    EXPECT_EQ(toggled.count(), 1);
}
