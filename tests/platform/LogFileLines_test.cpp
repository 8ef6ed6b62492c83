// Log lines on a file that stops taking bytes part-way through a line, as a
// full disk does: here the file-size limit of a child process (a write that
// crosses it is cut short, as at the end of a disk's room, and the next one
// fails), raised again afterwards as room comes back.
#include "LogFileLines.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

std::string contentOf(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

struct TemporaryFolder
{
    std::string path;
    TemporaryFolder()
    {
        char pattern[] = "/tmp/log-file-lines-XXXXXX";
        path = ::mkdtemp(pattern);
    }
    ~TemporaryFolder() { std::system(("rm -rf '" + path + "'").c_str()); }
};

// In a child: the file takes `room` bytes, then the entries come, then room
// returns and the last entry comes.
void writeInChild(const std::string& path, long room, int lostEntries)
{
    const pid_t child = ::fork();
    if (child == 0)
    {
        ::signal(SIGXFSZ, SIG_IGN);
        const int fd = LogFileLines::openOwn(path, true);
        if (fd < 0)
            ::_exit(2);
        LogFileLines lines;
        struct rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        struct rlimit small = {rlim_t(room), limit.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &small);
        lines.write(fd, "first entry, whole");
        lines.write(fd, "second entry, which the full disk cuts short");
        for (int i = 0; i < lostEntries; ++i)
            lines.write(fd, "an entry while the disk is full " + std::string(1000, 'x'));
        ::setrlimit(RLIMIT_FSIZE, &limit);
        lines.write(fd, "third entry, once there is room");
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace

// The line the disk cut short is finished before the next entry, which
// starts a line of its own; entries that came while the disk was full
// follow (or, past the bound of what waits, are counted on a line).
TEST(LogFileLines, ALineAFullDiskCutShortIsFinishedBeforeTheNextEntry)
{
    TemporaryFolder folder;
    const std::string cut = folder.path + "/cut.log";
    writeInChild(cut, 30, 2);
    const std::string waited = "an entry while the disk is full " + std::string(1000, 'x') + "\n";
    EXPECT_EQ(contentOf(cut), "first entry, whole\nsecond entry, which the full disk cuts short\n" + waited + waited +
                                  "third entry, once there is room\n");

    const std::string lost = folder.path + "/lost.log";
    writeInChild(lost, 30, 200);
    const std::string text = contentOf(lost);
    EXPECT_EQ(text.rfind("first entry, whole\nsecond entry, which the full disk cuts short\n", 0), 0u);
    EXPECT_NE(text.find("\n137 log entries were lost: the disk had no room for them\nthird entry, once there is room\n"),
              std::string::npos)
        << text.substr(text.size() > 300 ? text.size() - 300 : 0);
    // Every line is one whole entry.
    std::istringstream read(text);
    for (std::string line; std::getline(read, line);)
        EXPECT_TRUE(line == "first entry, whole" || line == "second entry, which the full disk cuts short" ||
                    line == waited.substr(0, waited.size() - 1) || line == "third entry, once there is room" ||
                    line == "137 log entries were lost: the disk had no room for them")
            << line.substr(0, 80);
}

// Only a regular file of the user's own is opened, never through a link.
TEST(LogFileLines, ALinkInTheLogsPlaceIsNotOpened)
{
    TemporaryFolder folder;
    const std::string target = folder.path + "/elsewhere";
    std::ofstream(target) << "theirs";
    ASSERT_EQ(::symlink(target.c_str(), (folder.path + "/lumivane.log").c_str()), 0);
    EXPECT_LT(LogFileLines::openOwn(folder.path + "/lumivane.log", true), 0);
    EXPECT_EQ(contentOf(target), "theirs");
    const int own = LogFileLines::openOwn(folder.path + "/own.log", true);
    ASSERT_GE(own, 0);
    struct stat info{};
    ASSERT_EQ(::fstat(own, &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    ::close(own);
}
