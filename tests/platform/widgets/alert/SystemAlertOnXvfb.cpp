// The blocking alert on a real X server of the test's own: the box shows with
// the header as its title until a real key press dismisses it, with or
// without an application object around it, and declines where nobody could
// see it. A process of its own without the folder's application object: the
// alert makes one when there is none.
#include "SystemAlert.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

// Waits for the window titled `title`, keeps a picture of the screen beside
// the test program, and presses the keys (Return unless told) in it; the
// command's exit status.
std::future<int> answerAlert(const std::string& title, const std::string& picture,
                             const std::string& keys = "Return")
{
    const std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "ui-grabs";
    std::filesystem::create_directories(folder);
    const std::string command = "timeout 20 sh -c \"xdotool search --sync --name '^" + title +
                                "\\$' windowfocus --sync && sleep 0.5 && import -window root '" +
                                (folder / (picture + ".png")).string() + "' && xdotool key " + keys + "\"";
    return std::async(std::launch::async, [command] { return std::system(command.c_str()); });
}

class SystemAlertOnXvfb : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(QCoreApplication::instance());
        for (int i = 0; i < 3; ++i)
            saved[i] = qgetenv(kNames[i]);
    }
    void TearDown() override
    {
        for (int i = 0; i < 3; ++i) {
            if (saved[i].isNull())
                qunsetenv(kNames[i]);
            else
                qputenv(kNames[i], saved[i]);
        }
    }

    static constexpr const char* kNames[3] = {"DISPLAY", "QT_QPA_PLATFORM", "WAYLAND_DISPLAY"};
    QByteArray saved[3];
};

TEST_F(SystemAlertOnXvfb, WithoutAnApplicationTheBoxRunsInOneOfItsOwnUntilDismissed)
{
    XvfbServer server({{640, 480}});
    LV_REQUIRE_XVFB(server);
    ASSERT_TRUE(server.becomeTheDisplay());
    std::future<int> answered = answerAlert("Lumivane Software", "SystemAlertOnXvfb-OwnApplication");
    EXPECT_TRUE(SystemAlert::show("Lumivane Software", "Shutdown cleaning finished: Caches, Preferences"));
    EXPECT_EQ(answered.get(), 0) << "no window titled with the header was answered";
    EXPECT_FALSE(QCoreApplication::instance()) << "the alert's own application outlived it";
}

TEST_F(SystemAlertOnXvfb, OverTheProgramsApplicationTheBoxUsesIt)
{
    XvfbServer server({{640, 480}});
    LV_REQUIRE_XVFB(server);
    ASSERT_TRUE(server.becomeTheDisplay());
    int argc = 1;
    char name[] = "alert_test";
    char* argv[] = {name, nullptr};
    {
        QApplication app(argc, argv);
        std::future<int> answered = answerAlert("Amplon 3", "SystemAlertOnXvfb-ProgramsApplication");
        EXPECT_TRUE(SystemAlert::show("Amplon 3", "A general error occurred at runtime. Please try again."));
        EXPECT_EQ(answered.get(), 0);
        EXPECT_EQ(QCoreApplication::instance(), &app);
    }
}

TEST_F(SystemAlertOnXvfb, WhereNobodyCouldSeeItNothingShows)
{
    XvfbServer server;
    LV_REQUIRE_XVFB(server);
    struct Case
    {
        const char* name;
        const char* display;
        const char* platform;
    };
    const Case cases[] = {
        {"Qt's offscreen platform", server.display().c_str(), "offscreen"},
        {"no display at all", nullptr, nullptr},
        {"X named without a server", nullptr, "xcb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qunsetenv("WAYLAND_DISPLAY");
        if (c.display)
            qputenv("DISPLAY", c.display);
        else
            qunsetenv("DISPLAY");
        if (c.platform)
            qputenv("QT_QPA_PLATFORM", c.platform);
        else
            qunsetenv("QT_QPA_PLATFORM");
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(SystemAlert::show("Lumivane Software", "not shown"));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        EXPECT_FALSE(QCoreApplication::instance());
    }

    // On a display, but from a worker thread: widgets live on the main one.
    ASSERT_TRUE(server.becomeTheDisplay());
    bool shown = true;
    std::thread worker([&] { shown = SystemAlert::show("Lumivane Software", "not shown"); });
    worker.join();
    EXPECT_FALSE(shown);
}

TEST_F(SystemAlertOnXvfb, AQuestionAnswersTheIndexOfTheButtonPressed)
{
    XvfbServer server({{640, 480}});
    LV_REQUIRE_XVFB(server);
    ASSERT_TRUE(server.becomeTheDisplay());
    const std::string text = "Assertion failed. Continue displaying assertions?";
    const std::vector<std::string> buttons = {"Yes", "No", "Debug"};
    struct Case
    {
        const char* keys;
        int chosen;
    };
    // Return takes the default, the first button; Tab walks on to the others.
    for (const Case& c : {Case{"Return", 0}, Case{"Tab space", 1}, Case{"Tab Tab space", 2}}) {
        SCOPED_TRACE(c.keys);
        // The title is the question; its "?" is literal in the window search.
        std::future<int> answered = answerAlert("Assertion failed. Continue displaying assertions[?]",
                                                "SystemAlertOnXvfb-Question-" + std::to_string(c.chosen), c.keys);
        EXPECT_EQ(SystemAlert::ask(text, "Assertion failed on line 8 in file Tile.cpp (function Render)", buttons),
                  c.chosen);
        EXPECT_EQ(answered.get(), 0);
    }

    // Where nobody could see it, nothing shows.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    EXPECT_EQ(SystemAlert::ask(text, "not shown", buttons), -1);
}

} // namespace
