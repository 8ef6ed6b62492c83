#include "AppEnvironment.h"
#include "ProductFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Restores the removable-volume folders after a test changed them.
class MountPatternsGuard
{
public:
    MountPatternsGuard() : saved_(AppEnvironment::instance().removableMountPatterns()) {}
    ~MountPatternsGuard() { AppEnvironment::instance().setRemovableMountPatterns(saved_); }

private:
    QStringList saved_;
};

TEST(AppEnvironment, NormalisesLocaleNames)
{
    EXPECT_EQ(AppEnvironment::normalizeLocaleName("en_US"), QStringLiteral("en-us"));
    EXPECT_EQ(AppEnvironment::normalizeLocaleName("DE"), QStringLiteral("de"));
    EXPECT_EQ(AppEnvironment::normalizeLocaleName("sr_RS@latin"), QStringLiteral("sr-rs@latin"));
    AppEnvironment &environment = AppEnvironment::instance();
    const QString saved = environment.localeName();
    environment.setLocaleName("pt_BR");
    EXPECT_EQ(environment.localeName(), QStringLiteral("pt-br"));
    environment.setLocaleName(saved);
}

TEST(AppEnvironment, SupportFoldersHaveNoTrailingSeparator)
{
    const AppEnvironment &environment = AppEnvironment::instance();
    EXPECT_FALSE(environment.systemApplicationSupportPath().endsWith('/'));
    const QString user = environment.userApplicationSupportPath();
    ASSERT_FALSE(user.isEmpty());
    EXPECT_FALSE(user.endsWith('/'));
    EXPECT_EQ(environment.userApplicationSupportPath(), user);
    EXPECT_EQ(environment.defaultUserFolder(), user);
}

// The variable-data folder lies beside the data folder's prefix, never below
// its read-only data: /var/lib/lumivane for a program below /usr, as the
// file system hierarchy keeps /usr free of what is written at run time.
TEST(AppEnvironment, TheVariableDataFolderLiesBesideTheInstallPrefix)
{
    AppEnvironment &environment = AppEnvironment::instance();
    const QString saved = environment.systemApplicationSupportPath();
    const struct
    {
        const char *data;
        const char *variable;
    } cases[] = {
        {"/usr/share", "/var/lib/lumivane"},
        {"/usr/local/share", "/usr/local/var/lib/lumivane"},
        {"/opt/lumivane/share", "/opt/lumivane/var/lib/lumivane"},
        {"/home/ann/.local/share", "/home/ann/.local/var/lib/lumivane"},
        {"/work/build/share", "/work/build/var/lib/lumivane"},
    };
    for (const auto &c : cases) {
        environment.setSystemApplicationSupportPath(QString::fromLatin1(c.data));
        EXPECT_EQ(environment.systemVariableDataPath(), QString::fromLatin1(c.variable)) << c.data;
    }
    environment.setSystemApplicationSupportPath(saved);
}

// Puts the system's answer back after a test gave its own.
class SupportFolderQueryGuard
{
public:
    ~SupportFolderQueryGuard() { AppEnvironment::instance().setUserSupportFolderQuery(nullptr); }
};

// The system is asked once for the user's folder, which then exists; an
// empty answer is not kept, so the next call asks again.
TEST(AppEnvironment, TheUserSupportFolderIsAskedForOnceAndMadeWhenMissing)
{
    SupportFolderQueryGuard guard;
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString folder = home.path() + "/.local/share";
    ASSERT_FALSE(QFileInfo::exists(folder));
    AppEnvironment& environment = AppEnvironment::instance();
    int asked = 0;
    environment.setUserSupportFolderQuery([&] {
        ++asked;
        return folder + '/';
    });
    EXPECT_EQ(environment.userApplicationSupportPath(), folder);
    EXPECT_EQ(environment.userApplicationSupportPath(), folder);
    EXPECT_EQ(environment.defaultUserFolder(), folder);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(QFileInfo(folder).isDir());

    asked = 0;
    environment.setUserSupportFolderQuery([&] {
        ++asked;
        return QString();
    });
    EXPECT_TRUE(environment.userApplicationSupportPath().isEmpty());
    EXPECT_TRUE(environment.userApplicationSupportPath().isEmpty());
    EXPECT_EQ(asked, 2);
}

// The "User Folder" setting falls back to the environment's default.
TEST(AppEnvironment, TheUserFolderSettingDefaultsToTheDefaultUserFolder)
{
    SupportFolderQueryGuard guard;
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    AppEnvironment::instance().setUserSupportFolderQuery([&] { return home.path(); });
    QSettings settings;
    const QVariant stored = settings.value(QStringLiteral("User Folder"));
    settings.remove(QStringLiteral("User Folder"));
    EXPECT_EQ(userFolder(), home.path());
    settings.setValue(QStringLiteral("User Folder"), home.path() + "/chosen");
    EXPECT_EQ(userFolder(), home.path() + "/chosen");
    if (stored.isValid())
        settings.setValue(QStringLiteral("User Folder"), stored);
    else
        settings.remove(QStringLiteral("User Folder"));
}

// An installed program finds its prefix's share folder; the program of the
// build tree finds the build's; a test below it keeps its own, beside it.
TEST(AppEnvironment, AProgramFindsTheDataFolderOfItsPrefixOrOfItsBuildTree)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    for (const char* folder : {"usr/bin", "usr/share/Lumivane Software", "build/GenFilter", "build/tests/GenFilter",
                               "build/share/Lumivane Software/Lumivane X7", "bare/bin"})
        ASSERT_TRUE(QDir(root.path()).mkpath(folder));
    const struct
    {
        const char* program;
        const char* data;
    } cases[] = {
        {"usr/bin", "usr/share"},
        {"build/GenFilter", "build/share"},
        {"build/tests/GenFilter", "build/tests/share"},
        // No data folder anywhere above: the prefix's, as it would be installed.
        {"bare/bin", "bare/share"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        EXPECT_EQ(AppEnvironment::dataFolderForProgramIn(root.filePath(c.program)), root.filePath(c.data));
    }
}

TEST(AppEnvironment, MakesRelativePathsBelowTheBase)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    EXPECT_TRUE(AppEnvironment::instance().makePath(QDir(folder.path()), "a/b"));
    EXPECT_TRUE(QFileInfo(folder.path() + "/a/b").isDir());
    EXPECT_TRUE(AppEnvironment::instance().makePath(folder.path() + "/c/d/e"));
    EXPECT_TRUE(QFileInfo(folder.path() + "/c/d/e").isDir());
    EXPECT_FALSE(AppEnvironment::instance().makePath(QString()));
}

// Qt counts ":name" (its resources, ":/" among them existing) and "//host"
// as absolute; a relative name without a base would land in the working
// folder. Only whole local paths are made, or relative ones below a base.
TEST(AppEnvironment, MakesOnlyWholeLocalPathsOrNamesBelowABase)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString working = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    struct Case
    {
        QString path;
        bool made;
        QString folderMade;
    };
    const Case cases[] = {
        {":x", false, folder.path() + "/:x"},
        {":/", false, QString()},
        {":/x", false, QString()},
        {"x", false, folder.path() + "/x"},
        {folder.path() + "/y", true, folder.path() + "/y"},
        {"/" + folder.path() + "/z", false, folder.path() + "/z"},
        {"//x", false, QString()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AppEnvironment::instance().makePath(c.path), c.made) << c.path.toStdString();
        if (!c.folderMade.isEmpty()) {
            EXPECT_EQ(QFileInfo(c.folderMade).isDir(), c.made) << c.path.toStdString();
        }
    }
    const QDir base(folder.path() + "/base");
    EXPECT_TRUE(AppEnvironment::instance().makePath(base, "w"));
    EXPECT_TRUE(QFileInfo(base.filePath("w")).isDir());
    EXPECT_FALSE(AppEnvironment::instance().makePath(base, ":x"));
    EXPECT_FALSE(AppEnvironment::instance().makePath(QDir(":/"), "x"));
    ASSERT_TRUE(QDir::setCurrent(working));
}

TEST(AppEnvironment, RefusesAFileInTheWay)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile file(folder.path() + "/plain");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_FALSE(AppEnvironment::instance().makePath(folder.path() + "/plain/below"));
}

TEST(AppEnvironment, FindsVolumeRootsBelowRemovableMountFolders)
{
    MountPatternsGuard guard;
    AppEnvironment &environment = AppEnvironment::instance();
    environment.setRemovableMountPatterns({"/media/*", "/media/*/*", "/Volumes/*"});
    EXPECT_EQ(environment.volumeRootsOf("/media/anna/Card/DCIM"),
              QStringList({"/media/anna", "/media/anna/Card"}));
    EXPECT_EQ(environment.volumeRootsOf("/Volumes/Card/DCIM"), QStringList({"/Volumes/Card"}));
    EXPECT_TRUE(environment.volumeRootsOf("/home/anna/Pictures").isEmpty());
    // "/Volumes" is a mount folder only as a whole component.
    EXPECT_TRUE(environment.volumeRootsOf("/VolumesX/Card").isEmpty());
    EXPECT_TRUE(environment.volumeRootsOf("/media").isEmpty());
}

TEST(AppEnvironment, RefusesFoldersOnAnUnmountedVolume)
{
    MountPatternsGuard guard;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    AppEnvironment &environment = AppEnvironment::instance();
    environment.setRemovableMountPatterns({folder.path() + "/media/*"});

    // The card's folder is missing: nothing is created.
    EXPECT_FALSE(environment.makePath(folder.path() + "/media/Card/DCIM"));
    EXPECT_FALSE(QFileInfo(folder.path() + "/media").exists());

    // An empty folder left behind by an unmounted card is no volume either,
    // nor one that holds files: only a mount point counts.
    ASSERT_TRUE(QDir().mkpath(folder.path() + "/media/Card/stale"));
    EXPECT_FALSE(environment.makePath(folder.path() + "/media/Card/DCIM"));
    EXPECT_FALSE(QFileInfo(folder.path() + "/media/Card/DCIM").exists());

    // A folder that exists is there, whatever volume it is on.
    EXPECT_TRUE(environment.makePath(folder.path() + "/media/Card/stale"));
}

TEST(AppEnvironment, MakesFoldersOnAMountedVolume)
{
    // /dev/shm is a mount point of its own on this platform.
    if (!QFileInfo("/dev/shm").isWritable() || QStorageInfo("/dev/shm").rootPath() != "/dev/shm")
        GTEST_SKIP() << "no writable mount point at /dev/shm";
    MountPatternsGuard guard;
    AppEnvironment &environment = AppEnvironment::instance();
    environment.setRemovableMountPatterns({"/dev/*"});
    QTemporaryDir folder("/dev/shm/app-environment-XXXXXX");
    ASSERT_TRUE(folder.isValid());
    EXPECT_TRUE(environment.makePath(folder.path() + "/DCIM/100"));
    EXPECT_TRUE(QFileInfo(folder.path() + "/DCIM/100").isDir());
}

} // namespace
