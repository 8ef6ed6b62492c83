// The shut-down cleaner's dialog: its boxes come from the bookmarks, its
// choices come back next time (all but "Clear Debug Settings"), and what
// the user ticked reaches the clean-up.
#include "ShutdownCleaner.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Gives the first check box whose whole text equals the argument, or null when there is none;
// click() turns that null into a test failure.
QCheckBox* boxNamed(const QDialog& dialog, const QString& text)
{
    for (QCheckBox* box : dialog.findChildren<QCheckBox*>())
        if (box->text() == text)
            return box;
    return nullptr;
}

// Clicks 8 pixels in from the left edge at half height, where the indicator of a check box sits;
// the middle of a wide box could lie beyond its short text. The assertion returns from this helper
// only, so after a missing widget the test itself goes on.
void click(QWidget* widget)
{
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(8, widget->height() / 2));
}

TEST(ShutdownCleaner, TickedChoicesReachTheCleanUpAndComeBackNextTime)
{
    // Choices kept by an earlier run would start some boxes ticked, and the clicks below would
    // then untick them.
    QSettings().remove("ShutdownCleaner");
    QSettings().setValue("VolumeManager/RootFolders", QStringList{"/photos/a", "/photos/b"});
    ShutdownCleaningOptions options = ShutdownCleaningOptions::forThisProduct();
    {
        // The inner block destroys this dialog before the next one is built, so the second has to
        // find its choices among those the first one kept.
        ShutdownCleaner dialog;
        dialog.show();
        for (const char* text : {"Clear Debug Settings", "Delete Database", "/photos/b", "X7", "X4", "Restart"})
            click(boxNamed(dialog, text));
        EXPECT_TRUE(dialog.readOptions(options));
        EXPECT_TRUE(options.deleteDatabase);
        EXPECT_FALSE(options.deleteDiskCache);
        EXPECT_TRUE(options.clearDebugSettings);
        EXPECT_EQ(options.sidecarRootFolders, QStringList{"/photos/b"});
        // X7 was clicked before X4, yet 4 comes first.
        EXPECT_EQ(options.sidecarVersions, (QList<int>{4, 7})) << "in box order";
        EXPECT_FALSE(options.databaseFolder.isEmpty()) << "the folders are left as they were";
        click(dialog.findChild<QPushButton*>("okButton"));
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    ShutdownCleaner again;
    EXPECT_FALSE(boxNamed(again, "Clear Debug Settings")->isChecked()) << "never kept";
    EXPECT_TRUE(boxNamed(again, "Delete Database")->isChecked());
    EXPECT_TRUE(boxNamed(again, "/photos/b")->isChecked());
    EXPECT_FALSE(boxNamed(again, "/photos/a")->isChecked());
    EXPECT_TRUE(boxNamed(again, "X7")->isChecked());
    EXPECT_TRUE(boxNamed(again, "Restart")->isChecked());
    QTest::keyClick(&again, Qt::Key_Escape);
    EXPECT_EQ(again.result(), QDialog::Rejected);
    QSettings().remove("VolumeManager");
}

} // namespace
