/*
 * Checks that a new window starts in the expected filter mode, has a single roll-up monitor as its
 * child, and holds the shared object it is given until it is destroyed.
 */
#include "LumivaneWindow.h"

#include "BFRollUpMonitor.h"
#include "EditParameterTable.h"
#include "FourCharCode.h"

#include <QApplication>

#include <gtest/gtest.h>

#include "RunTemporaryFolder.h"

namespace {

TEST(LumivaneWindow, StartsInTheRegisteredFilterModeWithARollUpMonitor)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps referring to argc and argv, so both must stay valid for as long as it
    // lives.
    static int argc = 1;
    static char name[] = "LumivaneWindow_test";
    static char* argv[] = {name, nullptr};
    qputenv("XDG_RUNTIME_DIR", RunTemporaryFolder::runtimeFolder().toLocal8Bit());
    QApplication application(argc, argv);
    registerEditParameters();

    auto shared = std::make_shared<QObject>();
    std::weak_ptr<QObject> watched = shared;
    {
        LumivaneWindow window(nullptr, shared);
        // Drops the test's own reference, so that only the window can keep the object alive.
        shared.reset();
        EXPECT_EQ(window.currentFilterMode(), fourCharCode("e4cf"));
        ASSERT_NE(window.rollUpMonitor(), nullptr);
        EXPECT_EQ(window.rollUpMonitor()->parent(), &window);
        EXPECT_EQ(window.findChildren<BFRollUpMonitor*>().size(), 1);
        // The window keeps the factory's object alive.
        EXPECT_FALSE(watched.expired());
    }
    EXPECT_TRUE(watched.expired());
}

}  // namespace
