#include "FakeEditValues.h"
#include "FourCharCode.h"
#include "HistoryStepDescriber.h"
#include "MediaParams.h"
#include "MediaParamsHistory.h"
#include "SettingsManager.h"

#include <gtest/gtest.h>

namespace {
const int EXva = fourCharCode("EXva"); // int, "Vignette Amount", outside "Basc"
const int CFbc = fourCharCode("CFbc"); // int, "Contrast", in "Basc"
const int CFex = fourCharCode("CFex"); // double, "Exposure", in "Basc"
const int CFs1 = fourCharCode("CFs1"); // bool, default off
const int CSsh = fourCharCode("CSsh");
const int RndS = fourCharCode("RndS");
const int PRbr = fourCharCode("PRbr");
const int pLNa = fourCharCode("pLNa");
const int BKas = fourCharCode("BKas");
const int BW1c = fourCharCode("BW1c");
const int BnBW = fourCharCode("BnBW");
const int EXce = fourCharCode("EXce");
const int LCec = fourCharCode("LCec");
const int FiMO = fourCharCode("FiMO");
const int CGff = fourCharCode("CGff");

// A history whose current step holds `from` and whose current edit holds `to`.
MediaParamsHistory changed(int key, const QVariant &from, const QVariant &to)
{
    MediaParamsHistory history;
    if (from.isValid()) {
        history.setValue(key, from);
        history.addEntry(0, QStringLiteral("before"));
    }
    history.setValue(key, to);
    return history;
}

struct Change
{
    const char *name;
    int key;
    QVariant from; // invalid: the history has no steps
    QVariant to;
    const char *description;
};

class HistoryStepDescriberChange : public ::testing::TestWithParam<Change>
{
};

TEST_P(HistoryStepDescriberChange, Describes)
{
    const Change &c = GetParam();
    const HistoryStepDescriber describer;
    EXPECT_EQ(describer.describeChange(c.key, changed(c.key, c.from, c.to)).toStdString(),
              std::string(c.description));
}

const Change kChanges[] = {
    {"IntUp", EXva, 0, 25, "Vignette Amount;+25;25"},
    {"IntDown", EXva, 25, 10, "Vignette Amount;-15;10"},
    {"IntSame", EXva, 10, 10, "Vignette Amount;0;10"},
    {"IntAgainstDefaults", EXva, QVariant(), 30, "Vignette Amount;+30;30"},
    {"BasicPanelName", CFbc, 5, 20, "Contrast;+15;20"},
    {"DoubleDown", CFex, 1.5, 1.25, "Exposure;-0.25;1.25"},
    {"DoubleUp", CFex, 1.0, 1.5, "Exposure;+0.50;1.50"},
    {"BoolOn", CFs1, false, true, "Enable Strip 1;;On"},
    {"BoolOff", CFs1, true, false, "Enable Strip 1;;Off"},
    {"TableName", CSsh, 0, 10, "Color Saturation Shadows;+10;10"},
    {"RandomSeedShowsOldSeed", RndS, 4, 9, "Random Seed;4;9"},
    {"LayerName", pLNa, QStringLiteral("Sky"), QStringLiteral("Trees"), "Changed Layer Name;;"},
    {"PresetName", PRbr, QStringLiteral("Factory: -8-Off"),
     QStringLiteral("Factory: Dodge__Soft -5- Warm"), "Dodge > Soft / Warm;;"},
    {"ApertureShape", BKas, QStringLiteral("Internal&Circle"), QStringLiteral("Internal&Hexagon"),
     "Bokeh Aperture Shape;;Hexagon"},
    {"ApertureShapeOwnFile", BKas, QStringLiteral("Internal&Circle"), QStringLiteral("MyShape"),
     "Bokeh Aperture Shape;;MyShape"},
    {"InkColour", BW1c, QStringLiteral("RGB: 1 2 3 "), QStringLiteral("RGB: 4 5 6 "), "Ink 1 Color;;Changed"},
    {"BlendBaseColour", BnBW, true, false, "Blend Base;;Color"},
    {"BlendBaseBlackAndWhite", BnBW, false, true, "Blend Base;;Black & White"},
    {"VignetteCentre", EXce, QStringLiteral("0.5 0.5"), QStringLiteral("0.4 0.5"), "Vignette Location;;Moved"},
    {"LensModeProfile", LCec, 0, 1, "Chromatic Aberration Correction;;Profile"},
    {"LensModeManual", LCec, 0, 3, "Chromatic Aberration Correction;;Manual"},
    {"LensModeOther", LCec, 0, 7, "Chromatic Aberration Correction;;7"},
    {"LensModeText", LCec, 0, QStringLiteral("x"), "Chromatic Aberration Correction;;Auto"},
};

INSTANTIATE_TEST_SUITE_P(Vectors, HistoryStepDescriberChange, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<Change> &info) { return info.param.name; });

TEST(HistoryStepDescriber, TextChangeIsTakenUnchanged)
{
    const HistoryStepDescriber describer;
    const MediaParamsHistory history = changed(EXva, 0, 10);
    EXPECT_EQ(describer.describeChange(QStringLiteral("Warm Sunset"), history), QStringLiteral("Warm Sunset"));
    EXPECT_EQ(describer.describeChange(QStringLiteral("a;b"), history), QStringLiteral("a;b"));
    EXPECT_TRUE(describer.describeChange(QVariant(1.5), history).isNull());
    EXPECT_TRUE(describer.describeChange(QVariant(), history).isNull());
}

TEST(HistoryStepDescriber, FilterValuesComeFromTheWholeEditFilter)
{
    QList<QPair<int, QVariant>> asked;
    const HistoryStepDescriber describer([&asked](int key, const QVariant &value) {
        asked.append({key, value});
        return key == FiMO ? QStringLiteral("Black & White") : QString();
    });
    const MediaParamsHistory mode = changed(FiMO, fourCharCode("e4cf"), fourCharCode("bw00"));
    EXPECT_EQ(describer.describeChange(FiMO, mode), QStringLiteral("Filter Mode;;Black & White"));
    const MediaParamsHistory film = changed(CGff, fourCharCode("fiF1"), fourCharCode("fiF2"));
    EXPECT_EQ(describer.describeChange(CGff, film), QStringLiteral("Film Format;;"));
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked.at(0).second, QVariant(fourCharCode("bw00")));

    // Without a filter there is no value text.
    EXPECT_EQ(HistoryStepDescriber().describeChange(FiMO, mode), QStringLiteral("Filter Mode;;"));
}

TEST(HistoryStepDescriber, ChangeIsMeasuredInTheCurrentLayer)
{
    MediaParamsHistory history;
    MediaParams edit;
    edit.appendLayer(); // current layer 1
    edit.setValue(EXva, 10);
    history.applySettings(edit, MediaParamsHistory::Replace);
    history.addEntry(0, QStringLiteral("a"));
    MediaParams after = history.params();
    after.setCurrentLayer(1);
    after.setValue(EXva, 14);
    history.applySettings(after, MediaParamsHistory::Replace);
    EXPECT_EQ(HistoryStepDescriber().describeChange(EXva, history), QStringLiteral("Vignette Amount;+4;14"));
}

TEST(HistoryStepDescriber, DisplayNameTable)
{
    const QMap<int, QString> &names = HistoryStepDescriber::parameterDisplayNames();
    EXPECT_EQ(names.size(), 17);
    EXPECT_EQ(names.value(fourCharCode("BKro")), QStringLiteral("Bokeh Aperture Rotation"));
    EXPECT_EQ(names.value(fourCharCode("CGgc")), QStringLiteral("Grain Color Variation"));
    EXPECT_EQ(HistoryStepDescriber::presetNameKeys().size(), 12);
    EXPECT_FALSE(HistoryStepDescriber::presetNameKeys().contains(fourCharCode("PRtx")));
}

TEST(SettingsManager, UnescapesStoredPresetNames)
{
    const struct
    {
        const char *stored;
        const char *shown;
    } vectors[] = {
        {"Factory: -8-Neutral", "*Neutral"},
        {"User: Portraits__Soft__Warm", "Portraits > Soft__Warm"},
        {"-1--2--3--4--5--6--7--8--9--10-", "\\:<>/|\"*?'"},
        {"No prefix", "No prefix"},
        {"A: B: C", "B: C"},
    };
    for (const auto &v : vectors)
        EXPECT_EQ(SettingsManager::unescapeFileName(QString::fromUtf8(v.stored)).toStdString(),
                  std::string(v.shown));
}
} // namespace
