// The slow drag with real mouse events on a slider that feeds it: with Shift
// held the handle goes a tenth of the pointer's way, and letting go of Shift
// carries on from where the handle stands.
#include "FineSliderDrag.h"

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QTest>

#include <cmath>

namespace {

class DraggedSlider : public QSlider
{
public:
    DraggedSlider() : QSlider(Qt::Horizontal) {}

    // The handle's centre, and positions per pixel of handle travel.
    QPoint handleCentre() const { return handleRect().center(); }
    double positionsPerPixel() const
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
        return double(maximum() - minimum()) / (groove.width() - handleRect().width());
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        QSlider::mousePressEvent(event);
        drag_.press(event);
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!drag_.move(event))
            QSlider::mouseMoveEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        drag_.release();
        QSlider::mouseReleaseEvent(event);
    }

private:
    QRect handleRect() const
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    }

    FineSliderDrag drag_{this};
};

void send(QWidget* widget, QEvent::Type type, const QPoint& at, Qt::MouseButtons held, Qt::KeyboardModifiers modifiers)
{
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, held, modifiers);
    QApplication::sendEvent(widget, &event);
}

struct Leg
{
    int pixels;
    bool shift;
};

} // namespace

TEST(FineSliderDrag, ShiftGoesATenthOfTheWayAndLettingGoCarriesOn)
{
    struct Case
    {
        const char* name;
        QList<Leg> legs;
        double expectedPixels; // of full-speed travel
    } const cases[] = {
        {"plain", {{25, false}}, 25},
        {"with Shift", {{25, true}}, 2.5},
        {"Shift back", {{-40, true}}, -4},
        {"Shift, then plain", {{20, true}, {20, false}}, 22},
        {"plain, then Shift", {{20, false}, {20, true}}, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DraggedSlider slider;
        slider.setRange(0, 1000);
        slider.setValue(500);
        slider.resize(400, 30);
        slider.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&slider));
        QPoint at = slider.handleCentre();
        send(&slider, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::NoModifier);
        for (const Leg& leg : c.legs) {
            // In small steps, as a hand moves.
            for (int step = 0; step < std::abs(leg.pixels); ++step) {
                at.rx() += leg.pixels > 0 ? 1 : -1;
                send(&slider, QEvent::MouseMove, at, Qt::LeftButton, leg.shift ? Qt::ShiftModifier : Qt::NoModifier);
            }
        }
        send(&slider, QEvent::MouseButtonRelease, at, Qt::NoButton, Qt::NoModifier);
        // Within a pixel's worth, as QSlider's own drag rounds.
        EXPECT_NEAR(slider.value() - 500, c.expectedPixels * slider.positionsPerPixel(), slider.positionsPerPixel());
    }
}

TEST(FineSliderDrag, AFineDragStopsAtTheEnds)
{
    DraggedSlider slider;
    slider.setRange(0, 100);
    slider.setValue(99);
    slider.resize(200, 30);
    slider.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&slider));
    QPoint at = slider.handleCentre();
    send(&slider, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::NoModifier);
    for (int step = 0; step < 150; ++step) {
        at.rx() += 1;
        send(&slider, QEvent::MouseMove, at, Qt::LeftButton, Qt::ShiftModifier);
    }
    EXPECT_EQ(slider.value(), 100);
    // Back at once: the handle leaves the end with the first pixels.
    at.rx() -= 10;
    send(&slider, QEvent::MouseMove, at, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_LT(slider.value(), 100);
    send(&slider, QEvent::MouseButtonRelease, at, Qt::NoButton, Qt::NoModifier);
}
