// The uninstaller started as a user starts it, on a machine without a
// desktop.

#include "UserInstall.h"

#include <gtest/gtest.h>

namespace {

const QString kUninstaller = QStringLiteral(LV_UNINSTALLER_PROGRAM);

} // namespace

// Without a display server or a Qt platform (a console, an ssh session):
// --help answers (also for root, whom the rest refuses), and the window
// says it needs a display and ends with 2 instead of aborting.
TEST(UninstallerProgram, WithoutADisplayTheUsageAnswersAndTheWindowIsRefused)
{
    UserInstall user;
    user.takeAwayDisplay();
    for (bool asThisUser : {false, true})
    {
        const UserInstall::Run help = user.run(kUninstaller, {"--help"}, QString(), asThisUser);
        EXPECT_EQ(help.code, 0) << help.err.toStdString();
        EXPECT_TRUE(help.out.contains("usage: lumivane-uninstaller [--quiet] [--prefix=DIR]")) << help.out.toStdString();
    }
    const UserInstall::Run window = user.run(kUninstaller, {"--prefix=" + user.prefix()});
    EXPECT_EQ(window.code, 2) << window.err.toStdString();
    EXPECT_TRUE(window.err.contains("no display")) << window.err.toStdString();
}
