#include "SettingsRouterApplication.h"
#include "TemporaryHome.h"
#include "UserInstall.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileOpenEvent>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include <sys/stat.h>

namespace {

class SettingsRouterProgramTest : public ::testing::Test
{
protected:
    // withDisplay false: no display server and no Qt platform, as on a
    // console.
    int run(const QStringList& arguments, qint64* milliseconds = nullptr, bool withDisplay = true)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.insert("XDG_DATA_HOME", home.path() + "/data");
        env.insert("XDG_CONFIG_HOME", home.path() + "/config");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        if (!withDisplay)
            for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
                env.remove(name);
        process.setProcessEnvironment(env);
        QElapsedTimer clock;
        clock.start();
        process.start(LV_ROUTER_PROGRAM, arguments);
        if (!process.waitForFinished(20000))
            return -1;
        if (milliseconds)
            *milliseconds = clock.elapsed();
        errors = process.readAllStandardError();
        output = process.readAllStandardOutput();
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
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
    QByteArray output;
};

// Only the first settings file among the arguments is routed; the rest,
// an option it does not know among them, is passed over and the run goes on.
TEST_F(SettingsRouterProgramTest, RoutesTheFirstSettingsFilePassingOverTheOtherArgumentsAndQuitsWhenDone)
{
    const QString look = file("Look.R1O", R"([{"header": {"set": "Lumivane X7", "filter": "Lumivane"}}])");
    const QString sharp = file("Sharp.r1o", R"(<s><setting set="Amplon 3" filter="Amplon"/></s>)");
    const QString notes = file("notes.txt", "notes");
    struct Case {
        QStringList arguments;
        bool lookRouted;
        bool sharpRouted;
    };
    const QList<Case> cases = {
        {{"--quiet", look, notes, sharp}, true, false},
        {{"--quiet", notes, sharp, look}, false, true},
        {{"-psn_0_1234", "--quiet", "--frobnicate", look}, true, false},
    };
    for (const Case& c : cases) {
        QDir(home.path() + "/data").removeRecursively();
        qint64 elapsed = 0;
        EXPECT_EQ(run(c.arguments, &elapsed), 0) << errors.toStdString();
        EXPECT_EQ(QFile::exists(home.path() + "/data/Lumivane Software/Lumivane X7/Lumivane/Look.R1O"), c.lookRouted)
            << c.arguments.join(' ').toStdString();
        EXPECT_EQ(QFile::exists(home.path() + "/data/Brackenfold/Amplon 3/Amplon/Sharp.r1o"), c.sharpRouted)
            << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(errors.contains((notes + ": passed over").toUtf8())
                    || c.arguments.indexOf(notes) < 0) << errors.toStdString();
        // Done with its file, it does not wait for the 4 s of a start without one.
        EXPECT_LT(elapsed, 3000);
    }
    EXPECT_TRUE(errors.contains("--frobnicate: passed over")) << errors.toStdString();
}

TEST_F(SettingsRouterProgramTest, WithoutAFileItQuitsAfterFourSeconds)
{
    qint64 elapsed = 0;
    EXPECT_EQ(run({}, &elapsed), 0);
    // A coarse timer may fire up to 5 % early.
    EXPECT_GE(elapsed, 3600);
    EXPECT_LT(elapsed, 9000);
}

TEST_F(SettingsRouterProgramTest, AMalformedFileExitsWithOneAndSaysWhichFileItWas)
{
    const QString bad = file("bad.r1o", "[]");
    EXPECT_EQ(run({"--quiet", bad}), 1);
    EXPECT_TRUE(errors.contains("The file could not be read. It may not be a proper settings file.\n"))
        << errors.toStdString();
    EXPECT_TRUE(errors.contains(("Not imported: " + bad).toUtf8())) << errors.toStdString();
}

// Without a display server or a Qt platform (a console, an ssh session): a
// quiet run routes as ever and --help answers, while a run that would ask
// and tell in boxes says it needs a display and ends with 2, routing
// nothing. Nothing aborts.
TEST_F(SettingsRouterProgramTest, WithoutADisplayQuietRunsRouteAndBoxesAreRefused)
{
    const QString sharp = file("Sharp.r1o", R"(<s><setting set="Amplon 3" filter="Amplon"/></s>)");
    const QString routed = home.path() + "/data/Brackenfold/Amplon 3/Amplon/Sharp.r1o";
    EXPECT_EQ(run({sharp}, nullptr, false), 2) << errors.toStdString();
    EXPECT_TRUE(errors.contains("no display")) << errors.toStdString();
    EXPECT_FALSE(QFile::exists(routed));
    EXPECT_EQ(run({"--quiet", sharp}, nullptr, false), 0) << errors.toStdString();
    EXPECT_TRUE(QFile::exists(routed));
    EXPECT_EQ(run({"--help"}, nullptr, false), 0) << errors.toStdString();
    EXPECT_TRUE(output.contains("usage: lumivane-settings-router [--quiet [--replace]] FILE.r1o")) << output.toStdString();
}

// A target folder that refuses files (made read-only by its owner, the
// user the router runs as): the copy there fails and says so, the user's
// file of that name stays as it was, nothing is left behind, and the other
// target still gets its copy.
TEST(SettingsRouterProgram, AFailedCopyKeepsTheUsersOldFileAndIsReported)
{
    UserInstall user;
    const QString data = user.prefix() + "/share";
    const QString refusing = data + "/Lumivane Software/Lumivane X7/Lumivane";
    const QString newest = data + "/Lumivane Software/Lumivane X8/Lumivane";
    QDir().mkpath(refusing);
    QDir().mkpath(newest);
    QFile old(refusing + "/Look.r1o");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the user's own look");
    old.close();
    QFile incoming(user.home() + "/Look.r1o");
    ASSERT_TRUE(incoming.open(QIODevice::WriteOnly));
    incoming.write(R"([{"header": {"set": "Lumivane X7", "filter": "Lumivane"}}])");
    incoming.close();
    user.giveToUser();
    ASSERT_EQ(::chmod(QFile::encodeName(refusing).constData(), 0555), 0);

    const UserInstall::Run run = user.run(LV_ROUTER_PROGRAM, {"--quiet", "--replace", incoming.fileName()});
    EXPECT_EQ(run.code, 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(("Failed to copy to directory '" + refusing + "'\n").toUtf8())) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("Why: Permission denied")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(("The setting was successfully imported to '" + newest + "'").toUtf8()))
        << run.err.toStdString();
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "the user's own look");
    EXPECT_EQ(QDir(refusing).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"Look.r1o"});
    EXPECT_TRUE(QFile::exists(newest + "/Look.r1o"));
    ::chmod(QFile::encodeName(refusing).constData(), 0755);
}

// Told to replace, a writable target takes the new file over the old one.
TEST(SettingsRouterProgram, ReplaceTakesTheNewFileWhereTheFolderAllowsIt)
{
    UserInstall user;
    const QString target = user.prefix() + "/share/Brackenfold/Amplon 3/Amplon";
    QDir().mkpath(target);
    QFile old(target + "/Sharp.r1o");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    const QByteArray setting = R"(<s><setting set="Amplon 3" filter="Amplon"/></s>)";
    QFile incoming(user.home() + "/Sharp.r1o");
    ASSERT_TRUE(incoming.open(QIODevice::WriteOnly));
    incoming.write(setting);
    incoming.close();
    user.giveToUser();
    const UserInstall::Run keep = user.run(LV_ROUTER_PROGRAM, {"--quiet", incoming.fileName()});
    EXPECT_EQ(keep.code, 0) << keep.err.toStdString();
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "old") << "without --replace the old file stays";
    old.close();
    // No box asked, so the run says what became of the copy.
    EXPECT_TRUE(keep.err.contains(("The file 'Sharp.r1o' already in '" + target + "' was kept").toUtf8()))
        << keep.err.toStdString();
    const UserInstall::Run replace = user.run(LV_ROUTER_PROGRAM, {"--quiet", "--replace", incoming.fileName()});
    EXPECT_EQ(replace.code, 0) << replace.err.toStdString();
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), setting);
    EXPECT_TRUE(replace.err.contains("It replaced the file 'Sharp.r1o' that was there.")) << replace.err.toStdString();
}

// A second quiet copy of the same file into a fresh user folder: the first
// imports, the second keeps what the first put there and says so.
TEST_F(SettingsRouterProgramTest, ASecondQuietCopyOfTheSameFileSaysItKeptTheFirst)
{
    const QString look = file("Look.r1o", R"([{"header": {"set": "Lumivane X7", "filter": "Lumivane"}}])");
    const QString folder = home.path() + "/data/Lumivane Software/Lumivane X7/Lumivane";
    ASSERT_EQ(run({"--quiet", look}), 0) << errors.toStdString();
    EXPECT_TRUE(errors.contains(("The setting was successfully imported to '" + folder + "'").toUtf8()))
        << errors.toStdString();
    ASSERT_EQ(run({"--quiet", look}), 0) << errors.toStdString();
    EXPECT_EQ(errors, ("lumivane-settings-router: The file 'Look.r1o' already in '" + folder
                       + "' was kept; nothing was imported there.\n").toUtf8());
}

// The program is named as its menu entry names it; its boxes carry the
// router's own title.
TEST(SettingsRouterWindow, ItsBoxesCarryTheRoutersTitleAndTheProgramTheNameOfItsMenuEntry)
{
    TemporaryHome home;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QFile entry(LV_SOURCE_DIR "/res/desktop/lumivane-settings-router.desktop.in");
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    QString menuName;
    for (const QByteArray& line : entry.readAll().split('\n'))
        if (line.startsWith("Name="))
            menuName = QString::fromUtf8(line.mid(5));
    ASSERT_FALSE(menuName.isEmpty());

    QFile bad(home.path() + "/bad.r1o");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("[]");
    bad.close();
    QByteArray program = "lumivane-settings-router";
    QByteArray path = QFile::encodeName(bad.fileName());
    char* argv[] = {program.data(), path.data(), nullptr};
    int argc = 2;
    SettingsRouterApplication application(argc, argv);
    QStringList titles;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            titles << box->windowTitle() << box->text();
            box->button(QMessageBox::Ok)->click();
        }
    });
    poll.start(20);
    QTimer::singleShot(10000, &application, &QCoreApplication::quit);
    application.exec();
    EXPECT_EQ(titles.join('\n'), "Vezevidi Davudure Rivuzi\nThe file could not be read. It may not be a proper "
                                  "settings file.");
    EXPECT_EQ(menuName, "Lumivane Software Vozezeve Dozove");
    EXPECT_EQ(application.applicationName(), menuName);
}

// A file handed over by a file-open event is routed whatever its name: a
// text file gets the could-not-be-read warning.
TEST(SettingsRouterWindow, AFileOpenedWithItIsRoutedWhateverItsName)
{
    TemporaryHome home;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QFile notes(home.path() + "/notes.txt");
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("shopping: milk");
    notes.close();
    QByteArray program = "lumivane-settings-router";
    char* argv[] = {program.data(), nullptr};
    int argc = 1;
    SettingsRouterApplication application(argc, argv);
    QStringList texts;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            texts << box->text();
            box->button(QMessageBox::Ok)->click();
            application.quit();
        }
    });
    poll.start(20);
    QTimer::singleShot(0, &application, [&] {
        QFileOpenEvent open(notes.fileName());
        QCoreApplication::sendEvent(&application, &open);
    });
    QTimer::singleShot(10000, &application, &QCoreApplication::quit);
    application.exec();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts.first(), "The file could not be read. It may not be a proper settings file.");
}

} // namespace
