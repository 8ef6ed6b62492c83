// The widget sampler: the shared exclusive menu, the message button, the
// player without a video, and the sandbox that says when it is shown.
#include <gtest/gtest.h>

#include "LvMessageBox.h"
#include "Picklist.h"
#include "SandboxDialog.h"
#include "UiGrab.h"
#include "UiTestApplication.h"
#include "WidgetDebug.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>

namespace {

// Searches depth first: an action's own text is compared before its submenu is entered. The first
// exact match wins, and null means that no level has one.
QAction* named(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
        if (action->menu())
            if (QAction* found = named(action->menu(), text))
                return found;
    }
    return nullptr;
}

TEST(WidgetDebug, TheMenuIsSharedAndExclusiveAndTheMessageButtonAsks)
{
    WidgetDebug window;
    window.show();
    QMenu* menu = window.dropDownMenu();
    ASSERT_TRUE(named(menu, "subaction")->isChecked());
    // Triggering one entry must also untick the other, which was ticked from the start.
    named(menu, "other")->trigger();
    EXPECT_FALSE(named(menu, "subaction")->isChecked());
    EXPECT_TRUE(named(menu, "other")->isChecked());
    // No video on the test's desktop: nothing to play.
    EXPECT_FALSE(window.findChild<QToolButton*>("playButton")->isEnabled());
    EXPECT_FALSE(window.findChild<QSlider*>("playerSlider")->isEnabled());

    QString told;
    // Stands in for the user and has to be set before the click: it notes what the box says and
    // closes it with done(), so nothing waits for input.
    LvMessageBox::setAnswerer([&](LvMessageBox& box) {
        told = box.windowTitle() + ": " + box.text();
        box.done(QMessageBox::Ok);
    });
    QTest::mouseClick(window.findChild<QPushButton*>("messageButton"), Qt::LeftButton);
    // The answerer refers to the local "told", so it must not outlive this test.
    LvMessageBox::setAnswerer({});
    EXPECT_EQ(told, "A Message: This is a message that has come from the message button");
    UiGrab::of(window);
}

TEST(SandboxDialog, PresentsItsWidgetAndSaysWhenShown)
{
    // Made without a parent and not deleted here: the dialog becomes its parent and deletes it
    // with its other children.
    auto* label = new QLabel(QStringLiteral("inside"));
    SandboxDialog dialog(label);
    QSignalSpy shown(&dialog, &SandboxDialog::shown);
    dialog.show();
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(label->parent(), &dialog);
}

} // namespace
