/*
 * Builds a small folder tree and checks when a path counts as gone: its name must be absent while
 * the folder that holds it can be looked into. A missing parent, a closed folder and an empty path
 * all give false.
 */
#include "FileAccessOverride.h"
#include "PathEvidence.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(PathEvidence, GoneOnlyWhenItsFolderCanBeSeenInto)
{
    QTemporaryDir dir;
    const QString p = dir.path() + "/";
    ASSERT_TRUE(QDir().mkpath(p + "shut"));
    QFile(p + "here.jpg").open(QIODevice::WriteOnly);
    // The target never exists, so a check that followed the link would report dangling.jpg as gone
    // although its entry is still in the folder.
    ASSERT_TRUE(QFile::link(p + "nowhere.jpg", p + "dangling.jpg"));

    EXPECT_FALSE(PathEvidence::fileIsGone(p + "here.jpg"));
    EXPECT_TRUE(PathEvidence::fileIsGone(p + "never.jpg"));
    EXPECT_FALSE(PathEvidence::fileIsGone(p + "dangling.jpg"));
    // Behind a folder that is itself missing: perhaps a volume that went away.
    EXPECT_FALSE(PathEvidence::fileIsGone(p + "missing/a.jpg"));
    EXPECT_FALSE(PathEvidence::folderIsGone(p + "missing/sub/"));
    EXPECT_TRUE(PathEvidence::folderIsGone(p + "missing/"));
    EXPECT_FALSE(PathEvidence::folderIsGone(p + "shut/"));
    EXPECT_FALSE(PathEvidence::fileIsGone(QString()));

    FileAccessOverrideDropped asUser;
    ASSERT_TRUE(asUser.active());
    // Without the execute bit no name inside can be looked up, so the absence of a.jpg proves
    // nothing until the bit is back.
    ASSERT_TRUE(QFile::setPermissions(p + "shut", QFileDevice::WriteOwner));
    EXPECT_FALSE(PathEvidence::fileIsGone(p + "shut/a.jpg"));
    ASSERT_TRUE(QFile::setPermissions(p + "shut", QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ExeOwner));
    EXPECT_TRUE(PathEvidence::fileIsGone(p + "shut/a.jpg"));
}

} // namespace
