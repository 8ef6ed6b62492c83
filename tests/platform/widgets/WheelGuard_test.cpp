// The wheel guard with turns and pointer moves handed to the window as the
// window system hands them over: over a panel that scrolls, a combo box, a
// spin box or a slider keeps its value unless it has the focus, and a scroll
// that brings a focused one under a still pointer goes on scrolling.
#include "UiInput.h"
#include "WheelGuard.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace {

constexpr int Rows = 30;
// Taller than a notch's scroll (three lines of 20 pixels), so that a scroll
// brings every row under the pointer.
constexpr int RowHeight = 80;

struct Kind
{
    const char* name;
    std::function<QWidget*()> make;
    std::function<int(QWidget*)> value;
};

const Kind kinds[] = {
    {"combo box",
     [] {
         auto* box = new QComboBox;
         box->addItems({"a", "b", "c", "d", "e"});
         box->setCurrentIndex(2);
         return box;
     },
     [](QWidget* w) { return static_cast<QComboBox*>(w)->currentIndex(); }},
    {"spin box",
     [] {
         auto* box = new QSpinBox;
         box->setRange(0, 100);
         box->setValue(50);
         return box;
     },
     [](QWidget* w) { return static_cast<QSpinBox*>(w)->value(); }},
    {"slider",
     [] {
         auto* slider = new QSlider(Qt::Horizontal);
         slider->setRange(0, 100);
         slider->setValue(50);
         return slider;
     },
     [](QWidget* w) { return static_cast<QSlider*>(w)->value(); }},
};

// A panel of rows, each a label and a control, in a scroll area a few rows
// high; the pointer stands in the controls' column.
class Panel
{
public:
    explicit Panel(const Kind& kind) : kind_(kind)
    {
        window_.resize(320, 300);
        auto* layout = new QVBoxLayout(&window_);
        layout->setContentsMargins(0, 0, 0, 0);
        area_ = new QScrollArea;
        area_->setWidgetResizable(true);
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        for (int row = 0; row < Rows; ++row) {
            auto* line = new QWidget;
            line->setFixedHeight(RowHeight);
            auto* cells = new QHBoxLayout(line);
            cells->setContentsMargins(0, 0, 0, 0);
            auto* label = new QLabel(QStringLiteral("row %1").arg(row));
            label->setFixedWidth(100);
            cells->addWidget(label);
            QWidget* control = kind.make();
            control->setFixedSize(150, RowHeight);
            cells->addWidget(control);
            controls_ << control;
            column->addWidget(line);
        }
        area_->setWidget(content);
        layout->addWidget(area_);
        window_.show();
        window_.activateWindow();
        shown_ = QTest::qWaitForWindowActive(&window_);
    }

    bool shown() const { return shown_; }
    QWidget* window() { return &window_; }
    QWidget* control(int row) const { return controls_.at(row); }
    int value(int row) const { return kind_.value(controls_.at(row)); }
    int scrolled() const { return area_->verticalScrollBar()->value(); }
    QPoint centreOf(int row) const
    {
        QWidget* c = controls_.at(row);
        return c->mapToGlobal(c->rect().center());
    }
    // The screen point of the controls' column at a height of the window.
    QPoint columnAt(int y) const { return window_.mapToGlobal(QPoint(controls_.first()->geometry().center().x() + 10, y)); }
    // The row whose control is under a screen point, or -1.
    int rowUnder(const QPoint& global) const
    {
        for (int row = 0; row < Rows; ++row)
            if (controls_.at(row)->rect().contains(controls_.at(row)->mapFromGlobal(global)))
                return row;
        return -1;
    }
private:
    const Kind& kind_;
    QWidget window_;
    QScrollArea* area_ = nullptr;
    QList<QWidget*> controls_;
    bool shown_ = false;
};

void restTheWheel()
{
    QTest::qWait(WheelGuard::RestMilliseconds + 100);
}

} // namespace

TEST(WheelGuard, EveryProgramWithWidgetsHasOne)
{
    ASSERT_NE(WheelGuard::instance(), nullptr);
    EXPECT_EQ(WheelGuard::instance()->parent(), QCoreApplication::instance());
}

TEST(WheelGuard, AnUnfocusedControlKeepsItsValueAndThePanelScrolls)
{
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        Panel panel(kind);
        ASSERT_TRUE(panel.shown());
        const int before = panel.value(2);
        restTheWheel();
        const QPoint at = panel.centreOf(2);
        UiInput::pointerAt(panel.window(), at);
        UiInput::turnAt(panel.window(), at);
        EXPECT_EQ(panel.value(2), before);
        EXPECT_GT(panel.scrolled(), 0);
        // Nor does the turn give it the focus.
        EXPECT_FALSE(panel.control(2)->hasFocus());
    }
}

TEST(WheelGuard, AFocusedControlTakesTheTurnAndThePanelStays)
{
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        Panel panel(kind);
        ASSERT_TRUE(panel.shown());
        const int before = panel.value(2);
        panel.control(2)->setFocus();
        ASSERT_TRUE(panel.control(2)->hasFocus());
        restTheWheel();
        const QPoint at = panel.centreOf(2);
        UiInput::pointerAt(panel.window(), at);
        UiInput::turnAt(panel.window(), at);
        EXPECT_NE(panel.value(2), before);
        EXPECT_EQ(panel.scrolled(), 0);
    }
}

TEST(WheelGuard, AScrollCarriesAFocusedControlPastAStillPointer)
{
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        Panel panel(kind);
        ASSERT_TRUE(panel.shown());
        const int focused = 4;
        const int before = panel.value(focused);
        panel.control(focused)->setFocus();
        ASSERT_TRUE(panel.control(focused)->hasFocus());
        restTheWheel();
        // The pointer stays in the controls' column above the focused row,
        // which the scroll brings up under it and past it.
        const QPoint at = panel.columnAt(20 + RowHeight / 2);
        UiInput::pointerAt(panel.window(), at);
        bool passedUnder = false;
        for (int turn = 0; turn < 12; ++turn) {
            passedUnder = passedUnder || panel.rowUnder(at) == focused;
            UiInput::turnAt(panel.window(), at);
            QTest::qWait(40);
        }
        EXPECT_TRUE(passedUnder);
        EXPECT_EQ(panel.value(focused), before);
        EXPECT_GT(panel.scrolled(), 4 * RowHeight);
    }
}

TEST(WheelGuard, AScrollEndsWhenThePointerMovesOrTheWheelRests)
{
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        Panel panel(kind);
        ASSERT_TRUE(panel.shown());
        panel.control(2)->setFocus();
        restTheWheel();
        QPoint at = panel.columnAt(20);
        UiInput::pointerAt(panel.window(), at);
        UiInput::turnAt(panel.window(), at);
        QTest::qWait(40);
        ASSERT_GT(panel.scrolled(), 0);
        // Moved at once onto the focused control: a turn of its own.
        int before = panel.value(2);
        at = panel.centreOf(2);
        UiInput::pointerAt(panel.window(), at);
        UiInput::turnAt(panel.window(), at);
        EXPECT_NE(panel.value(2), before);

        // A scroll, then the control under the still pointer gets the
        // focus: it takes a turn only once the wheel has rested.
        panel.control(2)->clearFocus();
        restTheWheel();
        UiInput::turnAt(panel.window(), at);
        int row = panel.rowUnder(at);
        ASSERT_GE(row, 0);
        panel.control(row)->setFocus();
        before = panel.value(row);
        UiInput::turnAt(panel.window(), at);
        EXPECT_EQ(panel.value(row), before) << "within the scroll";
        restTheWheel();
        row = panel.rowUnder(at);
        ASSERT_GE(row, 0);
        panel.control(row)->setFocus();
        before = panel.value(row);
        UiInput::turnAt(panel.window(), at);
        EXPECT_NE(panel.value(row), before) << "after the rest";
    }
}
