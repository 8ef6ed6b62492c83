// Every render test runs in a home of its own, so that Amplon's settings
// ("Favor Speed Factor", "Crop Mode") are the tests' and nobody else's.

#include <gtest/gtest.h>

#include <memory>

#include "TemporaryHome.h"

namespace {

class RenderTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { home = std::make_unique<TemporaryHome>(); }
    void TearDown() override { home.reset(); }

private:
    std::unique_ptr<TemporaryHome> home;
};

::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new RenderTestEnvironment);

} // namespace
