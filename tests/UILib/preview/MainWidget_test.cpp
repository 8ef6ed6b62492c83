/*
 * Exercises the preview area as a whole: which rows its views show for a selection, how layouts
 * place the views, and how zoom, pins, stored choices, notices and menus behave. Most tests build
 * a fresh widget over a fake thumbnail list with start(), act on the list or the widget, and
 * compare the rows shown with a list worked out by hand. The list says which item is current, the
 * widget places a block of rows around it, and the page offset is the distance from the current
 * item to the block's first row. Views follow the list while the widget is active. Settings are
 * cleared before a widget is built, since it takes its first state from them.
 */
#include "FakeThumbnailList.h"
#include "MainGraphicsView.h"
#include "MainScene.h"
#include "MainView.h"
#include "MainWidget.h"
#include "NotificationWindows.h"
#include "PreviewHooks.h"
#include "PreviewItem.h"
#include "RecordingRequestServer.h"
#include "SharedSettings.h"
#include "SimpleMediaItemsModel.h"
#include "ThumbnailControlMaster.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGraphicsView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// An active preview area over a recording server, following a fake grid of
// `rows` image items.
class MainWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override { SharedSettings().remove(QStringLiteral("MainWidget")); }

    void start(int rows, MainWidget::Layout layout = MainWidget::Single, int width = 1000, int height = 800)
    {
        // The old widget goes before its settings are removed and before its list is replaced.
        // What it stored is then wiped with the rest, and it never refers to a deleted list.
        widget.reset();
        SharedSettings().remove(QStringLiteral("MainWidget"));
        list = std::make_unique<FakeThumbnailList>(rows);
        widget = std::make_unique<MainWidget>(nullptr, &server);
        widget->resize(width, height);
        widget->init(&list->model);
        widget->setThumbnailList(list.get());
        widget->setLayout(layout);
        widget->show();
        // Comes last of the setup, because the views take items from the list once the area is
        // active. From here on a click on the list reaches them.
        widget->activate();
        QCoreApplication::processEvents();
    }

    // The rows the layout's views show, -1 for an empty view.
    QList<int> shown() const
    {
        QList<int> rows;
        for (int i = 0; i < MainWidget::viewCount(widget->layout()); ++i)
            rows.append(FakeThumbnailList::row(widget->views().at(i)->thumbnailModel()));
        return rows;
    }
    QList<int> shownItems() const
    {
        // These are the items the area pages through, not just those on screen: with item 4 of ten
        // current, the single view shows 4 while this gives 4 to 9.
        QList<int> rows;
        for (const QPersistentModelIndex& index : widget->shownItems())
            rows.append(index.row());
        return rows;
    }
    MainView* view(int i) const { return widget->views().at(i); }
    // The user's click on a view's pin button.
    void clickPin(int i)
    {
        // Pressing the real button also covers what the area does after a user's pin or unpin,
        // such as dealing the rows out again, which a test of the flag alone would miss.
        auto* pin = view(i)->findChild<QToolButton*>(QStringLiteral("pinButton"));
        QTest::mouseClick(pin, Qt::LeftButton);
    }

    RecordingRequestServer server;
    std::unique_ptr<FakeThumbnailList> list;
    std::unique_ptr<MainWidget> widget;

    void TearDown() override { widget.reset(); }
};

TEST_F(MainWidgetTest, TheViewsFollowTheCurrentItem)
{
    struct Case {
        const char* name;
        MainWidget::Layout layout;
        QList<int> clicks;
        QList<int> views;
        int pageOffset;
    };
    // Worked out from the paging rule: the block starts at current + offset,
    // held inside the list, and stays put when the new item is on screen.
    const QList<Case> cases = {
        {"single shows the current item", MainWidget::Single, {4}, {4}, 0},
        {"the last item ends the block: 10 - 4 - 9", MainWidget::Quad, {9}, {6, 7, 8, 9}, -3},
        {"picking a shown item keeps the block: 0 - 2", MainWidget::Quad, {4, 6}, {4, 5, 6, 7}, -2},
        {"stepping back puts it last: 1 - 2", MainWidget::Vertical, {5, 4}, {3, 4}, -1},
        {"stepping back to the start: -0", MainWidget::Vertical, {1, 0}, {0, 1}, 0},
    };
    for (const Case& c : cases) {
        // A new widget for each case, because the offset depends on the items visited before. In
        // Vertical, a click on 5 shows 5 and 6. Item 4 is then off screen and before the block, so
        // it is put last: the block is 3 and 4, with offset 3 - 4 = -1. From 1 back to 0 the same
        // step would start at -1, and is held at 0.
        start(10, c.layout);
        for (int row : c.clicks)
            list->click(row);
        EXPECT_EQ(shown(), c.views) << c.name;
        EXPECT_EQ(widget->pageOffset(), c.pageOffset) << c.name;
    }
    start(10);
    list->click(4);
    EXPECT_EQ(shownItems(), (QList<int>{4, 5, 6, 7, 8, 9}));
}

TEST_F(MainWidgetTest, PinnedViewsKeepTheirItemAndTheOthersSkipIt)
{
    start(10, MainWidget::Quad);
    list->click(2);
    EXPECT_EQ(shown(), (QList<int>{2, 3, 4, 5}));
    clickPin(0);
    ASSERT_TRUE(view(0)->isPinned());
    list->click(6);
    // View 0 keeps item 2; the three others follow from item 6.
    EXPECT_EQ(shown(), (QList<int>{2, 6, 7, 8}));
    // Item 2 is on the pinned view: the others show what follows it.
    list->click(2);
    EXPECT_EQ(shown(), (QList<int>{2, 3, 4, 5}));
    // Back to 1: offset 1 - 3 from 1 starts before the list, so at 0; 2 is skipped.
    list->click(1);
    EXPECT_EQ(shown(), (QList<int>{2, 0, 1, 3}));
    clickPin(0);  // unpinned by the user: back in the block
    EXPECT_FALSE(view(0)->isPinned());
    // Item 1 is still current and the block starts at 0, so item 2 takes its ordinary place
    // between 1 and 3 again.
    EXPECT_EQ(shown(), (QList<int>{0, 1, 2, 3}));
}

TEST_F(MainWidgetTest, ViewsAllPinnedToOneItemMoveTogether)
{
    start(10, MainWidget::Vertical);
    list->click(3);
    view(1)->setPinned(true);
    // Vertical shows 3 and 4, so view 1 is given item 3 by hand. With both views pinned to the
    // same item no view is free to follow the list, and a new current item moves them together
    // with their pins kept.
    view(1)->load(list->at(3));
    view(0)->setPinned(true);
    list->click(7);
    EXPECT_EQ(shown(), (QList<int>{7, 7}));
    EXPECT_TRUE(view(0)->isPinned() && view(1)->isPinned());
}

TEST_F(MainWidgetTest, AMultipleSelectionIsPagedInListOrder)
{
    start(20, MainWidget::Vertical);
    // The rows are given out of order on purpose. Paging uses list order, 3, 8, 15, so the item
    // after 8 is 15. Making 15 current leaves the block alone, since it is already on screen as
    // the second view.
    list->select({15, 3, 8});
    list->makeCurrent(8);
    EXPECT_EQ(shown(), (QList<int>{8, 15}));
    list->makeCurrent(15);
    EXPECT_EQ(shown(), (QList<int>{8, 15}));
    EXPECT_EQ(widget->pageOffset(), -1);
}

TEST_F(MainWidgetTest, PagingStepsAWholePage)
{
    start(20, MainWidget::Six);
    list->click(0);
    EXPECT_EQ(shown(), (QList<int>{0, 1, 2, 3, 4, 5}));
    widget->pageNext();
    EXPECT_EQ(list->current, 6);
    EXPECT_EQ(shown(), (QList<int>{6, 7, 8, 9, 10, 11}));
    widget->pagePrevious();
    // Going back makes the item just before the block current, 6 - 1 = 5, and it stands last on
    // its page. It is not the page's first item, 0.
    EXPECT_EQ(list->current, 5);
    EXPECT_EQ(shown(), (QList<int>{0, 1, 2, 3, 4, 5}));
    list->click(0);
    widget->pagePrevious();
    // At the start of the list there is no earlier page, so the current item stays where it is.
    EXPECT_EQ(list->current, 0);
    widget->setLayout(MainWidget::Single);
    list->click(3);
    widget->pageNext();  // nothing to page in one view
    EXPECT_EQ(list->current, 3);
}

TEST_F(MainWidgetTest, LayoutsPlaceTheirViews)
{
    struct Case {
        MainWidget::Layout layout;
        QSize size;
        QList<QRect> rects;  // by inclusive corners
        QList<int> barPositions;
    };
    // QRect's corners are inclusive, so a view ending at the right edge of a 1000-pixel widget has
    // 999 as its right.
    const auto r = [](int l, int t, int rr, int b) { return QRect(QPoint(l, t), QPoint(rr, b)); };
    // W / 2, W / 3 and the 2- and 3-pixel gaps worked by hand for each size.
    const QList<Case> cases = {
        {MainWidget::Single, {1000, 800}, {r(0, 0, 999, 799)}, {0}},
        {MainWidget::Vertical, {1000, 800}, {r(0, 0, 497, 799), r(502, 0, 999, 799)}, {0, 0}},
        {MainWidget::Horizontal, {1000, 800}, {r(0, 0, 999, 397), r(0, 402, 999, 799)}, {0, 1}},
        {MainWidget::Columns, {900, 800}, {r(0, 0, 297, 799), r(301, 0, 598, 799), r(602, 0, 899, 799)}, {0, 0, 0}},
        {MainWidget::Rows, {1000, 800}, {r(0, 0, 999, 263), r(0, 268, 999, 531), r(0, 536, 999, 799)}, {0, 0, 0}},
        {MainWidget::Quad,
         {1001, 601},
         {r(0, 0, 497, 297), r(503, 0, 1000, 297), r(0, 303, 497, 600), r(503, 303, 1000, 600)},
         {0, 0, 1, 1}},
        {MainWidget::Six,
         {1000, 800},
         {r(0, 0, 330, 397), r(334, 0, 664, 397), r(669, 0, 999, 397), r(0, 402, 330, 799), r(334, 402, 664, 799),
          r(669, 402, 999, 799)},
         {0, 0, 0, 1, 1, 1}},
    };
    // Each size is the whole-number share less 2. In Vertical 1000 / 2 - 2 = 498, giving 0 to 497
    // and, measured from the far edge, 502 to 999. At the Quad's odd width 1001 / 2 is still 500,
    // so the views stay 498 wide and the gap grows from 4 to 5 pixels. In Six 1000 / 3 - 2 = 331,
    // and the two gaps are 3 and 4 pixels.
    for (const Case& c : cases) {
        start(10, c.layout, c.size.width(), c.size.height());
        // Runs over the views outside the layout too, which must be hidden, not merely left at an
        // old place.
        for (int i = 0; i < MainWidget::kViewCount; ++i) {
            const bool inLayout = i < c.rects.size();
            EXPECT_EQ(view(i)->isVisible(), inLayout) << c.layout << " view " << i;
            if (!inLayout)
                continue;
            EXPECT_EQ(view(i)->geometry(), c.rects.at(i)) << c.layout << " view " << i;
            // Position 0 puts the bar above the image and 1 below it. The lower views of
            // Horizontal, Quad and Six have it below, while Rows keeps it above in all three.
            EXPECT_EQ(view(i)->controlsPosition(), c.barPositions.at(i)) << c.layout << " view " << i;
            // The bar above the image sits at the view's top; below, at its bottom.
            if (c.layout != MainWidget::Single) {
                QWidget* bar = view(i)->controls();
                EXPECT_TRUE(bar->isVisible());
                EXPECT_EQ(bar->geometry().top() == 0, c.barPositions.at(i) == 0) << c.layout << " view " << i;
            }
        }
    }
}

TEST_F(MainWidgetTest, APinnedItemMovesIntoTheSmallerLayout)
{
    start(10, MainWidget::Quad);
    list->click(0);
    view(3)->setPinned(true);  // item 3 stays with view 3
    // Views 2 and 3 drop out of the layout. The pinned item 3 goes to view 0, the first view
    // without a pin, and brings its pin along. View 1 then follows the new current item and shows
    // 4.
    widget->setLayout(MainWidget::Vertical);
    // View 0 showed the current item, so the moving item became current.
    EXPECT_EQ(list->current, 3);
    EXPECT_EQ(shown(), (QList<int>{3, 4}));
    EXPECT_TRUE(view(0)->isPinned());
    EXPECT_FALSE(view(2)->isVisible() || view(3)->isVisible());
    EXPECT_EQ(view(3)->thumbnailModel(), nullptr);
    EXPECT_FALSE(view(3)->isPinned());

    // No room: views 0 and 1 are pinned, so view 3's item is dropped.
    start(10, MainWidget::Quad);
    list->click(0);
    for (int i : {0, 1, 3})
        view(i)->setPinned(true);
    widget->setLayout(MainWidget::Vertical);
    EXPECT_EQ(shown(), (QList<int>{0, 1}));
    EXPECT_EQ(view(3)->thumbnailModel(), nullptr);
}

TEST_F(MainWidgetTest, SingleRefillsViewZeroAndBringsTheSplitBack)
{
    start(10);
    list->click(4);
    widget->setSplitMode(MainScene::OriginalLeft);
    widget->setLayout(MainWidget::Horizontal);
    EXPECT_EQ(widget->splitMode(), MainScene::NoSplit);
    // View 0 keeps item 4 by its pin while 8 becomes current on the other view. Single has one
    // view, which must show the current item, so the pin is given up.
    view(0)->setPinned(true);
    list->click(8);
    widget->setLayout(MainWidget::Single);
    EXPECT_EQ(shown(), (QList<int>{8}));
    EXPECT_FALSE(view(0)->isPinned());
    EXPECT_FALSE(view(0)->controlsVisible());
    // The split belongs to the single view: it is off in the Horizontal layout and comes back with
    // Single, both in the widget and in the scene.
    EXPECT_EQ(widget->splitMode(), MainScene::OriginalLeft);
    EXPECT_EQ(view(0)->scene()->splitMode(), MainScene::OriginalLeft);
}

TEST_F(MainWidgetTest, TheToggleGoesBetweenSingleAndThePreferredLayout)
{
    start(10);
    widget->setLayout(MainWidget::Quad);
    widget->setLayout(MainWidget::Single);
    QSignalSpy changes(widget.get(), &MainWidget::layoutChanged);
    widget->togglePreferredLayout();
    EXPECT_EQ(widget->layout(), MainWidget::Quad);
    widget->togglePreferredLayout();
    EXPECT_EQ(widget->layout(), MainWidget::Single);
    // Going to Single does not count as a preference, so the toggle still knows which layout to
    // return to.
    EXPECT_EQ(widget->preferredLayout(), MainWidget::Quad);
    EXPECT_EQ(changes.size(), 2);
    // Asking for the layout that is already shown changes nothing and returns false.
    EXPECT_FALSE(widget->setLayout(MainWidget::Single));
}

TEST_F(MainWidgetTest, StoredChoicesOutOfRangeFallBack)
{
    struct Case {
        const char* key;
        QVariant stored;
        std::function<int(const MainWidget&)> read;
        int expected;
    };
    const QList<Case> cases = {
        {"layout", 9, [](const MainWidget& w) { return int(w.layout()); }, MainWidget::Single},
        {"layout", -1, [](const MainWidget& w) { return int(w.layout()); }, MainWidget::Single},
        {"layout", "five", [](const MainWidget& w) { return int(w.layout()); }, MainWidget::Single},
        {"layout", 5, [](const MainWidget& w) { return int(w.layout()); }, MainWidget::Quad},
        {"sampleSize", 5, [](const MainWidget& w) { return w.sampleSize(); }, 1},
        {"sampleSize", 0, [](const MainWidget& w) { return w.sampleSize(); }, 0},
        {"displayState", 3, [](const MainWidget& w) { return w.displayState(); }, 0},
        {"displayState", 2, [](const MainWidget& w) { return w.displayState(); }, 2},
        {"preferredLayout", 7, [](const MainWidget& w) { return int(w.preferredLayout()); }, MainWidget::Horizontal},
    };
    // Each case stores one key and builds a widget, without a model or a list, so the value read
    // back comes from the constructor. The cases pair bad values with good ones at the edge of the
    // range: a sample size of 0 is kept, so zero is not taken for a missing value, while 5 gives
    // 1.
    for (const Case& c : cases) {
        SharedSettings().remove(QStringLiteral("MainWidget"));
        SharedSettings().setValue(QStringLiteral("MainWidget/%1").arg(QLatin1String(c.key)), c.stored);
        MainWidget fresh(nullptr, &server);
        EXPECT_EQ(c.read(fresh), c.expected) << c.key << " " << c.stored.toString().toStdString();
    }
    // What a widget leaves behind comes back.
    SharedSettings().remove(QStringLiteral("MainWidget"));
    {
        // The inner scope ends the first widget before the second one reads the settings. Columns
        // and unlinked views both differ from the defaults, so finding them proves that they were
        // stored.
        MainWidget first(nullptr, &server);
        first.setLayout(MainWidget::Columns);
        first.setViewsLinked(false);
    }
    MainWidget second(nullptr, &server);
    EXPECT_EQ(second.layout(), MainWidget::Columns);
    EXPECT_FALSE(second.viewsLinked());
}

// The overlays' stored fields are kept only where the items model offers
// them (or they are the three marks); with none left, the model's defaults.
TEST_F(MainWidgetTest, StoredOverlayFieldsTheModelDoesNotOfferFallBackToItsDefaults)
{
    SimpleMediaItemsModel model;
    const QList<int> offered = model.summaryFieldRoles();
    ASSERT_GE(offered.size(), 2);
    // Looks for a role that the model does not offer and that is not one of the three marks, since
    // marks are kept whether offered or not. If none is found it stays negative, and the ASSERT
    // below stops the test.
    int foreign = -1;
    for (int role = MediaItemsModel::FileNameRole; role <= 331 && foreign < 0; ++role)
        if (!offered.contains(role) && (role < MediaItemsModel::StarRatingRole || role > MediaItemsModel::PickFlagRole))
            foreign = role;
    ASSERT_GT(foreign, 0);
    const QString last = QString::number(offered.last());
    const struct
    {
        QStringList stored;
        QList<int> shown;
    } cases[] = {
        { { QString::number(foreign) }, model.defaultSummaryFieldRoles() },
        { { "x", "999" }, model.defaultSummaryFieldRoles() },
        { { last, QString::number(foreign), "278" }, { offered.last(), MediaItemsModel::StarRatingRole } },
    };
    for (const auto& c : cases) {
        SharedSettings().remove(QStringLiteral("MainWidget"));
        SharedSettings().setValue(QStringLiteral("MainWidget/shownSummaryFields"), c.stored);
        MainWidget fresh(nullptr, &server);
        // The stored fields can be checked only once the model is known, so init() has to run
        // before they are read. In the last case the foreign role is dropped while the offered one
        // and 278, the number of StarRatingRole, remain in their stored order.
        fresh.init(&model);
        EXPECT_EQ(fresh.shownSummaryFields(), c.shown) << c.stored.join(',').toStdString();
    }
}

TEST_F(MainWidgetTest, LinkedCommandsReachEveryViewWithAnItem)
{
    start(3, MainWidget::Quad);  // three items for four views
    list->click(0);
    ASSERT_EQ(shown(), (QList<int>{0, 1, 2, -1}));
    QList<double> before;
    for (int i = 0; i < 3; ++i)
        before.append(view(i)->scene()->previewScale());
    // Views start out linked, so the command reaches the three views with an item. The fourth is
    // empty and must simply be passed over.
    widget->zoomToScale(false, 0.5);
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(view(i)->scene()->previewScale(), 0.5) << i;
    widget->setViewsLinked(false);
    // Unlinked, the command reaches the view of the current item alone, so view 0 goes to 0.25
    // while view 1 stays at 0.5.
    widget->zoomToScale(false, 0.25);
    EXPECT_DOUBLE_EQ(view(0)->scene()->previewScale(), 0.25);  // the current item's view
    EXPECT_DOUBLE_EQ(view(1)->scene()->previewScale(), 0.5);
    // Linking again gives every view the first one's zoom.
    widget->setViewsLinked(true);
    EXPECT_DOUBLE_EQ(view(1)->scene()->previewScale(), 0.25);
    EXPECT_DOUBLE_EQ(view(2)->scene()->previewScale(), 0.25);
}

TEST_F(MainWidgetTest, WithoutAToolViewTheQueriesGiveTheirDefaultsAndCommandsReachNoView)
{
    start(2);
    list->click(0);
    ASSERT_TRUE(widget->hasToolView());
    const double shownScale = view(0)->scene()->previewScale();
    // clearToolView() takes the view to let go of, so passing every view leaves no tool view,
    // whichever one held it.
    for (MainView* each : widget->views())
        widget->clearToolView(each);
    // Half the shown scale differs from the present one, so a command that still reached the view
    // would show.
    widget->zoomToScale(false, shownScale / 2);
    EXPECT_DOUBLE_EQ(view(0)->scene()->previewScale(), shownScale);
    EXPECT_EQ(widget->currentPreviewPos(), QPointF(0.5, 0.5));
    EXPECT_DOUBLE_EQ(widget->currentPreviewScale(), 1.0);
    EXPECT_FALSE(widget->isCurrentZoomFit());
    EXPECT_EQ(widget->currentViewCenter(), QPointF(0, 0));
}

TEST_F(MainWidgetTest, WhileLimitedNoViewZoomsBeyondOneToOne)
{
    start(3, MainWidget::Horizontal);
    list->click(0);
    widget->setZoomLimited(true);
    EXPECT_TRUE(widget->isZoomLimited());
    // One image pixel to a device pixel at most; a farther zoom is free.
    widget->zoomToScale(false, 2.0);
    // The limit depends on the screen: with a device pixel ratio of 1 it is a scale of 1.0, with a
    // ratio of 2 it is 0.5.
    EXPECT_DOUBLE_EQ(view(0)->scene()->previewScale(), 1.0 / view(0)->scene()->previewItem()->devicePixelRatio());
    widget->zoomToScale(false, 0.5);
    EXPECT_DOUBLE_EQ(view(0)->scene()->previewScale(), 0.5);
    widget->setZoomLimited(false);
    widget->zoomToScale(false, 2.0);
    EXPECT_DOUBLE_EQ(view(0)->scene()->previewScale(), 2.0);
}

TEST_F(MainWidgetTest, OnlyTheCurrentItemsSceneSpeaksForTheArea)
{
    start(4, MainWidget::Vertical);
    list->click(0);
    const double fitted = widget->currentScale();
    QSignalSpy scales(widget.get(), &MainWidget::currentScaleChanged);
    // View 1 shows item 1, not the current item 0, so its report must neither be passed on nor
    // change the area's scale.
    emit view(1)->scene()->scaleChanged(0.3);
    EXPECT_EQ(scales.size(), 0);
    EXPECT_DOUBLE_EQ(widget->currentScale(), fitted);
    emit view(0)->scene()->scaleChanged(0.3);
    ASSERT_EQ(scales.size(), 1);
    EXPECT_DOUBLE_EQ(widget->currentScale(), 0.3);
}

// The navigator's re-centring reaches the views showing an item and says
// the user panned; the tool view maps a screen point into its image.
TEST_F(MainWidgetTest, RecenteringTheViewsCountsAsAPanAndTheToolViewMapsScreenPoints)
{
    start(3, MainWidget::Horizontal);
    list->click(0);
    // Zoomed in first, because an image that fits the view leaves nothing to pan.
    widget->zoomToScale(false, 2.0);
    // A point of the image, in its own pixels.
    const QRectF image = view(0)->scene()->previewItem()->boundingRect();
    // The two fractions differ, so a mix-up of x and y would show.
    const QPointF point(image.left() + 0.4 * image.width(), image.top() + 0.6 * image.height());
    QSignalSpy panned(widget.get(), &MainWidget::userPannedOrZoomed);
    widget->recenterViews(point.x(), point.y());
    EXPECT_EQ(panned.size(), 1);
    for (int i = 0; i < 2; ++i) {
        const QPointF centre = view(i)->scene()->viewCenter();
        EXPECT_NEAR(centre.x(), point.x(), 1.0) << i;
        EXPECT_NEAR(centre.y(), point.y(), 1.0) << i;
    }
    // The centre of the tool view on screen is that point, 0..1 across.
    MainView* tool = widget->toolView();
    ASSERT_TRUE(tool);
    const QPoint middle = tool->mapToGlobal(tool->rect().center());
    const QPointF mapped = widget->mapGlobalToImage(true, middle.x(), middle.y());
    EXPECT_EQ(mapped, tool->scene()->mapGlobalToImage(true, middle.x(), middle.y()));
    EXPECT_NEAR(mapped.x(), 0.4, 0.02);
    EXPECT_NEAR(mapped.y(), 0.6, 0.02);
    for (MainView* each : widget->views())
        widget->clearToolView(each);
    // Without a tool view there is no image to map into, and the answer is the middle, whatever
    // the screen point.
    EXPECT_EQ(widget->mapGlobalToImage(true, middle.x(), middle.y()), QPointF(0.5, 0.5));
}

// A scene's requests go to the area's own slots by name; a fit asked by a
// scene of a linked layout fits every view with an item.
TEST_F(MainWidgetTest, ASceneRequestReachesTheAreasSlotAndItsTargets)
{
    start(3, MainWidget::Horizontal);
    list->click(0);
    widget->zoomToScale(false, 2.0);
    ASSERT_FALSE(view(0)->scene()->isInZoomFitMode());
    QSignalSpy panned(widget.get(), &MainWidget::userPannedOrZoomed);
    // Sent by the view that does not show the current item. Since the views are linked, view 0 has
    // to fit as well.
    emit view(1)->scene()->zoomFitRequested();
    EXPECT_EQ(panned.size(), 1);
    EXPECT_TRUE(view(0)->scene()->isInZoomFitMode());
    EXPECT_TRUE(view(1)->scene()->isInZoomFitMode());
    const QMetaObject* meta = widget->metaObject();
    // indexOfSlot() compares the full signature as text and gives -1 for an unknown one, so a
    // changed name or argument type fails here, where a connection made by name would fail only at
    // run time.
    for (const char* slot : { "onSceneZoomFitRequested()", "onSceneZoomOneToOneRequested(QPointF)",
                              "onSceneZoomAtRequested(QPointF,double)", "onSceneMoveRequested(QPointF)",
                              "onScenePrevRequested()", "onSceneNextRequested()",
                              "onSceneCurrentRectangleChanged(QRectF)", "onSceneGeometryWillChange()",
                              "onSceneGeometryUpdated()", "onSceneScaleChanged(double)", "onSceneStepZoom(double)",
                              "onSceneZoomWasFit(double)", "onSceneZoomWasSetToOneToOne()",
                              "onSceneAnimationIsDone()", "onSceneAnimationStepHappened()", "onControlsClicked()",
                              "onControlsToggleClicked()", "onControlsExtendClicked()",
                              "onControlsDragStarted(Qt::KeyboardModifiers)", "onBatchBegun()" })
        EXPECT_GE(meta->indexOfSlot(slot), 0) << slot;
}

// The display state travels as the overlay's own type.
TEST_F(MainWidgetTest, TheDisplayStateSignalCarriesTheOverlaysState)
{
    start(1);
    widget->setDisplayState(InfoOverlay::InfoOverlayShownBriefly);
    QSignalSpy states(widget.get(), &MainWidget::displayStateChanged);
    widget->rotateDisplayState();
    ASSERT_EQ(states.size(), 1);
    EXPECT_EQ(states.first().at(0).value<InfoOverlay::DisplayState>(), InfoOverlay::InfoOverlayShown);
    EXPECT_EQ(widget->property("displayState").value<InfoOverlay::DisplayState>(), InfoOverlay::InfoOverlayShown);
    // setProperty() returns true only for a property the class declares with a type that fits. A
    // mere dynamic property would return false.
    EXPECT_TRUE(widget->setProperty("displayState", QVariant::fromValue(InfoOverlay::InfoOverlayHidden)));
    EXPECT_EQ(widget->displayState(), InfoOverlay::InfoOverlayHidden);
    EXPECT_EQ(states.size(), 2);
}

TEST_F(MainWidgetTest, TheBarRepeatsTheGridsGesturesForItsItem)
{
    start(6, MainWidget::Vertical);
    list->click(2);
    QWidget* bar = view(1)->controls();
    // View 1 shows item 3, next to the current item 2. Control toggles that item, Shift extends to
    // it, and a plain click makes it current, so each gesture must report row 3 and not row 2.
    QTest::mouseClick(bar, Qt::LeftButton, Qt::ControlModifier, QPoint(5, 5));
    EXPECT_EQ(list->toggled, QList<int>{3});
    QTest::mouseClick(bar, Qt::LeftButton, Qt::ShiftModifier, QPoint(5, 5));
    EXPECT_EQ(list->extended, QList<int>{3});
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QCoreApplication::processEvents();
    EXPECT_EQ(list->current, 3);
    // State 3 marks the view of the current item. View 0 has just lost that role and drops to 1.
    EXPECT_EQ(view(1)->highlightState(), 3);
    EXPECT_EQ(view(0)->highlightState(), 1);
}

// The ground of the views is a property by name, as preferences and style
// sheets set it.
TEST_F(MainWidgetTest, TheBackgroundBrushIsAPropertyThatReachesEveryView)
{
    start(2, MainWidget::Vertical);
    const QBrush red(QColor(0x80, 0, 0));
    ASSERT_TRUE(widget->setProperty("backgroundBrush", red));
    EXPECT_EQ(widget->property("backgroundBrush").value<QBrush>(), red);
    // Includes the views outside the Vertical layout, so that a later change of layout does not
    // bring up a view with the old background.
    for (int i = 0; i < MainWidget::kViewCount; ++i)
        EXPECT_EQ(view(i)->scene()->backgroundBrush(), red) << i;
}

TEST_F(MainWidgetTest, ADroppedThumbnailPinsTheViewAndTakesTheZoom)
{
    start(8, MainWidget::Vertical);
    list->click(6);  // item 7 on view 1
    view(0)->scene()->setZoom(QPointF(10, 10), 0.4);
    // Unloading and then setting and clearing the pin leaves view 1 empty and free, so the pin
    // found after the drop comes from the drop itself.
    view(1)->unload(false);
    view(1)->setPinned(true);  // an empty pinned view, as after a layout change
    view(1)->setPinned(false);
    ASSERT_EQ(view(1)->thumbnailModel(), nullptr);
    emit view(1)->thumbnailDropped(list->at(2));
    EXPECT_EQ(shown(), (QList<int>{6, 2}));
    EXPECT_TRUE(view(1)->isPinned());
    // The dropped item takes over the 0.4 set on view 0, rather than a fitted zoom of its own.
    EXPECT_DOUBLE_EQ(view(1)->scene()->previewScale(), 0.4);
    list->click(4);
    EXPECT_EQ(shown(), (QList<int>{4, 2}));
}

// The selection emptied in the model: the views take the list's current
// item again from the start of their block.
TEST_F(MainWidgetTest, SelectingNothingPutsTheCurrentItemBackFirst)
{
    SimpleMediaItemsModel items;
    for (int row = 0; row < 10; ++row) {
        auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(400, 300));
        // Only read items can be selected.
        item->setFilled(true);
        items.appendMediaItem(item);
    }
    const struct
    {
        MainWidget::Layout layout;
        int selectedBefore;
        QList<int> before, after;
    } cases[] = {
        // Stepping back from 8 to 4 put 4 last; with no selection it leads.
        {MainWidget::Vertical, 1, {3, 4}, {4, 5}},
        {MainWidget::Quad, 3, {1, 2, 3, 4}, {4, 5, 6, 7}},
    };
    for (const auto& c : cases) {
        start(10, c.layout);
        widget.reset();
        // Replaces the widget made by start(), whose model is the fake's. This one takes its
        // selection from the real items, while the current item still comes from the fake list.
        widget = std::make_unique<MainWidget>(nullptr, &server);
        widget->resize(1000, 800);
        widget->init(&items);
        widget->setThumbnailList(list.get());
        widget->setLayout(c.layout);
        widget->show();
        QItemSelection chosen;
        for (int row = 0; row < c.selectedBefore; ++row)
            chosen.select(items.index(row, 0), items.index(row, 0));
        items.selectionModel()->select(chosen, QItemSelectionModel::ClearAndSelect);
        widget->activate();
        list->click(8);
        // In Quad the click on 8 shows 6 to 9. Item 4 lies before that block and is put last, so
        // the views show 1 to 4 with offset -3. Clearing the selection resets the offset to 0, and
        // the block becomes 4 to 7.
        list->click(4);
        EXPECT_EQ(shown(), c.before) << c.selectedBefore;
        items.selectionModel()->clearSelection();
        EXPECT_EQ(shown(), c.after) << c.selectedBefore;
        EXPECT_EQ(widget->pageOffset(), 0);
    }
}

TEST_F(MainWidgetTest, DeactivatingEmptiesAndUnpinsEveryView)
{
    start(5, MainWidget::Vertical);
    list->click(1);
    view(1)->setPinned(true);
    QSignalSpy active(widget.get(), &MainWidget::activeChanged);
    // An open crop is finished with the preview, whichever way it goes.
    bool cropping = true;
    int finished = 0;
    PreviewHooks::setCropToolActive([&cropping] { return cropping; });
    // Ending the crop also clears the flag, as a real tool would stop being active. Two views are
    // let go, yet the tool must be finished exactly once.
    PreviewHooks::setFinishCropTool([&] {
        ++finished;
        cropping = false;
    });
    widget->deactivate();
    // The hooks hold references to locals of this test, so they are removed as soon as they have
    // served.
    PreviewHooks::reset();
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(shown(), (QList<int>{-1, -1}));
    EXPECT_FALSE(view(1)->isPinned());
    ASSERT_EQ(active.size(), 1);
    list->click(3);  // no longer followed
    EXPECT_EQ(shown(), (QList<int>{-1, -1}));
    widget->activate();
    // Item 3 became current while the area was inactive. Activating reads the list afresh, so
    // nothing of the earlier block or pin remains.
    EXPECT_EQ(shown(), (QList<int>{3, 4}));
}

TEST_F(MainWidgetTest, TheDisplayStateCyclesThroughItsThreeValues)
{
    start(1);
    widget->setDisplayState(InfoOverlay::InfoOverlayShown);
    QList<int> states;
    for (int i = 0; i < 3; ++i) {
        widget->rotateDisplayState();
        states.append(widget->displayState());
    }
    // Three steps lead from Shown back to Shown, so it has the value 1, and the cycle wraps from 2
    // to 0.
    EXPECT_EQ(states, (QList<int>{2, 0, 1}));
}

}  // namespace

#include "PicklistWidget.h"

namespace {

TEST_F(MainWidgetTest, TheLayoutPicklistAndTheLinkButtonDriveAndFollowTheArea)
{
    start(20);
    PicklistWidget picker;
    QToolButton link;
    link.setCheckable(true);
    widget->setupLayoutPicker(&picker, &link);
    // One entry for each layout, at the index equal to the layout's number: Quad at 5 and Rows at
    // 4. A new layout has to keep the two in step.
    ASSERT_EQ(picker.count(), 7);
    EXPECT_EQ(picker.itemText(5), QStringLiteral("Quad"));
    EXPECT_TRUE(link.isChecked());
    picker.setCurrentIndex(5);
    // The area acts on this signal, which tells a user's choice from an index set by code. That
    // lets the area move the picklist to its own layout below.
    emit picker.currentIndexEdited(5);  // as the user's choice reports it
    EXPECT_EQ(widget->layout(), MainWidget::Quad);
    widget->setLayout(MainWidget::Rows);
    EXPECT_EQ(picker.currentIndex(), 4);
    QTest::mouseClick(&link, Qt::LeftButton);
    EXPECT_FALSE(widget->viewsLinked());
}

TEST_F(MainWidgetTest, AltPageDownAndUpPageTheLayout)
{
    start(20, MainWidget::Quad);
    list->click(0);
    widget->activateWindow();
    // Key presses go to the active window, and activation can arrive late, so the test waits for
    // it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(widget.get()));
    QTest::keyClick(widget.get(), Qt::Key_PageDown, Qt::AltModifier);
    EXPECT_EQ(list->current, 4);
    EXPECT_EQ(shown(), (QList<int>{4, 5, 6, 7}));
    QTest::keyClick(widget.get(), Qt::Key_PageUp, Qt::AltModifier);
    // Paging back from 4 makes 3 current, the last item of the page before, and the Quad shows 0
    // to 3 around it.
    EXPECT_EQ(shown(), (QList<int>{0, 1, 2, 3}));
}

}  // namespace

// Without the window's notices and preferences the warning and the
// "Customize Preview..." command do nothing, and say so in the log.
TEST_F(MainWidgetTest, WithoutTheWindowsServicesTheWarningAndTheCustomizeCommandDoNothing)
{
    start(5, MainWidget::Vertical);
    ASSERT_EQ(widget->notificationManager(), nullptr);
    ASSERT_EQ(widget->preferencesManager(), nullptr);
    ASSERT_EQ(widget->multipleSelectionWarn(), 0);
    QSignalSpy progress(widget.get(), &MainWidget::multipleSelectionWarningInProgressChanged);
    // Two selected items would raise the warning if there were a notification manager to show it.
    // The events are run so that a delayed warning would have had its chance.
    list->select({1, 2});
    QCoreApplication::processEvents();
    EXPECT_EQ(progress.size(), 0);
    EXPECT_FALSE(widget->isMultipleSelectionWarningInProgress());
    ASSERT_NE(widget->customizeAction(), nullptr);
    EXPECT_EQ(widget->customizeAction()->text(), QStringLiteral("Customize Preview..."));
    widget->customizeAction()->trigger();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

namespace {

// Gives the notices one main window and no second display. The window is borrowed, so it has to
// outlive this object.
class OneWindow : public NotificationWindows
{
public:
    explicit OneWindow(QWidget* window) : window_(window) {}
    QWidget* notificationPrimaryWindow() const override { return window_; }
    QWidget* notificationSecondaryWindow() const override { return nullptr; }
    bool showsSecondaryDisplay() const override { return false; }

private:
    QWidget* window_;
};

} // namespace

// The warning waits for the next turn: a selection that becomes several
// and one again within a turn shows nothing; one that stays several shows
// the warning over the notices' window.
TEST_F(MainWidgetTest, TheWarningWaitsForTheNextTurnOverTheNoticesWindow)
{
    // Declared in order of dependence: the notices point at the windows object, which points at
    // the window, and they are destroyed the other way round.
    QWidget window;
    window.resize(600, 400);
    window.show();
    OneWindow windows(&window);
    NotificationManager notifications(&windows);
    SharedSettings().remove(QStringLiteral("MainWidget"));
    list = std::make_unique<FakeThumbnailList>(5);
    widget = std::make_unique<MainWidget>(nullptr, &notifications, false, nullptr, &server);
    EXPECT_EQ(widget->notificationManager(), &notifications);
    widget->init(&list->model);
    widget->setThumbnailList(list.get());
    widget->activate();
    list->select({1, 2});
    // Back to one item before the event loop has run, so the delayed check finds a single
    // selection and makes no warning.
    list->select({2});
    QCoreApplication::processEvents();
    EXPECT_EQ(widget->multipleSelectionWarning(), nullptr);
    list->select({1, 2, 3});
    EXPECT_EQ(widget->multipleSelectionWarning(), nullptr);
    QCoreApplication::processEvents();
    ASSERT_NE(widget->multipleSelectionWarning(), nullptr);
    // The warning belongs to the window named by the notices, not to the preview area, which here
    // has no window around it.
    EXPECT_EQ(widget->multipleSelectionWarning()->parentWidget(), &window);
    EXPECT_TRUE(notifications.shownNotifications().contains(widget->multipleSelectionWarning()));
    // The fixture would keep the widget beyond this test, while the notices it points at are
    // locals. It therefore goes here, before they do.
    widget.reset();
}

// A context menu asked for at a position off every screen (a screen just
// unplugged) opens at the nearest point of a screen.
TEST_F(MainWidgetTest, TheViewsContextMenuOpensOnAScreen)
{
    start(3);
    list->click(1);
    ThumbnailControlMaster master(QStringLiteral("preview"), nullptr);
    master.setStandalone(false);
    widget->setControlMaster(&master);
    QPoint openedAt(-1, -1);
    master.setMenuInspector([&](QMenu*, const QPoint& at) { openedAt = at; });
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    struct Case {
        QPoint global;
        QPoint expected;
    } cases[] = {
        {screen.center(), screen.center()},
        // One pixel inside the last column and row.
        {screen.bottomRight() + QPoint(5000, 5000), screen.bottomRight() - QPoint(1, 1)},
        {QPoint(screen.left() - 300, screen.center().y()), QPoint(screen.left(), screen.center().y())},
    };
    QWidget* viewport = view(0)->graphicsView()->viewport();
    for (const Case& c : cases) {
        // The local position stays in the middle of the viewport and only the global one is off
        // the screen, so the menu's place must come from the global position. sendEvent() delivers
        // at once, and the result can be read right after it.
        QContextMenuEvent event(QContextMenuEvent::Mouse, viewport->rect().center(), c.global);
        QApplication::sendEvent(viewport, &event);
        EXPECT_EQ(openedAt, c.expected) << c.global.x() << "," << c.global.y();
    }
    // The control master is a local of this test while the widget lives until TearDown, so the
    // widget must let go of it here.
    widget->setControlMaster(nullptr);
}
