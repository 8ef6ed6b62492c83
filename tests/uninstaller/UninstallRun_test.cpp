#include "UninstallRun.h"

#include "FileChecksum.h"
#include "HelperCommand.h"
#include "HelperResult.h"
#include "InstallRecord.h"
#include "PlugInFilesModel.h"
#include "StandInPkexec.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>
#include <unistd.h>
#include <utility>

namespace {

using Kind = InstallRecord::Kind;

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList tree(const QString& folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next().mid(folder.size());
    found.sort();
    return found;
}

// A prefix as a user's ~/.local is, with what one install run put into it
// and its record.
class UninstallRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        base = QFileInfo(root.path()).canonicalFilePath();
        prefix = base + "/local";
        for (const char* top : {"/bin", "/lib", "/share"})
            QDir().mkpath(prefix + top);
        writeFile(prefix + "/bin/other-program", "someone else's");
        writeFile(base + "/outside/secret", "keep me");
        before = tree(prefix);

        record.prefix = prefix;
        folder(prefix + "/lib/lumivane");
        file(prefix + "/lib/lumivane/UninstallerHelper", "helper");
        file(prefix + "/bin/lumivane", "program");
        folder(prefix + "/share/Lumivane Software");
        folder(prefix + "/share/Lumivane Software/Lumivane X7");
        file(prefix + "/share/Lumivane Software/Lumivane X7/ExternalEditors.csv", "row\n");
        QFile::link(prefix + "/bin/lumivane", prefix + "/bin/lumivane-x7");
        record.add(Kind::Link, prefix + "/bin/lumivane-x7");
    }

    void folder(const QString& path)
    {
        QDir().mkpath(path);
        record.add(Kind::Folder, path);
    }
    void file(const QString& path, const QByteArray& bytes)
    {
        writeFile(path, bytes);
        record.add(Kind::File, path, fileChecksum(path));
    }
    void writeRecord()
    {
        const PlugInFilesModel files(prefix);
        QString error;
        ASSERT_TRUE(record.write(files.installerLogPath(), files.checksumListPath(), &error)) << error.toStdString();
    }
    QString logPath() const { return PlugInFilesModel(prefix).installerLogPath(); }

    QTemporaryDir root;
    QString base;
    QString prefix;
    QStringList before;
    InstallRecord record;
};

TEST_F(UninstallRunTest, RemovesWhatItInstalledAndRestoresThePrefix)
{
    writeRecord();
    UninstallRun run(logPath());
    run.setRunningAsRoot(false);
    ASSERT_TRUE(run.run()) << run.failureText().toStdString();
    EXPECT_EQ(tree(prefix), before);
    EXPECT_TRUE(run.kept().isEmpty()) << run.kept().join('\n').toStdString();
    EXPECT_TRUE(run.refused().isEmpty());
}

// Amplon 3 used in the home after the install (its program run there, on a
// photograph that is not there: it writes its settings file and makes its
// settings folders), Qt's file dialog's state beside it, and a setting the
// user saved; then the uninstall. Its empty settings folders go, the
// user's setting stays with the folders that hold it; where the install
// made the configuration folder, the home is left without it again (no
// amplon3.conf, no QtProject.conf), and one that was there before keeps
// those files.
class UninstallAfterUseTest : public UninstallRunTest
{
protected:
    void UseAmplonThenUninstall(bool madeConfig)
    {
#ifndef LV_AMPLON3_PROGRAM
        GTEST_SKIP() << "this build has no Amplon 3";
#else
        // In the home, where the guard lets configuration entries go.
        const QString config = QDir::homePath() + "/" + QFileInfo(base).fileName() + "/.config";
        const QString data = prefix + "/share";
        QDir().mkpath(config);
        if (madeConfig)
            record.add(Kind::ConfigFolder, config);
        writeRecord();
        // The folders as the program and the uninstaller find them, not the
        // test mode's, until the test ends.
        struct RealFolders
        {
            RealFolders(QString const& config, QString const& data)
            {
                qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
                qputenv("XDG_DATA_HOME", data.toLocal8Bit());
                QStandardPaths::setTestModeEnabled(false);
            }
            ~RealFolders()
            {
                QStandardPaths::setTestModeEnabled(true);
                qunsetenv("XDG_CONFIG_HOME");
                qunsetenv("XDG_DATA_HOME");
            }
        } const folders(config, data);
        QProcess amplon;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        amplon.setProcessEnvironment(env);
        amplon.start(LV_AMPLON3_PROGRAM, {"-f:" + base + "/missing.jpg"});
        ASSERT_TRUE(amplon.waitForFinished(60000));
        const QString conf = config + "/Lumivane Software/amplon3.conf";
        ASSERT_TRUE(QFile::exists(conf)) << amplon.readAllStandardError().toStdString();
        ASSERT_TRUE(QFileInfo(data + "/Brackenfold/Amplon 3/Size-Presets").isDir());
        writeFile(config + "/QtProject.conf", "[FileDialog]\nhistory=@Invalid()\nlastVisited=file:///home\n");
        const QString mine = data + "/Brackenfold/Amplon 3/Amplon/Mine.r1o";
        writeFile(mine, "<setting set=\"Amplon 3\" filter=\"Amplon\"/>\n");

        UninstallRun run(logPath());
        run.setRunningAsRoot(false);
        ASSERT_TRUE(run.run()) << run.failureText().toStdString();
        EXPECT_EQ(readFile(mine), "<setting set=\"Amplon 3\" filter=\"Amplon\"/>\n");
        QStringList expected = before;
        expected << "/share/Brackenfold" << "/share/Brackenfold/Amplon 3" << "/share/Brackenfold/Amplon 3/Amplon"
                 << "/share/Brackenfold/Amplon 3/Amplon/Mine.r1o";
        expected.sort();
        EXPECT_EQ(tree(prefix).join('\n').toStdString(), expected.join('\n').toStdString());
        EXPECT_EQ(QFileInfo::exists(config), !madeConfig) << tree(config).join(' ').toStdString();
        EXPECT_EQ(QFile::exists(conf), !madeConfig);
        EXPECT_EQ(QFile::exists(config + "/QtProject.conf"), !madeConfig);
#endif
    }
};

TEST_F(UninstallAfterUseTest, AConfigurationFolderTheInstallMadeGoesWithWhatAmplonWroteThere)
{
    UseAmplonThenUninstall(true);
}

TEST_F(UninstallAfterUseTest, AConfigurationFolderThatWasThereKeepsTheSettingsFiles)
{
    UseAmplonThenUninstall(false);
}

TEST_F(UninstallRunTest, KeepsAChangedFileAndNamesIt)
{
    writeRecord();
    const QString table = prefix + "/share/Lumivane Software/Lumivane X7/ExternalEditors.csv";
    writeFile(table, "my own editor row\n");
    UninstallRun run(logPath());
    run.setRunningAsRoot(false);
    ASSERT_TRUE(run.run());
    EXPECT_EQ(readFile(table), "my own editor row\n");
    EXPECT_EQ(run.kept(), QStringList({table + ": changed since it was installed",
                                       prefix + "/share/Lumivane Software/Lumivane X7: not empty",
                                       prefix + "/share/Lumivane Software: not empty"}));
    EXPECT_FALSE(QFile::exists(prefix + "/bin/lumivane"));
    EXPECT_FALSE(QFile::exists(logPath()));
}

// The record lies where the user may write: lines added to it by anyone of
// that user reach nothing outside the prefix, and links are not followed.
TEST_F(UninstallRunTest, LinesAddedToTheRecordReachNothingOutsideThePrefix)
{
    QFile::link(base + "/outside", prefix + "/share/out");
    record.add(Kind::File, base + "/outside/secret", fileChecksum(base + "/outside/secret"));
    record.add(Kind::File, prefix + "/share/out/secret", fileChecksum(base + "/outside/secret"));
    record.add(Kind::File, prefix + "/bin/../../outside/secret", fileChecksum(base + "/outside/secret"));
    record.add(Kind::Folder, prefix + "/share");
    record.add(Kind::Folder, prefix);
    writeRecord();
    UninstallRun run(logPath());
    run.setRunningAsRoot(false);
    ASSERT_TRUE(run.run());
    EXPECT_EQ(readFile(base + "/outside/secret"), "keep me");
    // Folder lines, even of the prefix, take only empty folders.
    EXPECT_TRUE(QFileInfo(prefix + "/share").isDir());
    EXPECT_TRUE(run.kept().contains(prefix + ": not empty")) << run.kept().join('\n').toStdString();
    EXPECT_EQ(run.refused().size(), 3) << run.refused().join('\n').toStdString();
    // The installed link went as a link: what it pointed to stays until its own line.
    EXPECT_FALSE(QFileInfo(prefix + "/bin/lumivane-x7").isSymLink());
}

// Qt takes a name opening with ":" for one of its resources, and a
// relative name is resolved against the working folder: lines of either
// kind, and a prefix of either kind, remove nothing there.
TEST_F(UninstallRunTest, ResourceNamesAndRelativeLinesRemoveNothingInTheWorkingFolder)
{
    const QString work = base + "/work";
    writeFile(work + "/bin/lumivane", "program");
    writeFile(work + "/:bin/lumivane", "program");
    QDir().mkpath(work + "/share/Lumivane Software");
    QDir().mkpath(work + "/:");
    const QStringList workBefore = tree(work);
    const QByteArray checksum = fileChecksum(work + "/bin/lumivane");
    const QString previous = QDir::currentPath();

    // The prefix named relative to the working folder (it lies in it), or
    // as a resource name: the run refuses the record.
    ASSERT_TRUE(QDir::setCurrent(base));
    for (const QString& named : {QStringLiteral("local"), QStringLiteral(":local")}) {
        record.prefix = named;
        writeRecord();
        UninstallRun other(logPath());
        other.setRunningAsRoot(false);
        EXPECT_FALSE(other.run()) << named.toStdString();
        EXPECT_TRUE(QFile::exists(prefix + "/bin/lumivane")) << named.toStdString();
    }

    record.prefix = prefix;
    ASSERT_TRUE(QDir::setCurrent(work));
    record.add(Kind::File, "bin/lumivane", checksum);
    record.add(Kind::File, ":bin/lumivane", checksum);
    record.add(Kind::File, ":/bin/lumivane", checksum);
    record.add(Kind::Folder, "share/Lumivane Software");
    record.add(Kind::Folder, ":");
    writeRecord();
    UninstallRun run(logPath());
    run.setRunningAsRoot(false);
    EXPECT_TRUE(run.run()) << run.failureText().toStdString();
    EXPECT_EQ(tree(prefix), before);
    QDir::setCurrent(previous);
    EXPECT_EQ(tree(work), workBefore);
}

// A host's folders lie outside the prefix: what the install put there (the
// filter plug-ins, the items for a host's application folder, the
// photo-library host's) goes with the uninstall as the record lists it; a
// copy the user changed, one that is no longer a plain file, one whose
// folder passes through a link and whatever the record does not list stay.
TEST_F(UninstallRunTest, WhatTheRecordListsInAHostsFoldersGoesUnlessItChanged)
{
    const QString host = base + "/Host Plug-ins";
    const QString app = base + "/Vudivoder 2024";
    folder(prefix + "/lib/lumivane/plugins");
    file(prefix + "/lib/lumivane/plugins/LumivaneX7Plugin.so", "plug-in");
    writeFile(base + "/elsewhere/Amplon 3.jsx", "script");
    QDir().mkpath(app);
    ASSERT_TRUE(QFile::link(base + "/elsewhere", app + "/Linked"));
    const struct {
        const char* what;
        QString path;
        QByteArray installed;
        QByteArray now; // empty: a folder in its place
        bool gone;
    } cases[] = {
        {"plug-in", host + "/LumivaneX7Plugin.so", "plug-in", "plug-in", true},
        {"application item", app + "/Presets/Scripts/Amplon 3.jsx", "script", "script", true},
        {"photo-library item", base + "/Lightroom/External Editor Presets/Lumivane X7.lrtemplate", "preset", "preset",
         true},
        {"changed", host + "/Amplon3Plugin.so", "sister plug-in", "sister plug-in, patched by the user", false},
        {"no longer a file", host + "/Replaced.so", "module", QByteArray(), false},
        {"through a link", app + "/Linked/Amplon 3.jsx", "script", "script", false},
    };
    for (const auto& c : cases) {
        if (c.now.isEmpty())
            QDir().mkpath(c.path);
        else if (!c.path.contains("/Linked/"))
            writeFile(c.path, c.now);
        writeFile(base + "/checksum", c.installed);
        record.add(Kind::HostFile, c.path, fileChecksum(base + "/checksum"));
    }
    QFile::remove(base + "/checksum");
    writeFile(host + "/OtherVendor.so", "another vendor's");
    writeRecord();

    UninstallRun run(logPath());
    run.setRunningAsRoot(false);
    ASSERT_TRUE(run.run()) << run.failureText().toStdString();
    for (const auto& c : cases)
        EXPECT_EQ(QFileInfo::exists(c.path), !c.gone) << c.what;
    EXPECT_TRUE(run.kept().contains(host + "/Amplon3Plugin.so: changed since it was installed"))
        << run.kept().join('\n').toStdString();
    EXPECT_TRUE(run.kept().contains(host + "/Replaced.so: no longer the file that was installed"))
        << run.kept().join('\n').toStdString();
    EXPECT_TRUE(run.refused().contains(app + "/Linked/Amplon 3.jsx: its folder passes through a link"))
        << run.refused().join('\n').toStdString();
    EXPECT_EQ(readFile(base + "/elsewhere/Amplon 3.jsx"), "script");
    EXPECT_EQ(readFile(host + "/OtherVendor.so"), "another vendor's");
    EXPECT_EQ(readFile(base + "/outside/secret"), "keep me");
    EXPECT_TRUE(QFileInfo(host).isDir());
}

// Host items a per-user install put in place with administrator rights (in
// a folder this user may not write) go with those rights: one run of the
// installed helper through pkexec (a stand-in here, running the built
// helper as the test's user) before anything else is removed; without the
// rights nothing is removed.
TEST_F(UninstallRunTest, HostItemsInAFolderTheUserMayNotWriteGoWithOnePasswordOrNothingGoes)
{
    const StandInPkexec pkexec(base + "/stand-ins");
    const QByteArray savedPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(pkexec.folder()) + ":" + savedPath);
    const QString helper = prefix + "/lib/lumivane/InstallerHelper";
    ASSERT_TRUE(QFile::copy(QStringLiteral(LV_INSTALLER_HELPER), helper));
    record.add(Kind::File, helper, fileChecksum(helper));
    const QString system = base + "/system/Plug-ins/LumivaneX7Plugin.so";
    const QString own = base + "/Host Plug-ins/Amplon3Plugin.so";
    for (const QString& path : {system, own}) {
        writeFile(path, "plug-in");
        record.add(Kind::HostFile, path, fileChecksum(path));
    }
    writeRecord();
    const auto run = [&](const QByteArray& mode) {
        pkexec.setMode(mode);
        auto uninstall = std::make_unique<UninstallRun>(logPath());
        uninstall->setRunningAsRoot(false);
        uninstall->setWriteCheck([&](const QString& folder) { return !folder.startsWith(base + "/system"); });
        uninstall->run();
        return uninstall;
    };

    const auto cancelled = run("cancel");
    EXPECT_EQ(cancelled->failure(), UninstallRun::NotAuthorized);
    EXPECT_TRUE(cancelled->failureText().contains("administrator rights were not given (5530)"))
        << cancelled->failureText().toStdString();
    for (const QString& path : {system, own, prefix + "/bin/lumivane", logPath()})
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    QFile::remove(pkexec.folder() + "/calls");

    const auto removed = run("run");
    qputenv("PATH", savedPath);
    EXPECT_EQ(removed->failure(), UninstallRun::None) << removed->failureText().toStdString();
    EXPECT_FALSE(QFileInfo::exists(system));
    EXPECT_FALSE(QFileInfo::exists(own));
    EXPECT_TRUE(removed->removed().contains(system));
    EXPECT_EQ(pkexec.calls(), (helper + " remove-host-items " + prefix + " " + system + "\n").toUtf8());
    EXPECT_EQ(tree(prefix), before);
    EXPECT_TRUE(removed->kept().isEmpty()) << removed->kept().join('\n').toStdString();
}

TEST_F(UninstallRunTest, RefusesRootAndARecordNamingAnotherPrefix)
{
    writeRecord();
    UninstallRun asRoot(logPath());
    asRoot.setRunningAsRoot(true);
    EXPECT_FALSE(asRoot.run());
    EXPECT_EQ(asRoot.failure(), UninstallRun::RunAsRoot);
    EXPECT_TRUE(QFile::exists(prefix + "/bin/lumivane"));

    record.prefix = "/";
    writeRecord();
    UninstallRun elsewhere(logPath());
    elsewhere.setRunningAsRoot(false);
    EXPECT_FALSE(elsewhere.run());
    EXPECT_EQ(elsewhere.failure(), UninstallRun::PrefixMismatch);
    EXPECT_TRUE(QFile::exists(prefix + "/bin/lumivane"));

    UninstallRun missing(base + "/nowhere/share/Lumivane Software/Lumivane X7 Installer.log");
    missing.setRunningAsRoot(false);
    EXPECT_FALSE(missing.run());
    EXPECT_EQ(missing.failure(), UninstallRun::LogUnreadable);
}

TEST_F(UninstallRunTest, TheHelperKeepsItsArgumentsAndResultLines)
{
    QByteArray out;
    EXPECT_EQ(HelperCommand::run({"UninstallLogFile", "Brackenfold"}, &out), HelperCommand::kBadArguments);
    EXPECT_TRUE(out.endsWith("UninstallerHelperFailure 64\n")) << out.toStdString();

    writeRecord();
    writeFile(prefix + "/bin/lumivane", "changed");
    out.clear();
    const int status = HelperCommand::run({"UninstallLogFile", "Brackenfold", "Lumivane Software", logPath()}, &out);
    if (::geteuid() == 0) {
        // Run as root (as CI is), the helper refuses before it reads anything.
        EXPECT_EQ(status, UninstallRun::RunAsRoot);
        EXPECT_TRUE(out.endsWith("UninstallerHelperFailure 1\n")) << out.toStdString();
        return;
    }
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(out.contains("kept " + prefix.toUtf8() + "/bin/lumivane: changed since it was installed\n"));
    EXPECT_TRUE(out.endsWith("UninstallerHelperSuccess\n")) << out.toStdString();
}

// The package's uninstaller hands the removal to the package manager with
// administrator rights; without them (the password dialog dismissed, the
// user refused: a stand-in pkexec answers as the real one does) nothing is
// removed and the failure line carries the authorization's code.
TEST(UninstallerHelperPackage, APackageRemovalWithoutTheRightsFailsWithTheAuthorizationsCode)
{
    EXPECT_EQ(HelperCommand::argumentsFor("/usr"),
              (QStringList{"RemovePackage", "lumivane", "/usr/lib/lumivane/InstallerHelper"}));
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    EXPECT_EQ(HelperCommand::argumentsFor(folder.path()).first(), "UninstallLogFile");
    const StandInPkexec pkexec(folder.path() + "/bin");
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(pkexec.folder()) + ":" + path);
    // Each failure says why in words and what the user can do instead; a
    // system without pkexec cannot ask for the rights at all.
    const struct {
        QByteArray mode;
        int code;
        const char* says;
    } cases[] = {
        {"cancel", 5530, "the administrator's password was not given (5530): nothing was removed"},
        {"refuse", 5531, "administrator rights were refused (5531): nothing was removed; remove it in a terminal "
                         "with: sudo apt remove lumivane"},
        {"", 5505, "administrator rights cannot be asked for here: pkexec (polkit) is not installed or cannot run "
                   "the package's helper (5505); nothing was removed; remove it in a terminal with: sudo apt remove "
                   "lumivane"},
    };
    for (const auto& c : cases) {
        if (c.mode.isEmpty())
            qputenv("PATH", QFile::encodeName(folder.path() + "/none"));
        else
            pkexec.setMode(c.mode);
        QByteArray out;
        EXPECT_EQ(HelperCommand::run({"RemovePackage", "lumivane", LV_INSTALLER_HELPER}, &out), c.code);
        EXPECT_EQ(out.toStdString(), ("note " + QByteArray(c.says) + "\nUninstallerHelperFailure " +
                                      QByteArray::number(c.code) + "\n").toStdString());
        const HelperResult result = HelperResult::parse(out);
        EXPECT_EQ(result.code, c.code);
        EXPECT_EQ(result.notes, QStringList{c.says});
    }
    qputenv("PATH", path);
    EXPECT_EQ(pkexec.calls(), QByteArray(LV_INSTALLER_HELPER " remove-package\n").repeated(2));
}

} // namespace
