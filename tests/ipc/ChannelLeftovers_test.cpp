// What processes of the channel leave when they are killed, and who removes
// it: real peer processes, killed with SIGKILL.

#include "EnvironmentOverride.h"
#include "FolderEntries.h"
#include "PeerProcess.h"
#include "TestNames.h"

#include "ChannelLeftovers.h"
#include "ClientProxy.h"
#include "IPCGetSharedMemoryDir.h"
#include "IPCMemoryBuffer.h"
#include "NamedMutex.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <semaphore.h>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

// The channel folder's files of the channel a process made.
std::vector<std::string> filesOf(const std::string& channel, int pid)
{
    std::vector<std::string> found;
    for (const std::string& name : entriesOf(IPCGetSharedMemoryDir()))
        if (name.find(channel + std::to_string(pid)) != std::string::npos)
            found.push_back(name);
    return found;
}

// The semaphores a process made: named after its id, whichever way.
std::vector<std::string> semaphoresOf(int pid)
{
    const std::string made = "sem.bfipc" + std::to_string(pid) + "_";
    const std::string queueLock = std::to_string(pid) + "_mutex";
    std::vector<std::string> found;
    for (const std::string& name : entriesOf("/dev/shm"))
        if (name.compare(0, made.size(), made) == 0 ||
            (name.compare(0, 9, "sem.bfipc") == 0 && name.size() > queueLock.size() &&
             name.compare(name.size() - queueLock.size(), queueLock.size(), queueLock) == 0))
            found.push_back(name);
    return found;
}

std::string joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += name + " ";
    return text;
}

void killAndReap(PeerProcess& peer)
{
    ::kill(peer.pid(), SIGKILL);
    EXPECT_EQ(peer.waitForExit(), 128 + SIGKILL);
}

} // namespace

// A plug-in killed after it made its channel removes nothing. The next
// channel that starts removes its queues and semaphores, and leaves those of
// a live plug-in alone: that one's channel still works.
TEST(ChannelLeftovers, WhatAKilledPeerLeftGoesWhenAChannelStartsAndALivePeersStays)
{
    const std::string own = std::to_string(ProxyBase::processId());
    const std::string deadChannel = uniqueTestName("dead");
    const std::string liveChannel = uniqueTestName("live");
    PeerProcess dead({"ping", deadChannel, own});
    PeerProcess live({"ping", liveChannel, own});
    const int deadPid = dead.pid();
    ASSERT_FALSE(filesOf(deadChannel, deadPid).empty());
    ASSERT_FALSE(semaphoresOf(deadPid).empty());
    const std::size_t liveFiles = filesOf(liveChannel, live.pid()).size();
    const std::size_t liveSemaphores = semaphoresOf(live.pid()).size();
    killAndReap(dead);
    EXPECT_FALSE(filesOf(deadChannel, deadPid).empty()) << "a killed process removes nothing";

    ClientProxy application(liveChannel, live.pid());
    EXPECT_EQ(joined(filesOf(deadChannel, deadPid)), "");
    EXPECT_EQ(joined(semaphoresOf(deadPid)), "");
    EXPECT_EQ(filesOf(liveChannel, live.pid()).size(), liveFiles);
    EXPECT_EQ(semaphoresOf(live.pid()).size(), liveSemaphores);
    EXPECT_TRUE(application.checkAndServeOneRequest(5000)) << "the live plug-in's ping";
    EXPECT_EQ(live.waitForExit(), 0);
}

// A file or semaphore of ours that nobody holds goes; one a live process
// holds, or one of another user, stays.
TEST(ChannelLeftovers, OnlyWhatNobodyHoldsIsRemoved)
{
    const std::string folder = IPCGetSharedMemoryDir();
    const std::string loose = folder + "/" + uniqueTestName("loose");
    ASSERT_EQ(::close(::open(loose.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0600)), 0);
    IPCMemoryBuffer held(uniqueTestName("held"), "", 16, false);
    NamedMutex lock(Create_Only, uniqueTestName("lock"));
    const std::string heldPath = folder + "/" + held.currentName();
    const std::string lockFile = ChannelLeftovers::semaphoreFile(lock.semaphoreName());

    EXPECT_TRUE(ChannelLeftovers::removeIfUnused(loose));
    EXPECT_NE(::access(loose.c_str(), F_OK), 0);
    ChannelLeftovers::removeUnused();
    EXPECT_EQ(::access(heldPath.c_str(), F_OK), 0);
    EXPECT_EQ(::access(lockFile.c_str(), F_OK), 0);
    EXPECT_EQ(::access((folder + "/" + lock.name()).c_str(), F_OK), 0) << "the lock's name file";
    NamedMutex opened(Open_Only, lock.name());
    EXPECT_TRUE(opened.timedLock(100));
    opened.unlock();

    if (::geteuid() != 0)
        return;
    // As root: a stand-in user's leftover is not ours to take.
    const std::string theirs = folder + "/" + uniqueTestName("theirs");
    ASSERT_EQ(::close(::open(theirs.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0600)), 0);
    ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
    EXPECT_FALSE(ChannelLeftovers::removeIfUnused(theirs));
    EXPECT_EQ(::unlink(theirs.c_str()), 0);
}

// Older builds named a queue's semaphore after the queue and held no lock on
// it: one that a live process has open stays, one whose last user was
// killed goes at the next sweep, as does one nobody has open.
TEST(ChannelLeftovers, SemaphoresOfTheOlderFormGoOnceNoProcessHasThemOpen)
{
    const std::string used = "bfipcreq" + uniqueTestName("older") + "_mutex";
    const std::string loose = "bfipcrsp" + uniqueTestName("older") + "_mutex";
    sem_t* made = ::sem_open(("/" + loose).c_str(), O_CREAT | O_EXCL, 0600, 1);
    ASSERT_NE(made, SEM_FAILED) << loose;
    ::sem_close(made);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t user = ::fork();
    if (user == 0)
    {
        // Made by its user, which maps it under the temporary name it was
        // made at; made here, a sweep running beside this test never finds
        // it closed either.
        sem_t* opened = ::sem_open(("/" + used).c_str(), O_CREAT | O_EXCL, 0600, 1);
        const char byte = opened == SEM_FAILED ? 'n' : 'y';
        (void)!::write(ready[1], &byte, 1);
        for (;;)
            ::pause();
    }
    ASSERT_GT(user, 0);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_EQ(byte, 'y');

    ChannelLeftovers::removeUnused();
    EXPECT_EQ(::access(ChannelLeftovers::semaphoreFile(used).c_str(), F_OK), 0) << "a live process has it open";
    EXPECT_NE(::access(ChannelLeftovers::semaphoreFile(loose).c_str(), F_OK), 0);
    ::kill(user, SIGKILL);
    ::waitpid(user, nullptr, 0);
    ChannelLeftovers::removeUnused();
    EXPECT_NE(::access(ChannelLeftovers::semaphoreFile(used).c_str(), F_OK), 0);
    ::sem_unlink(("/" + used).c_str());
    ::sem_unlink(("/" + loose).c_str());
}

// Without a usable runtime folder and with the fallback folder taken, a
// plug-in works in a fresh folder of its own and hands it to the
// application it starts. A fresh folder goes with the last process that
// used it; one a killed process left goes at the next sweep.
TEST(ChannelLeftovers, AFreshFolderGoesWithItsLastUserOrAtTheNextSweep)
{
    char pattern[] = "/tmp/ipcleftoversXXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string tmp = pattern;
    ASSERT_EQ(::chmod(tmp.c_str(), 01777), 0);
    const std::string planted = tmp + "/" + IPCSharedFolderName + "-" + std::to_string(::geteuid());
    ASSERT_EQ(::mkdir(planted.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(planted.c_str(), 0777), 0);
    auto freshFolders = [&] {
        std::vector<std::string> found;
        for (const std::string& name : entriesOf(tmp))
            if (IPCIsFreshFolderName(name))
                found.push_back(name);
        return found;
    };
    // The peers are started without the runtime folder; this process keeps
    // its own, so that its sweep makes no fresh folder.
    auto startPeer = [&](const std::vector<std::string>& arguments) {
        EnvironmentOverride xdg("XDG_RUNTIME_DIR", nullptr);
        EnvironmentOverride tmpdir("TMPDIR", tmp.c_str());
        return std::make_unique<PeerProcess>(arguments);
    };
    EXPECT_EQ(startPeer({"channel", uniqueTestName("c"), "1"})->waitForExit(), 0);
    EXPECT_EQ(joined(freshFolders()), "") << "the one that ended took its folder along";

    std::unique_ptr<PeerProcess> killed = startPeer({"ping", uniqueTestName("k"), std::to_string(::getpid())});
    killAndReap(*killed);
    ASSERT_EQ(freshFolders().size(), 1u);
    {
        // The killed peer's semaphores live in the shared memory every
        // channel sweeps, so a test running beside this one may take them
        // first; its folder and files only this sweep can see.
        EnvironmentOverride tmpdir("TMPDIR", tmp.c_str());
        EXPECT_GE(ChannelLeftovers::removeUnused(), 9) << "eight files and the folder, with the semaphores";
    }
    EXPECT_EQ(joined(freshFolders()), "");
    EXPECT_EQ(joined(semaphoresOf(killed->pid())), "");
    EXPECT_EQ(joined(entriesOf(planted)), "");
    EXPECT_EQ(::rmdir(planted.c_str()), 0);
    EXPECT_EQ(::rmdir(tmp.c_str()), 0);
}
