#include "AppEnvironment.h"
#include "ExternalEditorModel.h"
#include "FileChecksum.h"
#include "InstallFilesController.h"
#include "InstallRecord.h"
#include "PlugInFilesModel.h"
#include "RunningPrograms.h"
#include "StandInPkexec.h"
#include "ToolRun.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

const QString kResources = QStringLiteral(LV_SOURCE_DIR "/res");

void writeFile(const QString& path, const QByteArray& bytes, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    if (executable)
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

unsigned modeOf(const QString& path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// A payload as the install step stages it, with small stand-in programs.
class InstallFilesControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = QFileInfo(dir.path()).canonicalFilePath();
        payload = root + "/files/HD";
        prefix = root + "/local";
        for (const char* program : {"bin/lumivane", "bin/lumivane-settings-router", "bin/lumivane-uninstaller",
                                    "lib/lumivane/UninstallerHelper", "lib/lumivane/modules/lumivane-program.so"})
            writeFile(payload + "/" + program, "#!/bin/sh\nexit 0\n", true);
        for (const char* entry : {"lumivane.desktop", "lumivane-settings-router.desktop"})
            QFile::copy(QStringLiteral(LV_DESKTOP_ENTRY_DIR "/") + entry, payload + "/share/applications/" + entry);
        QDir().mkpath(payload + "/share/mime/packages");
        QFile::copy(kResources + "/mime/lumivane.xml", payload + "/share/mime/packages/lumivane.xml");
    }

    InstallFilesController::Outcome install(bool editors = true)
    {
        InstallFilesController controller(payload, prefix);
        controller.setRunningAsRoot(false);
        controller.setConfigureExternalEditors(editors);
        const InstallFilesController::Outcome outcome = controller.install();
        messages = controller.messages();
        failure = controller.failure();
        return outcome;
    }

    QTemporaryDir dir;
    QString root;
    QString payload;
    QString prefix;
    QStringList messages;
    QString failure;
};

TEST_F(InstallFilesControllerTest, WritesAndListsTheEditorTableWhenAmplon3IsInstalled)
{
    writeFile(payload + "/bin/amplon3", "#!/bin/sh\nexit 0\n", true);
    ASSERT_EQ(install(), InstallFilesController::Installed) << failure.toStdString();
    const QString table = prefix + "/share/Lumivane Software/Lumivane X7/ExternalEditors.csv";
    EXPECT_EQ(readFile(table), (prefix + "/bin/amplon3,Amplon 3,4,2,1003,100,ORIGINAL, \n").toUtf8());
    const QByteArray log = readFile(PlugInFilesModel(prefix).installerLogPath());
    EXPECT_TRUE(log.contains(table.toUtf8() + "\n"));
    EXPECT_FALSE(messages.join("\n").contains("left out"));
    // Copied with their modes: the programs stay programs.
    EXPECT_TRUE(QFileInfo(prefix + "/bin/amplon3").isExecutable());
    // The identifier: 36 characters and a line feed, written once.
    const QByteArray identifier = readFile(PlugInFilesModel(prefix).identifierPath());
    EXPECT_EQ(identifier.size(), 37);
    ASSERT_EQ(install(), InstallFilesController::Installed);
    EXPECT_EQ(readFile(PlugInFilesModel(prefix).identifierPath()), identifier);
}

// What crosses from the installer to the main program: the table goes where
// the program installed in that prefix reads it.
TEST_F(InstallFilesControllerTest, TheMainProgramReadsTheEditorTableWhereTheInstallerWritesIt)
{
    writeFile(payload + "/bin/amplon3", "#!/bin/sh\nexit 0\n", true);
    ASSERT_EQ(install(), InstallFilesController::Installed) << failure.toStdString();
    AppEnvironment& environment = AppEnvironment::instance();
    const QString saved = environment.systemApplicationSupportPath();
    // A program in <prefix>/bin finds its data in <prefix>/share.
    EXPECT_EQ(saved, QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../share"));
    environment.setSystemApplicationSupportPath(prefix + "/share");
    ExternalEditorModel model;
    model.load();
    environment.setSystemApplicationSupportPath(saved);
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names << model.name(row);
    EXPECT_TRUE(names.contains("Amplon 3")) << names.join(", ").toStdString();
}

TEST_F(InstallFilesControllerTest, WithTheEditorsStepOffAnExistingTableStaysAndIsNotListed)
{
    const QString table = prefix + "/share/Lumivane Software/Lumivane X7/ExternalEditors.csv";
    writeFile(table, "/opt/mine,Mine,4,2,1003,100,ORIGINAL, \n");
    ASSERT_EQ(install(false), InstallFilesController::Installed) << failure.toStdString();
    EXPECT_EQ(readFile(table), "/opt/mine,Mine,4,2,1003,100,ORIGINAL, \n");
    EXPECT_FALSE(readFile(PlugInFilesModel(prefix).installerLogPath()).contains("ExternalEditors.csv"));
}

// A second install finds the folders of the first in place; they stay in the
// record, so uninstalling still removes them.
// A host whose plug-in folder does not exist yet gets it made, with the
// plug-ins in it, listed as the host's files.
TEST_F(InstallFilesControllerTest, AMissingPlugInFolderOfAHostIsMade)
{
    writeFile(payload + "/lib/lumivane/plugins/amplon.so", "module");
    const QString folder = root + "/host/Plug-ins/Lumivane";
    InstallFilesController controller(payload, prefix);
    controller.setRunningAsRoot(false);
    controller.setPlugInFolders({{QStringLiteral("Host"), folder}});
    ASSERT_EQ(controller.install(), InstallFilesController::Installed) << controller.failure().toStdString();
    EXPECT_EQ(readFile(folder + "/amplon.so"), "module");
    EXPECT_TRUE(readFile(PlugInFilesModel(prefix).installerLogPath()).contains((folder + "/amplon.so\n").toUtf8()));
}

// A host image editor's application folder takes the payload's items for
// it (files/VUDIVODER beside the install tree), folders and all, before its
// plug-in folder takes the filter plug-ins; both are listed.
TEST_F(InstallFilesControllerTest, AHostsApplicationFolderTakesThePayloadsItemsForIt)
{
    writeFile(payload + "/lib/lumivane/plugins/amplon.so", "module");
    writeFile(root + "/files/VUDIVODER/Presets/Scripts/Amplon 3.jsx", "script");
    const QString app = root + "/host/Vudivoder 2024";
    const QString plugIns = app + "/Plug-ins";
    QDir().mkpath(app);
    InstallFilesController controller(payload, prefix);
    controller.setRunningAsRoot(false);
    controller.setPlugInFolders({{QStringLiteral("Vudivoder 2024"), plugIns, app}});
    ASSERT_EQ(controller.install(), InstallFilesController::Installed) << controller.failure().toStdString();
    EXPECT_EQ(readFile(app + "/Presets/Scripts/Amplon 3.jsx"), "script");
    EXPECT_EQ(readFile(plugIns + "/amplon.so"), "module");
    const QByteArray log = readFile(PlugInFilesModel(prefix).installerLogPath());
    EXPECT_TRUE(log.contains((app + "/Presets/Scripts/Amplon 3.jsx\n").toUtf8())) << log.toStdString();
    EXPECT_TRUE(controller.messages().contains("Installing Amplon 3.jsx"));
    // The plug-in folder after the application folder (the first copy of
    // the plug-in is the one below the prefix).
    EXPECT_LT(controller.messages().indexOf("Installing Amplon 3.jsx"),
              controller.messages().lastIndexOf("Installing amplon.so"));
}

// A per-user run installs each item with the user's rights first; the items
// whose folder this user may not write (a host's application and plug-in
// folders, a custom plug-ins folder, a folder of root's left inside the
// prefix) are staged and put in place by one run of the privileged helper
// through pkexec (a stand-in here, running the built helper as the test's
// user) after the user's own pass; a folder of the user's own (here inside
// one of the system's) is written as the user. A dismissed or refused
// password leaves those items out and the rest installed and listed, the
// steps after the copy run, and the run says the password was not given.
TEST_F(InstallFilesControllerTest, FoldersThisUserMayNotWriteTakeTheirItemsWithOnePasswordAfterTheUsersOwnPass)
{
    const StandInPkexec pkexec(root + "/stand-ins");
    const QByteArray savedPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(pkexec.folder()) + ":" + savedPath);
    // The test's folder stands in for the system's root and the user's home.
    qputenv("LV_INSTALLER_HELPER_ROOT", QFile::encodeName(root));
    writeFile(payload + "/lib/lumivane/plugins/amplon.so", "module");
    writeFile(root + "/files/VUDIVODER/Presets/Scripts/Amplon 3.jsx", "script");
    const QString system = root + "/system";
    const QString app = system + "/Vudivoder 2024";
    const QString custom = system + "/Custom Plug-ins";
    // The user's own, inside one of the system's.
    const QString own = custom + "/Own Plug-ins";
    // Root's, left inside the prefix by an earlier install: one holds an
    // item, the other a folder the run makes.
    const QString leftover = prefix + "/lib/lumivane/modules";
    const QString module = leftover + "/lumivane-program.so";
    const QString rootsDoc = prefix + "/share/doc";
    writeFile(payload + "/share/doc/lumivane/a.txt", "a");
    QDir().mkpath(app);
    const QStringList withRights{module, rootsDoc + "/lumivane", rootsDoc + "/lumivane/a.txt",
                                 app + "/Presets/Scripts/Amplon 3.jsx", app + "/Plug-ins/amplon.so",
                                 custom + "/amplon.so"};
    struct Run {
        InstallFilesController::Outcome outcome;
        QString failure;
        QStringList messages;
        QStringList alerted;
    };
    const auto run = [&](const QByteArray& mode) {
        pkexec.setMode(mode);
        QFile::remove(pkexec.folder() + "/calls");
        QDir(prefix).removeRecursively();
        QDir(custom).removeRecursively();
        QDir(app).removeRecursively();
        QDir().mkpath(app);
        QDir().mkpath(leftover);
        QDir().mkpath(rootsDoc);
        InstallFilesController controller(payload, prefix);
        controller.setRunningAsRoot(false);
        controller.setRightsHelper(QStringLiteral(LV_INSTALLER_HELPER));
        controller.setWriteCheck([&](const QString& folder) {
            return !(folder.startsWith(system) || folder.startsWith(leftover) || folder.startsWith(rootsDoc))
                   || folder.startsWith(own);
        });
        controller.setPlugInFolders({{QStringLiteral("Vudivoder 2024"), app + "/Plug-ins", app},
                                     {QStringLiteral("Custom"), custom},
                                     {QStringLiteral("Own host"), own}});
        Run result;
        controller.setItemAlert([&](const QString& destination, const QString&) { result.alerted << destination; });
        result.outcome = controller.install();
        result.failure = controller.failure();
        result.messages = controller.messages();
        return result;
    };
    const QStringList copiedLines{"Vudivoder 2024: the installer's items were copied into " + app,
                                  "Vudivoder 2024: the filter plug-ins were copied into " + app + "/Plug-ins",
                                  "Custom: the filter plug-ins were copied into " + custom};
    const QStringList waitingLines{"Vudivoder 2024: the installer's items wait for administrator rights to go into " + app,
                                   "Vudivoder 2024: the filter plug-ins wait for administrator rights to go into " + app
                                       + "/Plug-ins",
                                   "Custom: the filter plug-ins wait for administrator rights to go into " + custom};
    const struct {
        const char* mode;
        InstallFilesController::Outcome outcome;
        const char* says;
    } refusals[] = {
        {"cancel", InstallFilesController::Cancelled, "the administrator's password was not given (5530): the 6 items"},
        {"refuse", InstallFilesController::Refused, "administrator rights were refused (5531): the 6 items"},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.mode);
        const Run refused = run(refusal.mode);
        EXPECT_EQ(refused.outcome, refusal.outcome);
        EXPECT_TRUE(refused.failure.contains(refusal.says)) << refused.failure.toStdString();
        EXPECT_TRUE(refused.failure.contains("what was installed with this user's rights stays"))
            << refused.failure.toStdString();
        EXPECT_TRUE(refused.alerted.isEmpty());
        EXPECT_EQ(pkexec.calls().count('\n'), 1) << pkexec.calls().toStdString();
        // Only what was written is said to be copied; the rest waited.
        for (const QString& line : copiedLines)
            EXPECT_FALSE(refused.messages.contains(line)) << line.toStdString();
        for (const QString& line : waitingLines)
            EXPECT_TRUE(refused.messages.contains(line)) << line.toStdString();
        EXPECT_TRUE(refused.messages.contains("Own host: the filter plug-ins were copied into " + own));
        // What needed the rights is not there; the rest is, and is listed.
        for (const QString& path : withRights)
            EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
        EXPECT_EQ(readFile(own + "/amplon.so"), "module");
        EXPECT_TRUE(QFileInfo(prefix + "/bin/lumivane").isExecutable());
        const QByteArray log = readFile(PlugInFilesModel(prefix).installerLogPath());
        EXPECT_TRUE(log.contains((prefix + "/bin/lumivane\n").toUtf8())) << log.toStdString();
        EXPECT_TRUE(log.contains((own + "/amplon.so\n").toUtf8())) << log.toStdString();
        for (const QString& path : withRights)
            EXPECT_FALSE(log.contains((path + "\n").toUtf8())) << path.toStdString();
        // The steps after the copy ran: the MIME database was rebuilt.
        EXPECT_EQ(QFileInfo::exists(prefix + "/share/mime/mime.cache"),
                  !QStandardPaths::findExecutable("update-mime-database").isEmpty());
    }

    const Run installed = run("run");
    qputenv("PATH", savedPath);
    qunsetenv("LV_INSTALLER_HELPER_ROOT");
    ASSERT_EQ(installed.outcome, InstallFilesController::Installed) << installed.failure.toStdString();
    EXPECT_TRUE(installed.alerted.isEmpty()) << installed.alerted.join(", ").toStdString();
    // Said to be copied once they are in place, after the copy with rights.
    const int rightsLine = installed.messages.indexOf(
        "6 of the items go into folders this user may not write: they are copied with administrator rights");
    for (int i = 0; i < copiedLines.size(); ++i) {
        EXPECT_LT(installed.messages.indexOf(waitingLines.at(i)), rightsLine) << waitingLines.at(i).toStdString();
        EXPECT_GT(installed.messages.indexOf(copiedLines.at(i)), rightsLine) << copiedLines.at(i).toStdString();
    }
    EXPECT_EQ(readFile(app + "/Presets/Scripts/Amplon 3.jsx"), "script");
    EXPECT_EQ(readFile(app + "/Plug-ins/amplon.so"), "module");
    EXPECT_EQ(readFile(custom + "/amplon.so"), "module");
    EXPECT_EQ(readFile(own + "/amplon.so"), "module");
    EXPECT_EQ(readFile(module), "#!/bin/sh\nexit 0\n");
    EXPECT_EQ(readFile(rootsDoc + "/lumivane/a.txt"), "a");
    // Copied with the payload's modes; the folders the helper made are
    // writable by their owner (root) alone.
    EXPECT_TRUE(QFileInfo(module).isExecutable());
    for (const QString& folder : {rootsDoc + "/lumivane", app + "/Plug-ins", app + "/Presets/Scripts"})
        EXPECT_EQ(modeOf(folder), 0755u) << folder.toStdString();
    EXPECT_TRUE(installed.messages.contains(
        "6 of the items go into folders this user may not write: they are copied with administrator rights"));
    // One password for all of them, asked after the user's own items went in.
    const QList<QByteArray> calls = pkexec.calls().split('\n');
    ASSERT_EQ(calls.size(), 2) << pkexec.calls().toStdString();
    EXPECT_TRUE(calls.first().startsWith(LV_INSTALLER_HELPER " install-items /")) << calls.first().toStdString();
    EXPECT_TRUE(calls.first().endsWith(" " + prefix.toUtf8())) << calls.first().toStdString();
    EXPECT_GT(installed.messages.indexOf(
                  "6 of the items go into folders this user may not write: they are copied with administrator rights"),
              installed.messages.indexOf("Installing lumivane"));
    // Each item once, listed, the host's as the host's, for the uninstaller.
    const QByteArray checksums = readFile(PlugInFilesModel(prefix).checksumListPath());
    EXPECT_TRUE(checksums.contains(fileChecksum(module) + " " + module.toUtf8() + "\n")) << checksums.toStdString();
    EXPECT_TRUE(checksums.contains("folder " + rootsDoc.toUtf8() + "/lumivane\n")) << checksums.toStdString();
    EXPECT_FALSE(checksums.contains("folder " + leftover.toUtf8() + "\n")) << "root's, not the run's";
    for (const QString& path : withRights.mid(3) + QStringList{own + "/amplon.so"}) {
        EXPECT_EQ(installed.messages.count("Installing " + QFileInfo(path).fileName()),
                  path.endsWith(".so") ? 4 : 1) << path.toStdString();
        EXPECT_TRUE(checksums.contains("host-" + fileChecksum(path) + " " + path.toUtf8() + "\n")) << path.toStdString();
    }
}

// pkexec that cannot be run (here the helper is missing) is no refused
// password: the items that need the rights are not installed, the window is
// told once, the log says so, and the run ends as failed.
TEST_F(InstallFilesControllerTest, RightsThatCannotBeAskedForAreToldToTheWindowOnce)
{
    writeFile(payload + "/lib/lumivane/plugins/amplon.so", "module");
    const QString system = root + "/system/Plug-ins";
    InstallFilesController controller(payload, prefix);
    controller.setRunningAsRoot(false);
    controller.setRightsHelper(root + "/no such helper");
    controller.setWriteCheck([&](const QString& folder) { return !folder.startsWith(root + "/system"); });
    controller.setPlugInFolders({{QStringLiteral("Host"), system}});
    QStringList told;
    controller.setRightsAlert([&](const QString& title, const QString& text) { told << title + ": " + text; });
    QStringList alerted;
    controller.setItemAlert([&](const QString& destination, const QString&) { alerted << destination; });
    EXPECT_EQ(controller.install(), InstallFilesController::CopyFailed);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.first().startsWith("Administrator rights: Administrator rights cannot be asked for"))
        << told.first().toStdString();
    EXPECT_TRUE(alerted.isEmpty());
    EXPECT_EQ(controller.messages().filter("pkexec permit with rights error").size(), 1);
    EXPECT_TRUE(controller.failure().contains(system + "/amplon.so")) << controller.failure().toStdString();
    EXPECT_FALSE(QFileInfo::exists(system + "/amplon.so"));
    EXPECT_TRUE(QFileInfo(prefix + "/bin/lumivane").isExecutable());
}

// Folders the run makes ask for 0775, less the user's umask (which keeps
// them from being written by others unless the user allows it); an item
// already in place is said to be replaced.
TEST_F(InstallFilesControllerTest, MadeFoldersAsk0775OfTheUmaskAndAReplacedItemIsLogged)
{
    const struct {
        mode_t umask;
        unsigned mode;
    } cases[] = {{002, 0775}, {022, 0755}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.umask);
        QDir(prefix).removeRecursively();
        const mode_t saved = ::umask(c.umask);
        const InstallFilesController::Outcome outcome = install();
        ::umask(saved);
        ASSERT_EQ(outcome, InstallFilesController::Installed) << failure.toStdString();
        for (const QString& folder : {prefix, prefix + "/bin", prefix + "/share/applications"})
            EXPECT_EQ(modeOf(folder), c.mode) << folder.toStdString();
        EXPECT_FALSE(messages.contains("removing existing file..."));
    }
    ASSERT_EQ(install(), InstallFilesController::Installed) << failure.toStdString();
    const int removing = messages.indexOf("removing existing file...");
    ASSERT_GE(removing, 1);
    EXPECT_TRUE(messages.at(removing - 1).startsWith("Installing ")) << messages.at(removing - 1).toStdString();
}

// The photo-library host: its items (files/LIGHTROOM) go into its folder, and
// the install tree's plug-in packages for it are installed only when it is
// among the hosts.
TEST_F(InstallFilesControllerTest, ThePhotoLibraryHostsItemsAndPackageGoOnlyWithThatHost)
{
    const QString package = "/share/Lumivane Software/Lumivane X7/Lumivane X7.lrplugin";
    writeFile(payload + package + "/Info.lua", "return {}");
    writeFile(root + "/files/LIGHTROOM/External Editor Presets/Lumivane X7.lrtemplate", "preset");
    const QString lightRoom = root + "/home/Adobe/Lightroom";
    for (const bool chosen : {false, true}) {
        SCOPED_TRACE(chosen);
        QDir(prefix).removeRecursively();
        InstallFilesController controller(payload, prefix);
        controller.setRunningAsRoot(false);
        if (chosen)
            controller.setPlugInFolders({{QStringLiteral("Adobe Lightroom Classic"), QString(), QString(), lightRoom}});
        ASSERT_EQ(controller.install(), InstallFilesController::Installed) << controller.failure().toStdString();
        EXPECT_EQ(QFile::exists(prefix + package + "/Info.lua"), chosen);
        EXPECT_EQ(readFile(lightRoom + "/External Editor Presets/Lumivane X7.lrtemplate"), chosen ? "preset" : "");
        // The rest of the product folder is installed either way.
        EXPECT_TRUE(QFile::exists(prefix + "/share/mime/packages/lumivane.xml"));
    }
}

// A company's support folder gives the entries of its product folders only:
// a plain file lying directly in it (where the installer keeps its own log
// and identifier) is not installed.
TEST_F(InstallFilesControllerTest, OnlyTheProductFoldersOfACompanyFolderAreInstalled)
{
    for (const char* company : {"Lumivane Software", "Brackenfold"}) {
        writeFile(payload + "/share/" + company + "/stray.txt", "stray");
        writeFile(payload + "/share/" + company + "/Product/Looks/Warm.r1o", "look");
    }
    writeFile(payload + "/share/Lumivane Software/Lumivane X7 Installer.log", "/payload/log\n");
    ASSERT_EQ(install(), InstallFilesController::Installed) << failure.toStdString();
    for (const char* company : {"Lumivane Software", "Brackenfold"}) {
        SCOPED_TRACE(company);
        EXPECT_FALSE(QFile::exists(prefix + "/share/" + company + "/stray.txt"));
        EXPECT_EQ(readFile(prefix + "/share/" + company + "/Product/Looks/Warm.r1o"), "look");
    }
    EXPECT_FALSE(readFile(PlugInFilesModel(prefix).installerLogPath()).contains("/payload/log"));
}

// An item that cannot be put in place (a folder of the user's where the
// file goes) is alerted once, naming it; the items after it are still
// installed and listed, no host gets plug-ins after it, and the run ends
// as failed.
TEST_F(InstallFilesControllerTest, AnItemThatCannotBeInstalledIsAlertedAndTheRunGoesOn)
{
    writeFile(payload + "/share/doc/lumivane/a.txt", "a");
    writeFile(payload + "/share/doc/lumivane/b.txt", "b");
    writeFile(payload + "/lib/lumivane/plugins/amplon.so", "module");
    const QString blocked = prefix + "/share/doc/lumivane/a.txt";
    writeFile(blocked + "/the user's.txt", "kept");
    const QString hostFolder = root + "/host/Plug-ins";
    InstallFilesController controller(payload, prefix);
    controller.setRunningAsRoot(false);
    controller.setPlugInFolders({{QStringLiteral("Host"), hostFolder}});
    QStringList alerted;
    controller.setItemAlert([&](const QString& destination, const QString&) { alerted << destination; });
    EXPECT_EQ(controller.install(), InstallFilesController::CopyFailed);
    EXPECT_EQ(alerted, QStringList{blocked});
    EXPECT_TRUE(controller.failure().contains(blocked)) << controller.failure().toStdString();
    EXPECT_EQ(controller.messages().filter("Could not install file: " + blocked + " (").size(), 1);
    EXPECT_EQ(readFile(blocked + "/the user's.txt"), "kept");
    EXPECT_EQ(readFile(prefix + "/share/doc/lumivane/b.txt"), "b");
    EXPECT_TRUE(QFileInfo(prefix + "/bin/lumivane").isExecutable());
    const QByteArray log = readFile(PlugInFilesModel(prefix).installerLogPath());
    EXPECT_TRUE(log.contains((prefix + "/share/doc/lumivane/b.txt\n").toUtf8()));
    EXPECT_FALSE(log.contains((blocked + "\n").toUtf8()));
    EXPECT_FALSE(QFileInfo::exists(hostFolder + "/amplon.so"));
}

// Replacing the settings router takes the former company's router away
// (a folder, with a link inside it that is removed, not followed); a first
// install leaves it, and a former company folder that is a link is never
// gone into.
TEST_F(InstallFilesControllerTest, ReplacingTheRouterRemovesTheFormerCompanysRouterOnlyInItsOwnFolder)
{
    const QString former = prefix + "/share/Brackenfold/Brackenfold Vezevidi Davudure Rivuzi";
    EXPECT_EQ(PlugInFilesModel(prefix).formerSettingsRouterPath(), former);
    const QString outside = root + "/outside";
    writeFile(outside + "/kept.txt", "the user's");
    auto makeFormer = [&] {
        writeFile(former + "/bin/router", "#!/bin/sh\n", true);
        ASSERT_TRUE(QFile::link(outside, former + "/elsewhere"));
    };
    makeFormer();
    writeFile(prefix + "/share/Brackenfold/Lumivane X5/Look.r1o", "a user's setting");

    ASSERT_EQ(install(), InstallFilesController::Installed) << failure.toStdString();
    EXPECT_TRUE(QFileInfo::exists(former + "/bin/router")) << "nothing was replaced";

    ASSERT_EQ(install(), InstallFilesController::Installed) << failure.toStdString();
    EXPECT_FALSE(QFileInfo::exists(former));
    EXPECT_TRUE(messages.contains("removing the former settings router " + former)) << messages.join('\n').toStdString();
    EXPECT_EQ(readFile(outside + "/kept.txt"), "the user's");
    EXPECT_EQ(readFile(prefix + "/share/Brackenfold/Lumivane X5/Look.r1o"), "a user's setting");

    // The former company folder a link to elsewhere: nothing is removed there.
    QDir(prefix + "/share/Brackenfold").removeRecursively();
    const QString linkedCompany = root + "/linked-company";
    writeFile(linkedCompany + "/Brackenfold Vezevidi Davudure Rivuzi/bin/router", "#!/bin/sh\n", true);
    ASSERT_TRUE(QFile::link(linkedCompany, prefix + "/share/Brackenfold"));
    ASSERT_EQ(install(), InstallFilesController::Installed) << failure.toStdString();
    EXPECT_TRUE(QFileInfo::exists(linkedCompany + "/Brackenfold Vezevidi Davudure Rivuzi/bin/router"));
    EXPECT_TRUE(messages.contains(former + " stays: " + prefix + "/share/Brackenfold is no folder of its own"))
        << messages.join('\n').toStdString();

    // The router replaced with administrator rights (its folder this user's
    // no longer): the former one goes once the new one is in place.
    QFile::remove(prefix + "/share/Brackenfold");
    makeFormer();
    const StandInPkexec pkexec(root + "/stand-ins");
    const QByteArray savedPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(pkexec.folder()) + ":" + savedPath);
    InstallFilesController controller(payload, prefix);
    controller.setRunningAsRoot(false);
    controller.setRightsHelper(QStringLiteral(LV_INSTALLER_HELPER));
    controller.setWriteCheck([&](const QString& folder) { return folder != prefix + "/bin"; });
    const InstallFilesController::Outcome outcome = controller.install();
    qputenv("PATH", savedPath);
    ASSERT_EQ(outcome, InstallFilesController::Installed) << controller.failure().toStdString();
    EXPECT_TRUE(pkexec.calls().contains(" install-items ")) << pkexec.calls().toStdString();
    EXPECT_FALSE(QFileInfo::exists(former));
    EXPECT_TRUE(controller.messages().contains("removing the former settings router " + former));
}

// The progress line names the item, not its whole destination.
TEST(InstallFilesProgress, NamesTheItemBeingInstalled)
{
    EXPECT_EQ(InstallFilesController::progressText("/home/a/.local/bin/lumivane"), "Installing lumivane");
    EXPECT_EQ(InstallFilesController::progressText("/p/share/Lumivane Software/Lumivane X7/ExternalEditors.csv"),
              "Installing ExternalEditors.csv");
}

TEST_F(InstallFilesControllerTest, AReinstallKeepsTheFirstRunsFoldersInTheRecord)
{
    ASSERT_EQ(install(), InstallFilesController::Installed) << failure.toStdString();
    const QByteArray first = readFile(PlugInFilesModel(prefix).checksumListPath());
    ASSERT_TRUE(first.contains("folder " + prefix.toUtf8() + "/bin\n"));
    ASSERT_EQ(install(), InstallFilesController::Installed);
    InstallRecord record;
    QString error;
    ASSERT_TRUE(InstallRecord::read(PlugInFilesModel(prefix).installerLogPath(),
                                    PlugInFilesModel(prefix).checksumListPath(), &record, nullptr, &error));
    for (const char* folder : {"/bin", "/lib/lumivane", "/share/applications", "/share/Lumivane Software"})
        EXPECT_TRUE(record.contains(prefix + folder)) << folder;
    EXPECT_EQ(record.entries.size(), InstallRecord::parse(readFile(PlugInFilesModel(prefix).installerLogPath()),
                                                          first, nullptr).entries.size());
}

TEST_F(InstallFilesControllerTest, StaleManifestsOfTheUsersProductFoldersGo)
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString product = data + "/Lumivane Software/Lumivane X7";
    writeFile(product + "/Looks/manifest.xml", "stale");
    writeFile(product + "/Looks/Manifest.xml", "other case");
    writeFile(data + "/Brackenfold/Canvora 4/manifest.xml", "stale");
    writeFile(product + "/.hidden/manifest.xml", "hidden");
    ASSERT_EQ(install(), InstallFilesController::Installed) << failure.toStdString();
    EXPECT_FALSE(QFile::exists(product + "/Looks/manifest.xml"));
    EXPECT_FALSE(QFile::exists(data + "/Brackenfold/Canvora 4/manifest.xml"));
    EXPECT_TRUE(QFile::exists(product + "/Looks/Manifest.xml"));
    EXPECT_TRUE(QFile::exists(product + "/.hidden/manifest.xml"));
}

TEST_F(InstallFilesControllerTest, RefusesRootAndAPayloadWithoutTheMainProgram)
{
    InstallFilesController asRoot(payload, prefix);
    asRoot.setRunningAsRoot(true);
    EXPECT_EQ(asRoot.install(), InstallFilesController::Refused);
    EXPECT_FALSE(QFileInfo::exists(prefix));
    QFile::remove(payload + "/bin/lumivane");
    EXPECT_EQ(install(), InstallFilesController::PayloadIncomplete);
    EXPECT_EQ(failure, "payload: Lumivane X7 (bin/lumivane) is missing from the payload");
    EXPECT_FALSE(QFileInfo::exists(PlugInFilesModel(prefix).installerLogPath()));
}

// Told to replace only what is not newer, a run keeps a program the user
// put in place after the install, and replaces the rest, whose copies keep
// the payload's times.
TEST_F(InstallFilesControllerTest, ALinkInAnItemsPlaceIsReplacedAndWhatItNamesIsLeftAlone)
{
    const QString outside = root + "/elsewhere/mine";
    writeFile(outside, "the user's own file", true);
    QDir().mkpath(prefix + "/bin");
    ASSERT_TRUE(QFile::link(outside, prefix + "/bin/lumivane"));
    ASSERT_EQ(install(), InstallFilesController::Installed) << failure.toStdString();
    EXPECT_FALSE(QFileInfo(prefix + "/bin/lumivane").isSymLink());
    EXPECT_EQ(readFile(prefix + "/bin/lumivane"), readFile(payload + "/bin/lumivane"));
    EXPECT_EQ(readFile(outside), "the user's own file");
}

TEST_F(InstallFilesControllerTest, ReplacingByTimeKeepsANewerInstalledFile)
{
    ASSERT_EQ(install(), InstallFilesController::Installed) << failure.toStdString();
    const QString program = prefix + "/bin/lumivane";
    const QString router = prefix + "/bin/lumivane-settings-router";
    EXPECT_EQ(QFileInfo(router).lastModified(), QFileInfo(payload + "/bin/lumivane-settings-router").lastModified());
    writeFile(program, "#!/bin/sh\necho mine\n", true);
    {
        QFile newer(program);
        ASSERT_TRUE(newer.open(QIODevice::ReadWrite));
        ASSERT_TRUE(newer.setFileTime(QDateTime::currentDateTime().addDays(1), QFileDevice::FileModificationTime));
    }
    writeFile(router, "stale", true);
    {
        QFile older(router);
        ASSERT_TRUE(older.open(QIODevice::ReadWrite));
        ASSERT_TRUE(older.setFileTime(QDateTime::currentDateTime().addYears(-1), QFileDevice::FileModificationTime));
    }
    InstallFilesController byTime(payload, prefix);
    byTime.setRunningAsRoot(false);
    byTime.setReplace(InstallFilesController::Replace::WhenNotNewer);
    ASSERT_EQ(byTime.install(), InstallFilesController::Installed) << byTime.failure().toStdString();
    EXPECT_EQ(readFile(program), "#!/bin/sh\necho mine\n");
    EXPECT_TRUE(byTime.messages().contains("kept " + program + ": it is newer than the installer's copy"));
    EXPECT_EQ(readFile(router), readFile(payload + "/bin/lumivane-settings-router"));
    // Replacing everything, as the wizard and quiet mode do, takes it back.
    ASSERT_EQ(install(), InstallFilesController::Installed);
    EXPECT_EQ(readFile(program), readFile(payload + "/bin/lumivane"));
}

TEST(ToolRun, AToolCountsOnlyWhenItEndsByItselfWithStatusZero)
{
    ToolRun ok("sh", {"-c", "exit 0"});
    EXPECT_TRUE(ok.run());
    ToolRun failing("sh", {"-c", "echo broken >&2; exit 3"});
    EXPECT_FALSE(failing.run());
    EXPECT_EQ(failing.failure(), "sh exited with status 3: broken");
    ToolRun killed("sh", {"-c", "kill -9 $$"});
    EXPECT_FALSE(killed.run());
    EXPECT_EQ(killed.failure(), "sh crashed");
    ToolRun missing("lumivane-no-such-tool", {});
    EXPECT_FALSE(missing.run());
    EXPECT_EQ(missing.failure(), "lumivane-no-such-tool was not found (install its Debian package)");
}

// By the process's executable, not its name: a program of the same name
// elsewhere does not count.
TEST(RunningPrograms, MatchesTheExecutableNotTheName)
{
    QTemporaryDir dir;
    const QString copy = dir.path() + "/sleep";
    ASSERT_TRUE(QFile::copy(QStandardPaths::findExecutable("sleep"), copy));
    QFile::setPermissions(copy, QFile::permissions(copy) | QFileDevice::ExeOwner);
    QProcess other;
    other.start(QStandardPaths::findExecutable("sleep"), {"30"});
    ASSERT_TRUE(other.waitForStarted());
    EXPECT_TRUE(runningPrograms({copy}).isEmpty());
    QProcess ours;
    ours.start(copy, {"30"});
    ASSERT_TRUE(ours.waitForStarted());
    EXPECT_EQ(runningPrograms({copy, dir.path() + "/missing"}), QStringList{QFileInfo(copy).canonicalFilePath()});
    other.kill();
    ours.kill();
    other.waitForFinished();
    ours.waitForFinished();
}

} // namespace
