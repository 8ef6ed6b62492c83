/*
 * Checks how IPCMemoryBuffer creates, opens, grows and removes its files, and which folder
 * IPCGetSharedMemoryDir picks for them. The buffer tests make a file through an owning buffer or
 * by hand with a chosen header, length and mode, then open it by name from a second buffer, where
 * setCurrentName has to come before newBuffer. They work in the process's real shared folder, so
 * their names come from uniqueTestName. The folder tests build throwaway folders under /tmp and
 * steer the choice through environment variables overridden for one scope.
 */
#include "EnvironmentOverride.h"
#include "TestNames.h"

#include "IPCGetSharedMemoryDir.h"
#include "IPCMemoryBuffer.h"
#include "InterProcessException.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Looks the folder up on each call, so the path follows the environment in force at that moment.
std::string pathOf(const std::string& name)
{
    return IPCGetSharedMemoryDir() + "/" + name;
}

// lstat does not follow links, so a link with a missing target still counts as existing.
bool exists(const std::string& name)
{
    struct stat st;
    return ::lstat(pathOf(name).c_str(), &st) == 0;
}

// Writes a file in the shared folder as a hostile or broken peer might.
void writeRawFile(const std::string& name, int64_t headerSize, std::size_t fileLength, mode_t mode = 0600)
{
    const std::string path = pathOf(name);
    ::unlink(path.c_str());
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, mode);
    // ASSERT macros return from the enclosing function without a value, which is why this helper
    // returns void.
    ASSERT_GE(fd, 0);
    // The umask can strip bits from the mode given to open; fchmod sets it exactly, which the 0644
    // case depends on.
    ASSERT_EQ(::fchmod(fd, mode), 0);
    ASSERT_EQ(::ftruncate(fd, off_t(fileLength)), 0);
    // Writing eight bytes into a 5-byte file would lengthen it to 8 and spoil the too-short case,
    // so such files get no header.
    if (fileLength >= 8)
    {
        ASSERT_EQ(::pwrite(fd, &headerSize, 8, 0), 8);
    }
    ::close(fd);
}

// A refused open must throw and also leave the buffer empty, with a null address and size 0, not
// half set up.
void expectOpenFails(const std::string& name)
{
    IPCMemoryBuffer buffer(false);
    buffer.setCurrentName(name);
    EXPECT_THROW(buffer.newBuffer(), InterProcessException) << "name \"" << name << "\"";
    EXPECT_EQ(buffer.GetAddress(), nullptr);
    EXPECT_EQ(buffer.GetSize(), 0);
}

TEST(IPCMemoryBufferTest, CreatedFileHasSizeHeaderAndIsPrivate)
{
    const std::string name = uniqueTestName("buf");
    IPCMemoryBuffer buffer(name, "", 7732, false);
    EXPECT_EQ(buffer.currentName(), name);
    EXPECT_EQ(buffer.GetSize(), 7732);
    ASSERT_NE(buffer.GetAddress(), nullptr);

    struct stat st;
    ASSERT_EQ(::stat(pathOf(name).c_str(), &st), 0);
    // 8 bytes of header + 7732 of payload + 1 trailing byte = 7741.
    EXPECT_EQ(st.st_size, 7741);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(IPCGetSharedMemoryDir().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    const int fd = ::open(pathOf(name).c_str(), O_RDONLY);
    int64_t header = 0;
    ASSERT_EQ(::pread(fd, &header, 8, 0), 8);
    ::close(fd);
    EXPECT_EQ(header, 7732);
}

TEST(IPCMemoryBufferTest, OpenedBufferSharesThePayloadAndOnlyTheOwnerRemovesTheFile)
{
    const std::string name = uniqueTestName("buf");
    {
        IPCMemoryBuffer owner(name, "", 100, false);
        // Seven bytes take the terminating null along, which the string comparison through the
        // second mapping needs.
        std::memcpy(owner.GetAddress(), "shared", 7);
        {
            // The opener ends in an inner scope while the owner still lives, so the check after it
            // shows what the opener's destructor alone does to the file.
            IPCMemoryBuffer opened(false);
            opened.setCurrentName(name);
            opened.newBuffer();
            EXPECT_EQ(opened.GetSize(), 100);
            EXPECT_STREQ(static_cast<const char*>(opened.GetAddress()), "shared");
            EXPECT_FALSE(opened.ResizeIfNeeded(1000)) << "only the owner grows a buffer";
            EXPECT_EQ(opened.GetSize(), 100);
        }
        EXPECT_TRUE(exists(name)) << "the opener left the file in place";
    }
    EXPECT_FALSE(exists(name)) << "the owner removed its file";
}

TEST(IPCMemoryBufferTest, NumberedBufferGetsANewNameWhenItGrows)
{
    const std::string base = uniqueTestName("Out");
    IPCMemoryBuffer buffer(base, "_7", 64, true);
    // The name is base, suffix and a counter that starts at 0, so "_7" becomes "_70" and, after
    // one growth, "_71".
    EXPECT_EQ(buffer.currentName(), base + "_70");
    // A request equal to or below the current size changes neither name nor size and returns
    // false.
    EXPECT_FALSE(buffer.ResizeIfNeeded(64));
    EXPECT_FALSE(buffer.ResizeIfNeeded(10));
    EXPECT_EQ(buffer.currentName(), base + "_70");

    // Growing replaces the file instead of stretching it: the old name disappears, so a peer needs
    // the new one to open the buffer.
    EXPECT_TRUE(buffer.ResizeIfNeeded(4096));
    EXPECT_EQ(buffer.currentName(), base + "_71");
    EXPECT_EQ(buffer.GetSize(), 4096);
    EXPECT_FALSE(exists(base + "_70"));
    EXPECT_TRUE(exists(base + "_71"));
}

TEST(IPCMemoryBufferTest, HostileNamesAreRefused)
{
    const std::string names[] = {"../x", "a/b", "", "..", "x\n", std::string(200, 'a')};
    for (const std::string& name : names)
        expectOpenFails(name);
    // Base and suffix are both checked, since either could bring a path separator into the file
    // name.
    EXPECT_THROW(IPCMemoryBuffer("../evil", "", 4, false), InterProcessException);
    EXPECT_THROW(IPCMemoryBuffer("", "a/b", 4, false), InterProcessException);
}

TEST(IPCMemoryBufferTest, OwnershipOfAHandSetNameRemovesNothingOutside)
{
    const std::string outside = uniqueTestName("out");
    const std::string outsidePath = IPCGetSharedMemoryDir() + "/../" + outside;
    const int fd = ::open(outsidePath.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    {
        const std::string name = uniqueTestName("buf");
        IPCMemoryBuffer owner(name, "", 16, false);
        IPCMemoryBuffer opened(false);
        opened.setCurrentName(name);
        opened.newBuffer();
        // Renamed after mapping and then made owner, this buffer would unlink a file in the parent
        // folder when it is destroyed if the name were used unchecked.
        opened.setCurrentName("../" + outside);
        opened.setOwnership(true);
    }
    EXPECT_EQ(::access(outsidePath.c_str(), F_OK), 0);
    ::unlink(outsidePath.c_str());
}

struct SizeCase
{
    const char* what;
    int64_t header;
    std::size_t fileLength;
};

TEST(IPCMemoryBufferTest, HeaderThatDoesNotMatchTheFileIsRefused)
{
    // The header has to fit the real length: 4096 + 8 exceeds 100. INT64_MAX + 8 would overflow,
    // so a check that adds before comparing fails on that case.
    const SizeCase cases[] = {
        {"header larger than the file", 4096, 100},
        {"negative header", -8, 100},
        {"huge header", INT64_MAX, 100},
        {"file shorter than a header", 0, 5},
        {"empty file", 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string name = uniqueTestName("raw");
        writeRawFile(name, c.header, c.fileLength);
        expectOpenFails(name);
        ::unlink(pathOf(name).c_str());
    }

    // Exactly size + 8 bytes (no trailing byte) is still a whole payload.
    const std::string name = uniqueTestName("raw");
    // 92 + 8 = 100 fills the file exactly; a buffer created by the class with this size would have
    // 101 bytes.
    writeRawFile(name, 92, 100);
    IPCMemoryBuffer opened(false);
    opened.setCurrentName(name);
    opened.newBuffer();
    EXPECT_EQ(opened.GetSize(), 92);
    ::unlink(pathOf(name).c_str());
}

TEST(IPCMemoryBufferTest, FilesOthersCouldReachAreRefused)
{
    const std::string readable = uniqueTestName("raw");
    // 8 + 8 fits into 20 bytes, so the size is acceptable and only the mode 0644 can cause the
    // refusal.
    writeRawFile(readable, 8, 20, 0644);
    expectOpenFails(readable);
    ::unlink(pathOf(readable).c_str());

    const std::string target = uniqueTestName("raw");
    const std::string link = uniqueTestName("lnk");
    // The target is private and well formed, so it is the link itself that gets refused.
    writeRawFile(target, 8, 20);
    ASSERT_EQ(::symlink(pathOf(target).c_str(), pathOf(link).c_str()), 0);
    expectOpenFails(link);
    ::unlink(pathOf(link).c_str());
    ::unlink(pathOf(target).c_str());

    if (::geteuid() == 0)
    {
        // Root can hand a file to another user: one not ours is refused.
        const std::string foreign = uniqueTestName("raw");
        writeRawFile(foreign, 8, 20);
        ASSERT_EQ(::chown(pathOf(foreign).c_str(), 12345, 12345), 0);
        expectOpenFails(foreign);
        ::unlink(pathOf(foreign).c_str());
    }
}

TEST(IPCMemoryBufferTest, HostileSizesAreNotCreated)
{
    EXPECT_THROW(IPCMemoryBuffer(uniqueTestName("big"), "", -1, false), InterProcessException);
    EXPECT_THROW(IPCMemoryBuffer(uniqueTestName("big"), "", IPCMemoryBuffer::MaxPayloadSize + 1, false),
                 InterProcessException);
    IPCMemoryBuffer buffer(uniqueTestName("big"), "", 8, true);
    // The upper limit holds for growing an existing buffer too, not just for creating one.
    EXPECT_THROW(buffer.ResizeIfNeeded(IPCMemoryBuffer::MaxPayloadSize + 1), InterProcessException);
}

// Gives each test a root folder of its own, in which it lays out the runtime, temporary and handed
// folders it needs.
class SharedFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X's, so the pattern must be a writable array.
        char pattern[] = "/tmp/ipcfolderXXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_root = pattern;
    }
    void TearDown() override
    {
        // Only ever the folder mkdtemp made.
        if (m_root.rfind("/tmp/ipcfolder", 0) != 0 || m_root.find('\'') != std::string::npos)
            return;
        // The path goes through a shell in single quotes, hence the check for a quote above; the
        // prefix check also stops an empty m_root left by a failed SetUp.
        const std::string command = "rm -rf '" + m_root + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
    std::string makeFolder(const std::string& name, mode_t mode)
    {
        const std::string path = m_root + "/" + name;
        EXPECT_EQ(::mkdir(path.c_str(), 0700), 0);
        // A separate chmod because mkdir's mode is subject to the umask.
        EXPECT_EQ(::chmod(path.c_str(), mode), 0);
        return path;
    }
    // Returns 0 when nothing is there, and masks off the sticky bit of folders made with 01777.
    static mode_t modeOf(const std::string& path)
    {
        struct stat st;
        return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
    }
    std::string m_root;
};

TEST_F(SharedFolderTest, RuntimeFolderIsUsedWhenPrivate)
{
    const std::string runtime = makeFolder("run", 0700);
    EnvironmentOverride xdg("XDG_RUNTIME_DIR", runtime.c_str());
    const std::string folder = IPCGetSharedMemoryDir();
    EXPECT_EQ(folder, runtime + "/" + IPCSharedFolderName);
    EXPECT_EQ(modeOf(folder), 0700u);
}

TEST_F(SharedFolderTest, OpenRuntimeFolderFallsBackToAPrivateTemporaryFolder)
{
    // 0755 lets other users in, which is enough to rule the runtime folder out; the fallback's
    // name carries the user id.
    const std::string runtime = makeFolder("run", 0755);
    const std::string tmp = makeFolder("tmp", 01777);
    EnvironmentOverride xdg("XDG_RUNTIME_DIR", runtime.c_str());
    EnvironmentOverride tmpdir("TMPDIR", tmp.c_str());
    const std::string folder = IPCGetSharedMemoryDir();
    EXPECT_EQ(folder, tmp + "/" + IPCSharedFolderName + "-" + std::to_string(::geteuid()));
    EXPECT_EQ(modeOf(folder), 0700u);
}

// Another user can make the folder our fallback would be before we do (or
// plant a link there): theirs stays untouched and a fresh private folder
// takes its place for the rest of the process.
TEST_F(SharedFolderTest, AFolderInTheWayIsLeftAloneForAFreshPrivateOne)
{
    const std::string tmp = makeFolder("tmp", 01777);
    EnvironmentOverride xdg("XDG_RUNTIME_DIR", nullptr);
    EnvironmentOverride tmpdir("TMPDIR", tmp.c_str());
    const std::string planted = tmp + "/" + IPCSharedFolderName + "-" + std::to_string(::geteuid());
    ASSERT_EQ(::mkdir(planted.c_str(), 0755), 0);
    // As root, a folder of a stand-in user; otherwise one of ours that
    // everyone may enter.
    if (::geteuid() == 0)
    {
        ASSERT_EQ(::chown(planted.c_str(), 65534, 65534), 0);
    }
    else
    {
        ASSERT_EQ(::chmod(planted.c_str(), 0777), 0);
    }

    const std::string folder = IPCGetSharedMemoryDir();
    // Comparing one character past the planted path includes the dot that starts the fresh
    // folder's suffix.
    EXPECT_EQ(folder.compare(0, planted.size() + 1, planted + "."), 0) << folder;
    EXPECT_TRUE(IPCIsFreshFolderName(folder.substr(tmp.size() + 1))) << folder;
    struct stat st;
    ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_EQ(modeOf(folder), 0700u);
    {
        const std::string name = uniqueTestName("x");
        IPCMemoryBuffer buffer(name, "", 4, false);
        EXPECT_EQ(::access((folder + "/" + name).c_str(), F_OK), 0);
    }
    // rmdir succeeds only on an empty folder, so it doubles as the check, and it frees the name
    // for the link below.
    EXPECT_EQ(::rmdir(planted.c_str()), 0) << "nothing went into the planted folder";

    // A link planted in place of the folder leads nowhere either; the fresh
    // folder stays the process's.
    const std::string elsewhere = makeFolder("elsewhere", 0700);
    ASSERT_EQ(::symlink(elsewhere.c_str(), planted.c_str()), 0);
    // The same path as before shows that the fresh folder is remembered, not chosen anew on each
    // call.
    EXPECT_EQ(IPCGetSharedMemoryDir(), folder);
    {
        IPCMemoryBuffer buffer(uniqueTestName("x"), "", 4, false);
    }
    EXPECT_EQ(::rmdir(elsewhere.c_str()), 0) << "nothing went into the link's target";
}

// The plug-in hands its folder to the application it starts; only a private
// folder of ours is taken.
TEST_F(SharedFolderTest, AHandedFolderIsUsedOnlyWhenPrivate)
{
    const std::string handed = makeFolder("handed", 0700);
    {
        EnvironmentOverride variable(IPCSharedFolderVariable, handed.c_str());
        EXPECT_EQ(IPCGetSharedMemoryDir(), handed);
    }
    const std::string open = makeFolder("open", 0755);
    // One folder open to others, one relative path and one missing folder: each throws instead of
    // falling back to another folder.
    for (const std::string& refused : {open, std::string("relative"), handed + "/missing"})
    {
        EnvironmentOverride variable(IPCSharedFolderVariable, refused.c_str());
        EXPECT_THROW(IPCGetSharedMemoryDir(), std::runtime_error) << refused;
    }
}

} // namespace
