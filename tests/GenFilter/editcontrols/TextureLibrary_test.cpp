/*
 * Builds small texture folders on disk, scans them and checks what the library makes of the files.
 * A helper writes settings files and images into a temporary folder, runs the scan with it as a
 * user or a factory folder, and takes over the entries found, so a test can inspect their paths,
 * names and thumbnails afterwards. Further tests work without a scan: sort order, the checkerboard
 * behind transparent pixels, the keys and names written to the settings, where the factory folder
 * is looked for, and which file names a layer may refer to.
 */
#include "TextureLibrary.h"

#include "AppEnvironment.h"
#include "EditParameterTable.h"
#include "FourCharCode.h"
#include "OtherUsersLinks.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

int const kBorder = fourCharCode("TBLy");

// A texture folder of files made on the spot.
struct Folder
{
    // Registration runs for each Folder, so a test with two of them registers twice in one
    // process.
    Folder() { registerEditParameters(); }

    QString path(const QString& name) const { return dir.filePath(name); }
    void settings(const QString& name, const QString& kind, const QString& displayName = QString())
    {
        // The name goes into the settings only when one is given, so files written without it
        // carry no display name.
        TextureDef entry{QString(), QString(), QString(), QString()};
        if (!displayName.isEmpty())
            entry.setName(displayName);
        // A failed ASSERT leaves only this helper, not the calling test, which goes on with the
        // file absent.
        ASSERT_TRUE(entry.settings.saveToFile(path(name), kind));
    }
    void image(const QString& name, QImage::Format format = QImage::Format_RGB32, QSize size = QSize(8, 8))
    {
        QImage picture(size, format);
        picture.fill(format == QImage::Format_ARGB32 ? Qt::transparent : Qt::white);
        // The format follows the name: ".png" gives a PNG, whatever else gives a JPEG, which drops
        // transparency.
        ASSERT_TRUE(picture.save(path(name), name.endsWith(QLatin1String(".png")) ? "PNG" : "JPG"));
    }
    // Returns the image names of this scan alone, in the order of the map, while the entries pile
    // up over calls: after two scans that find one texture each, entry(0) is from the first and
    // entry(1) from the second.
    QStringList scan(bool user, const QString& kind = QStringLiteral("Border"))
    {
        TextureMap map;
        EXPECT_TRUE(scanTextureFolder(map, kBorder, dir.path(), kind, user));
        QStringList images;
        for (TextureDef* entry : map)
        {
            images << QFileInfo(entry->imagePath).fileName();
            // The map holds plain pointers, so ownership passes here to a unique_ptr and the
            // entries outlive the local map.
            entries.emplace_back(entry);
        }
        return images;
    }
    // The index counts over all scans since entries was last cleared. at() throws when a scan
    // found fewer textures than the test expects.
    TextureDef* entry(int i) const { return entries.at(std::size_t(i)).get(); }

    QTemporaryDir dir;
    // Declared after dir, so the entries are destroyed before the temporary folder is removed.
    std::vector<std::unique_ptr<TextureDef>> entries;
};

}  // namespace

TEST(TextureLibrary, ScanPrefersTheFolderSuffixesAndMatchesWholeNames)
{
    Folder f;
    f.settings(QStringLiteral("Grain.r1o"), QStringLiteral("Border"), QStringLiteral("Grain"));
    f.image(QStringLiteral("Grain.png"));
    f.image(QStringLiteral("Grain_rgb.jpg"));
    // Look-alikes of another texture's files never stand in for its own.
    f.image(QStringLiteral("MyGrain.png"));
    f.settings(QStringLiteral("Dust.r1o"), QStringLiteral("Border"));  // no image at all
    f.image(QStringLiteral("OldDust.png"));
    f.settings(QStringLiteral("Leak.r1o"), QStringLiteral("LightLeak"));  // another kind
    f.image(QStringLiteral("Leak.png"));
    f.settings(QStringLiteral(".Hidden.r1o"), QStringLiteral("Border"));
    f.image(QStringLiteral(".Hidden.png"));
    // Both Grain images exist, and a user scan takes the ".png". Nothing else may be listed: Dust
    // has only a look-alike image, Leak is of another kind, and .Hidden starts with a dot.
    EXPECT_EQ(f.scan(true), QStringList{QStringLiteral("Grain.png")});
    EXPECT_TRUE(f.entry(0)->isUser);
    EXPECT_EQ(f.entry(0)->name, QStringLiteral("Grain"));
    EXPECT_EQ(f.entry(0)->kindName, QStringLiteral("Border"));
    // The same folder scanned as a factory folder takes "_rgb.jpg" instead.
    EXPECT_EQ(f.scan(false), QStringList{QStringLiteral("Grain_rgb.jpg")});
    EXPECT_FALSE(f.entry(1)->isUser);
    // Leak has no "_rgb.jpg", so even a factory scan falls back to the ".png".
    EXPECT_EQ(f.scan(false, QStringLiteral("LightLeak")), QStringList{QStringLiteral("Leak.png")});

    TextureMap none;
    // A missing folder and an empty path both give false, while a folder that could be scanned
    // gives true, as the helper expects of its calls.
    EXPECT_FALSE(scanTextureFolder(none, kBorder, f.path(QStringLiteral("missing")), QStringLiteral("Border"), true));
    EXPECT_FALSE(scanTextureFolder(none, kBorder, QString(), QStringLiteral("Border"), true));
}

TEST(TextureLibrary, ThumbnailAlphaAndBaseNames)
{
    Folder f;
    // The doubled suffix is stripped completely: the base name is "a", not "a.r1o", or a.png and
    // its companions would not be found.
    f.settings(QStringLiteral("a.r1o.r1o"), QStringLiteral("Border"));
    f.image(QStringLiteral("a.png"));
    f.image(QStringLiteral("a_thumb.jpg"));
    f.image(QStringLiteral("a_alpha.jpg"));
    ASSERT_EQ(f.scan(true), QStringList{QStringLiteral("a.png")});
    TextureDef* a = f.entry(0);
    EXPECT_EQ(a->thumbnailPath, f.path(QStringLiteral("a_thumb.jpg")));
    EXPECT_EQ(a->alphaPath, f.path(QStringLiteral("a_alpha.jpg")));
    // A JPEG thumbnail loads under the PNG hint, and the alpha file counts.
    QPixmap const thumbnail = a->thumbnailPixmap();
    EXPECT_EQ(thumbnail.size(), QSize(8, 8));
    // The image was saved from RGB32, which has no alpha channel, and the thumbnail is a JPEG, so
    // the flag can only come from a_alpha.jpg.
    EXPECT_TRUE(a->hasAlpha);
    EXPECT_EQ(thumbnail.toImage().pixelColor(1, 1), QColor(Qt::white));

    Folder g;
    g.settings(QStringLiteral("Plain.r1o"), QStringLiteral("Border"));
    g.image(QStringLiteral("Plain.png"));
    ASSERT_EQ(g.scan(true).size(), 1);
    EXPECT_EQ(g.entry(0)->thumbnailPath, g.path(QStringLiteral("Plain_thumb.jpg")));
    EXPECT_EQ(g.entry(0)->thumbnailPixmap().size(), QSize(100, 100));
    EXPECT_FALSE(g.entry(0)->hasAlpha);
}

// A user's textures are read only from the user's own regular files: a link
// planted under a settings file's or a thumbnail's name is not read (the
// texture is left out, the thumbnail is the grey stand-in); the factory
// folder's files are read as they are.
TEST(TextureLibrary, UserTexturesAreReadOnlyFromTheUsersOwnFiles)
{
    if (!OtherUsersLinks::canPlayAnotherUser())
        GTEST_SKIP() << OtherUsersLinks::skipReason();
    // This folder holds the targets of the links and is never scanned itself. The scanned one is
    // f, created below.
    Folder theirs;
    theirs.settings(QStringLiteral("t.r1o"), QStringLiteral("Border"));
    theirs.image(QStringLiteral("t_thumb.png"));
    ASSERT_TRUE(OtherUsersLinks::giveAway(theirs.path(QStringLiteral("t.r1o"))));
    ASSERT_TRUE(OtherUsersLinks::giveAway(theirs.path(QStringLiteral("t_thumb.png"))));
    Folder f;
    ASSERT_TRUE(OtherUsersLinks::share(f.dir.path()));
    // Each texture gets a regular image of its own, so if "planted" is left out, it is because of
    // its linked settings file. "thumb" has its own settings and differs from "own" only in its
    // linked thumbnail.
    for (const QString base : {QStringLiteral("own"), QStringLiteral("planted"), QStringLiteral("thumb")})
        f.image(base + QStringLiteral(".png"));
    f.settings(QStringLiteral("own.r1o"), QStringLiteral("Border"));
    f.settings(QStringLiteral("thumb.r1o"), QStringLiteral("Border"));
    f.image(QStringLiteral("own_thumb.png"));
    ASSERT_TRUE(OtherUsersLinks::plant(f.path(QStringLiteral("planted.r1o")), theirs.path(QStringLiteral("t.r1o"))));
    ASSERT_TRUE(OtherUsersLinks::plant(f.path(QStringLiteral("thumb_thumb.png")), theirs.path(QStringLiteral("t_thumb.png"))));

    struct Case
    {
        bool user;
        QStringList images;
        QSize thumbnail; // of "thumb"
    };
    const Case cases[] = {
        {true, {QStringLiteral("own.png"), QStringLiteral("thumb.png")}, QSize(100, 100)},
        {false, {QStringLiteral("own.png"), QStringLiteral("planted.png"), QStringLiteral("thumb.png")}, QSize(8, 8)},
    };
    for (const Case& c : cases) {
        // Drops the entries of the previous case, or the loop below would check them against this
        // case's sizes.
        f.entries.clear();
        QStringList images = f.scan(c.user);
        // The order of the map is not under test here, so the names are sorted to match the
        // expected lists.
        images.sort();
        EXPECT_EQ(images, c.images) << c.user;
        for (const auto& entry : f.entries) {
            const QString image = QFileInfo(entry->imagePath).fileName();
            // "planted" has no thumbnail of its own.
            const QSize expected = image == QLatin1String("thumb.png") ? c.thumbnail
                                   : image == QLatin1String("own.png") ? QSize(8, 8)
                                                                       : QSize(100, 100);
            EXPECT_EQ(entry->thumbnailPixmap().size(), expected) << entry->imagePath.toStdString() << " " << c.user;
        }
    }
}

TEST(TextureLibrary, DecomposedNamesMatchComposedOnes)
{
    Folder f;
    // One code point, U+00E9, against "e" followed by the combining accent U+0301. They look alike
    // but compare unequal as QStrings, so a plain comparison of base names would leave the texture
    // without its image.
    QString const composed = QStringLiteral("Caf\u00e9");
    QString const decomposed = QStringLiteral("Cafe\u0301");
    f.settings(composed + QStringLiteral(".r1o"), QStringLiteral("Border"), composed);
    f.image(decomposed + QStringLiteral(".png"));
    ASSERT_EQ(f.scan(true).size(), 1);
    // The path is the file the disk holds, whatever its form.
    EXPECT_TRUE(QFileInfo::exists(f.entry(0)->imagePath));
    EXPECT_EQ(f.entry(0)->name, composed);
}

TEST(TextureLibrary, OriginalsSortLastAndNamesByCodeUnits)
{
    std::vector<std::unique_ptr<TextureDef>> owned;
    std::vector<TextureDef*> list;
    for (const char* name : {"Paper", "Paper - Original", "Canvas", "canvas"})
    {
        owned.emplace_back(new TextureDef(QString(), QString(), QString(), QString()));
        // These entries have no settings path; they are marked as loaded and then named by hand.
        owned.back()->settingsLoaded = true;
        owned.back()->name = QLatin1String(name);
        list.push_back(owned.back().get());
    }
    std::sort(list.begin(), list.end(), textureLessThan);
    QStringList names;
    for (TextureDef* entry : list)
        names << entry->name;
    // By code unit "C" (0x43) comes before "P" (0x50) and "c" (0x63), so "canvas" follows "Paper".
    // "Paper - Original" would come before "canvas" by that rule alone, but the suffix moves it to
    // the end.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Canvas"), QStringLiteral("Paper"), QStringLiteral("canvas"),
                                  QStringLiteral("Paper - Original")}));
}

TEST(TextureLibrary, CheckerboardOnlyUnderTransparency)
{
    QPixmap opaque(30, 30);
    opaque.fill(Qt::red);
    EXPECT_EQ(compositeOverCheckerboard(opaque).toImage().pixelColor(2, 2), QColor(Qt::red));

    QImage clear(60, 40, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    // One opaque pixel in the far corner shows that the picture is drawn over the pattern and not
    // replaced by it.
    clear.setPixelColor(59, 39, Qt::blue);
    QImage const shown = compositeOverCheckerboard(QPixmap::fromImage(clear)).toImage();
    ASSERT_EQ(shown.size(), QSize(60, 40));
    // Cells of 5: (0, 0) even, grey 80; (5, 0) odd, grey 64.
    EXPECT_EQ(shown.pixelColor(0, 0), QColor(80, 80, 80));
    EXPECT_EQ(shown.pixelColor(5, 0), QColor(64, 64, 64));
    // One cell right and one down: 1 + 1 is even, so the grey is 80 again.
    EXPECT_EQ(shown.pixelColor(5, 5), QColor(80, 80, 80));
    EXPECT_EQ(shown.pixelColor(59, 39), QColor(Qt::blue));
}

TEST(TextureLibrary, NamesAndCategoriesKeepTheirEnglishEntry)
{
    registerEditParameters();
    TextureDef entry{QString(), QString(), QString(), QString()};
    entry.setKey(fourCharCode("TLLy"));
    // Setting the key fills in the kind name and the filter name of the settings as well.
    EXPECT_EQ(entry.kindName, QStringLiteral("LightLeak"));
    EXPECT_EQ(entry.settings.filterName(), QStringLiteral("LightLeak"));
    entry.setCategory(QStringLiteral("Paper"));
    EXPECT_EQ(entry.settings.value(fourCharCode("SElc")).toMap(),
              (QVariantMap{{QStringLiteral("en-us"), QStringLiteral("Paper")}}));
    // The category is stored twice, as a map by language and as a plain string; both must agree.
    EXPECT_EQ(entry.settings.value(fourCharCode("SEca")).toString(), QStringLiteral("Paper"));
    entry.setName(QStringLiteral("Rough"));
    EXPECT_EQ(entry.settings.value(fourCharCode("SEls")).toMap().value(QStringLiteral("en-us")).toString(),
              QStringLiteral("Rough"));
    // A key that is no texture kind gives an empty name.
    EXPECT_EQ(TextureDef::kindNameForKey(fourCharCode("CFex")), QString());
}

TEST(TextureLibrary, FactoryFolderOnlyWhenTheInstallHasOne)
{
    AppEnvironment& environment = AppEnvironment::instance();
    // The support path and the two environment variables are shared by the whole process, so they
    // are saved here and put back at the end for the tests that follow.
    QString const before = environment.systemApplicationSupportPath();
    QByteArray const dataDirs = qgetenv("XDG_DATA_DIRS");
    QByteArray const dataHome = qgetenv("XDG_DATA_HOME");
    QTemporaryDir share;
    environment.setSystemApplicationSupportPath(share.path());
    qputenv("XDG_DATA_DIRS", share.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", share.path().toLocal8Bit());
    // No product folder anywhere: no factory folder, never "/Textures/".
    EXPECT_EQ(factoryTextureFolder(), QString());
    // The user's own texture folder is no factory set.
    ASSERT_TRUE(QDir(texturesFolder()).exists());
    EXPECT_EQ(factoryTextureFolder(), QString());
    ASSERT_TRUE(QDir(share.path()).mkpath(QStringLiteral("Lumivane Software/Lumivane X7")));
    // Only the product folder was created, not "Textures" inside it: the path is built from the
    // product folder and ends with a slash.
    EXPECT_EQ(factoryTextureFolder(), share.path() + QStringLiteral("/Lumivane Software/Lumivane X7/Textures/"));
    environment.setSystemApplicationSupportPath(before);
    for (auto const& saved : {std::make_pair("XDG_DATA_DIRS", dataDirs), std::make_pair("XDG_DATA_HOME", dataHome)})
    {
        // qgetenv gives a null array for an unset variable and an empty one for a variable set to
        // nothing. Unsetting only in the null case keeps the two apart.
        if (saved.second.isNull())
            qunsetenv(saved.first);
        else
            qputenv(saved.first, saved.second);
    }
}

TEST(TextureLibrary, LayerFileNamesResolveOnlyInsideTheFolders)
{
    QTemporaryDir factory;
    QTemporaryDir user;
    // Opening for writing creates an empty file, which is enough, since resolving a name does not
    // need a readable picture.
    QFile(user.filePath(QStringLiteral("Grain.png"))).open(QIODevice::WriteOnly);
    QFile(factory.filePath(QStringLiteral("Dust.png"))).open(QIODevice::WriteOnly);
    QStringList const folders{factory.path(), user.path()};
    EXPECT_EQ(resolveTextureFile(QStringLiteral("Grain.png"), folders), user.filePath(QStringLiteral("Grain.png")));
    EXPECT_EQ(resolveTextureFile(QStringLiteral("Dust.png"), folders), factory.filePath(QStringLiteral("Dust.png")));
    // The first name is the absolute path of a file that does exist in a listed folder, and it is
    // refused all the same: only a bare file name is accepted. A bare name found in neither
    // folder, and an empty one, give an empty result too.
    for (QString const& refused : {user.filePath(QStringLiteral("Grain.png")), QStringLiteral("../Grain.png"),
                                   QStringLiteral(".."), QStringLiteral("sub/Grain.png"), QStringLiteral("Other.png"),
                                   QString()})
        EXPECT_EQ(resolveTextureFile(refused, folders), QString()) << refused.toStdString();
}
