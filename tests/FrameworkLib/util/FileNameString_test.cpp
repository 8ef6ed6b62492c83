/*
 * Checks FileNameString as a value: it keeps its text, compares and hashes by exact letters, sorts
 * in natural order and can be taken from a FilePathString. It also carries a cache slot, which
 * reads -2 until it is set and has no part in equality or hashing.
 */
#include "FileNameString.h"
#include "FilePathString.h"

#include <gtest/gtest.h>

#include <QHash>

TEST(FileNameString, StartsWithoutACacheSlotAndKeepsItsText)
{
    const FileNameString empty;
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(empty.cacheSlot(), -2);
    const FileNameString name(QStringLiteral("IMG_1.CR2"));
    EXPECT_EQ(name.cacheSlot(), -2);
    EXPECT_EQ(name.toString(), QStringLiteral("IMG_1.CR2"));
    // Binds without an explicit call, so a name can be passed where a const QString& is expected.
    const QString& text = name;
    EXPECT_EQ(text, QStringLiteral("IMG_1.CR2"));
}

// Linux file names differ by case; the cache slot is no part of the name.
TEST(FileNameString, IsTheSameNameOnlyWithTheSameLetters)
{
    FileNameString filed(QStringLiteral("a.jpg"));
    // One name now has slot 3 and the other -2; they must still be equal and hash alike, or a
    // lookup in a QHash would miss.
    filed.setCacheSlot(3);
    EXPECT_EQ(filed, FileNameString(QStringLiteral("a.jpg")));
    EXPECT_EQ(qHash(filed), qHash(FileNameString(QStringLiteral("a.jpg"))));
    EXPECT_NE(FileNameString(QStringLiteral("a.jpg")), FileNameString(QStringLiteral("A.jpg")));

    QHash<FileNameString, int> byName;
    byName[FileNameString(QStringLiteral("a.jpg"))] = 1;
    byName[FileNameString(QStringLiteral("A.jpg"))] = 2;
    EXPECT_EQ(byName.size(), 2);
}

TEST(FileNameString, SortsNaturallyThenByExactText)
{
    struct Case { const char* first; const char* second; };
    const Case cases[] = {
        {"IMG_2.jpg", "IMG_10.jpg"},
        {"a.jpg", "B.jpg"},
        {"A.jpg", "a.jpg"},
    };
    // 2 sorts before 10 by number, a before B whatever the case, and A before a only as the
    // tie-break by exact text.
    for (const Case& c : cases) {
        const FileNameString first{QString::fromLatin1(c.first)};
        const FileNameString second{QString::fromLatin1(c.second)};
        EXPECT_TRUE(first < second) << c.first << " " << c.second;
        EXPECT_FALSE(second < first) << c.first << " " << c.second;
    }
}

TEST(FileNameString, IsTheFileNameOfAPath)
{
    const FilePathString path(QStringLiteral("/photos/2026/IMG_7.JPG"));
    EXPECT_EQ(path.fileNameString(), FileNameString(QStringLiteral("IMG_7.JPG")));
    EXPECT_EQ(path.fileNameString().cacheSlot(), -2);
    EXPECT_EQ(path.fileName(), QStringLiteral("IMG_7.JPG"));
}
