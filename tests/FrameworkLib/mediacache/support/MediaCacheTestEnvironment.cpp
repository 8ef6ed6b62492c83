// The media cache's results arrive through the application's event loop.
#include "HomeAndApplicationEnvironment.h"

namespace {

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new HomeAndApplicationEnvironment("mediacache_test"));

}  // namespace
