// Another local user takes, before us, the names the channel of a plug-in
// would have: the fallback folder in the shared temporary folder, or the
// semaphores named after its channel and process id. The plug-in's channel
// is made all the same. As root the test plays the other user and runs the
// plug-in (the peer program) as the stand-in user 65534.

#include "FolderEntries.h"
#include "PeerProcess.h"
#include "TestNames.h"

#include "IPCGetSharedMemoryDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <semaphore.h>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{

constexpr uid_t StandIn = 65534;

// The peer program as the stand-in user, held at its start until the test
// has taken the names it wants.
class PeerAsStandIn
{
public:
    PeerAsStandIn(const std::vector<std::string>& arguments, const std::vector<std::string>& environment)
    {
        // Everything the child needs is made before the fork.
        m_strings.push_back(PeerProcess::programPath());
        m_strings.insert(m_strings.end(), arguments.begin(), arguments.end());
        const std::size_t environmentStart = m_strings.size();
        m_strings.insert(m_strings.end(), environment.begin(), environment.end());
        std::vector<char*> argv, envp;
        for (std::size_t i = 0; i < m_strings.size(); ++i)
            (i < environmentStart ? argv : envp).push_back(&m_strings[i][0]);
        argv.push_back(nullptr);
        envp.push_back(nullptr);
        int go[2], out[2];
        if (::pipe(go) != 0 || ::pipe(out) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0)
        {
            ::close(go[1]);
            ::close(out[0]);
            char byte = 0;
            while (::read(go[0], &byte, 1) < 0 && errno == EINTR)
            {
            }
            ::dup2(out[1], 1);
            ::dup2(out[1], 2);
            if (::setgroups(0, nullptr) != 0 || ::setgid(StandIn) != 0 || ::setuid(StandIn) != 0)
                ::_exit(120);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(121);
        }
        ::close(go[0]);
        ::close(out[1]);
        m_go = go[1];
        m_out = out[0];
    }

    ~PeerAsStandIn()
    {
        if (m_pid > 0 && !m_reaped)
        {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_go >= 0)
            ::close(m_go);
        if (m_out >= 0)
            ::close(m_out);
    }

    pid_t pid() const { return m_pid; }

    // Lets it start and waits for its end (10 s at most): its exit code
    // (-1 when it did not end) and what it wrote.
    int run(std::string& output)
    {
        ::close(m_go);
        m_go = -1;
        char buffer[512];
        for (;;)
        {
            struct pollfd p = {m_out, POLLIN, 0};
            if (::poll(&p, 1, 10000) <= 0)
                return -1;
            const ssize_t n = ::read(m_out, buffer, sizeof buffer);
            if (n <= 0)
                break;
            output.append(buffer, std::size_t(n));
        }
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_reaped = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    std::vector<std::string> m_strings;
    pid_t m_pid = -1;
    int m_go = -1;
    int m_out = -1;
    bool m_reaped = false;
};

// The environment of this process without the channel's folder settings,
// with the given ones.
std::vector<std::string> environmentWith(const std::vector<std::string>& settings)
{
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry)
    {
        const std::string text = *entry;
        if (text.rfind("XDG_RUNTIME_DIR=", 0) != 0 && text.rfind("TMPDIR=", 0) != 0 &&
            text.rfind(std::string(IPCSharedFolderVariable) + "=", 0) != 0)
            entries.push_back(text);
    }
    entries.insert(entries.end(), settings.begin(), settings.end());
    return entries;
}

class NamesTakenByAnotherUser : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
        {
            GTEST_SKIP() << "only root can stand in for another user";
        }
        char pattern[] = "/tmp/ipcsquatXXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
        ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
        tmp = root + "/tmp";
        ASSERT_EQ(::mkdir(tmp.c_str(), 0700), 0);
        ASSERT_EQ(::chmod(tmp.c_str(), 01777), 0);
    }

    void TearDown() override
    {
        for (const std::string& name : taken)
            ::sem_unlink(("/" + name).c_str());
        if (root.rfind("/tmp/ipcsquat", 0) == 0 && root.find('\'') == std::string::npos)
        {
            EXPECT_EQ(std::system(("rm -rf '" + root + "'").c_str()), 0);
        }
    }

    // The semaphore that would be the lock of a queue, made first by the
    // other user (here: root).
    void take(const std::string& queue)
    {
        const std::string name = queue + "_mutex";
        sem_t* semaphore = ::sem_open(("/" + name).c_str(), O_CREAT | O_EXCL, 0600, 0);
        ASSERT_NE(semaphore, SEM_FAILED) << name;
        ::sem_close(semaphore);
        taken.push_back(name);
    }

    std::string root;
    std::string tmp;
    std::vector<std::string> taken;
};

TEST_F(NamesTakenByAnotherUser, TheFallbackFolderInTheWayDoesNotStopThePlugIn)
{
    const std::string planted = tmp + "/" + IPCSharedFolderName + "-" + std::to_string(StandIn);
    ASSERT_EQ(::mkdir(planted.c_str(), 0755), 0);
    PeerAsStandIn peer({"channel", uniqueTestName("f"), "1"}, environmentWith({"TMPDIR=" + tmp}));
    std::string output;
    EXPECT_EQ(peer.run(output), 0) << output;
    EXPECT_NE(output.find("ready"), std::string::npos) << output;
    EXPECT_TRUE(entriesOf(planted).empty()) << "nothing went into the planted folder";
    // The plug-in's fresh folder went with it.
    EXPECT_EQ(entriesOf(tmp), std::vector<std::string>{planted.substr(tmp.size() + 1)});
}

TEST_F(NamesTakenByAnotherUser, SemaphoresNamedAfterTheChannelDoNotStopThePlugIn)
{
    const std::string runtime = root + "/runtime";
    ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
    ASSERT_EQ(::chown(runtime.c_str(), StandIn, StandIn), 0);
    const std::string channel = uniqueTestName("s");
    PeerAsStandIn peer({"channel", channel, "1"}, environmentWith({"XDG_RUNTIME_DIR=" + runtime, "TMPDIR=" + tmp}));
    ASSERT_GT(peer.pid(), 0);
    // The names the plug-in's queues would lock with, worked out from its
    // channel and process id as anyone can.
    take("bfipcreq" + channel + std::to_string(peer.pid()));
    take("bfipcrsp" + channel + std::to_string(peer.pid()));
    std::string output;
    EXPECT_EQ(peer.run(output), 0) << output;
    EXPECT_NE(output.find("ready"), std::string::npos) << output;
}

} // namespace
