/*
 * Builds a small install tree in a temporary folder and checks what RemovalGuard answers about it.
 * SetUp lays out a prefix with files, a folder and links, plus neighbours outside it that must
 * stay. One test turns a table of recorded entries into real paths and compares the verdict for
 * each; the other tries strings as a prefix. The tests only ask for verdicts and delete nothing
 * themselves, so the rows can share one tree.
 */
#include "RemovalGuard.h"

#include "FileChecksum.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using Kind = InstallRecord::Kind;
using Verdict = RemovalGuard::Verdict;

// An ASSERT returns from this helper alone: after a failed open the test is marked failed, but
// SetUp goes on to its next line.
void writeFile(const QString& path, const QByteArray& bytes)
{
    // Opening a file for writing does not create its missing parent folders.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class RemovalGuardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        // The temporary path may itself run through a link. The prefix is built on the resolved
        // path because the second test expects it to pass as canonical.
        base = QFileInfo(root.path()).canonicalFilePath();
        prefix = base + "/prefix";
        writeFile(prefix + "/bin/lumivane", "program");
        writeFile(prefix + "/share/applications/lumivane.desktop", "entry");
        writeFile(base + "/outside/secret", "keep me");
        // Its path begins with the same characters as the prefix, so comparing strings without the
        // separator would count it as inside.
        writeFile(base + "/prefix-other/bin/tool", "not ours");
        QDir().mkpath(prefix + "/share/Lumivane Software");
        // The target comes first, the link's own name second.
        QFile::link(base + "/outside", prefix + "/share/out");
        QFile::link(base + "/outside/secret", prefix + "/bin/lumivane-x7");
        QFile::link(base + "/outside/secret", prefix + "/bin/was-a-file");
    }

    // Each test gets a fresh fixture, and this member deletes the whole tree when it is destroyed.
    QTemporaryDir root;
    QString base;
    QString prefix;
};

struct Case {
    const char* name;
    Kind kind;
    QString path;     // "P" stands for the prefix, "B" for the folder around it
    // True records the checksum of bin/lumivane whatever the path is; false records 64 letters
    // "a", which stands for changed content.
    bool rightChecksum;
    Verdict verdict;
};

// Where a link sits decides the verdict: P/share/out, a link as the last name, is kept, while
// P/share/out/secret, reached through that link, is refused.
TEST_F(RemovalGuardTest, TouchesOnlyWhatItInstalledBelowThePrefix)
{
    const QByteArray installed = fileChecksum(prefix + "/bin/lumivane");
    // Each case: what the record says, and what a per-user uninstall may do.
    const Case cases[] = {
        {"an unchanged file", Kind::File, "P/bin/lumivane", true, Verdict::Remove},
        {"a file changed since", Kind::File, "P/bin/lumivane", false, Verdict::Keep},
        {"a path outside the prefix", Kind::File, "B/outside/secret", true, Verdict::Refuse},
        {"a system file", Kind::File, "/etc/passwd", true, Verdict::Refuse},
        {"a sibling folder sharing the prefix's name", Kind::File, "B/prefix-other/bin/tool", true, Verdict::Refuse},
        {"a climb out with ../", Kind::File, "P/bin/../../outside/secret", true, Verdict::Refuse},
        {"a ./ in the path", Kind::File, "P/bin/./lumivane", true, Verdict::Refuse},
        {"a doubled separator", Kind::File, "P/bin//lumivane", true, Verdict::Refuse},
        {"a relative path", Kind::File, "bin/lumivane", true, Verdict::Refuse},
        // Qt takes a name opening with ":" for one of its resources.
        {"a resource name", Kind::File, ":bin/lumivane", true, Verdict::Refuse},
        {"a resource path", Kind::File, ":/bin/lumivane", true, Verdict::Refuse},
        {"a resource name as a folder", Kind::Folder, ":bin", true, Verdict::Refuse},
        {"a path naming a host", Kind::File, "//P/bin/lumivane", true, Verdict::Refuse},
        // The install made them (a home without ~/.local): they go when empty.
        {"the prefix itself as a folder made", Kind::Folder, "P", true, Verdict::Remove},
        {"a top-level folder made", Kind::Folder, "P/bin", true, Verdict::Remove},
        {"the prefix itself as a file", Kind::File, "P", true, Verdict::Refuse},
        {"a top-level folder as a file", Kind::Generated, "P/bin", true, Verdict::Refuse},
        {"a top-level folder with a trailing /", Kind::Folder, "P/share/", true, Verdict::Refuse},
        {"a file through a link out", Kind::File, "P/share/out/secret", true, Verdict::Refuse},
        {"a folder through a link out", Kind::Folder, "P/share/out", true, Verdict::Keep},
        {"an installed link", Kind::Link, "P/bin/lumivane-x7", true, Verdict::Remove},
        {"a link where a file was installed", Kind::File, "P/bin/was-a-file", true, Verdict::Keep},
        {"a file where a link was installed", Kind::Link, "P/bin/lumivane", true, Verdict::Keep},
        {"a folder it made", Kind::Folder, "P/share/Lumivane Software", true, Verdict::Remove},
        {"a file that is gone", Kind::File, "P/bin/amplon3", true, Verdict::Gone},
        {"a file in a folder that is gone", Kind::File, "P/lib/lumivane/UninstallerHelper", true, Verdict::Gone},
    };
    const RemovalGuard guard(prefix);
    for (const Case& c : cases) {
        QString path = c.path;
        // "P/bin/lumivane" becomes the prefix plus "/bin/lumivane". "//P/bin/lumivane" keeps two
        // leading slashes, since the prefix brings its own. Paths such as "/etc/passwd" and
        // "bin/lumivane" match no branch and go in as written.
        if (path.startsWith("P"))
            path = prefix + path.mid(1);
        else if (path.startsWith("B"))
            path = base + path.mid(1);
        else if (path.startsWith("//P"))
            path = "/" + prefix + path.mid(3);
        const InstallRecord::Entry entry{c.kind, path, c.rightChecksum ? installed : QByteArray(64, 'a')};
        // EXPECT lets the remaining rows run after a mismatch; the row's name and the guard's
        // reason are printed only then.
        EXPECT_EQ(guard.decide(entry).verdict, c.verdict) << c.name << ": " << guard.decide(entry).reason.toStdString();
    }
}

TEST_F(RemovalGuardTest, APrefixMustBeACanonicalFolderOtherThanTheRoot)
{
    EXPECT_TRUE(RemovalGuard::isUsablePrefix(prefix));
    EXPECT_FALSE(RemovalGuard::isUsablePrefix("/"));
    EXPECT_FALSE(RemovalGuard::isUsablePrefix(""));
    EXPECT_FALSE(RemovalGuard::isUsablePrefix("relative/prefix"));
    // Qt counts a path opening with ":" as absolute, so a check for relative paths alone would let
    // this one and the next through.
    EXPECT_FALSE(RemovalGuard::isUsablePrefix(":prefix"));
    EXPECT_FALSE(RemovalGuard::isUsablePrefix(":/"));
    // This leads back to the prefix itself, a usable folder, and is turned down for its spelling.
    EXPECT_FALSE(RemovalGuard::isUsablePrefix(prefix + "/bin/.."));
    EXPECT_FALSE(RemovalGuard::isUsablePrefix(prefix + "/share/out"));  // a link
    EXPECT_FALSE(RemovalGuard::isUsablePrefix(prefix + "/missing"));
}

} // namespace
