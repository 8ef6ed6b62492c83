/*
 * Runs FilePrecopier against temporary folders and checks which copies appear, move and go. The
 * fixture writes four source files and gives the precopier a zero pause and an invented free
 * space, so results do not depend on the disk of the machine. Copies sit in the destination as
 * hidden files named ".filePrecopier.*" until takeFile turns one into a target or the precopier
 * removes it. Copying advances with the event loop, so tests poll with waitFor before they look at
 * the folder. setActive(true) has to come before setDestination, because an inactive precopier
 * does not keep the destination.
 */
#include "FilePrecopier.h"

#include "WaitFor.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace {

// A file that cannot be opened gives an empty array, the same as a file of no bytes.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The dot at the start of the name makes these files hidden on Unix, so without QDir::Hidden the
// list would come back empty.
QStringList leftoversIn(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral(".filePrecopier.*")}, QDir::Files | QDir::Hidden);
}

class PrecopierTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without its
        // folders.
        ASSERT_TRUE(card.isValid() && destination.isValid());
        // Sizes across block boundaries: empty, one byte, a block and a bit.
        const int sizes[] = {3000, 0, 1, int(FilePrecopier::kBlockBytes) + 17};
        for (int i = 0; i < 4; ++i) {
            const QString path = card.filePath(QStringLiteral("IMG_%1.CR2").arg(i));
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            // Each file has its own filler, 'a' to 'd', so a copy filed under the wrong source
            // does not compare equal.
            QByteArray bytes(sizes[i], char('a' + i));
            // Every 97th byte holds the low eight bits of its offset: 0, 97, 194, then 291 - 256 =
            // 35. Data written at a wrong position is then likely to show. The empty file skips
            // the loop.
            for (int b = 0; b < bytes.size(); b += 97)
                bytes[b] = char(b);
            file.write(bytes);
            sources.append(path);
        }
        precopier = std::make_unique<FilePrecopier>();
        precopier->setPauseInterval(0);
        // 100 GiB available of 200 GiB in total, far above the reserve that
        // KeepsTheDestinationsReserveFree works out.
        precopier->setSpaceProbe([](const QString&) { return FilePrecopier::Space{100LL << 30, 200LL << 30}; });
    }
    void copyAll(const QStringList& files)
    {
        // precopiedSources also counts sources whose copy failed, so its size reaches that of the
        // list even when a file is missing. isCopying is checked as well, so that no copy is still
        // under way when the test goes on.
        precopier->setFiles(files);
        ASSERT_TRUE(waitFor([&] { return precopier->precopiedSources().size() == files.size() && !precopier->isCopying(); }));
    }

    QTemporaryDir card;
    QTemporaryDir destination;
    QStringList sources;
    // Declared last and so destroyed first, while both folders still exist.
    std::unique_ptr<FilePrecopier> precopier;
};

TEST_F(PrecopierTest, InactiveItCopiesNothing)
{
    precopier->setDestination(destination.path());
    precopier->setFiles(sources);
    EXPECT_TRUE(precopier->destination().isEmpty());
    // Called directly, so the check does not depend on whether a timer would have fired.
    precopier->processNext();
    EXPECT_FALSE(precopier->isCopying());
    EXPECT_TRUE(leftoversIn(destination.path()).isEmpty());
}

TEST_F(PrecopierTest, CopiesInOrderIntoHiddenFilesThatTheImportTakes)
{
    precopier->setActive(true);
    precopier->setDestination(destination.path());
    // Connected before the files are set, so it sees all four attempts. Argument 0 is the source,
    // argument 1 whether the copy succeeded.
    QSignalSpy finished(precopier.get(), &FilePrecopier::attemptFinished);
    copyAll(sources);
    ASSERT_EQ(finished.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(finished[i][0].toString(), sources[i]);
        EXPECT_TRUE(finished[i][1].toBool());
        const QString temp = precopier->tempPathOf(sources[i]);
        EXPECT_TRUE(QFileInfo(temp).fileName().startsWith(QStringLiteral(".filePrecopier."))) << temp.toStdString();
        EXPECT_EQ(QFileInfo(temp).absolutePath(), destination.path());
        EXPECT_EQ(contentOf(temp), contentOf(sources[i]));
    }
    // The same files in another order change nothing.
    QStringList reversed(sources.rbegin(), sources.rend());
    precopier->setFiles(reversed);
    EXPECT_EQ(precopier->files(), sources);

    // Switching off keeps the finished copies: takeFile still finds them below.
    precopier->setActive(false);
    const QString target = destination.filePath(QStringLiteral("2025-01-01_0001.CR2"));
    bool moved = false;
    EXPECT_TRUE(precopier->takeFile(sources[3], target, moved));
    EXPECT_TRUE(moved);
    EXPECT_EQ(contentOf(target), contentOf(sources[3]));
    // Set to the opposite of the expected answer, so the check below proves that takeFile wrote
    // it.
    moved = true;
    const QString occupied = destination.filePath(QStringLiteral("taken.CR2"));
    // Creates an empty file; the temporary QFile closes it at the end of the statement.
    QFile(occupied).open(QIODevice::WriteOnly);
    EXPECT_TRUE(precopier->takeFile(sources[0], occupied, moved));
    EXPECT_FALSE(moved) << "an existing target is never replaced";
    EXPECT_EQ(QFile(occupied).size(), 0);
    // Four copies were made, one became the target and one was dropped at the occupied name, which
    // leaves two.
    EXPECT_EQ(leftoversIn(destination.path()).size(), 2) << "a copy that did not become the photo goes at once";
    moved = true;
    EXPECT_FALSE(precopier->takeFile(sources[3], target, moved)) << "taken once only";
    EXPECT_TRUE(moved) << "left untouched";
    precopier->clear();
    EXPECT_EQ(leftoversIn(destination.path()).size(), 0);
}

TEST_F(PrecopierTest, AFailedCopyIsNotRetriedAndAnUnwantedOneGoes)
{
    precopier->setActive(true);
    precopier->setDestination(destination.path());
    const QString missing = card.filePath(QStringLiteral("gone.CR2"));
    copyAll({missing, sources[0], sources[1]});
    EXPECT_FALSE(precopier->isCopied(missing));
    EXPECT_EQ(leftoversIn(destination.path()).size(), 2);
    bool moved = true;
    // The return value tells that an attempt for this source was on record, and moved tells
    // whether the target now holds the photo. A failed copy gives true and false; a source already
    // taken gives false and leaves moved alone.
    EXPECT_TRUE(precopier->takeFile(missing, destination.filePath(QStringLiteral("x")), moved));
    EXPECT_FALSE(moved);
    const QString temp = precopier->tempPathOf(sources[0]);
    precopier->setFiles({sources[1]});
    EXPECT_FALSE(QFile::exists(temp)) << "removed at once";
    EXPECT_EQ(leftoversIn(destination.path()).size(), 1);
}

TEST_F(PrecopierTest, ADestinationChangeMovesCopiesWithinAVolumeAndDropsThemAcross)
{
    struct Case {
        const char* name;
        bool sameVolume;
        // Copies expected in the new folder directly after setDestination, before the event loop
        // can make new ones.
        int kept;
    };
    const Case cases[] = {{"same volume", true, 4}, {"other volume", false, 0}};
    for (const Case& c : cases) {
        QTemporaryDir first;
        QTemporaryDir second;
        QFile stale(second.filePath(QStringLiteral(".filePrecopier.AbC123")));
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.close();
        FilePrecopier local;
        local.setPauseInterval(0);
        local.setSpaceProbe([](const QString&) { return FilePrecopier::Space{100LL << 30, 200LL << 30}; });
        // Both folders normally lie on the same disk, so the answer is injected to play the two
        // cases.
        local.setSameVolumeTest([&c](const QString&, const QString&) { return c.sameVolume; });
        local.setActive(true);
        local.setDestination(first.path());
        local.setFiles(sources);
        ASSERT_TRUE(waitFor([&] { return local.precopiedSources().size() == 4 && !local.isCopying(); })) << c.name;
        // Moving, dropping and clearing stale files all happen inside this call; the checks below
        // run without turning the event loop.
        local.setDestination(second.path());
        EXPECT_TRUE(leftoversIn(first.path()).isEmpty()) << c.name;
        EXPECT_FALSE(stale.exists()) << c.name << ": earlier leftovers go first";
        EXPECT_EQ(leftoversIn(second.path()).size(), c.kept) << c.name;
        if (c.sameVolume) {
            EXPECT_EQ(contentOf(local.tempPathOf(sources[3])), contentOf(sources[3]));
        }
        // Dropped copies are made again in the new folder.
        ASSERT_TRUE(waitFor([&] { return leftoversIn(second.path()).size() == 4 && !local.isCopying(); })) << c.name;
        local.setActive(false);
        local.clear();
        EXPECT_TRUE(leftoversIn(second.path()).isEmpty()) << c.name;
    }
}

TEST_F(PrecopierTest, RealFileSystemsAreToldApartByTheirDevice)
{
    // /dev/shm is a memory file system beside the work disk.
    QTemporaryDir shm(QStringLiteral("/dev/shm/precopier-XXXXXX"));
    if (!shm.isValid() || QFileInfo(shm.path()).canonicalFilePath().isEmpty())
        GTEST_SKIP() << "no /dev/shm";
    precopier->setActive(true);
    precopier->setDestination(destination.path());
    // No volume test is injected here, so the precopier's own one decides.
    copyAll(sources);
    precopier->setDestination(shm.path());
    EXPECT_TRUE(leftoversIn(destination.path()).isEmpty());
    // Nothing was renamed across: the copies there are new ones.
    ASSERT_TRUE(waitFor([&] { return leftoversIn(shm.path()).size() == 4 && !precopier->isCopying(); }));
    bool moved = false;
    EXPECT_TRUE(precopier->takeFile(sources[3], shm.filePath(QStringLiteral("a.CR2")), moved));
    EXPECT_TRUE(moved);
}

TEST_F(PrecopierTest, KeepsTheDestinationsReserveFree)
{
    const qint64 fileSize = QFileInfo(sources[0]).size();
    // The reserve is the larger of 1 GiB and 5 % of the total. For 10 GiB, 5 % is 0.5 GiB, so 1
    // GiB counts: 1 GiB plus the 3000 bytes of the file is just enough, and one byte less is not.
    struct Case {
        qint64 available;
        qint64 total;
        bool copies;
    };
    const Case cases[] = {
        {(1LL << 30) + fileSize, 10LL << 30, true},      // 5 % is below 1 GiB
        {(1LL << 30) + fileSize - 1, 10LL << 30, false},
        {(10LL << 30) + fileSize, 200LL << 30, true},    // 5 % of 200 GiB
        {(10LL << 30) + fileSize - 1, 200LL << 30, false},
        {-1, -1, false},                                 // the file system cannot be asked
    };
    for (const Case& c : cases) {
        QTemporaryDir folder;
        FilePrecopier local;
        local.setPauseInterval(0);
        local.setSpaceProbe([&c](const QString&) { return FilePrecopier::Space{c.available, c.total}; });
        QSignalSpy exhausted(&local, &FilePrecopier::spaceExhausted);
        QSignalSpy finished(&local, &FilePrecopier::attemptFinished);
        local.setActive(true);
        local.setDestination(folder.path());
        local.setFiles({sources[0]});
        // Either signal ends the wait, so a refused case does not run into the timeout.
        ASSERT_TRUE(waitFor([&] { return exhausted.size() + finished.size() > 0; })) << c.available;
        EXPECT_EQ(finished.size(), c.copies ? 1 : 0) << c.available;
        EXPECT_EQ(leftoversIn(folder.path()).size(), c.copies ? 1 : 0) << c.available;
    }
}

TEST_F(PrecopierTest, StopsAtTheCeilingAndRemovesLeftoversOfTheLastRun)
{
    // Below the 3000 bytes of the first file. That file still starts, as nothing has been copied
    // by then; the ceiling stops the next one.
    precopier->setCeiling(2000);
    precopier->setActive(true);
    precopier->setDestination(destination.path());
    QSignalSpy finished(precopier.get(), &FilePrecopier::attemptFinished);
    precopier->setFiles(sources);
    ASSERT_TRUE(waitFor([&] { return finished.size() == 1; }));
    // 3000 bytes copied is past the ceiling: nothing further starts.
    QCoreApplication::processEvents();
    EXPECT_FALSE(precopier->isCopying());
    EXPECT_EQ(precopier->precopiedSources(), QStringList{sources[0]});

    // A crash leaves copies behind; the next start clears the last
    // destination of them.
    precopier->setActive(false);
    precopier->clear();
    QFile crashed(destination.filePath(QStringLiteral(".filePrecopier.Zz9Yy8")));
    ASSERT_TRUE(crashed.open(QIODevice::WriteOnly));
    crashed.close();
    // A new precopier learns the folder from the settings that the earlier one stored, not from a
    // call here.
    FilePrecopier next;
    EXPECT_TRUE(waitFor([&] { return leftoversIn(destination.path()).isEmpty(); }));
    // Removes the stored destination, so that a precopier in a later test does not go looking for
    // this folder.
    QSettings().remove(QStringLiteral("FilePrecopier"));
}

} // namespace
