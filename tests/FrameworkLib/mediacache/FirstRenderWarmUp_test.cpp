#include "FirstRenderWarmUp.h"
#include "ExternalTools.h"
#include "MediaCacheFixture.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>

namespace {

class FirstRenderWarmUpTest : public MediaCacheFixture
{
};

// A started cache has the process's first render done on a pooled thread:
// the picture is decoded, rendered with a new photograph's edit and
// converted for the screen by the real stages.
TEST_F(FirstRenderWarmUpTest, AStartedCacheRendersOnePictureInTheBackground)
{
    makeCache(2, 2);
    EXPECT_TRUE(FirstRenderWarmUp::waitForEnd(30000));
    // Later caches of the process find it done and the jobs still run.
    cache.reset();
    makeCache(2, 2);
    EXPECT_TRUE(FirstRenderWarmUp::waitForEnd(0));
    ASSERT_TRUE(submit(makeItem(QStringLiteral("after.jpg")), request(MediaCacheRequest::BatchThumbnail), 1));
    EXPECT_TRUE(waitFor([&] { return client.results.size() == 1; }));
}

QString helperProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/FrameworkMediaCache_FirstThumbnailsCpu");
}

// The helper run in a fresh process; its standard output, empty when it
// failed (the failure is recorded).
QByteArray runHelper(const QStringList& arguments)
{
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Idle render helpers sleep rather than spin: their spinning would count
    // as processor time of the thumbnail they wait after.
    environment.insert(QStringLiteral("OMP_WAIT_POLICY"), QStringLiteral("passive"));
    run.setProcessEnvironment(environment);
    run.start(helperProgram(), arguments);
    if (!run.waitForFinished(120000)) {
        run.kill();
        run.waitForFinished();
        ADD_FAILURE() << "the helper did not end";
        return {};
    }
    const QByteArray output = run.readAllStandardOutput().trimmed();
    if (run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0) {
        ADD_FAILURE() << "the helper ended with " << run.exitCode() << ": " << run.readAllStandardError().toStdString();
        return {};
    }
    return output;
}

// In a fresh process, once the warm-up has ended, the first grid thumbnail
// of a real JPEG costs the process about what the next one does: what only
// the first render of a process does (loading the OpenCL runtime, building
// tables and transforms) was done by the warm-up. Processor time, not wall
// time, so the machine's load does not enter; without the warm-up the first
// costs some 70 ms or more above the next.
TEST(FirstRenderWarmUpProcess, TheFirstThumbnailAfterTheWarmUpCostsAboutWhatTheNextDoes)
{
    ASSERT_TRUE(QFileInfo(helperProgram()).isExecutable()) << helperProgram().toStdString();
    if (!ExternalTools::present(QStringLiteral("convert")))
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QStringList files;
    for (const int seed : {1, 2}) {
        files << folder.filePath(QStringLiteral("IMG_%1.JPG").arg(seed));
        ASSERT_TRUE(ExternalTools::run(QStringLiteral("convert"),
                                       {"-seed", QString::number(seed), "-size", "1200x800",
                                        "plasma:#405a80-#c8a060", "-quality", "88", files.last()}));
    }
    // The least over three runs: another process taking a core for a moment
    // cannot fail it, a first thumbnail that pays for the setup fails all.
    double least = 1e9;
    for (int attempt = 0; attempt < 3 && least >= 30; ++attempt) {
        const QList<QByteArray> costs = runHelper(QStringList{QStringLiteral("thumbnails")} + files).split(' ');
        ASSERT_EQ(costs.size(), 2);
        least = std::min(least, costs.at(0).toDouble() - costs.at(1).toDouble());
    }
    EXPECT_LT(least, 30) << "the first thumbnail paid for a setup the warm-up left";
}

// A program that quits while the warm-up runs ends normally: the warm-up
// stops at its next step and nothing it touches is torn down under it.
TEST(FirstRenderWarmUpProcess, QuittingDuringTheWarmUpEndsCleanly)
{
    ASSERT_TRUE(QFileInfo(helperProgram()).isExecutable()) << helperProgram().toStdString();
    int duringTheWarmUp = 0;
    for (int run = 0; run < 3; ++run) {
        const QByteArray said = runHelper({QStringLiteral("quit")});
        EXPECT_TRUE(said == "under way" || said == "ended") << said.toStdString();
        duringTheWarmUp += said == "under way" ? 1 : 0;
    }
    EXPECT_GT(duringTheWarmUp, 0) << "no quit came while the warm-up ran";
}

}  // namespace
