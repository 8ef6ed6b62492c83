// Every slider of the Basic panel in the assembled editing window over a
// real JPEG, with real mouse events: a drag from anywhere on the handle moves
// the value by the pointer's travel from where it was; a click at any pixel
// of the handle, or half a pixel off one, changes nothing (no value, no
// edit, no history or undo step); a click on the track takes the handle to
// the pointer and is one step.
#include "BasicPanel.h"
#include "CustomSlider.h"
#include "FourCharCode.h"
#include "LumivaneWindow.h"
#include "OneImageWindow.h"
#include "ParameterRegistry.h"
#include "SliderControl.h"
#include "SliderEditBox.h"
#include "SliderGeometry.h"
#include "WindowTestItems.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Where a click on the track at x puts the handle: the slider position whose
// handle centre is under the pointer, the ends held half a handle in.
int trackPositionAt(CustomSlider* slider, double x)
{
    const QRect groove = SliderGeometry::groove(slider);
    const int half = (SliderGeometry::handle(slider).width() + 1) / 2;
    const int start = groove.left() + half;
    const int end = groove.right() - half;
    return QStyle::sliderValueFromPosition(slider->minimum(), slider->maximum(), int(std::lround(x)) - start,
                                           end - start, slider->invertedAppearance());
}

// A press or release at a point given to a fraction of a pixel, as a screen
// of two device pixels to the pixel reports it.
void mouseAt(QWidget* widget, QEvent::Type type, const QPointF& at, Qt::MouseButtons held)
{
    const QPointF global = QPointF(widget->mapToGlobal(QPoint(0, 0))) + at;
    QMouseEvent event(type, at, QPointF(widget->window()->mapFromGlobal(global.toPoint())), global, Qt::LeftButton,
                      held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

class SliderClicksInTheWindow : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { prepareForWindows(); }

    void SetUp() override
    {
        ASSERT_TRUE(s_.openJpeg(QStringLiteral("dune.jpg"), QStringLiteral("gradient:#404040-#b0b0b0")));
        BasicPanel* basic = s_.window.basicPanel();
        ASSERT_NE(basic, nullptr);
        basic->setExpanded(true, false);
        ASSERT_TRUE(waitForCondition([basic] { return basic->isVisible(); }, 5000));
    }

    void TearDown() override
    {
        waitForThumbnailRenders(s_.window.gridView(), 1);
        QTest::qWait(50);
    }

    // The sliders a user sees in the panel, each bound to an edit parameter.
    QList<SliderControl*> shownSliders() const
    {
        QList<SliderControl*> shown;
        BasicPanel* basic = s_.window.basicPanel();
        for (SliderControl* control : basic->findChildren<SliderControl*>())
            if (control->isVisibleTo(basic) && control->isEnabled()
                && ParameterRegistry::instance().contains(control->GetParameterKeys().value(0)))
                shown << control;
        return shown;
    }

    double storedValue(SliderControl* control) const
    {
        return s_.item->params().value(control->GetParameterKeys().value(0)).toDouble();
    }

    // How far the stored value may be from the control's: a whole number
    // rounds, a decimal one is stored as the control has it.
    static double slack(SliderControl* control)
    {
        return control->editBox()->isIntegerMode() ? 0.5 : 1e-6;
    }

    // Long enough for a click's pending undo step to have come.
    static void settle() { QTest::qWait(QApplication::doubleClickInterval() / 2 + 80); }

    struct Marks
    {
        MediaParams edit;
        int steps;
        int undoSteps;
        int position;
    };
    Marks marks(SliderControl* control) const
    {
        return { s_.item->params(), s_.item->history().stepCount(), s_.undoer.undoCount(),
                 control->slider()->value() };
    }

    OneImageWindow s_;
};

} // namespace

TEST_F(SliderClicksInTheWindow, TheHandleIsDraggedFromWhereItIsAndAClickOnItChangesNothing)
{
    const QList<SliderControl*> sliders = shownSliders();
    QStringList names;
    for (SliderControl* control : sliders)
        names << control->labelText();
    // The panel's own rows, as a photographer reads them.
    for (const char* name : { "Exposure", "Contrast", "Highlights", "Shadows", "Whites", "Blacks", "Clarity" })
        EXPECT_TRUE(names.contains(QLatin1String(name))) << names.join(QStringLiteral(", ")).toStdString();

    for (SliderControl* control : sliders) {
        SCOPED_TRACE(control->labelText().toStdString());
        CustomSlider* slider = control->slider();
        ASSERT_GT(slider->width(), 60);
        const int y = slider->height() / 2;

        // A drag that starts off the handle's centre: the handle goes the
        // pointer's way, towards the farther end, and the value with it.
        const QRect before = SliderGeometry::handle(slider);
        const int travel = before.center().x() < slider->width() / 2 ? 30 : -30;
        const Marks start = marks(control);
        const QPoint from(before.left() + 2, y);
        QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, from);
        for (int step = 1; step <= 6; ++step) {
            QMouseEvent move(QEvent::MouseMove, from + QPoint(travel * step / 6, 0), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(slider, &move);
        }
        QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, from + QPoint(travel, 0));
        settle();
        EXPECT_NEAR(SliderGeometry::handle(slider).left() - before.left(), travel, 1);
        EXPECT_NE(slider->value(), start.position);
        EXPECT_NEAR(storedValue(control), control->sliderValue(), slack(control));
        EXPECT_EQ(s_.item->history().stepCount(), start.steps + 1);
        EXPECT_EQ(s_.undoer.undoCount(), start.undoSteps + 1);

        // A click at every pixel of the handle, and half a pixel on from
        // each, leaves everything as it is.
        const Marks dragged = marks(control);
        const QRect handle = SliderGeometry::handle(slider).intersected(slider->rect());
        ASSERT_GE(handle.width(), 8);
        for (int x = handle.left(); x <= handle.right(); ++x) {
            for (int row = handle.top(); row <= handle.bottom(); ++row) {
                QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, QPoint(x, row));
                mouseAt(slider, QEvent::MouseButtonPress, QPointF(x + 0.5, row), Qt::LeftButton);
                mouseAt(slider, QEvent::MouseButtonRelease, QPointF(x + 0.5, row), Qt::NoButton);
            }
            EXPECT_EQ(slider->value(), dragged.position) << "at x " << x;
        }
        settle();
        EXPECT_EQ(slider->value(), dragged.position);
        EXPECT_TRUE(s_.item->params() == dragged.edit);
        EXPECT_EQ(s_.item->history().stepCount(), dragged.steps);
        EXPECT_EQ(s_.undoer.undoCount(), dragged.undoSteps);

        // A click on the track, on the other side of the middle: the handle
        // goes to the pointer, in one step.
        const QRect groove = SliderGeometry::groove(slider);
        const double at = travel > 0 ? groove.left() + groove.width() * 0.15 : groove.left() + groove.width() * 0.85;
        ASSERT_FALSE(SliderGeometry::handle(slider).adjusted(-2, 0, 2, 0).contains(QPoint(int(at), y)));
        QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, QPoint(int(at), y));
        settle();
        const int jumped = trackPositionAt(slider, int(at));
        EXPECT_EQ(slider->value(), jumped);
        EXPECT_LE(std::abs(SliderGeometry::handle(slider).center().x() - int(at)), 1);
        EXPECT_NEAR(storedValue(control), control->valueForPosition(jumped), slack(control));
        EXPECT_EQ(s_.item->history().stepCount(), dragged.steps + 1);
        EXPECT_EQ(s_.undoer.undoCount(), dragged.undoSteps + 1);
    }
}
