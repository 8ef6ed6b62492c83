/*
 * Checks the base behaviour of Filter through a small subclass: which parameters it registers and
 * with what defaults, how it picks localised texts and builds titles, and how it resets or sets
 * values. Most tests build a MediaParams edit by hand and pass it in. The parameter registry, the
 * locale and the installed host are shared by the whole process, so whatever a test changes there
 * has to be put back before the next one runs.
 */
#include "AppEnvironment.h"
#include "EditParameterKeys.h"
#include "EditParameterTable.h"
#include "FakeFilterHost.h"
#include "Filter.h"
#include "FourCharCode.h"
#include "ParameterRegistry.h"
#include "ProductFolders.h"
#include "StubFilter.h"

#include <QVariantMap>

#include <gtest/gtest.h>

namespace {

// The least concrete filter: the base behaviour with the answers a
// subclass chooses for the registration.
class PlainFilter : public StubFilter
{
public:
    // Public members, so that a test can change an answer and register again with the same filter.
    int newLayer = 4;
    int outputIntensity = 0;

    void InitializeParameters() override { registerBaseParameters(); }
    QString FilterName() const override { return QStringLiteral("Plain"); }
    int NewLayerOption(int, const MediaParams &) const override { return newLayer; }
    int OutputIntensityOption() const override { return outputIntensity; }
};

class FilterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The text lookups depend on the locale, so it is fixed to German for each test and the
        // previous one is kept for TearDown.
        m_locale = AppEnvironment::instance().localeName();
        AppEnvironment::instance().setLocaleName(QStringLiteral("de-de"));
    }
    void TearDown() override
    {
        AppEnvironment::instance().setLocaleName(m_locale);
        // A test installs a host that lives on its own stack and is gone by now, so the pointer to
        // it must not stay installed.
        FilterHost::install(nullptr);
    }

    static QString product() { return productNameForVersion(-1); }

    // An edit whose only layer is hidden, so the title comes from the
    // setting texts.
    static MediaParams hiddenLayerEdit()
    {
        MediaParams edit;
        edit.setValue(EditKey::LayerVisible, QVariant(false));
        return edit;
    }

    PlainFilter m_filter;
    QString m_locale;
};

TEST_F(FilterTest, BaseRegistrationFollowsTheSubclassAnswers)
{
    m_filter.InitializeParameters();
    const ParameterRegistry &registry = ParameterRegistry::instance();
    EXPECT_EQ(registry.defaultValue(fourCharCode("NLnl")), QVariant(1));
    EXPECT_EQ(registry.defaultValue(fourCharCode("RndS")), QVariant(1));
    EXPECT_EQ(registry.defaultValue(fourCharCode("SEmo")).toBool(), false);
    EXPECT_EQ(registry.defaultValue(fourCharCode("SEls")).toMap().value("en-us").toString(),
              QStringLiteral("New Preset"));
    EXPECT_EQ(registry.defaultValue(fourCharCode("SEca")).toString(), QStringLiteral("Custom"));
    EXPECT_TRUE(registry.parametersInCategory(fourCharCode("Misc")).contains(fourCharCode("CUla")));

    // With intensity switched on, a second registration also brings in "Intn" with a default of
    // 100; no test step removes the earlier entries first.
    m_filter.outputIntensity = 1;
    m_filter.InitializeParameters();
    EXPECT_EQ(registry.defaultValue(fourCharCode("Intn")), QVariant(100));

    // Other tests of this run read the editor's own table.
    registerEditParameters();
}

// Saved edits keep five of the base values; the rest belong to one run or
// travel as the setting's information.
TEST_F(FilterTest, BaseRegistrationMarksWhatSavedEditsKeep)
{
    // "Intn" belongs to the kept values, so intensity must be on for it to be registered at all.
    m_filter.outputIntensity = 1;
    m_filter.InitializeParameters();
    const ParameterRegistry &registry = ParameterRegistry::instance();
    struct Key
    {
        // Four characters and the terminating zero.
        char code[5];
        bool kept;
    };
    const Key keys[]{
        {"NLnl", false}, {"Intn", true},  {"BFsf", false}, {"SEna", false}, {"SEca", false},
        {"SEde", false}, {"SEus", true},  {"SEmo", true},  {"SEls", false}, {"SElc", false},
        {"SEld", false}, {"RndS", true},  {"InOr", false}, {"CUla", true}};
    for (const Key &key : keys)
        EXPECT_EQ(registry.isPersistent(fourCharCode(key.code)), key.kept) << key.code;
    registerEditParameters();
}

TEST_F(FilterTest, LocalisedTextsFallBackToEnglishThenPlainKey)
{
    MediaParams edit;
    edit.setValue(EditKey::SettingName, QStringLiteral("Plain name"));
    // The lookup tries the current locale, then "en-us", then the plain key. Each step below takes
    // away the entry that answered before: "Deutsch", "English", and finally "Plain name", since a
    // French text is no substitute.
    edit.setValue(EditKey::SettingMultiName,
                  QVariantMap{{"de-de", QStringLiteral("Deutsch")}, {"en-us", QStringLiteral("English")}});
    EXPECT_EQ(m_filter.localizedSettingName(edit, 0), QStringLiteral("Deutsch"));

    edit.setValue(EditKey::SettingMultiName, QVariantMap{{"en-us", QStringLiteral("English")}});
    EXPECT_EQ(m_filter.localizedSettingName(edit, 0), QStringLiteral("English"));

    edit.setValue(EditKey::SettingMultiName, QVariantMap{{"fr-fr", QStringLiteral("Francais")}});
    EXPECT_EQ(m_filter.localizedSettingName(edit, 0), QStringLiteral("Plain name"));

    // An empty text for the current locale counts as no text, so the plain category is used.
    edit.setValue(EditKey::SettingMultiCategory, QVariantMap{{"de-de", QString()}});
    edit.setValue(EditKey::SettingCategory, QStringLiteral("Cat"));
    EXPECT_EQ(m_filter.localizedSettingCategory(edit, 0), QStringLiteral("Cat"));
}

TEST_F(FilterTest, TitleOfAVisibleLayer)
{
    MediaParams plain;
    // With a visible layer and no setting name, the title shows the layer's display name after the
    // product.
    plain.setValue(EditKey::LayerVisible, QVariant(true));
    EXPECT_EQ(m_filter.windowTitle(plain),
              product() + " - " + plain.layer(0).displayName());

    MediaParams named;
    named.setValue(EditKey::LayerVisible, QVariant(true));
    named.setValue(EditKey::SettingName, QStringLiteral("N"));
    named.setValue(EditKey::SettingModified, QVariant(true));
    // The caller gives only the bare separator; the spaces around it are added. The setting name
    // takes the place of the layer name.
    EXPECT_EQ(m_filter.settingTitle(QStringLiteral("|"), named), product() + " | N (modified)");
}

TEST_F(FilterTest, TitleFromSettingTextsWithoutAVisibleLayer)
{
    MediaParams edit = hiddenLayerEdit();
    edit.setValue(EditKey::SettingCategory, QStringLiteral("Cat"));
    edit.setValue(EditKey::SettingName, QStringLiteral("Name"));
    // Empty maps leave the plain category and name as the only source, so the expected title does
    // not depend on the locale.
    edit.setValue(EditKey::SettingMultiCategory, QVariantMap());
    edit.setValue(EditKey::SettingMultiName, QVariantMap());
    EXPECT_EQ(m_filter.windowTitle(edit), product() + " - Cat - Name");

    edit.setValue(EditKey::SettingModified, QVariant(true));
    EXPECT_EQ(m_filter.windowTitle(edit), product() + " - Cat - Name (modified)");

    MediaParams empty = hiddenLayerEdit();
    empty.setValue(EditKey::SettingCategory, QString());
    empty.setValue(EditKey::SettingName, QString());
    empty.setValue(EditKey::SettingMultiCategory, QVariantMap());
    empty.setValue(EditKey::SettingMultiName, QVariantMap());
    // With neither category nor name the whole title is empty; the product name does not stand
    // alone.
    EXPECT_EQ(m_filter.windowTitle(empty), QString());
}

TEST_F(FilterTest, CurrentTitleNeedsAMainWindow)
{
    EXPECT_EQ(m_filter.currentSettingTitle(QStringLiteral("-")), QString());

    FakeFilterHost host;
    FilterHost::install(&host);
    // An installed host is not enough. While it has no parameters to offer, the title is as empty
    // as without a host.
    EXPECT_EQ(m_filter.currentSettingTitle(QStringLiteral("-")), QString());

    auto edit = std::make_shared<MediaParams>();
    edit->setValue(EditKey::LayerVisible, QVariant(true));
    edit->setValue(EditKey::SettingName, QStringLiteral("Shown"));
    host.params = edit;
    EXPECT_EQ(m_filter.currentSettingTitle(QStringLiteral("-")), product() + " - Shown");
}

TEST_F(FilterTest, ResetWritesEveryRegisteredDefault)
{
    MediaParams edit;
    // Any value other than the default of 1 would do; without it the check below could pass on an
    // untouched layer.
    edit.setValue(fourCharCode("RndS"), QVariant(77));
    m_filter.resetToDefaults(edit);
    const ParameterRegistry &registry = ParameterRegistry::instance();
    EXPECT_EQ(edit.currentLayer().values.value(fourCharCode("RndS")), QVariant(1));
    for (int key : registry.parameterIds()) {
        // Global, display and layer information keys are not compared, so this test says nothing
        // about what a reset does to them.
        if (MediaParams::isGlobalKey(key) || MediaParams::isDisplayKey(key)
            || MediaParams::layerInfoKeys().contains(key))
            continue;
        EXPECT_EQ(edit.value(key), registry.defaultValue(key)) << MediaParams::keyToString(key).toStdString();
    }
}

TEST_F(FilterTest, SettingSettersWriteOwnParameters)
{
    // The layer arguments are -1 and 3, yet both values are found in the filter's own parameters
    // when read without a layer or with layer 0.
    m_filter.SetSettingName(QStringLiteral("S"), -1);
    m_filter.SetSettingModified(1, 3);
    EXPECT_EQ(m_filter.parameters().value(EditKey::SettingName).toString(), QStringLiteral("S"));
    EXPECT_TRUE(m_filter.isSettingModified(m_filter.parameters(), 0));
    EXPECT_FALSE(m_filter.isUserSetting(m_filter.parameters(), 0));
}

} // namespace
