/*
 * Runs the search for a heal spot's source on a real JPEG, and drives the spot tool above it both
 * by direct calls and by mouse and wheel events. A stroke becomes a spot at once when a source is
 * armed; otherwise it waits as a pending search until the finder's signal brings the result back
 * through the event loop. The finished list is written to the current item's edit, from where the
 * model's signal makes an undo step. Because results arrive late, the checks spin the event loop
 * before they state that something did not happen. The finder works on the photo's cache, so the
 * photo has to outlive it.
 */
#include "SpotFinder.h"

#include "BrushStroke.h"
#include "EditParameterKeys.h"
#include "EditParameterTable.h"
#include "MediaCache.h"
#include "MediaCacheActiveItems.h"
#include "MediaCacheInterface.h"
#include "MainScene.h"
#include "MediaFile.h"
#include "SimpleMediaItemsModel.h"
#include "SceneViewInput.h"
#include "SharedSettings.h"
#include "SliderControl.h"
#include "SpotFixControl.h"
#include "Undoer.h"

#include <QApplication>
#include <QDir>
#include <QGraphicsSceneWheelEvent>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QItemSelectionModel>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A JPEG made by ImageMagick (a noisy texture, so that sources differ), a
// media cache of its own, and the image as an item.
struct Photo
{
    QTemporaryDir folder;
    std::unique_ptr<MediaCache> cache;
    std::shared_ptr<ImageMediaItem> item;

    // Returns false with a text in error when convert cannot be started, crashes or exits with an
    // error. The cache and the item are made after that check, so after a failure both are still
    // null.
    bool make(QString& error)
    {
        registerEditParameters();
        const QString path = folder.filePath(QStringLiteral("spots.jpg"));
        // Blocks until convert has ended, so the file is complete before anything reads it. The
        // fixed seed gives the same texture on each run with the same ImageMagick.
        const int made = QProcess::execute(QStringLiteral("convert"),
                                           {QStringLiteral("-seed"), QStringLiteral("7"), QStringLiteral("-size"),
                                            QStringLiteral("640x480"), QStringLiteral("plasma:fractal"),
                                            QStringLiteral("-quality"), QStringLiteral("90"), path});
        if (made != 0) {
            error = QStringLiteral("ImageMagick's convert could not write the JPEG");
            return false;
        }
        MediaCache::Options options;
        options.workerCount = 2;
        options.renderThreads = 2;
        cache = std::make_unique<MediaCache>(options);
        // The size given here has to match the -size passed to convert above.
        item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(640, 480));
        item->setFolder(folder.path());
        item->setFileName(QStringLiteral("spots.jpg"));
        item->setFilled(true);
        return true;
    }
    // The cache is shut down before any member goes. Members are then destroyed in reverse order,
    // so the folder with the JPEG is removed last. After a failed make() there is no cache to shut
    // down.
    ~Photo()
    {
        if (cache)
            cache->shutdown();
    }
};

// Makes a spot from a stroke of a single point, given as fractions of the image's width and
// height, without a source. Two calls with the same point are expected to give two different
// spots; the stray result further down relies on that.
SpotFixInfo spotAt(const QPointF& normalised)
{
    BrushStroke stroke(QPolygonF({normalised}));
    stroke.setWidth(0.03);
    stroke.setFeathering(30);
    stroke.setPressure(100);
    SpotFixInfo spot;
    spot.setBrushStroke(stroke);
    return spot;
}

} // namespace

TEST(SpotFinder, FindsASourceInARealImageAndJoinsOnShutdown)
{
    Photo photo;
    QString error;
    ASSERT_TRUE(photo.make(error)) << error.toStdString();
    // On the heap, because deleting it while it is busy is the last step here. The photo still
    // exists then, and its cache shuts down after the finder is gone.
    auto* finder = new SpotFinder(&photo.cache->activeItems());
    QSignalSpy found(finder, &SpotFinder::sourceFound);
    const SpotFixInfo spot = spotAt(QPointF(0.4, 0.5));
    ASSERT_TRUE(finder->findSource(spot, photo.item, MediaParams()));
    // One search at a time.
    EXPECT_FALSE(finder->findSource(spotAt(QPointF(0.6, 0.5)), photo.item, MediaParams()));
    EXPECT_TRUE(finder->isBusy());
    QTRY_COMPARE_WITH_TIMEOUT(found.count(), 1, 10000);
    EXPECT_FALSE(finder->isBusy());
    // The signal carries the spot first and the image's id second. The spot keeps the id it was
    // requested with, which is how a receiver matches a result to its stroke.
    const SpotFixInfo result = found.at(0).at(0).value<SpotFixInfo>();
    EXPECT_EQ(result.id(), spot.id());
    EXPECT_TRUE(result.hasSource());
    EXPECT_EQ(found.at(0).at(1).toUuid(), photo.item->id());

    // Suspended mid-search: nothing is reported and nothing is accepted.
    ASSERT_TRUE(finder->findSource(spotAt(QPointF(0.2, 0.2)), photo.item, MediaParams()));
    finder->suspend();
    // Suspending need not end the running search at once. Waiting here also spins the event loop,
    // so a result sent by mistake could arrive before the count is compared.
    QTRY_VERIFY_WITH_TIMEOUT(!finder->isBusy(), 10000);
    EXPECT_EQ(found.count(), 1);
    EXPECT_FALSE(finder->findSource(spotAt(QPointF(0.2, 0.2)), photo.item, MediaParams()));
    finder->resume();

    // Deleted while a search runs (the process's shutdown): it joins first.
    ASSERT_TRUE(finder->findSource(spotAt(QPointF(0.7, 0.3)), photo.item, MediaParams()));
    delete finder;
}

// A file that cannot be read is no reason to refuse the search: it is accepted, and the answer
// comes by the same signal with a spot that has no source. A caller that waits for the signal is
// therefore not left waiting.
TEST(SpotFinder, AnUnreadableImageGivesNoSource)
{
    Photo photo;
    QString error;
    ASSERT_TRUE(photo.make(error)) << error.toStdString();
    SpotFinder finder(&photo.cache->activeItems());
    QSignalSpy found(&finder, &SpotFinder::sourceFound);
    auto missing = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(640, 480));
    missing->setFolder(photo.folder.path());
    missing->setFileName(QStringLiteral("gone.jpg"));
    ASSERT_TRUE(finder.findSource(spotAt(QPointF(0.5, 0.5)), missing, MediaParams()));
    QTRY_COMPARE_WITH_TIMEOUT(found.count(), 1, 10000);
    EXPECT_FALSE(found.at(0).at(0).value<SpotFixInfo>().hasSource());
}

TEST(SpotFixControl, StrokesBecomeSpotsWithOneUndoStepEach)
{
    Photo photo;
    QString error;
    ASSERT_TRUE(photo.make(error)) << error.toStdString();
    SimpleMediaItemsModel model;
    auto other = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(640, 480));
    // No b.jpg is ever written. The one search started on this item is dropped when the tool
    // closes, so no step depends on its pixels.
    other->setMediaFile(MediaFile(FilePathString(photo.folder.path() + QLatin1Char('/'), QStringLiteral("b.jpg"))));
    other->setFilled(true);
    model.appendMediaItem(photo.item);
    model.appendMediaItem(other);
    Undoer undoer;
    undoer.registerUndoable(model.undoable());
    // Without this connection changes to the model would not be committed, and the step counts
    // below would stay where they are.
    QObject::connect(&model, &MediaItemsModel::undoableChanged, &undoer, &Undoer::commit);
    model.setItemsRenderParams({photo.item, other}, QStringLiteral("Start"), true);
    model.selectionModel()->setCurrentIndex(model.index(0, 0), QItemSelectionModel::ClearAndSelect);
    SpotFinder finder(&photo.cache->activeItems());
    SpotFixControl control(&model, &finder);
    // Read after the setup, so that steps made by the "Start" values are not counted. The numbers
    // below are relative to it.
    const int steps = undoer.undoCount();

    control.resize(300, control.sizeHint().height());
    control.grab().save(QDir::temp().filePath(QStringLiteral("spot-fix-panel.png")));

    // A picked source: a spot at once.
    control.armSource(QPointF(0.1, 0.1));
    // With an armed source no search is needed, so the spot is there when the call returns and no
    // event loop has to run. The stroke also uses the source up.
    control.finishStroke(spotAt(QPointF(0.5, 0.5)).stroke());
    ASSERT_EQ(control.spots().size(), 1);
    EXPECT_TRUE(control.spots().first().hasSource());
    EXPECT_FALSE(control.isSourceArmed());
    EXPECT_EQ(undoer.undoCount(), steps + 1);
    EXPECT_EQ(photo.item->params().value(EditKey::SpotHeal).value<SpotFixInfoList>().size(), 1);

    // A right click disarms the pick completely: the next stroke searches.
    control.armSource(QPointF(0.9, 0.9));
    control.disarmSource();
    // (-1, -1) stands for no source. It lies outside the 0 to 1 range of the image, so it cannot
    // be mistaken for a picked point.
    EXPECT_EQ(control.armedSource(), QPointF(-1, -1));
    control.finishStroke(spotAt(QPointF(0.3, 0.6)).stroke());
    EXPECT_EQ(control.pendingSearches(), 1);
    // A stray result for another spot or image changes nothing.
    emit finder.sourceFound(spotAt(QPointF(0.3, 0.6)), photo.item->id());
    EXPECT_EQ(control.spots().size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(control.spots().size(), 2, 10000);
    EXPECT_TRUE(control.spots().last().hasSource());
    // The waiting stroke and its result make one step together, not one each.
    EXPECT_EQ(undoer.undoCount(), steps + 2);

    // Several changes in one gesture: one step.
    control.beginGesture();
    control.removeSpot(control.spots().first().id());
    // The first removal moves the second spot to the front, so first() names a different spot here
    // and the list ends up empty.
    control.removeSpot(control.spots().first().id());
    control.endGesture(QStringLiteral("Spot Heal;;Removed"));
    EXPECT_TRUE(control.spots().isEmpty());
    EXPECT_EQ(undoer.undoCount(), steps + 3);

    // A search still running when the image changes is dropped.
    control.finishStroke(spotAt(QPointF(0.5, 0.4)).stroke());
    EXPECT_EQ(control.pendingSearches(), 1);
    model.selectionModel()->setCurrentIndex(model.index(1, 0), QItemSelectionModel::ClearAndSelect);
    // The control forgets the search at once, while the finder may still be working on it. Both
    // items are checked after it has finished, because a late result could land on the old image
    // or on the new one.
    EXPECT_EQ(control.pendingSearches(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!finder.isBusy(), 10000);
    EXPECT_TRUE(other->params().value(EditKey::SpotHeal).value<SpotFixInfoList>().isEmpty());
    EXPECT_TRUE(photo.item->params().value(EditKey::SpotHeal).value<SpotFixInfoList>().isEmpty());

    // So is one still running when the tool closes: no spot comes after.
    control.setToolActive(true);
    control.finishStroke(spotAt(QPointF(0.5, 0.4)).stroke());
    EXPECT_EQ(control.pendingSearches(), 1);
    control.setToolActive(false);
    EXPECT_EQ(control.pendingSearches(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!finder.isBusy(), 10000);
    // One more turn of the event loop, so that a result still queued when the finder became idle
    // is delivered before the list is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(control.spots().isEmpty());
    EXPECT_TRUE(other->params().value(EditKey::SpotHeal).value<SpotFixInfoList>().isEmpty());

    // The edit's defaults end with an undo step without a text of its own.
    QSignalSpy undo(&control, &SpotFixControl::AddUndoStep);
    control.ResetToDefaults();
    ASSERT_EQ(undo.count(), 1);
    EXPECT_TRUE(undo.at(0).at(0).toString().isEmpty());
}

TEST(SpotFixControl, StrokesArePaintedOnThePreviewWithRealEvents)
{
    Photo photo;
    QString error;
    ASSERT_TRUE(photo.make(error)) << error.toStdString();
    SimpleMediaItemsModel model;
    model.appendMediaItem(photo.item);
    model.selectionModel()->setCurrentIndex(model.index(0, 0), QItemSelectionModel::ClearAndSelect);
    SpotFinder finder(&photo.cache->activeItems());
    SpotFixControl control(&model, &finder);
    MainScene scene(QStringLiteral("spot-fix"));
    scene.setSceneRect(0, 0, 800, 600);
    QGraphicsView view;
    view.setBackgroundBrush(QColor(50, 50, 50));
    scene.addPixmap(QPixmap(photo.folder.filePath(QStringLiteral("spots.jpg"))))->setPos(80, 60);
    scene.addItem(&control);
    // The image's place in the scene: a scene point (x, y) is ((x - 80) / 640, (y - 60) / 480) of
    // the image. The centre (400, 300) gives (0.5, 0.5).
    control.setImageRect(QRectF(80, 60, 640, 480));
    showScene(view, scene, QSize(800, 600));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    auto press = [&](const QPointF& at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mousePress(view.viewport(), button, modifiers, view.mapFromScene(at));
    };
    auto release = [&](const QPointF& at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mouseRelease(view.viewport(), button, modifiers, view.mapFromScene(at));
    };
    auto moveTo = [&](const QPointF& at) { dragMove(view, at); };

    // Alt-click at (0.25, 0.25) of the image arms the source.
    press(QPointF(80 + 160, 60 + 120), Qt::LeftButton, Qt::AltModifier);
    release(QPointF(80 + 160, 60 + 120), Qt::LeftButton, Qt::AltModifier);
    ASSERT_TRUE(control.isSourceArmed());
    EXPECT_EQ(control.armedSource(), QPointF(0.25, 0.25));
    // A stroke from the image's centre to the right.
    press(QPointF(400, 300), Qt::LeftButton);
    EXPECT_TRUE(control.isDrawing());
    for (int x = 405; x <= 440; x += 5)
        moveTo(QPointF(x, 300));
    release(QPointF(440, 300), Qt::LeftButton);
    ASSERT_EQ(control.spots().size(), 1);
    const SpotFixInfo& spot = control.spots().first();
    EXPECT_GT(spot.stroke().points().size(), 1);
    EXPECT_EQ(spot.stroke().points().first(), QPointF(0.5, 0.5));
    EXPECT_NEAR(spot.stroke().width(), control.strokeSize(), 1e-6);
    QPointF offset;
    ASSERT_TRUE(spot.sourceOffsetInPixels(QSize(640, 480), &offset));
    EXPECT_FALSE(control.isSourceArmed());

    // Armed again, then a right click: the next stroke's source is searched for.
    press(QPointF(200, 500), Qt::LeftButton, Qt::AltModifier);
    release(QPointF(200, 500), Qt::LeftButton, Qt::AltModifier);
    ASSERT_TRUE(control.isSourceArmed());
    press(QPointF(600, 200), Qt::RightButton);
    release(QPointF(600, 200), Qt::RightButton);
    EXPECT_FALSE(control.isSourceArmed());
    // Press and release at one place, without a move between them, still make a stroke. With
    // nothing armed it waits for a search.
    press(QPointF(300, 400), Qt::LeftButton);
    release(QPointF(300, 400), Qt::LeftButton);
    EXPECT_EQ(control.pendingSearches(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(control.spots().size(), 2, 10000);

    // Over the image the brush stands in for the pointer: a ring of its size.
    const QImage before = view.grab().toImage();
    const QPointF at(560, 420);
    QTest::mouseMove(view.viewport(), view.mapFromScene(at));
    QCoreApplication::processEvents();
    // The control is a widget and a graphics item at once, and both have a cursor. The qualifier
    // picks the one the scene uses.
    EXPECT_EQ(control.QGraphicsItem::cursor().shape(), Qt::BlankCursor);
    const QImage after = view.grab().toImage();
    // The stroke size is a fraction of the image's diagonal, which is 800 for 640 x 480. Half of
    // that product is the ring's radius in scene units.
    const double radius = control.strokeSize() * 800 / 2;
    // Keeps the two probes apart: at a third of a radius above 3, the inner pixel is more than two
    // units from the ring.
    ASSERT_GT(radius, 3);
    int changed = 0;
    // Three neighbouring pixels are compared, as rounding can put the thin ring one pixel to
    // either side.
    for (int dx = -1; dx <= 1; ++dx) {
        const QPoint ring = view.mapFromScene(at + QPointF(radius + dx, 0));
        changed += before.pixel(ring) != after.pixel(ring);
    }
    EXPECT_GT(changed, 0);
    // Well inside the ring the image shows unchanged.
    const QPoint inside = view.mapFromScene(at + QPointF(radius / 3, 0));
    EXPECT_EQ(before.pixel(inside), after.pixel(inside));
    view.grab().save(QDir::temp().filePath(QStringLiteral("spot-fix.png")));
    // The control is a local declared before the scene, so the scene is destroyed first. It would
    // delete an item still in it, and this one is not on the heap.
    scene.removeItem(&control);
}

TEST(SpotFixControl, TheWheelAndTheBracketStepsSizeTheBrush)
{
    // Whole notches scroll by lines, fine devices by a third of the delta,
    // and an inverted event the other way.
    const struct
    {
        // A notch is 120. With 1 line a notch, 240 gives 2 steps; 7 is no whole notch and gives 7
        // / 3, cut to 2; 2 / 3 is cut to 0. The line count plays no part in those last two.
        int delta;
        bool inverted;
        int lines, steps;
    } cases[] = {{120, false, 3, 3}, {-120, false, 3, -3}, {240, false, 1, 2}, {7, false, 3, 2},
                 {2, false, 3, 0}, {120, true, 3, -3}, {-7, true, 3, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(SpotFixControl::wheelSteps(c.delta, c.inverted, c.lines), c.steps) << c.delta << " " << c.inverted;

    SimpleMediaItemsModel model;
    MainScene scene(QStringLiteral("spot-wheel"));
    SpotFixControl control(&model);
    scene.addItem(&control);
    control.QGraphicsItem::setVisible(true);
    auto* size = control.findChild<SliderControl*>(QStringLiteral("brushSizeSlider"));
    auto* feather = control.findChild<SliderControl*>(QStringLiteral("brushFeatherSlider"));
    auto* opacity = control.findChild<SliderControl*>(QStringLiteral("brushOpacitySlider"));
    ASSERT_TRUE(size && feather && opacity);
    // Sends the event to the scene instead of calling the control, so the way from the scene to
    // the item is covered too.
    const auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
        QGraphicsSceneWheelEvent event(QEvent::GraphicsSceneWheel);
        event.setDelta(delta);
        event.setModifiers(modifiers);
        event.setAccepted(false);
        return QApplication::sendEvent(&scene, &event);
    };
    // The system's setting decides how far a notch goes, so the expected values are built from it.
    // With 3 lines the size goes from 20 to 23 and the opacity from 100 to 97.
    const int lines = QApplication::wheelScrollLines();
    wheel(120, Qt::NoModifier);
    EXPECT_DOUBLE_EQ(size->currentValue(), 20 + lines);
    // Shift takes the feathering, Ctrl the opacity; a tiny delta is one step.
    wheel(2, Qt::ShiftModifier);
    // wheelSteps() gives 0 for a delta of 2, as in the table above, yet the slider moves by one.
    // The smallest step is therefore made outside that function.
    EXPECT_DOUBLE_EQ(feather->currentValue(), 1);
    wheel(-120, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(opacity->currentValue(), 100 - lines);

    // [ and ] step by one and stop at the ends.
    control.decreaseBrushSize();
    EXPECT_DOUBLE_EQ(size->currentValue(), 19 + lines);
    // More steps than the slider has room for, so the surplus ones have to stop at 100.
    for (int i = 0; i < 200; ++i)
        control.increaseBrushSize();
    EXPECT_DOUBLE_EQ(size->currentValue(), 100);
    control.decreaseBrushFeathering();
    control.decreaseBrushFeathering();
    EXPECT_DOUBLE_EQ(feather->currentValue(), 0);
    control.increaseBrushPressure();
    EXPECT_DOUBLE_EQ(opacity->currentValue(), 101 - lines);

    // Off in the preferences, the wheel goes on to the preview.
    control.setScrollForBrushSizing(false);
    wheel(120, Qt::NoModifier);
    EXPECT_DOUBLE_EQ(size->currentValue(), 100);
    control.decreaseBrushSize();
    scene.removeItem(&control);
}

TEST(SpotFixControl, TheBrushIsKeptForTheNextRunAndReadDefensively)
{
    // The settings outlast the process. Values left from an earlier run would hide the defaults
    // that the first control has to show, and the same call at the end leaves none behind.
    SharedSettings().remove(QStringLiteral("Brush-Spot Fix"));
    SimpleMediaItemsModel model;
    const auto sliders = [](const SpotFixControl& control) {
        // The order is size, feathering, opacity, as in the lists compared below.
        QList<double> values;
        for (const char* name : {"brushSizeSlider", "brushFeatherSlider", "brushOpacitySlider"})
            values << control.findChild<SliderControl*>(QLatin1String(name))->currentValue();
        return values;
    };
    {
        // Each control lives in a block of its own, so the first is gone, and its brush saved,
        // before the next one reads the settings.
        SpotFixControl control(&model);
        EXPECT_EQ(sliders(control), QList<double>({20, 0, 100}));
        control.increaseBrushSize();
        control.increaseBrushFeathering();
        control.decreaseBrushPressure();
    }
    {
        SpotFixControl control(&model);
        EXPECT_EQ(sliders(control), QList<double>({21, 1, 99}));
    }
    {
        SharedSettings settings;
        settings.beginGroup(QStringLiteral("Brush-Spot Fix"));
        // "nan" does parse as a number, so a check for a failed conversion alone would let it
        // through.
        settings.setValue(QStringLiteral("width"), QStringLiteral("nan"));
        // Out of range is answered with the default, not the nearest end: the feathering comes
        // back as 0, not as 100.
        settings.setValue(QStringLiteral("feathering"), 500);
        settings.setValue(QStringLiteral("pressure"), QStringLiteral("a lot"));
    }
    {
        SpotFixControl control(&model);
        EXPECT_EQ(sliders(control), QList<double>({20, 0, 100}));
    }
    SharedSettings().remove(QStringLiteral("Brush-Spot Fix"));
}

TEST(SpotFixControl, AGeometricChangeMovesTheSpotsAlone)
{
    registerEditParameters();
    const QSize size(640, 480);
    SpotFixInfo spot = spotAt(QPointF(0.5, 0.5));
    spot.setStroke(spot.stroke(), QPointF(0.2, 0.3), size);
    MediaParams edit;
    edit.setValue(EditKey::SpotHeal, QVariant::fromValue(SpotFixInfoList{spot}));
    // Present so that there is something to leave behind; its content plays no part.
    edit.setValue(EditKey::Transform, QStringLiteral("{}"));
    const QTransform shift = QTransform::fromTranslate(0.125, 0);
    const MediaParams moved = SpotFixControl::transformSpotFixes(edit, shift, size, size, 1.0);
    const SpotFixInfoList list = moved.value(EditKey::SpotHeal).value<SpotFixInfoList>();
    ASSERT_EQ(list.size(), 1);
    // The expected spot is moved by the spot's own transform() with the same arguments. The
    // comparison with the unmoved spot then shows that the shift had an effect at all.
    SpotFixInfo expected = spot;
    expected.transform(shift, size, size, 1.0);
    EXPECT_EQ(list.first(), expected);
    EXPECT_NE(list.first(), spot);
    // Only the spot fixes travel.
    const auto holds = [](const MediaParams& p, int key) {
        return p.currentLayer().values.contains(key) || p.global().values.contains(key);
    };
    EXPECT_TRUE(holds(moved, EditKey::SpotHeal));
    EXPECT_FALSE(holds(moved, EditKey::Transform));
    // An edit without spot fixes gives an empty edit.
    EXPECT_FALSE(holds(SpotFixControl::transformSpotFixes(MediaParams(), shift, size, size, 1.0), EditKey::SpotHeal));
}
