#include "StandInPkexec.h"
#include "UserInstall.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace {

const QString kInstaller = QStringLiteral(LV_INSTALLER_PROGRAM);
const QString kPayload = QStringLiteral(LV_INSTALLER_PAYLOAD);

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Append));
    file.write(bytes);
}

class QuietInstallTest : public ::testing::Test
{
protected:
    UserInstall::Run install(const QString& extraPath = QString())
    {
        return user.run(kInstaller, {"--quiet", "--prefix=" + user.prefix(), "--payload=" + kPayload}, extraPath);
    }
    UserInstall::Run uninstall() { return user.run(user.prefix() + "/bin/lumivane-uninstaller", {"--quiet"}); }
    QString query(const QStringList& arguments)
    {
        return QString::fromUtf8(user.run("xdg-mime", QStringList{"query"} + arguments).out).trimmed();
    }

    UserInstall user;
};

TEST_F(QuietInstallTest, InstallsRegistersAndUninstallsKeepingOnlyAFileTheUserChanged)
{
    const QStringList before = user.tree();
    const UserInstall::Run installed = install();
    ASSERT_EQ(installed.code, 0) << installed.out.toStdString() << installed.err.toStdString();
    std::printf("quiet install: %.2f s\n", installed.seconds);
    // Without the sister program in the payload its absence is said, not
    // passed over; with it, it is installed.
    if (QFileInfo::exists(kPayload + "/bin/amplon3")) {
        EXPECT_TRUE(QFileInfo(user.prefix() + "/bin/amplon3").isExecutable());
        // It starts from the prefix: with nothing to open and no window it
        // says so and ends with its own code, past Qt's start-up.
        const UserInstall::Run started = user.run(user.prefix() + "/bin/amplon3", {"-no-ui"});
        EXPECT_EQ(started.code, 3) << started.err.toStdString();
        EXPECT_TRUE(started.err.contains("nothing to do without a window")) << started.err.toStdString();
    } else
        EXPECT_TRUE(installed.out.contains("Amplon 3 is not part of this installer's payload: left out"));

    EXPECT_TRUE(QFileInfo(user.prefix() + "/bin/lumivane").isExecutable());
    EXPECT_EQ(user.run(user.prefix() + "/bin/lumivane", {"--help"}).code, 0);
    EXPECT_EQ(query({"default", "application/x-lumivane-command"}), "lumivane.desktop");
    EXPECT_EQ(query({"default", "application/x-lumivane-settings"}), "lumivane-settings-router.desktop");
    // The types by their globs, in the database below the prefix.
    const QByteArray globs = readFile(user.prefix() + "/share/mime/globs2");
    EXPECT_TRUE(globs.contains(":application/x-lumivane-settings:*.r1o\n")) << globs.toStdString();
    EXPECT_TRUE(globs.contains(":application/x-lumivane-command:*.lumivanecommand")) << globs.toStdString();

    // One absolute path a line, each there, each described beside it.
    const QString records = user.prefix() + "/share/Lumivane Software/Lumivane X7 Installer";
    const QList<QByteArray> lines = readFile(records + ".log").split('\n');
    ASSERT_GT(lines.size(), 10);
    EXPECT_TRUE(lines.last().isEmpty());
    const QByteArray checksums = readFile(records + ".sha256");
    EXPECT_TRUE(checksums.startsWith("prefix " + user.prefix().toUtf8() + "\n"));
    // Below the prefix, but for the list of default applications that
    // registering them made; never an action polkit would not read.
    const QString defaults = user.config() + "/mimeapps.list";
    EXPECT_TRUE(checksums.contains("\ndefaults-list " + defaults.toUtf8() + "\n")) << checksums.toStdString();
    for (int i = 0; i + 1 < lines.size(); ++i) {
        const QString path = QString::fromUtf8(lines.at(i));
        EXPECT_TRUE(path.startsWith(user.prefix() + "/") || path == defaults) << path.toStdString();
        EXPECT_FALSE(path.contains("/polkit-1/")) << path.toStdString();
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
        EXPECT_TRUE(checksums.contains(" " + lines.at(i) + "\n")) << path.toStdString();
        // The payload's own modes: nothing made writable for the group or others.
        EXPECT_FALSE(QFileInfo(path).permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther))
            << path.toStdString();
    }
    EXPECT_TRUE(checksums.contains(" " + user.prefix().toUtf8() + "/bin/lumivane\n"));

    const QString changed = user.prefix() + "/share/icons/hicolor/48x48/apps/lumivane.png";
    writeFile(changed, "the user's own touch");
    const UserInstall::Run removed = uninstall();
    ASSERT_EQ(removed.code, 0) << removed.out.toStdString() << removed.err.toStdString();
    std::printf("uninstall: %.2f s\n", removed.seconds);
    EXPECT_TRUE(removed.out.contains("kept " + changed.toUtf8() + ": changed since it was installed\n"))
        << removed.out.toStdString();

    QStringList expected = before;
    for (QString path = changed.mid(user.root().size()); path != "/home/.local/share"; path = QFileInfo(path).path())
        expected << path;
    expected.sort();
    EXPECT_EQ(user.tree(), expected);
}

TEST_F(QuietInstallTest, TheInstalledRoutersMenuEntryRoutesAPresetAndAnAmplonSetting)
{
    ASSERT_EQ(install().code, 0);
    const QByteArray entry = readFile(user.prefix() + "/share/applications/lumivane-settings-router.desktop");
    const int exec = entry.indexOf("\nExec=");
    ASSERT_GE(exec, 0);
    const QList<QByteArray> command = entry.mid(exec + 6, entry.indexOf('\n', exec + 1) - exec - 6).split(' ');
    ASSERT_EQ(command.size(), 2);
    EXPECT_EQ(command.at(1), "%f");
    const QString router = QString::fromUtf8(command.at(0));
    EXPECT_EQ(router, user.prefix() + "/bin/lumivane-settings-router");

    writeFile(user.root() + "/in/Look.r1o", R"([{"header": {"set": "Lumivane X7", "filter": "Lumivane"}}])");
    writeFile(user.root() + "/in/Sharp.r1o", R"(<s><setting set="Amplon 3" filter="Amplon"/></s>)");
    user.giveToUser();
    // %f: one router for each file the user opened; --quiet in place of the message boxes.
    for (const QString& name : QStringList{"Look.r1o", "Sharp.r1o"}) {
        const UserInstall::Run routed = user.run(router, {"--quiet", user.root() + "/in/" + name});
        EXPECT_EQ(routed.code, 0) << routed.err.toStdString();
    }
    // No "User Folder" set: the user's data folder.
    EXPECT_TRUE(QFile::exists(user.prefix() + "/share/Lumivane Software/Lumivane X7/Lumivane/Look.r1o"));
    EXPECT_TRUE(QFile::exists(user.prefix() + "/share/Brackenfold/Amplon 3/Amplon/Sharp.r1o"));
}

// A desktop tool that fails (or stands in for a missing one) is reported
// and passed over: the install succeeds, the later steps run, the log lists
// what was written and the uninstall takes it all out again. A photo-library
// host found in the home, for which this payload brings nothing, is told not
// to be offered, which is no failure.
TEST(QuietInstallDesktopTools, AFailingDesktopToolIsReportedAndTheInstallGoesOn)
{
    struct Case {
        const char* tool;
        const char* step;
        bool defaultsSet;
    };
    for (const Case& c : {Case{"update-mime-database", "mime database", true},
                          Case{"update-desktop-database", "desktop database", true},
                          Case{"xdg-mime", "default applications", false}}) {
        UserInstall user;
        QDir().mkpath(user.home() + "/Library/Application Support/Adobe/Lightroom/External Editor Presets");
        const QString standIns = user.root() + "/stand-ins";
        const QString tool = standIns + "/" + c.tool;
        writeFile(tool, "#!/bin/sh\necho 'stand-in refuses' >&2\nexit 1\n");
        QFile::setPermissions(tool, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        user.giveToUser();
        const QStringList before = user.tree();
        const UserInstall::Run installed
            = user.run(kInstaller, {"--quiet", "--prefix=" + user.prefix(), "--payload=" + kPayload}, standIns);
        EXPECT_EQ(installed.code, 0) << c.tool << installed.err.toStdString();
        EXPECT_TRUE(installed.out.contains(QStringLiteral("%1: %2 exited with status 1: stand-in refuses; the "
                                                          "installation goes on without it\n")
                                               .arg(c.step, c.tool)
                                               .toUtf8()))
            << installed.out.toStdString();
        EXPECT_TRUE(installed.out.contains("Adobe Lightroom Classic is not offered: this installer brings nothing "
                                           "for it (no items for its folder, no plug-in package)\n"))
            << installed.out.toStdString();
        EXPECT_TRUE(installed.out.contains("Installing lumivane\n")) << installed.out.toStdString();
        EXPECT_FALSE(installed.out.contains("Installing /")) << "the item's name, not its path";
        EXPECT_EQ(QFile::exists(user.config() + "/mimeapps.list"), c.defaultsSet) << c.tool;
        const QByteArray log = readFile(user.prefix() + "/share/Lumivane Software/Lumivane X7 Installer.log");
        EXPECT_TRUE(log.contains(user.prefix().toUtf8() + "/bin/lumivane\n"));
        for (const QByteArray& line : log.split('\n')) {
            if (!line.isEmpty()) {
                EXPECT_TRUE(QFileInfo::exists(QString::fromUtf8(line))) << line.toStdString();
            }
        }

        const UserInstall::Run removed = user.run(user.prefix() + "/bin/lumivane-uninstaller", {"--quiet"});
        EXPECT_EQ(removed.code, 0) << removed.out.toStdString();
        EXPECT_EQ(user.tree(), before) << c.tool;
    }
}

TEST_F(QuietInstallTest, RefusesRootAndAPrefixTheUserMayNotWrite)
{
    const QStringList before = user.tree();
    if (user.asRoot()) {
        const UserInstall::Run asRoot = user.run(kInstaller, {"--quiet", "--prefix=" + user.prefix(),
                                                              "--payload=" + kPayload}, QString(), true);
        EXPECT_EQ(asRoot.code, 3);
        EXPECT_TRUE(asRoot.err.contains("refuses to run as root")) << asRoot.err.toStdString();
        EXPECT_EQ(user.tree(), before);
    }
    const UserInstall::Run system = user.run(kInstaller, {"--quiet", "--prefix=/usr/lumivane-installer-test",
                                                          "--payload=" + kPayload});
    EXPECT_EQ(system.code, 3);
    EXPECT_TRUE(system.err.contains("apt install")) << system.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists("/usr/lumivane-installer-test"));

    // Qt takes a ":" name for one of its resources: no prefix either.
    for (const QString& prefix : {QStringLiteral("relative"), QStringLiteral(":relative"), QStringLiteral(":/")})
        EXPECT_EQ(user.run(kInstaller, {"--quiet", "--prefix=" + prefix}).code, 2) << prefix.toStdString();
    // An argument it does not know is passed over: the run goes on (to its
    // payload, here none).
    const UserInstall::Run unknown
        = user.run(kInstaller, {"--quiet", "--frobnicate", "--prefix=" + user.prefix(), "--payload=" + user.root()});
    EXPECT_EQ(unknown.code, 4) << unknown.err.toStdString();
    EXPECT_TRUE(unknown.err.contains("argument '--frobnicate' passed over")) << unknown.err.toStdString();
}

// Without a display server or a Qt platform (a console, an ssh session):
// --help answers, and the wizard, which needs a window, says so and ends
// with 2 instead of aborting; nothing is installed.
TEST_F(QuietInstallTest, WithoutADisplayTheUsageAnswersAndTheWizardIsRefused)
{
    user.takeAwayDisplay();
    const QStringList before = user.tree();
    const UserInstall::Run help = user.run(kInstaller, {"--help"});
    EXPECT_EQ(help.code, 0) << help.err.toStdString();
    EXPECT_TRUE(help.out.contains("usage: lumivane-installer [--quiet] [--system] [--prefix=DIR] [--payload=DIR]"))
        << help.out.toStdString();
    const UserInstall::Run wizard = user.run(kInstaller, {"--prefix=" + user.prefix(), "--payload=" + kPayload});
    EXPECT_EQ(wizard.code, 2) << wizard.err.toStdString();
    EXPECT_TRUE(wizard.err.contains("no display")) << wizard.err.toStdString();
    // "-quiet" after another argument is no quiet install: the wizard is
    // started (and refused here), the arguments are logged as passed over.
    const UserInstall::Run late = user.run(kInstaller, {"foo", "-quiet", "--prefix=" + user.prefix(), "--payload=" + kPayload});
    EXPECT_EQ(late.code, 2) << late.err.toStdString();
    EXPECT_TRUE(late.err.contains("argument 'foo' passed over\n")) << late.err.toStdString();
    EXPECT_TRUE(late.err.contains("argument '-quiet' passed over\n")) << late.err.toStdString();
    EXPECT_TRUE(late.err.contains("no display")) << late.err.toStdString();
    EXPECT_EQ(user.tree(), before);
}

// Quiet mode installs for every host editor found in the user's host
// folders: here one, by its paths file, which heads the editor table even
// when its plug-in folder cannot be made.
TEST_F(QuietInstallTest, AHostEditorFoundInTheHomeHeadsTheEditorTable)
{
    const QString app = user.root() + "/Apps/Adobe Vudivoder CC 2018";
    QDir().mkpath(app + "/Adobe Vudivoder CC 2018.app");
    writeFile(user.home() + "/Library/Preferences/Adobe Vudivoder CC 2018 Paths",
              app.toUtf8() + '\0' + user.root().toUtf8() + "/Plug-ins" + '\0');
    // The rights are asked for; the stand-in pkexec runs the helper as the
    // user, who may not make the folder even so.
    const QString standIns = user.root() + "/stand-ins";
    const StandInPkexec pkexec(standIns);
    user.giveToUser();
    const UserInstall::Run installed = install(standIns);
    // From 2015.5 on, the shared plug-in folder, whatever the file names.
    // That folder is not on this computer and this user may not make it:
    // each plug-in is said not installed, and the run ends as failed.
    EXPECT_EQ(installed.code, 5) << installed.out.toStdString() << installed.err.toStdString();
    EXPECT_TRUE(installed.out.contains("Could not install file: /Library/Application Support/Adobe/Plug-Ins/CC/"))
        << installed.out.toStdString();
    const QList<QByteArray> rows =
        readFile(user.prefix() + "/share/Lumivane Software/Lumivane X7/ExternalEditors.csv").split('\n');
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows.first(),
              (app + "/Adobe Vudivoder CC 2018.app,Adobe Vudivoder CC 2018,9,2,1003,100,ORIGINAL, ").toUtf8());
}

// A host whose paths file names its own plug-in folder gets both filter
// plug-ins there, each with the file that names its application below the
// prefix.
TEST_F(QuietInstallTest, AHostsPlugInFolderReceivesTheFilterPlugInsNamingTheInstalledApplications)
{
    if (!QFileInfo::exists(kPayload + "/lib/lumivane/plugins/LumivaneX7Plugin.so"))
        GTEST_SKIP() << "the payload carries no filter plug-ins";
    const QString app = user.root() + "/Apps/Adobe Vudivoder CS6";
    const QString plugIns = user.root() + "/Host Plug-ins";
    QDir().mkpath(app + "/Adobe Vudivoder CS6.app");
    QDir().mkpath(plugIns);
    writeFile(user.home() + "/Library/Preferences/Adobe Vudivoder CS6 Paths",
              app.toUtf8() + '\0' + plugIns.toUtf8() + '\0');
    user.giveToUser();
    const UserInstall::Run installed = install();
    ASSERT_EQ(installed.code, 0) << installed.out.toStdString() << installed.err.toStdString();
    EXPECT_TRUE(QString::fromUtf8(installed.out).contains("Adobe Vudivoder CS6: the filter plug-ins were copied into " + plugIns))
        << installed.out.toStdString();
    for (const char* module : {"LumivaneX7Plugin.so", "Amplon3Plugin.so"}) {
        const QString copy = plugIns + "/" + module;
        EXPECT_EQ(readFile(copy), readFile(kPayload + "/lib/lumivane/plugins/" + module)) << module;
    }
    EXPECT_EQ(readFile(plugIns + "/LumivaneX7Plugin.application"), (user.prefix() + "/bin/lumivane\n").toUtf8());
    EXPECT_EQ(readFile(plugIns + "/Amplon3Plugin.application"), (user.prefix() + "/bin/amplon3\n").toUtf8());
    // The prefix's own copies name the prefix's programs too.
    EXPECT_EQ(readFile(user.prefix() + "/lib/lumivane/plugins/LumivaneX7Plugin.application"),
              (user.prefix() + "/bin/lumivane\n").toUtf8());
    // They are listed, so the uninstaller takes them out again.
    const QByteArray log = readFile(user.prefix() + "/share/Lumivane Software/Lumivane X7 Installer.log");
    EXPECT_TRUE(log.contains((plugIns + "/LumivaneX7Plugin.so\n").toUtf8())) << log.toStdString();
}

// A host's plug-in folder this user may not write (the system's) asks for
// the administrator's password once, after the user's own items went in:
// without it the plug-ins stay out of that folder and the rest stays
// installed; with it the helper copies the plug-ins in (here the stand-in
// pkexec runs it as the user, so the folder still refuses, and each
// plug-in is said not installed).
TEST_F(QuietInstallTest, AHostFolderTheUserMayNotWriteAsksForThePasswordOnceAndWithoutItOnlyItsItemsStayOut)
{
    if (!user.asRoot())
        GTEST_SKIP() << "needs a folder the user may not write: run as root";
    if (!QFileInfo::exists(kPayload + "/lib/lumivane/plugins/LumivaneX7Plugin.so"))
        GTEST_SKIP() << "the payload carries no filter plug-ins";
    const QString app = user.root() + "/Apps/Adobe Vudivoder CS6";
    const QString plugIns = user.root() + "/System Plug-ins";
    QDir().mkpath(app + "/Adobe Vudivoder CS6.app");
    QDir().mkpath(plugIns);
    writeFile(user.home() + "/Library/Preferences/Adobe Vudivoder CS6 Paths",
              app.toUtf8() + '\0' + plugIns.toUtf8() + '\0');
    const QString standIns = user.root() + "/stand-ins";
    const StandInPkexec pkexec(standIns);
    const auto setMode = [&](const QByteArray& mode) {
        pkexec.setMode(mode);
        user.giveToUser();
        ASSERT_EQ(::chown(QFile::encodeName(plugIns).constData(), 0, 0), 0);
        ::chmod(QFile::encodeName(plugIns).constData(), 0755);
    };
    const auto outsideStandIns = [&] {
        QStringList tree = user.tree();
        tree.erase(std::remove_if(tree.begin(), tree.end(), [](const QString& p) { return p.startsWith("/stand-ins"); }),
                   tree.end());
        return tree;
    };
    setMode("cancel");
    const UserInstall::Run cancelled = install(standIns);
    EXPECT_EQ(cancelled.code, 8) << cancelled.out.toStdString() << cancelled.err.toStdString();
    EXPECT_TRUE(cancelled.err.contains("the administrator's password was not given (5530): the "))
        << cancelled.err.toStdString();
    EXPECT_TRUE(cancelled.err.contains("what was installed with this user's rights stays")) << cancelled.err.toStdString();
    EXPECT_TRUE(outsideStandIns().filter("/System Plug-ins/").isEmpty()) << outsideStandIns().join('\n').toStdString();
    EXPECT_TRUE(QFileInfo(user.prefix() + "/bin/lumivane").isExecutable());
    EXPECT_FALSE(readFile(user.prefix() + "/share/Lumivane Software/Lumivane X7 Installer.log").contains("System Plug-ins"));
    const QList<QByteArray> calls = pkexec.calls().split('\n');
    ASSERT_EQ(calls.size(), 2) << pkexec.calls().toStdString();
    EXPECT_TRUE(calls.first().startsWith((kPayload + "/lib/lumivane/InstallerHelper install-items /").toUtf8()))
        << calls.first().toStdString();

    setMode("run");
    const UserInstall::Run ran = install(standIns);
    EXPECT_EQ(ran.code, 5) << ran.out.toStdString() << ran.err.toStdString();
    EXPECT_TRUE(ran.out.contains(("Could not install file: " + plugIns +
                                  "/LumivaneX7Plugin.so (the copy with administrator rights ended with status")
                                     .toUtf8()))
        << ran.out.toStdString();
    // The rest went in as the user.
    EXPECT_TRUE(QFileInfo(user.prefix() + "/bin/lumivane").isExecutable());
    EXPECT_EQ(pkexec.calls().count('\n'), 2) << pkexec.calls().toStdString();
}

// A home as the install found it (a new account's, without ~/.local, and
// one lived in, with a program, a menu entry and default applications of
// its own) and a host editor with its own plug-in folder: the install and
// its uninstall leave every entry below them as it was, the host's folders
// included, and keep what the user set meanwhile.
TEST(QuietInstallRoundTrip, AnInstallAndItsUninstallLeaveTheHomeAsTheyFoundIt)
{
    for (const bool livedIn : {false, true}) {
        SCOPED_TRACE(livedIn ? "a lived-in home" : "a new account's home");
        UserInstall user(UserInstall::Home::Bare);
        const QString app = user.root() + "/Apps/Adobe Vudivoder CS6";
        const QString plugIns = user.root() + "/Host Plug-ins";
        QDir().mkpath(app + "/Adobe Vudivoder CS6.app");
        writeFile(plugIns + "/OtherVendor.so", "another vendor's filter");
        writeFile(user.home() + "/Library/Preferences/Adobe Vudivoder CS6 Paths",
                  app.toUtf8() + '\0' + plugIns.toUtf8() + '\0');
        const QByteArray defaults = "[Default Applications]\ntext/plain=org.example.Editor.desktop\n";
        if (livedIn) {
            writeFile(user.prefix() + "/bin/own-tool", "#!/bin/sh\n");
            writeFile(user.prefix() + "/share/applications/own-tool.desktop",
                      "[Desktop Entry]\nType=Application\nName=Own tool\nExec=own-tool\n");
            writeFile(user.config() + "/mimeapps.list", defaults);
        }
        user.giveToUser();
        const QStringList before = user.tree();

        const UserInstall::Run installed =
            user.run(kInstaller, {"--quiet", "--prefix=" + user.prefix(), "--payload=" + kPayload});
        ASSERT_EQ(installed.code, 0) << installed.out.toStdString() << installed.err.toStdString();
        const QByteArray log = readFile(user.prefix() + "/share/Lumivane Software/Lumivane X7 Installer.log");
        const QStringList modules = QDir(kPayload + "/lib/lumivane/plugins").entryList(QDir::Files);
        for (const QString& module : modules) {
            EXPECT_TRUE(QFile::exists(plugIns + "/" + module)) << module.toStdString();
            EXPECT_TRUE(log.contains((plugIns + "/" + module + "\n").toUtf8())) << module.toStdString();
        }
        // What the user sets meanwhile is theirs.
        const QString settings = user.config() + "/Lumivane Software/Lumivane X7.conf";
        writeFile(settings, "[FilterDialog]\nRam%20Cache%20Size=4096\n");
        user.giveToUser();

        const UserInstall::Run removed = user.run(user.prefix() + "/bin/lumivane-uninstaller", {"--quiet"});
        ASSERT_EQ(removed.code, 0) << removed.out.toStdString() << removed.err.toStdString();
        EXPECT_FALSE(removed.out.contains("kept ")) << removed.out.toStdString();
        EXPECT_FALSE(removed.out.contains("refused ")) << removed.out.toStdString();
        QStringList expected = before + QStringList{"/home/.config/Lumivane Software",
                                                    "/home/.config/Lumivane Software/Lumivane X7.conf"};
        expected.sort();
        EXPECT_EQ(user.tree(), expected);
        EXPECT_EQ(readFile(settings), "[FilterDialog]\nRam%20Cache%20Size=4096\n");
        if (livedIn) {
            EXPECT_EQ(readFile(user.config() + "/mimeapps.list"), defaults);
        }
    }
}

// A home that never had a configuration folder, whose company folder in the
// data folder is a link to a folder elsewhere (the user keeps that data on
// another disk): the install into ~/.local would write through the link, so
// it is refused, naming it, before anything is made; into a prefix of its
// own it goes, and registering the default applications makes ~/.config
// and its list, which the record holds. The installed router refuses to
// import through the link and makes nothing there; the uninstall takes
// everything out again, the folder and list it made included. The listing
// of the whole home after is the one before.
TEST(QuietInstallRoundTrip, AHomeWithoutConfigurationAndWithALinkedCompanyFolderIsLeftAsFound)
{
    UserInstall user(UserInstall::Home::Empty);
    const QString elsewhere = user.root() + "/Data disk/Lumivane Software";
    const QString linked = user.prefix() + "/share/Lumivane Software";
    QDir().mkpath(elsewhere);
    QDir().mkpath(user.prefix() + "/share");
    ASSERT_TRUE(QFile::link(elsewhere, linked));
    const QString vivid = user.root() + "/in/Vivid.r1o";
    writeFile(vivid, R"([{"header": {"set": "Lumivane X7", "filter": "Lumivane"}}])");
    user.giveToUser();
    const QStringList before = user.tree();

    const UserInstall::Run refused = user.run(kInstaller, {"--quiet", "--payload=" + kPayload});
    EXPECT_EQ(refused.code, 3) << refused.out.toStdString() << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains((linked + " is a link to " + elsewhere + ": the install puts nothing through a "
                                      "link").toUtf8()))
        << refused.err.toStdString();
    EXPECT_EQ(user.tree().join('\n').toStdString(), before.join('\n').toStdString());

    const QString prefix = user.home() + "/opt/lumivane";
    const UserInstall::Run installed = user.run(kInstaller, {"--quiet", "--prefix=" + prefix, "--payload=" + kPayload});
    ASSERT_EQ(installed.code, 0) << installed.out.toStdString() << installed.err.toStdString();
    const QByteArray checksums = readFile(prefix + "/share/Lumivane Software/Lumivane X7 Installer.sha256");
    EXPECT_TRUE(checksums.contains("\nconfig-folder " + user.config().toUtf8() + "\n")) << checksums.toStdString();
    EXPECT_TRUE(checksums.contains("\ndefaults-list " + user.config().toUtf8() + "/mimeapps.list\n"))
        << checksums.toStdString();

    const UserInstall::Run routed = user.run(prefix + "/bin/lumivane-settings-router", {"--quiet", vivid});
    EXPECT_EQ(routed.code, 1) << routed.err.toStdString();
    EXPECT_TRUE(routed.err.contains(("Failed to copy to directory '" + linked + "/Lumivane X7/Lumivane'\n"
                                     "lumivane-settings-router: Why: the folder '" +
                                     linked + "' is a link to '" + elsewhere + "', outside the user folder '" +
                                     user.prefix() + "/share'.")
                                        .toUtf8()))
        << routed.err.toStdString();
    EXPECT_TRUE(QDir(elsewhere).isEmpty());

    const UserInstall::Run removed = user.run(prefix + "/bin/lumivane-uninstaller", {"--quiet"});
    ASSERT_EQ(removed.code, 0) << removed.out.toStdString() << removed.err.toStdString();
    EXPECT_FALSE(removed.out.contains("kept ")) << removed.out.toStdString();
    EXPECT_FALSE(removed.out.contains("refused ")) << removed.out.toStdString();
    EXPECT_EQ(user.tree().join('\n').toStdString(), before.join('\n').toStdString());
}

// For all users: everything is staged as the user, then copied into place
// by the privileged helper through pkexec, a stand-in here that notes its
// calls and answers as the real one does when the password dialog is
// dismissed (126) or the user is refused (127), or runs the helper as the
// user. Without the rights nothing is installed, and the run says why.
TEST_F(QuietInstallTest, ASystemWideInstallCopiesThroughThePrivilegedHelperOnlyWithTheRights)
{
    const QString standIns = user.root() + "/stand-ins";
    const StandInPkexec pkexec(standIns);
    const QString prefix = user.root() + "/opt/lumivane";
    QDir().mkpath(user.root() + "/opt");
    // The test's folder stands in for the system's root.
    qputenv("LV_INSTALLER_HELPER_ROOT", QFile::encodeName(user.root()));
    const auto outsideStandIns = [&] {
        QStringList tree = user.tree();
        tree.erase(std::remove_if(tree.begin(), tree.end(), [](const QString& p) { return p.startsWith("/stand-ins"); }),
                   tree.end());
        return tree;
    };
    const QStringList before = outsideStandIns();
    const auto setMode = [&](const QByteArray& mode) {
        pkexec.setMode(mode);
        user.giveToUser();
    };
    const auto installWith = [&](const QByteArray& mode) {
        setMode(mode);
        return user.run(kInstaller, {"--quiet", "--system", "--prefix=" + prefix, "--payload=" + kPayload}, standIns);
    };
    const struct {
        const char* mode;
        int code;
        const char* says;
    } refusals[] = {{"cancel", 8, "the administrator's password was not given (5530)"},
                    {"refuse", 3, "administrator rights were refused or cannot be asked for (5531)"}};
    for (const auto& refusal : refusals) {
        const UserInstall::Run run = installWith(refusal.mode);
        EXPECT_EQ(run.code, refusal.code) << refusal.mode << run.out.toStdString() << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(refusal.says)) << run.err.toStdString();
        EXPECT_EQ(outsideStandIns().join('\n').toStdString(), before.join('\n').toStdString()) << refusal.mode;
    }

    const UserInstall::Run installed = installWith("run");
    ASSERT_EQ(installed.code, 0) << installed.out.toStdString() << installed.err.toStdString();
    EXPECT_TRUE(QFileInfo(prefix + "/bin/lumivane").isExecutable());
    EXPECT_TRUE(readFile(prefix + "/share/Lumivane Software/Lumivane X7 Installer.log")
                    .contains((prefix + "/bin/lumivane\n").toUtf8()));
    EXPECT_TRUE(readFile(prefix + "/share/applications/lumivane.desktop").contains(("Exec=" + prefix + "/bin/lumivane").toUtf8()));
    // No user's defaults were set.
    EXPECT_FALSE(QFile::exists(user.config() + "/mimeapps.list"));
    // One run of the helper, one password, copies the staged install.
    const QList<QByteArray> calls = pkexec.calls().split('\n');
    const QByteArray helper = (kPayload + "/lib/lumivane/InstallerHelper ").toUtf8();
    ASSERT_EQ(calls.size(), 4) << pkexec.calls().toStdString();
    EXPECT_TRUE(calls.at(2).startsWith(helper + "install /")) << calls.at(2).toStdString();
    EXPECT_TRUE(calls.at(2).endsWith(" " + prefix.toUtf8())) << calls.at(2).toStdString();

    // The installed helper takes only what its install's record lists: a
    // path of the user's, or a line added to the record, is not removed.
    const QString installedHelper = prefix + "/lib/lumivane/InstallerHelper";
    const QString own = user.root() + "/own.txt";
    writeFile(own, "the user's own");
    user.giveToUser();
    UserInstall::Run helperRun = user.run(installedHelper, {"remove", own});
    EXPECT_EQ(helperRun.code, 64) << helperRun.out.toStdString();
    EXPECT_TRUE(helperRun.out.contains(("refused: " + own + " is not in the install record of " + prefix).toUtf8()))
        << helperRun.out.toStdString();
    EXPECT_EQ(readFile(own), "the user's own");
    // A staging of the user's own making with a file its record does not
    // list is not copied anywhere.
    const QString staging = user.root() + "/staging";
    QDir().mkpath(staging);
    QDir().mkpath(staging + prefix);
    ASSERT_EQ(QProcess::execute("cp", {"-R", prefix + "/.", staging + prefix}), 0);
    writeFile(staging + prefix + "/bin/planted", "#!/bin/sh\n");
    user.giveToUser();
    helperRun = user.run(installedHelper, {"install", staging, prefix});
    EXPECT_EQ(helperRun.code, 64) << helperRun.out.toStdString();
    EXPECT_TRUE(helperRun.out.contains((prefix + "/bin/planted is staged but not in the install record").toUtf8()))
        << helperRun.out.toStdString();
    EXPECT_FALSE(QFile::exists(prefix + "/bin/planted"));
    QDir(staging).removeRecursively();
    QFile::remove(own);

    // Its uninstaller removes it with the rights too, and without them
    // nothing; no user's file is touched either way.
    const QString uninstaller = prefix + "/bin/lumivane-uninstaller";
    setMode("cancel");
    const UserInstall::Run refused = user.run(uninstaller, {"--quiet"}, standIns);
    EXPECT_EQ(refused.code, 1) << refused.out.toStdString() << refused.err.toStdString();
    EXPECT_TRUE(refused.out.contains("administrator rights were not given (5530)")) << refused.out.toStdString();
    EXPECT_TRUE(QFileInfo(prefix + "/bin/lumivane").isExecutable());
    setMode("run");
    const UserInstall::Run removed = user.run(uninstaller, {"--quiet"}, standIns);
    EXPECT_EQ(removed.code, 0) << removed.out.toStdString() << removed.err.toStdString();
    EXPECT_FALSE(removed.out.contains("kept ")) << removed.out.toStdString();
    EXPECT_EQ(outsideStandIns().join('\n').toStdString(), before.join('\n').toStdString());
    // The installed helper, one run for everything.
    EXPECT_TRUE(pkexec.calls().contains((prefix + "/lib/lumivane/InstallerHelper remove " + prefix + "/").toUtf8()))
        << pkexec.calls().toStdString();
    qunsetenv("LV_INSTALLER_HELPER_ROOT");
}

} // namespace
