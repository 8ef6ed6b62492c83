/*
 * Checks that uniqueFilePath answers with a free path, putting a number in brackets before the
 * extension when the wanted path is occupied on disk or by an earlier answer. The taken set
 * carries those answers from call to call, so the order of the calls decides the numbers.
 */
#include "UniqueFilePath.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

void touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

} // namespace

TEST(UniqueFilePath, CountsOnFromTheNextFreeNumber)
{
    QTemporaryDir folder;
    const QDir dir(folder.path());
    touch(dir.filePath("photo.jpg"));
    touch(dir.filePath("photo (3).jpg"));
    QSet<QString> taken;

    // A free path is returned as it is and not taken.
    EXPECT_EQ(uniqueFilePath(dir.filePath("free.jpg"), taken), dir.filePath("free.jpg"));
    EXPECT_TRUE(taken.isEmpty());

    EXPECT_EQ(uniqueFilePath(dir.filePath("photo.jpg"), taken), dir.filePath("photo (1).jpg"));
    // Counting goes on from the number in the name: (3) exists, so (4) follows.
    EXPECT_EQ(uniqueFilePath(dir.filePath("photo (3).jpg"), taken), dir.filePath("photo (4).jpg"));
    // A taken candidate is passed over although no file is there.
    EXPECT_EQ(uniqueFilePath(dir.filePath("photo.jpg"), taken), dir.filePath("photo (2).jpg"));
    EXPECT_EQ(taken.size(), 3);
}

TEST(UniqueFilePath, ADanglingLinkCountsAsTaken)
{
    QTemporaryDir folder;
    const QDir dir(folder.path());
    // The target does not exist, so a check that follows the link would find nothing.
    ASSERT_TRUE(QFile::link(dir.filePath("nowhere"), dir.filePath("a.tif")));
    QSet<QString> taken;
    EXPECT_EQ(uniqueFilePath(dir.filePath("a.tif"), taken), dir.filePath("a (1).tif"));
}
