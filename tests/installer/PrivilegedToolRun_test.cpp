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
        const QString out = run.stringByLaunching("/usr/bin/mkdir", {folder.path() + "/made"}, &error, true);
        EXPECT_TRUE(out.isNull()) << c.mode;
        EXPECT_EQ(error.code, c.code) << c.mode;
        EXPECT_EQ(error.domain, PrivilegedToolRun::errorDomain());
        EXPECT_TRUE(PrivilegedToolRun::isFatal(error.code));
        EXPECT_FALSE(QFileInfo::exists(folder.path() + "/made")) << c.mode;
    }
    EXPECT_EQ(PrivilegedToolRun::codeOf(-60006), 5530);
    EXPECT_EQ(PrivilegedToolRun::codeOf(-59996), 5540);
    EXPECT_FALSE(PrivilegedToolRun::isFatal(PrivilegedToolRun::codeOf(-60031)));
}

TEST_F(PrivilegedToolRunTest, TheToolRunsThroughPkexecAndTheHelperWithAllItsOutputInOrder)
{
    // mkdir -v says each folder it made: far more than 64 bytes.
    const QString deep = folder.path() + "/a/bb/ccc/dddd/eeeee/ffffff";
    PrivilegedToolRun::Error error;
    const QString out = run.stringByLaunching("/usr/bin/mkdir", {"-v", "-p", deep}, &error, true);
    EXPECT_EQ(error.code, 0);
    EXPECT_EQ(run.exitStatus(), 0);
    EXPECT_TRUE(QFileInfo(deep).isDir());
    const QStringList lines = out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 6) << out.toStdString();
    EXPECT_GT(out.size(), 64);
    EXPECT_TRUE(lines.first().contains(folder.path() + "/a'")) << out.toStdString();
    EXPECT_TRUE(lines.last().contains(deep)) << out.toStdString();
    EXPECT_EQ(pkexec.calls(), (QStringLiteral(LV_INSTALLER_HELPER) + " /usr/bin/mkdir -v -p " + deep + "\n").toUtf8());

    // No arguments: the tool runs with none (mkdir then fails, which its
    // exit status tells), and the output is empty, not missing.
    const QString none = run.stringByLaunching("/usr/bin/mkdir", {}, &error, true);
    EXPECT_FALSE(none.isNull());
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(error.code, 0);
    EXPECT_EQ(run.exitStatus(), 1);
}

TEST_F(PrivilegedToolRunTest, AToolTheHelperDoesNotRunOrNoPkexecIsAnErrorValue)
{
    PrivilegedToolRun::Error error;
    EXPECT_TRUE(run.stringByLaunching("/bin/sh", {"-c", "id"}, &error, true).isNull());
    EXPECT_EQ(error.code, PrivilegedToolRun::kCannotRun);
    qputenv("PATH", QFile::encodeName(folder.path() + "/empty"));
    error = PrivilegedToolRun::Error();
    EXPECT_TRUE(run.stringByLaunching("/usr/bin/mkdir", {folder.path() + "/x"}, &error, true).isNull());
    EXPECT_EQ(error.code, PrivilegedToolRun::kCannotRun);
}

} // namespace
