// A program that links OpenMP, started as a user starts it: the runtime takes
// the sleeping wait policy unless the user set one (or a spin count), and the
// program's main, and so what it starts, sees the user's environment as it
// was, from a shell or not.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

QString reportProgram()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("PlatformOpenMp_ReportOpenMpEnvironment"));
}

struct ReportRun
{
    int exitCode = -1;
    QString taken;
    QStringList seen;
};

// Runs the program (or the loader, with the program as its first argument)
// with the environment, and returns what libgomp took and what main saw.
ReportRun runReport(const QString& program, const QStringList& arguments, const QProcessEnvironment& env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    ReportRun run;
    if (!process.waitForFinished(60000))
        return run;
    run.exitCode = process.exitCode();
    run.taken = QString::fromLocal8Bit(process.readAllStandardError());
    run.seen = QString::fromLocal8Bit(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    run.seen.sort();
    return run;
}

QString sorted(QStringList entries)
{
    entries.sort();
    return entries.join('\n');
}

class OpenMpWaitPolicy : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "PlatformOpenMp_tests";
        static char* argv[] = { name, nullptr };
        static QCoreApplication application(argc, argv);
    }
};

TEST_F(OpenMpWaitPolicy, TheRuntimeSleepsUnlessTheUserChoseAndMainSeesTheUsersEnvironment)
{
    const struct
    {
        QStringList entries;
        bool fromShell;
        const char* taken;
    } cases[] = {
        { {}, true, "GOMP_SPINCOUNT = '0'" },
        { {}, false, "GOMP_SPINCOUNT = '0'" },
        { { "OMP_WAIT_POLICY=active" }, true, "OMP_WAIT_POLICY = 'ACTIVE'" },
        { { "GOMP_SPINCOUNT=2500" }, false, "GOMP_SPINCOUNT = '2500'" },
        // A marker of the start again handed down from elsewhere leaves the
        // user's own policy alone.
        { { "OMP_WAIT_POLICY=active", "LV_OPENMP_POLICY_ADDED=1" }, false, "OMP_WAIT_POLICY = 'ACTIVE'" },
        { { "OMP_WAIT_POLICY=passive", "LV_OPENMP_POLICY_ADDED=1" }, true, "GOMP_SPINCOUNT = '0'" },
        { { "LV_OPENMP_POLICY_ADDED=1" }, false, "GOMP_SPINCOUNT = '0'" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entries.join(' ').toStdString() + (c.fromShell ? ", from a shell" : ""));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* own : { "OMP_WAIT_POLICY", "GOMP_SPINCOUNT", "LV_OPENMP_POLICY_ADDED", "_", "SHLVL", "OLDPWD" })
            env.remove(QLatin1String(own));
        env.insert(QStringLiteral("OMP_DISPLAY_ENV"), QStringLiteral("verbose"));
        // What bash exports to the programs it starts.
        if (c.fromShell) {
            env.insert(QStringLiteral("SHLVL"), QStringLiteral("2"));
            env.insert(QStringLiteral("_"), reportProgram());
        }
        for (const QString& entry : c.entries)
            env.insert(entry.section('=', 0, 0), entry.section('=', 1));
        const ReportRun run = runReport(reportProgram(), {}, env);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_TRUE(run.taken.contains(QLatin1String(c.taken))) << run.taken.toStdString();
        EXPECT_EQ(run.seen.join('\n').toStdString(), sorted(env.toStringList()).toStdString());
    }
}

// Started by the dynamic loader, with no shell's entry to stand in for the
// policy, the program runs with libgomp's default (300,000 spins).
TEST_F(OpenMpWaitPolicy, AProgramStartedByTheLoaderRunsWithTheDefault)
{
    const QString loader = QStringLiteral("/lib64/ld-linux-x86-64.so.2");
    if (!QFileInfo::exists(loader))
        GTEST_SKIP() << "no x86-64 loader";
    QProcessEnvironment env;
    env.insert(QStringLiteral("OMP_DISPLAY_ENV"), QStringLiteral("verbose"));
    const ReportRun run = runReport(loader, { reportProgram() }, env);
    EXPECT_EQ(run.exitCode, 0) << run.taken.toStdString();
    EXPECT_TRUE(run.taken.contains(QLatin1String("GOMP_SPINCOUNT = '300000'"))) << run.taken.toStdString();
    EXPECT_EQ(run.seen.join('\n').toStdString(), sorted(env.toStringList()).toStdString());
}

} // namespace
