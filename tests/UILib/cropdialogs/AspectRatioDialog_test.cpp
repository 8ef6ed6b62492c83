// The custom crop ratio dialog.
#include "AspectRatioDialog.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTest>

namespace {

// One pass covers the derived text, the width limit and the stored geometry. The first dialog
// lives in an inner scope, so it is destroyed before the second one is built and has to read back
// what was kept.
TEST(AspectRatioDialog, TheDescriptionFollowsTheSidesUnlessTypedAndTheGeometryIsKept)
{
    // Removing a group drops every key below it, so geometry from an earlier run cannot shape the
    // first dialog.
    QSettings().remove(QStringLiteral("AspectRatioDialog"));
    {
        AspectRatioDialog dialog;
        EXPECT_EQ(dialog.aspectRatio(), QSize(1, 1));
        EXPECT_EQ(dialog.description(), QStringLiteral("1 x 1"));
        EXPECT_TRUE(dialog.findChild<QPushButton*>(QStringLiteral("okButton"))->isDefault());
        EXPECT_TRUE(dialog.findChild<QPushButton*>(QStringLiteral("okButton"))->isFlat());
        dialog.show();
        // Typed digits replace a selection. Without selectAll they would join the 1 already in the
        // box.
        dialog.widthSpinBox()->selectAll();
        QTest::keyClicks(dialog.widthSpinBox(), QStringLiteral("16"));
        dialog.heightSpinBox()->selectAll();
        QTest::keyClicks(dialog.heightSpinBox(), QStringLiteral("9"));
        EXPECT_EQ(dialog.aspectRatio(), QSize(16, 9));
        EXPECT_EQ(dialog.description(), QStringLiteral("16 x 9"));
        QTest::keyClicks(dialog.descriptionLineEdit(), QStringLiteral("Wide"));
        EXPECT_EQ(dialog.description(), QStringLiteral("Wide"));
        if (!qEnvironmentVariableIsEmpty("LV_SCREENSHOT_DIR"))
            dialog.grab().save(qEnvironmentVariable("LV_SCREENSHOT_DIR") + QStringLiteral("/aspect-ratio.png"));
        // Out of range is held to it.
        dialog.widthSpinBox()->setValue(20000);
        EXPECT_EQ(dialog.aspectRatio().width(), 9999);
        // The dialog is cancelled after this, so the size has to be kept on rejection too.
        dialog.resize(420, 180);
        dialog.move(40, 50);
        dialog.findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    AspectRatioDialog again;
    EXPECT_EQ(again.size(), QSize(420, 180));
}

} // namespace
