// An American desktop whose settings choose German: the application's
// locale, and the one presets and filters read, is the chosen one. A program
// of its own: the locale is chosen when the application object is made.
#include "TestGraphicsApplication.h"

#include "AppEnvironment.h"
#include "TemporaryHome.h"

#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Comes before the application's own environment (this file is linked
// first), which then starts in the home prepared here.
class GermanChosenOnAnAmericanDesktop : public ::testing::Environment
{
public:
    void SetUp() override
    {
        for (const char* name : { "LC_ALL", "LC_MESSAGES", "LANG" })
            qputenv(name, "en_US.UTF-8");
        qputenv("LANGUAGE", "en_US");
        ASSERT_TRUE(home_.isValid());
        TemporaryHome::enter(home_.path());
        qputenv("LV_TEST_HOME", home_.path().toLocal8Bit());
        QSettings settings(BaseGraphicsApplication::companyFolderName(-1), QStringLiteral("lumivanex7"));
        settings.setValue(QStringLiteral("FilterDialog/Locale"), QStringLiteral("de_DE"));
        settings.sync();
        ASSERT_EQ(settings.status(), QSettings::NoError);
    }

private:
    QTemporaryDir home_;
};

[[maybe_unused]] ::testing::Environment* const germanChosen =
    ::testing::AddGlobalTestEnvironment(new GermanChosenOnAnAmericanDesktop);

} // namespace

TEST(ChosenLocaleOverTheSystemLocale, TheChosenLocaleIsTheApplicationsAndTheEnvironments)
{
    ASSERT_EQ(QSettings().value(QStringLiteral("FilterDialog/Locale")).toString(), QStringLiteral("de_DE"));
    EXPECT_EQ(QLocale::system().name(), QStringLiteral("en_US"));
    EXPECT_EQ(QLocale().name(), QStringLiteral("de_DE"));
    EXPECT_EQ(AppEnvironment::instance().localeName(), QStringLiteral("de-de"));
}
