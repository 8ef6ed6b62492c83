// The console log in a process of its own: the debug utility is a process-wide
// singleton whose file depends on HOME at first use.

#include "BFDebugUtil.h"
#include "BFDisplayAlert.h"
#include "SystemLog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <pwd.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
// 2026-03-05 14:07:09 UTC.
constexpr std::time_t kFifthOfMarch = 1772719629;

// Kept outside any object so that it outlives static destruction.
char gHomeFolder[] = "/tmp/lumivane-consolelog-XXXXXX";

// Both files go first because rmdir removes only an empty folder; a test that leaves another file
// in the home must add its name here.
void RemoveTestHome()
{
    for (const char* name : {"/lumivane.log", "/created.log"})
        std::remove((std::string(gHomeFolder) + name).c_str());
    rmdir(gHomeFolder);
}

// One temporary home for the whole process, set before the first use.
const std::string& TestHome()
{
    // The initialiser runs once, on the first call, and later calls return the same path. If
    // mkdtemp fails the path is empty and HOME stays as it was; SetUp then stops the test.
    static std::string home = [] {
        char const* made = mkdtemp(gHomeFolder);
        if (made == nullptr)
            return std::string();
        std::string path = made;
        setenv("HOME", path.c_str(), 1);
        // Expected stamps are written in UTC, so the local zone of the machine must not shift
        // them.
        setenv("TZ", "UTC", 1);
        tzset();
        // The destructor of home is registered only after this initialiser returns, so it runs
        // before RemoveTestHome. That is why the handler reads gHomeFolder and not the string.
        std::atexit(RemoveTestHome);
        return path;
    }();
    return home;
}

std::string LogPath()
{
    return TestHome() + "/lumivane.log";
}

bool Exists(const std::string& path)
{
    // Any failure of stat counts as absent, not only a missing file.
    struct stat info{};
    return ::stat(path.c_str(), &info) == 0;
}

std::string ReadLog()
{
    // The file is opened anew on each call, so the result holds what has reached it so far,
    // including lines of earlier tests in the same process. A missing file reads as empty text.
    std::ifstream file(LogPath());
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string Pid()
{
    return "[" + std::to_string(static_cast<long>(getpid())) + "]";
}

// The text of a system-log entry, after its process and time stamp.
std::string TextOf(const std::string& entry)
{
    // The 26 characters are the stamp with its brackets and the space after it, as in
    // "[2026-03-05T14:07:09.042] ". This holds for four-digit years only. An entry too short to
    // have the prefix gives an empty string.
    const size_t prefix = Pid().size() + 26;
    return entry.size() >= prefix ? entry.substr(prefix) : std::string();
}

// Catches the system-log entries of one test in entries_ and puts the earlier sink back
// afterwards. The debug utility itself, with its level and open file, lives on from test to test.
class ConsoleLog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(TestHome().empty()) << "no temporary home folder";
        // The lock is needed because one test logs from four threads at once.
        previousSink_ = SystemLog::SetSink([this](const std::string& entry) {
            std::lock_guard<std::mutex> lock(entriesMutex_);
            entries_.push_back(entry);
        });
    }
    void TearDown() override
    {
        SystemLog::SetSink(previousSink_);
        // The clock is reset only if the instance already exists. The empty ConsoleClock replaces
        // one set by UseClock, so a fixed time does not carry over into the next test.
        if (DebugUtil::single.load() != nullptr)
            DebugUtil::instance().setConsoleClock(ConsoleClock());
    }

    // Returns a copy made under the lock, so a test can index it while the sink stays in place.
    std::vector<std::string> Entries()
    {
        std::lock_guard<std::mutex> lock(entriesMutex_);
        return entries_;
    }
    void ClearEntries()
    {
        std::lock_guard<std::mutex> lock(entriesMutex_);
        entries_.clear();
    }
    static void UseClock(std::time_t seconds, long microseconds)
    {
        // Captures by value, since the clock is called after UseClock has returned.
        DebugUtil::instance().setConsoleClock([=] { return ConsoleTime{seconds, microseconds}; });
    }

private:
    SystemLog::Sink previousSink_;
    std::mutex entriesMutex_;
    std::vector<std::string> entries_;
};

// Runs first in a combined run: it needs the instance not to exist yet.
TEST_F(ConsoleLog, FirstUseAndLevelRules)
{
    // Stops at once if something has already used the debug utility, as the checks below describe
    // its very first use.
    ASSERT_EQ(DebugUtil::single.load(), nullptr) << "needs a fresh process";
    ASSERT_FALSE(Exists(LogPath()));

    // The first line creates the instance; without a file it still makes
    // one system-log entry: process, time stamp and text, no newline.
    BF_WriteToConsole("first");
    ASSERT_NE(DebugUtil::single.load(), nullptr);
    std::vector<std::string> entries = Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].substr(0, Pid().size()), Pid());
    EXPECT_EQ(TextOf(entries[0]), "first");
    EXPECT_FALSE(DebugUtil::instance().HasConsoleLogFile());

    ClearEntries();
    BF_WriteToConsoleIfDebug("not at level 0");
    EXPECT_TRUE(Entries().empty());

    // Level 1 lets the debug lines through but makes no file; only level 2 below creates it.
    DebugUtil::instance().RaiseDebugLevel(1);
    EXPECT_EQ(DebugUtil::instance().DebugLevel(), 1);
    EXPECT_FALSE(Exists(LogPath()));
    BF_WriteToConsoleIfDebug("at level 1");
    EXPECT_EQ(Entries().size(), 1u);
    EXPECT_FALSE(Exists(LogPath()));

    DebugUtil::instance().RaiseDebugLevel(2);
    EXPECT_TRUE(Exists(LogPath()));
    EXPECT_TRUE(DebugUtil::instance().HasConsoleLogFile());

    // A request for a lower level is ignored: after 2, raising to 1 leaves 2.
    DebugUtil::instance().RaiseDebugLevel(1);
    EXPECT_EQ(DebugUtil::instance().DebugLevel(), 2);
}

TEST_F(ConsoleLog, ExactLineFormat)
{
    // Raised in each test that reads the file, so that the test also works when run by itself.
    DebugUtil::instance().RaiseDebugLevel(2);
    UseClock(kFifthOfMarch, 42417);
    BF_WriteToConsole(std::string("MAIN_THREAD:M"));

    std::string const expected = Pid() + "[2026-03-05T14:07:09.042] MAIN_THREAD:M\n";
    // Earlier tests may have written to the same file, so only its end is compared. The size check
    // comes first because the unsigned subtraction would wrap on a shorter log.
    std::string const log = ReadLog();
    ASSERT_GE(log.size(), expected.size());
    EXPECT_EQ(log.substr(log.size() - expected.size()), expected);

    std::vector<std::string> const entries = Entries();
    ASSERT_EQ(entries.size(), 1u);
    // The system-log entry has the same prefix and text as the file line, without the newline.
    EXPECT_EQ(entries[0], Pid() + "[2026-03-05T14:07:09.042] MAIN_THREAD:M");
}

struct StampCase
{
    long microseconds;
    const char* stamp;
};

TEST_F(ConsoleLog, MillisecondDigits)
{
    // Milliseconds are cut, not rounded: 999999 microseconds give .999 and do not carry into the
    // next second, and 510999 give .510.
    for (StampCase const& c : {StampCase{0, "[2026-03-05T14:07:09.000] "}, StampCase{999999, "[2026-03-05T14:07:09.999] "},
                               StampCase{100000, "[2026-03-05T14:07:09.100] "}, StampCase{1000, "[2026-03-05T14:07:09.001] "},
                               StampCase{510999, "[2026-03-05T14:07:09.510] "}})
    {
        char buffer[64];
        FormatConsoleTimestamp(ConsoleTime{kFifthOfMarch, c.microseconds}, buffer, sizeof buffer);
        EXPECT_STREQ(buffer, c.stamp) << c.microseconds;
    }
}

TEST_F(ConsoleLog, FiveDigitYearKeepsTheZeros)
{
    // 10000-01-01 00:00:00 UTC.
    char buffer[64];
    // The time carries 42417 microseconds, yet .000 is expected with a five-digit year; the same
    // fraction gives .042 in the four-digit case below.
    FormatConsoleTimestamp(ConsoleTime{253402300800, 42417}, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "[10000-01-01T00:00:00.000] ");

    UseClock(kFifthOfMarch, 42417);
    // This overload takes no time argument and reads the clock set by UseClock.
    FormatConsoleTimestamp(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "[2026-03-05T14:07:09.042] ");
}

TEST_F(ConsoleLog, MessageIsNeverAFormat)
{
    DebugUtil::instance().RaiseDebugLevel(2);
    // Used as a printf format, this text would read arguments that do not exist, and %n would even
    // write through one. It must come out character for character in both the entry and the file.
    BF_WriteToConsole("100% %s%n%d");
    std::vector<std::string> const entries = Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(TextOf(entries[0]), "100% %s%n%d");
    EXPECT_NE(ReadLog().find("] 100% %s%n%d\n"), std::string::npos);
}

TEST_F(ConsoleLog, ConcurrentWritersKeepTheirLinesWhole)
{
    DebugUtil::instance().RaiseDebugLevel(2);
    std::vector<std::thread> writers;
    for (int w = 0; w < 4; ++w)
        writers.emplace_back([w] {
            for (int i = 0; i < 50; ++i)
                BF_WriteToConsole("writer " + std::to_string(w) + " line " + std::to_string(i));
        });
    // All writers are joined before the file is read, so every line has been handed over by then.
    for (std::thread& writer : writers)
        writer.join();

    std::istringstream lines(ReadLog());
    std::string line;
    int whole = 0;
    // Lines of other tests lack "] writer " and are skipped. Each line counts once, so two
    // messages run together on one line leave the total below 4 * 50 = 200.
    while (std::getline(lines, line))
        if (line.rfind(Pid() + "[", 0) == 0 && line.find("] writer ") != std::string::npos)
            ++whole;
    EXPECT_EQ(whole, 200);
}

TEST_F(ConsoleLog, DefaultAssertionHandlerLogsTheAssertion)
{
    BasicAssertWithMessage("Tile.cpp", 88, "Render", "empty tile", nullptr);
    BasicAssertWithMessage("Tile.cpp", 89, "Render", nullptr, nullptr);
    // The line number of this assertion moves with every edit above it, so the third entry is
    // checked only for its opening words and file name.
    BF_ASSERT(false);
    std::vector<std::string> const entries = Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(TextOf(entries[0]), "Assertion failed on line 88 in file Tile.cpp (function Render)\n\nMessage:\nempty tile");
    // With a null message the text ends after the function name, without a "Message:" part.
    EXPECT_EQ(TextOf(entries[1]), "Assertion failed on line 89 in file Tile.cpp (function Render)");
    EXPECT_EQ(TextOf(entries[2]).rfind("Assertion failed on line ", 0), 0u);
    EXPECT_NE(entries[2].find("ConsoleLog.cpp"), std::string::npos);
}

TEST_F(ConsoleLog, AlertWithoutAHookGoesToTheConsole)
{
    DisplayAlert("Lumivane X7", "Could not start.");
    std::vector<std::string> const entries = Entries();
    ASSERT_EQ(entries.size(), 1u);
    // Title and text are joined by a colon and a space into one entry.
    EXPECT_EQ(TextOf(entries[0]), "Lumivane X7: Could not start.");
}

TEST_F(ConsoleLog, PathFollowsHome)
{
    EXPECT_EQ(ConsoleLogFilePath(), LogPath());

    // Without HOME the user database's home folder is used.
    unsetenv("HOME");
    std::string const fallback = ConsoleLogFilePath();
    // HOME is put back before the checks, since the later paths and tests depend on it.
    setenv("HOME", TestHome().c_str(), 1);
    passwd const* user = getpwuid(getuid());
    if (user != nullptr && user->pw_dir != nullptr && user->pw_dir[0] != '\0')
        EXPECT_EQ(fallback, std::string(user->pw_dir) + "/lumivane.log");
    else
        EXPECT_EQ(fallback, "");

    // Opening an existing log never creates one: the result is null and no file appears.
    EXPECT_EQ(OpenExistingLogFile(TestHome() + "/missing.log"), nullptr);
    EXPECT_FALSE(Exists(TestHome() + "/missing.log"));

    std::string const created = TestHome() + "/created.log";
    std::FILE* file = OpenOrCreateLogFile(created);
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    EXPECT_TRUE(Exists(created));
    // An empty path, which is what ConsoleLogFilePath gives when no home folder is known, yields
    // null.
    EXPECT_EQ(OpenOrCreateLogFile(""), nullptr);
}

// The log names the user's folders and files: made or opened, it is the
// user's alone, whatever the umask or the mode an earlier run left.
TEST_F(ConsoleLog, TheLogIsReadableByItsUserAlone)
{
    // Keeps the permission bits and drops the file type; -1 means stat failed, which matches no
    // mode.
    auto modeOf = [](const std::string& path) {
        struct stat info{};
        return ::stat(path.c_str(), &info) == 0 ? int(info.st_mode & 07777) : -1;
    };
    // With an empty umask nothing is masked off, so the 0600 below has to come from the opening
    // code itself.
    mode_t const oldMask = ::umask(0);
    std::string const made = TestHome() + "/created.log";
    // An earlier test may have left this file, and the first half must see it being created.
    std::remove(made.c_str());
    std::FILE* file = OpenOrCreateLogFile(made);
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    EXPECT_EQ(modeOf(made), 0600);

    // Stands for a wider mode left by an earlier run; opening the file has to narrow it again.
    ASSERT_EQ(::chmod(made.c_str(), 0644), 0);
    file = OpenExistingLogFile(made);
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    EXPECT_EQ(modeOf(made), 0600);
    ::umask(oldMask);
}

// An open log stays open whatever the home says when an existing log is asked
// for again; only following the home (test programs that change it) moves it,
// and without a log there the open one stays.
TEST_F(ConsoleLog, AnOpenLogStaysUnlessTheHomeIsFollowed)
{
    DebugUtil::instance().RaiseDebugLevel(2);
    char otherHome[] = "/tmp/lumivane-consolelog-other-XXXXXX";
    ASSERT_NE(mkdtemp(otherHome), nullptr);
    std::string const otherLog = std::string(otherHome) + "/lumivane.log";

    setenv("HOME", otherHome, 1);
    // There is no log under the new home yet, so the first one stays open and takes the next line.
    DebugUtil::instance().FollowHomeConsoleLog();
    BF_WriteToConsole("no log here yet");
    std::ofstream(otherLog).close();
    // The file now exists, but one is already open, so this does not switch; only the follow call
    // two lines on does.
    DebugUtil::instance().OpenConsoleLogIfExists();
    BF_WriteToConsole("asked again");
    DebugUtil::instance().FollowHomeConsoleLog();
    BF_WriteToConsole("under the new home");
    setenv("HOME", TestHome().c_str(), 1);
    // The same rule in the other direction: HOME is back, yet lines still go to the other log
    // until it is followed.
    DebugUtil::instance().OpenConsoleLogIfExists();
    BF_WriteToConsole("asked again at home");
    DebugUtil::instance().FollowHomeConsoleLog();
    BF_WriteToConsole("back home");

    std::ifstream file(otherLog);
    std::ostringstream other;
    other << file.rdbuf();
    std::remove(otherLog.c_str());
    rmdir(otherHome);
    std::string const first = ReadLog();
    EXPECT_NE(first.find("no log here yet"), std::string::npos);
    // The bracket and newline matter: "asked again" alone would also match "asked again at home",
    // which belongs in the other log.
    EXPECT_NE(first.find("] asked again\n"), std::string::npos);
    EXPECT_EQ(first.find("under the new home"), std::string::npos);
    EXPECT_EQ(first.find("asked again at home"), std::string::npos);
    EXPECT_NE(first.find("back home"), std::string::npos);
    EXPECT_EQ(other.str().find("] asked again\n"), std::string::npos);
    EXPECT_NE(other.str().find("under the new home"), std::string::npos);
    EXPECT_NE(other.str().find("asked again at home"), std::string::npos);
    EXPECT_EQ(other.str().find("back home"), std::string::npos);
}
} // namespace
