#include "LumivaneWindow.h"

#include "BFRollUpMonitor.h"
#include "EditParameterTable.h"
#include "FourCharCode.h"

#include <gtest/gtest.h>

namespace {

TEST(LumivaneWindow, StartsInTheRegisteredFilterModeWithARollUpMonitor)
{
    registerEditParameters();

    auto shared = std::make_shared<QObject>();
    std::weak_ptr<QObject> watched = shared;
    {
        LumivaneWindow window(nullptr, shared);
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
