// The enlargement filter: its parameters and their readers, the output size
// and crop, the previous version's settings, the block side from memory and
// the sizes a render refuses.

#include <gtest/gtest.h>

#include <QVariantMap>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Amplon.h"
#include "AmplonRenderPipeline.h"
#include "CentredCropBox.h"
#include "CreateFilter.h"
#include "EnlargementGeometry.h"
#include "FilterParameterRegistry.h"
#include "ParameterKeys.h"
#include "ParameterReaders.h"
#include "PresetIdentifier.h"
#include "RenderJob.h"
#include "RenderMemory.h"
#include "RenderTestSupport.h"
#include "SyntheticImages.h"
#include "TileSizeForMemory.h"

using namespace amplon;
using namespace amplon::test;

namespace {

std::shared_ptr<Filter> NewAmplon()
{
    auto filter = CreateFilter();
    EXPECT_TRUE(filter);
    return filter;
}

QString SettingsText(QString const& params)
{
    return QStringLiteral("<setting set=\"Amplon 3\" filter=\"Amplon\" bfxml_version=\"1\"><parameters>") + params +
           QStringLiteral("</parameters></setting>");
}

QString Param(int key, QString const& value)
{
    return QStringLiteral("<param keyid=\"%1\">%2</param>").arg(key).arg(value);
}

Vector2<int> OutputOf(Filter const& f, int mode, FilterParameters const& p, Vector2<int> source)
{
    Vector2<int> out;
    f.outputSize(mode, p, source, out);
    return out;
}

} // namespace

TEST(Amplon, RegistersItsParametersWithDefaultsAndLeavesTheUnstoredOnesOut)
{
    auto filter = NewAmplon();
    FilterParameters p;
    p.insert(FourCharCode("zzzz"), 5);
    filter->setDefaultParameters(p);
    EXPECT_FALSE(p.contains(FourCharCode("zzzz")));
    EXPECT_EQ(p.value(keys::SharpenAmount).toInt(), 25);
    EXPECT_EQ(p.value(keys::GrainAmount).toInt(), 15);
    EXPECT_EQ(p.value(keys::TextureAmount).toInt(), 50);
    EXPECT_EQ(p.value(keys::RetargetMethod).toInt(), keys::RetargetCrop);
    EXPECT_EQ(p.value(keys::DocumentSize).toString(), QStringLiteral("Factory: Default"));
    EXPECT_DOUBLE_EQ(p.value(keys::CropRight).toDouble(), 1.0);
    FilterParameterRegistry const& registry = FilterParameterRegistry::Instance();
    EXPECT_EQ(registry.parameterDescription(keys::GrainAmount), QStringLiteral("Grain Amount"));
    EXPECT_EQ(registry.parameterType(keys::Width), int(QMetaType::Double));
    FilterParameters const stored = registry.FilteredCopy(p);
    for (int key : {keys::RenderRun, keys::Scripted, keys::ValidScriptParameters, keys::DuplicateImage,
                    keys::ScriptMarker, keys::OriginalWidth, keys::OriginalHeight, keys::OriginalResolution,
                    keys::SmartCropCenterX, keys::SmartCropCenterY})
        EXPECT_FALSE(stored.contains(key)) << key;
    EXPECT_TRUE(stored.contains(keys::SharpenAmount));
    // The new layer's name and the filter mode are no parameters of this
    // filter: a setting's file holds neither.
    for (int key : {keys::LayerName, keys::FilterMode})
    {
        EXPECT_FALSE(p.contains(key)) << key;
        EXPECT_EQ(registry.parameterType(key), 0) << key;
    }
    EXPECT_EQ(filter->newLayerMode(), 4);
    EXPECT_EQ(filter->fullProductName(), QStringLiteral("Brackenfold Amplon 3"));
    EXPECT_EQ(filter->settingsFolderNames(), QStringList{QStringLiteral("Amplon")});
    EXPECT_FALSE(CreateFilter(QStringLiteral("Other")));
}

TEST(Amplon, OutputSizeFollowsWidthHeightAndTheCropBox)
{
    auto filter = NewAmplon();
    FilterParameters p;
    filter->setDefaultParameters(p);
    for (int mode : {0, 1, 2, 4})
        EXPECT_EQ(OutputOf(*filter, mode, p, Vector2<int>(640, 480)), Vector2<int>(640, 480)) << mode;
    // Crop 0.1 .. 0.6 x 0 .. 1 of 2000 x 1000 to 1000 x 500: max(0.5, 1.0) = 1
    // leaves 1000 x 500, then h = 1000 x 1000 / 2000 = 500.
    p.insert(keys::CropLeft, 0.1);
    p.insert(keys::CropRight, 0.6);
    p.insert(keys::Width, 1000.0);
    p.insert(keys::Height, 500.0);
    EXPECT_EQ(OutputOf(*filter, 1, p, Vector2<int>(2000, 1000)), Vector2<int>(1000, 500));
    // Mode 0 ignores the crop box: the asked size itself.
    p.insert(keys::Height, 700.0);
    EXPECT_EQ(OutputOf(*filter, 0, p, Vector2<int>(2000, 1000)), Vector2<int>(1000, 700));
    // A width that is not a number reads as missing: the source's.
    p.insert(keys::Width, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(OutputOf(*filter, 0, p, Vector2<int>(2000, 1000)), Vector2<int>(2000, 700));

    IntRect requested;
    filter->requiredInputArea(IntRect(10, 10, 20, 20), p, requested);
    EXPECT_EQ(requested, IntRect(-999990, -999990, 1000020, 1000020));
}

TEST(Amplon, CroppedSourceAreaIsNeverEmpty)
{
    FilterParameters p;
    p.insert(keys::RetargetMethod, keys::RetargetCrop);
    p.insert(keys::CropLeft, 0.25);
    p.insert(keys::CropRight, 0.25001);
    p.insert(keys::CropTop, 0.0);
    p.insert(keys::CropBottom, 0.5);
    IntRect const source(0, 0, 100, 80);
    EXPECT_EQ(CroppedSourceArea(p, source, 0, Vector2<double>(0.5, 0.5)), IntRect(25, 0, 26, 40));
    // Modes 1 and 2 (the dialog's crop preview) take the whole source.
    EXPECT_EQ(CroppedSourceArea(p, source, 1, Vector2<double>(0.5, 0.5)), source);
    p.insert(keys::RetargetMethod, keys::RetargetWhole);
    EXPECT_EQ(CroppedSourceArea(p, source, 0, Vector2<double>(0.5, 0.5)), source);
}

TEST(Amplon, SmallSizeRules)
{
    Vector2<double> const f = ScaleFactors(Vector2<int>(100, 0), Vector2<int>(150, 80));
    EXPECT_DOUBLE_EQ(f.x, 1.5);
    EXPECT_DOUBLE_EQ(f.y, 80.0);
    double m = 0;
    EXPECT_TRUE(IsEnlargement(Vector2<double>(1.5, 0.8), m));
    EXPECT_DOUBLE_EQ(m, 1.5);
    EXPECT_FALSE(IsReduction(Vector2<double>(1.5, 0.8), m));
    EXPECT_TRUE(IsReduction(Vector2<double>(1.0, 0.8), m));
    EXPECT_DOUBLE_EQ(m, 0.8);
    EXPECT_FLOAT_EQ(OutputSharpeningRadiusForMethod(0), 0.85f);
    EXPECT_FLOAT_EQ(OutputSharpeningRadiusForMethod(2), 3.25f);
    EXPECT_FLOAT_EQ(OutputSharpeningRadiusForMethod(4), 1.75f);
    EXPECT_FLOAT_EQ(OutputSharpeningRadiusForMethod(5), 1.0f);
    EXPECT_FLOAT_EQ(OutputSharpeningRadiusForMethod(-1), 1.0f);
}

TEST(Amplon, ReadsThePreviousVersionsSettings)
{
    auto filter = NewAmplon();
    QString errors;
    FilterParameters p;
    // "#Rlt" at 300 ppi: a width of 72 becomes 72 x 300 / 72 = 300 pixels;
    // amounts double (60 -> 120, limited to 100; 15 -> 30), texture and
    // repair take this version's defaults.
    QString const text = SettingsText(Param(keys::ResizeUnit, QString::number(FourCharCode("#Rlt"))) +
                                      Param(keys::Width, QStringLiteral("72")) +
                                      Param(keys::ResizedResolution, QStringLiteral("300")) +
                                      Param(keys::SharpenAmount, QStringLiteral("60")) +
                                      Param(keys::GrainAmount, QStringLiteral("15")) +
                                      Param(keys::TextureAmount, QStringLiteral("10")) +
                                      Param(keys::OutputSharpeningMethod, QString::number(FourCharCode("SSml"))) +
                                      Param(keys::OutputSharpeningAmount, QString::number(FourCharCode("SShi"))) +
                                      Param(keys::RetargetMethod, QString::number(keys::RetargetWhole)));
    ASSERT_TRUE(filter->readSettingsText(text, p, errors)) << errors.toStdString();
    EXPECT_EQ(p.value(keys::ResizeUnit).toInt(), 2);
    EXPECT_DOUBLE_EQ(p.value(keys::Width).toDouble(), 300.0);
    EXPECT_EQ(p.value(keys::SharpenAmount).toInt(), 100);
    EXPECT_EQ(p.value(keys::GrainAmount).toInt(), 30);
    EXPECT_EQ(p.value(keys::TextureAmount).toInt(), 50);
    EXPECT_EQ(p.value(keys::JpegRepairAmount).toInt(), 0);
    EXPECT_EQ(p.value(keys::OutputSharpeningMethod).toInt(), 3);
    EXPECT_EQ(p.value(keys::OutputSharpeningAmount).toInt(), 2);
    // No constrain flag in the text: the crop method, and the flag is gone.
    EXPECT_EQ(p.value(keys::RetargetMethod).toInt(), keys::RetargetCrop);
    EXPECT_FALSE(p.contains(keys::LegacyConstrainProportions));

    FilterParameters q;
    QString const percent = SettingsText(Param(keys::ResizeUnit, QString::number(FourCharCode("#Prc"))) +
                                         Param(keys::Width, QStringLiteral("250")) +
                                         Param(keys::Height, QStringLiteral("150")) +
                                         Param(keys::LegacyConstrainProportions, QStringLiteral("1")) +
                                         Param(keys::RetargetMethod, QString::number(keys::RetargetCrop)));
    ASSERT_TRUE(filter->readSettingsText(percent, q, errors));
    EXPECT_EQ(q.value(keys::ResizeUnit).toInt(), 1);
    EXPECT_DOUBLE_EQ(q.value(keys::WidthPercentage).toDouble(), 250.0);
    EXPECT_DOUBLE_EQ(q.value(keys::HeightPercentage).toDouble(), 150.0);
    EXPECT_EQ(q.value(keys::RetargetMethod).toInt(), keys::RetargetWhole);

    FilterParameters broken;
    errors.clear();
    EXPECT_FALSE(filter->readSettingsText(QStringLiteral("<other/>"), broken, errors));
    EXPECT_FALSE(errors.isEmpty());
}

TEST(ParameterReaders, MissingUnconvertibleAndNonFiniteValuesReadAsMissing)
{
    FilterParameters p;
    int const k = FourCharCode("test");
    auto with = [&](QVariant const& v) {
        p.insert(k, v);
        return p;
    };
    EXPECT_DOUBLE_EQ(parameterAsDouble(with(240), k), 240.0);
    EXPECT_DOUBLE_EQ(parameterAsDouble(with(QStringLiteral("0.85")), k), 0.85);
    EXPECT_DOUBLE_EQ(parameterAsDouble(with(QStringLiteral("abc")), k), 0.0);
    EXPECT_DOUBLE_EQ(parameterAsDouble(with(std::numeric_limits<double>::infinity()), k), 0.0);
    EXPECT_DOUBLE_EQ(parameterAsDouble(with(std::nan("")), k), 0.0);
    EXPECT_DOUBLE_EQ(parameterAsDouble(FilterParameters(), k), 0.0);
    EXPECT_FLOAT_EQ(parameterAsFloat(FilterParameters(), k), 0.0f);
    EXPECT_FLOAT_EQ(parameterAsFloat(with(QVariant::fromValue(1.5f)), k), 1.5f);
    EXPECT_FLOAT_EQ(parameterAsFloat(with(std::nan("")), k), 0.0f);
    EXPECT_EQ(parameterAsInt(with(1e20), k), 0);
    EXPECT_EQ(parameterAsInt(with(std::nan("")), k), 0);
    EXPECT_EQ(parameterAsInt(with(QStringLiteral("12")), k), 12);
    EXPECT_FALSE(parameterAsBool(with(std::nan("")), k));
    EXPECT_TRUE(parameterAsBool(with(true), k));
    EXPECT_EQ(parameterAsString(with(QVariantMap()), k), QString());
    // Amounts are held to 0 .. 100 whatever a file or the host says.
    EXPECT_EQ(parameterAsAmount(with(150), k), 100);
    EXPECT_EQ(parameterAsAmount(with(-5), k), 0);
    EXPECT_EQ(parameterAsAmount(with(1e300), k), 0);

    FilterParameters const empty = emptySettingParameters();
    ASSERT_EQ(empty.size(), 3);
    for (int key : {keys::SettingNames, keys::SettingCategories, keys::SettingDescriptions})
    {
        ASSERT_TRUE(empty.value(key).isValid());
        EXPECT_TRUE(empty.value(key).toMap().isEmpty());
    }
}

TEST(TileSizeForMemory, BlockSideFollowsTheShareOfMemory)
{
    uint64_t const MiB = 1048576;
    // share 0.05 + 0.7 x 0.5 = 0.4; sqrt(4e6 / 377487360 x 0.4 x 2^32) = 4266.67 -> 4272.
    EXPECT_EQ(tileSizeForMemory(2000, 360, 0.5, 0.05f, 0.75f, 4096 * MiB), 4272);
    // Factor 0 on 256 MB computes below 512: the floor.
    EXPECT_EQ(tileSizeForMemory(2000, 360, 0.0, 0.05f, 0.75f, 256 * MiB), 512);
    EXPECT_EQ(tileSizeForMemory(2000, 360, 0.5, 0.05f, 0.75f, 0), 512);
    EXPECT_EQ(CgroupMemoryLimit("max\n"), 0u);
    EXPECT_EQ(CgroupMemoryLimit("1073741824\n"), 1073741824u);
    EXPECT_EQ(CgroupMemoryLimit("-5"), 0u);
    EXPECT_EQ(CgroupMemoryLimit(""), 0u);
    EXPECT_GT(PhysicalMemoryBytes(), 0u);
}

// What a render may still take is what is free now, not what the machine
// has: the least of the system's available memory, the room the cgroup
// leaves beyond its usage and the room the address-space limit leaves
// beyond what the process maps.
TEST(TileSizeForMemory, AvailableMemoryIsTheLeastRoomLeft)
{
    uint64_t const MiB = 1048576;
    EXPECT_EQ(StatusBytes("MemTotal:       24000000 kB\nMemAvailable:    2048 kB\n", "MemAvailable:"), 2 * MiB);
    EXPECT_EQ(StatusBytes("VmPeak:\t  100 kB\nVmSize:\t  50 kB\n", "VmSize:"), 50u * 1024);
    EXPECT_EQ(StatusBytes("MemFree: 5 kB\n", "MemAvailable:"), 0u);
    EXPECT_EQ(RoomLeft(8000 * MiB, 0, 0, 900 * MiB), 8000 * MiB);
    EXPECT_EQ(RoomLeft(8000 * MiB, 300 * MiB, 0, 900 * MiB), 300 * MiB);
    EXPECT_EQ(RoomLeft(8000 * MiB, 0, 1000 * MiB, 900 * MiB), 100 * MiB);
    // A limit already reached leaves nothing to speak of.
    EXPECT_EQ(RoomLeft(8000 * MiB, 0, 800 * MiB, 900 * MiB), 1u);

    // A process whose address space may grow by 256 MB more: that is all
    // its renders may take, however large the machine.
    int answer[2];
    ASSERT_EQ(::pipe(answer), 0);
    pid_t const child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        uint64_t const mapped = StatusBytes(
            [] {
                std::ifstream in("/proc/self/status");
                return std::string(std::istreambuf_iterator<char>(in), {});
            }(),
            "VmSize:");
        rlimit limit{rlim_t(mapped + 256 * MiB), rlim_t(mapped + 256 * MiB)};
        uint64_t room = 0;
        if (::setrlimit(RLIMIT_AS, &limit) == 0)
            room = RenderMemory::AvailableBytes();
        ssize_t const written = ::write(answer[1], &room, sizeof room);
        ::_exit(written == sizeof room ? 0 : 1);
    }
    uint64_t room = 0;
    EXPECT_EQ(::read(answer[0], &room, sizeof room), ssize_t(sizeof room));
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(answer[0]);
    ::close(answer[1]);
    EXPECT_GT(room, 200 * MiB);
    EXPECT_LE(room, 256 * MiB);
    EXPECT_LT(RenderMemory::AvailableBytes(), PhysicalMemoryBytes() + 1);
}

TEST(AmplonRenderPipeline, BlockSideReadsFavorSpeedFactorEachTime)
{
    int const usual = AmplonRenderPipeline<unsigned char>::BlockSide();
    ScopedAmplonSetting slow(QStringLiteral("Favor Speed Factor"), 0);
    int const least = AmplonRenderPipeline<unsigned char>::BlockSide();
    EXPECT_LE(least, usual);
    EXPECT_EQ(least % 16, 0);
    EXPECT_GE(least, 512);
}

// A render streamed to its file goes in full-width bands from the top: an
// output of no more than a block's pixels as one band (in full-width
// strips), a larger one in bands of whole rows of tiles, as many rows as a
// block's pixels hold; where they hold not one, as many rows as they give,
// not fewer than two working margins or 64 rows, nor more than a tile.
TEST(AmplonRenderPipeline, AStreamedRenderGoesInBandsOfRowsOfTiles)
{
    AmplonRenderPipeline<unsigned char> pipeline(nullptr);
    pipeline.blockSide = 1000;
    pipeline.tileSide = 100;
    RenderContext<unsigned char> context;
    EXPECT_EQ(pipeline.DivideIntoBands(IntRect(0, 0, 1000, 1000), context), std::vector<IntRect>{IntRect(0, 0, 1000, 1000)});
    EXPECT_EQ(pipeline.bandTile, 0);
    // 1,000,000 pixels hold two rows of 100 x 4,000.
    std::vector<IntRect> const bands = pipeline.DivideIntoBands(IntRect(0, 0, 4000, 3050), context);
    EXPECT_EQ(pipeline.bandTile, 100);
    ASSERT_EQ(bands.size(), 16u);
    EXPECT_EQ(bands.front(), IntRect(0, 0, 4000, 200));
    EXPECT_EQ(bands[1], IntRect(0, 200, 4000, 400));
    EXPECT_EQ(bands.back(), IntRect(0, 3000, 4000, 3050));
    // Wider than a block's pixels hold one row of: the rows they give, 64
    // at least (this context has no margin), a tile at most.
    EXPECT_EQ(pipeline.DivideIntoBands(IntRect(0, 0, 30000, 250), context).front(), IntRect(0, 0, 30000, 64));
    EXPECT_EQ(pipeline.DivideIntoBands(IntRect(0, 0, 15000, 250), context).front(), IntRect(0, 0, 15000, 66));
    EXPECT_EQ(pipeline.BandRows({30000, 5000}, 600, 1000000, 100), 200);
    EXPECT_EQ(pipeline.BandRows({30000, 5000}, 300, 1000000, 200), 300);
}

TEST(RenderJob, RefusesOutputsNoMachineHoldsBeforeAllocating)
{
    auto source = std::make_shared<Image<unsigned char>>(MakeImage<unsigned char>(
        Rgb(), IntRect(0, 0, 10, 10), [](int, int, int) { return 100; }));
    RenderJob job;
    job.filter = NewAmplon();
    job.filter->setDefaultParameters(job.parameters);
    job.pixelOrganization = Rgb();
    job.sourceArea = job.renderArea = job.wholeSourceArea = source->area;
    job.source = source;
    job.outputBuffer = nullptr;
    job.parameters.insert(keys::Width, 300001.0);
    job.parameters.insert(keys::Height, 20.0);
    // No output buffer: the size would be the filter's; the job has no place
    // to write either, but the size is refused first.
    EXPECT_EQ(job.Render().code, -108);
    job.parameters.insert(keys::Width, 200000.0);
    job.parameters.insert(keys::Height, 200000.0);
    job.memoryBytes = uint64_t(1) << 30;
    EXPECT_EQ(job.Render().code, -108);
}

TEST(Amplon, AScriptedCropTakesTheTargetsProportionsAboutTheFocus)
{
    // A square target from a 2:1 source: the box is half as wide as the
    // source and whole in height; centred on x = 0.9 it would reach past the
    // right edge, so it moves in to start at 0.5.
    CropBox const box = CentredCropBox(Vector2<int>(2000, 1000), Vector2<int>(1000, 1000), Vector2<double>(0.9, 0.5));
    EXPECT_DOUBLE_EQ(box.width, 0.5);
    EXPECT_DOUBLE_EQ(box.height, 1.0);
    EXPECT_DOUBLE_EQ(box.left, 0.5);
    EXPECT_DOUBLE_EQ(box.top, 0.0);
    CropBox const wide = CentredCropBox(Vector2<int>(1000, 1000), Vector2<int>(400, 100), Vector2<double>(0.5, 0.1));
    EXPECT_DOUBLE_EQ(wide.height, 0.25);
    EXPECT_DOUBLE_EQ(wide.top, 0.0);

    FilterParameters p;
    p.insert(keys::RetargetMethod, keys::RetargetCrop);
    p.insert(keys::Scripted, true);
    p.insert(keys::OriginalWidth, 2000);
    p.insert(keys::OriginalHeight, 1000);
    p.insert(keys::Width, 1000.0);
    p.insert(keys::Height, 1000.0);
    EXPECT_EQ(CroppedSourceArea(p, IntRect(0, 0, 2000, 1000), 0, Vector2<double>(0.9, 0.5)), IntRect(1000, 0, 2000, 1000));

    EXPECT_EQ(PresetIdentifier(PresetKind::User, QStringLiteral("Mine")), QStringLiteral("User: Mine"));
    EXPECT_EQ(PresetIdentifier(PresetKind::CustomFactory, QStringLiteral("A")), QStringLiteral("Custom_Factory: A"));
    EXPECT_EQ(PresetIdentifier(PresetKind::Custom, QStringLiteral("B")), QStringLiteral("Custom: B"));
}
