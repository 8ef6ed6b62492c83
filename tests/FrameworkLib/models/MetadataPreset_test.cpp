/*
 * Covers metadata presets as JSON objects and the manager's import of older ingest preset files.
 * The preset tests pass data through writeData and readData and check how odd input is treated.
 * The manager tests set up a temporary home, update the shared settings path, load a manager on an
 * empty user folder and only then migrate from the source folder. They judge the result by the
 * presets the manager lists.
 */
#include "MetadataPreset.h"
#include "OtherUsersLinks.h"
#include "MetadataPresetManager.h"
#include "SharedSettings.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "TemporaryHome.h"

namespace {

// Text that does not parse, or whose top level is not an object, gives an empty object instead of
// an error.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

TEST(MetadataPreset, RoundTripsTextsPathsAndKeys)
{
    MetadataPreset preset;
    preset.setCopyright("© Someone");
    preset.setCreatorName("Someone");
    preset.setAddress("1 Road");
    preset.setEmail("a@b.example");
    preset.setTitle("T");
    preset.setCaption("C");
    preset.setKeywords({VirtualPath(VirtualPath::KeywordScheme, QStringList{"Places", "Harbour"}),
                        VirtualPath(VirtualPath::KeywordScheme, QStringList{"Boats"})});
    preset.setCollections({VirtualPath(VirtualPath::CollectionScheme, QStringList{"Trips", "2026"})});
    preset.setPresets({"</Looks__Warm.r1o"});
    QJsonObject data;
    preset.writeData(data);
    // Nine setters were called above, and each value takes one top-level key.
    EXPECT_EQ(data.size(), 9);
    MetadataPreset copy;
    copy.readData(data);
    EXPECT_EQ(copy.copyright(), preset.copyright());
    EXPECT_EQ(copy.email(), preset.email());
    EXPECT_EQ(copy.caption(), "C");
    EXPECT_EQ(copy.keywords(), preset.keywords());
    EXPECT_EQ(copy.collections(), preset.collections());
    EXPECT_EQ(copy.presets(), preset.presets());

    // The spy is attached after readData, so it counts only the two setters below. Both pass
    // values the copy already holds, which must not emit dataChanged.
    QSignalSpy changed(&copy, &Preset::dataChanged);
    copy.setTitle("T");
    copy.setKeywords(preset.keywords());
    EXPECT_EQ(changed.count(), 0);
}

TEST(MetadataPreset, KeywordElementsMustBeArrays)
{
    MetadataPreset preset;
    // Of the three elements, the plain string is skipped, ["A", "", "C"] loses its empty fragment
    // and becomes A, C, and [] becomes a path without fragments, leaving two keywords. The numeric
    // title reads as an empty string.
    preset.readData(json(R"({"keywords": ["Places|Harbour", ["A", "", "C"], []], "title": 5})"));
    EXPECT_EQ(preset.title(), QString());
    EXPECT_EQ(preset.keywords().size(), 2);
    EXPECT_TRUE(preset.keywords().contains(VirtualPath(VirtualPath::KeywordScheme, QStringList{"A", "C"})));
    EXPECT_TRUE(preset.keywords().contains(VirtualPath(VirtualPath::KeywordScheme, QStringList{})));
}

TEST(MetadataPresetManager, OlderIngestPresetsAreTakenOverOnce)
{
    TemporaryHome home;
    SharedSettings::updateFilePath();
    const QString source = home.path() + "/Ingest/Metadata";
    QDir().mkpath(source);
    // ASSERT_TRUE returns from the lambda only, so the test goes on after a failed open. The file
    // is closed, and its bytes written out, when the lambda ends.
    auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile file(source + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write("Studio.v2.lumivane-ingest-metadata-preset", R"({"Copyright": "© Studio", "Name": "Ann", "Other": 1})");
    write("Plain.lumivane-ingest-metadata-preset", R"({"Unknown": true})");
    write("Broken.lumivane-ingest-metadata-preset", "{");
    const QString user = home.path() + "/user";
    QDir().mkpath(user);
    {
        MetadataPresetManager manager;
        manager.load(true, user, QString());
        manager.migrateIngestMetadataPresets(source);
        // Studio and Plain are joined by the Defaults preset, which the last test lists by name.
        // Broken is not valid JSON and adds nothing, while Plain is imported with empty fields
        // although its only key is unknown.
        ASSERT_EQ(manager.presets().size(), 3);
        QMap<QString, MetadataPreset *> byName;
        for (Preset *preset : manager.presets())
            byName.insert(preset->presetName(), qobject_cast<MetadataPreset *>(preset));
        // The preset name stops at the first dot of the file name, so "Studio.v2" becomes
        // "Studio".
        ASSERT_TRUE(byName.contains("Studio"));
        EXPECT_EQ(byName["Studio"]->copyright(), "© Studio");
        EXPECT_EQ(byName["Studio"]->creatorName(), "Ann");
        ASSERT_TRUE(byName.contains("Plain"));
        EXPECT_EQ(byName["Plain"]->copyright(), QString());
    }
    // This file arrives after the first import. A new manager on the same user folder still has
    // three presets, so the import is remembered beyond the first manager's lifetime.
    write("Later.lumivane-ingest-metadata-preset", R"({"Name": "Bo"})");
    MetadataPresetManager manager;
    manager.load(true, user, QString());
    manager.migrateIngestMetadataPresets(source);
    EXPECT_EQ(manager.presets().size(), 3);
}

// An earlier version's presets are the user's own files: a link planted
// among them, or another user's file, is not taken over.
TEST(MetadataPresetManager, OnlyTheUsersOwnOlderIngestPresetsAreTakenOver)
{
    if (!OtherUsersLinks::canPlayAnotherUser())
        GTEST_SKIP() << OtherUsersLinks::skipReason();
    TemporaryHome home;
    SharedSettings::updateFilePath();
    const QString source = home.path() + "/Ingest/Metadata";
    QDir().mkpath(source);
    ASSERT_TRUE(OtherUsersLinks::share(source));
    auto write = [](const QString &path, const QByteArray &bytes) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    // All three sources hold valid JSON of the same shape, so only the link or the file's owner
    // can explain why one is left out.
    write(source + "/Mine.lumivane-ingest-metadata-preset", R"({"Name": "Ann"})");
    write(home.path() + "/theirs.json", R"({"Name": "Bo"})");
    ASSERT_TRUE(OtherUsersLinks::giveAway(home.path() + "/theirs.json"));
    ASSERT_TRUE(OtherUsersLinks::plant(source + "/Linked.lumivane-ingest-metadata-preset", home.path() + "/theirs.json"));
    write(source + "/Theirs.lumivane-ingest-metadata-preset", R"({"Name": "Cy"})");
    ASSERT_TRUE(OtherUsersLinks::giveAway(source + "/Theirs.lumivane-ingest-metadata-preset"));
    const QString user = home.path() + "/user";
    QDir().mkpath(user);
    MetadataPresetManager manager;
    manager.load(true, user, QString());
    manager.migrateIngestMetadataPresets(source);
    QStringList names;
    for (Preset *preset : manager.presets())
        names << preset->presetName();
    // Comparing whole lists checks the order as well as the names: Defaults comes before the
    // imported preset.
    EXPECT_EQ(names, (QStringList{"Defaults", "Mine"}));
}

} // namespace
