/*
 * Starts a helper program on a private X server with two screens and judges the move by the
 * key=value lines it prints.
 */
#include "XvfbServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QMap>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Moving the window onto a screen of its own refreshes the display profile
// exactly once.
TEST(ScreenChange, MovingToTheOtherScreenRefreshesTheProfileOnce)
{
    XvfbServer server(XvfbServer::twoScreens());
    LV_REQUIRE_XVFB(server);
    QProcess follower;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QString::fromStdString(server.display()));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // A scale factor inherited from the caller's environment would change the helper's window
    // geometry.
    env.remove(QStringLiteral("QT_SCALE_FACTOR"));
    follower.setProcessEnvironment(env);
    follower.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("UIPreview_ScreenFollower")),
                   QStringList());
    ASSERT_TRUE(follower.waitForFinished(20000));
    const QString out = QString::fromUtf8(follower.readAllStandardOutput());
    QMap<QString, int> seen;
    // A line "moved=1" is stored as moved -> 1; a value that is no number becomes 0, as does a key
    // that was never printed.
    for (const QString& line : out.split('\n', Qt::SkipEmptyParts))
        seen.insert(line.section('=', 0, 0), line.section('=', 1).toInt());
    ASSERT_EQ(seen.value(QStringLiteral("screens")), 2) << out.toStdString();
    ASSERT_EQ(follower.exitCode(), 0) << out.toStdString() << follower.readAllStandardError().toStdString();
    EXPECT_EQ(seen.value(QStringLiteral("moved")), 1);
    // The difference counts, so refreshes made before the move do not matter.
    EXPECT_EQ(seen.value(QStringLiteral("after")) - seen.value(QStringLiteral("before")), 1) << out.toStdString();
}

}  // namespace
