// The generic preset grid over a real preset manager: cell geometry, which
// cells own a frame for a revealed rectangle, the frame pool's reuse, a
// collapsed category, Delete acting wherever the focus is in the browser
// (never in a text field, never reaching the main window), the view's
// forwarding, width and wheel, its factory-preset menu, and the cells' thumbnails: rendered, cached, cancelled and failed.
#include "BrowseCategoryControlFrame.h"
#include "BrowseControlFrame.h"
#include "BrowseControlMaster.h"
#include "BrowseGraphicsView.h"
#include "BrowseGraphicsWidget.h"
#include "BrowsePresetsModel.h"
#include "BrowsePresetsProxyModel.h"
#include "BrowseRenderer.h"
#include "BrushPresetManager.h"
#include "ClickableGraphicsWidget.h"
#include "FakeRequestServer.h"
#include "ImageMediaItem.h"
#include "LvInputDialog.h"
#include "LvMessageBox.h"
#include "PathGraphicsWidget.h"
#include "Preset.h"
#include "StyleManager.h"
#include "UiGrab.h"

#include <gtest/gtest.h>

#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>

#include <cmath>
#include <memory>
#include <utility>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDialog>
#include <QPushButton>
#include <QScreen>
#include <QWheelEvent>
#include <QMenu>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QScrollBar>
#include <QPainter>
#include <QSignalSpy>
#include <QGraphicsSceneContextMenuEvent>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// A family's look: presets of category "A" name a LUT after themselves;
// others add nothing the renderer knows.
class LookRenderer : public BrowseRenderer
{
public:
    using BrowseRenderer::BrowseRenderer;
    // Each preset the hook was called with, in order, null included.
    QList<const Preset*> seen;

protected:
    // The preset may be null, since a render without one reaches this hook too. Presets outside
    // category "A" leave lutFile empty, so a request for "B1" shows up as an empty text in
    // requestedLooks().
    void applyPreset(MediaCacheRequest& request, const Preset* preset) override
    {
        seen << preset;
        if (preset && preset->presetCategory() == QLatin1String("A"))
            request.lutFile = preset->presetName();
    }
};

MediaItemPtr anImage()
{
    // Each call makes an item with an identifier of its own, so two calls never give the same
    // image.
    auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(600, 400));
    item->setFolder(QStringLiteral("/photos"));
    item->setFileName(QStringLiteral("IMG_0001.JPG"));
    return item;
}

QPixmap pixmapOf(const QSize& size, const QColor& colour)
{
    // A new pixmap has undefined contents until it is filled.
    QPixmap pixmap(size);
    pixmap.fill(colour);
    return pixmap;
}

// A family's grid as a test sees it: no dialog, files removal recorded.
class RecordingGrid : public BrowseGraphicsWidget
{
public:
    explicit RecordingGrid(RequestServer* server) : server_(server) {}
    QStringList removed;

protected:
    BrowseRenderer* createRenderer() override { return new LookRenderer(server_, this); }
    bool editPreset(const Preset*, QString&, QString&, QString&) override { return false; }
    // The name is copied out because the preset itself is about to go; the list can still be
    // compared afterwards.
    void removePresetFiles(const Preset* preset) override { removed << preset->presetName(); }

private:
    // Borrowed from the fixture, whose members outlive the grids made in a test body.
    RequestServer* server_;
};

class BrowseGridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(user.isValid() && factory.isValid());
        {
            // The shipped preset is written by a manager of its own that has the factory folder as
            // its first path. The block ends that manager before the fixture's one loads the same
            // folder as its second path, which is what makes "Shipped" a factory preset there.
            BrushPresetManager shipped;
            shipped.load(false, factory.path(), QString());
            add(shipped, "Shipped", "B");
            ASSERT_TRUE(shipped.save());
        }
        manager.load(false, user.path(), factory.path());
        // Ten presets in "A" and, with the shipped one, three in "B" make 13. In four columns that
        // is three rows and one row, the numbers the geometry checks build on.
        for (int i = 0; i < 10; ++i)
            add(manager, QStringLiteral("A%1").arg(i).toUtf8().constData(), "A");
        add(manager, "B1", "B");
        add(manager, "B2", "B");
        // Answers every question with Yes and keeps its text, so a test can tell a deletion that
        // asked from a change that did not.
        LvMessageBox::setAnswerer([this](LvMessageBox& box) {
            asked << box.text();
            box.button(QMessageBox::Yes)->click();
        });
    }
    void TearDown() override { LvMessageBox::setAnswerer({}); }

    // Saved after each preset, so that another manager that loads the same folder later finds it.
    static Preset* add(PresetManager& to, const char* name, const char* category)
    {
        Preset* preset = to.createPreset(true);
        preset->setPresetName(QString::fromUtf8(name));
        preset->setPresetCategory(QString::fromUtf8(category));
        to.save();
        return preset;
    }

    // Sorted because the order of the frames is no part of these checks; expected lists are
    // therefore written in alphabetical order.
    static QStringList names(const BrowseGraphicsWidget& grid)
    {
        QStringList shown;
        for (BrowseControlFrame* frame : grid.presetFrames())
            shown << frame->text();
        shown.sort();
        return shown;
    }

    Preset* find(const QString& name) const
    {
        for (Preset* preset : manager.presets())
            if (preset->presetName() == name)
                return preset;
        return nullptr;
    }

    // Null means that the preset has no frame at the moment, which is normal for a cell out of
    // view. find() is the one to ask whether the preset exists.
    static BrowseControlFrame* frameOf(const BrowseGraphicsWidget& grid, const QString& name)
    {
        for (BrowseControlFrame* frame : grid.presetFrames())
            if (frame->text() == name)
                return frame;
        return nullptr;
    }

    // Answers every request sent from `from` on with a picture of its size.
    void answerFrom(int from)
    {
        for (int i = from; i < server.submitted.size(); ++i) {
            const FakeRequestServer::Submitted& each = server.submitted.at(i);
            QImage image(each.request.targetSize, QImage::Format_RGB32);
            image.fill(Qt::red);
            server.finish(each.client, each.identifier, QVariant(image));
        }
    }

    // ASSERT macros need a function that returns nothing and leave just that function. Callers
    // wrap the call in ASSERT_NO_FATAL_FAILURE so that the test stops too.
    static void showView(BrowseGraphicsView& view, int height)
    {
        view.resize(320, height);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    // The LUT names of the requests the grid sent, in order.
    QStringList requestedLooks() const
    {
        QStringList looks;
        for (const FakeRequestServer::Submitted& each : server.submitted)
            looks << each.request.lutFile;
        return looks;
    }

    // The folders come first and are destroyed last, after the manager that works on their files.
    QTemporaryDir user, factory;
    BrushPresetManager manager;
    QStringList asked;
    FakeRequestServer server;
    QWindow host;
};

TEST_F(BrowseGridTest, OnlyRevealedCellsOwnFramesAndThePoolIsReused)
{
    RecordingGrid grid(&server);
    grid.initialize(anImage(), &manager, &host);
    grid.setViewportSize(QSize(300, 300));
    // 300 wide in 4 columns: 75 x 75 cells; 7 columns: 42.857 x 43.
    EXPECT_EQ(grid.cellSize(), QSizeF(75, 75));
    // Headers 30 each; A: 3 rows, B (three with the shipped one): 1 row.
    EXPECT_EQ(grid.contentSize(), QSizeF(300, 60 + 3 * 75 + 75));

    const struct
    {
        QRectF rect;
        QStringList presets;
        QStringList headers;
    } steps[] = {
        {{0, 0, 300, 100}, {"A0", "A1", "A2", "A3"}, {"A"}},
        // A's last row, B's header (at 255) and B's row below it (from 285).
        {{0, 200, 300, 100}, {"A8", "A9", "B1", "B2", "Shipped"}, {"B"}},
        {{0, 0, 300, 100}, {"A0", "A1", "A2", "A3"}, {"A"}},
        // Row 1 of A starts at 30 + 75.
        {{0, 105, 300, 1}, {"A4", "A5", "A6", "A7"}, {}},
        {{0, 104, 300, 1}, {"A0", "A1", "A2", "A3"}, {}},
    };
    // The last two steps probe the edge between rows: row 0 of "A" runs from 30 up to 105, so a
    // rectangle one pixel high at 104 touches row 0 alone and one at 105 row 1 alone.
    for (const auto& step : steps) {
        grid.setRevealedRect(step.rect, false);
        EXPECT_EQ(names(grid), step.presets) << step.rect.y();
        QStringList headers = grid.categoryFrames().keys();
        headers.sort();
        EXPECT_EQ(headers, step.headers) << step.rect.y();
    }
    // Five frames at most were ever needed; the rest came from the pool.
    EXPECT_EQ(grid.controlMaster()->createdControlFrames(), 5);
    // Five frames were made and the last step shows four cells, which leaves one parked.
    EXPECT_EQ(grid.controlMaster()->parkedControlFrames(), 1);
    grid.setRevealedRect(QRectF(0, 105, 300, 1), false);
    const BrowseControlFrame* a5 = nullptr;
    for (BrowseControlFrame* frame : grid.presetFrames())
        a5 = frame->text() == QLatin1String("A5") ? frame : a5;
    ASSERT_TRUE(a5);
    // "A5" is the sixth preset of its category: row 1, column 1, so x is 75 and y is the header's
    // 30 plus one row. The frame served another cell before and has to be moved here.
    EXPECT_EQ(a5->pos(), QPointF(75, 30 + 75));

    grid.setColumns(7);
    EXPECT_NEAR(grid.cellSize().width(), 42.857, 0.001);
    EXPECT_EQ(grid.cellSize().height(), 43);
    // A request for 11 columns leaves 7 in force, so a caller has to read columns() back instead
    // of relying on the number it passed.
    grid.setColumns(11);
    EXPECT_EQ(grid.columns(), 7);
}

// The grid makes a frame it takes its own child.
template <class Frame>
Frame* take(Frame* frame, QGraphicsItem* parent)
{
    // Frames come from the pool still under its parking item, and adopting them is the caller's
    // part. Returning the frame lets a take and its adoption stand in one expression.
    frame->setParentItem(parent);
    return frame;
}

// A frame is made under the parking item, knowing its pool, and a take
// leaves it there for the caller to adopt; frames made ahead are set up
// once and handed out last in, first out.
TEST(BrowseControlMaster, FramesAreMadeParkedAndHandedOutLastInFirstOut)
{
    // Handed-out and parked frames are children of one of these two items. A graphics item deletes
    // its children, so the test deletes no frame itself.
    QGraphicsRectItem parking;
    QGraphicsRectItem grid;
    BrowseControlMaster master;
    master.setParkingItem(&parking);
    int setUps = 0;
    BrowseControlFrame* cell = master.takeControlFrame([&](BrowseControlFrame*) { ++setUps; });
    BrowseCategoryControlFrame* header = master.takeCategoryFrame([&](BrowseCategoryControlFrame*) { ++setUps; });
    EXPECT_EQ(cell->parentItem(), &parking);
    EXPECT_EQ(header->parentItem(), &parking);
    EXPECT_EQ(cell->master(), &master);
    EXPECT_EQ(header->master(), &master);

    // Making a frame ahead runs the set-up at once. With the two made by the takes above that is
    // four, and the count stays there because later takes reuse what is parked.
    master.addControlFrame([&](BrowseControlFrame*) { ++setUps; });
    master.addCategoryFrame([&](BrowseCategoryControlFrame*) { ++setUps; });
    EXPECT_EQ(setUps, 4);
    EXPECT_EQ(master.parkedControlFrames(), 1);
    BrowseControlFrame* made = take(master.takeControlFrame(), &grid);
    EXPECT_EQ(master.parkedControlFrames(), 0);
    EXPECT_EQ(made->parentItem(), &grid);
    // The first header was taken but not adopted, so it still sits under the parking item. The
    // pool must not hand it out again on account of its parent.
    EXPECT_NE(master.takeCategoryFrame(), header);
    EXPECT_EQ(setUps, 4);

    // The cell goes back first and the other frame second, so they come out the other way round.
    take(cell, &grid);
    master.recycleControlFrame(cell);
    master.recycleControlFrame(made);
    EXPECT_EQ(master.takeControlFrame(), made);
    EXPECT_EQ(master.takeControlFrame(), cell);
    EXPECT_EQ(setUps, 4);
}

// A frame given back twice, or one the pool never handed out, is parked
// once at most: it is never handed out to two cells.
TEST(BrowseControlMaster, AFrameGivenBackTwiceOrNeverHandedOutIsParkedOnce)
{
    QGraphicsRectItem parking;
    QGraphicsRectItem grid;
    BrowseControlMaster master;
    master.setParkingItem(&parking);
    BrowseControlFrame* first = take(master.takeControlFrame(), &grid);
    master.recycleControlFrame(first);
    master.recycleControlFrame(first);
    EXPECT_EQ(master.parkedControlFrames(), 1);
    BrowseControlFrame* again = take(master.takeControlFrame(), &grid);
    EXPECT_EQ(again, first);
    // One frame was parked and has been taken again, so this take has to make another. Had the
    // second give-back been counted, the same frame would now serve two cells.
    EXPECT_NE(take(master.takeControlFrame(), &grid), first);
    // This frame was made without the pool. Giving it back neither parks it nor changes its
    // parent, and giving back null does nothing.
    auto* stranger = new BrowseControlFrame;
    stranger->setParentItem(&grid);
    master.recycleControlFrame(stranger);
    master.recycleControlFrame(nullptr);
    EXPECT_EQ(master.parkedControlFrames(), 0);
    EXPECT_EQ(stranger->parentItem(), &grid);

    // Headers follow the same rule as cells.
    BrowseCategoryControlFrame* header = take(master.takeCategoryFrame(), &grid);
    master.recycleCategoryFrame(header);
    master.recycleCategoryFrame(header);
    BrowseCategoryControlFrame* next = take(master.takeCategoryFrame(), &grid);
    EXPECT_EQ(next, header);
    EXPECT_NE(take(master.takeCategoryFrame(), &grid), header);
}

// A frame is set up once, when it is made: a reused one keeps its
// connections and is not set up again.
TEST(BrowseControlMaster, AReusedFrameKeepsItsConnectionsAndIsNotSetUpAgain)
{
    QGraphicsRectItem parking;
    QGraphicsRectItem grid;
    BrowseControlMaster master;
    master.setParkingItem(&parking);
    int setUps = 0;
    int clicks = 0;
    int toggles = 0;
    // The set-up both counts itself and connects the signal. Running it again on a reused frame
    // would therefore show twice, in the count and in a second connection.
    const auto setUpCell = [&](BrowseControlFrame* made) {
        ++setUps;
        QObject::connect(made, &BrowseControlFrame::pixmapClicked, [&] { ++clicks; });
    };
    const auto setUpHeader = [&](BrowseCategoryControlFrame* made) {
        ++setUps;
        QObject::connect(made, &BrowseCategoryControlFrame::revealedClicked, [&] { ++toggles; });
    };
    BrowseControlFrame* cell = take(master.takeControlFrame(setUpCell), &grid);
    BrowseCategoryControlFrame* header = take(master.takeCategoryFrame(setUpHeader), &grid);
    EXPECT_EQ(setUps, 2);
    master.recycleControlFrame(cell);
    master.recycleCategoryFrame(header);
    ASSERT_EQ(take(master.takeControlFrame(setUpCell), &grid), cell);
    ASSERT_EQ(take(master.takeCategoryFrame(setUpHeader), &grid), header);
    EXPECT_EQ(setUps, 2);
    // With a second connection each emission would count 2 instead of 1.
    emit cell->pixmapClicked();
    emit header->revealedClicked();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(toggles, 1);
}

// A parking item set again, even the same one, takes the parked frames
// with it; a frame still out survives and parks under the new item.
TEST(BrowseControlMaster, AParkingItemSetAgainDeletesOnlyTheParkedFrames)
{
    QGraphicsRectItem parking;
    QGraphicsRectItem next;
    QGraphicsRectItem grid;
    BrowseControlMaster master;
    master.setParkingItem(&parking);
    BrowseControlFrame* parked = take(master.takeControlFrame(), &grid);
    BrowseControlFrame* out = take(master.takeControlFrame(), &grid);
    BrowseCategoryControlFrame* header = take(master.takeCategoryFrame(), &grid);
    master.recycleControlFrame(parked);
    master.recycleCategoryFrame(header);
    // The frames are about to be deleted, so their pointers can no longer be asked; the destroyed
    // signal tells what happened to each.
    QSignalSpy parkedGone(parked, &QObject::destroyed);
    QSignalSpy headerGone(header, &QObject::destroyed);
    QSignalSpy outGone(out, &QObject::destroyed);
    master.setParkingItem(&parking);
    // The signals have arrived although no events were processed, so parked frames are deleted at
    // once and no pointer to them may be kept across this call.
    EXPECT_EQ(parkedGone.size(), 1);
    EXPECT_EQ(headerGone.size(), 1);
    EXPECT_EQ(master.parkedControlFrames(), 0);
    master.setParkingItem(&next);
    EXPECT_EQ(outGone.size(), 0);
    // This frame was taken while the first item was set and returns to the one set now.
    master.recycleControlFrame(out);
    EXPECT_EQ(out->parentItem(), &next);
    EXPECT_EQ(take(master.takeControlFrame(), &grid), out);
}

TEST_F(BrowseGridTest, ACollapsedCategoryTakesOnlyItsHeader)
{
    // A grid shown in a view is made with new, because it goes into the view's scene and a
    // graphics scene deletes its items. Tests without a view keep the grid as a local.
    auto* grid = new RecordingGrid(&server);
    grid->initialize(anImage(), &manager, &host);
    BrowseGraphicsView view(grid);
    ASSERT_NO_FATAL_FAILURE(showView(view, 400));
    // The grid leaves 22 pixels for the scroll bar.
    const qreal width = view.width() - 22;
    ASSERT_TRUE(grid->categoryFrames().contains(QStringLiteral("A")));
    BrowseCategoryControlFrame* header = grid->categoryFrames().value(QStringLiteral("A"));
    const qreal before = grid->contentSize().height();
    // Only a plain click on the disclosure arrow opens or closes a category;
    // a click on the title does not.
    const QPoint arrow = view.mapFromScene(header->mapToScene(header->disclosureRect().center()));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.mapFromScene(header->sceneBoundingRect().center()));
    EXPECT_EQ(grid->contentSize().height(), before);
    for (const Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(Qt::ShiftModifier),
                                                  Qt::KeyboardModifiers(Qt::ControlModifier)}) {
        QTest::mouseClick(view.viewport(), Qt::LeftButton, modifiers, arrow);
        EXPECT_EQ(grid->contentSize().height(), before) << int(modifiers);
    }
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, arrow);
    // A view 320 wide leaves 298 for the grid, which makes a cell 74.5 wide and, rounded, 75 high.
    // Closing "A" takes away its three rows, 225 pixels, and keeps its header.
    const qreal cell = std::round(width / 4);
    EXPECT_EQ(grid->contentSize().height(), before - 3 * cell);
    // The content height changes at once but the frames follow on a later update, so the test
    // waits until just the three cells of "B" are left.
    ASSERT_TRUE(QTest::qWaitFor([grid] { return !grid->presetFrames().contains(QString()) && grid->presetFrames().size() == 3; }, 5000));
    EXPECT_EQ(view.sceneRect().height(), grid->contentSize().height());
    view.grab().save(QDir::temp().filePath(QStringLiteral("preset-grid.png")));
}

TEST_F(BrowseGridTest, DeleteActsWhereverTheFocusIsInTheBrowserButNotInATextFieldNorInTheMainWindow)
{
    // The main window's own Delete (its move to the Trash) must stay quiet
    // while the browser shows.
    QWidget mainWindow;
    // This action claims both keys for the main window. The spy on it is read at the very end, so
    // it covers each key press of the test.
    auto* trash = new QAction(&mainWindow);
    trash->setShortcuts({QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace)});
    trash->setShortcutContext(Qt::WindowShortcut);
    mainWindow.addAction(trash);
    QSignalSpy trashed(trash, &QAction::triggered);
    mainWindow.show();

    QDialog browser(&mainWindow);
    auto* layout = new QVBoxLayout(&browser);
    auto* field = new QLineEdit(&browser);
    auto* button = new QPushButton(QStringLiteral("Close"), &browser);
    auto* grid = new RecordingGrid(&server);
    auto* view = new BrowseGraphicsView(grid, &browser);
    view->initialize(anImage(), &manager, &host);
    layout->addWidget(field);
    layout->addWidget(view);
    layout->addWidget(button);
    browser.resize(320, 500);
    browser.setModal(true);
    browser.show();
    browser.activateWindow();
    // Keyboard focus and shortcuts work in the active window, so the key clicks below would prove
    // nothing before this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&browser));

    BrowseControlFrame* a0 = frameOf(*grid, QStringLiteral("A0"));
    ASSERT_TRUE(a0);
    // Delete acts on the current preset, and a click is what makes "A0" current.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->mapFromScene(a0->sceneBoundingRect().center()));
    ASSERT_FALSE(grid->currentPresetId().isEmpty());
    const int count = manager.presets().size();

    // A text field keeps both keys for editing.
    field->setFocus();
    // setText() leaves the cursor at the end: Backspace removes the "b", and Delete finds nothing
    // after the cursor, which leaves "a".
    field->setText(QStringLiteral("ab"));
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClick(field, Qt::Key_Delete);
    EXPECT_EQ(field->text(), QStringLiteral("a"));
    EXPECT_EQ(manager.presets().size(), count);
    EXPECT_TRUE(asked.isEmpty());

    // Any other focus: the current preset goes.
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Delete);
    EXPECT_EQ(asked, QStringList{"Delete 'A0': are you sure?"});
    EXPECT_EQ(grid->removed, QStringList{"A0"});
    EXPECT_EQ(manager.presets().size(), count - 1);

    // A shipped preset is hidden without a question.
    grid->setRevealedRect(QRectF(0, 200, 300, 300), false);
    BrowseControlFrame* shipped = frameOf(*grid, QStringLiteral("Shipped"));
    ASSERT_TRUE(shipped);
    grid->selectionModel()->setCurrentIndex(shipped->modelIndex(), QItemSelectionModel::ClearAndSelect);
    // Emptied so that the check after the next key press sees new questions alone.
    asked.clear();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Backspace);
    EXPECT_TRUE(asked.isEmpty());
    // Hiding keeps the preset in the manager's list, so the count stays where the deletion of "A0"
    // left it.
    EXPECT_EQ(manager.presets().size(), count - 1);
    ASSERT_TRUE(find(QStringLiteral("Shipped")));
    EXPECT_TRUE(manager.isPresetHidden(find(QStringLiteral("Shipped"))));
    EXPECT_EQ(trashed.size(), 0);
}

TEST_F(BrowseGridTest, TheViewForwardsTheGridsOperationsAndSignals)
{
    QWidget window;
    auto* grid = new RecordingGrid(&server);
    auto* view = new BrowseGraphicsView(grid, &window);
    // The spies listen to the view, not to the grid, so a signal counts here only after the view
    // has passed it on.
    QSignalSpy current(view, &BrowseGraphicsView::currentPresetIdChanged);
    QSignalSpy activated(view, &BrowseGraphicsView::thumbnailActivated);
    EXPECT_FALSE(view->browseScene()->presetManager());
    view->initialize(anImage(), &manager, &host);
    EXPECT_TRUE(grid->isInitialized());
    EXPECT_EQ(view->browseScene()->presetManager(), &manager);
    // A second call leaves the grid as it is, but the menu follows.
    BrushPresetManager other;
    view->initialize(anImage(), &other, &host);
    EXPECT_EQ(grid->presetManager(), &manager);
    EXPECT_EQ(view->browseScene()->presetManager(), &other);
    // The original manager is given again, so that the grid and the scene's menu work on the same
    // presets for the rest of the test.
    view->initialize(anImage(), &manager, &host);

    view->setColumns(3);
    EXPECT_EQ(grid->columns(), 3);
    EXPECT_EQ(view->columns(), 3);
    view->setFilter(QStringLiteral("B"));
    EXPECT_EQ(grid->filter(), QStringLiteral("B"));
    EXPECT_EQ(view->filter(), QStringLiteral("B"));
    // The filter is lifted because "A2", selected next, does not match "B".
    view->setFilter(QString());

    window.resize(320, 600);
    view->resize(320, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QUuid a2 = find(QStringLiteral("A2"))->uuid();
    view->reloadAndSelect(a2);
    EXPECT_EQ(view->currentPresetId(), a2);
    ASSERT_FALSE(current.isEmpty());
    // The last emission is read, as the reload may announce other values before the chosen preset.
    EXPECT_EQ(current.last().at(0).value<QUuid>(), a2);
    // The reload hands out the frames again on the grid's next update.
    ASSERT_TRUE(QTest::qWaitFor([&] { return frameOf(*grid, QStringLiteral("A1")); }, 5000));
    const QPoint a1 = view->mapFromScene(frameOf(*grid, QStringLiteral("A1"))->sceneBoundingRect().center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, a1);
    // A real double click ends with the button let go, which is when it counts.
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, a1);
    EXPECT_EQ(activated.size(), 1);
}

TEST_F(BrowseGridTest, TheViewHandsTheGridItsWidthLessTheScrollBarAndPassesSidewaysSwipesOn)
{
    QWidget window;
    auto* grid = new RecordingGrid(&server);
    auto* view = new BrowseGraphicsView(grid, &window);
    view->initialize(anImage(), &manager, &host);
    view->setGeometry(0, 0, 500, 400);
    window.resize(500, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // 478 wide in 4 columns.
    EXPECT_EQ(grid->cellSize(), QSizeF(478.0 / 4, std::round(478.0 / 4)));

    // A swipe mostly sideways goes to the parent; a tie and a plain turn scroll.
    const struct
    {
        QPoint delta;
        bool scrolls;
    } swipes[] = {{{90, 30}, false}, {{120, 120}, true}, {{0, -120}, true}};
    // Without room to scroll, a plain wheel turn could not move the bar and the cases below could
    // not be told apart.
    ASSERT_GT(view->verticalScrollBar()->maximum(), 100);
    for (const auto& swipe : swipes) {
        // Each case starts from 50, away from both ends, so a movement in either direction is
        // seen.
        view->verticalScrollBar()->setValue(50);
        const QPoint at(100, 100);
        QWheelEvent wheel(at, view->viewport()->mapToGlobal(at), QPoint(), swipe.delta, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &wheel);
        // An event that is not accepted is what Qt offers to the parent widget, so the refused
        // sideways swipe reaches the surroundings while the bar stays at 50.
        EXPECT_EQ(wheel.isAccepted(), swipe.scrolls) << swipe.delta.x();
        EXPECT_EQ(view->verticalScrollBar()->value() != 50, swipe.scrolls) << swipe.delta.x();
    }
}

TEST_F(BrowseGridTest, TheBackgroundMenuShowsAndHidesFactoryPresetsInNameOrder)
{
    {
        BrushPresetManager shipped;
        shipped.load(false, factory.path(), QString());
        // Lower and upper case are mixed so that the menu's order shows: "alpha" comes before
        // "Beta", which a plain comparison of character codes would turn round.
        add(shipped, "Beta", "B");
        add(shipped, "alpha", "B");
        add(shipped, "Salt & Pepper", "B");
        ASSERT_TRUE(shipped.save());
    }
    // A fresh manager is needed because the fixture's one loaded the factory folder before these
    // presets were saved. The lookup below is local for the same reason, as find() searches the
    // fixture's manager.
    BrushPresetManager presets;
    presets.load(false, user.path(), factory.path());
    const auto named = [&presets](const QString& name) -> Preset* {
        for (Preset* preset : presets.presets())
            if (preset->presetName() == name)
                return preset;
        return nullptr;
    };
    ASSERT_TRUE(named(QStringLiteral("alpha")) && named(QStringLiteral("Beta")));
    // One preset is hidden beforehand so that the menu has an unchecked entry beside the checked
    // ones.
    presets.setPresetHidden(named(QStringLiteral("Beta")), true);

    auto* grid = new RecordingGrid(&server);
    QWidget window;
    auto* view = new BrowseGraphicsView(grid, &window);
    view->initialize(anImage(), &presets, &host);
    view->resize(320, 900);
    window.resize(320, 900);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Right-clicks at a view point and chooses the entry (empty: closes the
    // menu); returns the entries, checked ones marked with a star.
    const auto rightClick = [&](const QPoint& at, const QString& choice) {
        QStringList shown;
        // The menu runs its own event loop and sendEvent() returns when it closes. The timer must
        // be started first and fires inside that loop, so the list is complete when it is
        // returned.
        QTimer::singleShot(100, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction* action : menu->actions()) {
                shown << (action->isSeparator() ? QStringLiteral("-")
                                                : action->text() + (action->isChecked() ? QStringLiteral("*") : QString()));
                // Making the entry active first lets the Return key below trigger it; with an
                // empty choice Escape closes the menu without triggering one.
                if (action->text() == choice)
                    menu->setActiveAction(action);
            }
            QTest::keyClick(menu, choice.isEmpty() ? Qt::Key_Escape : Qt::Key_Return);
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &event);
        return shown;
    };
    // With four columns the content ends near 435: two headers of 30 and five rows of 75. A point
    // at 850 is therefore on the background, below the cells.
    const QPoint below(100, 850);
    // Fires before the 100 ms timer of the lambda, while the menu is still open, to keep a picture
    // of it.
    QTimer::singleShot(50, [] {
        if (QWidget* menu = QApplication::activePopupWidget())
            menu->grab().save(UiGrab::keptPath(QStringLiteral("preset-grid-factory-menu")));
    });
    EXPECT_EQ(rightClick(below, QString()),
              (QStringList{"Show/Hide Factory Presets", "-", "alpha*", "Beta", "Salt && Pepper*", "Shipped*"}));
    // Choosing an entry turns its state round: the checked "alpha" becomes hidden and, below, the
    // unchecked "Beta" is shown again.
    rightClick(below, QStringLiteral("alpha"));
    EXPECT_TRUE(presets.isPresetHidden(named(QStringLiteral("alpha"))));
    rightClick(below, QStringLiteral("Beta"));
    EXPECT_FALSE(presets.isPresetHidden(named(QStringLiteral("Beta"))));

    // A cell keeps its own menu.
    ASSERT_TRUE(QTest::qWaitFor([&] { return frameOf(*grid, QStringLiteral("A0")); }, 5000));
    BrowseControlFrame* cell = frameOf(*grid, QStringLiteral("A0"));
    const QStringList own = rightClick(view->mapFromScene(cell->sceneBoundingRect().center()), QString());
    ASSERT_FALSE(own.isEmpty());
    EXPECT_EQ(own.first(), QStringLiteral("A > A0"));
}

TEST_F(BrowseGridTest, TheRendererAsksForTheEditedImageWithEachPresetsLookInDevicePixels)
{
    LookRenderer renderer(&server);
    const Preset* a0 = find(QStringLiteral("A0"));
    const Preset* b1 = find(QStringLiteral("B1"));
    ASSERT_TRUE(a0 && b1);
    const struct
    {
        QSize size;
        qreal ratio;
        const Preset* preset;
        QSize pixels;
        QString look;
    } cases[] = {
        {{100, 60}, 2.0, a0, {200, 120}, "A0"},
        // Truncated, not rounded; a family the renderer does not know still
        // renders, with no look added.
        {{101, 61}, 1.5, b1, {151, 91}, ""},
    };
    // Starts below zero so that an identifier of 0 is accepted for the first request; after that
    // each one has to be larger than the one before.
    int last = -1;
    for (const auto& c : cases) {
        const int id = renderer.render(anImage(), c.size, nullptr, c.preset, c.ratio);
        EXPECT_GT(id, last);
        last = id;
        // The reference points into the server's list and is used up before the next render
        // appends to it.
        const MediaCacheRequest& request = server.submitted.last().request;
        EXPECT_EQ(request.kind, int(MediaCacheRequest::BatchThumbnail));
        EXPECT_EQ(request.targetSize, c.pixels);
        EXPECT_EQ(QSize(request.targetArea.Width(), request.targetArea.Height()), c.pixels);
        EXPECT_TRUE(request.applyCurrentEdit);
        EXPECT_EQ(request.lutFile, c.look);
    }
    // Any other path reaches the hook without a preset.
    renderer.render(anImage(), QSize(10, 10), nullptr, 1.0);
    // The hook ran for each render, with null for the overload that takes no preset.
    EXPECT_EQ(renderer.seen, (QList<const Preset*>{a0, b1, nullptr}));
    EXPECT_TRUE(server.submitted.last().request.lutFile.isEmpty());
}

TEST_F(BrowseGridTest, RevealedCellsRenderInReadingOrderAndKeepTheirThumbnails)
{
    RecordingGrid grid(&server);
    grid.initialize(anImage(), &manager, &host);
    grid.setViewportSize(QSize(300, 300));
    // 100 pixels from the top cover the header and part of row 0, so four cells ask for a picture.
    grid.setRevealedRect(QRectF(0, 0, 300, 100), false);
    const qreal ratio = host.devicePixelRatio();
    EXPECT_EQ(requestedLooks(), (QStringList{"A0", "A1", "A2", "A3"}));
    // A 75 x 75 cell less its margins and caption: 65 x 45.
    EXPECT_EQ(server.submitted.first().request.targetSize, QSize(int(65 * ratio), int(45 * ratio)));
    answerFrom(0);
    ASSERT_TRUE(frameOf(grid, QStringLiteral("A2")));
    EXPECT_FALSE(frameOf(grid, QStringLiteral("A2"))->pixmap().isNull());
    EXPECT_TRUE(grid.pendingRenders().isEmpty());

    // Scrolled away with renders queued: they are cancelled, and a late
    // answer writes nothing.
    grid.setRevealedRect(QRectF(0, 200, 300, 100), false);
    // The first four requests are skipped. The other five are the last row of "A" and the row of
    // "B", whose three presets add no look and so leave empty texts.
    EXPECT_EQ(requestedLooks().mid(4), (QStringList{"A8", "A9", "", "", ""}));
    grid.setRevealedRect(QRectF(0, 0, 300, 100), false);
    EXPECT_EQ(server.cancelled.size(), 5);
    EXPECT_TRUE(grid.pendingRenders().isEmpty());
    answerFrom(4);
    // The cell has no frame any more, so the model is asked whether the late answer left a
    // picture.
    const QModelIndex a8 = grid.proxyModel()->indexForUuid(find(QStringLiteral("A8"))->uuid().toString());
    EXPECT_TRUE(a8.data(BrowsePresetsModel::PixmapRole).value<QPixmap>().isNull());
    // Back in view at the same size: the cached thumbnails, no new render.
    EXPECT_EQ(server.submitted.size(), 9);
    EXPECT_FALSE(frameOf(grid, QStringLiteral("A0"))->pixmap().isNull());

    // Three columns: every revealed cell asks again at the new size.
    grid.setColumns(3);
    // Lays the cells out now instead of on the grid's next update. Cells 100 wide leave 90 x 70
    // for the picture, 10 less across and 30 less down.
    grid.updateRevealedItems();
    const QList<FakeRequestServer::Submitted> resized = server.submitted.mid(9);
    EXPECT_EQ(resized.size(), grid.presetFrames().size());
    for (const FakeRequestServer::Submitted& each : resized)
        EXPECT_EQ(each.request.targetSize, QSize(int(90 * ratio), int(70 * ratio)));
}

TEST_F(BrowseGridTest, FailuresProvidedPicturesAndUnrenderableImagesNeedNoLaterRender)
{
    {
        // A refused render shows the failure picture and is asked again the
        // next time its cell is set up.
        server.accept = false;
        RecordingGrid grid(&server);
        grid.initialize(anImage(), &manager, &host);
        grid.setViewportSize(QSize(300, 300));
        grid.setRevealedRect(QRectF(0, 0, 300, 30 + 75), false);
        const QModelIndex a0 = frameOf(grid, QStringLiteral("A0"))->modelIndex();
        // The failure picture is not there at once, so the test waits until the model holds one.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !a0.data(BrowsePresetsModel::PixmapRole).value<QPixmap>().isNull(); }));
        // The size of a failed picture is stored as invalid. It matches no cell size, so the
        // picture is not taken for a finished render and the cell asks again.
        EXPECT_EQ(a0.data(BrowsePresetsModel::PixmapSizeRole).toSize(), QSize(-1, -1));
        const int asked = server.calls.count(QStringLiteral("submitRequest"));
        // The content ends at 360, so this rectangle shows no cell and gives up the four frames.
        // Coming back sets them up again, which accounts for four more requests.
        grid.setRevealedRect(QRectF(0, 400, 300, 10), false);
        grid.setRevealedRect(QRectF(0, 0, 300, 30 + 75), false);
        EXPECT_EQ(server.calls.count(QStringLiteral("submitRequest")), asked + 4);
        // The server belongs to the fixture and serves the blocks below, which need it to accept
        // requests.
        server.accept = true;
    }
    {
        // A provider's picture stands in for a render; a null one does not.
        RecordingGrid grid(&server);
        // The provider is set before the grid is initialized, so it is asked before the first
        // requests go out.
        grid.setThumbnailProvider([](BrowsePresetsProxyModel*, const QModelIndex& index) {
            return index.data(Qt::DisplayRole).toString() == QLatin1String("A1") ? pixmapOf({8, 8}, Qt::blue)
                                                                                  : QPixmap();
        });
        server.submitted.clear();
        grid.initialize(anImage(), &manager, &host);
        grid.setViewportSize(QSize(300, 300));
        grid.setRevealedRect(QRectF(0, 0, 300, 100), false);
        EXPECT_EQ(requestedLooks(), (QStringList{"A0", "A2", "A3"}));
        EXPECT_EQ(frameOf(grid, QStringLiteral("A1"))->pixmap().size(), QSize(8, 8));
    }
    {
        // An image that cannot be rendered shows why on every cell.
        MediaItemPtr damaged = anImage();
        damaged->mediaFile().setValidity(1);
        RecordingGrid grid(&server);
        server.submitted.clear();
        grid.initialize(damaged, &manager, &host);
        grid.setViewportSize(QSize(300, 300));
        grid.setRevealedRect(QRectF(0, 0, 300, 100), false);
        // No request is sent for a damaged file; the cells get their picture without the server.
        EXPECT_TRUE(server.submitted.isEmpty());
        EXPECT_FALSE(frameOf(grid, QStringLiteral("A0"))->pixmap().isNull());
    }
}

TEST_F(BrowseGridTest, ArrowKeysWalkAcrossInReadingOrderAndDownByColumnOpeningCategoriesOnTheWay)
{
    auto* grid = new RecordingGrid(&server);
    grid->initialize(anImage(), &manager, &host);
    BrowseGraphicsView view(grid);
    ASSERT_NO_FATAL_FAILURE(showView(view, 400));
    const auto current = [grid] {
        return grid->selectionModel()->currentIndex().data(Qt::DisplayRole).toString();
    };
    // Gaining the focus with nothing current takes the first preset.
    view.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.hasFocus(); }));
    EXPECT_EQ(current(), QStringLiteral("A0"));

    // Four columns: A holds A0..A9 in three rows, B holds B1, B2, Shipped.
    const struct
    {
        Qt::Key key;
        QString from, to;
    } steps[] = {
        {Qt::Key_Right, "A0", "A1"}, {Qt::Key_Right, "A9", "B1"},    {Qt::Key_Left, "A0", "Shipped"},
        {Qt::Key_Right, "Shipped", "A0"}, {Qt::Key_Down, "A0", "A4"}, {Qt::Key_Down, "A8", "B1"},
        {Qt::Key_Down, "B1", "A1"},   {Qt::Key_Up, "A0", "A7"},      {Qt::Key_Down, "A6", "Shipped"},
    };
    for (const auto& step : steps) {
        // Each step sets its own starting cell, so a wrong move in one does not carry over into
        // the next.
        grid->selectionModel()->setCurrentIndex(grid->proxyModel()->indexForUuid(find(step.from)->uuid().toString()),
                                                QItemSelectionModel::ClearAndSelect);
        QTest::keyClick(&view, step.key);
        EXPECT_EQ(current(), step.to) << step.from.toStdString() << " " << step.key;
    }

    // Into a collapsed category: it opens, and the view scrolls to the cell.
    const QModelIndex b = grid->proxyModel()->indexForUuid(find(QStringLiteral("B1"))->uuid().toString()).parent();
    // Closes the category through the model, as the parent index of a preset is its category.
    grid->proxyModel()->setData(b, false, BrowsePresetsModel::RevealedRole);
    grid->selectionModel()->setCurrentIndex(grid->proxyModel()->indexForUuid(find(QStringLiteral("A9"))->uuid().toString()),
                                            QItemSelectionModel::ClearAndSelect);
    QTest::keyClick(&view, Qt::Key_Right);
    EXPECT_EQ(current(), QStringLiteral("B1"));
    EXPECT_TRUE(b.data(BrowsePresetsModel::RevealedRole).toBool());
}

TEST_F(BrowseGridTest, MenusOfCellsAndHeadersAndABlankCategoryNameIsRefused)
{
    auto* grid = new RecordingGrid(&server);
    grid->initialize(anImage(), &manager, &host);
    BrowseGraphicsView view(grid);
    ASSERT_NO_FATAL_FAILURE(showView(view, 600));
    // Right-clicks the item and chooses the entry (empty: closes the menu);
    // returns the menu's entries.
    const auto rightClick = [&](QGraphicsItem* item, const QString& choice) {
        QStringList shown;
        QTimer::singleShot(100, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction* action : menu->actions()) {
                shown << (action->isSeparator() ? QStringLiteral("-") : action->text());
                if (action->text() == choice)
                    menu->setActiveAction(action);
            }
            QTest::keyClick(menu, choice.isEmpty() ? Qt::Key_Escape : Qt::Key_Return);
        });
        const QPoint at = view.mapFromScene(item->sceneBoundingRect().center());
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, view.viewport()->mapToGlobal(at));
        QApplication::sendEvent(view.viewport(), &event);
        return shown;
    };
    EXPECT_EQ(rightClick(frameOf(*grid, QStringLiteral("A1")), QString()),
              (QStringList{"A > A1", "-", "Edit Name, Category, or Description", "Delete"}));
    // The right click made the cell current even though the menu was closed without a choice.
    EXPECT_EQ(grid->selectionModel()->currentIndex().data().toString(), QStringLiteral("A1"));
    grid->setRevealedRect(QRectF(0, 200, 320, 400), false);
    // A factory preset offers "Hide" where a user's preset offers editing and deletion.
    EXPECT_EQ(rightClick(frameOf(*grid, QStringLiteral("Shipped")), QString()),
              (QStringList{"B > Shipped", "-", "Hide"}));

    // Rename: a blank name changes nothing; a name is taken as typed. The
    // dialog stands just above the pointer, centred across it.
    grid->setRevealedRect(QRectF(0, 0, 320, 600), false);
    // In the middle of the screen there is room above the pointer, so the dialog's place need not
    // be corrected at an edge.
    QCursor::setPos(QGuiApplication::primaryScreen()->availableGeometry().center());
    QString typed = QStringLiteral("   ");
    QRect placed;
    QPoint pointer;
    // The text is captured by reference, so changing the variable later makes the same answerer
    // type the second name.
    LvInputDialog::setAnswerer([&typed, &placed, &pointer](LvInputDialog& dialog) {
        placed = dialog.placedGeometry();
        pointer = QCursor::pos();
        dialog.setTextValue(typed);
        dialog.accept();
    });
    EXPECT_EQ(rightClick(grid->categoryFrames().value(QStringLiteral("A")), QStringLiteral("Rename")),
              (QStringList{"A", "-", "Rename"}));
    EXPECT_EQ(find(QStringLiteral("A3"))->presetCategory(), QStringLiteral("A"));
    ASSERT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(placed));
    // QRect::bottom() is the last row inside the rectangle, so one more gives the edge that
    // touches the pointer. The centre below may be off by one because of rounding.
    EXPECT_EQ(placed.bottom() + 1, pointer.y());
    EXPECT_LE(qAbs(placed.center().x() - pointer.x()), 1);
    typed = QStringLiteral("My Looks ");
    rightClick(grid->categoryFrames().value(QStringLiteral("A")), QStringLiteral("Rename"));
    // TearDown() clears the message boxes' answerer but not this one, which refers to locals of
    // this test.
    LvInputDialog::setAnswerer({});
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(find(QStringLiteral("A%1").arg(i))->presetCategory(), QStringLiteral("My Looks ")) << i;
    // The current preset stays current.
    EXPECT_EQ(grid->selectionModel()->currentIndex().data().toString(), QStringLiteral("Shipped"));
}

TEST_F(BrowseGridTest, CtrlClicksLetTheCurrentCellGoShiftClicksChangeNothingAndAHiddenCurrentIsNotPassedOn)
{
    auto* grid = new RecordingGrid(&server);
    grid->initialize(anImage(), &manager, &host);
    BrowseGraphicsView view(grid);
    ASSERT_NO_FATAL_FAILURE(showView(view, 600));
    grid->updateRevealedItems();
    const auto click = [&](const char* name, Qt::KeyboardModifiers modifiers, Qt::MouseButton button) {
        BrowseControlFrame* frame = frameOf(*grid, QString::fromUtf8(name));
        ASSERT_TRUE(frame) << name;
        QTest::mouseClick(view.viewport(), button, modifiers, view.mapFromScene(frame->sceneBoundingRect().center()));
    };
    const auto idOf = [this](const char* name) {
        // A null name stands for no current preset, whose identifier is empty.
        return name ? find(QString::fromUtf8(name))->uuid().toString() : QString();
    };
    // The steps build on one another: "A2" is chosen, Shift on "A3" leaves it, Ctrl moves to "A3",
    // Ctrl on the same cell lets it go, Ctrl takes "A1", and a plain click moves to "B1".
    const struct
    {
        const char* cell;
        Qt::KeyboardModifiers modifiers;
        const char* current;
    } steps[] = {
        {"A2", Qt::NoModifier, "A2"},   {"A3", Qt::ShiftModifier, "A2"},  {"A3", Qt::ControlModifier, "A3"},
        {"A3", Qt::ControlModifier, nullptr}, {"A1", Qt::ControlModifier, "A1"}, {"B1", Qt::NoModifier, "B1"},
    };
    for (const auto& step : steps) {
        click(step.cell, step.modifiers, Qt::LeftButton);
        EXPECT_EQ(grid->currentPresetId(), idOf(step.current)) << step.cell << " " << int(step.modifiers);
    }
    QSignalSpy current(grid, &BrowseGraphicsWidget::currentPresetIdChanged);
    // A search that hides the current preset leaves none, rather than pass
    // it to a neighbour the user did not choose.
    grid->setFilter(QStringLiteral("B2"));
    EXPECT_TRUE(grid->currentPresetId().isEmpty());
    // One signal with a null identifier: listeners hear once that nothing is current and are not
    // sent through a neighbouring preset on the way.
    ASSERT_EQ(current.size(), 1);
    EXPECT_TRUE(current.at(0).at(0).value<QUuid>().isNull());
}

TEST_F(BrowseGridTest, TheBrowserOpensOnTheChosenPresetAndANewColumnCountKeepsACurrentPresetInSightOnly)
{
    // The manager's choice, far down the list, is current and in sight.
    manager.selectPreset(find(QStringLiteral("B2"))->uuid());
    QWidget window;
    auto* grid = new RecordingGrid(&server);
    auto* view = new BrowseGraphicsView(grid, &window);
    window.resize(320, 150);
    view->resize(320, 150);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    view->initialize(anImage(), &manager, &host);
    EXPECT_EQ(view->currentPresetId(), find(QStringLiteral("B2"))->uuid());
    ASSERT_TRUE(QTest::qWaitFor([&] { return frameOf(*grid, QStringLiteral("B2")) != nullptr; }, 5000));

    const struct
    {
        // "A5" is in sight at the top of the list, and with one column it would move to the sixth
        // row, so the view has to follow it. "B2" is out of sight before the change and must not
        // pull the view down.
        const char* current;
        int columns;
        bool inSight;
    } cases[] = {{"A5", 1, true}, {"B2", 2, false}};
    for (const auto& c : cases) {
        grid->setColumns(4);
        view->verticalScrollBar()->setValue(0);
        view->reloadAndSelect(find(QString::fromUtf8(c.current))->uuid());
        // Selecting a preset scrolls to it, so the bar is put back to the top to give both cases
        // the same starting view.
        view->verticalScrollBar()->setValue(0);
        QTest::qWait(50);
        // This is the starting condition of the case; if it did not hold, the same check after the
        // column change would say nothing.
        ASSERT_EQ(frameOf(*grid, QString::fromUtf8(c.current)) != nullptr, c.inSight) << c.current;
        grid->setColumns(c.columns);
        QTest::qWait(50);
        EXPECT_EQ(frameOf(*grid, QString::fromUtf8(c.current)) != nullptr, c.inSight) << c.current;
    }
}

TEST_F(BrowseGridTest, SearchAndAcceptFunctionNarrowTheGridAndADoubleClickActivates)
{
    auto* grid = new RecordingGrid(&server);
    grid->initialize(anImage(), &manager, &host);
    BrowseGraphicsView view(grid);
    ASSERT_NO_FATAL_FAILURE(showView(view, 600));
    grid->setFilter(QStringLiteral("Shipped"));
    EXPECT_EQ(grid->filter(), QStringLiteral("Shipped"));
    grid->updateRevealedItems();
    EXPECT_EQ(names(*grid), QStringList{"Shipped"});
    grid->setFilter(QString());
    // The function is asked about categories as well as presets. Refusing the category "B" takes
    // its presets along, which leaves the ten of "A".
    grid->setAcceptFunction([](BrowsePresetsModel*, const QModelIndex& index) {
        return index.data(Qt::DisplayRole).toString() != QLatin1String("B");
    });
    grid->updateRevealedItems();
    EXPECT_EQ(names(*grid).size(), 10);
    EXPECT_FALSE(grid->categoryFrames().contains(QStringLiteral("B")));
    grid->clearAcceptFunction();
    grid->updateRevealedItems();
    // The ten presets of "A" and three of "B" are back once the function is cleared.
    EXPECT_EQ(names(*grid).size(), 13);

    QSignalSpy activated(grid, &BrowseGraphicsWidget::thumbnailActivated);
    const QPoint a2 = view.mapFromScene(frameOf(*grid, QStringLiteral("A2"))->sceneBoundingRect().center());
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, a2);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, a2);
    ASSERT_EQ(activated.size(), 1);
    EXPECT_EQ(activated.at(0).at(0).value<QUuid>(), find(QStringLiteral("A2"))->uuid());
}

} // namespace

namespace {

QImage solidPixmapImage(const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::red);
    return image;
}

// A frame as the view shows it: its own ground and what its children draw.
QImage paintedWithChildren(QGraphicsWidget& item)
{
    QGraphicsScene scene;
    scene.addItem(&item);
    QImage image(item.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    // A new image has undefined contents, and a transparent ground keeps unpainted pixels apart
    // from painted ones.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    scene.render(&painter, QRectF(image.rect()), item.sceneBoundingRect());
    painter.end();
    // The caller keeps the item. A scene deletes what it still holds when it is destroyed, so the
    // item is taken out before the scene goes.
    scene.removeItem(&item);
    return image;
}

} // namespace

// A new cell is 50 x 50 with a thumbnail area of 40 x 20, a new header
// 100 x 30 and open; a size set again is no change at all.
TEST(BrowseControlFrame, NewFramesHaveTheirSizesAndAnUnchangedSizeDoesNothing)
{
    BrowseControlFrame cell;
    EXPECT_EQ(cell.frameSize(), QSizeF(50, 50));
    EXPECT_EQ(cell.size(), QSizeF(50, 50));
    EXPECT_EQ(cell.pixmapSize(), QSize(40, 20));
    BrowseCategoryControlFrame header;
    EXPECT_EQ(header.frameSize(), QSizeF(100, 30));
    EXPECT_EQ(header.size(), QSizeF(100, 30));
    EXPECT_TRUE(header.isRevealed());
    // The grid places the frames; their size stays what it set.
    cell.setFrameSize(QSizeF(100, 80));
    // A size given from outside, as a layout might do, does not stick; setFrameSize() is the way
    // to change it.
    cell.resize(300, 300);
    EXPECT_EQ(cell.size(), QSizeF(100, 80));
    QSignalSpy moved(&cell, &QGraphicsWidget::geometryChanged);
    // The height differs from 80 by a rounding error. Treating it as equal keeps such noise from
    // causing a new layout each time.
    cell.setFrameSize(QSizeF(100, 80.00000000000001));
    EXPECT_TRUE(moved.isEmpty());
    EXPECT_EQ(cell.frameSize(), QSizeF(100, 80));
}

// Each click on a cell is one of its four signals, by the modifier; a right
// click on a cell or a header hands out the frame's index with the event,
// which stays accepted, and the index of a row removed meanwhile is invalid.
TEST(BrowseControlFrame, AClickIsOneOfFourSignalsAndARightClickHandsOutTheIndex)
{
    QStandardItemModel model;
    model.appendRow(new QStandardItem(QStringLiteral("Cell")));
    model.appendRow(new QStandardItem(QStringLiteral("Header")));
    QGraphicsScene scene;
    auto* cell = new BrowseControlFrame;
    auto* header = new BrowseCategoryControlFrame;
    scene.addItem(cell);
    scene.addItem(header);
    cell->setFrameSize(QSizeF(100, 80));
    header->setFrameSize(QSizeF(200, 30));
    header->setPos(0, 100);
    // Each frame is tied to a row of a small model, so the index it hands out can be compared and
    // the row removed under it later.
    cell->setModelIndex(model.index(0, 0));
    header->setModelIndex(model.index(1, 0));
    QGraphicsView view(&scene);
    view.setSceneRect(0, 0, 200, 130);
    view.resize(240, 170);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QPoint onCell = view.mapFromScene(cell->sceneBoundingRect().center());
    QSignalSpy clicked(cell, &BrowseControlFrame::pixmapClicked);
    QSignalSpy toggled(cell, &BrowseControlFrame::pixmapToggleClicked);
    QSignalSpy extended(cell, &BrowseControlFrame::pixmapExtendClicked);
    QSignalSpy activated(cell, &BrowseControlFrame::pixmapActivated);
    // Alt alone (or with another modifier but Ctrl or Shift) is no click.
    const struct
    {
        Qt::KeyboardModifiers modifiers;
        // Ctrl decides even together with Alt, while Alt or Meta alone gives no signal; null
        // stands for that.
        QSignalSpy* expected;
    } clicks[] = {{Qt::NoModifier, &clicked},
                  {Qt::ControlModifier, &toggled},
                  {Qt::ShiftModifier, &extended},
                  {Qt::ControlModifier | Qt::AltModifier, &toggled},
                  {Qt::AltModifier, nullptr},
                  {Qt::MetaModifier, nullptr}};
    for (const auto& each : clicks) {
        QTest::mouseClick(view.viewport(), Qt::LeftButton, each.modifiers, onCell);
        for (QSignalSpy* spy : {&clicked, &toggled, &extended, &activated})
            EXPECT_EQ(spy->size(), spy == each.expected ? 1 : 0) << int(each.modifiers);
        for (QSignalSpy* spy : {&clicked, &toggled, &extended})
            spy->clear();
        // Waiting longer than the double-click interval keeps the next press from being taken as
        // the second half of a double click.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
    }
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, onCell);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, onCell);
    EXPECT_EQ(activated.size(), 1);

    // The header answers a plain click on its arrow only, and leaves its
    // arrow to the grid.
    QSignalSpy revealed(header, &BrowseCategoryControlFrame::revealedClicked);
    const QPoint arrow = view.mapFromScene(header->mapToScene(header->disclosureRect().center()));
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ShiftModifier, arrow);
    EXPECT_TRUE(revealed.isEmpty());
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, arrow);
    EXPECT_EQ(revealed.size(), 1);
    // The header reports the click and leaves its own state alone, so it still counts as open
    // here.
    EXPECT_TRUE(header->isRevealed());

    const auto rightClick = [&view](const QPoint& at) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, view.viewport()->mapToGlobal(at));
        QApplication::sendEvent(view.viewport(), &event);
        return event.isAccepted();
    };
    QList<QModelIndex> asked;
    bool accepted = false;
    // The event is valid during the signal alone, so its state is read here and not after the
    // click.
    const auto record = [&](const QModelIndex& index, QGraphicsSceneContextMenuEvent* event) {
        asked << index;
        accepted = event && event->isAccepted();
    };
    QObject::connect(cell, &BrowseControlFrame::contextMenuRequested, record);
    QObject::connect(header, &BrowseCategoryControlFrame::contextMenuRequested, record);
    EXPECT_TRUE(rightClick(onCell));
    EXPECT_TRUE(rightClick(view.mapFromScene(header->sceneBoundingRect().center())));
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked.at(0), model.index(0, 0));
    EXPECT_EQ(asked.at(1), model.index(1, 0));
    EXPECT_TRUE(accepted);
    // The cell's row goes while the cell is still on show. The signal must still come, and with an
    // invalid index, not that of the row that moved up.
    model.removeRow(0);
    EXPECT_TRUE(rightClick(onCell));
    ASSERT_EQ(asked.size(), 3);
    EXPECT_FALSE(asked.at(2).isValid());
}

// A cell is its name label above its thumbnail, a header its path beside its
// disclosure button, each laid out in the frame; a click lands on the child
// under it, and the frame passes it on as its own.
TEST(BrowseControlFrame, ChildItemsShowTheFrameAndAreWhatIsClicked)
{
    BrowseControlMaster master;
    QGraphicsScene scene;
    auto* cell = new BrowseControlFrame(&master);
    auto* header = new BrowseCategoryControlFrame(&master);
    scene.addItem(cell);
    scene.addItem(header);
    cell->setFrameSize(QSizeF(100, 80));
    cell->setText(QStringLiteral("Portrait"));
    cell->setPixmap(QPixmap::fromImage(solidPixmapImage({90, 50})), QSize(90, 50));
    header->setFrameSize(QSizeF(200, 30));
    header->setPos(0, 100);
    header->setText(QStringLiteral("Camera/Portrait"));

    ClickableGraphicsWidget* name = cell->nameLabel();
    ClickableGraphicsWidget* thumbnail = cell->thumbnail();
    ASSERT_TRUE(name && thumbnail);
    EXPECT_EQ(name->parentItem(), cell);
    EXPECT_EQ(thumbnail->parentItem(), cell);
    // Margins of 4, a name row of 20 less 4 at its right, the rest below.
    EXPECT_EQ(name->geometry(), QRectF(4, 4, 88, 20));
    // The child is two pixels larger each way than the 90 x 50 picture area, one pixel on each
    // side for the border.
    EXPECT_EQ(thumbnail->geometry(), QRectF(4, 24, 92, 52));
    EXPECT_EQ(name->text(), QStringLiteral("Portrait"));
    // Equal cache keys mean that the child shows the very pixmap the frame fitted and not another
    // one of the same look.
    EXPECT_EQ(thumbnail->pixmapItem()->pixmap().cacheKey(), cell->fittedThumbnail().cacheKey());
    EXPECT_TRUE(thumbnail->pixmapItem()->isVisible());

    PathGraphicsWidget* path = header->pathLabel();
    ClickableGraphicsWidget* button = header->disclosureButton();
    ASSERT_TRUE(path && button);
    EXPECT_EQ(path->parentItem(), header);
    EXPECT_EQ(button->parentItem(), header);
    EXPECT_EQ(path->path(), QStringLiteral("Camera/Portrait"));
    EXPECT_EQ(path->components(), QStringList({QStringLiteral("Camera"), QStringLiteral("Portrait")}));
    EXPECT_EQ(header->text(), QStringLiteral("Camera/Portrait"));
    // 12 x 20 at the right end, within margins of 4 and 4 and 5 above.
    EXPECT_EQ(button->geometry(), QRectF(180, 9, 12, 20));
    EXPECT_EQ(header->disclosureRect(), button->geometry());
    EXPECT_EQ(button->pixmapItem()->pixmap().cacheKey(), master.downArrowPixmap().cacheKey());
    header->setRevealed(false);
    EXPECT_EQ(button->pixmapItem()->pixmap().cacheKey(), master.leftArrowPixmap().cacheKey());
    header->setRevealed(true);
    EXPECT_EQ(button->pixmapItem()->pixmap().cacheKey(), master.downArrowPixmap().cacheKey());

    QGraphicsView view(&scene);
    view.setSceneRect(0, 0, 200, 130);
    view.resize(240, 170);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QSignalSpy cellClicked(cell, &BrowseControlFrame::pixmapClicked);
    QSignalSpy cellToggled(cell, &BrowseControlFrame::pixmapToggleClicked);
    QSignalSpy cellExtended(cell, &BrowseControlFrame::pixmapExtendClicked);
    QSignalSpy cellActivated(cell, &BrowseControlFrame::pixmapActivated);
    const struct
    {
        ClickableGraphicsWidget* source; // the item under the pointer
        QPointF at;                      // in the cell
        Qt::KeyboardModifiers modifiers;
        bool doubled;
        QSignalSpy* expected;
    } clicks[] = {
        {name, {30, 14}, Qt::NoModifier, false, &cellClicked},
        {thumbnail, {50, 50}, Qt::NoModifier, false, &cellClicked},
        {thumbnail, {50, 50}, Qt::ControlModifier, false, &cellToggled},
        {name, {30, 14}, Qt::ShiftModifier, false, &cellExtended},
        {thumbnail, {50, 50}, Qt::NoModifier, true, &cellActivated},
        {cell, {2, 40}, Qt::NoModifier, false, &cellClicked}, // the margin is the cell's own
    };
    for (const auto& each : clicks) {
        SCOPED_TRACE(testing::Message() << each.at.x() << "," << each.at.y() << " " << int(each.modifiers));
        // The source can be the cell itself, as in the last case; it is a ClickableGraphicsWidget
        // too, so the same four spies fit.
        QSignalSpy plain(each.source, &ClickableGraphicsWidget::clicked);
        QSignalSpy toggle(each.source, &ClickableGraphicsWidget::toggleClicked);
        QSignalSpy extend(each.source, &ClickableGraphicsWidget::extendClicked);
        QSignalSpy activate(each.source, &ClickableGraphicsWidget::activated);
        const QPoint on = view.mapFromScene(cell->mapToScene(each.at));
        // An item that still held the mouse from the case before would receive this click instead
        // of the one under the pointer.
        ASSERT_EQ(scene.mouseGrabberItem(), nullptr);
        if (each.doubled) {
            // A real double click begins with a plain click. Its signals are cleared, so what is
            // counted afterwards belongs to the second press and its release.
            QTest::mouseClick(view.viewport(), Qt::LeftButton, each.modifiers, on);
            cellClicked.clear();
            plain.clear();
            QTest::mouseDClick(view.viewport(), Qt::LeftButton, each.modifiers, on);
            QTest::mouseRelease(view.viewport(), Qt::LeftButton, each.modifiers, on);
        } else {
            QTest::mouseClick(view.viewport(), Qt::LeftButton, each.modifiers, on);
        }
        // The child itself heard it, and the cell emitted exactly one signal.
        EXPECT_EQ(plain.size() + toggle.size() + extend.size() + activate.size(), 1);
        for (QSignalSpy* spy : {&cellClicked, &cellToggled, &cellExtended, &cellActivated}) {
            EXPECT_EQ(spy->size(), spy == each.expected ? 1 : 0);
            spy->clear();
        }
        QTest::qWait(QApplication::doubleClickInterval() + 50);
    }

    // The header opens or closes from its button alone.
    QSignalSpy revealed(header, &BrowseCategoryControlFrame::revealedClicked);
    QSignalSpy buttonClicked(button, &ClickableGraphicsWidget::clicked);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.mapFromScene(path->sceneBoundingRect().center()));
    EXPECT_TRUE(revealed.isEmpty());
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.mapFromScene(button->sceneBoundingRect().center()));
    EXPECT_EQ(buttonClicked.size(), 1);
    EXPECT_EQ(revealed.size(), 1);
}

TEST(BrowseControlFrame, ThumbnailsAreFittedIntoTheAreaBelowTheNameAndOnlyRendersGetABorder)
{
    // The canvas is the thumbnail area (cell less 10 x 30) plus one pixel all
    // round; the picture is centred on it in whole pixels.
    const QColor border("#d8d8d8");
    const struct
    {
        QSize cell;
        QSize picture;
        QSize renderedSize; // invalid: a placeholder
        QSize shown;        // empty: no thumbnail at all
        QPoint at;
    } cases[] = {
        {{100, 80}, {16, 16}, {-1, -1}, {16, 16}, {38, 18}},  // a small placeholder is never enlarged
        {{100, 80}, {400, 300}, {-1, -1}, {66, 50}, {13, 1}}, // a large one is shrunk
        {{100, 80}, {90, 50}, {90, 50}, {90, 50}, {1, 1}},    // a render for this area: as it is
        {{100, 80}, {60, 50}, {90, 50}, {60, 50}, {16, 1}},
        {{130, 110}, {60, 50}, {90, 50}, {96, 80}, {13, 1}}, // a render for a smaller cell: enlarged
        {{15, 35}, {16, 16}, {-1, -1}, {}, {}},               // too small for a thumbnail
        {{14, 80}, {16, 16}, {-1, -1}, {}, {}},
        {{15, 50}, {16, 16}, {-1, -1}, {5, 5}, {1, 8}},
    };
    // A 100 x 80 cell has an area of 90 x 50 and a canvas of 92 x 52. A 400 x 300 picture shrinks
    // to 66 x 50 and stands at (92 - 66) / 2 = 13. In the 130 x 110 cell the area is 120 x 80, so
    // a 60 x 50 render grows by 1.6 to 96 x 80.
    for (const auto& each : cases) {
        BrowseControlFrame frame;
        frame.setFrameSize(each.cell);
        frame.setPixmap(QPixmap::fromImage(solidPixmapImage(each.picture)), each.renderedSize);
        const QImage fitted = frame.fittedThumbnail().toImage();
        SCOPED_TRACE(testing::Message() << each.cell.width() << "x" << each.cell.height() << " "
                                        << each.picture.width() << "x" << each.picture.height());
        if (each.shown.isEmpty()) {
            EXPECT_TRUE(fitted.isNull());
            // The reported area does not go below 5 x 5, so a caller never gets an empty or
            // negative size even where no thumbnail is drawn.
            EXPECT_EQ(frame.pixmapSize(), QSize(5, 5));
            continue;
        }
        EXPECT_EQ(fitted.size(), frame.pixmapSize() + QSize(2, 2));
        const QRect picture(each.at, each.shown);
        EXPECT_EQ(fitted.pixelColor(picture.topLeft()), QColor(Qt::red));
        EXPECT_EQ(fitted.pixelColor(picture.bottomRight()), QColor(Qt::red));
        const bool rendered = each.renderedSize.isValid();
        // These are the pixels diagonally outside two opposite corners: the border's corners
        // around a render, and nothing around a placeholder.
        for (const QPoint outside : {picture.topLeft() - QPoint(1, 1), picture.bottomRight() + QPoint(1, 1)}) {
            if (rendered) {
                EXPECT_EQ(fitted.pixelColor(outside), border);
            } else if (fitted.rect().contains(outside)) {
                EXPECT_EQ(fitted.pixelColor(outside).alpha(), 0);
            }
        }
        // Two pixels out the canvas is transparent again, so the border is one pixel wide.
        if (rendered && fitted.rect().contains(picture.topLeft() - QPoint(2, 2))) {
            EXPECT_EQ(fitted.pixelColor(picture.topLeft() - QPoint(2, 2)).alpha(), 0);
        }
    }
    // Device pixels: a placeholder of twice the density keeps its density.
    BrowseControlFrame dense;
    dense.setFrameSize(QSizeF(100, 80));
    QPixmap twice = QPixmap::fromImage(solidPixmapImage({400, 300}));
    twice.setDevicePixelRatio(2);
    dense.setPixmap(twice);
    // The 90 x 50 area has 180 x 100 device pixels at twice the density. The extra pixel on each
    // side is a device pixel and is not doubled.
    EXPECT_EQ(dense.fittedThumbnail().size(), QSize(182, 102));
    EXPECT_EQ(dense.fittedThumbnail().devicePixelRatio(), 2);
}

TEST(BrowseControlFrame, CellsAndHeadersPaintTheirStyleColoursWithTheNameAboveThePicture)
{
    const auto paintOf = [](QGraphicsWidget& item) { return paintedWithChildren(item); };
    const auto holds = [](const QImage& image, const QRect& area, const QColor& colour) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (image.pixelColor(x, y) == colour)
                    return true;
        return false;
    };
    const struct
    {
        bool current;
        QColor ground;
        QColor name;
    } cases[] = {{false, QColor("#1d1d1d"), QColor("#d8d8d8")}, {true, QColor("#d8d8d8"), QColor("#555555")}};
    for (const auto& each : cases) {
        BrowseControlFrame cell;
        cell.setFrameSize(QSizeF(120, 100));
        cell.setText(QStringLiteral("IIIIIIII"));
        cell.setCurrent(each.current);
        const QImage painted = paintOf(cell);
        EXPECT_EQ(painted.pixelColor(1, 1), each.ground) << each.current;
        // No picture is set, so this point in the thumbnail area shows the cell's ground as the
        // margin does.
        EXPECT_EQ(painted.pixelColor(60, 90), each.ground) << each.current;
        EXPECT_TRUE(holds(painted, QRect(4, 4, 108, 20), each.name)) << each.current;
        // The name's colour must stay out of the area below, which shows that the text keeps to
        // its own row.
        EXPECT_FALSE(holds(painted, QRect(4, 24, 112, 72), each.name)) << each.current;
    }
    BrowseCategoryControlFrame header;
    header.setFrameSize(QSizeF(200, 30));
    header.setText(QStringLiteral("IIII/IIII"));
    const QImage painted = paintOf(header);
    EXPECT_EQ(painted.pixelColor(1, 1), QColor("#464646"));
    EXPECT_TRUE(holds(painted, QRect(4, 4, 100, 22), QColor("#d8d8d8")));
}

// The name of a cell and the path of a header take the style's text colour
// as it stands when they are made: frames made after the style was reloaded
// with another one show it, frames made before keep theirs.
TEST(BrowseControlFrame, FramesMadeAfterAStyleReloadTakeItsTextColour)
{
    StyleManager* style = StyleManager::instance();
    ASSERT_TRUE(style);
    QFile builtIn(QStringLiteral(":/res/palette.txt"));
    ASSERT_TRUE(builtIn.open(QIODevice::ReadOnly | QIODevice::Text));
    QString palette = QString::fromUtf8(builtIn.readAll());
    // If the palette lacked this line, the replacement would change nothing and the test would
    // compare a style with itself.
    ASSERT_TRUE(palette.contains(QStringLiteral("Text:#d8d8d8\n")));
    palette.replace(QStringLiteral("Text:#d8d8d8\n"), QStringLiteral("Text:#12ab34\n"));
    const QString override = style->resourceDir() + QStringLiteral("/palette.txt");
    ASSERT_TRUE(QDir().mkpath(style->resourceDir()));
    const auto paintOf = [](QGraphicsWidget& item) { return paintedWithChildren(item); };
    const auto holds = [](const QImage& image, const QColor& colour) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) == colour)
                    return true;
        return false;
    };
    const auto made = [] {
        auto cell = std::make_unique<BrowseControlFrame>();
        cell->setFrameSize(QSizeF(120, 100));
        cell->setText(QStringLiteral("IIIIIIII"));
        auto header = std::make_unique<BrowseCategoryControlFrame>();
        header->setFrameSize(QSizeF(200, 30));
        header->setText(QStringLiteral("IIII/IIII"));
        return std::make_pair(std::move(cell), std::move(header));
    };
    // Made while the built-in style is in force; these frames are the ones expected to keep its
    // colour.
    auto before = made();
    {
        // The block closes the file, so its contents are on disk before the style is read again.
        QFile file(override);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(palette.toUtf8());
    }
    style->reloadStyle();
    auto after = made();
    // The override goes and the style is restored before the checks, so a failure leaves nothing
    // behind for other tests. The later frames are thus painted under the old style and still show
    // the new colour, which they can have taken only when they were made.
    QFile::remove(override);
    style->reloadStyle();
    const QColor reloaded("#12ab34");
    EXPECT_TRUE(holds(paintOf(*after.first), reloaded));
    EXPECT_TRUE(holds(paintOf(*after.second), reloaded));
    EXPECT_FALSE(holds(paintOf(*before.first), reloaded));
    EXPECT_FALSE(holds(paintOf(*before.second), reloaded));
    // Shows that the search finds the old colour where it should be, so the negative checks above
    // are not passing for want of any text.
    EXPECT_TRUE(holds(paintOf(*before.first), QColor("#d8d8d8")));
}

TEST_F(BrowseGridTest, ACellOrHeaderActsWhenTheButtonIsLetGoOnItNotWhenPressed)
{
    auto* grid = new RecordingGrid(&server);
    grid->initialize(anImage(), &manager, &host);
    BrowseGraphicsView view(grid);
    ASSERT_NO_FATAL_FAILURE(showView(view, 600));
    grid->updateRevealedItems();
    BrowseControlFrame* a2 = frameOf(*grid, QStringLiteral("A2"));
    ASSERT_TRUE(a2);
    // Showing the view may already have made a preset current, so the value is kept and compared
    // instead of being expected empty.
    const QString before = grid->currentPresetId();
    const QPoint on = view.mapFromScene(a2->sceneBoundingRect().center());
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, on);
    EXPECT_EQ(grid->currentPresetId(), before);
    // Dragged off before it is let go: nothing is chosen.
    const QPoint off = view.mapFromScene(a2->sceneBoundingRect().bottomRight() + QPointF(40, 40));
    QTest::mouseMove(view.viewport(), off);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, off);
    EXPECT_EQ(grid->currentPresetId(), before);
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, on);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, on);
    EXPECT_EQ(grid->currentPresetId(), find(QStringLiteral("A2"))->uuid().toString());
    answerFrom(0);
    view.grab().save(QDir::temp().filePath(QStringLiteral("preset-grid-cells.png")));

    BrowseCategoryControlFrame* header = grid->categoryFrames().value(QStringLiteral("A"));
    ASSERT_TRUE(header);
    const qreal height = grid->contentSize().height();
    const QPoint arrow = view.mapFromScene(header->mapToScene(header->disclosureRect().center()));
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, arrow);
    // The press by itself leaves the category open; the release closes it, and the double click
    // below starts from that closed state.
    EXPECT_EQ(grid->contentSize().height(), height);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, arrow);
    EXPECT_LT(grid->contentSize().height(), height);
    // A double click on the arrow (press, release, the second press and its
    // release) opens it once, on its first click.
    QSignalSpy toggled(header, &BrowseCategoryControlFrame::revealedClicked);
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, arrow);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, arrow);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, arrow);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, arrow);
    // If the second press or its release counted as well, the category would be closed again and
    // its height would not be back.
    EXPECT_EQ(toggled.count(), 1);
    EXPECT_EQ(grid->contentSize().height(), height);
}

namespace {

// A click on a cell the view shows only in part scrolls the whole cell into
// sight.
TEST_F(BrowseGridTest, AClickedHalfHiddenCellComesIntoSight)
{
    auto* grid = new RecordingGrid(&server);
    grid->initialize(anImage(), &manager, &host);
    BrowseGraphicsView view(grid);
    ASSERT_NO_FATAL_FAILURE(showView(view, 200));
    grid->updateRevealedItems();
    // Worked out anew at each call, since the click below scrolls the view.
    const auto visible = [&view] { return view.mapToScene(view.viewport()->rect()).boundingRect(); };
    BrowseControlFrame* cut = nullptr;
    for (BrowseControlFrame* frame : grid->presetFrames()) {
        const QRectF cell = frame->sceneBoundingRect();
        // Picks a cell with more than 10 pixels in sight and its lower edge out of it. In a view
        // 200 high that is the third row, which runs from 180 to 255.
        if (cell.top() < visible().bottom() - 10 && cell.bottom() > visible().bottom())
            cut = frame;
    }
    ASSERT_NE(cut, nullptr);
    // The name is kept because the frame may serve another cell after the scroll; the cell is then
    // looked up again by it.
    const QString name = cut->text();
    // The middle of the cut cell may lie below the viewport, so the click goes 5 pixels above the
    // visible edge, inside the part that shows.
    const QPoint on = view.mapFromScene(QPointF(cut->sceneBoundingRect().center().x(), visible().bottom() - 5));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, on);
    EXPECT_EQ(grid->currentPresetId(), find(name)->uuid().toString());
    QCoreApplication::processEvents();
    BrowseControlFrame* shown = frameOf(*grid, name);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(visible().contains(shown->sceneBoundingRect())) << name.toStdString();
}

} // namespace
