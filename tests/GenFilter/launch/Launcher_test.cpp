/*
 * Checks which launcher LauncherBase::create picks for an adapter flag and a launch mode, and what
 * its run returns. Each launcher has an offset that run adds to the event loop's result and that
 * the caller subtracts again. The choice is tested from a table; the run test needs the
 * QApplication to exist before it starts.
 */
#include "LauncherBase.h"
#include "LauncherExternal.h"
#include "LauncherPlugin.h"
#include "LauncherStandAlone.h"
#include "LauncherUnKnown.h"

#include <gtest/gtest.h>

#include <ostream>

#include <QApplication>
#include <QTimer>

#include <memory>
#include <string>
#include <typeinfo>

namespace {

// The type is held by pointer because std::type_info cannot be copied; typeid objects live until
// the program ends, so the pointer stays valid.
struct LauncherCase
{
    bool hasAdapter;
    int launchMode;
    const std::type_info* type;
    int offset;
};

void PrintTo(const LauncherCase& c, std::ostream* os)
{
    *os << (c.hasAdapter ? "adapter, mode " : "no adapter, mode ") << c.launchMode;
}


class LauncherChoice : public ::testing::TestWithParam<LauncherCase>
{
};

TEST_P(LauncherChoice, FollowsTheLaunchMode)
{
    const LauncherCase& c = GetParam();
    std::unique_ptr<LauncherBase> launcher(LauncherBase::create(c.hasAdapter, c.launchMode));
    // This has to come before typeid, which throws std::bad_typeid when a null pointer to a
    // polymorphic type is dereferenced.
    ASSERT_TRUE(launcher);
    // Dereferencing gives the type of the launcher actually created, not LauncherBase.
    EXPECT_TRUE(typeid(*launcher) == *c.type);
    EXPECT_EQ(launcher->modeOffset(), c.offset);
}

// Offsets are not the mode numbers: mode 2 gives 3 and mode 3 gives 4. Modes 0 and 7 fall to the
// unknown launcher, as does mode 1 without an adapter.
INSTANTIATE_TEST_SUITE_P(Table, LauncherChoice,
                         ::testing::Values(LauncherCase{true, 1, &typeid(LauncherStandAlone), 1},
                                           LauncherCase{true, 2, &typeid(LauncherExternal), 3},
                                           LauncherCase{true, 3, &typeid(LauncherPlugin), 4},
                                           LauncherCase{true, 0, &typeid(LauncherUnKnown), 2},
                                           LauncherCase{true, 7, &typeid(LauncherUnKnown), 2},
                                           LauncherCase{false, 1, &typeid(LauncherUnKnown), 2}),
                         [](const ::testing::TestParamInfo<LauncherCase>& info) {
                             // The flag is part of the name because mode 1 occurs both with and
                             // without an adapter, and test names must be unique.
                             return std::string(info.param.hasAdapter ? "adapter_mode" : "noAdapter_mode") +
                                    std::to_string(info.param.launchMode);
                         });

TEST(Launcher, RunAddsTheOffsetToTheLoopResult)
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    ASSERT_TRUE(app);
    for (int mode : {0, 1, 2, 3}) {
        std::unique_ptr<LauncherBase> launcher(LauncherBase::create(true, mode));
        // The exit is queued, not called directly, because QCoreApplication::exit has no effect
        // before the loop runs. The timer fires once run has started the loop; for mode 3 run then
        // returns 5 + 4 = 9.
        QTimer::singleShot(0, [] { QCoreApplication::exit(5); });
        // What main returns after subtracting the offset again.
        EXPECT_EQ(launcher->run(*app) - launcher->modeOffset(), 5) << mode;
    }
}

} // namespace
