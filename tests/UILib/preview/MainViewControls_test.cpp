/*
 * Checks what one view of a two-view area shows around its image: the bar's colour and place, its
 * buttons, the drop message, the blink and the pin. The fake list changes the current and selected
 * items, and the view's highlightState() and button visibility show the result. Calls on the view
 * itself move it between the normal, reference, awaiting and auditioning states, each with its own
 * set of buttons. The last test follows the visible rectangle from a view's scene to the area's
 * signal. Many steps build on the state left by the one before, so their order within a test
 * matters.
 */
#include "FakeThumbnailList.h"
#include "MainGraphicsView.h"
#include "MainScene.h"
#include "MainView.h"
#include "MainWidget.h"
#include "RecordingRequestServer.h"
#include "UiGrab.h"
#include "WaitFor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace {

// View 1 of a two-view area: its bar is shown, and it shows item 1 of a
// fake grid of four.
class MainViewControlsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        widget = std::make_unique<MainWidget>(nullptr, &server);
        widget->resize(800, 600);
        widget->init(&list.model);
        widget->setThumbnailList(&list);
        widget->setLayout(MainWidget::Vertical);
        // A child widget counts as visible only once its window is shown, so the visibility checks
        // below depend on this call.
        widget->show();
        widget->activate();
        list.click(0);
        QCoreApplication::processEvents();
    }
    void TearDown() override { widget.reset(); }

    MainView* view() const { return widget->views().at(1); }
    // Gives null when no child has that object name. The callers use the result at once, so a
    // renamed button crashes the test instead of failing it.
    QToolButton* button(const char* name) const
    {
        return view()->findChild<QToolButton*>(QLatin1String(name));
    }
    // Which of the six bar buttons are shown, in bar order.
    QStringList shownButtons() const
    {
        QStringList names;
        for (const char* name :
             {"beforeAfterButton", "auditionButton", "pinButton", "cancelButton", "applyButton", "discardButton"}) {
            // Also false when the bar itself is hidden, so an empty list can mean either hidden
            // buttons or a hidden bar.
            if (button(name)->isVisible())
                names << QLatin1String(name);
        }
        return names;
    }

    // The server and the list are declared before the widget, so they outlive the area that was
    // given their addresses.
    RecordingRequestServer server;
    FakeThumbnailList list{4};
    std::unique_ptr<MainWidget> widget;
};

// The codes are 0 for an empty view, 1 for shown only, 2 for selected and 3 for current. Current
// wins when an item is both.
TEST_F(MainViewControlsTest, TheBarColourFollowsCurrentAndSelected)
{
    EXPECT_EQ(view()->highlightState(), 1);  // shown, neither current nor selected
    list.select({0, 1});
    EXPECT_EQ(view()->highlightState(), 2);
    list.makeCurrent(1);
    EXPECT_EQ(view()->highlightState(), 3);
    // Item 0 has lost the current place to item 1 but is still selected, so its view drops to 2.
    EXPECT_EQ(widget->views().at(0)->highlightState(), 2);
    view()->unload(false);
    EXPECT_EQ(view()->highlightState(), 0);
}

TEST_F(MainViewControlsTest, TheStyleColoursTheBarByItsState)
{
    // The shipped palette: unselected, selected and current backgrounds.
    struct Case {
        std::function<void()> step;
        QRgb background;
    };
    // The steps add up and cannot be reordered: the first leaves state 1, the selection gives 2,
    // and making item 1 current gives 3.
    const Case cases[] = {
        {[] {}, qRgb(0x1d, 0x1d, 0x1d)},
        {[&] { list.select({0, 1}); }, qRgb(0x77, 0x77, 0x77)},
        {[&] { list.makeCurrent(1); }, qRgb(0xd8, 0xd8, 0xd8)},
    };
    view()->setControlsVisible(true);
    for (const Case& c : cases) {
        c.step();
        QCoreApplication::processEvents();
        const QImage bar = view()->controls()->grab().toImage();
        ASSERT_FALSE(bar.isNull());
        UiGrab::ofImage(bar, QStringLiteral("state%1").arg(view()->highlightState()));
        // The empty stretch between the labels and the buttons.
        const QRgb shown = bar.pixel(bar.width() / 2, bar.height() / 2) & 0xffffff;
        // The mask drops the alpha byte, which qRgb sets to 0xff, so only the colour is compared.
        EXPECT_EQ(shown, c.background & 0xffffff) << "state " << view()->highlightState() << " shows " << std::hex << shown;
        // Every shown button's icon stands out from the ground.
        for (const char* name : {"beforeAfterButton", "auditionButton", "pinButton"}) {
            // Button geometry is in logical units but the grabbed image is in device pixels. At a
            // ratio of 2, a button at x = 300 starts at pixel 600.
            const qreal r = bar.devicePixelRatio();
            const QRect at = button(name)->geometry();
            const QImage icon = bar.copy(QRect(at.topLeft() * r, at.size() * r));
            // Holds the largest grey difference of any icon pixel from the ground. On the selected
            // ground, grey 119, a pixel of 39 or darker or of 199 or lighter reaches the required
            // 80.
            int contrast = 0;
            for (int y = 0; y < icon.height(); ++y)
                for (int x = 0; x < icon.width(); ++x)
                    contrast = std::max(contrast, std::abs(qGray(icon.pixel(x, y)) - qGray(c.background)));
            EXPECT_GE(contrast, 80) << name << " in state " << view()->highlightState();
        }
    }
    // The loop ended with item 1 current, so this is the font of state 3.
    const QFont current = view()->findChild<QLabel*>(QStringLiteral("filenameLabel"))->font();
    EXPECT_TRUE(current.bold());
}

TEST_F(MainViewControlsTest, TheDropMessageIsEngravedInTheWindowColour)
{
    view()->setAwaitingPreset(true);
    ASSERT_TRUE(view()->dropPanel()->isVisible());
    const UiGrab grab = UiGrab::of(*view()->dropPanel());
    auto* label = view()->dropPanel()->findChild<QLabel*>();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), QStringLiteral("Drop Preset Here"));
    // The letters are the main window's colour; their lit edges are lighter.
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0x11, 0x11, 0x11));
    EXPECT_EQ(label->font().pixelSize(), 24);
    EXPECT_TRUE(label->font().bold());
    const QRect text = label->geometry();
    // Both start at the opposite extreme, so the first pixel read replaces them.
    int darkest = 255;
    int lightest = 0;
    for (int y = text.top(); y <= text.bottom(); ++y)
        for (int x = text.left(); x <= text.right(); ++x) {
            darkest = std::min(darkest, qGray(grab.colorAtLogical(QPoint(x, y)).rgb()));
            lightest = std::max(lightest, qGray(grab.colorAtLogical(QPoint(x, y)).rgb()));
        }
    // The letter colour 0x11 is grey 17; the bound of 32 leaves room for smoothed edges.
    EXPECT_LE(darkest, 0x20);
    EXPECT_GE(lightest, 0x60);
}

TEST_F(MainViewControlsTest, ABlinkAlternatesFourTimesAndStopsOnTheCurrentColour)
{
    QList<int> states;
    QList<qint64> times;
    QElapsedTimer clock;
    clock.start();
    view()->startHighlight();
    // The fourth change is due at 4 * 350 = 1400 ms. Watching for 2500 ms would also catch a fifth
    // or a sixth.
    while (clock.elapsed() < 2500) {
        QTest::qWait(10);
        const int state = view()->highlightState();
        // Keeps only changes, so the 10 ms polling does not fill the list with repeats.
        if (states.isEmpty() || states.last() != state) {
            states.append(state);
            times.append(clock.elapsed());
        }
    }
    // From state 1: 2, 3, 2, 3 at 350 ms steps, then it rests on 3.
    EXPECT_EQ(states, (QList<int>{1, 2, 3, 2, 3}));
    ASSERT_EQ(times.size(), 5);
    EXPECT_NEAR(times.at(1), 350, 150);
    EXPECT_NEAR(times.at(4), 1400, 300);
    // Stopping a blink midway gives the true state back.
    view()->startHighlight();
    ASSERT_TRUE(waitFor([&] { return view()->highlightState() == 2; }, 1000));
    view()->stopHighlight();
    // An explicit stop returns to 1, unlike a blink that runs out, which stays on 3.
    EXPECT_EQ(view()->highlightState(), 1);
    // Emptying the view midway ends the blink on the empty bar's colour.
    view()->startHighlight();
    ASSERT_TRUE(waitFor([&] { return view()->highlightState() == 2; }, 1000));
    view()->unload(false);
    EXPECT_EQ(view()->highlightState(), 0);
    // Covers two more 350 ms steps, so a blink still running would have changed the colour by
    // then.
    QTest::qWait(800);
    EXPECT_EQ(view()->highlightState(), 0);
}

TEST_F(MainViewControlsTest, OnlyTheUsersClickOnThePinIsAnEdit)
{
    QSignalSpy changed(view(), &MainView::pinnedChanged);
    QSignalSpy edited(view(), &MainView::pinnedEdited);
    view()->setPinned(true);
    // Setting the same value again emits nothing, hence one change after two calls.
    view()->setPinned(true);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(edited.size(), 0);
    QTest::mouseClick(button("pinButton"), Qt::LeftButton);
    EXPECT_EQ(changed.size(), 2);
    ASSERT_EQ(edited.size(), 1);
    // The pin was on, so the click turns it off, and the signal carries the new value.
    EXPECT_FALSE(edited.at(0).at(0).toBool());
}

TEST_F(MainViewControlsTest, TheBarGoesBelowForAnyPositionButZero)
{
    view()->setControlsPosition(5);
    QCoreApplication::processEvents();
    // QRect::bottom() is top + height - 1, so a bar flush with the lower edge ends at height() -
    // 1.
    EXPECT_EQ(view()->controls()->geometry().bottom(), view()->height() - 1);
    view()->setControlsPosition(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(view()->controls()->geometry().top(), 0);
    EXPECT_TRUE(view()->controls()->isVisible());
}

TEST_F(MainViewControlsTest, EachAuditionStateShowsItsButtons)
{
    EXPECT_EQ(shownButtons(), (QStringList{"beforeAfterButton", "auditionButton", "pinButton"}));
    view()->setAuditionReference(true);
    EXPECT_EQ(shownButtons(), QStringList{"cancelButton"});
    // Emptied, the reference view shows no button; a new image brings Cancel back.
    view()->unload(false);
    EXPECT_EQ(shownButtons(), QStringList());
    // The audition reference flag outlives the unload, so loading any item is enough to restore
    // the button.
    view()->load(list.at(2), QPixmap());
    EXPECT_EQ(shownButtons(), QStringList{"cancelButton"});
    view()->setAuditionReference(false);
    view()->setAwaitingPreset(true);
    EXPECT_EQ(shownButtons(), QStringList());
    EXPECT_TRUE(view()->dropPanel()->isVisible());
    EXPECT_FALSE(view()->graphicsView()->isVisible());

    QSignalSpy ids(view(), &MainView::auditioningSettingIdChanged);
    // Taking a setting id also ends the wait for a preset, which hides the drop panel and brings
    // in Apply and Discard. The repeated id below emits no second signal.
    view()->setAuditioningSettingId(QStringLiteral("preset-1"));
    view()->setAuditioningSettingId(QStringLiteral("preset-1"));
    EXPECT_EQ(ids.size(), 1);
    EXPECT_FALSE(view()->isAwaitingPreset());
    EXPECT_FALSE(view()->dropPanel()->isVisible());
    EXPECT_EQ(shownButtons(), (QStringList{"applyButton", "discardButton"}));
    EXPECT_GE(view()->auditionStartTime(), 0);
    view()->endAuditioning();
    // Ending the audition clears the id, which counts as the second change; the start time goes
    // back to -1, its value when no audition runs.
    EXPECT_EQ(ids.size(), 2);
    EXPECT_EQ(view()->auditionStartTime(), -1);
    EXPECT_EQ(shownButtons(), (QStringList{"beforeAfterButton", "auditionButton", "pinButton"}));
    // An empty view takes no preset.
    view()->unload(false);
    view()->setAuditioningSettingId(QStringLiteral("preset-2"));
    EXPECT_TRUE(view()->auditioningSettingId().isEmpty());
}

}  // namespace

TEST_F(MainViewControlsTest, OnlyAToolViewSendsItsVisibleRectangleAgain)
{
    QSignalSpy sent(widget.get(), &MainWidget::currentRectangleChanged);
    // Clears the tool from all views first, since the area must have no tool view for the silent
    // case.
    for (MainView* each : widget->views())
        widget->clearToolView(each);
    ASSERT_FALSE(widget->hasToolView());
    int before = sent.size();
    widget->sendCurrentRectangle();
    EXPECT_EQ(sent.size(), before);
    // The tool view shows the current item, whose scene speaks for the area.
    list.makeCurrent(1);
    QList<QGraphicsItem*> items;
    ASSERT_TRUE(widget->setToolView(view(), items));
    // Counted again here, so signals sent while the current item and the tool view were being set
    // are left out.
    before = sent.size();
    widget->sendCurrentRectangle();
    ASSERT_EQ(sent.size(), before + 1);
    const QRectF shown = view()->scene()->footprint();
    EXPECT_EQ(sent.last().first().toRectF(), shown);
    // What the view shows now, not a rectangle kept from before.
    view()->scene()->setFootprint(QRectF(1, 1, 2, 2));
    before = sent.size();
    widget->sendCurrentRectangle();
    ASSERT_EQ(sent.size(), before + 1);
    // The planted 2 x 2 rectangle must not come out: the area works out the visible part afresh
    // and sends the same one as before.
    EXPECT_EQ(sent.last().first().toRectF(), shown);
    widget->clearToolView(view());
}
