/*
 * Checks the factory textures twice over: as FactoryTextureSet::write() produces them in a
 * temporary folder, and as they lie in the build tree. The kShipped table ties a registry key to
 * the file and name expected for it, and onlyEntry() scans a folder for that key and hands back
 * the single match. The build-tree test needs the set to have been written there by the build
 * beforehand.
 */
#include "FactoryTextureSet.h"

#include "AppEnvironment.h"
#include "EditParameterTable.h"
#include "FourCharCode.h"
#include "ParameterRegistry.h"
#include "SingleLayer.h"
#include "TextureDef.h"
#include "TextureLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Shipped
{
    // Used three ways: to look up the registry default, to scan the folder, and to find the layer
    // in the entry's settings.
    int key;
    const char* kind;
    const char* image;  // the file a new edit's layer names
    const char* name;
};

// The registry's default layers name these files: a new edit finds each
// in the factory folder or its overlay shows "File Missing".
const Shipped kShipped[] = {
    {fourCharCode("TBLy"), "Border", "GrungeFrame1_rgb.jpg", "Grunge Frame 1"},
    {fourCharCode("TDLy"), "DustScratch", "dust6_rgb.jpg", "Dust 6"},
    {fourCharCode("TLLy"), "LightLeak", "lightleak_cornerblob_360_rgb.jpg", "Corner Blob"},
};

// The build folder: the first folder above the test program with a cache.
QString buildFolder()
{
    QDir dir(QCoreApplication::applicationDirPath());
    // Climbs one folder at a time; cdUp() fails at the root, and the empty string then tells the
    // caller that no build folder was found.
    while (!dir.exists(QStringLiteral("CMakeCache.txt")))
        if (!dir.cdUp())
            return QString();
    return dir.absolutePath();
}

// The caller owns the result, which is null when the scan found nothing, so test it before use.
std::unique_ptr<TextureDef> onlyEntry(const QString& folder, const Shipped& shipped)
{
    TextureMap map;
    // EXPECT and not ASSERT, because a fatal gtest assertion cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(scanTextureFolder(map, shipped.key, folder, QLatin1String(shipped.kind), false));
    EXPECT_EQ(map.size(), 1) << shipped.kind;
    std::unique_ptr<TextureDef> first(map.isEmpty() ? nullptr : map.take(map.firstKey()));
    // take() has already removed the returned entry from the map, so this deletes just the surplus
    // ones.
    qDeleteAll(map);
    return first;
}

TEST(FactoryTextureSet, EachDefaultLayersTextureIsFoundWithItsAlphaThumbnailAndSettings)
{
    // The registry must be filled before defaultValue() is asked for the default layers below.
    registerEditParameters();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString error;
    ASSERT_TRUE(FactoryTextureSet::write(dir.path(), &error)) << error.toStdString();
    for (const Shipped& shipped : kShipped) {
        SCOPED_TRACE(shipped.kind);
        SingleLayer layer;
        const QString defaultLayer = ParameterRegistry::instance().defaultValue(shipped.key).toString();
        layer.fromString(defaultLayer);
        // Ties the table to the registry: if a default layer names another file, the test stops
        // here, before the folder is scanned.
        ASSERT_EQ(layer.filePath, QLatin1String(shipped.image));

        std::unique_ptr<TextureDef> entry = onlyEntry(dir.path(), shipped);
        ASSERT_TRUE(entry);
        EXPECT_EQ(QFileInfo(entry->imagePath).fileName(), QLatin1String(shipped.image));
        EXPECT_EQ(entry->name, QLatin1String(shipped.name));
        EXPECT_FALSE(entry->category.isEmpty());
        // Choosing it gives the layer a new edit starts with.
        EXPECT_EQ(entry->settings.value(shipped.key).toString(), defaultLayer);
        ASSERT_FALSE(entry->alphaPath.isEmpty());
        const QImage colour(entry->imagePath);
        const QImage alpha(entry->alphaPath);
        ASSERT_FALSE(colour.isNull());
        EXPECT_EQ(alpha.size(), colour.size());
        EXPECT_TRUE(alpha.isGrayscale());
        // A 3:2 picture's thumbnail fills the 100 px box's width.
        ASSERT_TRUE(entry->thumbnailPath.endsWith(QLatin1String("_thumb.png")));
        const QImage thumbnail(entry->thumbnailPath);
        // The height follows from the 3:2 shape: 100 * 2 / 3 is 66.7, rounded to 67.
        EXPECT_EQ(thumbnail.size(), QSize(100, 67));
        // Shown over the choosers' checkerboard.
        EXPECT_TRUE(thumbnail.hasAlphaChannel());
    }
}

TEST(FactoryTextureSet, TheBorderCoversTheEdgesAndLeavesThePictureClear)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(FactoryTextureSet::write(dir.path()));
    const QImage alpha(dir.filePath(QStringLiteral("GrungeFrame1_alpha.jpg")));
    ASSERT_FALSE(alpha.isNull());
    const int w = alpha.width();
    const int h = alpha.height();
    // Points two or three pixels in from the corner and sides, where the border must be nearly
    // opaque. The limits 240 and 15 leave room for JPEG losses around 255 and 0.
    for (const QPoint& edge : {QPoint(2, 2), QPoint(w / 2, 3), QPoint(w - 3, h / 2), QPoint(w / 3, h - 3)})
        EXPECT_GT(qGray(alpha.pixel(edge)), 240) << edge.x() << "," << edge.y();
    // The centre and two points a fifth of the way in: for a 300 by 200 picture these are (150,
    // 100), (60, 40) and (240, 160).
    for (const QPoint& inside : {QPoint(w / 2, h / 2), QPoint(w / 5, h / 5), QPoint(w - w / 5, h - h / 5)})
        EXPECT_LT(qGray(alpha.pixel(inside)), 15) << inside.x() << "," << inside.y();
}

TEST(FactoryTextureSet, TheBuildPutsTheSetWhereTheProgramLooksForFactoryTextures)
{
    const QString build = buildFolder();
    ASSERT_FALSE(build.isEmpty());
    // The program's data folder is <its folder>/../share: build/share for
    // the program of the build tree.
    AppEnvironment& environment = AppEnvironment::instance();
    // The environment is one object shared by the whole test run, so its path is saved here and
    // put back before the first check; a failing check then cannot leave the changed path to later
    // tests.
    const QString before = environment.systemApplicationSupportPath();
    environment.setSystemApplicationSupportPath(build + QStringLiteral("/share"));
    const QString folder = factoryTextureFolder();
    environment.setSystemApplicationSupportPath(before);
    EXPECT_EQ(folder, build + QStringLiteral("/share/Lumivane Software/Lumivane X7/Textures/"));
    for (const Shipped& shipped : kShipped) {
        SCOPED_TRACE(shipped.kind);
        std::unique_ptr<TextureDef> entry = onlyEntry(folder, shipped);
        // Stops the test on a null entry, which the next line would dereference.
        ASSERT_TRUE(entry);
        EXPECT_EQ(QFileInfo(entry->imagePath).fileName(), QLatin1String(shipped.image));
    }
}

}  // namespace
