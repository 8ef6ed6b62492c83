// The uninstaller's tests run with a widget application (offscreen) in a
// home of their own.
#include "WidgetHomeEnvironment.h"

namespace {
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new WidgetHomeEnvironment("uninstaller_test"));
} // namespace
