// Export profiles and the part families they name: destination, file
// naming and metadata export presets with their managers.
#include "DestinationPresetManager.h"
#include "ExportPresetManager.h"
#include "FileNamingPresetManager.h"
#include "FileTypePreset.h"
#include "FileTypePresetManager.h"
#include "ImageSaveOptions.h"
#include "ImageSizingPreset.h"
#include "ImageSizingPresetManager.h"
#include "MetadataExportPreset.h"
#include "MetadataExportPresetManager.h"
#include "PresetValuesEditor.h"
#include "SharedSettings.h"
#include "WatermarkPresetManager.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "TemporaryHome.h"

namespace {

// The text QUuid writes for a null id, braces included. Presets write it for a reference that is
// not set.
const QString kZeroUuid = QStringLiteral("{00000000-0000-0000-0000-000000000000}");

// Text that does not parse gives an empty object.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

// Makes a readable id from a number by padding it to eight decimal digits: uuidOf(7) starts with
// 00000007 and uuidOf(11) with 00000011. Different numbers give different ids as long as they fit
// eight digits.
QUuid uuidOf(int n)
{
    return QUuid(QStringLiteral("{%1-0000-0000-0000-000000000000}").arg(n, 8, 10, QLatin1Char('0')));
}

// A profile as it stands in a store file. Its data is empty, so the profile names no part presets.
QJsonObject profile(int n, const QString &name)
{
    QJsonObject preset;
    preset.insert("name", name);
    preset.insert("uuid", uuidOf(n).toString());
    preset.insert("_data", QJsonObject());
    return preset;
}

// Writes "<folder>/ExportPreset.presets" with the given profiles.
void writeStore(const QString &folder, const QJsonArray &presets, const QJsonObject &extra = {})
{
    QDir().mkpath(folder);
    // The extra keys go in first, so the fixed ones below win if both name the same key. Callers
    // use this for the stored order and the hidden factory profiles.
    QJsonObject store = extra;
    store.insert("identifier", "ExportPreset");
    store.insert("schemaVersion", 1);
    store.insert("presets", presets);
    QFile file(folder + "/ExportPreset.presets");
    // A failure here leaves only this helper; the test goes on and fails later on the missing
    // profiles.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(store).toJson());
}

QList<QUuid> uuids(std::initializer_list<int> numbers)
{
    QList<QUuid> list;
    for (int n : numbers)
        list.append(uuidOf(n));
    return list;
}

// Each test makes one of these, and makes it before its managers, so that the managers are
// destroyed first and the folders are still there for them.
struct Folders
{
    // Must stay the first member: the two paths below are built from it, and members are
    // initialised in the order of their declaration.
    TemporaryHome home;
    QString user = home.path() + "/user";
    QString factory = home.path() + "/factory";
    Folders()
    {
        // Runs when the temporary home is already in place, because members are built before the
        // constructor's body. The shared settings then take their file path anew.
        SharedSettings::updateFilePath();
        QDir().mkpath(user);
        QDir().mkpath(factory);
    }
};

TEST(ExportPreset, ReferencesAreUuidTexts)
{
    ExportPreset fresh;
    QJsonObject written;
    fresh.writeData(written);
    // A new profile writes a key for each of the five parts, even though none of them is set.
    EXPECT_EQ(written.keys(), (QStringList{"Destination", "FileNaming", "FileType", "ImageSizing", "MetadataExport"}));
    for (const QString &key : written.keys())
        EXPECT_EQ(written.value(key).toString(), kZeroUuid) << key.toStdString();

    ExportPreset read;
    // Set before reading to show that a key missing from the data leaves its reference alone:
    // Destination is still 7 after only FileType was read.
    read.setPresetUuid(ExportPresetType::Destination, uuidOf(7));
    read.readData(json(R"({"FileType": "{00000005-0000-0000-0000-000000000000}"})"));
    EXPECT_EQ(read.presetUuid(ExportPresetType::FileType), uuidOf(5));
    EXPECT_EQ(read.presetUuid(ExportPresetType::Destination), uuidOf(7));
    // A present key with a number or with text that is no uuid does not keep the old 5; the
    // reference becomes null.
    for (const char *bad : {R"({"FileType": 12})", R"({"FileType": "pictures"})"}) {
        read.readData(json(bad));
        EXPECT_TRUE(read.presetUuid(ExportPresetType::FileType).isNull()) << bad;
    }
    QSignalSpy changed(&read, &Preset::dataChanged);
    // Destination is 7 already, so this sends nothing; the change to 8 accounts for the single
    // signal.
    read.setPresetUuid(ExportPresetType::Destination, uuidOf(7));
    read.setPresetUuid(ExportPresetType::Destination, uuidOf(8));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(ExportPreset::typeTitle(ExportPresetType::FileType), "File Settings");
}

TEST(ExportPresetManager, LoadKeepsTheStoredOrderAndAddsTheRest)
{
    // Each case differs only in what the user store adds; the factory and user profiles are the
    // same.
    const struct
    {
        const char *what;
        QJsonObject userExtra;
        QList<QUuid> expected;
    } cases[] = {
        // Factory profiles 1, 2, 3 (2 hidden by the user), user profiles 10, 11.
        {"no stored order", {}, uuids({1, 3, 10, 11})},
        {"stored order with a deleted and a hidden profile",
         QJsonObject{{"presetOrder", QJsonArray{uuidOf(11).toString(), uuidOf(99).toString(), uuidOf(2).toString(),
                                                uuidOf(3).toString()}}},
         uuids({11, 3, 1, 10})},
    };
    for (const auto &c : cases) {
        // New folders for each case, so that nothing written for the first one is read in the
        // second.
        Folders folders;
        writeStore(folders.factory, {profile(1, "Web"), profile(2, "Print"), profile(3, "Mail")});
        QJsonObject extra = c.userExtra;
        // Hidden factory profiles are recorded by name and category and not by uuid, so the entry
        // must match the factory profile's name, "Print".
        extra.insert("hiddenFactoryPresets", QJsonArray{QJsonObject{{"name", "Print"}, {"category", ""}}});
        writeStore(folders.user, {profile(10, "Mine"), profile(11, "Other")}, extra);
        ExportPresetManager manager;
        manager.load(false, folders.user, folders.factory);
        EXPECT_EQ(manager.presetOrder(), c.expected) << c.what;
    }
}

TEST(ExportPresetManager, OrderFollowsCreatingDeletingHidingAndImporting)
{
    Folders folders;
    writeStore(folders.factory, {profile(1, "Web")});
    // The stored order does not name the factory profile 1, so it is appended: 10, 11, 1.
    writeStore(folders.user, {profile(10, "X"), profile(11, "Y")},
               QJsonObject{{"presetOrder", QJsonArray{uuidOf(10).toString(), uuidOf(11).toString()}}});
    ExportPresetManager manager;
    manager.load(false, folders.user, folders.factory);
    ASSERT_EQ(manager.presetOrder(), uuids({10, 11, 1}));
    QSignalSpy orderChanged(&manager, &ExportPresetManager::presetOrderChanged);

    // A new profile goes to the front of the order, and deleting it takes it out again; each of
    // the two sends one signal.
    Preset *created = manager.createPreset(true);
    EXPECT_EQ(manager.presetOrder().first(), created->uuid());
    EXPECT_EQ(orderChanged.count(), 1);
    manager.deletePreset(created);
    EXPECT_EQ(manager.presetOrder(), uuids({10, 11, 1}));
    EXPECT_EQ(orderChanged.count(), 2);

    Preset *web = manager.findPreset(uuidOf(1));
    // Hiding takes the profile out of the order, and showing it again puts it back, here in last
    // place. With the two signals from before that makes four.
    manager.setPresetHidden(web, true);
    EXPECT_EQ(manager.presetOrder(), uuids({10, 11}));
    manager.setPresetHidden(web, false);
    EXPECT_EQ(manager.presetOrder(), uuids({10, 11, 1}));
    EXPECT_EQ(orderChanged.count(), 4);
    // The same order as now, so no signal is sent and the count stays at 4.
    manager.setPresetOrder(uuids({10, 11, 1}));
    EXPECT_EQ(orderChanged.count(), 4);

    QJsonObject store{{"identifier", "ExportPreset"}, {"schemaVersion", 1},
                      {"presets", QJsonArray{profile(20, "first"), profile(21, "second"), profile(22, "third")}}};
    // Each imported profile is put in front of the one before it, so first, second, third end up
    // as 22, 21, 20 ahead of the existing ones. The whole import sends one signal and not three.
    ASSERT_TRUE(manager.importPresets(QJsonDocument(store).toJson()));
    EXPECT_EQ(manager.presetOrder(), uuids({22, 21, 20, 10, 11, 1}));
    EXPECT_EQ(orderChanged.count(), 5);

    // The order reaches the store and is read back as it was.
    ASSERT_TRUE(manager.save());
    // A second manager that knows only the files, so a matching order can have come from nowhere
    // but the store.
    ExportPresetManager again;
    again.load(false, folders.user, folders.factory);
    EXPECT_EQ(again.presetOrder(), uuids({22, 21, 20, 10, 11, 1}));
}

TEST(ExportPresetManager, UserCopyTakesTheFactoryProfilesPlace)
{
    Folders folders;
    writeStore(folders.factory, {profile(1, "Web"), profile(2, "Print"), profile(3, "Mail")});
    ExportPresetManager manager;
    manager.load(false, folders.user, folders.factory);
    auto *print = qobject_cast<ExportPreset *>(manager.findPreset(uuidOf(2)));
    ASSERT_TRUE(print);
    // Gives the factory profile a reference, so that the copy can be told from a newly made, empty
    // profile.
    print->setPresetUuid(ExportPresetType::FileType, uuidOf(40));
    QSignalSpy orderChanged(&manager, &ExportPresetManager::presetOrderChanged);
    QSignalSpy saved(&manager, &PresetManager::saved);

    // The copy gets its own uuid but takes the original's name, references and place in the order,
    // and the original is hidden so that the two do not appear side by side.
    ExportPreset *copy = manager.makeUserCopy(print);
    EXPECT_FALSE(copy->isFactory());
    EXPECT_EQ(copy->presetName(), "Print");
    EXPECT_EQ(copy->presetUuid(ExportPresetType::FileType), uuidOf(40));
    EXPECT_EQ(manager.presetOrder(), (QList<QUuid>{uuidOf(1), copy->uuid(), uuidOf(3)}));
    EXPECT_TRUE(manager.isPresetHidden(print));
    // Making the copy, hiding the original and placing the copy are reported as one change of
    // order and one save.
    EXPECT_EQ(orderChanged.count(), 1);
    EXPECT_EQ(saved.count(), 1);
    // The state that marks a running copy must be over when the call returns.
    EXPECT_FALSE(manager.isCopyingPreset());
}

class NoEditor : public PresetValuesEditor
{
public:
    void loadFromPreset(Preset *) override {}
    void saveToPreset(Preset *) override {}
};

// A profile holds only uuids; the part managers turn them into presets, which then fill the save
// options one after the other. The test follows what happens while a manager is lacking, when a
// reference is unset and when a named preset is gone.
TEST(ExportPresetManager, PartsResolveInOrderIntoTheSaveOptions)
{
    Folders folders;
    SequenceGenerator *sequences = nullptr;
    DestinationPresetManager destinations(sequences, nullptr);
    FileNamingPresetManager namings(sequences);
    FileTypePresetManager fileTypes;
    MetadataExportPresetManager metadata(nullptr);
    ImageSizingPresetManager sizings;
    ExportPresetManager profiles;
    profiles.setPartManager(ExportPresetType::Destination, &destinations);
    profiles.setPartManager(ExportPresetType::FileNaming, &namings);
    profiles.setPartManager(ExportPresetType::FileType, &fileTypes);
    profiles.setPartManager(ExportPresetType::MetadataExport, &metadata);
    // Loaded with true, a part manager has a default preset even when the folders are empty. Parts
    // the profile leaves unset are filled from these defaults.
    for (PresetManager *part : std::initializer_list<PresetManager *>{&destinations, &namings, &fileTypes, &metadata})
        part->load(true, folders.user, folders.factory);
    profiles.load(false, folders.user, folders.factory);

    auto *jpeg = qobject_cast<FileTypePreset *>(fileTypes.createPreset(true));
    // Type 3 and quality 65 are what must come out in the options, through the uuid that the
    // profile gets below.
    jpeg->setFileType(3);
    jpeg->setJpegCompressionLevel(65);
    auto *profile = qobject_cast<ExportPreset *>(profiles.createPreset(true));
    profile->setPresetUuid(ExportPresetType::FileType, jpeg->uuid());
    // Validity and filling go by the profile's position, so the index is taken after the profile
    // was created.
    const int index = profiles.indexOf(profile);

    // No sizing manager yet: everything before it applies, sizing stays.
    EXPECT_FALSE(profiles.isPresetValid(index));
    ImageSaveOptions options;
    // Starting values chosen to differ from what the presets fill in: stripGps must turn true,
    // while 1234 must survive until a sizing manager is there.
    options.resizeWidth = 1234;
    options.stripGps = false;
    profiles.fillExportFileSettings(index, options);
    EXPECT_EQ(options.fileType, 3);
    EXPECT_EQ(options.jpegQuality, 65);
    EXPECT_TRUE(options.stripGps);
    // The profile names no naming preset, so the default one applies; it has a single component.
    EXPECT_EQ(options.naming.numComponents(), 1);
    EXPECT_EQ(options.resizeWidth, 1234);

    profiles.setPartManager(ExportPresetType::ImageSizing, &sizings);
    sizings.load(true, folders.user, folders.factory);
    EXPECT_TRUE(profiles.isPresetValid(index));
    profiles.fillExportFileSettings(index, options);
    // The width of the default sizing preset replaces 1234 now that the manager is set and loaded.
    EXPECT_EQ(options.resizeWidth, 640);

    // A deleted destination stops the filling at the first part.
    auto *elsewhere = destinations.createPreset(true);
    // The reference is set first and the preset deleted afterwards, so the profile names a preset
    // that no longer exists. Unlike an unset reference, this does not fall back to the default.
    profile->setPresetUuid(ExportPresetType::Destination, elsewhere->uuid());
    destinations.deletePreset(elsewhere);
    ImageSaveOptions untouched;
    untouched.jpegQuality = 12;
    profiles.fillExportFileSettings(index, untouched);
    // The destination comes first in the order of the parts, so even the file type, which would
    // still resolve, is not applied: 12 stays instead of 65.
    EXPECT_EQ(untouched.jpegQuality, 12);
    EXPECT_FALSE(profiles.isPresetValid(index));
    EXPECT_FALSE(profiles.isPresetValid(-1));
    // The index equal to the number of profiles is the first one past the end.
    EXPECT_FALSE(profiles.isPresetValid(profiles.presets().size()));
}

// The window hands its managers over by number: 0 destination, 1 file
// type, 2 image sizing, 3 metadata export, 4 watermark. The watermarks never
// take a part's place; file naming stays the part it was given as.
TEST(ExportPresetManager, ComponentNumbersReachTheirPartsAndTheWatermarksStayBeside)
{
    ExportPresetManager manager;
    DestinationPresetManager destination(nullptr, nullptr);
    FileNamingPresetManager naming(nullptr);
    FileTypePresetManager fileType;
    ImageSizingPresetManager sizing;
    MetadataExportPresetManager metadata(nullptr);
    WatermarkPresetManager watermarks;
    // File naming has no number of its own and is given by its type; the numbered calls below must
    // not displace it.
    manager.setPartManager(ExportPresetType::FileNaming, &naming);
    const struct
    {
        int index;
        PresetManager* given;
        ExportPresetType part;
    } parts[] = {
        { 0, &destination, ExportPresetType::Destination },
        { 1, &fileType, ExportPresetType::FileType },
        { 2, &sizing, ExportPresetType::ImageSizing },
        { 3, &metadata, ExportPresetType::MetadataExport },
    };
    for (const auto& c : parts) {
        EXPECT_TRUE(manager.setComponentManager(c.index, c.given)) << c.index;
        EXPECT_EQ(manager.partManager(c.part), c.given) << c.index;
    }
    EXPECT_TRUE(manager.setComponentManager(4, &watermarks));
    EXPECT_EQ(manager.watermarkManager(), &watermarks);
    EXPECT_EQ(manager.partManager(ExportPresetType::ImageSizing), &sizing);
    EXPECT_EQ(manager.partManager(ExportPresetType::FileNaming), &naming);
    // Numbers outside 0 to 4 are refused and change nothing, as the destination and the watermark
    // manager below show.
    for (int outside : { -1, 5 })
        EXPECT_FALSE(manager.setComponentManager(outside, &watermarks)) << outside;
    EXPECT_EQ(manager.partManager(ExportPresetType::Destination), &destination);
    EXPECT_EQ(manager.watermarkManager(), &watermarks);
}

// Builds naming settings with different kinds of component and sends them through a preset's JSON
// into a second preset. Comparing the whole JSON catches any lost value; the single checks after
// it show that the getters read the restored data too.
TEST(FileNamingPreset, EveryComponentSurvivesTheStore)
{
    FileNamingSettings settings;
    settings.setUpperCaseExtensions(true);
    settings.setLongExtensions(true);
    settings.setFileNamingConflictOption(FileNamingSettings::ConflictKeepBoth);
    settings.appendComponent(FileNamingSettings::defaultComponent(FileNamingSettings::OriginalNameComponent));
    // Two sequences, one without an id and one with, so that both forms pass through the store.
    // With the original name before them they are components 1 and 2.
    settings.appendComponent(FileNamingSettings::sequenceComponent(4, QString()));
    settings.appendComponent(FileNamingSettings::sequenceComponent(2, "id"));
    settings.appendComponent(FileNamingSettings::customTextComponent("_xyz", false));
    // "%CUSTOM%" is the format and the pattern is carried separately; captureTimeValues() below
    // hands back both parts.
    settings.appendComponent(FileNamingSettings::captureTimeComponent("%CUSTOM%", "yyyy-MM"));
    settings.appendComponent(FileNamingSettings::defaultComponent(FileNamingSettings::NumberSuffixComponent));
    FileNamingPreset preset(nullptr);
    preset.setSettings(settings);
    FileNamingPreset read(nullptr);
    read.fromJson(preset.toJson());
    EXPECT_EQ(read.settings().toJson(), settings.toJson());
    EXPECT_TRUE(read.settings().upperCaseExtensions());
    EXPECT_EQ(read.settings().fileNamingConflictOption(), FileNamingSettings::ConflictKeepBoth);
    // Stops the test here if components were lost, because the lines below reach for indexes 2 and
    // 4.
    ASSERT_EQ(read.settings().numComponents(), 6);
    EXPECT_EQ(read.settings().componentType(read.settings().component(2)), FileNamingSettings::SequenceComponent);
    QString format, customFormat;
    FileNamingSettings::captureTimeValues(read.settings().component(4), format, customFormat);
    EXPECT_EQ(customFormat, "yyyy-MM");
}

TEST(FileNamingPresetManager, AttachedSettingsDriveSavingAndApplying)
{
    Folders folders;
    FileNamingPresetManager manager(nullptr);
    manager.load(true, folders.user, folders.factory);
    // Without attached settings there is nothing to save, so the request is ignored and the one
    // preset is the default made by load(true).
    manager.saveNew("FileNamingPreset", "No settings", "", "");
    EXPECT_EQ(manager.presets().size(), 1);

    FileNamingSettings attached;
    attached.appendComponent(FileNamingSettings::customTextComponent("trip", false));
    attached.appendComponent(FileNamingSettings::defaultComponent(FileNamingSettings::NumberSuffixComponent));
    // The address is handed over, not a copy: saving a new preset reads these settings and
    // choosing a preset writes into them, so the object must exist while it is attached.
    manager.setFileNamingSettings(&attached);
    // The first argument names the family. A request meant for another family is ignored, so the
    // count stays at 1.
    manager.saveNew("DestinationPreset", "Other family", "", "");
    EXPECT_EQ(manager.presets().size(), 1);
    QSignalSpy saved(&manager, &PresetManager::saved);
    manager.saveNew("FileNamingPreset", "Trip", "Travel", "");
    ASSERT_EQ(manager.presets().size(), 2);
    EXPECT_EQ(saved.count(), 1);
    // The default is at index 0 and the new preset follows it. It is also checked in the menu at
    // once, as it matches the settings in use.
    auto *trip = qobject_cast<FileNamingPreset *>(manager.presets().at(1));
    EXPECT_EQ(trip->settings().numComponents(), 2);
    EXPECT_TRUE(trip->action()->isChecked());

    // The default names a file after its original name.
    manager.defaultPreset()->action()->trigger();
    // The attached settings had two components; choosing the default replaced them with its single
    // one.
    ASSERT_EQ(attached.numComponents(), 1);
    EXPECT_EQ(attached.componentType(attached.component(0)), FileNamingSettings::OriginalNameComponent);

    // A change inside a preset's settings is saved.
    trip->settings().setUpperCaseExtensions(!trip->settings().upperCaseExtensions());
    EXPECT_EQ(saved.count(), 2);
}

TEST(DestinationPresetManager, ChosenPresetIsCopiedIntoTheAttachedSettings)
{
    Folders folders;
    DestinationPresetManager manager(nullptr, nullptr);
    manager.load(true, folders.user, folders.factory);
    DestinationSettings attached;
    // The path below counts with a location other than the preset ones, and both are set before
    // the settings are attached and saved.
    attached.setBaseLocation(DestinationSettings::DestinationOtherLocation);
    attached.setDestinationPath(folders.home.path() + "/out");
    manager.setDestinationSettings(&attached);
    manager.saveNew("DestinationPreset", "Out", "", "");
    ASSERT_EQ(manager.presets().size(), 2);
    auto *out = qobject_cast<DestinationPreset *>(manager.presets().at(1));
    EXPECT_EQ(out->settings().destinationPath(), folders.home.path() + "/out");

    // Choosing the default overwrites the attached path, and choosing Out brings it back. The
    // first step is needed, or the second would pass without copying anything.
    manager.defaultPreset()->action()->trigger();
    EXPECT_NE(attached.destinationPath(), folders.home.path() + "/out");
    out->action()->trigger();
    EXPECT_EQ(attached.destinationPath(), folders.home.path() + "/out");

    // Read back from the store.
    DestinationPresetManager again(nullptr, nullptr);
    again.load(true, folders.user, folders.factory);
    ASSERT_EQ(again.presets().size(), 2);
    EXPECT_EQ(qobject_cast<DestinationPreset *>(again.presets().at(1))->settings().destinationPath(),
              folders.home.path() + "/out");
    // After detaching, choosing the default no longer reaches the object, which keeps the path
    // from Out.
    manager.setDestinationSettings(nullptr);
    manager.defaultPreset()->action()->trigger();
    EXPECT_EQ(attached.destinationPath(), folders.home.path() + "/out");
}

TEST(MetadataExportPreset, DefaultsAndRepairs)
{
    MetadataExportPreset fresh;
    QJsonObject written;
    fresh.writeData(written);
    // The whole object is compared, so a new key or a changed default fails here. Location info is
    // removed unless the preset says otherwise.
    EXPECT_EQ(written, (QJsonObject{{"includeMetadata", 0}, {"removeLocationInfo", true}, {"removeKeywords", false},
                                    {"removeKeywordSet", QJsonArray()}, {"watermarkPreset", kZeroUuid}}));
    const struct
    {
        const char *data;
        int includeMetadata;
        bool removeLocationInfo;
    } cases[] = {
        {R"({"includeMetadata": 1})", 0, true},   {R"({"includeMetadata": 5})", 0, true},
        {R"({"includeMetadata": -1})", 0, true},  {R"({"includeMetadata": 2})", 2, true},
        {R"({"includeMetadata": 3})", 3, true},   {R"({"includeMetadata": 4})", 4, true},
        {R"({"removeLocationInfo": "yes"})", 0, false},
    };
    for (const auto &c : cases) {
        MetadataExportPreset read;
        read.readData(json(c.data));
        EXPECT_EQ(read.includeMetadata(), c.includeMetadata) << c.data;
        EXPECT_EQ(read.removeLocationInfo(), c.removeLocationInfo) << c.data;
    }
    MetadataExportPreset sets;
    sets.setRemoveKeywordSet({"Places", "People"});
    sets.setWatermarkPreset(uuidOf(3));
    QJsonObject data;
    sets.writeData(data);
    // Replaces the valid uuid written just before, so the null result below comes from reading
    // this text and not from a missing key.
    data.insert("watermarkPreset", "not a uuid");
    MetadataExportPreset back;
    back.readData(data);
    EXPECT_EQ(back.removeKeywordSet(), (QSet<QString>{"People", "Places"}));
    EXPECT_TRUE(back.watermarkPreset().isNull());
    QSignalSpy changed(&back, &Preset::dataChanged);
    // The same names in another order make an equal set, so no change is announced.
    back.setRemoveKeywordSet({"Places", "People"});
    EXPECT_EQ(changed.count(), 0);

    // Without a source for the keyword sets the list of names is empty, and the manager can still
    // be used.
    MetadataExportPresetManager manager(nullptr);
    EXPECT_TRUE(manager.keywordSetNames().isEmpty());
    EXPECT_EQ(manager.name(), "MetadataExportPreset");
}

} // namespace
