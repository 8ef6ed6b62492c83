#include "FileChecksum.h"
#include "InstallRecord.h"
#include "PlugInFilesModel.h"
#include "PrivilegedToolRun.h"
#include "StandInPkexec.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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
    }
    void TearDown() override { qputenv("PATH", savedPath); }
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
        {{"install-host-items", folder.path() + "/staging", folder.path() + "/opt"},
         "the staged record of host items cannot be read"},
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

// The host items of a per-user install: the helper copies what the staged
// record lists as host files outside the prefix, into their folders only,
// and refuses a record of anything else or a staged file it does not list.
TEST_F(PrivilegedToolRunTest, TheHelperCopiesAPerUserInstallsHostItemsOnlyAsItsRecordListsThem)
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
    InstallRecord record;
    record.prefix = prefix;
    QFile module(folder.path() + "/module");
    ASSERT_TRUE(module.open(QIODevice::WriteOnly));
    module.write("module");
    module.close();
    record.add(InstallRecord::Kind::HostFile, host + "/amplon.so", fileChecksum(module.fileName()));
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
        {"not a host file", InstallRecord::Kind::File, host + "/amplon.so", false, {host + "/amplon.so"},
         "is no host item outside the prefix"},
        {"inside the prefix", InstallRecord::Kind::HostFile, prefix + "/bin/amplon.so", false, {prefix + "/bin/amplon.so"},
         "is no host item outside the prefix"},
        {"for all users", InstallRecord::Kind::HostFile, host + "/amplon.so", true, {host + "/amplon.so"},
         "is not one of host items of a per-user install"},
    };
    for (const auto& c : refusals) {
        InstallRecord r;
        r.prefix = prefix;
        r.systemWide = c.systemWide;
        r.add(c.kind, c.path, fileChecksum(module.fileName()));
        stage(r, c.extra);
        const QString out = run.stringByLaunching("install-host-items", request, nullptr, true);
        EXPECT_EQ(run.exitStatus(), 64) << c.what;
        EXPECT_TRUE(out.contains(c.says)) << c.what << ": " << out.toStdString();
        EXPECT_FALSE(QFileInfo::exists(folder.path() + "/system")) << c.what;
        EXPECT_FALSE(QFileInfo::exists(prefix)) << c.what;
    }

    stage(record, {host + "/amplon.so"});
    run.stringByLaunching("install-host-items", request, nullptr, true);
    EXPECT_EQ(run.exitStatus(), 0);
    EXPECT_EQ(fileChecksum(host + "/amplon.so"), fileChecksum(module.fileName()));
    // Nothing but the host's item: not the staged record, nothing in the prefix.
    EXPECT_EQ(QDir(host).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"amplon.so"});
    EXPECT_FALSE(QFileInfo::exists(prefix));
}

TEST_F(PrivilegedToolRunTest, WithoutPkexecTheRunIsAnErrorValue)
{
    PrivilegedToolRun::Error error;
    qputenv("PATH", QFile::encodeName(folder.path() + "/empty"));
    EXPECT_TRUE(run.stringByLaunching("remove-package", {}, &error, true).isNull());
    EXPECT_EQ(error.code, PrivilegedToolRun::kCannotRun);
}

} // namespace
