// The flag and colour-label pickers as graphics-scene items in a real view:
// clicks step their states, a press with a modifier or a release elsewhere
// does nothing, the small layout shrinks them, and the hover brushes paint
// only once set.
#include "ColorLabelPickerGraphicsWidget.h"
#include "FlagPicker.h"
#include "FlagPickerGraphicsWidget.h"
#include "RotatorButton.h"

#include <QGraphicsRectItem>
#include <QGraphicsSceneHoverEvent>
#include <QPainter>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// One of the two pickers, seen through its int value and its two signals.
struct PickerUnderTest
{
    const char* name;
    // Returns a new picker without an owner; the scene in PickerInAView takes it over.
    std::function<RotatorGraphicsWidget*()> make;
    // The signals are kept as SIGNAL() strings because the two pickers use different argument
    // types, and so one loop can spy on both.
    const char* changedSignal;
    const char* clickedSignal;
    QList<int> cycle; // the values after each click from a new picker
};

int valueOf(RotatorGraphicsWidget* picker)
{
    return picker->rotator()->value();
}

class PickerInAView
{
public:
    explicit PickerInAView(RotatorGraphicsWidget* picker) : picker_(picker)
    {
        // An item below, to see which presses pass on.
        below_ = scene_.addRect(QRectF(-50, -50, 200, 200));
        // Selectable, so that a press which gets past the picker leaves a visible trace.
        below_->setFlag(QGraphicsItem::ItemIsSelectable);
        scene_.addItem(picker_);
        picker_->setPos(0, 0);
        // Puts the picker above the rectangle, so it is offered each press at its place first.
        picker_->setZValue(1);
        view_.setScene(&scene_);
        // A fixed scene rectangle keeps the mapping from scene to viewport from shifting with the
        // items.
        view_.setSceneRect(QRectF(-50, -50, 200, 200));
        view_.resize(240, 240);
        view_.show();
        // A fatal assertion cannot be used in a constructor, so a failed wait is only recorded and
        // the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view_));
    }
    // Mouse events go to the viewport, so scene points are mapped to its coordinates first.
    QPoint at(const QPointF& scene) const { return view_.mapFromScene(scene); }
    void press(const QPointF& scene, Qt::KeyboardModifiers modifiers = {}, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mousePress(view_.viewport(), button, modifiers, at(scene));
    }
    void release(const QPointF& scene, Qt::KeyboardModifiers modifiers = {}, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseRelease(view_.viewport(), button, modifiers, at(scene));
    }
    void click(const QPointF& scene, Qt::KeyboardModifiers modifiers = {}, Qt::MouseButton button = Qt::LeftButton)
    {
        press(scene, modifiers, button);
        release(scene, modifiers, button);
    }

    // Declared before the view, so the view is destroyed first and does not outlive the scene it
    // shows. The scene then deletes both items.
    QGraphicsScene scene_;
    QGraphicsView view_;
    QGraphicsRectItem* below_;
    RotatorGraphicsWidget* picker_;
};

const PickerUnderTest kPickers[] = {
    { "flag", [] { return new FlagPickerGraphicsWidget; }, SIGNAL(flagStateChanged(FlagPicker::FlagState)),
      SIGNAL(clicked(FlagPicker::FlagState)), { 1, 2, 0 } },
    { "colour label", [] { return new ColorLabelPickerGraphicsWidget; },
      SIGNAL(colorLabelChanged(ColorLabelPicker::ColorLabel)), SIGNAL(clicked(ColorLabelPicker::ColorLabel)),
      { 1, 2, 3, 4, 5, 0 } },
};

} // namespace

TEST(PickerGraphicsWidgets, ClicksStepTheStatesAndReportBothSignals)
{
    for (const PickerUnderTest& kind : kPickers) {
        SCOPED_TRACE(kind.name);
        PickerInAView view(kind.make());
        RotatorGraphicsWidget* picker = view.picker_;
        EXPECT_EQ(valueOf(picker), 0);
        EXPECT_EQ(picker->size(), QSizeF(20, 20));
        QSignalSpy changed(picker, kind.changedSignal);
        QSignalSpy clicked(picker, kind.clickedSignal);
        QList<int> seen;
        // One click for each value of the cycle, so the last one has to wrap from the highest
        // state back to 0.
        for (int i = 0; i < kind.cycle.size(); ++i) {
            view.click(QPointF(5, 5));
            seen << valueOf(picker);
        }
        EXPECT_EQ(seen, kind.cycle);
        // The step back to 0 counts as well: a flag picker gives three of each signal for its
        // three clicks.
        EXPECT_EQ(changed.size(), kind.cycle.size());
        EXPECT_EQ(clicked.size(), kind.cycle.size());
        // The signals carry the state after the click, so the first one reports 1 and not the
        // starting 0.
        EXPECT_EQ(clicked.first().first().toInt(), 1);
        EXPECT_EQ(changed.first().first().toInt(), 1);
    }
}

TEST(PickerGraphicsWidgets, ModifiersOtherButtonsAndReleasesElsewhereChangeNothing)
{
    for (const PickerUnderTest& kind : kPickers) {
        SCOPED_TRACE(kind.name);
        PickerInAView view(kind.make());
        RotatorGraphicsWidget* picker = view.picker_;
        // With Shift or Ctrl the press reaches the item below.
        for (Qt::KeyboardModifier modifier : { Qt::ShiftModifier, Qt::ControlModifier }) {
            // Cleared for each modifier: a selection left by Shift would pass for a result of
            // Ctrl, and a Ctrl click on a selected item would deselect it.
            view.below_->setSelected(false);
            view.click(QPointF(5, 5), modifier);
            EXPECT_EQ(valueOf(picker), 0);
            EXPECT_TRUE(view.below_->isSelected());
        }
        view.click(QPointF(5, 5), {}, Qt::RightButton);
        EXPECT_EQ(valueOf(picker), 0);
        // Pressed on the item, released off it.
        view.press(QPointF(5, 5));
        // Well outside the 20 x 20 picker, so the press is given up without a step.
        view.release(QPointF(60, 60));
        EXPECT_EQ(valueOf(picker), 0);
        // Set by the program: a change, no click.
        QSignalSpy clicked(picker, kind.clickedSignal);
        QSignalSpy changed(picker, kind.changedSignal);
        // Goes past the mouse handling, so only the change signal may follow.
        picker->rotator()->setValue(2);
        EXPECT_EQ(changed.size(), 1);
        EXPECT_EQ(clicked.size(), 0);
    }
}

TEST(PickerGraphicsWidgets, SmallIconsShrinkTheItemAndHoverBrushesPaintOnlyOnceSet)
{
    for (const PickerUnderTest& kind : kPickers) {
        SCOPED_TRACE(kind.name);
        PickerInAView view(kind.make());
        RotatorGraphicsWidget* picker = view.picker_;
        picker->setUseSmallIcons(true);
        // The minimum and the maximum are both checked, since together they fix the size and a
        // layout cannot stretch the picker.
        EXPECT_EQ(picker->minimumSize(), QSizeF(12, 12));
        EXPECT_EQ(picker->maximumSize(), QSizeF(12, 12));
        picker->setUseSmallIcons(false);
        EXPECT_EQ(picker->maximumSize(), QSizeF(20, 20));

        // Paints the picker straight into an image of its own and reads one corner, so the view's
        // background and the item below play no part. A hovered run sends the enter event first.
        const auto paintedCorner = [&](bool hovered) {
            QImage image(20, 20, QImage::Format_ARGB32);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            if (hovered) {
                QGraphicsSceneHoverEvent enter(QEvent::GraphicsSceneHoverEnter);
                view.scene_.sendEvent(picker, &enter);
            }
            picker->paint(&painter, nullptr, nullptr);
            return image.pixel(0, 0);
        };
        // Without brushes hovering adds nothing, and hover events stay off.
        EXPECT_FALSE(picker->acceptHoverEvents());
        // Taken before a brush is set, as the picture to compare with.
        const QRgb plain = paintedCorner(false);
        picker->setHoverOverlayBrush(QColor(255, 0, 255));
        EXPECT_TRUE(picker->acceptHoverEvents());
        // Has to come before the hovered run: no leave event is sent, so the picker would still
        // count as hovered afterwards.
        EXPECT_EQ(paintedCorner(false), plain);
        EXPECT_EQ(QColor(paintedCorner(true)), QColor(255, 0, 255));
    }
}

TEST(FlagPickerNames, NamesAndTheirCaseSensitiveReading)
{
    EXPECT_EQ(FlagPicker::flagStateName(FlagPicker::FlagPick), QStringLiteral("Pick"));
    // A value outside the states has no name, and the answer is an empty string.
    EXPECT_EQ(FlagPicker::flagStateName(FlagPicker::FlagState(7)), QString());
    EXPECT_EQ(FlagPicker::flagStateFromString(QStringLiteral("Reject")), FlagPicker::FlagReject);
    // Text that is not an exact name, here one in lower case, reads as unset and not as an error.
    EXPECT_EQ(FlagPicker::flagStateFromString(QStringLiteral("pick")), FlagPicker::FlagUnset);
    EXPECT_EQ(FlagPicker::flagStateFromString(QString()), FlagPicker::FlagUnset);
    // One picture set for every picker.
    EXPECT_EQ(FlagPicker::flagIcon(FlagPicker::FlagPick, false).cacheKey(),
              FlagPicker::flagIcon(FlagPicker::FlagPick, false).cacheKey());
    EXPECT_FALSE(FlagPicker::flagIcon(FlagPicker::FlagPick, true).isNull());
}

TEST(FlagPickerButton, ReadOnlyIgnoresClicksButTakesTheProgramsState)
{
    FlagPicker picker;
    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    // Made before the first click, so the count of 1 further down covers the whole test.
    QSignalSpy clicked(&picker, &FlagPicker::clicked);
    QTest::mouseClick(&picker, Qt::LeftButton);
    EXPECT_EQ(picker.flagState(), FlagPicker::FlagPick);
    EXPECT_EQ(clicked.size(), 1);
    picker.setReadOnly(true);
    QTest::mouseClick(&picker, Qt::LeftButton);
    EXPECT_EQ(picker.flagState(), FlagPicker::FlagPick);
    // Read-only blocks the mouse but not the setter, and a state set this way does not count as a
    // click.
    picker.setFlagState(FlagPicker::FlagReject);
    EXPECT_EQ(picker.flagState(), FlagPicker::FlagReject);
    EXPECT_EQ(clicked.size(), 1);
}
