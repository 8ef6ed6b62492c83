/*
 * Runs the copy and the two removals on a real temporary tree with links in it, and compares what
 * each call returns with what is then on disk. The fixture lays out a folder that must stay
 * untouched, a link to it and a staged file. Each test adds its own files, goes through a table of
 * cases in order on that one tree, and at the end reads the victim again to show that no call
 * reached it through a link.
 */
#include "NoFollowFiles.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// Creates the folders on the way and replaces what the file held. A failed ASSERT leaves only this
// function: the test is marked as failed, but its caller runs on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A missing file reads as empty, just like an empty one, so the tests give every file some
// content. Links are followed, so a link's target is what is read.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray sha(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

class NoFollowFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The temporary folder may itself be reached through a link, as where /tmp is one. Without
        // the resolved path, calls that refuse linked folders would then fail in every case.
        root = QFileInfo(dir.path()).canonicalFilePath();
        writeFile(root + "/outside/victim", "the system's own");
        // The first argument is what the link points to, so linked/victim and outside/victim are
        // the same file.
        ASSERT_TRUE(QFile::link(root + "/outside", root + "/linked"));
        writeFile(root + "/staged/item", "item");
    }

    QTemporaryDir dir;
    QString root;
};

// A copy replaces a link in its place as itself, goes through no linked
// folder, and takes no source that is a link or not the listed bytes.
TEST_F(NoFollowFilesTest, ACopyGoesThroughNoLinkAndTakesOnlyTheListedBytes)
{
    QDir().mkpath(root + "/target");
    // A copy that simply opened this name for writing would overwrite the victim.
    ASSERT_TRUE(QFile::link(root + "/outside/victim", root + "/target/item"));
    ASSERT_TRUE(QFile::link(root + "/outside/victim", root + "/staged/link"));
    const struct {
        const char* what;
        QString source;
        QString target;
        QByteArray checksum;
        bool copied;
        const char* says;
    } cases[] = {
        {"over a link", root + "/staged/item", root + "/target/item", sha("item"), true, ""},
        {"into a linked folder", root + "/staged/item", root + "/linked/item", sha("item"), false,
         "linked on the way: not a folder, or a link"},
        {"from a link", root + "/staged/link", root + "/target/other", sha("the system's own"), false,
         ": Too many levels of symbolic links"},
        {"other bytes", root + "/staged/item", root + "/target/other", sha("something else"), false,
         "is not the file its record lists"},
        {"into new folders", root + "/staged/item", root + "/target/new/deeper/item", sha("item"), true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString why;
        EXPECT_EQ(NoFollowFiles::copyFile(c.source, c.target, c.checksum, &why), c.copied) << why.toStdString();
        // An empty text is contained in any other, so cases with "" leave the reason unchecked.
        EXPECT_TRUE(why.contains(c.says)) << why.toStdString();
        EXPECT_EQ(readFile(c.target), c.copied ? QByteArray("item") : QByteArray()) << c.target.toStdString();
        // Reading alone cannot tell a copy from a link written through: both would give "item".
        // This check shows that the link itself was replaced.
        EXPECT_FALSE(QFileInfo(c.target).isSymLink());
    }
    EXPECT_EQ(readFile(root + "/outside/victim"), "the system's own");
    // An item copied through the linked folder would show up here as a second name.
    EXPECT_EQ(QDir(root + "/outside").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"victim"});
    // No temporary name left beside the copies.
    EXPECT_EQ(QDir(root + "/target").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{"item", "new"}));
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(root + "/target/new").constData(), &status), 0);
    // The mask can be read only by setting it, so it is put back at once. With a mask of 022 the
    // new folder must have 0775 & ~022 = 0755.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(status.st_mode & 0777, 0775u & ~mask);
}

// A removal takes the plain file it was told, while it has the listed
// bytes, in a folder reached through no link; a link is no such file.
TEST_F(NoFollowFilesTest, ARemovalTakesOnlyThePlainFileOfTheListedBytes)
{
    writeFile(root + "/host/plugin.so", "module");
    writeFile(root + "/host/changed.so", "the user's");
    ASSERT_TRUE(QFile::link(root + "/outside/victim", root + "/host/link.so"));
    // The link and the linked folder come with the checksum of the victim's real bytes, so a
    // mismatch cannot be what refuses them. A file already gone counts as removed, which lets a
    // removal be repeated.
    const struct {
        const char* what;
        QString path;
        QByteArray checksum;
        bool removed;
        const char* says;
    } cases[] = {
        {"the file", root + "/host/plugin.so", sha("module"), true, ""},
        {"changed since", root + "/host/changed.so", sha("module"), false, "is no longer the file that was installed"},
        {"a link", root + "/host/link.so", sha("the system's own"), false, ""},
        {"through a linked folder", root + "/linked/victim", sha("the system's own"), false,
         "not a folder, or a link"},
        {"already gone", root + "/host/gone.so", sha("module"), true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString why;
        EXPECT_EQ(NoFollowFiles::removeFile(c.path, c.checksum, &why), c.removed) << why.toStdString();
        EXPECT_TRUE(why.contains(c.says)) << why.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(root + "/host/plugin.so"));
    EXPECT_EQ(readFile(root + "/host/changed.so"), "the user's");
    EXPECT_TRUE(QFileInfo(root + "/host/link.so").isSymLink());
    EXPECT_EQ(readFile(root + "/outside/victim"), "the system's own");
}

// The removal of an install for all users: a file, a link as itself, an
// empty folder; a folder with something in it stays, and nothing is
// reached through a linked folder.
TEST_F(NoFollowFilesTest, AnEntryIsRemovedAsItselfAndAFolderOnlyWhenEmpty)
{
    writeFile(root + "/opt/bin/lumivane", "program");
    // The link points to a folder with something in it: a removal that followed it would meet the
    // victim instead of the link.
    ASSERT_TRUE(QFile::link(root + "/outside", root + "/opt/bin/link"));
    QDir().mkpath(root + "/opt/empty");
    writeFile(root + "/opt/full/the user's", "kept");
    const struct {
        const char* what;
        QString path;
        bool removed;
    } cases[] = {
        {"a file", root + "/opt/bin/lumivane", true},
        {"a link", root + "/opt/bin/link", true},
        {"an empty folder", root + "/opt/empty", true},
        {"a folder with something in it", root + "/opt/full", false},
        {"through a linked folder", root + "/linked/victim", false},
        {"already gone", root + "/opt/gone", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString why;
        EXPECT_EQ(NoFollowFiles::removeEntry(c.path, &why), c.removed) << why.toStdString();
        // exists() follows links and is false for one whose target is missing, so isSymLink() is
        // asked too before a path counts as gone.
        EXPECT_EQ(!QFileInfo(c.path).exists() && !QFileInfo(c.path).isSymLink(), c.removed || c.path.endsWith("gone"));
    }
    EXPECT_EQ(readFile(root + "/opt/full/the user's"), "kept");
    EXPECT_EQ(readFile(root + "/outside/victim"), "the system's own");
}

} // namespace
