/*
 * Exercises keyword set files in both directions: a set's name turned into a file name, a text or
 * JSON file imported as a set, and an exported body written to disk and read back. The fixture
 * gives each of its tests a fresh KeywordManager over one temporary folder and keeps the test
 * files in a second one. An import's effect on the manager is checked after deliver() has run the
 * event loop.
 */
#include "KeywordManager.h"
#include "KeywordSetFiles.h"
#include "KeywordTestPaths.h"
#include "VirtualPathsPoolPrivate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

class KeywordSetFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The pool is reset while this fixture has no manager: here before one is built, and in
        // TearDown after it is gone.
        VirtualPathsPoolPrivate::reset();
        manager = std::make_unique<KeywordManager>(store.path(), nullptr);
        deliver();
    }
    void TearDown() override
    {
        manager.reset();
        VirtualPathsPoolPrivate::reset();
    }
    static void deliver()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // The local QFile closes when the method returns, so the bytes are written out before an
    // import gets the path. WriteOnly also truncates, so an existing file of that name loses its
    // old contents.
    QString write(const QString& name, const QByteArray& body)
    {
        const QString path = files.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(body);
        return path;
    }

    QTemporaryDir store;
    QTemporaryDir files;
    std::unique_ptr<KeywordManager> manager;
};

} // namespace

TEST(KeywordSetFileNames, ForbiddenCharactersBecomeDashes)
{
    EXPECT_EQ(KeywordSetFiles::exportFileName(QStringLiteral("Colors: Warm/Cold"), false),
              QStringLiteral("Colors- Warm-Cold.keywordSet"));
    EXPECT_EQ(KeywordSetFiles::exportFileName(QStringLiteral("All"), true), QStringLiteral("All.txt"));
    EXPECT_EQ(KeywordSetFiles::exportFileName(QStringLiteral("a\\b*c?d\"e<f>g|h"), true),
              QStringLiteral("a-b-c-d-e-f>g|h.txt"));
    EXPECT_EQ(KeywordSetFiles::exportFileName(QStringLiteral(".."), true), QStringLiteral("Keywords.txt"));
}

TEST_F(KeywordSetFilesTest, TextFilesAreNamedAfterTheFileAndTheJsonSuffixMatchesExactly)
{
    QString error;
    // The set name ends at the first dot: Trip.2024.txt gives Trip, not Trip.2024.
    EXPECT_EQ(KeywordSetFiles::importFile(*manager, write(QStringLiteral("Trip.2024.txt"), "Rome\n\tForum\nSea\n"),
                                          &error),
              QStringLiteral("Trip"));
    deliver();
    EXPECT_TRUE(manager->containsKeywordSet(QStringLiteral("Trip")));
    EXPECT_EQ(KeywordSetFiles::importFile(*manager, write(QStringLiteral("Travel.TXT"), "Italy\n"), &error),
              QStringLiteral("Travel"));
    const QByteArray json = manager->exportKeywordSet(QStringLiteral("Trip"), false);
    // Cleared so that the text checked below can only come from the refused import. The body is
    // Trip's own export, so the upper-case suffix is what gets it refused, although .TXT was
    // accepted above.
    error.clear();
    EXPECT_TRUE(KeywordSetFiles::importFile(*manager, write(QStringLiteral("Other.KEYWORDSET"), json), &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(KeywordSetFiles::importFile(*manager, write(QStringLiteral("notes.md"), "Rome\n"), &error).isEmpty());
}

TEST_F(KeywordSetFilesTest, OversizedAndNamelessFilesChangeNothing)
{
    const QSet<QString> before = manager->keywordSetNames();
    QString error;
    QByteArray large;
    // Grows by 8 bytes a turn until the limit is passed, so the file ends up 1 to 8 bytes too
    // large.
    while (large.size() <= KeywordSetFiles::MostBytes)
        large += "Keyword\n";
    EXPECT_TRUE(KeywordSetFiles::importFile(*manager, write(QStringLiteral("Huge.txt"), large), &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(KeywordSetFiles::importFile(*manager, write(QStringLiteral("   .txt"), "Rome\n"), &error).isEmpty());
    EXPECT_TRUE(KeywordSetFiles::importFile(*manager, files.filePath(QStringLiteral("missing.txt")), &error).isEmpty());
    // Queued work runs first, so a set added late by a refused import would still show in the
    // comparison.
    deliver();
    EXPECT_EQ(manager->keywordSetNames(), before);
    EXPECT_TRUE(KeywordSetFiles::acceptableSetName(QStringLiteral("   ")).isEmpty());
}

TEST_F(KeywordSetFilesTest, AnExportReplacesItsFileWholeAndReadsBack)
{
    QString error;
    ASSERT_FALSE(KeywordSetFiles::importFile(*manager, write(QStringLiteral("Trip.txt"), "Rome\n\tForum\n"), &error)
                     .isEmpty());
    deliver();
    const QString path = files.filePath(KeywordSetFiles::exportFileName(QStringLiteral("Trip"), false));
    // Puts other bytes at the target path first, so the comparison with body fails if any of them
    // survive.
    write(KeywordSetFiles::exportFileName(QStringLiteral("Trip"), false), "old contents");
    const QByteArray body = KeywordSetFiles::exportBody(*manager, KeywordSetFiles::Set, QStringLiteral("Trip"), false);
    ASSERT_TRUE(KeywordSetFiles::writeFile(path, body, &error));
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), body);
    // A folder that is not there: nothing is written, and it says so.
    EXPECT_FALSE(KeywordSetFiles::writeFile(files.filePath(QStringLiteral("no/such/Trip.txt")), body, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("no/such")));
    EXPECT_FALSE(QDir(files.filePath(QStringLiteral("no"))).exists());
}
