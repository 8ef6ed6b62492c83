#include "ApplicationFilterHost.h"

#include <gtest/gtest.h>

namespace {

// The test application has no host adapter: the program counts as
// standalone, and no main window edit is offered.
TEST(ApplicationFilterHost, StandaloneWithoutAnAdapter)
{
    ApplicationFilterHost host;
    EXPECT_EQ(host.launchMode(), FilterHost::Standalone);
    EXPECT_EQ(host.mainWindowParameters(), nullptr);

    // No editing window keeps a modified flag.
    EXPECT_FALSE(host.setMainWindowModified(false));

    FilterHost::install(&host);
    EXPECT_EQ(FilterHost::currentLaunchMode(), FilterHost::Standalone);
    EXPECT_FALSE(FilterHost::setCurrentMainWindowModified(false));
    FilterHost::install(nullptr);
}

}  // namespace
