#include "PrivateFiles.h"
#include "PrivateProductFolders.h"
#include "ProductFolders.h"
#include "SharedSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

unsigned modeOf(const QString& path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? unsigned(status.st_mode & 07777) : 0u;
}

bool setMode(const QString& path, unsigned mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

bool makeFile(const QString& path, unsigned mode)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1 && (file.close(), setMode(path, mode));
}

// Sets the umask for the test's span: an open one (0) shows what the
// helpers give themselves.
class OpenUmask
{
public:
    OpenUmask() : m_old(::umask(0)) {}
    ~OpenUmask() { ::umask(m_old); }

private:
    mode_t m_old;
};

TEST(PrivateFiles, WhatItMakesIsTheUsersAloneWhateverTheUmask)
{
    OpenUmask open;
    QTemporaryDir dir;
    const QString deep = dir.filePath("a/b/c");
    ASSERT_TRUE(PrivateFiles::makeFolder(deep));
    for (const char* folder : { "a", "a/b", "a/b/c" })
        EXPECT_EQ(modeOf(dir.filePath(folder)), 0700u) << folder;
    // A folder that was there already is made private too.
    ASSERT_TRUE(QDir().mkdir(dir.filePath("open")) && setMode(dir.filePath("open"), 0755));
    ASSERT_TRUE(PrivateFiles::makeFolder(dir.filePath("open")));
    EXPECT_EQ(modeOf(dir.filePath("open")), 0700u);

    ASSERT_TRUE(PrivateFiles::createFile(deep + "/new"));
    EXPECT_EQ(modeOf(deep + "/new"), 0600u);
    ASSERT_TRUE(PrivateFiles::writeFile(deep + "/written", "text"));
    EXPECT_EQ(modeOf(deep + "/written"), 0600u);
    // Replacing a file that others could read leaves it private.
    ASSERT_TRUE(makeFile(deep + "/replaced", 0644));
    ASSERT_TRUE(PrivateFiles::writeFile(deep + "/replaced", "again"));
    EXPECT_EQ(modeOf(deep + "/replaced"), 0600u);
    QFile replaced(deep + "/replaced");
    ASSERT_TRUE(replaced.open(QIODevice::ReadOnly));
    EXPECT_EQ(replaced.readAll(), QByteArray("again"));
}

// A link put in the place of a file or folder is not followed: what it
// points to keeps its mode.
TEST(PrivateFiles, LinksAreLeftAlone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(makeFile(dir.filePath("target"), 0644));
    ASSERT_TRUE(QDir().mkdir(dir.filePath("folder")) && setMode(dir.filePath("folder"), 0755));
    ASSERT_TRUE(QFile::link(dir.filePath("target"), dir.filePath("file link")));
    ASSERT_TRUE(QFile::link(dir.filePath("folder"), dir.filePath("folder link")));
    EXPECT_FALSE(PrivateFiles::restrictFile(dir.filePath("file link")));
    EXPECT_FALSE(PrivateFiles::restrictFolder(dir.filePath("folder link")));
    EXPECT_EQ(modeOf(dir.filePath("target")), 0644u);
    EXPECT_EQ(modeOf(dir.filePath("folder")), 0755u);
    EXPECT_FALSE(PrivateFiles::restrictFile(dir.filePath("missing")));
}

// An earlier run left the program's folders and settings open to every
// local user: they become the user's alone; the folders above them, which
// are not the program's, stay as they are.
TEST(PrivateFiles, TheProgramsFoldersAndSettingsFromEarlierRunsBecomePrivate)
{
    const QString product = userProductFolder();
    const QString company = QFileInfo(product).absolutePath();
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    const QString settings = QSettings().fileName();
    SharedSettings::updateFilePath();
    const QString shared = SharedSettings::filePath();
    for (const QString& folder : { product, cache, QFileInfo(settings).absolutePath() }) {
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(setMode(folder, 0755));
        ASSERT_TRUE(setMode(QFileInfo(folder).absolutePath(), 0755));
    }
    ASSERT_TRUE(makeFile(settings, 0644));
    ASSERT_TRUE(makeFile(shared, 0644));
    const QString above = QFileInfo(company).absolutePath();
    const unsigned aboveMode = modeOf(above);

    makeProductFoldersPrivate();

    for (const QString& folder : { product, company, cache, QFileInfo(cache).absolutePath(),
                                   QFileInfo(settings).absolutePath() })
        EXPECT_EQ(modeOf(folder), 0700u) << folder.toStdString();
    EXPECT_EQ(modeOf(settings), 0600u);
    EXPECT_EQ(modeOf(shared), 0600u);
    EXPECT_EQ(modeOf(above), aboveMode) << above.toStdString();
}

// With the user folder moved to a shared folder, the machine's data folder
// (the catalog's) is still made private, and so is the new product folder.
TEST(PrivateFiles, TheDataFolderIsPrivateAlsoWhenTheUserFolderIsElsewhere)
{
    QTemporaryDir shared;
    const QVariant before = QSettings().value(QStringLiteral("User Folder"));
    QSettings().setValue(QStringLiteral("User Folder"), shared.path());
    const QString data = QDir::cleanPath(defaultProductDataFolder());
    ASSERT_TRUE(QDir().mkpath(data));
    ASSERT_TRUE(setMode(data, 0755));
    ASSERT_TRUE(setMode(QFileInfo(data).absolutePath(), 0755));

    makeProductFoldersPrivate();

    for (const QString& folder : {data, QFileInfo(data).absolutePath(), userProductFolder(),
                                  QFileInfo(userProductFolder()).absolutePath()})
        EXPECT_EQ(modeOf(folder), 0700u) << folder.toStdString();
    EXPECT_TRUE(userProductFolder().startsWith(shared.path()));
    if (before.isValid())
        QSettings().setValue(QStringLiteral("User Folder"), before);
    else
        QSettings().remove(QStringLiteral("User Folder"));
}

} // namespace
