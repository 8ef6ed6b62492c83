// Where the originals of a card copy may be deleted: never from the system's
// own folders, never files of another user; the reason names the place.
#include "OtherUsersLinks.h"
#include "SourceDeletionCheck.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Checks the refusal texts of SourceDeletionCheck against real paths. The first test passes
// folders with no files, so the folder alone decides; the second adds files, first the user's own,
// then system files, then one given to another user. An empty reason means deletion is allowed.
TEST(SourceDeletionCheck, SystemFoldersAndFoldersHoldingThemAreRefused)
{
    // Two rows below expect this folder to be allowed, so the temporary location must lie outside
    // the system folders.
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("card/DCIM/100CANON"));
    // A link into a system folder is that folder.
    ASSERT_TRUE(QFile::link("/etc", dir.filePath("etc-link")));
    const struct {
        QString folder;
        const char* named; // what the reason names; none: allowed
    } cases[] = {
        {"/", "/ holds the system's own folders"},
        {"/proc", "/proc is the system folder /proc"},
        {"/proc/1/net", "/proc/1/net is the system folder /proc"},
        {"/sys/class", "/sys/class is the system folder /sys"},
        {"/dev", "/dev is the system folder /dev"},
        {"/etc/ssl", "/etc/ssl is the system folder /etc"},
        {"/usr/share", "/usr/share is the system folder /usr"},
        {"/var/lib", "/var/lib is the system folder /var"},
        {dir.filePath("etc-link"), "/etc is the system folder /etc"},
        {dir.filePath("card/DCIM/100CANON"), nullptr},
        {dir.path(), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        const QString reason = SourceDeletionCheck::refusal({c.folder}, {});
        if (!c.named) {
            EXPECT_TRUE(reason.isEmpty()) << reason.toStdString();
            EXPECT_FALSE(SourceDeletionCheck::isSystemFolder(c.folder));
            // A null name converts to an empty text, which every reason starts with, so an allowed
            // row must not reach the checks below.
            continue;
        }
        // Only the start of the reason is compared. For etc-link it begins with /etc, so the
        // link's target is named and not its own path.
        EXPECT_TRUE(reason.startsWith(QString::fromUtf8(c.named))) << reason.toStdString();
        EXPECT_TRUE(SourceDeletionCheck::isSystemFolder(c.folder));
    }
}

TEST(SourceDeletionCheck, FilesOfTheSystemAndOfAnotherUserAreRefused)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("card/IMG_1.JPG"), "one");
    writeFile(dir.filePath("card/IMG_2.JPG"), "two");
    // QFileInfo caches what it reads, and these objects are used again once IMG_2.JPG has changed
    // owner; the check must still see the new owner.
    const QList<QFileInfo> mine{QFileInfo(dir.filePath("card/IMG_1.JPG")), QFileInfo(dir.filePath("card/IMG_2.JPG"))};
    EXPECT_TRUE(SourceDeletionCheck::refusal({dir.filePath("card")}, mine).isEmpty());
    // A file that went meanwhile is no reason.
    EXPECT_TRUE(SourceDeletionCheck::refusalForFile(QFileInfo(dir.filePath("card/gone.jpg"))).isEmpty());

    // The kernel's own files, wherever the source folder was.
    const QString proc = SourceDeletionCheck::refusalForFile(QFileInfo("/proc/self/net/raw"));
    // /proc/self is a link that differs per process, so the start of the reason is not fixed.
    EXPECT_TRUE(proc.contains("the system folder /proc")) << proc.toStdString();
    // The source folder is allowed here; the file's own folder causes the refusal.
    const QString etc = SourceDeletionCheck::refusal({dir.path()}, {QFileInfo("/etc/hostname")});
    EXPECT_TRUE(etc.startsWith("/etc is the system folder /etc")) << etc.toStdString();

    if (!OtherUsersLinks::canPlayAnotherUser())
        GTEST_SKIP() << OtherUsersLinks::skipReason();
    ASSERT_TRUE(OtherUsersLinks::giveAway(dir.filePath("card/IMG_2.JPG")));
    // One foreign file among two refuses the whole list, while IMG_1.JPG asked about alone stays
    // allowed.
    const QString other = SourceDeletionCheck::refusal({dir.filePath("card")}, mine);
    EXPECT_EQ(other, QDir::toNativeSeparators(dir.filePath("card/IMG_2.JPG")) +
                         " belongs to another user (nobody): only your own files are deleted.");
    EXPECT_EQ(SourceDeletionCheck::refusalForFile(mine.at(1)), other);
    EXPECT_TRUE(SourceDeletionCheck::refusalForFile(mine.at(0)).isEmpty());
}

} // namespace
