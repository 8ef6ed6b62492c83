/*
 * Checks three pieces of text handling: the summary of a layer's adjustments, the parsing of one
 * tone curve channel and the unescaping of stored preset names. Each summary case writes its
 * values into the upper of two layers, loads the edit into the model and compares the rendered
 * text for that row. The summary also depends on the process-wide settings library, which the
 * fixture installs for each case and takes out again. The last test relies on that removal, since
 * it expects the default library to find nothing.
 */
#include "LayersTestFixture.h"

#include "EditParameterKeys.h"
#include "FourCharCode.h"
#include "SettingsManager.h"
#include "ToneCurveChannel.h"

namespace {
// A settings library holding one factory setting "Warm" of category "Looks".
class OneSettingLibrary : public SettingsManager
{
public:
    QString findSettingKey(const QString &category, const QString &name, bool) const override
    {
        return category == QLatin1String("Looks") && name == QLatin1String("Warm")
            ? QStringLiteral("looks/warm")
            : QString();
    }
    bool loadSetting(const QString &key, MediaParams &edit) const override
    {
        // Any other key fails and leaves the edit untouched. The only key that passes is the one
        // findSettingKey returns for "Looks" and "Warm".
        if (key != QLatin1String("looks/warm"))
            return false;
        // The setting's values sit in layer 0 of the loaded edit, while the tested layer is row 1.
        // Exposure 0.5 is its only value, so a contrast of 5 on the layer counts as a difference
        // from the setting.
        edit.setValue(0, fourCharCode("CFex"), 0.5);
        return true;
    }
};

struct SummaryCase
{
    const char *label;
    QList<QPair<int, QVariant>> values;
    QString expected;
};

class LayerSummaryTest : public LayersModelTest, public ::testing::WithParamInterface<SummaryCase>
{
protected:
    // The member is fully built when this body runs, so the installed pointer is valid. The
    // destructor body runs before the member is destroyed, so the global pointer never outlives
    // it.
    LayerSummaryTest() { SettingsManager::setInstance(&library); }
    ~LayerSummaryTest() override { SettingsManager::setInstance(nullptr); }

    OneSettingLibrary library;
};

TEST_P(LayerSummaryTest, DescribesTheLayer)
{
    // Layer 0 stays at its defaults, so all text expected for row 1 comes from the values of the
    // case.
    MediaParams edit = layeredEdit({"a", "b"});
    for (const auto &value : GetParam().values)
        edit.setValue(1, value.first, value.second);
    start({edit});
    EXPECT_EQ(model->renderParametersDescription(1), GetParam().expected);
}

const int kExposure = fourCharCode("CFex");
const int kContrast = fourCharCode("CFbc");
const int kSaturation = fourCharCode("CFsb");
// The text holds a point count, four amounts, then the points as pairs. "5 0 12 0 0" means five
// points and a second amount of 12, shown as "3 control points, Contrast", because the two end
// points are not counted. With "3 4 0 1 0" the first amount is Midtones and the third Shadows, yet
// the summary names Shadows first.
const int kRgbCurve = fourCharCode("CErg");
// The part up to the colon is dropped and the rest unescaped: "Warm-5-Tones__Soft" reads
// "Warm/Tones > Soft".
const int kFilterPreset = fourCharCode("PRcf");

// A value equal to its default is left out, as exposure 0.0 shows. With the factory setting
// "Warm", exposure 0.5 is left out too and only contrast remains. Marking the same setting as a
// user setting brings exposure back.
INSTANTIATE_TEST_SUITE_P(
    Texts, LayerSummaryTest,
    ::testing::Values(
        SummaryCase{"defaults only", {{kExposure, 0.0}}, "No Adjustments"},
        SummaryCase{"setting name only", {{EditKey::SettingName, "Portrait"}}, "Portrait"},
        SummaryCase{"name and one basic value",
                    {{EditKey::SettingName, "Portrait"}, {kExposure, 1.0}},
                    "Portrait\n\nAdjustments:\n[Basic]\nExposure"},
        SummaryCase{"two categories",
                    {{kExposure, 1.0}, {kContrast, 5}, {kSaturation, 10}},
                    "Adjustments:\n[Basic]\nExposure\nContrast\n\n[Color]\nMaster Saturation"},
        SummaryCase{"curve with five points and contrast",
                    {{kRgbCurve, "RGBCurve: 5 0 12 0 0 0 0 0.2 0.3 0.5 0.5 0.7 0.8 1 1"}},
                    "Adjustments:\n[Tone Curve]\nRGB: 3 control points, Contrast"},
        SummaryCase{"curve with three points",
                    {{kRgbCurve, "RGBCurve: 3 4 0 1 0 0 0 0.5 0.6 1 1"}},
                    "Adjustments:\n[Tone Curve]\nRGB: 1 control point, Shadows, Midtones"},
        SummaryCase{"curve with two points and no amounts",
                    {{kRgbCurve, "RGBCurve: 2 0 0 0 0 0 0 0.9 1"}},
                    "Adjustments:\n[Tone Curve]\nRGB"},
        SummaryCase{"custom panel preset",
                    {{kFilterPreset, "Custom_Mine: Warm-5-Tones__Soft"}},
                    "Adjustments:\n[Color]\nColor Filter Preset: Warm/Tones > Soft"},
        SummaryCase{"custom preset equal to the default", {{kFilterPreset, "Custom_Factory: -8-Off"}},
                    "No Adjustments"},
        SummaryCase{"factory setting value unchanged",
                    {{EditKey::SettingName, "Warm"}, {EditKey::SettingCategory, "Looks"},
                     {kExposure, 0.5}, {kContrast, 5}},
                    "Warm\n\nAdjustments:\n[Basic]\nContrast"},
        SummaryCase{"user setting value listed",
                    {{EditKey::SettingName, "Warm"}, {EditKey::SettingCategory, "Looks"},
                     {EditKey::UserSetting, true}, {kExposure, 0.5}},
                    "Warm\n\nAdjustments:\n[Basic]\nExposure"}),
    [](const ::testing::TestParamInfo<SummaryCase> &info) {
        std::string name = info.param.label;
        for (char &c : name) {
            // GoogleTest accepts only letters, digits and underscores here, so "two categories"
            // becomes "two_categories". The cast matters because isalnum is undefined for negative
            // char values.
            if (!isalnum(static_cast<unsigned char>(c)))
                c = '_';
        }
        return name;
    });

TEST_F(LayersModelTest, SummaryOfARowOutsideTheRowsIsEmpty)
{
    start({layeredEdit({"a"})});
    // With one layer, row 1 is the first row past the end.
    EXPECT_EQ(model->renderParametersDescription(1), QString());
    EXPECT_EQ(model->renderParametersDescription(-1), QString());
}

TEST(ToneCurveChannelTest, ReadsOnlyTheChannelsOwnText)
{
    ToneCurveChannel curve;
    EXPECT_TRUE(readToneCurveChannel(curve, 1, QStringLiteral("RedCurve: 3 1 2 3 4 0 0 0.5 0.5 1 1")));
    EXPECT_EQ(curve.pointCount, 3);
    EXPECT_EQ(curve.midtones, 1.0);
    EXPECT_EQ(curve.highlights, 4.0);
    EXPECT_EQ(curve.points.size(), 3);
    // Channel 0 refuses the text that channel 1 accepts. A refused text leaves the earlier result
    // alone, so the count is still 3 at the end and not 2.
    EXPECT_FALSE(readToneCurveChannel(curve, 0, QStringLiteral("RedCurve: 2 0 0 0 0 0 0 1 1")));
    EXPECT_FALSE(readToneCurveChannel(curve, 0, QStringLiteral("nonsense")));
    EXPECT_EQ(curve.pointCount, 3);
}

TEST(SettingsManagerTest, UnescapesStoredPresetNames)
{
    EXPECT_EQ(SettingsManager::unescapeFileName(QStringLiteral("Factory: -8-Neutral")),
              QStringLiteral("*Neutral"));
    // Only the first double underscore becomes a separator.
    EXPECT_EQ(SettingsManager::unescapeFileName(QStringLiteral("A__B__C")), QStringLiteral("A > B__C"));
    EXPECT_EQ(SettingsManager::unescapeFileName(QStringLiteral("x-1-y-2-z-10-")),
              QStringLiteral("x\\y:z'"));
    EXPECT_EQ(SettingsManager::instance()->findSettingKey("Looks", "Warm", false), QString());
}
} // namespace
