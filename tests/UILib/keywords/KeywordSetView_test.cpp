/*
 * Drives a KeywordSetView with synthetic mouse, drag and drop events and checks the signals,
 * pixels and sizes that result. The fixture shows the view over the proxy model of a sample
 * library's manager, with all rows expanded, and finds rows by their text or kind. The rules for a
 * drop are also tested alone, through the static decideDrop and a table of cases. Drops built here
 * carry no drag source, so a test that wants them accepted calls trustDrops() first.
 */
#include "AutoScrollDetector.h"
#include "KeywordDrag.h"
#include "KeywordManager.h"
#include "KeywordSetModel.h"
#include "KeywordSetProxyModel.h"
#include "KeywordSetView.h"
#include "KeywordWidget.h"
#include "SampleKeywordLibrary.h"
#include "UiGrab.h"
#include "KeywordTestPaths.h"
#include "VirtualPathsPoolPrivate.h"

#include <QApplication>
#include <QDrag>
#include <QMouseEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QColor>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Drop = KeywordSetView::Drop;

// Places > Europe > Rome and Travel > Italy in the library, sets Travel
// and Colors, over the real keyword manager.
class KeywordSetViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sample = std::make_unique<SampleKeywordLibrary>();
        ASSERT_TRUE(sample->filled);
        manager = sample->manager.get();
        view.setModel(manager->keywordSetProxyModel());
        // Rows under a collapsed parent have an empty visualRect, and the tests aim their events
        // and grabs at those rectangles.
        view.expandAll();
        view.resize(300, 600);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    void TearDown() override
    {
        // The model comes from the manager that sample owns, and the view outlives this method, so
        // the view is detached before sample is destroyed.
        view.setModel(nullptr);
        sample.reset();
    }
    static void deliver() { deliverKeywordEvents(); }
    // Searches depth first and returns the first row with this text below parent, or an invalid
    // index. A text can occur more than once: Travel is both a library keyword and a set, and
    // Italy appears under both. A caller that needs one of them passes its parent or uses
    // setRow().
    QModelIndex row(const QString& text, const QModelIndex& parent = QModelIndex()) const
    {
        const QAbstractItemModel* model = view.model();
        for (int r = 0; r < model->rowCount(parent); ++r) {
            const QModelIndex index = model->index(r, 0, parent);
            if (index.data().toString() == text)
                return index;
            const QModelIndex below = row(text, index);
            if (below.isValid())
                return below;
        }
        return QModelIndex();
    }
    // Looks at top-level rows alone and compares the kind as well as the text, so neither a
    // keyword row nor a group of another kind can be taken for the set.
    QModelIndex setRow(const QString& name) const
    {
        for (int r = 0; r < view.model()->rowCount(); ++r) {
            const QModelIndex index = view.model()->index(r, 0);
            if (index.data().toString() == name && index.data(Qt::UserRole + 1).toInt() == KeywordSetView::SetKind)
                return index;
        }
        return QModelIndex();
    }
    // A drop as Qt hands it over: one from another program has no source.
    bool drop(const QModelIndex& at, const VirtualPath& keyword, int setType, const QString& setName)
    {
        QMimeData data;
        data.setData(QStringLiteral("application/json"), KeywordDrag::payload(keyword, setType, setName));
        const QPoint pos = view.visualRect(at).center();
        // Qt hands a drop to the widget that took the drag's entry.
        QDragEnterEvent enter(pos, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &enter);
        QDropEvent event(pos, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Starts from ignored, so an accepted event afterwards is the view's own answer. The
        // result is true only if both the entry and the drop were accepted.
        event.ignore();
        QApplication::sendEvent(view.viewport(), &event);
        return enter.isAccepted() && event.isAccepted();
    }
    // Drags of this program, as Qt names their source during a real drag.
    void trustDrops()
    {
        // Replaces the view's check with one that passes every event. Without it these drops are
        // refused, as ADropFromAnotherProgramIsRefused expects.
        view.setSourceCheck([](const QDropEvent*) { return true; });
    }

    std::unique_ptr<SampleKeywordLibrary> sample;
    KeywordManager* manager = nullptr;
    KeywordSetView view;
};

} // namespace

TEST(KeywordSetViewDrops, MovesWithinAGroupAndAddsAcrossGroups)
{
    const VirtualPath rome = kw({ "Places", "Europe", "Rome" });
    const QString all = QStringLiteral("All");
    // One drag and its expected outcome. setType and setName say which group the keyword was
    // dragged from, rowKind and rowPath describe the row under the pointer, and the ancestor pair
    // names the group that row belongs to. In the table, 1 goes with Recent, 2 with All, 3 with a
    // set and 4 with a keyword row.
    struct Case
    {
        const char* name;
        VirtualPath keyword;
        int setType;
        QString setName;
        int rowKind;
        VirtualPath rowPath;
        int ancestorKind;
        QString ancestorText;
        Drop::Action action;
        // Compared for a Move only, as set is for AddToSet; the other cases leave them empty.
        VirtualPath to;
        QString set;
    };
    // A move keeps the keyword's last name and puts it under the target: Places/Europe/Rome
    // dropped on Travel becomes Travel/Rome, and on the All row just Rome. Where that gives the
    // path it already has, nothing happens: on its parent Places/Europe, Rome would again be
    // Places/Europe/Rome, and Sea on All would again be Sea.
    const Case cases[] = {
        { "onto the All row: to the top", rome, 2, all, 2, VirtualPath(), 2, all, Drop::Move, kw({ "Rome" }), {} },
        { "a top keyword onto the All row", kw({ "Sea" }), 2, all, 2, VirtualPath(), 2, all, Drop::Nothing, {}, {} },
        { "under another keyword", rome, 2, all, 4, kw({ "Travel" }), 2, all, Drop::Move, kw({ "Travel", "Rome" }), {} },
        { "onto itself", rome, 2, all, 4, rome, 2, all, Drop::Nothing, {}, {} },
        { "onto its parent", rome, 2, all, 4, kw({ "Places", "Europe" }), 2, all, Drop::Nothing, {}, {} },
        { "onto a set's keyword", rome, 2, all, 4, kw({ "Italy" }), 3, QStringLiteral("Travel"), Drop::AddToSet, {},
          QStringLiteral("Travel") },
        { "onto the Recent group", rome, 2, all, 1, kw({ "Recent" }), 1, QStringLiteral("Recent"), Drop::Nothing, {}, {} },
        { "under a keyword of the Recent group", rome, 1, QStringLiteral("Recent"), 4, kw({ "Sea" }), 1,
          QStringLiteral("Recent"), Drop::Move, kw({ "Sea", "Rome" }), {} },
        { "onto its parent in the Recent group", rome, 1, QStringLiteral("Recent"), 4, kw({ "Places", "Europe" }), 1,
          QStringLiteral("Recent"), Drop::Nothing, {}, {} },
        { "from Recent onto the Recent row", rome, 1, QStringLiteral("Recent"), 1, kw({ "Recent" }), 1,
          QStringLiteral("Recent"), Drop::Nothing, {}, {} },
        { "from a set onto All", rome, 3, QStringLiteral("Travel"), 2, VirtualPath(), 2, all, Drop::Nothing, {}, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Drop drop = KeywordSetView::decideDrop(c.keyword, c.setType, c.setName, c.rowKind, c.rowPath,
                                                     c.ancestorKind, c.ancestorText);
        EXPECT_EQ(drop.action, c.action);
        if (c.action == Drop::Move) {
            EXPECT_EQ(drop.to, c.to);
        }
        if (c.action == Drop::AddToSet) {
            EXPECT_EQ(drop.set, c.set);
        }
    }
}

TEST_F(KeywordSetViewTest, ADropOfThisProgramAddsToTheSetUnderIt)
{
    trustDrops();
    QSignalSpy added(&view, &KeywordSetView::addKeywordsToSetRequested);
    const QModelIndex colors = row(QStringLiteral("Colors"));
    ASSERT_TRUE(colors.isValid());
    // Makes sure the point drop() aims at really hits this row, so a later failure is not a matter
    // of layout or scrolling.
    EXPECT_EQ(view.indexAt(view.visualRect(colors).center()), colors);
    EXPECT_EQ(colors.data(Qt::UserRole + 1).toInt(), 3);
    EXPECT_TRUE(drop(colors, kw({ "Places", "Europe", "Rome" }), 2, QStringLiteral("All")));
    ASSERT_EQ(added.count(), 1);
    // Argument 1 of the signal is the name of the set that receives the keywords.
    EXPECT_EQ(added.first().at(1).toString(), QStringLiteral("Colors"));
    // Nothing on the Recent row.
    const QModelIndex recent = row(QStringLiteral("Recent"));
    ASSERT_TRUE(recent.isValid());
    EXPECT_FALSE(drop(recent, kw({ "Places", "Europe", "Rome" }), 2, QStringLiteral("All")));
    EXPECT_EQ(added.count(), 1);
}

// Leaves out trustDrops(), so the view's own source check decides. Colors would otherwise take the
// keyword, and All would move it to the top.
TEST_F(KeywordSetViewTest, ADropFromAnotherProgramIsRefused)
{
    QSignalSpy added(&view, &KeywordSetView::addKeywordsToSetRequested);
    QSignalSpy moved(&view, &KeywordSetView::moveKeywordRequested);
    EXPECT_FALSE(drop(row(QStringLiteral("Colors")), kw({ "Places", "Europe", "Rome" }), 2, QStringLiteral("All")));
    EXPECT_FALSE(drop(row(QStringLiteral("All")), kw({ "Places", "Europe", "Rome" }), 2, QStringLiteral("All")));
    // Neither count can be negative, so a sum of 0 means that neither signal was sent.
    EXPECT_EQ(added.count() + moved.count(), 0);
}

TEST_F(KeywordSetViewTest, AKeywordRowDragsItsPathAndGroup)
{
    QByteArray dragged;
    // Stands in for running the drag, which would wait for a real pointer to release it. The
    // payload is copied here because the test reads it after the event has been handled.
    view.setDragRunner([&](QDrag* drag) { dragged = drag->mimeData()->data(QStringLiteral("application/json")); });
    const QModelIndex italy = row(QStringLiteral("Italy"), setRow(QStringLiteral("Travel")));
    ASSERT_TRUE(italy.isValid());
    const QPoint at = view.visualRect(italy).center();
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, at);
    // A move event has no button of its own, so the held left button goes into the buttons
    // argument. The 30 pixels are meant to exceed the distance at which a press turns into a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(at + QPoint(30, 0)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &move);
    // The path is the one inside the set, Italy alone, not the library's Travel/Italy. The
    // comparison is on the exact text, so the order of the keys counts too.
    EXPECT_EQ(dragged.toStdString(), R"({"dragType":"keyword","keyword":["Italy"],"setName":"Travel","setType":3})");
}

// Keyword rows are drawn as keyword chips, sized by the chip, and show
// whether the current images carry the keyword.
TEST_F(KeywordSetViewTest, KeywordRowsAreChipsThatShowTheCarriedKeywords)
{
    const QModelIndex italy = row(QStringLiteral("Italy"), setRow(QStringLiteral("Travel")));
    ASSERT_TRUE(italy.isValid());
    // A separate chip with the same keyword supplies the expected height, so the check follows the
    // chip's size hint instead of a fixed number; the row adds 2 pixels to it.
    KeywordWidget chip;
    chip.setKeyword(italy.data(Qt::UserRole + 2).value<VirtualPath>());
    chip.setCheckable(true);
    EXPECT_EQ(view.visualRect(italy).height(), chip.sizeHint().height() + 2);
    // Handles pending events before grabbing, so a repaint or layout change asked for just before
    // is in the picture.
    const auto rowPicture = [this, &italy] {
        QCoreApplication::processEvents();
        return view.viewport()->grab(view.visualRect(italy)).toImage();
    };
    const QImage plain = rowPicture();
    view.setCheckedKeywords({ italy.data(Qt::UserRole + 2).value<VirtualPath>() });
    EXPECT_TRUE(view.isKeywordChecked(italy.data(Qt::UserRole + 2).value<VirtualPath>()));
    const QImage carried = rowPicture();
    EXPECT_NE(plain, carried);
    // The style's chip grounds: COLOR8 when not carried, COLOR11 when carried.
    const QPoint inside(4 * carried.devicePixelRatio(), carried.height() / 2);
    EXPECT_EQ(QColor(plain.pixel(inside)), QColor("#272727"));
    EXPECT_EQ(QColor(carried.pixel(inside)), QColor("#646464"));
    // The call replaces the whole list, so an empty one unchecks the keyword, and the row must
    // then match its first picture pixel for pixel.
    view.setCheckedKeywords({});
    EXPECT_EQ(rowPicture(), plain);
    UiGrab::of(view, QStringLiteral("keyword-set-view"));
}

// A set row shows whether it is the selected set and whether a dragged
// keyword would land on it: filled, or framed in the action colour.
TEST_F(KeywordSetViewTest, TheSelectedSetIsFilledAndTheDropTargetFramed)
{
    const QModelIndex colors = setRow(QStringLiteral("Colors"));
    ASSERT_TRUE(colors.isValid());
    // The explicit update() asks for a repaint of the whole viewport before the grab, whatever the
    // change before it was.
    const auto rowPicture = [this, &colors] {
        view.viewport()->update();
        QCoreApplication::processEvents();
        return view.viewport()->grab(view.visualRect(colors)).toImage();
    };
    view.selectionModel()->clearSelection();
    const QImage plain = rowPicture();
    const qreal ratio = plain.devicePixelRatio();
    // Picks a device pixel inside the first logical pixel of the row, where the frame's left side
    // runs: x is 0 at ratio 1 and 1 at ratio 2. The height is already in device pixels.
    const QPoint frame(int(ratio / 2), plain.height() / 2);
    EXPECT_NE(QColor(plain.pixel(frame)), QColor("#98dcfb"));
    view.selectionModel()->select(colors, QItemSelectionModel::ClearAndSelect);
    const QImage selected = rowPicture();
    EXPECT_EQ(QColor(selected.pixel(frame)), QColor("#464646"));
    // Deselected again, so the mark is tested alone and not on top of the selection's fill.
    view.selectionModel()->clearSelection();
    view.model()->setData(colors, true, KeywordSetView::MarkedRole);
    EXPECT_EQ(QColor(rowPicture().pixel(frame)), QColor("#98dcfb"));
    // The mark is kept through the model, not the view's selection, so it has to be taken back
    // explicitly before the final grab.
    view.model()->setData(colors, false, KeywordSetView::MarkedRole);
    UiGrab::of(view, QStringLiteral("keyword-set-view-rows"));
}

// The view grows with the rows its model gains, starts on the All row and
// takes no other kind of model.
TEST_F(KeywordSetViewTest, TheHeightFollowsNewRowsAndOnlyTheSetModelIsTaken)
{
    EXPECT_EQ(view.currentIndex().data(Qt::UserRole + 1).toInt(), KeywordSetView::AllKind);
    const int before = view.sizeHint().height();
    manager->addKeywordSet(QStringLiteral("Beach"));
    deliver();
    ASSERT_TRUE(setRow(QStringLiteral("Beach")).isValid());
    // One new set without keywords adds one row, so the height must grow by exactly that row's
    // height.
    EXPECT_EQ(view.sizeHint().height(), before + view.visualRect(setRow(QStringLiteral("Beach"))).height());
    QStandardItemModel other;
    QAbstractItemModel* kept = view.model();
    // The foreign model is refused without an error and the earlier one stays in place.
    view.setModel(&other);
    EXPECT_EQ(view.model(), kept);
    // Its width comes from the host; an empty model leaves the 20 pixels
    // under the last row.
    EXPECT_EQ(view.sizeHint().width(), 0);
    KeywordSetModel source;
    KeywordSetProxyModel empty(&source);
    empty.setFilter(QStringLiteral("matches no row"));
    ASSERT_EQ(empty.rowCount(), 0);
    // Declared after the proxy and its source, so it is destroyed before the models it uses.
    KeywordSetView bare;
    bare.setModel(&empty);
    EXPECT_EQ(bare.sizeHint(), QSize(0, 20));
}

// The view is as tall as its rows, so its host scrolls: a drag near the
// visible bottom, or near the top (20 px lower than the edge), starts the
// host's scrolling; the middle, a leave or a drop stops it.
TEST_F(KeywordSetViewTest, ADragNearTheVisibleEdgesScrollsTheHost)
{
    trustDrops();
    AutoScrollDetector* detector = view.autoScrollDetector();
    ASSERT_NE(detector, nullptr);
    QMimeData data;
    data.setData(QStringLiteral("application/json"),
                 KeywordDrag::payload(kw({ "Places", "Europe", "Rome" }), 2, QStringLiteral("All")));
    const int height = view.viewport()->height();
    // Keeps the sampled points apart: even at a height of 121 the middle is at 60, below the top
    // zone that ends between 35 and 45, and the bottom point is at 118.
    ASSERT_GT(height, 120);
    const auto move = [&](int y) {
        QDragMoveEvent event(QPoint(10, y), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &event);
    };
    // The drag has to enter the viewport before it moves there, as Qt passes the moves to the
    // widget that accepted the entry.
    QDragEnterEvent enter(QPoint(10, height / 2), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &enter);
    struct Case
    {
        int y;
        bool scrolling;
        AutoScrollDetector::Direction direction;
    };
    // The order matters, since the detector keeps its state between cases: the middle follows the
    // bottom and 45 follows 35, so both show that scrolling stops and not merely that it never
    // began. The direction given for a stopped case is not compared.
    const Case cases[] = {
        { height - 3, true, AutoScrollDetector::Down },
        { height / 2, false, AutoScrollDetector::Down },
        { 35, true, AutoScrollDetector::Up },
        { 45, false, AutoScrollDetector::Up },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        move(c.y);
        EXPECT_EQ(detector->isScrolling(), c.scrolling);
        if (c.scrolling) {
            EXPECT_EQ(detector->direction(), c.direction);
        }
    }
    // Starts the scrolling again, because the last case left it stopped and the leave would
    // otherwise have nothing to end.
    move(height - 3);
    ASSERT_TRUE(detector->isScrolling());
    QDragLeaveEvent leave;
    QApplication::sendEvent(view.viewport(), &leave);
    EXPECT_FALSE(detector->isScrolling());
}
