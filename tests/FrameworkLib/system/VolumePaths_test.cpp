/*
 * Checks how paths are assigned to volumes, first as text by mount prefixes and then, for folders
 * that exist, by their file system. The fixture installs the single prefix "/Volumes/" in state
 * shared by the whole process, so its tables do not depend on what is mounted on the machine. The
 * tests outside the fixture clear or replace the prefixes themselves, or compare real folders.
 */
#include "VolumeManager.h"
#include "VolumePaths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <vector>

namespace {

class VolumePathsTest : public ::testing::Test
{
protected:
    void SetUp() override { VolumePaths::setPrefixes({QStringLiteral("/Volumes/")}); }
    // An empty list brings back the built-in prefixes, as LinuxMountPrefixes shows. Without this,
    // "/Volumes/" would stay in force for later tests of the same process.
    void TearDown() override { VolumePaths::setPrefixes({}); }
};

struct OnVolumeCase {
    const char* root;
    const char* path;
    bool onVolume;
};

TEST_F(VolumePathsTest, PathOnVolume)
{
    // A root matches whole path components, so "/Volumes/Card" does not take in
    // "/Volumes/Cards/a", and letter case counts. The root "/" holds just what lies under no
    // prefix: "/Users/me" is on it, "/Volumes/Card/a" is not. "/home" is neither "/" nor under a
    // prefix, so it holds nothing, not even "/home/me".
    const OnVolumeCase cases[] = {
        {"/Volumes/Card", "/Volumes/Card", true},
        {"/Volumes/Card/", "/Volumes/Card/a", true},
        {"/Volumes/Card", "/Volumes/Card/DCIM/100", true},
        {"/Volumes/Card", "/Volumes/Cards/a", false},
        {"/", "/Users/me", true},
        {"/Volumes/Card", "/Users/me", false},
        {"/", "/Volumes/Card/a", false},
        {"/home", "/home/me", false},
        {"/Volumes/card", "/Volumes/Card/a", false},
    };
    for (const OnVolumeCase& c : cases)
        EXPECT_EQ(isPathOnVolume(QString::fromUtf8(c.root), QString::fromUtf8(c.path)), c.onVolume) << c.root << " " << c.path;
}

struct SplitCase {
    const char* path;
    const char* name;
    const char* root;
};

TEST_F(VolumePathsTest, SplitVolumePath)
{
    const SplitCase cases[] = {
        {"/Volumes/Card/DCIM", "Card", "/Volumes/Card"},
        {"/Volumes/Card", "Card", "/Volumes/Card"},
        {"/Volumes/My Disk/a/b", "My Disk", "/Volumes/My Disk"},
        {"/Users/me", "", ""},
        {"/volumes/Card", "", ""},
    };
    for (const SplitCase& c : cases) {
        // The outputs start filled so that a path on no volume must clear both; had they started
        // empty, a call that left them untouched would pass too.
        QString name = QStringLiteral("x");
        QString root = QStringLiteral("y");
        VolumeManager::splitVolumePath(QString::fromUtf8(c.path), name, root);
        EXPECT_EQ(name, QString::fromUtf8(c.name)) << c.path;
        EXPECT_EQ(root, QString::fromUtf8(c.root)) << c.path;
    }
}

TEST_F(VolumePathsTest, SameVolume)
{
    // Neither path lies under a prefix, so both count as being on the root volume.
    EXPECT_TRUE(VolumeManager::isSameVolume(QStringLiteral("/Users/a"), QStringLiteral("/Applications")));
    EXPECT_FALSE(VolumeManager::isSameVolume(QStringLiteral("/Volumes/A/x"), QStringLiteral("/Volumes/B/x")));
    EXPECT_TRUE(VolumeManager::isSameVolume(QStringLiteral("/Volumes/Card"), QStringLiteral("/Volumes/Card/DCIM")));
}

TEST(VolumePathsDefaults, LinuxMountPrefixes)
{
    VolumePaths::setPrefixes({});
    const QStringList prefixes = VolumePaths::prefixes();
    EXPECT_TRUE(prefixes.contains(QStringLiteral("/mnt/")));
    const QString user = QString::fromLocal8Bit(qgetenv("USER"));
    // USER may be unset, and then there is no name from which to build the per-user prefixes to
    // look for.
    if (!user.isEmpty()) {
        EXPECT_TRUE(prefixes.contains(QStringLiteral("/media/%1/").arg(user)));
        EXPECT_TRUE(prefixes.contains(QStringLiteral("/run/media/%1/").arg(user)));
    }
    QString name, root;
    VolumeManager::splitVolumePath(QStringLiteral("/mnt/backup/photos"), name, root);
    EXPECT_EQ(name, QStringLiteral("backup"));
    EXPECT_EQ(root, QStringLiteral("/mnt/backup"));
    // The mount folder itself is no volume; a path needs a name after the prefix, as in
    // "/mnt/backup".
    EXPECT_FALSE(VolumePaths::isVolumePath(QStringLiteral("/mnt")));
}

TEST(VolumePathsDefaults, PrefixesGetATrailingSlash)
{
    // The missing slash is added and the empty entry dropped, so two entries become one.
    VolumePaths::setPrefixes({QStringLiteral("/Volumes"), QString()});
    EXPECT_EQ(VolumePaths::prefixes(), QStringList{QStringLiteral("/Volumes/")});
    VolumePaths::setPrefixes({});
}

} // namespace

TEST(VolumePathsDevices, ExistingPathsAreComparedByTheirFileSystem)
{
    QTemporaryDir work;
    // Meant to lie on another file system than the work folder. Where it cannot be created the
    // object is invalid, and its case below is left out instead of failing.
    QTemporaryDir memory(QStringLiteral("/dev/shm/volumes-XXXXXX"));
    ASSERT_TRUE(work.isValid());
    QDir(work.path()).mkpath(QStringLiteral("DCIM/100TESTS"));
    struct Case {
        QString a;
        QString b;
        bool same;
    };
    // By prefix alone "/" and "/proc" would both be on the root volume; the expected false can
    // come just from asking the file system, since "/proc" is a mount of its own.
    std::vector<Case> cases{
        {work.path(), work.path() + QStringLiteral("/DCIM/100TESTS"), true},
        {QStringLiteral("/"), QStringLiteral("/proc"), false},
    };
    if (memory.isValid())
        cases.push_back({work.path(), memory.path(), false});
    for (const Case& c : cases)
        EXPECT_EQ(VolumeManager::isSameVolume(c.a, c.b), c.same) << c.a.toStdString() << " " << c.b.toStdString();
}
