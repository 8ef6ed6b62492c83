// A German desktop with the program's German translation installed: the
// window speaks it, and its start-up checks do not invite the user to the
// introduction, which is written in English only (the Help menu still opens
// it). A program of its own: the locale and the translation are chosen when
// the application object is made.
#include "TestGraphicsApplication.h"

#include "ActionCatalogue.h"
#include "AppEnvironment.h"
#include "Banner.h"
#include "BannerWidget.h"
#include "EditParameterKeys.h"
#include "LumivaneWindow.h"
#include "MediaParams.h"
#include "PresetNameTexts.h"
#include "SegmentationPanel.h"
#include "SettingsManager.h"
#include "WindowMenus.h"

#include <QDir>
#include <QFile>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

const char kTranslation[] = R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>FilterWindow</name>
    <message><source>Help</source><translation>Hilfe</translation></message>
</context>
<context>
    <name>BaseGraphicsApplication</name>
    <message><source>https://www.lumivanesoftware.com/support</source><translation>https://www.lumivanesoftware.com/de/support</translation></message>
    <message><source>https://www.lumivanesoftware.com/help/manual</source><translation>file:///usr/share/applications/x.desktop</translation></message>
    <message><source>https://www.lumivanesoftware.com/help/selecting</source><translation>javascript:alert(1)</translation></message>
</context>
<context>
    <name>QObject</name>
    <message><source>Custom</source><translation>Eigene</translation></message>
    <message><source>New Preset</source><translation>Neue Vorgabe</translation></message>
</context>
</TS>
)";

// Comes before the application's own environment (this file is linked
// first): the desktop's language and the data folder with the translation
// must be there when the application object reads them.
class GermanDesktop : public ::testing::Environment
{
public:
    void SetUp() override
    {
        for (const char* name : { "LC_ALL", "LC_MESSAGES", "LANG" })
            qputenv(name, "de_DE.UTF-8");
        qputenv("LANGUAGE", "de_DE");
        ASSERT_TRUE(data_.isValid());
        const QString folder =
            data_.filePath(BaseGraphicsApplication::companyFolderName(-1) + QStringLiteral("/Lumivane X7"));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString source = data_.filePath(QStringLiteral("Lumivane_de_DE.ts"));
        QFile ts(source);
        ASSERT_TRUE(ts.open(QIODevice::WriteOnly));
        ts.write(kTranslation);
        ts.close();
        ASSERT_EQ(QProcess::execute(QStringLiteral("lrelease"),
                                    { QStringLiteral("-silent"), source, QStringLiteral("-qm"),
                                      folder + QStringLiteral("/Lumivane_de_DE.qm") }),
                  0);
        AppEnvironment::instance().setSystemApplicationSupportPath(data_.path());
    }

private:
    QTemporaryDir data_;
};

[[maybe_unused]] ::testing::Environment* const germanDesktop =
    ::testing::AddGlobalTestEnvironment(new GermanDesktop);

} // namespace

TEST(LumivaneWindowTranslated, TheWindowSpeaksTheTranslationAndDoesNotInviteToTheIntroduction)
{
    BaseGraphicsApplication* app = BaseGraphicsApplication::app();
    ASSERT_NE(app, nullptr);
    ASSERT_TRUE(app->isTranslated());
    LumivaneWindow window(nullptr, nullptr);
    window.Init();
    EXPECT_TRUE(WindowMenus::menuTitles(window.menuBar()).contains(QStringLiteral("Hilfe")))
        << WindowMenus::menuTitles(window.menuBar()).join(", ").toStdString();
    window.CheckStartupItems();
    Banner* invitation = window.bannerWidget()->banner(QStringLiteral("whatsNewBanner"));
    ASSERT_NE(invitation, nullptr);
    EXPECT_FALSE(invitation->bannerShown());
    // The command stays in the Help menu.
    EXPECT_TRUE(WindowMenus::entries(window.menuBar(), QStringLiteral("Hilfe")).contains(QStringLiteral("What's New...")));
}

// The translation gives its readers the support pages in their language:
// the Help menu opens the address it holds.
TEST(LumivaneWindowTranslated, TheHelpMenuOpensTheTranslatedSupportAddress)
{
    BaseGraphicsApplication* app = BaseGraphicsApplication::app();
    ASSERT_NE(app, nullptr);
    ASSERT_TRUE(app->isTranslated());
    EXPECT_EQ(app->supportUrl(), QStringLiteral("https://www.lumivanesoftware.com/de/support"));
    LumivaneWindow window(nullptr, nullptr);
    QStringList opened;
    window.setUrlOpener([&opened](const QString& address) { opened << address; });
    window.Init();
    QAction* resources = nullptr;
    for (QAction* top : window.menuBar()->actions())
        if (top->menu() && top->text() == QStringLiteral("Hilfe"))
            for (QAction* entry : top->menu()->actions())
                if (entry->menu())
                    for (QAction* page : entry->menu()->actions())
                        if (page->text() == QStringLiteral("Support Resources"))
                            resources = page;
    ASSERT_NE(resources, nullptr);
    resources->trigger();
    EXPECT_EQ(opened, QStringList{ QStringLiteral("https://www.lumivanesoftware.com/de/support") });
}

// The preset code names unsaved settings and an unnamed preset in the
// application's translated words: a recently used entry of settings with
// no name is "Neue Vorgabe".
TEST(LumivaneWindowTranslated, ThePresetCodeSpeaksTheApplicationsPresetNames)
{
    BaseGraphicsApplication* app = BaseGraphicsApplication::app();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->customPresetName(), QStringLiteral("Eigene"));
    EXPECT_EQ(PresetNameTexts::custom(), QStringLiteral("Eigene"));
    EXPECT_EQ(PresetNameTexts::newPreset(), QStringLiteral("Neue Vorgabe"));
    QTemporaryDir factory;
    QTemporaryDir user;
    ASSERT_TRUE(factory.isValid() && user.isValid());
    SettingsManager library(factory.path(), user.path());
    MediaParams unnamed;
    unnamed.setValue(EditKey::SettingName, QString());
    const QString key = library.saveRecentlyUsed(unnamed);
    ASSERT_FALSE(key.isEmpty());
    EXPECT_EQ(library.settingName(key), QStringLiteral("Neue Vorgabe"));

    // Settings reset to their defaults carry the same words, so the preset
    // code still knows them: the description names no category.
    MediaParams reset;
    reset.setValues({});
    EXPECT_EQ(reset.value(EditKey::SettingName).toString(), PresetNameTexts::newPreset());
    EXPECT_EQ(reset.value(EditKey::SettingCategory).toString(), PresetNameTexts::custom());
    const QString resetKey = library.saveRecentlyUsed(reset);
    ASSERT_FALSE(resetKey.isEmpty());
    MediaParams saved;
    ASSERT_TRUE(MediaParams::loadFromFile(library.settingPath(resetKey), saved, false));
    const QString description = saved.value(EditKey::SettingDescription).toString();
    EXPECT_TRUE(description.startsWith(QStringLiteral("Based on Neue Vorgabe"))) << description.toStdString();
}

// A translated help address that is no https web page is refused: the
// English page opens in its place.
TEST(LumivaneWindowTranslated, ATranslatedHelpAddressThatIsNoWebPageGivesWayToTheEnglishOne)
{
    BaseGraphicsApplication* app = BaseGraphicsApplication::app();
    ASSERT_NE(app, nullptr);
    ASSERT_TRUE(app->isTranslated());
    EXPECT_EQ(app->manualUrl(), QStringLiteral("https://www.lumivanesoftware.com/help/manual"));
    EXPECT_EQ(ActionCatalogue::helpAddress(QStringLiteral("manual")),
              QStringLiteral("https://www.lumivanesoftware.com/help/manual"));
    EXPECT_EQ(SegmentationPanel::helpAddress(), QStringLiteral("https://www.lumivanesoftware.com/help/selecting"));
    EXPECT_EQ(ActionCatalogue::helpAddress(QStringLiteral("support")),
              QStringLiteral("https://www.lumivanesoftware.com/de/support"));
}
