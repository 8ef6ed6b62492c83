// The options button: a click opens its content under it until closed, and
// a click within half a second of the close opens nothing.
#include "OptionsPopoverButton.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

TEST(OptionsPopoverButton, AClickSoonAfterTheCloseOpensNothing)
{
    QWidget window;
    auto* button = new OptionsPopoverButton(QStringLiteral("optionsButton"), QStringLiteral("Options"), &window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QSignalSpy opened(button, &OptionsPopoverButton::aboutToOpen);
    QSignalSpy progress(button, &OptionsPopoverButton::popupInProgressChanged);
    bool shown = false;
    QTimer::singleShot(50, button, [&] {
        shown = button->content()->isVisible();
        button->closePopover();
    });
    button->open();
    EXPECT_TRUE(shown);
    EXPECT_EQ(opened.count(), 1);
    EXPECT_EQ(button->content()->parent(), nullptr);
    // The click that closed it lands on the button again: nothing opens.
    button->open();
    EXPECT_EQ(opened.count(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return progress.count() == 2; }, 2000));
    EXPECT_FALSE(progress.last().at(0).toBool());
    QTimer::singleShot(50, button, [&] { button->closePopover(); });
    button->open();
    EXPECT_EQ(opened.count(), 2);
}
