// A negative or absent "SpeedTimingEnabled" switches timing lines off for the
// whole process; a process of its own because the setting is read once.
#include "BFDebugUtil.h"
#include "LogToConsole.h"
#include "SharedSettings.h"

#include "TestApplication.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>

namespace {

TEST(SpeedTimingOff, NegativeValueCountsAsOff)
{
    const QString path = TestApplication::testHome() + "/lumivane.log";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    DebugUtil::instance().FollowHomeConsoleLog();
    ASSERT_TRUE(DebugUtil::instance().HasConsoleLogFile());

    QSettings().setValue("User Folder", TestApplication::testHome() + "/user");
    SharedSettings::updateFilePath();
    {
        SharedSettings settings;
        settings.setValue("SpeedTiming/SpeedTimingEnabled", -5);
    }
    LogSpeedTiming("UI_is_shown", 100);
    {
        SharedSettings settings;
        settings.setValue("SpeedTiming/SpeedTimingEnabled", 1);
    }
    LogSpeedTiming("UI_is_shown", 200);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray());
}

} // namespace
