// The importer of runs without a catalog, on files made by ImageMagick and
// exiftool: what becomes an item, with which metadata, and what is passed
// over; and the import that reads on a worker while this thread turns. A
// file whose path lock the test holds stops the worker at that file: its
// metadata read waits for the lock.

#include "ExternalTools.h"
#include "HeldThreadPool.h"
#include "ImageMediaItem.h"
#include "Importer.h"
#include "MediaItemsPool.h"
#include "PathLock.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

class ImporterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!ExternalTools::present(QStringLiteral("convert")) || !ExternalTools::present(QStringLiteral("exiftool")))
            GTEST_SKIP() << "convert and exiftool are needed";
        // The pool "Default" is the process's: every importer sees it.
        Importer emptier;
        if (auto pool = emptier.mediaItemsPool()->pool())
            pool->removeVirtualCopies(nullptr, emptier.items());
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    void put(const QString& name, const QByteArray& bytes = QByteArray())
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir dir;
};

// Imports through a reader pool of its own.
class ImportOnAWorkerTest : public ImporterTest
{
protected:
    void SetUp() override
    {
        ImporterTest::SetUp();
        if (IsSkipped())
            return;
        readers.setMaxThreadCount(1);
        importer = std::make_unique<Importer>(&readers);
        QObject::connect(importer.get(), &Importer::FilesAdded, [this] { ++filesAdded; });
    }

    void TearDown() override
    {
        importer.reset();
        readers.waitForDone();
    }

    // count grey JPEGs of 8 by 8 pixels, name000.jpg on, made by one convert.
    QStringList makeJpegs(const QString& folder, const QString& name, int count)
    {
        if (!QDir(dir.path()).mkpath(folder))
            return {};
        const QString pattern = QDir(dir.filePath(folder)).filePath(name + "%03d.jpg");
        if (!ExternalTools::run("convert", {"-size", "8x8", "xc:gray", "-duplicate", QString::number(count - 1),
                                            "+adjoin", pattern}))
            return {};
        QStringList made;
        for (int i = 0; i < count; ++i)
            made << QDir(dir.filePath(folder)).absoluteFilePath(QString("%1%2.jpg").arg(name).arg(i, 3, 10, QChar('0')));
        return made;
    }

    QStringList pooled()
    {
        QStringList paths;
        for (const MediaItemPtr& item : importer->items())
            paths << item->filePath().toString();
        return paths;
    }

    QThreadPool readers;
    std::unique_ptr<Importer> importer;
    int filesAdded = 0;
};

TEST_F(ImportOnAWorkerTest, TheLoopTurnsWhileTwoHundredFilesImportAndTheFirstArriveBeforeTheWalkEnds)
{
    QStringList paths = makeJpegs("many", "img", 200);
    ASSERT_EQ(paths.size(), 200);
    ASSERT_TRUE(QFileInfo::exists(paths.last()));
    // Not the order of the names or of the folder: the order given.
    std::reverse(paths.begin(), paths.end());

    PathLock gate(paths.at(120));
    ASSERT_TRUE(gate.tryLock(10000));
    QStringList got;
    bool done = false;
    {
        // Nothing is read on this thread: with the reader held, nothing is in.
        HeldThreadPool held(&readers);
        importer->importPaths(paths, nullptr, [&](const ImportReport& report) {
            done = true;
            got = report.paths + report.passedOver + report.unreadableFolders;
        });
        EXPECT_TRUE(importer->isImporting());
        EXPECT_TRUE(importer->items().isEmpty());
        EXPECT_EQ(filesAdded, 0);
    }

    int turns = 0;
    QTimer turn;
    QObject::connect(&turn, &QTimer::timeout, [&] { ++turns; });
    turn.start(0);
    ASSERT_TRUE(waitFor([&] { return importer->items().size() == 120 && turns > 300; }, 20000))
        << importer->items().size() << " items, " << turns << " turns";
    EXPECT_FALSE(done);
    EXPECT_EQ(pooled(), paths.mid(0, 120));
    gate.unlock();

    ASSERT_TRUE(waitFor([&] { return done; }, 60000));
    EXPECT_EQ(pooled(), paths);
    EXPECT_EQ(filesAdded, 200);
    EXPECT_TRUE(got.isEmpty()) << got.join(", ").toStdString();
    EXPECT_FALSE(importer->isImporting());
    for (const MediaItemPtr& item : importer->items())
        EXPECT_EQ(std::static_pointer_cast<ImageMediaItem>(item)->imageSize(), QSize(8, 8));
}

// Items come in slices, each turn of the loop a few: a receiver that takes
// a millisecond an item does not hold the loop while a fast worker has read
// them all. One told at once (FilesAdded) bounds a slice by its time (10
// ms); one told through the event queue, as the pool's watchers are, by the
// count of a slice (32 items; a slice's notices and one more slice's may
// come between two turns).
TEST_F(ImportOnAWorkerTest, SlowReceiversOfTheItemsStillLeaveTheLoopTurning)
{
    const QStringList paths = makeJpegs("slow", "s", 200);
    ASSERT_EQ(paths.size(), 200);
    int inARow = 0;
    int mostInARow = 0;
    const auto slowly = [&] {
        QThread::msleep(1);
        mostInARow = std::max(mostInARow, ++inARow);
    };
    QTimer turn;
    QObject::connect(&turn, &QTimer::timeout, [&] { inARow = 0; });
    turn.start(0);
    const auto import = [&] {
        bool done = false;
        importer->importPaths(paths, nullptr, [&](const ImportReport&) { done = true; });
        return waitFor([&] { return done; }, 60000);
    };

    QMetaObject::Connection told = QObject::connect(importer.get(), &Importer::FilesAdded, slowly);
    ASSERT_TRUE(import());
    EXPECT_EQ(pooled(), paths);
    EXPECT_LE(mostInARow, 11) << "told at once";
    QObject::disconnect(told);

    auto pool = importer->mediaItemsPool()->pool();
    ASSERT_TRUE(pool);
    pool->removeVirtualCopies(nullptr, importer->items());
    QObject queue;
    int queued = 0;
    QObject::connect(pool.get(), &AbstractMediaItemsPoolPrivate::mediaItemAdded, &queue,
                     [&](MediaItemPtr) {
                         ++queued;
                         slowly();
                     },
                     Qt::QueuedConnection);
    mostInARow = 0;
    ASSERT_TRUE(import());
    ASSERT_TRUE(waitFor([&] { return queued == 200; }, 60000));
    EXPECT_EQ(pooled(), paths);
    EXPECT_LE(mostInARow, 64) << "told through the event queue";
}

TEST_F(ImportOnAWorkerTest, ASecondImportStartedDuringTheFirstFollowsItWithItsOwnReport)
{
    const QStringList first = makeJpegs("first", "a", 6);
    const QStringList second = makeJpegs("second/sub", "b", 2);
    ASSERT_EQ(first.size() + second.size(), 8);
    put("second/notes.txt", "notes");
    put("readme.txt", "notes");

    PathLock gate(first.at(2));
    ASSERT_TRUE(gate.tryLock(10000));
    QStringList order;
    ImportReport firstReport, secondReport;
    importer->importPaths(first, nullptr, [&](const ImportReport& report) {
        order << "first";
        firstReport = report;
    });
    ASSERT_TRUE(waitFor([&] { return importer->items().size() == 2; }));
    // A path that names nothing is passed over without a word.
    importer->importPaths({dir.filePath("second"), path("readme.txt"), dir.filePath("missing")}, nullptr,
                          [&](const ImportReport& report) {
                              order << "second";
                              secondReport = report;
                          });
    gate.unlock();

    ASSERT_TRUE(waitFor([&] { return order.size() == 2; }, 60000));
    EXPECT_EQ(order, (QStringList{"first", "second"}));
    const QStringList items = pooled();
    ASSERT_EQ(items.size(), 8);
    EXPECT_EQ(items.mid(0, 6), first);
    // A folder's files come in the order the file system lists them.
    QStringList secondItems = items.mid(6);
    secondItems.sort();
    EXPECT_EQ(secondItems, second);

    EXPECT_FALSE(firstReport.problems);
    EXPECT_TRUE(firstReport.paths.isEmpty() && firstReport.passedOver.isEmpty());
    EXPECT_TRUE(secondReport.problems);
    EXPECT_EQ(secondReport.paths, QStringList{path("readme.txt")});
    EXPECT_EQ(secondReport.passedOver, QStringList{path("second/notes.txt")});
}

// The importer goes while its worker waits at a file: nothing calls back,
// and the walk ends there instead of reading the rest (a second held file
// would keep it busy for half a minute).
TEST_F(ImportOnAWorkerTest, AnImporterDestroyedMidImportCallsNothingBackAndItsWalkStops)
{
    const QStringList paths = makeJpegs("ten", "c", 10);
    ASSERT_EQ(paths.size(), 10);
    PathLock gate(paths.at(3));
    PathLock later(paths.at(7));
    ASSERT_TRUE(gate.tryLock(10000) && later.tryLock(10000));
    bool called = false;
    importer->importPaths(paths, nullptr, [&](const ImportReport&) { called = true; });
    importer->importPaths({paths.first()}, nullptr, [&](const ImportReport&) { called = true; });
    ASSERT_TRUE(waitFor([&] { return importer->items().size() == 3; }));

    importer.reset();
    gate.unlock();
    EXPECT_TRUE(readers.waitForDone(25000)) << "the walk went on after its importer";
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(called);
}

TEST_F(ImportOnAWorkerTest, AGoneContextGetsNoReportWhileTheItemsStillArrive)
{
    const QStringList paths = makeJpegs("four", "d", 4);
    ASSERT_EQ(paths.size(), 4);
    PathLock gate(paths.at(1));
    ASSERT_TRUE(gate.tryLock(10000));
    auto* window = new QObject;
    bool called = false;
    importer->importPaths(paths, window, [&](const ImportReport&) { called = true; });
    bool laterCalled = false;
    importer->importPaths({paths.first()}, nullptr, [&](const ImportReport&) { laterCalled = true; });
    ASSERT_TRUE(waitFor([&] { return importer->items().size() == 1; }));
    delete window;
    gate.unlock();

    ASSERT_TRUE(waitFor([&] { return laterCalled; }, 60000));
    EXPECT_FALSE(called);
    EXPECT_EQ(pooled(), paths + QStringList{paths.first()});
}

// What cannot be read becomes an invalid item in its place; the files
// after it are read as ever.
TEST_F(ImportOnAWorkerTest, DamagedFilesAreMarkedInvalidAndTheWalkGoesOn)
{
    const QStringList good = makeJpegs("good", "e", 1);
    ASSERT_EQ(good.size(), 1);
    QFile whole(good.first());
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    put("cut.jpg", whole.read(20));
    put("noise.jpg", QByteArray(4096, '\x5a'));
    put("empty.tif");
    put("header.png", QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(64, '\0'));
    const QStringList paths{path("cut.jpg"), path("noise.jpg"), path("empty.tif"), path("header.png"), good.first()};

    bool done = false;
    importer->importPaths(paths, nullptr, [&](const ImportReport&) { done = true; });
    ASSERT_TRUE(waitFor([&] { return done; }, 60000));
    ASSERT_EQ(pooled(), paths);
    const MediaList items = importer->items();
    for (int i = 0; i < 4; ++i) {
        const auto item = std::static_pointer_cast<ImageMediaItem>(items.at(i));
        EXPECT_NE(item->mediaFileValidity(), MediaFile::kValid) << paths.at(i).toStdString();
        EXPECT_FALSE(item->imageSize().isValid()) << paths.at(i).toStdString();
    }
    const auto last = std::static_pointer_cast<ImageMediaItem>(items.last());
    EXPECT_EQ(last->mediaFileValidity(), MediaFile::kValid);
    EXPECT_EQ(last->imageSize(), QSize(8, 8));
}

// The pool takes copy changes only from a handler of the program's, which
// hears them back as its own.
TEST(Importer, ItIsTheSenderOfTheItemsItPutsIntoThePool)
{
    Importer importer;
    EXPECT_EQ(AbstractMediaItemHandler::senderHandler(&importer), &importer);
}

TEST_F(ImporterTest, AnItemKnowsItsFileOrientationAndMetadata)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath("sub"));
    ASSERT_TRUE(ExternalTools::run("convert", {"-size", "60x40", "gradient:red-blue", path("portrait.JPG")}));
    ASSERT_TRUE(ExternalTools::exiftoolWrite(path("portrait.JPG"), {"-Orientation#=6", "-Make=Canon", "-Rating=4"}));

    const auto item = Importer::itemForFile(QFileInfo(path("portrait.JPG")));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->filePath(), QFileInfo(path("portrait.JPG")).absoluteFilePath());
    EXPECT_EQ(item->mediaFile().path().toString(), item->filePath());
    EXPECT_EQ(item->orientation(), 6);
    // As it is shown: turned a quarter.
    EXPECT_EQ(item->imageSize(), QSize(40, 60));
    EXPECT_EQ(item->metadata().cameraMake, QStringLiteral("Canon"));
    EXPECT_EQ(item->starRating(), 4);
    EXPECT_EQ(item->mediaFileValidity(), 0);
    // Read whole: a model lets it be selected (an unfilled item cannot be).
    EXPECT_TRUE(item->isFilled());
}

TEST_F(ImporterTest, AFolderWalkPassesOverWhatIsNoImageButNotSidecarsOrHiddenFiles)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath("sub"));
    ASSERT_TRUE(ExternalTools::run("convert", {"-size", "8x8", "xc:gray", path("a.jpg")}));
    ASSERT_TRUE(ExternalTools::run("convert", {"-size", "8x8", "xc:gray", path("sub/c.tif")}));
    ASSERT_TRUE(ExternalTools::run("convert", {"-size", "8x8", "xc:gray", path("d.webp")}));
    put("b.txt", "notes");
    put("a.xmp", "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>");
    put(".hidden.png");

    Importer importer;
    ImportReport report;
    importer.addPath(dir.path(), &report);
    EXPECT_FALSE(report.problems);
    QStringList passed = report.passedOver;
    passed.sort();
    EXPECT_EQ(passed, (QStringList{path("b.txt"), path("d.webp")}));
    QStringList items;
    for (const MediaItemPtr& item : importer.items())
        items.append(item->filePath().toString());
    items.sort();
    EXPECT_EQ(items, (QStringList{path("a.jpg"), path("sub/c.tif")}));
}

} // namespace
