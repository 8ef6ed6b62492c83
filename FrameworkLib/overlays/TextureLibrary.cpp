/*
 * Locates the factory and user texture folders, lists the textures in them, sorts them and finds
 * the file a layer names. A scan starts from the settings files: each one is paired with an image,
 * thumbnail and alpha file of the same base name, and the resulting TextureDef stays only if its
 * settings name the wanted kind. Several scans can fill one map, which owns its entries.
 */
#include "TextureLibrary.h"

#include "AppEnvironment.h"
#include "ProductFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QHash>
#include <QStandardPaths>

namespace {

QString const kSettingsSuffix = QStringLiteral(".r1o");

QString productDataName()
{
    return companyFolderNameForVersion(-1) + QLatin1Char('/') + productNameForVersion(-1);
}

QImage const& checkerboard()
{
    static QImage const board = [] {
        QImage image(100, 100, QImage::Format_ARGB32);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
            {
                // Integer division groups the pixels into 5 x 5 squares: (0, 0) gives 0 + 0, even,
                // so 80; (7, 2) gives 1 + 0, odd, so 64.
                int const grey = ((x / 5) + (y / 5)) % 2 == 0 ? 80 : 64;
                image.setPixel(x, y, qRgb(grey, grey, grey));
            }
        return image;
    }();
    return board;
}

}  // namespace

QString factoryTextureFolder()
{
    QString shared = AppEnvironment::instance().systemApplicationSupportPath() + QLatin1Char('/') + productDataName();
    if (!QFileInfo(shared).isDir()) {
        // Among the system's data folders only: the user's own data folder
        // holds the imported textures, which are no factory set.
        shared.clear();
        const QString own = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
        const QString user = QDir::cleanPath(userFolder());
        for (const QString& root : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
            // Both sides are cleaned so that a trailing slash or a "." part cannot make the user's
            // folder look like a different one.
            const QString clean = QDir::cleanPath(root);
            if (clean == own || clean == user)
                continue;
            const QString candidate = clean + QLatin1Char('/') + productDataName();
            if (QFileInfo(candidate).isDir()) {
                shared = candidate;
                break;
            }
        }
    }
    if (shared.isEmpty())
        return QString();
    // The slash is added after cleaning, because cleanPath would strip it. Only the product folder
    // was checked, not "Textures" inside it; a scan of a folder that does not exist returns false.
    return QDir::cleanPath(shared) + QStringLiteral("/Textures/");
}

QString texturesFolder()
{
    QString const folder = userFolder() + QLatin1Char('/') + companyFolderName(-1) + QLatin1Char('/') +
                           productNameForVersion(-1) + QStringLiteral("/Textures/");
    if (!QFileInfo(folder).isDir())
        AppEnvironment::instance().makePath(folder);
    return folder;
}

QStringList textureSearchFolders()
{
    // The order decides between equal names: resolveTextureFile takes the first match, so a
    // factory file hides a user's file of the same name.
    QStringList folders;
    const QString factory = factoryTextureFolder();
    if (!factory.isEmpty())
        folders << factory;
    folders << texturesFolder();
    return folders;
}

bool scanTextureFolder(TextureMap& out, int key, const QString& folder, const QString& kindName, bool user)
{
    QDir const dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return false;
    // Composed name -> the name as the disk has it, which may be decomposed.
    QHash<QString, QString> names;
    QStringList candidates;
    for (QString const& listed : dir.entryList(QDir::Files | QDir::NoDotAndDotDot))
    {
        QString const name = listed.normalized(QString::NormalizationForm_C);
        names.insert(name, listed);
        if (name.endsWith(kSettingsSuffix))
            candidates << name;
    }
    QString const path = dir.absolutePath() + QLatin1Char('/');
    // Gives the path with the disk's own spelling. A name that was not listed is passed through
    // unchanged, so the path may point to no file.
    auto onDisk = [&names, &path](QString const& name) { return path + names.value(name, name); };
    // The first suffix found wins. With both "leak.png" and "leak_rgb.jpg" beside "leak.r1o", a
    // user's texture takes the PNG and a factory texture the "_rgb.jpg".
    static QStringList const userSuffixes = {QStringLiteral(".png"), QStringLiteral(".tiff"), QStringLiteral(".jpg"),
                                             QStringLiteral("_rgb.jpg"), QStringLiteral("_rgba.jpg")};
    static QStringList const factorySuffixes = {QStringLiteral("_rgb.jpg"), QStringLiteral("_rgba.jpg"),
                                                QStringLiteral(".tiff"), QStringLiteral(".jpg"), QStringLiteral(".png")};
    for (QString const& candidate : candidates)
    {
        QString base = candidate;
        base.remove(kSettingsSuffix);
        QString image;
        for (QString const& suffix : user ? userSuffixes : factorySuffixes)
            if (names.contains(base + suffix))
            {
                image = onDisk(base + suffix);
                break;
            }
        if (image.isEmpty())
            continue;
        // Without a PNG the "_thumb.jpg" path is used even if no such file exists; thumbnailPixmap
        // then shows its grey tile.
        QString const thumbnail = onDisk(base + (names.contains(base + QStringLiteral("_thumb.png"))
                                                     ? QStringLiteral("_thumb.png")
                                                     : QStringLiteral("_thumb.jpg")));
        QString const alpha =
            names.contains(base + QStringLiteral("_alpha.jpg")) ? onDisk(base + QStringLiteral("_alpha.jpg")) : QString();
        auto* entry = new TextureDef(image, thumbnail, onDisk(candidate), alpha);
        entry->setKey(key);
        // Must come before loadSettings, which picks the way it opens the file by this flag.
        entry->isUser = user;
        entry->loadSettings();
        // By now kindName comes from the settings file, no longer from setKey, so this tests the
        // file's own kind.
        if (entry->kindName != kindName)
        {
            delete entry;
            continue;
        }
        // A new slot starts as null, and deleting null does nothing. Scanning a folder again
        // replaces its entries, so pointers kept from an earlier scan are no longer valid.
        TextureDef*& slot = out[image];
        delete slot;
        slot = entry;
    }
    return true;
}

bool textureLessThan(TextureDef* a, TextureDef* b)
{
    for (TextureDef* entry : {a, b})
        if (!entry->settingsLoaded)
            entry->loadSettings();
    QString const original = QStringLiteral(" - Original");
    bool const aOriginal = a->name.endsWith(original);
    bool const bOriginal = b->name.endsWith(original);
    // Exactly one is an original: a goes first when b is that one, so "Zebra" sorts before "Amber
    // - Original". Two originals, or none, fall through to the name.
    if (aOriginal != bOriginal)
        return bOriginal;
    return a->name < b->name;
}

QPixmap compositeOverCheckerboard(const QPixmap& pixmap)
{
    if (!pixmap.hasAlphaChannel())
        return pixmap;
    QImage composed(100, 100, QImage::Format_ARGB32);
    {
        QPainter painter(&composed);
        // A new QImage holds undefined pixels; Source mode overwrites them all instead of blending
        // with them. The inner block ends the painter before the image is copied.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, checkerboard());
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawPixmap(0, 0, pixmap);
    }
    // Larger pixmaps are cropped, not scaled: 120 x 60 becomes 100 x 60, while 40 x 40 stays 40 x
    // 40.
    if (pixmap.size() != QSize(100, 100))
        composed = composed.copy(QRect(QPoint(0, 0), pixmap.size()).intersected(composed.rect()));
    return QPixmap::fromImage(composed);
}

QString resolveTextureFile(const QString& fileName, const QStringList& folders)
{
    QString const name = fileName.normalized(QString::NormalizationForm_C);
    // Any separator or dot folder would let the name lead out of the given folders. The backslash
    // counts because it separates folders on Windows.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name == QLatin1String("..") || name == QLatin1String("."))
        return QString();
    for (QString const& folder : folders)
    {
        if (folder.isEmpty())
            continue;
        QString const path = QDir(folder).absoluteFilePath(name);
        if (QFileInfo(path).isFile())
            return path;
    }
    return QString();
}
