// Fails two assertions through the application's handler in a process that
// has no application object: one with an empty message, one with none. What
// the library's own alert makes of them goes to the home's console log when
// there is one.
#include "BFDebugUtil.h"
#include "DebugFrontEnd.h"

int main()
{
    DebugUtil::instance().OpenConsoleLogIfExists();
    ApplicationAssertHandler("empty.cpp", 8, "withEmptyMessage", "", nullptr);
    ApplicationAssertHandler("none.cpp", 7, "withoutMessage", nullptr, nullptr);
    return 0;
}
