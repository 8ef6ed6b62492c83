#include "FileChecksum.h"
#include "InstallRecord.h"
#include "PlugInFilesModel.h"
#include "PrivilegedToolRun.h"
#include "StandInPkexec.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

#include <unistd.h>

namespace {

// The stand-in pkexec first on the PATH, and the built helper.
class PrivilegedToolRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        savedPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(pkexec.folder()) + ":" + savedPath);
        // The test's folder stands in for the system's root and the user's home.
        qputenv("LV_INSTALLER_HELPER_ROOT", QFile::encodeName(folder.path()));
    }
    void TearDown() override
    {
        qputenv("PATH", savedPath);
        qunsetenv("LV_INSTALLER_HELPER_ROOT");
    }
    void setMode(const QByteArray& mode) { pkexec.setMode(mode); }

    QTemporaryDir folder;
    StandInPkexec pkexec{folder.path() + "/bin"};
    QByteArray savedPath;
    PrivilegedToolRun run{QStringLiteral(LV_INSTALLER_HELPER)};
};

TEST_F(PrivilegedToolRunTest, ACancelledOrRefusedAuthorizationGivesItsTruncatedStatus)
{
    const struct {
        const char* mode;
        int code;
    } cases[] = {{"cancel", 5530}, {"refuse", 5531}};
    for (const auto& c : cases) {
        setMode(c.mode);
        PrivilegedToolRun::Error error;
        const QString out = run.stringByLaunching("remove-package", {}, &error, true);
        EXPECT_TRUE(out.isNull()) << c.mode;
        EXPECT_EQ(error.code, c.code) << c.mode;
        EXPECT_EQ(error.domain, PrivilegedToolRun::errorDomain());
        EXPECT_TRUE(PrivilegedToolRun::isFatal(error.code));
    }
    EXPECT_EQ(PrivilegedToolRun::codeOf(-60006), 5530);
    EXPECT_EQ(PrivilegedToolRun::codeOf(-59996), 5540);
    EXPECT_FALSE(PrivilegedToolRun::isFatal(PrivilegedToolRun::codeOf(-60031)));
}

// Once it runs with the rights, the helper does only what the install
// record of its run allows, and never a tool of its caller's choosing: a
// tool of the old forms, a shell, a removal of a path its own prefix's
// record does not list (this helper lies in the build, which has none), the
// package's removal from a helper that is not the package's, a copy of a
// staging folder without a record. Each is refused with exit code 64 and
// its reason, all of it read in order (far more than one read's 64 bytes),
// and nothing is done.
TEST_F(PrivilegedToolRunTest, TheHelperRunsOnlyTheRunsOwnStepsAndSaysWhyItRefusesTheRest)
{
    const QString made = folder.path() + "/made";
    const QString kept = folder.path() + "/kept.txt";
    QFile file(kept);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("the user's own");
    file.close();
    QDir().mkpath(folder.path() + "/staging");
    const struct {
        QStringList request;
        const char* says;
    } cases[] = {
        {{"/usr/bin/mkdir", "-p", made}, "is none of the helper's forms"},
        {{"/bin/sh", "-c", "touch " + made}, "is none of the helper's forms"},
        {{"/usr/bin/rm", "-f", kept}, "is none of the helper's forms"},
        {{"remove", kept}, "there is no install record in"},
        {{"remove-package"}, "only the package's own helper removes the package"},
        {{"install", folder.path() + "/staging", folder.path() + "/opt"}, "the staged install record cannot be read"},
        {{"install", "relative", "/"}, "must be whole, plain paths"},
        {{"install-items", folder.path() + "/staging", folder.path() + "/opt"},
         "the staged record of items cannot be read"},
        {{"remove-host-items", folder.path() + "/opt", kept}, "the install record cannot be read"},
    };
    for (const auto& c : cases) {
        PrivilegedToolRun::Error error;
        const QString out = run.stringByLaunching(c.request.first(), c.request.mid(1), &error, true);
        const std::string what = c.request.join(' ').toStdString();
        ASSERT_FALSE(out.isNull()) << what;
        EXPECT_EQ(error.code, 0) << what;
        EXPECT_EQ(run.exitStatus(), 64) << what;
        EXPECT_TRUE(out.startsWith("InstallerHelper: refused: ")) << what << ": " << out.toStdString();
        EXPECT_TRUE(out.contains(c.says)) << what << ": " << out.toStdString();
        EXPECT_GT(out.size(), 64) << out.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(made));
    EXPECT_FALSE(QFileInfo::exists(folder.path() + "/opt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "the user's own");
    EXPECT_TRUE(pkexec.calls().startsWith((QStringLiteral(LV_INSTALLER_HELPER) + " /usr/bin/mkdir -p " + made + "\n").toUtf8()))
        << pkexec.calls().toStdString();
}

// The items of a per-user install its user may not write: the helper puts
// in place only what the staged record lists, below the prefix or as host
// files outside it (never in the system's own folders), into their folders
// only, and refuses a record of anything else or a staged file it does not
// list.
TEST_F(PrivilegedToolRunTest, TheHelperPutsInPlaceAPerUserInstallsItemsOnlyAsItsRecordListsThem)
{
    const QString staging = folder.path() + "/staging";
    const QString prefix = folder.path() + "/home/.local";
    const QString host = folder.path() + "/system/Plug-ins";
    const PlugInFilesModel files(prefix);
    const auto stage = [&](const InstallRecord& record, const QStringList& extra) {
        QDir(staging).removeRecursively();
        QDir().mkpath(staging + files.companyAppSupportPath());
        QString error;
        ASSERT_TRUE(record.write(staging + files.installerLogPath(), staging + files.checksumListPath(), &error));
        for (const QString& path : extra) {
            QDir().mkpath(QFileInfo(staging + path).path());
            QFile file(staging + path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("module");
        }
    };
    QFile module(folder.path() + "/module");
    ASSERT_TRUE(module.open(QIODevice::WriteOnly));
    module.write("module");
    module.close();
    const QByteArray checksum = fileChecksum(module.fileName());
    const QStringList request{staging, prefix};

    const struct {
        const char* what;
        InstallRecord::Kind kind;
        QString path;
        bool systemWide;
        QStringList extra;
        const char* says;
    } refusals[] = {
        {"planted", InstallRecord::Kind::HostFile, host + "/amplon.so", false, {host + "/amplon.so", host + "/planted.so"},
         "/planted.so is staged but not in the install record"},
        {"planted in the prefix", InstallRecord::Kind::File, prefix + "/lib/a.so", false,
         {prefix + "/lib/a.so", prefix + "/bin/planted"}, "/.local/bin is staged but not in the install record"},
        {"a plain file outside the prefix", InstallRecord::Kind::File, host + "/amplon.so", false, {host + "/amplon.so"},
         "is neither an item below the prefix"},
        {"a host file inside the prefix", InstallRecord::Kind::HostFile, prefix + "/bin/amplon.so", false,
         {prefix + "/bin/amplon.so"}, "is neither an item below the prefix"},
        {"a link", InstallRecord::Kind::Link, prefix + "/bin/amplon", false, {}, "is neither an item below the prefix"},
        {"a system folder", InstallRecord::Kind::HostFile, "/etc/cron.d/amplon", false, {},
         "lies in no host's plug-in or application folder"},
        {"for all users", InstallRecord::Kind::HostFile, host + "/amplon.so", true, {host + "/amplon.so"},
         "is not one of items of a per-user install"},
    };
    for (const auto& c : refusals) {
        InstallRecord r;
        r.prefix = prefix;
        r.systemWide = c.systemWide;
        r.add(c.kind, c.path, checksum);
        stage(r, c.extra);
        const QString out = run.stringByLaunching("install-items", request, nullptr, true);
        EXPECT_EQ(run.exitStatus(), 64) << c.what;
        EXPECT_TRUE(out.contains(c.says)) << c.what << ": " << out.toStdString();
        EXPECT_FALSE(QFileInfo::exists(folder.path() + "/system")) << c.what;
        EXPECT_FALSE(QFileInfo::exists(prefix)) << c.what;
    }

    InstallRecord record;
    record.prefix = prefix;
    record.add(InstallRecord::Kind::HostFile, host + "/amplon.so", checksum);
    stage(record, {host + "/amplon.so"});
    run.stringByLaunching("install-items", request, nullptr, true);
    EXPECT_EQ(run.exitStatus(), 0);
    EXPECT_EQ(fileChecksum(host + "/amplon.so"), checksum);
    // Nothing but the host's item: not the staged record, nothing in the prefix.
    EXPECT_EQ(QDir(host).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"amplon.so"});
    EXPECT_FALSE(QFileInfo::exists(prefix));

    // Items below the prefix (a folder root left there, a file in it),
    // and never the staged record.
    record.add(InstallRecord::Kind::Folder, prefix + "/lib/lumivane");
    record.add(InstallRecord::Kind::File, prefix + "/lib/lumivane/a.so", checksum);
    stage(record, {host + "/amplon.so", prefix + "/lib/lumivane/a.so"});
    run.stringByLaunching("install-items", request, nullptr, true);
    EXPECT_EQ(run.exitStatus(), 0);
    EXPECT_EQ(fileChecksum(prefix + "/lib/lumivane/a.so"), checksum);
    EXPECT_FALSE(QFileInfo::exists(files.installerLogPath()));
}

// A staged file that is not the one its record lists (changed after the
// record was written), or a target reached through a link put on the way
// after the request was checked, is written nowhere: the helper checks at
// the act, walking each folder without following links.
TEST_F(PrivilegedToolRunTest, TheHelperWritesNothingThroughALinkNorAFileChangedSinceItsRecord)
{
    const QString staging = folder.path() + "/staging";
    const QString prefix = folder.path() + "/home/.local";
    const QString elsewhere = folder.path() + "/elsewhere";
    const PlugInFilesModel files(prefix);
    QDir().mkpath(elsewhere);
    QDir().mkpath(prefix);
    ASSERT_TRUE(QFile::link(elsewhere, prefix + "/lib"));
    const struct {
        const char* what;
        QString path;
        QByteArray staged;
        const char* says;
    } cases[] = {
        {"through a link", prefix + "/lib/a.so", "module", "lib on the way: not a folder, or a link"},
        {"changed", prefix + "/bin/a", "changed", "is not the file its record lists"},
    };
    for (const auto& c : cases) {
        InstallRecord record;
        record.prefix = prefix;
        record.add(InstallRecord::Kind::File, c.path,
                   QCryptographicHash::hash("module", QCryptographicHash::Sha256).toHex());
        QDir(staging).removeRecursively();
        QDir().mkpath(staging + files.companyAppSupportPath());
        QString error;
        ASSERT_TRUE(record.write(staging + files.installerLogPath(), staging + files.checksumListPath(), &error));
        QDir().mkpath(QFileInfo(staging + c.path).path());
        QFile file(staging + c.path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.staged);
        file.close();
        const QString out = run.stringByLaunching("install-items", {staging, prefix}, nullptr, true);
        EXPECT_EQ(run.exitStatus(), 1) << c.what << ": " << out.toStdString();
        EXPECT_TRUE(out.contains(c.says)) << c.what << ": " << out.toStdString();
        EXPECT_FALSE(QFileInfo::exists(c.path)) << c.what;
    }
    EXPECT_TRUE(QDir(elsewhere).isEmpty());
}

// Hostile records, as any process of the user may stage them: a prefix
// that is not the user's own folder, an entry in the system's folders, a
// host file into a folder of no host, a prefix for all users the installer
// never uses, an unlisted file beside a host file or anywhere but the
// database files below the prefix. Each is refused with its reason, and
// nothing is written.
TEST_F(PrivilegedToolRunTest, TheHelperRefusesRecordsThatReachBeyondTheUsersOwnAndTheHostsFolders)
{
    const QString staging = folder.path() + "/staging";
    const QString home = folder.path();
    const QString ownPrefix = home + "/.local";
    const QString allUsers = folder.path() + "/opt/lumivane";
    const QString host = folder.path() + "/Applications/Vudivoder 2024/Plug-ins";
    const QString foreign = home + "/foreign";
    QDir().mkpath(foreign + "/.local");
    const bool asRoot = ::geteuid() == 0;
    if (asRoot) {
        ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
    }
    const QByteArray checksum = QCryptographicHash::hash("module", QCryptographicHash::Sha256).toHex();
    // An existing file beside the host's folder, and a database file.
    QDir().mkpath(host);
    QFile beside(host + "/other.so");
    ASSERT_TRUE(beside.open(QIODevice::WriteOnly));
    beside.write("the host's own");
    beside.close();
    const struct {
        const char* what;
        const char* form;
        QString prefix;
        InstallRecord::Kind kind;
        QString path;
        QStringList extra;
        const char* says;
    } cases[] = {
        {"a prefix of another user's", "install-items", foreign + "/.local", InstallRecord::Kind::File,
         foreign + "/.local/lib/a.so", {}, asRoot ? "does not belong to the user" : ""},
        {"a prefix outside the home", "install-items", "/usr/share/lumivane", InstallRecord::Kind::File,
         "/usr/share/lumivane/a.so", {}, "is not a folder below the home folder of the user"},
        {"an entry in /etc", "install-items", ownPrefix, InstallRecord::Kind::HostFile, "/etc/sudoers.d/lumivane", {},
         "lies in no host's plug-in or application folder"},
        {"a host file into the system's units", "install-items", ownPrefix, InstallRecord::Kind::HostFile,
         "/usr/lib/systemd/system/lumivane.service", {}, "lies in no host's plug-in or application folder"},
        {"a prefix for all users of nobody's choosing", "install", "/etc", InstallRecord::Kind::File,
         "/etc/sudoers.d/lumivane", {}, "/etc is none of the prefixes an install for all users goes into"},
        {"a host file of all users into the system's units", "install", allUsers, InstallRecord::Kind::HostFile,
         "/usr/lib/systemd/system/lumivane.service", {}, "lies in no host's plug-in or application folder"},
        {"an unlisted existing file beside a host file", "install", allUsers, InstallRecord::Kind::HostFile,
         host + "/amplon.so", {host + "/amplon.so", host + "/other.so"}, "/other.so is staged but not in the install record"},
    };
    for (const auto& c : cases) {
        if (!*c.says)
            continue;
        InstallRecord record;
        record.prefix = c.prefix;
        record.systemWide = QLatin1String(c.form) == "install";
        record.add(c.kind, c.path, checksum);
        const PlugInFilesModel files(c.prefix);
        QDir(staging).removeRecursively();
        QDir().mkpath(staging + files.companyAppSupportPath());
        QString error;
        ASSERT_TRUE(record.write(staging + files.installerLogPath(), staging + files.checksumListPath(), &error));
        for (const QString& path : QStringList{c.path} + c.extra) {
            QDir().mkpath(QFileInfo(staging + path).path());
            QFile file(staging + path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("module");
        }
        const QString out = run.stringByLaunching(c.form, {staging, c.prefix}, nullptr, true);
        EXPECT_EQ(run.exitStatus(), 64) << c.what << ": " << out.toStdString();
        EXPECT_TRUE(out.contains(c.says)) << c.what << ": " << out.toStdString();
        EXPECT_FALSE(QFileInfo::exists(c.path)) << c.what;
    }
    EXPECT_FALSE(QFileInfo::exists(allUsers));
    ASSERT_TRUE(beside.open(QIODevice::ReadOnly));
    EXPECT_EQ(beside.readAll(), "the host's own");
}

// An install for all users over one in place: the files the MIME and
// desktop database tools rebuilt below the prefix are copied over unlisted;
// any other unlisted file in place, below the prefix too, is refused.
TEST_F(PrivilegedToolRunTest, OnlyTheDatabaseFilesBelowThePrefixAreRebuiltOverUnlisted)
{
    const QString staging = folder.path() + "/staging";
    const QString prefix = folder.path() + "/opt/lumivane";
    const PlugInFilesModel files(prefix);
    const QByteArray checksum = QCryptographicHash::hash("program", QCryptographicHash::Sha256).toHex();
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    const QStringList databases{prefix + "/share/mime/mime.cache", prefix + "/share/mime/image/x-lumivane.xml",
                                prefix + "/share/applications/mimeinfo.cache"};
    const struct {
        const char* what;
        QString unlisted;
        bool refused;
    } cases[] = {
        {"the databases", QString(), false},
        {"a program in place", prefix + "/lib/lumivane/old.so", true},
        {"a package the database reads", prefix + "/share/mime/packages/other.xml", true},
    };
    for (const auto& c : cases) {
        QStringList inPlace = databases;
        if (!c.unlisted.isEmpty())
            inPlace.append(c.unlisted);
        QDir(staging).removeRecursively();
        QDir(prefix).removeRecursively();
        for (const QString& path : inPlace) {
            ASSERT_TRUE(write(path, "old"));
            ASSERT_TRUE(write(staging + path, "rebuilt"));
        }
        InstallRecord record;
        record.prefix = prefix;
        record.systemWide = true;
        // The folders are the install's own; the files in them are not listed.
        QStringList folders;
        for (const QString& path : inPlace)
            for (QString at = QFileInfo(path).path(); at != prefix; at = QFileInfo(at).path())
                if (!folders.contains(at))
                    folders.prepend(at);
        std::sort(folders.begin(), folders.end());
        for (const QString& at : folders)
            record.add(InstallRecord::Kind::Folder, at);
        record.add(InstallRecord::Kind::File, prefix + "/bin/lumivane", checksum);
        ASSERT_TRUE(write(staging + prefix + "/bin/lumivane", "program"));
        QDir().mkpath(staging + files.companyAppSupportPath());
        QString error;
        ASSERT_TRUE(record.write(staging + files.installerLogPath(), staging + files.checksumListPath(), &error));
        const QString out = run.stringByLaunching("install", {staging, prefix}, nullptr, true);
        EXPECT_EQ(run.exitStatus(), c.refused ? 64 : 0) << c.what << ": " << out.toStdString();
        if (c.refused) {
            EXPECT_TRUE(out.contains(c.unlisted + " is staged but not in the install record"))
                << c.what << ": " << out.toStdString();
        }
        QFile database(databases.first());
        ASSERT_TRUE(database.open(QIODevice::ReadOnly));
        EXPECT_EQ(database.readAll(), c.refused ? "old" : "rebuilt") << c.what;
        EXPECT_EQ(QFileInfo::exists(prefix + "/bin/lumivane"), !c.refused) << c.what;
    }
}

TEST_F(PrivilegedToolRunTest, WithoutPkexecTheRunIsAnErrorValue)
{
    PrivilegedToolRun::Error error;
    qputenv("PATH", QFile::encodeName(folder.path() + "/empty"));
    EXPECT_TRUE(run.stringByLaunching("remove-package", {}, &error, true).isNull());
    EXPECT_EQ(error.code, PrivilegedToolRun::kCannotRun);
}

} // namespace
