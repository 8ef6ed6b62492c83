// The centre grid page: the grid or the empty page by the filtered count,
// its messages, the remembered column count, the outer scroll bar by the
// "Scrollbar" control, the page picture without that bar, and the renders
// of thumbnails gone stale while the page was hidden once it shows again.
#include "../FrameworkLib/models/support/BrowserTestItems.h"
#include "CenterGrid.h"
#include "FakeRequestServer.h"
#include "FilterSortPresetManager.h"
#include "FilterSortSettings.h"
#include "MediaItemsCountTracker.h"
#include "Preset.h"
#include "RenderManager.h"
#include "SharedSettings.h"
#include "SimpleMediaItemsModel.h"
#include "ThumbnailControlFrame.h"
#include "ThumbnailControlMaster.h"
#include "ThumbnailGraphicsWidget.h"
#include "ThumbnailControlState.h"
#include "ThumbnailGroupView.h"
#include "ThumbnailModel.h"
#include "ThumbnailModelList.h"
#include "ThumbnailPageServices.h"
#include "ThumbnailRenderer.h"
#include "UiGrab.h"
#include "UiInput.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QGraphicsWidget>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

#include <memory>

namespace {

class CenterGridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SharedSettings().remove(QStringLiteral("CenterGrid"));
        while (model.rowCount() > 0)
            model.removeMediaItemAt(model.index(0, 0));
        deliverQueuedEvents();
    }
    void fill(int count)
    {
        for (int i = 0; i < count; ++i)
            model.appendMediaItem(browserItem(QStringLiteral("/p/IMG_%1.JPG").arg(i)));
        deliverQueuedEvents();
    }
    // The model alone, in a catalog launch.
    ThumbnailPageServices services()
    {
        ThumbnailPageServices given;
        given.model = &model;
        given.standalone = true;
        return given;
    }
    SimpleMediaItemsModel model;
};

} // namespace

TEST_F(CenterGridTest, AnEmptyBrowserShowsWhyAndTheGridComesWithItems)
{
    CenterGrid page;
    page.initialize(services());
    EXPECT_EQ(page.stack()->currentIndex(), 1);
    EXPECT_EQ(page.emptyMessage(), QStringLiteral("No images"));
    page.onStartedSearching();
    page.onStartedScanning();
    EXPECT_EQ(page.emptyMessage(), QStringLiteral("Scanning..."));
    page.onDoneScanning();
    EXPECT_EQ(page.emptyMessage(), QStringLiteral("Searching..."));
    page.onDoneSearching();
    EXPECT_EQ(page.emptyMessage(), QStringLiteral("No images"));
    fill(3);
    EXPECT_EQ(page.stack()->currentIndex(), 0);
    // Flags changed while the grid shows leave the message alone.
    page.onStartedScanning();
    EXPECT_EQ(page.emptyMessage(), QStringLiteral("No images"));
    ASSERT_NE(page.controlMaster(), nullptr);
    EXPECT_EQ(page.controlMaster()->objectName(), QStringLiteral("ThumbnailControlMaster-CenterGrid"));
    // A second initialisation changes nothing.
    ThumbnailControlMaster* master = page.controlMaster();
    page.initialize(services());
    EXPECT_EQ(page.controlMaster(), master);
}

// A grid that no photograph can come to (no catalog) says so and why, in
// place of "Scanning..." that would never end.
TEST_F(CenterGridTest, AGridWithoutItsCatalogSaysSoRatherThanScanning)
{
    CenterGrid page;
    page.initialize(services());
    page.onStartedScanning();
    page.setUnavailableMessage(QStringLiteral("No catalog: its disk is full."));
    EXPECT_EQ(page.emptyMessage(), QStringLiteral("No catalog: its disk is full."));
    page.onStartedSearching();
    EXPECT_EQ(page.emptyMessage(), QStringLiteral("No catalog: its disk is full."));
    page.setUnavailableMessage(QString());
    EXPECT_EQ(page.emptyMessage(), QStringLiteral("Scanning..."));
}

// The window may delete the view before the page: the page forgets it,
// shows again and goes without touching it.
TEST_F(CenterGridTest, AViewDeletedBeforeThePageIsForgotten)
{
    auto page = std::make_unique<CenterGrid>();
    page->initialize(services());
    page->resize(300, 200);
    page->show();
    delete page->grid();
    EXPECT_EQ(page->grid(), nullptr);
    page->hide();
    page->show();
    fill(2);
    EXPECT_EQ(page->stack()->currentIndex(), 0);
    page.reset();
}

TEST_F(CenterGridTest, TheColumnCountIsKeptAndClamped)
{
    struct Case
    {
        QVariant stored;
        int columns;
    };
    // A count that is no number reads as none: the grid's own.
    for (const Case& c : {Case{QVariant(), 6}, Case{1, 2}, Case{50, 20}, Case{7, 7}, Case{QStringLiteral("many"), 6}}) {
        SharedSettings settings;
        if (c.stored.isValid())
            settings.setValue(QStringLiteral("CenterGrid/numColumns"), c.stored);
        else
            settings.remove(QStringLiteral("CenterGrid/numColumns"));
        CenterGrid page;
        page.initialize(services());
        EXPECT_EQ(page.grid()->numColumns(), c.columns) << c.stored.toString().toStdString();
    }
    CenterGrid page;
    page.initialize(services());
    page.grid()->setNumColumns(9);
    EXPECT_EQ(SharedSettings().value(QStringLiteral("CenterGrid/numColumns")).toInt(), 9);
}

TEST_F(CenterGridTest, TheOuterScrollBarFollowsItsControlAndStaysOutOfThePicture)
{
    fill(2);
    CenterGrid page;
    page.resize(400, 300);
    page.initialize(services());
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    ThumbnailControlState* state = page.controlMaster()->controlState();
    ASSERT_NE(state, nullptr);
    auto* bar = page.findChild<QScrollBar*>(QStringLiteral("scrollBar"));
    ASSERT_NE(bar, nullptr);
    if (!state->isControlVisible(6))
        state->actions().at(6)->trigger();
    EXPECT_TRUE(bar->isVisible());
    const QPixmap withBar = page.renderToPixmap();
    EXPECT_EQ(withBar.width() / withBar.devicePixelRatio(), 400 - bar->width());
    state->actions().at(6)->trigger();
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(page.renderToPixmap().width() / withBar.devicePixelRatio(), 400);
    page.grab().save(UiGrab::keptPath(QStringLiteral("preview-centergrid")));
}

// A right click on the empty page of a window that reaches past the
// screen's corner opens the thumbnail menu on the screen, at the nearest
// point to the click.
TEST_F(CenterGridTest, TheEmptyPagesMenuOpensOnTheScreenNearestTheClick)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    CenterGrid page;
    page.initialize(services());
    page.resize(300, 300);
    page.move(screen.right() - 100, screen.bottom() - 100);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    ASSERT_EQ(page.stack()->currentIndex(), 1);
    QWidget* empty = page.findChild<QWidget*>(QStringLiteral("emptyPage"));
    ASSERT_NE(empty, nullptr);

    QPoint opened(-1, -1);
    page.controlMaster()->setMenuInspector([&](QMenu* menu, const QPoint& at) {
        ASSERT_NE(menu, nullptr);
        opened = at;
    });
    const QPoint local(250, 260);
    const QPoint global = empty->mapToGlobal(local);
    ASSERT_FALSE(screen.contains(global));
    QContextMenuEvent click(QContextMenuEvent::Mouse, local, global);
    QApplication::sendEvent(empty, &click);
    // One pixel inside the screen's last column and row.
    EXPECT_EQ(opened, QPoint(screen.right() - 1, screen.bottom() - 1));

    // Inside the screen the menu opens where the click was.
    const QPoint inside(20, 20);
    QContextMenuEvent near(QContextMenuEvent::Mouse, inside, empty->mapToGlobal(inside));
    QApplication::sendEvent(empty, &near);
    EXPECT_EQ(opened, empty->mapToGlobal(inside));
    page.controlMaster()->setMenuInspector(nullptr);
}

// Nothing passes an active filter: the page says so and its link, a click
// on which resets the filter through the default filter preset.
TEST_F(CenterGridTest, AnEmptyFilteredResultOffersToResetTheFilter)
{
    FilterSortSettings* filters = model.filterSortSettings();
    ASSERT_NE(filters, nullptr);
    Preset* defaults = filters->presetManager()->defaultPreset();
    ASSERT_NE(defaults, nullptr);
    ASSERT_NE(defaults->action(), nullptr);
    filters->setSearchText(QStringLiteral("nothing matches this"));
    deliverQueuedEvents();
    // The link names the default filter's key, and no empty brackets when
    // it has none.
    const QKeySequence key = defaults->action()->shortcut();
    const struct {
        QKeySequence key;
        const char* text;
    } links[] = { { QKeySequence(), "Reset filter" }, { QKeySequence(QStringLiteral("Ctrl+Shift+0")), "Reset filter (Ctrl+Shift+0)" } };
    for (const auto& l : links) {
        defaults->action()->setShortcut(l.key);
        CenterGrid page;
        page.initialize(services());
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        EXPECT_EQ(page.findChild<QLabel*>(QStringLiteral("clearFilterLabel"))->text(), QString::fromLatin1(l.text));
    }
    defaults->action()->setShortcut(key);
    CenterGrid page;
    page.initialize(services());
    page.resize(400, 300);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    ASSERT_EQ(page.stack()->currentIndex(), 1);
    EXPECT_EQ(page.emptyMessage(), QStringLiteral("No images matching filter"));
    auto* link = page.findChild<QLabel*>(QStringLiteral("clearFilterLabel"));
    ASSERT_NE(link, nullptr);
    ASSERT_TRUE(link->isVisible());

    QSignalSpy reset(defaults->action(), &QAction::triggered);
    QTest::mouseClick(link, Qt::LeftButton, Qt::NoModifier, link->rect().center());
    EXPECT_EQ(reset.count(), 1);
    // Scanning takes the message over and hides the link.
    page.onStartedScanning();
    EXPECT_EQ(page.emptyMessage(), QStringLiteral("Scanning..."));
    EXPECT_FALSE(link->isVisible());
    filters->setSearchText(QString());
}

// The stars of the photograph clicked, which is the current one on the
// grid's light background, show dark there: the filled ones stand out from
// the empty outlines, as they do on the other cells.
TEST_F(CenterGridTest, TheCurrentPhotographsStarsShowOnItsLightBackground)
{
    model.appendMediaItem(browserItem(QStringLiteral("/p/IMG_0.JPG"), 3));
    model.appendMediaItem(browserItem(QStringLiteral("/p/IMG_1.JPG"), 3));
    deliverQueuedEvents();
    CenterGrid page;
    page.resize(500, 320);
    page.initialize(services());
    // As the window does: the master's frames go on the grid's cells.
    page.controlMaster()->serveView(page.grid());
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    ThumbnailGroupView* view = page.grid();
    ASSERT_NE(view, nullptr);
    view->setNumColumns(2);
    deliverQueuedEvents();
    ThumbnailGraphicsWidget* cell = view->cellAt(0);
    ASSERT_NE(cell, nullptr);
    const QPoint centre = view->mapFromScene(cell->sceneBoundingRect().center());
    UiInput::click(view->viewport(), centre);
    deliverQueuedEvents();
    ASSERT_EQ(view->positionForIndex(model.selectionModel()->currentIndex()), 0);

    const UiGrab grab = UiGrab::of(page);
    const QColor reverse(0x55, 0x55, 0x55);
    for (int position : {0, 1}) {
        SCOPED_TRACE(position);
        ThumbnailControlFrame* frame = view->cellAt(position)->controlFrame();
        ASSERT_NE(frame, nullptr);
        QGraphicsWidget* stars = frame->ratingPicker();
        ASSERT_TRUE(stars && stars->isVisible());
        const QRectF area = stars->sceneBoundingRect();
        const double star = area.width() / 5;
        const auto slot = [&](int i) {
            const QRectF scene(area.left() + i * star, area.top(), star, area.height());
            const QPoint topLeft =
                page.mapFromGlobal(view->viewport()->mapToGlobal(view->mapFromScene(scene.topLeft())));
            return grab.device(QRect(topLeft, scene.size().toSize()));
        };
        // A filled star is told from the cell around it, and from an empty one.
        const QColor background = grab.colorAt(slot(0).topLeft());
        const auto standingOut = [&](int i) {
            const QRect r = slot(i);
            return r.width() * r.height() - grab.count(background, 60, r);
        };
        for (int i = 0; i < 3; ++i)
            EXPECT_GT(standingOut(i), standingOut(4) + 8) << "star " << i + 1 << " of " << grab.path().toStdString();
        if (position == 0) {
            EXPECT_GT(grab.count(reverse, 24, slot(0)), 8) << "dark on the light cell";
        }
    }
}

// A photograph edited while the single view hides the grid (its thumbnail
// told of the change then) is rendered again when the grid shows, as the
// page is shown and as the page turns from its empty message to the grid;
// not while it is hidden.
TEST_F(CenterGridTest, AThumbnailMadeStaleWhileHiddenRendersWhenThePageShows)
{
    MediaItem::registerMetaType();
    fill(3);
    FakeRequestServer server;
    RenderManager manager(&model, &server);
    ThumbnailRenderer renderer(&manager);
    ThumbnailPageServices given = services();
    given.renderer = &renderer;
    CenterGrid page;
    page.resize(500, 320);
    page.initialize(given);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    ThumbnailGroupView* view = page.grid();
    ASSERT_NE(view, nullptr);
    const QUuid edited = model.mediaItem(model.index(0, 0))->id();
    int answered = 0;
    const auto answerAll = [&] {
        while (answered < server.submitted.size()) {
            const FakeRequestServer::Submitted sent = server.submitted.at(answered++);
            server.finish(sent.client, sent.identifier, QImage(90, 60, QImage::Format_ARGB32));
        }
    };
    const auto rendersOfEdited = [&] {
        int count = 0;
        for (const FakeRequestServer::Submitted& sent : qAsConst(server.submitted))
            count += sent.item->id() == edited ? 1 : 0;
        return count;
    };
    const auto settled = [&] {
        answerAll();
        if (renderer.isInProgress())
            return false;
        for (int position = 0; position < view->numThumbnails(); ++position)
            if (view->modelList()->at(position)->isRenderPending())
                return false;
        return rendersOfEdited() > 0;
    };
    ASSERT_TRUE(waitFor(settled, 30000));

    for (const char* shownBy : {"the page shown", "the grid page shown"}) {
        SCOPED_TRACE(shownBy);
        const bool byPage = std::string(shownBy) == "the page shown";
        const int before = rendersOfEdited();
        // The page hides, or a filter that none matches turns it to its message.
        if (byPage)
            page.hide();
        else
            emit model.countTracker()->countChanged(0, 0, 3, true);
        ASSERT_FALSE(view->isVisible());
        deliverQueuedEvents();
        view->onItemInvalidated(edited);
        QTest::qWait(100);
        answerAll();
        EXPECT_EQ(rendersOfEdited(), before) << "rendered while hidden";
        if (byPage)
            page.show();
        else
            emit model.countTracker()->countChanged(0, 3, 3, false);
        ASSERT_TRUE(view->isVisible());
        ASSERT_TRUE(waitFor([&] { answerAll(); return rendersOfEdited() > before; }, 10000))
            << "the stale thumbnail was not rendered again";
        ASSERT_TRUE(waitFor(settled, 30000));
    }
}
