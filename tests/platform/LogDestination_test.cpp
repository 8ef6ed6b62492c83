// Where the log goes: syslog where the system has its socket, else a file
// of the user's own in the XDG state folder, private to the user, one line
// per entry, never written through a link.
#include "LogDestination.h"

#include "SystemLog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{

// A temporary folder, removed with everything in it.
struct TemporaryFolder
{
    std::string path;
    TemporaryFolder()
    {
        // mkdtemp writes the unique name over the six X's, so the pattern has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/log-destination-XXXXXX";
        path = mkdtemp(pattern);
    }
    // Runs for a fixture's member after TearDown, when the sink that may write into this folder
    // has already been replaced.
    ~TemporaryFolder() { std::system(("rm -rf '" + path + "'").c_str()); }
};

// The sink of the test program is put back after each test.
class LogDestinationTest : public ::testing::Test
{
protected:
    void SetUp() override { previous_ = SystemLog::SetSink({}); }
    void TearDown() override { SystemLog::SetSink(previous_); }

    // The permission bits of the path itself: lstat does not follow a link. A path that cannot be
    // read gives -1, which equals no mode a test expects.
    static int modeOf(const std::string& path)
    {
        struct stat info{};
        return ::lstat(path.c_str(), &info) == 0 ? int(info.st_mode & 0777) : -1;
    }
    // A file that cannot be opened reads as an empty string, so a missing log fails the comparison
    // with its expected lines.
    static std::string contentOf(const std::string& path)
    {
        std::ifstream file(path);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    TemporaryFolder root_;

private:
    SystemLog::Sink previous_;
};

TEST_F(LogDestinationTest, SyslogWhereItsSocketIsElseTheStateFolder)
{
    const std::string socketPath = root_.path + "/log";
    // A datagram socket bound to a path stands in for the system's log socket; bind creates the
    // entry in the folder that choose is pointed at.
    const int server = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    ASSERT_GE(server, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const std::string state = root_.path + "/state/lumivane";

    const LogDestination withSocket = LogDestination::choose(socketPath, state);
    EXPECT_EQ(withSocket.kind(), LogDestination::Kind::SystemLog);
    EXPECT_NE(withSocket.describe().find("system log"), std::string::npos);
    ::close(server);

    // A plain file where the socket should be is no socket.
    const std::string plain = root_.path + "/plain";
    // The unnamed stream is closed at the end of the statement, so the file exists with its byte
    // before the loop begins.
    std::ofstream(plain) << "x";
    // Closing the server leaves its entry at socketPath, so the cases here use other names.
    for (const std::string& missing : {root_.path + "/no-such-socket", plain})
    {
        // The test never makes the state folder itself, yet the choice falls on the file in it.
        const LogDestination file = LogDestination::choose(missing, state);
        EXPECT_EQ(file.kind(), LogDestination::Kind::File) << missing;
        EXPECT_EQ(file.path(), state + "/lumivane.log");
        EXPECT_EQ(file.describe(), state + "/lumivane.log");
    }
    // With neither a socket nor a state folder, no destination remains.
    EXPECT_EQ(LogDestination::choose(root_.path + "/no-such-socket", "").kind(), LogDestination::Kind::Nowhere);
}

TEST_F(LogDestinationTest, TheFileAndItsMissingFoldersArePrivateAndTakeOneLinePerEntry)
{
    // Only the temporary root exists so far: install has to make four levels, from home down to
    // lumivane, each with mode 0700.
    const std::string state = root_.path + "/home/.local/state/lumivane";
    LogDestination destination = LogDestination::choose(root_.path + "/no-such-socket", state);
    ASSERT_TRUE(destination.install()) << destination.failure();
    SystemLog::Write("first entry");
    // An entry is text, not a format: taken as one, %s and %n would reach for arguments that were
    // never passed.
    SystemLog::Write("100% %s %n second");
    // Read while the destination is still installed, so each entry must have reached the file by
    // the time Write returns.
    EXPECT_EQ(contentOf(state + "/lumivane.log"), "first entry\n100% %s %n second\n");
    EXPECT_EQ(modeOf(state + "/lumivane.log"), 0600);
    for (const std::string& folder : {root_.path + "/home", root_.path + "/home/.local",
                                      root_.path + "/home/.local/state", state})
        EXPECT_EQ(modeOf(folder), 0700) << folder;

    // The next run appends, and puts back the privacy a user took away.
    ASSERT_EQ(::chmod(state.c_str(), 0755), 0);
    ASSERT_EQ(::chmod((state + "/lumivane.log").c_str(), 0644), 0);
    // The first destination is still alive here; "next run" must nevertheless appear once, after
    // the two earlier lines.
    LogDestination again = LogDestination::choose(root_.path + "/no-such-socket", state);
    ASSERT_TRUE(again.install()) << again.failure();
    SystemLog::Write("next run");
    EXPECT_EQ(contentOf(state + "/lumivane.log"), "first entry\n100% %s %n second\nnext run\n");
    EXPECT_EQ(modeOf(state + "/lumivane.log"), 0600);
    EXPECT_EQ(modeOf(state), 0700);
}

TEST_F(LogDestinationTest, ALinkInPlaceOfTheFileIsRefusedAndItsTargetLeftAlone)
{
    const std::string state = root_.path + "/state/lumivane";
    // The folder must exist beforehand so that the link can take the log's name in it.
    ASSERT_EQ(::system(("mkdir -p '" + state + "'").c_str()), 0);
    const std::string target = root_.path + "/precious.txt";
    std::ofstream(target) << "keep me\n";
    ASSERT_EQ(::symlink(target.c_str(), (state + "/lumivane.log").c_str()), 0);

    LogDestination destination = LogDestination::choose(root_.path + "/no-such-socket", state);
    EXPECT_FALSE(destination.install());
    // choose settles on a path, and install then opens it: when that fails the kind becomes
    // Nowhere, and the description carries the reason.
    EXPECT_EQ(destination.kind(), LogDestination::Kind::Nowhere);
    EXPECT_NE(destination.describe().find("cannot open " + state + "/lumivane.log"), std::string::npos)
        << destination.describe();
    SystemLog::Write("not for the target");
    // Catches both an appended entry and a target emptied on opening.
    EXPECT_EQ(contentOf(target), "keep me\n");
}

TEST_F(LogDestinationTest, TheStateFolderFollowsXdgStateHomeOrTheHome)
{
    const char* savedState = std::getenv("XDG_STATE_HOME");
    // Copied because setenv may invalidate what getenv returned; afterwards savedState serves only
    // to tell a variable that was unset from an empty one.
    const std::string keptState = savedState ? savedState : "";
    const std::string keptHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("HOME", "/home/ana", 1);
    const struct
    {
        const char* state; // null: unset
        const char* folder;
    } cases[] = {
        {"/var/state/ana", "/var/state/ana/lumivane"},
        // Relative paths are to be ignored, by the XDG rule.
        {"state", "/home/ana/.local/state/lumivane"},
        {"", "/home/ana/.local/state/lumivane"},
        {nullptr, "/home/ana/.local/state/lumivane"},
    };
    for (const auto& c : cases)
    {
        if (c.state)
            ::setenv("XDG_STATE_HOME", c.state, 1);
        else
            ::unsetenv("XDG_STATE_HOME");
        // A null pointer must not be streamed as text, so the unset case gets a label.
        EXPECT_EQ(LogDestination::defaultStateFolder(), c.folder) << (c.state ? c.state : "(unset)");
    }
    ::setenv("HOME", keptHome.c_str(), 1);
    if (savedState)
        ::setenv("XDG_STATE_HOME", keptState.c_str(), 1);
    else
        ::unsetenv("XDG_STATE_HOME");
}

} // namespace
