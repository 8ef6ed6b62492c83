// The folder listing the sidecar look-up answers from: it answers as a stat
// would, and not at all where it could answer differently.
#include "FolderEntryListing.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

void touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

// Past the tenth of a second in which a change could share its clock tick
// with a listing.
void letTheFolderSettle()
{
    QThread::msleep(150);
}

// The file systems whose names match byte for byte; elsewhere the listing
// never answers and these tests have nothing to look at.
bool listingMayAnswerIn(const QString& folder)
{
    struct statfs system {};
    if (::statfs(encoded(folder).constData(), &system) != 0)
        return false;
    const long type = long(system.f_type);
    return type == 0xEF53 || type == 0x01021994 || type == long(0x9123683E);
}

class FolderEntryListingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        if (!listingMayAnswerIn(dir_.path()))
            GTEST_SKIP() << "the temporary folder's file system may fold case";
        root_ = dir_.path() + QStringLiteral("/photos/");
        ASSERT_TRUE(QDir().mkpath(root_));
    }

    QTemporaryDir dir_;
    QString root_;
};

TEST_F(FolderEntryListingTest, AnswersForEachKindOfEntryAsAStatWould)
{
    touch(root_ + "IMG.jpg.xmp");
    ASSERT_TRUE(QDir().mkpath(root_ + "Lumivane Software"));
    ASSERT_TRUE(QDir().mkpath(root_ + "folder.jpg.xmp"));
    ASSERT_EQ(mkfifo(encoded(root_ + "pipe.jpg.xmp").constData(), 0600), 0);
    ASSERT_EQ(symlink("IMG.jpg.xmp", encoded(root_ + "link.jpg.xmp").constData()), 0);
    letTheFolderSettle();

    const FolderEntryListing* listing = FolderEntryListing::forFolder(root_);
    ASSERT_NE(listing, nullptr);
    EXPECT_EQ(listing->hasType("IMG.jpg.xmp", S_IFREG), FolderEntryListing::Yes);
    EXPECT_EQ(listing->hasType("IMG.jpg.xmp", S_IFDIR), FolderEntryListing::No);
    EXPECT_EQ(listing->hasType("Lumivane Software", S_IFDIR), FolderEntryListing::Yes);
    EXPECT_EQ(listing->hasType("folder.jpg.xmp", S_IFREG), FolderEntryListing::No);
    EXPECT_EQ(listing->hasType("pipe.jpg.xmp", S_IFREG), FolderEntryListing::No);
    // A link is followed by a stat, so only a stat can say.
    EXPECT_EQ(listing->hasType("link.jpg.xmp", S_IFREG), FolderEntryListing::AskTheFileSystem);
    // Names match byte for byte, as they do on this file system.
    EXPECT_EQ(listing->hasType("IMG.JPG.xmp", S_IFREG), FolderEntryListing::No);
    EXPECT_EQ(listing->hasType("lumivane software", S_IFDIR), FolderEntryListing::No);
    EXPECT_EQ(listing->hasType("missing.jpg.xmp", S_IFREG), FolderEntryListing::No);
}

TEST_F(FolderEntryListingTest, AChangedFolderIsListedAgainOnceItIsQuiet)
{
    letTheFolderSettle();
    const FolderEntryListing* listing = FolderEntryListing::forFolder(root_);
    ASSERT_NE(listing, nullptr);
    EXPECT_EQ(listing->hasType("IMG.jpg.xmp", S_IFREG), FolderEntryListing::No);

    // Just changed: no listing answers (the caller stats), or, should the
    // tenth of a second have passed meanwhile, a new one.
    touch(root_ + "IMG.jpg.xmp");
    if (const FolderEntryListing* fresh = FolderEntryListing::forFolder(root_)) {
        EXPECT_EQ(fresh->hasType("IMG.jpg.xmp", S_IFREG), FolderEntryListing::Yes);
    }
    letTheFolderSettle();
    listing = FolderEntryListing::forFolder(root_);
    ASSERT_NE(listing, nullptr);
    EXPECT_EQ(listing->hasType("IMG.jpg.xmp", S_IFREG), FolderEntryListing::Yes);

    // A sidecar swapped for a folder of its name (a rename changes the
    // folder's times too).
    ASSERT_TRUE(QDir().mkpath(root_ + "swap"));
    ASSERT_TRUE(QFile::remove(root_ + "IMG.jpg.xmp"));
    ASSERT_EQ(::rename(encoded(root_ + "swap").constData(), encoded(root_ + "IMG.jpg.xmp").constData()), 0);
    letTheFolderSettle();
    listing = FolderEntryListing::forFolder(root_);
    ASSERT_NE(listing, nullptr);
    EXPECT_EQ(listing->hasType("IMG.jpg.xmp", S_IFREG), FolderEntryListing::No);
    EXPECT_EQ(listing->hasType("IMG.jpg.xmp", S_IFDIR), FolderEntryListing::Yes);

    // Another folder of the same contents is another listing.
    const QString other = dir_.path() + QStringLiteral("/other/");
    ASSERT_TRUE(QDir().mkpath(other));
    letTheFolderSettle();
    listing = FolderEntryListing::forFolder(other);
    ASSERT_NE(listing, nullptr);
    EXPECT_EQ(listing->hasType("IMG.jpg.xmp", S_IFDIR), FolderEntryListing::No);
}

TEST_F(FolderEntryListingTest, NoListingAnswersWhereAStatCouldNotLook)
{
    letTheFolderSettle();
    EXPECT_EQ(FolderEntryListing::forFolder(root_ + "missing/"), nullptr);
    EXPECT_EQ(FolderEntryListing::forFolder(QStringLiteral("relative/")), nullptr);
    touch(root_ + "file");
    letTheFolderSettle();
    EXPECT_EQ(FolderEntryListing::forFolder(root_ + "file"), nullptr);
    // A folder this process may list but not search: a stat of its names
    // fails, so the listing must not answer either.
    if (::geteuid() != 0) {
        const QString closed = dir_.path() + QStringLiteral("/closed/");
        ASSERT_TRUE(QDir().mkpath(closed));
        touch(closed + "IMG.jpg.xmp");
        ASSERT_EQ(::chmod(encoded(closed).constData(), 0400), 0);
        letTheFolderSettle();
        EXPECT_EQ(FolderEntryListing::forFolder(closed), nullptr);
        ::chmod(encoded(closed).constData(), 0700);
    }
}

} // namespace
