// With speed timing switched on in the shared settings, every show of the
// main window writes one timing line on the start-up clock. A program of its
// own: the switch is read once a process.
#include "ConsoleLines.h"
#include "FilterWindow.h"
#include "ProcessLifecycle.h"
#include "SharedSettings.h"

#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(FilterWindowSpeedTiming, EachShowLogsTheTimeSinceTheStart)
{
    {
        SharedSettings settings;
        settings.setValue(QStringLiteral("SpeedTiming/SpeedTimingEnabled"), 1);
    }
    startupElapsedTimer().start();
    QTest::qWait(20);
    const ConsoleLines log;
    FilterWindow window(nullptr, nullptr);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.hide();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const QRegularExpression line(QStringLiteral("SpeedTiming \\[UI_is_shown\\] \\[(\\d+) ms\\]"));
    QList<int> times;
    for (auto it = line.globalMatch(log.text()); it.hasNext();)
        times << it.next().captured(1).toInt();
    ASSERT_EQ(times.size(), 2) << log.text().toStdString();
    EXPECT_GE(times.at(0), 20);
    EXPECT_GE(times.at(1), times.at(0));
}

} // namespace
