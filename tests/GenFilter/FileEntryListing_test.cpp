/*
 * Listings are checked against real files: the tests create entries in a temporary directory, run
 * a listing function with an extension filter and look at what comes back. The sorted and unsorted
 * functions return one list of files, while the one for all entries returns files and folders as a
 * pair and reports through a flag whether the folder was listed. Googletest makes a new fixture
 * for each test, so each starts with an empty directory.
 */
#include "FileEntryListing.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

class FileEntryListing : public ::testing::Test
{
protected:
    // Writes one byte, which the size check of the sorted test relies on; leaving scope closes the
    // file before it is listed.
    void touch(const QString& name)
    {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }

    // Keeps the order of the entries, so comparing the result checks the sorting too.
    QStringList names(const QList<Util::FileEntry>& entries)
    {
        QStringList result;
        for (const Util::FileEntry& e : entries)
            result << e.path.fileName();
        return result;
    }

    QTemporaryDir dir;
};

TEST_F(FileEntryListing, EmptyOrMissingFolderGivesNothing)
{
    const FileExtensionFilter all(true);
    EXPECT_TRUE(Util::getFileEntryListSorted(dir.path(), false, all).isEmpty());
    EXPECT_TRUE(Util::getFileEntryListUnsorted(dir.path() + "/missing", false, all).isEmpty());
}

TEST_F(FileEntryListing, SortedIsNaturalOrderAndListsOnlyFiles)
{
    // Numbers compare by value, 2 < 3 < 10, where plain character order would put "Img3.jpg"
    // first. The dot file is left out although the filter accepts everything, and the folder
    // "img1.jpg" would lead the list if folders counted.
    for (const char* name : {"img10.jpg", "img2.jpg", "Img3.jpg", ".hidden.jpg"})
        touch(QString::fromLatin1(name));
    ASSERT_TRUE(QDir(dir.path()).mkdir("img1.jpg"));
    const QList<Util::FileEntry> entries = Util::getFileEntryListSorted(dir.path(), false, FileExtensionFilter(true));
    EXPECT_EQ(names(entries), (QStringList{"img2.jpg", "Img3.jpg", "img10.jpg"}));
    ASSERT_FALSE(entries.isEmpty());
    const Util::FileEntry& first = entries.first();
    EXPECT_TRUE(first.flag0 && first.flag1 && first.isFile);
    EXPECT_EQ(first.size, 1);
    EXPECT_TRUE(first.modified.isValid());
    EXPECT_EQ(first.path.folder(), toFolderPath(dir.path()));
}

TEST_F(FileEntryListing, NamesDifferingOnlyInCaseAreBothKept)
{
    touch("a.jpg");
    // Needs a case-sensitive file system; elsewhere this reopens the first file and only one entry
    // exists.
    touch("A.jpg");
    const QStringList sorted = names(Util::getFileEntryListSorted(dir.path(), false, FileExtensionFilter(true)));
    EXPECT_EQ(sorted, (QStringList{"A.jpg", "a.jpg"}));
    EXPECT_EQ(Util::getFileEntryListUnsorted(dir.path(), false, FileExtensionFilter(true)).size(), 2);
    // The sorted flag of the unsorted listing gives the sorted order.
    EXPECT_EQ(names(Util::getFileEntryListUnsorted(dir.path(), true, FileExtensionFilter(true))), sorted);
}

TEST_F(FileEntryListing, FilesWithoutSuffixNeedTheAcceptAllFilter)
{
    touch("sentinel1");
    touch("photo.jpg");
    EXPECT_EQ(names(Util::getFileEntryListSorted(dir.path(), false, FileExtensionFilter(true))),
              (QStringList{"photo.jpg", "sentinel1"}));
    EXPECT_EQ(names(Util::getFileEntryListSorted(dir.path(), false, FileExtensionFilter(false, {"jpg"}))),
              QStringList{"photo.jpg"});
}

} // namespace

namespace {

TEST_F(FileEntryListing, AllEntriesListFilesAndFoldersApartInPathOrder)
{
    bool listed = false;
    auto empty = Util::getAllEntryListSorted(dir.path(), false, listed, FileExtensionFilter(true));
    EXPECT_TRUE(listed);
    EXPECT_TRUE(empty.first.isEmpty() && empty.second.isEmpty());
    // The flag is still true from the call before, so false shows that this call resets it.
    Util::getAllEntryListSorted(dir.path() + "/missing", false, listed, FileExtensionFilter(true));
    EXPECT_FALSE(listed);

    for (const char* name : {"img10.jpg", "IMG9.jpg", "img1.jpg", "IMG1.jpg", "notes.txt"})
        touch(QLatin1String(name));
    ASSERT_TRUE(QDir(dir.path()).mkdir("Sub2"));
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub10"));
    // The filter drops "notes.txt" but not the folders, which have no suffix either.
    const auto all = Util::getAllEntryListSorted(dir.path(), false, listed, FileExtensionFilter(false, {"jpg"}));
    EXPECT_TRUE(listed);
    // Case only breaks ties: both spellings of img1 stay.
    EXPECT_EQ(names(all.first), (QStringList{"IMG1.jpg", "img1.jpg", "IMG9.jpg", "img10.jpg"}));
    EXPECT_EQ(names(all.second), (QStringList{"Sub2", "sub10"}));
}

} // namespace
