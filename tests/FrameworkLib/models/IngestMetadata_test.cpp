// The copy-from-card metadata kept in the settings.
#include "ChangeOnlySettings.h"
#include "IngestMetadata.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// save and load work in whatever group the caller has opened, so both calls must see the same one,
// here FileCopySettings.
TEST(IngestMetadata, RoundTripsThroughTheSettingsAndDropsWhatIsNotAPath)
{
    QTemporaryDir dir;
    ChangeOnlySettings settings(dir.filePath("copy.ini"), QSettings::IniFormat);
    settings.beginGroup("FileCopySettings");

    IngestMetadata written;
    written.copyright = "(c) Ana";
    written.name = "Ana";
    written.address = "Rua 1";
    written.email = "ana@example.org";
    written.keywords << VirtualPath(VirtualPath::KeywordScheme, QStringList{"Places", "Porto"});
    written.collections << VirtualPath(VirtualPath::CollectionScheme, QStringList{"Trips", "2026"});
    written.presets << "</Looks__Warm.r1o";
    written.title = "Harbour";
    written.description = "Boats at dawn";
    written.alterMetadata = true;
    written.save(settings);

    IngestMetadata read;
    read.load(settings);
    EXPECT_EQ(read.copyright, written.copyright);
    EXPECT_EQ(read.email, written.email);
    EXPECT_EQ(read.keywords, written.keywords);
    EXPECT_EQ(read.collections, written.collections);
    EXPECT_EQ(read.presets, written.presets);
    EXPECT_EQ(read.description, written.description);
    EXPECT_TRUE(read.alterMetadata);

    // A keyword among the collections, or text that is no path, is dropped.
    settings.setValue("Collections", QStringList{written.keywords.values().first().toString(), "no path", ""});
    // Loading into an object that already holds a collection must replace it. The empty result
    // therefore shows two things: the keyword path, the plain text and the empty string were all
    // dropped, and nothing is left over from the first load.
    read.load(settings);
    EXPECT_TRUE(read.collections.isEmpty());
}
