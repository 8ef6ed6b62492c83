// The installer's tests run with a widget application (offscreen) in a home
// of their own; the end-to-end tests set their programs' environment themselves.
#include "WidgetHomeEnvironment.h"

namespace {
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new WidgetHomeEnvironment("installer_test"));
} // namespace
