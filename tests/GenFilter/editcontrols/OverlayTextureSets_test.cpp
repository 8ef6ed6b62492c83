/*
 * Tests the making of overlay texture sets from a folder of source images. For each readable
 * image, process writes a colour image, an alpha image and a thumbnail into the Processed
 * subfolder and gathers the failures in one text. The sets are then read back through
 * scanTextureFolder, to show that the texture library can list them. On top of process, run asks
 * for the folder and shows messages through callbacks that the test replaces.
 */
#include "OverlayTextureSets.h"

#include "EditParameterTable.h"
#include "FourCharCode.h"
#include "OtherUsersLinks.h"
#include "TextureLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

int const kBorder = fourCharCode("TBLy");

// The alpha of 128 used here is the grey expected later in the alpha image. A failed ASSERT leaves
// just this helper, not the test that called it.
void sourceImage(const QString& path, QSize size, bool alpha)
{
    QImage image(size, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image.fill(alpha ? QColor(200, 100, 50, 128) : QColor(200, 100, 50));
    ASSERT_TRUE(image.save(path, "PNG"));
}

}  // namespace

TEST(OverlayTextureSets, NamesASetAfterItsSource)
{
    // The name ends at the first dot, so "a.b.png" gives "A". An "_rgb" ending is dropped in
    // either case, words get a capital and repeated blanks become one.
    EXPECT_EQ(OverlayTextureSets::setName(QStringLiteral("Corner Glow.PNG")), QStringLiteral("Corner Glow"));
    EXPECT_EQ(OverlayTextureSets::setName(QStringLiteral("x_RGB.png")), QStringLiteral("X"));
    EXPECT_EQ(OverlayTextureSets::setName(QStringLiteral("a.b.png")), QStringLiteral("A"));
    EXPECT_EQ(OverlayTextureSets::setName(QStringLiteral("old  paper_rgb.jpg")), QStringLiteral("Old Paper"));
}

TEST(OverlayTextureSets, WritesOneListedSetPerSourceAndReportsWhatFailed)
{
    registerEditParameters();
    QTemporaryDir dir;
    sourceImage(dir.filePath(QStringLiteral("Corner Glow.PNG")), QSize(300, 150), true);
    sourceImage(dir.filePath(QStringLiteral("flat.png")), QSize(80, 60), false);
    // The temporary QFile creates an empty file and closes it at the end of the statement.
    QFile(dir.filePath(QStringLiteral("notes.txt"))).open(QIODevice::WriteOnly);
    QFile broken(dir.filePath(QStringLiteral("broken.png")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The PNG signature is right, so the type is recognised but decoding fails. That gives a
    // different message from notes.txt, for which no reader is found.
    broken.write("\x89PNG\r\n\x1a\n not really");
    broken.close();
    // Processed already exists and holds a folder. Neither may be taken for a source or appear in
    // the report.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Processed/older")));

    OverlayTextureSets sets(kBorder);
    QString const report = sets.process(dir.path());
    EXPECT_EQ(report, QStringLiteral("Couldn't open broken.png\nCouldn't create reader for notes.txt\n"));

    QString const processed = dir.filePath(QStringLiteral("Processed/"));
    // Thumbnails fit into 100 pixels with their proportions kept, so 300 x 150 becomes 100 x 50.
    // The 80 x 60 image is small enough and is not enlarged.
    EXPECT_EQ(QImageReader(processed + QStringLiteral("Corner Glow_thumb.png")).size(), QSize(100, 50));
    EXPECT_EQ(QImageReader(processed + QStringLiteral("Flat_thumb.png")).size(), QSize(80, 60));
    QImage const alpha(processed + QStringLiteral("Corner Glow_alpha.jpg"));
    // The alpha is stored as grey in a JPEG, which is lossy, hence the tolerance.
    EXPECT_NEAR(qGray(alpha.pixel(10, 10)), 128, 3);
    // No alpha in the source: an opaque one.
    EXPECT_GT(qGray(QImage(processed + QStringLiteral("Flat_alpha.jpg")).pixel(5, 5)), 250);

    // The library lists both sets under their one base name.
    TextureMap map;
    ASSERT_TRUE(scanTextureFolder(map, kBorder, processed, QStringLiteral("Border"), true));
    // Each set counts once, under the path of its _rgb.jpg; the alpha image and the thumbnail make
    // no entries of their own.
    ASSERT_EQ(map.size(), 2);
    TextureDef* glow = map.value(processed + QStringLiteral("Corner Glow_rgb.jpg"));
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->name, QStringLiteral("Corner Glow"));
    EXPECT_EQ(glow->category, QStringLiteral("Border"));
    EXPECT_EQ(glow->alphaPath, processed + QStringLiteral("Corner Glow_alpha.jpg"));
    // The layer's settings are one text joined with "*^*". The image is named in the first field
    // without its folder.
    QStringList const layer = glow->settings.value(kBorder).toString().split(QStringLiteral("*^*"));
    ASSERT_EQ(layer.size(), 19);
    EXPECT_EQ(layer.at(0), QStringLiteral("Corner Glow_rgb.jpg"));
    EXPECT_EQ(layer.at(1), QStringLiteral("2"));
    // The map holds plain pointers, so the entries have to be deleted here.
    qDeleteAll(map);
}

// The sets go into the chosen folder's Processed folder only without
// another user's link in a folder others may write in, for the folder or
// for a file in it; each refusal is reported and nothing written through it.
TEST(OverlayTextureSets, NothingIsWrittenThroughAnotherUsersLink)
{
    if (!OtherUsersLinks::canPlayAnotherUser())
        GTEST_SKIP() << OtherUsersLinks::skipReason();
    registerEditParameters();
    struct Case
    {
        const char* name;
        const char* link;  // planted in the shared folder
        const char* target;
        const char* told;
    } const cases[] = {
        {"the Processed folder", "shared/Processed", "private", "Couldn't create the folder Processed in "},
        {"a set's image", "shared/Processed/Flat_rgb.jpg", "private/victim", "Couldn't write flat.png: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir top;
        QDir const dir(top.path());
        ASSERT_TRUE(dir.mkpath(QStringLiteral("shared")) && dir.mkpath(QStringLiteral("private")));
        QString const victim = dir.filePath(QStringLiteral("private/victim"));
        {
            // The inner block closes the file, so its content is on disk before process runs.
            QFile file(victim);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("victim's");
        }
        sourceImage(dir.filePath(QStringLiteral("shared/flat.png")), QSize(80, 60), false);
        QString const link = dir.filePath(QString::fromLatin1(c.link));
        // In the second case this makes the Processed folder that will hold the link; in the first
        // the parent is the shared folder, which is already there.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(link).absolutePath()));
        ASSERT_TRUE(OtherUsersLinks::share(dir.filePath(QStringLiteral("shared"))));
        ASSERT_TRUE(OtherUsersLinks::share(QFileInfo(link).absolutePath()));
        ASSERT_TRUE(OtherUsersLinks::plant(link, dir.filePath(QString::fromLatin1(c.target))));

        QString const report = OverlayTextureSets(kBorder).process(dir.filePath(QStringLiteral("shared")));
        EXPECT_TRUE(report.contains(QString::fromLatin1(c.told))) << report.toStdString();
        EXPECT_TRUE(report.contains(link)) << report.toStdString();
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("victim's"));
        // The content alone would not show files written beside the victim, which is what
        // following the first case's folder link would leave.
        EXPECT_EQ(QDir(dir.filePath(QStringLiteral("private"))).entryList(QDir::Files), QStringList{QStringLiteral("victim")});
    }
}

TEST(OverlayTextureSets, RunAsksAndReports)
{
    QStringList shown;
    OverlayTextureSets sets(fourCharCode("TLLy"));
    sets.inform = [&shown](const QString& text) { shown << text; };
    // An empty path is what a cancelled folder choice gives. The introduction is shown first and
    // the refusal second, so two messages are expected.
    sets.chooseFolder = [] { return QString(); };
    sets.run();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown.at(0).startsWith(QStringLiteral("Processing LightLeak overlays  \n")));
    EXPECT_EQ(shown.at(1), QStringLiteral("No folder selected"));

    QTemporaryDir empty;
    // A folder without files yields an empty report, which is shown as success. The list still
    // holds the first run's messages, so the last one is compared.
    sets.chooseFolder = [&empty] { return empty.path(); };
    sets.run();
    EXPECT_EQ(shown.last(), QStringLiteral("All done no problems"));
}
