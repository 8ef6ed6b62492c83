/*
 * Turns a texture's file paths into its name, category, kind and thumbnail, touching the files
 * only when loadSettings or thumbnailPixmap is called. The kind set by setKey is provisional:
 * loadSettings replaces it with the one the settings file names, which lets a folder scan compare
 * the two. isUser chooses how files are opened, so it has to be set before either call.
 */
#include "TextureDef.h"

#include "FourCharCode.h"
#include "OwnFile.h"
#include "TextureLibrary.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QVariantMap>

namespace {

int const kName = fourCharCode("SEna");
int const kCategory = fourCharCode("SEca");
int const kNames = fourCharCode("SEls");
int const kCategories = fourCharCode("SElc");

// A file of the texture: a user's texture only as the user's own regular
// file, never through a link or from another user's file; empty otherwise.
QByteArray readTextureFile(QString const& path, bool own)
{
    QFile file(path);
    if (own ? !OwnFile::open(file, QIODevice::ReadOnly) : !file.open(QIODevice::ReadOnly))
        return QByteArray();
    // An empty file and one that cannot be opened look the same to the callers, which treat both
    // as having no content.
    return file.readAll();
}

bool holds(MediaParams const& settings, int key)
{
    return settings.currentLayer().values.contains(key) || settings.global().values.contains(key);
}

// The text under the key and under "en-us" in the key's language map.
void setTranslated(MediaParams& settings, int textKey, int mapKey, QString const& text)
{
    // Starting from the stored map keeps the texts of other languages; only the "en-us" entry is
    // replaced.
    QVariantMap map = holds(settings, mapKey) ? settings.value(mapKey).toMap() : QVariantMap();
    map.insert(QStringLiteral("en-us"), text);
    settings.setValue(mapKey, map);
    settings.setValue(textKey, text);
}

}  // namespace

TextureDef::TextureDef(const QString& imagePath, const QString& thumbnailPath, const QString& settingsPath,
                       const QString& alphaPath)
    : imagePath(imagePath)
    , thumbnailPath(thumbnailPath)
    , settingsPath(settingsPath)
    , alphaPath(alphaPath)
{
}

QString TextureDef::kindNameForKey(int key)
{
    switch (key)
    {
    case fourCharCode("TBLy"): return QStringLiteral("Border");
    case fourCharCode("TLLy"): return QStringLiteral("LightLeak");
    case fourCharCode("TDLy"): return QStringLiteral("DustScratch");
    default: return QString();
    }
}

void TextureDef::setKey(int newKey)
{
    key = newKey;
    kindName = kindNameForKey(newKey);
    settings.setFilterName(kindName);
}

void TextureDef::loadSettings()
{
    bool const read = !settingsPath.isEmpty() &&
                      (isUser ? MediaParams::fromBytes(readTextureFile(settingsPath, true), settings,
                                                       MediaParams::DetectText, false)
                              : MediaParams::loadFromFile(settingsPath, settings, false));
    if (read)
    {
        category = holds(settings, kCategory) ? settings.value(kCategory).toString() : QString();
        name = holds(settings, kName) ? settings.value(kName).toString() : QString();
        kindName = settings.filterName();
    }
    else
    {
        // An emptied kind matches no real kind name, so a scan drops an entry whose settings
        // cannot be read.
        category.clear();
        kindName.clear();
    }
    // Set after a failed read too, so textureLessThan does not open the file again at each
    // comparison.
    settingsLoaded = true;
}

void TextureDef::setCategory(const QString& text)
{
    category = text;
    setTranslated(settings, kCategory, kCategories, text);
}

void TextureDef::setName(const QString& text)
{
    name = text;
    setTranslated(settings, kName, kNames, text);
}

QPixmap TextureDef::thumbnailPixmap()
{
    if (thumbnailLoaded)
        return thumbnail;
    QPixmap pixmap;
    // PNG first; "_thumb.jpg" files are JPEG and must load as well.
    QByteArray const bytes = QFileInfo::exists(thumbnailPath) ? readTextureFile(thumbnailPath, isUser) : QByteArray();
    // Falls back to a plain grey tile when there are no bytes or neither attempt decodes them; the
    // second attempt lets Qt detect the format.
    if (bytes.isEmpty() || (!pixmap.loadFromData(bytes, "PNG") && !pixmap.loadFromData(bytes)))
    {
        pixmap = QPixmap(100, 100);
        pixmap.fill(QColor(64, 64, 64));
    }
    // Judged on the pixmap as loaded, before the checkerboard fills its transparent parts. Until
    // this method has run, hasAlpha is just its default.
    hasAlpha = pixmap.hasAlphaChannel() || !alphaPath.isEmpty();
    thumbnail = compositeOverCheckerboard(pixmap);
    // The grey tile is cached as well, so a missing thumbnail is looked for once per entry.
    thumbnailLoaded = true;
    return thumbnail;
}
