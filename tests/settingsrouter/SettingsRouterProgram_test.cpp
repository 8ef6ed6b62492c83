#include "TemporaryHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

namespace {

class SettingsRouterProgramTest : public ::testing::Test
{
protected:
    int run(const QStringList& arguments, qint64* milliseconds = nullptr)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.insert("XDG_DATA_HOME", home.path() + "/data");
        env.insert("XDG_CONFIG_HOME", home.path() + "/config");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(env);
        QElapsedTimer clock;
        clock.start();
        process.start(LV_ROUTER_PROGRAM, arguments);
        if (!process.waitForFinished(20000))
            return -1;
        if (milliseconds)
            *milliseconds = clock.elapsed();
        errors = process.readAllStandardError();
        return process.exitCode();
    }
    QString file(const QString& name, const QByteArray& bytes)
    {
        QFile out(home.path() + "/" + name);
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
        return out.fileName();
    }

    TemporaryHome home;
    QByteArray errors;
};

TEST_F(SettingsRouterProgramTest, RoutesEverySettingsFileItIsGivenAndQuitsWhenDone)
{
    const QString look = file("Look.R1O", R"([{"header": {"set": "Lumivane X7", "filter": "Lumivane"}}])");
    const QString sharp = file("Sharp.r1o", R"(<s><setting set="Amplon 3" filter="Amplon"/></s>)");
    const QString notes = file("notes.txt", "notes");
    qint64 elapsed = 0;
    EXPECT_EQ(run({"--quiet", look, notes, sharp}, &elapsed), 0) << errors.toStdString();
    EXPECT_TRUE(QFile::exists(home.path() + "/data/Lumivane Software/Lumivane X7/Lumivane/Look.R1O"));
    EXPECT_TRUE(QFile::exists(home.path() + "/data/Brackenfold/Amplon 3/Amplon/Sharp.r1o"));
    EXPECT_TRUE(errors.contains("notes.txt is not a settings file (.r1o): passed over"));
    // Done with its files, it does not wait for the 4 s of a start without one.
    EXPECT_LT(elapsed, 3000);
}

TEST_F(SettingsRouterProgramTest, WithoutAFileItQuitsAfterFourSeconds)
{
    qint64 elapsed = 0;
    EXPECT_EQ(run({}, &elapsed), 0);
    // A coarse timer may fire up to 5 % early.
    EXPECT_GE(elapsed, 3600);
    EXPECT_LT(elapsed, 9000);
}

TEST_F(SettingsRouterProgramTest, AnUnknownArgumentExitsWithTwoAndAMalformedFileWithOne)
{
    EXPECT_EQ(run({"--frobnicate"}), 2);
    EXPECT_TRUE(errors.contains("unknown argument '--frobnicate'"));
    EXPECT_EQ(run({"--quiet", file("bad.r1o", "[]")}), 1);
    EXPECT_TRUE(errors.contains("The file could not be read. It may not be a proper settings file."));
}

} // namespace
