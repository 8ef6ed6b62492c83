// A program that links OpenMP, started as a user starts it: the runtime takes
// the sleeping wait policy unless the user set one (or a spin count), and the
// program's main, and so what it starts, sees the user's environment as it
// was, from a shell or not.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

QString reportProgram()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("PlatformOpenMp_ReportOpenMpEnvironment"));
}

TEST(OpenMpWaitPolicy, TheRuntimeSleepsUnlessTheUserChoseAndMainSeesTheUsersEnvironment)
{
    int argc = 1;
    char name[] = "PlatformOpenMp_tests";
    char* argv[] = { name, nullptr };
    QCoreApplication application(argc, argv);
    const struct
    {
        const char* variable;
        const char* value;
        bool fromShell;
        const char* taken;
    } cases[] = {
        { nullptr, nullptr, true, "GOMP_SPINCOUNT = '0'" },
        { nullptr, nullptr, false, "GOMP_SPINCOUNT = '0'" },
        { "OMP_WAIT_POLICY", "active", true, "OMP_WAIT_POLICY = 'ACTIVE'" },
        { "GOMP_SPINCOUNT", "2500", false, "GOMP_SPINCOUNT = '2500'" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.taken) + (c.fromShell ? ", from a shell" : ""));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* own : { "OMP_WAIT_POLICY", "GOMP_SPINCOUNT", "_", "SHLVL", "OLDPWD" })
            env.remove(QLatin1String(own));
        env.insert(QStringLiteral("OMP_DISPLAY_ENV"), QStringLiteral("verbose"));
        // What bash exports to the programs it starts.
        if (c.fromShell) {
            env.insert(QStringLiteral("SHLVL"), QStringLiteral("2"));
            env.insert(QStringLiteral("_"), reportProgram());
        }
        if (c.variable)
            env.insert(QLatin1String(c.variable), QLatin1String(c.value));
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(reportProgram(), QStringList());
        ASSERT_TRUE(process.waitForFinished(60000)) << reportProgram().toStdString();
        EXPECT_EQ(process.exitCode(), 0);
        const QString taken = QString::fromLocal8Bit(process.readAllStandardError());
        EXPECT_TRUE(taken.contains(QLatin1String(c.taken))) << taken.toStdString();
        QStringList seen = QString::fromLocal8Bit(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        QStringList given = env.toStringList();
        seen.sort();
        given.sort();
        EXPECT_EQ(seen.join('\n').toStdString(), given.join('\n').toStdString());
    }
}

} // namespace
