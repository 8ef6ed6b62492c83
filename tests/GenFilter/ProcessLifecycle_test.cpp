/*
 * Checks what the program does to its surroundings when a run begins and ends: converting old
 * presets, trimming the console log, capping threads, registering variant types, closing a catalog
 * and counting unclean runs. Each test calls one function and then looks at its visible effect,
 * such as the bytes of a file, the state of a pool or the names in a folder. Files go to temporary
 * directories, so tests do not see each other's. Crash counting needs a new process per run, so
 * its fixture starts a helper program and reads one line of numbers from its output.
 */
#include "ProcessLifecycle.h"

#include "ChildProgram.h"
#include "DBManager.h"
#include "FileNameString.h"
#include "FilePathString.h"
#include "FolderString.h"
#include "VirtualPath.h"
#include "FourCharCode.h"
#include "GeneralFilter.h"
#include "MediaParams.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>

#include <functional>
#include <utility>

namespace {

// Numbers the sessions from 1, so a test can tell which ones survived a trim. Each separator
// stands behind "[1] " on its line, as text a trim may have to cut through. A count of 0 gives an
// empty text.
QByteArray sessions(int count)
{
    QByteArray text;
    for (int i = 1; i <= count; ++i)
        text += "[1] " + consoleLogSessionSeparator().toLatin1() + "\nsession " + QByteArray::number(i) + "\n";
    return text;
}

// A file that cannot be opened reads as empty, the same as an empty one; callers therefore compare
// with content that is not empty.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE leaves the function with a plain return; a failure is recorded
// here but does not stop the calling test. The file is flushed and closed when it goes out of
// scope, so the content is on disk once this returns.
void write(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// Preset files as earlier versions and the family's other products wrote
// them, read with the program's edit services and its whole-edit filter.
TEST(InstallEditServices, EditsOfEarlierVersionsAndOtherProductsAreConvertedAsTheyAreRead)
{
    // Services and filter have to be in place before the first load, as the conversion happens
    // while the preset is read.
    installEditServices();
    GeneralFilter service(0);
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QByteArray text;
        std::function<void(const MediaParams&)> check;
    };
    const Case cases[] = {
        // In 2017 the orange saturation was made from the red and yellow ones.
        { "a preset of 2017",
          R"([{"header":{"bfxml_version":"20170101","filter":"Lumivane","set":"Lumivane X7"}},)"
          R"({"baseLayer":{}},{"layer0":[[],{"CSbr":20,"CSby":60}]}])",
          [](const MediaParams& read) {
              // 20 and 60 give 30, not their plain mean of 40, so this fixes the weighting as well
              // as the presence of the value.
              EXPECT_EQ(read.version(), 20210901u);
              EXPECT_EQ(read.value(fourCharCode("CSbo"), 0), QVariant(30));
          } },
        // Another product's: its test parameters go, its textures are written
        // in this version's form and the edit becomes this product's.
        { "another product's preset",
          R"([{"header":{"bfxml_version":"20210901","filter":"Lumivane","set":"Lumivane Other"}},)"
          R"({"baseLayer":{}},{"layer0":[[],{"TEen":false,"CFex":0.5,)"
          R"("TLLy":"leak.png*^*1*^*0*^*0.75*^*1*^*0*^*0*^*0*^*0"}]}])",
          [](const MediaParams& read) {
              EXPECT_EQ(read.setName(), QStringLiteral("Lumivane X7"));
              EXPECT_FALSE(read.layer(0).values.contains(fourCharCode("TEen")));
              EXPECT_EQ(read.value(fourCharCode("CFex"), 0), QVariant(0.5));
              const QStringList texture = read.value(fourCharCode("TLLy"), 0).toString().split(QStringLiteral("*^*"));
              // The shorter text grows to 19 fields while the name at 0 and the number at 3 keep
              // their places. The assertion guards the at() calls below; failing, it leaves this
              // lambda and not the whole test.
              ASSERT_EQ(texture.size(), 19);
              EXPECT_EQ(texture.at(0), QStringLiteral("leak.png"));
              EXPECT_EQ(texture.at(3).toDouble(), 0.75);
          } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("preset.r1o"));
        // Every case reuses the same path; write() truncates, so nothing of a longer preset stays
        // behind.
        write(path, c.text);
        MediaParams read;
        ASSERT_TRUE(MediaParams::loadFromFile(path, read, false));
        c.check(read);
    }
}

TEST(TrimConsoleLog, KeepsTheLastFourSessions)
{
    QTemporaryDir dir;
    const QString log = dir.filePath("lumivane.log");
    write(log, "prologue\n" + sessions(6));
    // Of six sessions the last four stay, 3 to 6; the prologue goes with sessions 1 and 2.
    trimConsoleLog(log, 0);
    const QByteArray kept = readAll(log);
    // The kept text begins at the separator itself: the "[1] " before it on the same line is cut
    // off too.
    EXPECT_TRUE(kept.startsWith(consoleLogSessionSeparator().toLatin1() + "\nsession 3\n")) << kept.constData();
    EXPECT_FALSE(kept.contains("session 2"));
    EXPECT_TRUE(kept.endsWith("session 6\n"));
}

TEST(TrimConsoleLog, FourSessionsOrFewerStayUnchanged)
{
    QTemporaryDir dir;
    const QString log = dir.filePath("lumivane.log");
    // Four is the limit that still stays whole. With 0 the log has no separator at all, and the
    // "head" line has to survive in each case.
    for (int count : {0, 1, 4}) {
        const QByteArray content = "head\n" + sessions(count);
        write(log, content);
        trimConsoleLog(log, 5);
        EXPECT_EQ(readAll(log), content) << count;
    }
}

TEST(TrimConsoleLog, AMissingLogIsCreatedOnlyFromDebugLevelTwo)
{
    QTemporaryDir dir;
    const QString log = dir.filePath("lumivane.log");
    // Both levels use the same path, so the level that creates nothing has to be tried first.
    trimConsoleLog(log, 1);
    EXPECT_FALSE(QFileInfo::exists(log));
    trimConsoleLog(log, 2);
    EXPECT_TRUE(QFileInfo::exists(log));
    EXPECT_EQ(QFileInfo(log).size(), 0);
}

TEST(ConsoleLogBanner, HasItsFourLines)
{
    const QStringList banner = consoleLogBanner(buildNumber());
    // Asserted, since at(3) below needs the fourth line to exist.
    ASSERT_EQ(banner.size(), 4);
    EXPECT_EQ(banner.at(0), QStringLiteral("8< 8< 8< 8< 8<") + QString(10, '\n'));
    EXPECT_EQ(banner.at(1), QString(109, '='));
    EXPECT_EQ(banner.at(3), QStringLiteral("Build 7.2.0.25"));
}

TEST(CapThreadPool, LimitsToSixteen)
{
    // The cap lowers and never raises: 4 stays 4, 16 is the limit itself, and 17 is the first
    // count that changes. A local pool keeps the global one as it was.
    for (const auto& [before, after] : {std::pair<int, int>{4, 4}, {16, 16}, {17, 16}, {24, 16}}) {
        QThreadPool pool;
        pool.setMaxThreadCount(before);
        capThreadPool(pool);
        EXPECT_EQ(pool.maxThreadCount(), after) << before;
    }
}

TEST(StopsMediaCacheAtExit, OnlyWithAHostAdapterOfADecidedLaunchMode)
{
    struct Case
    {
        bool hasHostAdapter;
        int launchMode;
        bool stops;
    };
    // Both conditions are needed: mode 0 counts as undecided even with an adapter, and modes 1 to
    // 3 count for nothing without one.
    for (const Case& c : {Case{false, 0, false}, Case{false, 1, false}, Case{true, 0, false}, Case{true, 1, true},
                          Case{true, 2, true}, Case{true, 3, true}}) {
        EXPECT_EQ(stopsMediaCacheAtExit(c.hasHostAdapter, c.launchMode), c.stops)
            << c.hasHostAdapter << " " << c.launchMode;
    }
}

TEST(RegisterMetaTypes, PathsInVariantsReadAsTheirText)
{
    // Has to come before the first comparison or toString(): Qt 5 knows neither the text nor the
    // order of a custom type in a variant until converters and comparators are registered.
    registerMetaTypes();
    EXPECT_EQ(QVariant::fromValue(VirtualPath(QStringLiteral("kywd:||People|family|"))).toString(),
              QStringLiteral("kywd:||People|family|"));
    EXPECT_EQ(QVariant::fromValue(FolderString(QStringLiteral("/photos/2026/"))).toString(),
              QStringLiteral("/photos/2026/"));
    // The two variants hold separate objects, so equality has to come from their content.
    EXPECT_EQ(QVariant::fromValue(FolderString(QStringLiteral("/a/"))),
              QVariant::fromValue(FolderString(QStringLiteral("/a/"))));
    EXPECT_NE(QVariant::fromValue(FolderString(QStringLiteral("/a/B/"))),
              QVariant::fromValue(FolderString(QStringLiteral("/a/b/"))));
    // Sorting variants of paths keeps each folder's files together. Qt 5.15
    // marks the variants' ordering deprecated; the registered comparator is
    // what it runs.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    const auto path = [](const char* text) { return QVariant::fromValue(FilePathString(QString::fromLatin1(text))); };
    // The folder decides before the file name: z.jpg in /a precedes a.jpg in /b. The reversed
    // checks below rule out a comparison that answers true both ways.
    EXPECT_LT(path("/a/z.jpg"), path("/b/a.jpg"));
    // Folders in their natural order, not as texts.
    EXPECT_LT(path("/photos/2/x.jpg"), path("/photos/10/a.jpg"));
    EXPECT_FALSE(path("/photos/10/a.jpg") < path("/photos/2/x.jpg"));
    EXPECT_LT(path("/a/a.jpg"), path("/a/b.jpg"));
    EXPECT_FALSE(path("/b/a.jpg") < path("/a/z.jpg"));
    EXPECT_EQ(path("/a/a.jpg"), path("/a/a.jpg"));
    QT_WARNING_POP
}

// A file name in a variant reads as its text, is the same name only with the
// same letters (Linux file names differ by case) and sorts naturally.
TEST(RegisterMetaTypes, FileNamesInVariantsReadCompareAndSortAsNames)
{
    registerMetaTypes();
    const auto name = [](const char* text) { return QVariant::fromValue(FileNameString(QString::fromLatin1(text))); };
    EXPECT_EQ(name("IMG_1.CR2").toString(), QStringLiteral("IMG_1.CR2"));
    EXPECT_EQ(name("IMG_1.CR2").value<QString>(), QStringLiteral("IMG_1.CR2"));
    FileNameString cached(QStringLiteral("IMG_1.CR2"));
    // The cache slot is no part of the name: a name with slot 7 still equals one without it.
    cached.setCacheSlot(7);
    EXPECT_EQ(QVariant::fromValue(cached), name("IMG_1.CR2"));
    EXPECT_NE(name("IMG_1.CR2"), name("img_1.cr2"));
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    EXPECT_LT(name("IMG_2.CR2"), name("IMG_10.CR2"));
    EXPECT_FALSE(name("IMG_10.CR2") < name("IMG_2.CR2"));
    // By character code "B" (66) would precede "a" (97), so the order ignores case here although
    // equality does not.
    EXPECT_LT(name("a.jpg"), name("B.jpg"));
    QT_WARNING_POP
}

TEST(ShutDownCatalogLeftOpen, ClosesACatalogTheQuitPathMissed)
{
    // Nothing is open yet, so there is nothing to close. The same answer at the end shows that a
    // second call does no harm after the first has closed the catalog.
    EXPECT_FALSE(shutDownCatalogLeftOpen());
    ASSERT_TRUE(DBManager::initialize(DBManager::NoMediaItemsPool | DBManager::WaitForThreads));
    ASSERT_TRUE(DBManager::isOpen());
    EXPECT_TRUE(shutDownCatalogLeftOpen());
    EXPECT_FALSE(DBManager::isOpen());
    // A catalog closed this way must not look like one that failed to open.
    EXPECT_FALSE(DBManager::openFailed());
    EXPECT_FALSE(shutDownCatalogLeftOpen());
}

// Each run is a process of its own, as the debug level is process-wide.
class CrashSentinels : public ::testing::Test
{
protected:
    QString folder() const { return crashSentinelFolder(dataFolder()); }
    QString dataFolder() const { return root.filePath("data"); }

    // "<highest earlier number> <debug level>" of one run's step.
    QString run(const char* step)
    {
        QProcess process;
        // The child's home lies in the fixture's temporary directory, which is why its console log
        // turns up under root.
        process.setProcessEnvironment(ChildProgram::environmentIn(root.path()));
        process.start(ChildProgram::helper("CrashSentinelRun"), {dataFolder(), QString::fromLatin1(step)});
        // These are EXPECTs because the function returns a value. After a timeout the text is
        // empty or incomplete, and the caller's comparison fails as well.
        EXPECT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), 0);
        return QString::fromLatin1(process.readAllStandardOutput()).trimmed();
    }

    QStringList sentinels() const
    {
        // Sorted as text, which matches the numbers while they have one digit. A missing folder
        // gives an empty list.
        return QDir(folder()).entryList(QDir::Files, QDir::Name);
    }

    void touch(const QString& name)
    {
        // A test may plant files before any run has created the folder; mkpath also succeeds when
        // it already exists.
        QDir().mkpath(folder());
        write(QDir(folder()).filePath(name), QByteArray());
    }

    // Made anew for each test and removed with it, so every test starts without sentinels.
    QTemporaryDir root;
};

TEST_F(CrashSentinels, UncleanRunsRaiseTheDebugLevel)
{
    // Each start reports the highest number it found and leaves the next one: nothing found leaves
    // sentinel1, 1 leaves sentinel2, 2 leaves sentinel3. The level follows the number found.
    EXPECT_EQ(run("start"), QStringLiteral("0 0"));
    EXPECT_EQ(sentinels(), QStringList{"sentinel1"});
    // The first run never ended: the second finds it.
    EXPECT_EQ(run("start"), QStringLiteral("1 1"));
    EXPECT_EQ(run("start"), QStringLiteral("2 2"));
    EXPECT_EQ(sentinels(), (QStringList{"sentinel1", "sentinel2", "sentinel3"}));
    // Level 2 opened the console log in the run's home.
    EXPECT_TRUE(QFileInfo::exists(root.filePath("lumivane.log")));

    // A clean end clears the sentinels of the earlier unclean runs too, so the next start counts
    // from 0 again.
    run("end");
    EXPECT_TRUE(sentinels().isEmpty());
    EXPECT_EQ(run("start"), QStringLiteral("0 0"));
}

TEST_F(CrashSentinels, TheHighestNumberCountsAndOtherNamesCountAsZero)
{
    touch("sentinel2");
    touch("sentinel5");
    touch("sentinelX");
    // The level is the highest number, 5, and not the count of the three files. "sentinelX" counts
    // as 0, and the new file continues at 6.
    EXPECT_EQ(run("start"), QStringLiteral("5 5"));
    EXPECT_TRUE(sentinels().contains("sentinel6"));
}

} // namespace
