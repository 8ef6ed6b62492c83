// Clearing items' sidecars into a backup folder or the trash.
#include "FORemoveSidecar.h"
#include "FileManager.h"
#include "TestFiles.h"
#include "TestItems.h"
#include "WaitFor.h"

#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs op to its end. The signal is connected before the start, so an operation that ends at once
// is still noticed, and op itself is not touched after it is started. On a timeout ASSERT_TRUE
// leaves just this helper, and the caller's checks still run.
void runToEnd(FileOp* op)
{
    bool finished = false;
    QObject::connect(op, &FileOp::finished, [&finished] { finished = true; });
    FileManager::startDetached(op);
    ASSERT_TRUE(waitFor([&finished] { return finished; }));
}

TEST(FORemoveSidecar, SidecarsGoToFreeBackupNamesOrTheTrash)
{
    QTemporaryDir dir;
    const QString a = dir.path() + "/A/";
    const QString b = dir.path() + "/B/";
    writeFile(a + "1.jpg");
    writeFile(a + "1.jpg.xmp", "broken one");
    writeFile(a + "2.jpg");
    writeFile(b + "3.jpg");
    writeFile(b + "Lumivane Software/Lumivane X7/3.jpg.lumivanex7", "broken three");
    const QString backup = dir.path() + "/backup/";
    // Two backup names are taken, so the cleared sidecar must land under "(2)", with the number
    // before .bck, and both older files must stay.
    writeFile(backup + "1.jpg.xmp.bck", "older");
    writeFile(backup + "1.jpg.xmp (1).bck", "older still");

    runToEnd(new FORemoveSidecar({makeItem(a, "1.jpg"), makeItem(a, "2.jpg"), makeItem(b, "3.jpg")}, backup, nullptr));
    EXPECT_EQ(readFile(backup + "1.jpg.xmp (2).bck"), "broken one");
    EXPECT_EQ(readFile(backup + "3.jpg.lumivanex7.bck"), "broken three");
    EXPECT_EQ(readFile(backup + "1.jpg.xmp.bck"), "older");
    EXPECT_FALSE(QFileInfo::exists(a + "1.jpg.xmp"));
    EXPECT_TRUE(QFileInfo::exists(a + "1.jpg"));

    writeFile(a + "2.jpg.xmp", "broken two");
    runToEnd(new FORemoveSidecar({makeItem(a, "2.jpg")}, QString(), nullptr));
    EXPECT_FALSE(QFileInfo::exists(a + "2.jpg.xmp"));
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash/files";
    // The pattern also accepts a name changed between "2.jpg" and ".xmp", such as 2.jpg.2.xmp.
    EXPECT_FALSE(QDir(trash).entryList({"2.jpg*.xmp"}, QDir::Files).isEmpty());
}

} // namespace
