#pragma once

#include "MediaParams.h"

#include <QMap>
#include <QPixmap>
#include <QString>

// One overlay texture of the texture folders: its image, thumbnail, optional
// "_alpha.jpg" and ".r1o" settings, which carry its name, category and
// ready-made overlay configuration. Owned by the map that lists it.
class TextureDef
{
public:
    TextureDef(const QString& imagePath, const QString& thumbnailPath, const QString& settingsPath,
               const QString& alphaPath);
    TextureDef(const TextureDef&) = delete;
    TextureDef& operator=(const TextureDef&) = delete;

    // "Border", "LightLeak", "DustScratch" for "TBLy", "TLLy", "TDLy"; else empty.
    static QString kindNameForKey(int key);

    // Also names the settings' filter after the key's kind.
    void setKey(int key);
    // Reads the settings file once: name, category and kind from it.
    void loadSettings();
    void setCategory(const QString& text);
    void setName(const QString& text);
    // Loaded on first use; transparent parts over a checkerboard.
    QPixmap thumbnailPixmap();

    QString imagePath;
    QString thumbnailPath;
    QString settingsPath;
    QString alphaPath;
    QString kindName;
    int key = 0;
    QString category;
    QString name;
    QPixmap thumbnail;
    bool thumbnailLoaded = false;
    bool hasAlpha = false;
    bool settingsLoaded = false;
    MediaParams settings;
    bool isUser = false;
};

// Entries by image path; the map that finally holds an entry owns it.
using TextureMap = QMap<QString, TextureDef*>;
