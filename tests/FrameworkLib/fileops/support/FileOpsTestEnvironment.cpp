// The file operation workers' signals arrive through the application's event loop.
#include "HomeAndApplicationEnvironment.h"

namespace {

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new HomeAndApplicationEnvironment("fileops_test"));

}  // namespace
