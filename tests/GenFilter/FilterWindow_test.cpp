#include "FilterWindow.h"

#include "EditParameterKeys.h"

#include <QMetaObject>

#include <gtest/gtest.h>

namespace {

TEST(FilterWindow, TheModifiedFlagFollowsIntoTheCurrentEdit)
{
    FilterWindow window(nullptr, nullptr);
    EXPECT_FALSE(window.isSettingModified());
    // Reached by name, as the settings library's host reaches the main window.
    ASSERT_TRUE(QMetaObject::invokeMethod(&window, "setModifiedFlag", Qt::DirectConnection, Q_ARG(bool, true)));
    EXPECT_TRUE(window.isSettingModified());
    EXPECT_EQ(window.currentParams().value(EditKey::SettingModified), QVariant(true));
    window.setModifiedFlag(false);
    EXPECT_FALSE(window.isSettingModified());
    // Removed, not stored as false.
    EXPECT_FALSE(window.currentParams().value(EditKey::SettingModified).isValid());
}

} // namespace
