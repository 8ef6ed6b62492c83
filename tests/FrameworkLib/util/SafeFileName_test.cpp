/*
 * Checks that text becomes a name which stays within one folder and that a path is recognised as
 * lying directly in a folder. Repaired names are fed back to the check, so the two functions must
 * agree. Lengths are counted in UTF-8 bytes against a limit of 255, not in characters.
 */
#include "SafeFileName.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>

TEST(SafeFileName, NamesThatWouldLeaveTheirFolderAreMadePlain)
{
    struct Case
    {
        QString name;
        bool plain;
        QString made;
    };
    const Case cases[] = {
        {"photo.jpg", true, "photo.jpg"},
        {"..", false, "_"},
        {".", false, "_"},
        {"", false, "_"},
        {".hidden.jpg", false, "_hidden.jpg"},
        {"a/b.jpg", false, "a_b.jpg"},
        {"a\\b.jpg", false, "a_b.jpg"},
        {"line\nbreak.jpg", false, "line_break.jpg"},
        {"../../etc/passwd", false, "_._.._etc_passwd"},
        {"title. . ", true, "title"},
        {". .", false, "_"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SafeFileName::isPlainName(c.name), c.plain) << c.name.toStdString();
        // A plain name can still change: "title. . " passes the check, yet loses its trailing dots
        // and spaces here.
        EXPECT_EQ(SafeFileName::plainName(c.name), c.made) << c.name.toStdString();
        EXPECT_TRUE(SafeFileName::isPlainName(SafeFileName::plainName(c.name))) << c.name.toStdString();
    }
}

TEST(SafeFileName, LongNamesAreCutKeepingTheExtensionAndWholeCharacters)
{
    const QString caption = QString(300, QChar(0x00e9)); // two UTF-8 bytes each
    const QString cut = SafeFileName::capped(caption + ".jpg");
    EXPECT_TRUE(cut.endsWith(".jpg"));
    EXPECT_LE(cut.toUtf8().size(), 255);
    // The extension takes 4 of the 255 bytes, leaving 251; a two-byte character cannot fill the
    // odd one, so 125 of them stay.
    EXPECT_EQ(cut.toUtf8().size(), 4 + 250);
    EXPECT_FALSE(SafeFileName::isPlainName(caption + ".jpg"));
    EXPECT_TRUE(SafeFileName::isPlainName(cut));

    // Characters outside the basic plane are never split.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80").repeated(70); // 280 bytes
    const QString cutEmoji = SafeFileName::capped(emoji);
    // 63 characters of four bytes make 252; a 64th would need 256.
    EXPECT_EQ(cutEmoji.toUtf8().size(), 252);
    EXPECT_EQ(QString::fromUtf8(cutEmoji.toUtf8()), cutEmoji);
    EXPECT_EQ(SafeFileName::capped("short.tif"), QString("short.tif"));
}

TEST(SafeFileName, OnlyPathsDirectlyInTheFolderAreInside)
{
    EXPECT_TRUE(SafeFileName::isDirectlyInside("/out/a.jpg", "/out"));
    EXPECT_TRUE(SafeFileName::isDirectlyInside("/out/./a.jpg", "/out/"));
    EXPECT_FALSE(SafeFileName::isDirectlyInside("/out/../a.jpg", "/out"));
    EXPECT_FALSE(SafeFileName::isDirectlyInside("/out/sub/a.jpg", "/out"));
    EXPECT_FALSE(SafeFileName::isDirectlyInside("/out", "/out"));
    // The folder's path is a textual prefix here too, so the match has to end at a separator.
    EXPECT_FALSE(SafeFileName::isDirectlyInside("/outside/a.jpg", "/out"));
}

// A name of a million characters (a preset's name, a caption) is cut in one
// pass: the cut once took minutes, re-encoding the whole name for every
// character it took away.
TEST(SafeFileName, AMillionCharacterNameIsCutAtOnce)
{
    const QString names[] = {
        QString(1000000, QLatin1Char('a')) + ".jpg",
        QString(1000000, QChar(0x00e9)) + ".jpg",
        QString::fromUtf8("\xF0\x9F\x98\x80").repeated(500000) + ".tif",
    };
    for (const QString& name : names) {
        QElapsedTimer timer;
        timer.start();
        const QString cut = SafeFileName::capped(name);
        EXPECT_LT(timer.elapsed(), 2000);
        EXPECT_LE(cut.toUtf8().size(), 255);
        // A UTF-8 character has at most four bytes, so keeping characters whole wastes at most
        // three.
        EXPECT_GE(cut.toUtf8().size(), 255 - 3);
        EXPECT_TRUE(cut.endsWith(name.right(4)));
        // Half a surrogate pair would not survive the trip through UTF-8 unchanged.
        EXPECT_EQ(QString::fromUtf8(cut.toUtf8()), cut);
        EXPECT_TRUE(name.startsWith(cut.left(cut.size() - 4)));
    }
}
