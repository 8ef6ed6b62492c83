// The built-in resources are registered while a use is held and go once the
// last use is given back; the style manager holds one while it lives.
#include "BuiltInResources.h"
#include "StyleManager.h"
#include "UiTestApplication.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

bool styleSheetIsBuiltIn()
{
    return QFileInfo::exists(QStringLiteral(":/res/style.css"));
}

bool controlImagesAreBuiltIn()
{
    return QFileInfo::exists(QStringLiteral(":/res/collapse-all-active.png"));
}

TEST(BuiltInResources, TheLastUseGivenBackUnregistersThem)
{
    ASSERT_NE(StyleManager::instance(), nullptr);
    ASSERT_EQ(BuiltInResources::uses(), 1);
    EXPECT_TRUE(styleSheetIsBuiltIn());

    // Another user's release leaves them to the style manager.
    BuiltInResources::acquire();
    EXPECT_EQ(BuiltInResources::uses(), 2);
    BuiltInResources::release();
    EXPECT_EQ(BuiltInResources::uses(), 1);
    EXPECT_TRUE(styleSheetIsBuiltIn());
    EXPECT_TRUE(controlImagesAreBuiltIn());

    destroyStyleManager();
    EXPECT_EQ(BuiltInResources::uses(), 0);
    EXPECT_FALSE(styleSheetIsBuiltIn());
    EXPECT_FALSE(controlImagesAreBuiltIn());
    // A release too many changes nothing.
    BuiltInResources::release();
    EXPECT_EQ(BuiltInResources::uses(), 0);

    BuiltInResources::acquire();
    EXPECT_TRUE(styleSheetIsBuiltIn());
    EXPECT_TRUE(controlImagesAreBuiltIn());
    BuiltInResources::release();
    EXPECT_FALSE(styleSheetIsBuiltIn());

    initStyleManager(UiTestApplication::testHome());
    EXPECT_EQ(BuiltInResources::uses(), 1);
    EXPECT_TRUE(styleSheetIsBuiltIn());
}

} // namespace
