// Clickable widgets and labels, hover buttons and link buttons.
#include "ClickableLabel.h"
#include "ClickableWidget.h"
#include "HoverButton.h"
#include "LinkButton.h"
#include "UiInput.h"
#include "UiTestApplication.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

namespace {

// Names the signals a widget emits, in order.
class Recorder : public QObject
{
public:
    // Turns signals into words in one shared list, so a test can compare the order as well as the
    // number. The recorder is the context of each connection, so they end with it.
    explicit Recorder(ClickableWidget* widget)
    {
        connect(widget, &ClickableWidget::pressed, this, [this] { events << "pressed"; });
        connect(widget, &ClickableWidget::released, this, [this] { events << "released"; });
        connect(widget, &ClickableWidget::clicked, this, [this] { events << "clicked"; });
        connect(widget, &ClickableWidget::toggleClicked, this, [this] { events << "toggle"; });
        connect(widget, &ClickableWidget::extendClicked, this, [this] { events << "extend"; });
        connect(widget, &ClickableWidget::doubleClicked, this, [this] { events << "double"; });
        connect(widget, &ClickableWidget::dragStarted, this, [this] { events << "drag"; });
    }
    // The same for a label, with the four signals the label tests look at.
    explicit Recorder(ClickableLabel* label)
    {
        connect(label, &ClickableLabel::pressed, this, [this] { events << "pressed"; });
        connect(label, &ClickableLabel::released, this, [this] { events << "released"; });
        connect(label, &ClickableLabel::clicked, this, [this] { events << "clicked"; });
        connect(label, &ClickableLabel::doubleClicked, this, [this] { events << "double"; });
    }
    // Hands over the events and empties the list, so each check sees just what happened since the
    // previous one.
    QStringList take()
    {
        QStringList taken = events;
        events.clear();
        return taken;
    }
    QStringList events;
};

TEST(ClickableWidget, ModifierClicksDoubleClicksAndDragStarts)
{
    ClickableWidget widget;
    widget.resize(100, 40);
    widget.show();
    Recorder recorder(&widget);
    const QPoint at(10, 10);
    struct Case
    {
        Qt::KeyboardModifiers modifiers;
        QStringList events;
    };
    // Ctrl gives a toggle with or without Shift, Shift alone extends, and Alt gives nothing. The
    // clicks with Ctrl or Shift report neither pressed nor released.
    for (const Case& c : {Case{Qt::NoModifier, {"pressed", "released", "clicked"}},
                          Case{Qt::ControlModifier, {"toggle"}},
                          Case{Qt::ControlModifier | Qt::ShiftModifier, {"toggle"}},
                          Case{Qt::ShiftModifier, {"extend"}}, Case{Qt::AltModifier, {}}}) {
        UiInput::click(&widget, at, Qt::LeftButton, c.modifiers);
        EXPECT_EQ(recorder.take(), c.events) << int(c.modifiers);
    }
    UiInput::click(&widget, at, Qt::RightButton);
    EXPECT_TRUE(recorder.take().isEmpty());
    // Released outside: nothing but the press.
    UiInput::mouse(&widget, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    // x 300 lies outside the 100-pixel widget, so the release gives neither released nor clicked.
    UiInput::mouse(&widget, QEvent::MouseButtonRelease, QPoint(300, 10), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(recorder.take(), QStringList{"pressed"});
    UiInput::doubleClick(&widget, at);
    // The release that ends the double click is not reported here. The label in the next test does
    // report it.
    EXPECT_EQ(recorder.take(), (QStringList{"pressed", "released", "clicked", "double"}));

    // A drag is reported once per press, past the drag distance, and not
    // with Ctrl held.
    const int distance = QApplication::startDragDistance();
    UiInput::mouse(&widget, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    // One pixel short of the drag distance is still no drag. Exactly the distance, two lines
    // further down, is enough.
    UiInput::mouse(&widget, QEvent::MouseMove, at + QPoint(distance - 1, 0), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(recorder.take(), QStringList{"pressed"});
    UiInput::mouse(&widget, QEvent::MouseMove, at + QPoint(distance, 0), Qt::NoButton, Qt::LeftButton);
    // Still the same press, so moving on must not report a second drag.
    UiInput::mouse(&widget, QEvent::MouseMove, at + QPoint(distance + 9, 0), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(recorder.take(), QStringList{"drag"});
    UiInput::mouse(&widget, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    // Throws away whatever the release reported, so that the Ctrl case starts with an empty list.
    recorder.take();
    // 30 pixels is well past Qt's usual drag distance of 10, and the end point is still inside the
    // widget. The Ctrl gesture therefore counts as a toggle and not as a drag.
    UiInput::drag(&widget, at, at + QPoint(30, 0), 3, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(recorder.take(), QStringList{"toggle"});
}

TEST(ClickableLabel, OnlyPlainLeftClicksCountAndADoubleClicksReleaseIsNoClick)
{
    ClickableLabel label(QStringLiteral("link"));
    label.resize(80, 20);
    label.show();
    Recorder recorder(&label);
    UiInput::click(&label, QPoint(5, 5));
    EXPECT_EQ(recorder.take(), (QStringList{"pressed", "released", "clicked"}));
    // A label has no toggle or extend, so a click with a modifier is dropped entirely, its press
    // included.
    UiInput::click(&label, QPoint(5, 5), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_TRUE(recorder.take().isEmpty());
    UiInput::doubleClick(&label, QPoint(5, 5));
    // The second release is reported, but without a clicked after it, so a receiver of clicked is
    // called once for a double click.
    EXPECT_EQ(recorder.take(), (QStringList{"pressed", "released", "clicked", "double", "released"}));
}

TEST(HoverButton, ActivatedFollowsThePointerWhileUnchecked)
{
    QWidget window;
    // The button needs a window around it, because the last part of the test sends an event to
    // that window.
    auto* button = new HoverButton(&window);
    window.show();
    QSignalSpy activated(button, &HoverButton::activatedChanged);
    EXPECT_TRUE(button->isCheckable());
    UiInput::enter(button);
    EXPECT_TRUE(button->activated());
    EXPECT_TRUE(button->isHovered());
    UiInput::leave(button);
    EXPECT_FALSE(button->activated());
    // One signal for entering and one for leaving.
    EXPECT_EQ(activated.count(), 2);
    // Checked while hovered: it stays activated, without a signal.
    UiInput::enter(button);
    button->setChecked(true);
    UiInput::leave(button);
    EXPECT_TRUE(button->activated());
    // The third signal came from entering. Neither checking the button nor leaving it while
    // checked added another.
    EXPECT_EQ(activated.count(), 3);
    // Unchecked again, so that the state follows the pointer for the next part.
    button->setChecked(false);

    // The window giving up the pointer (another program was switched to).
    UiInput::enter(button);
    QEvent deactivate(QEvent::WindowDeactivate);
    // The event goes to the window, not to the button, so the button has to watch its window to
    // notice it.
    QCoreApplication::sendEvent(&window, &deactivate);
    EXPECT_FALSE(button->activated());
    EXPECT_FALSE(button->isHovered());
}

TEST(HoverButton, ALeaveTheWindowSystemMissedIsMadeUpWithin50Ms)
{
    QWidget window;
    window.resize(100, 100);
    auto* button = new HoverButton(&window);
    button->setGeometry(0, 0, 20, 20);
    window.show();
    // The real pointer is put inside the window but away from the 20 × 20 button. The enter event
    // that follows is made up, so no real leave event can be relied on to end it.
    QCursor::setPos(window.mapToGlobal(QPoint(90, 90)));
    UiInput::enter(button);
    EXPECT_TRUE(button->activated());
    // The limit of 500 ms is ten times the expected delay, which leaves room for a slow machine.
    ASSERT_TRUE(UiTestApplication::waitUntil([button] { return !button->activated(); }, 500));
}

// Records the addresses the desktop would open.
class Browser : public QObject
{
    Q_OBJECT
public slots:
    // QDesktopServices calls this by its name, so it has to be a slot of a class with Q_OBJECT.
    // That is also why the moc output is included at the end.
    void open(const QUrl& url) { opened << url; }

public:
    QList<QUrl> opened;
};

TEST(LinkButton, OpensItsAddressAndNothingWithoutOne)
{
    Browser browser;
    // Routes https addresses to the recorder, so the test opens no real browser. The name in
    // quotes must match the slot's.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
    LinkButton button;
    EXPECT_EQ(button.property("Link"), QVariant(true));
    button.click();
    button.setProperty("URL", QString());
    button.click();
    // Covers both clicks above: one with no URL property set, one with a null string in it.
    EXPECT_TRUE(browser.opened.isEmpty());
    button.setProperty("URL", QStringLiteral("https://example.org/tutorials"));
    button.click();
    ASSERT_EQ(browser.opened.size(), 1);
    EXPECT_EQ(browser.opened.first(), QUrl(QStringLiteral("https://example.org/tutorials")));
    // The handler applies to the whole process, so it is taken out again once the test is done.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

} // namespace

#include "Clickables_test.moc"
