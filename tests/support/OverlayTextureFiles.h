#pragma once

#include "FourCharCode.h"
#include "TextureDef.h"
#include "TextureLibrary.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>

// Texture-overlay files of one kind made on the spot in a texture folder
// (its path ends in "/"): image, thumbnail and ".r1o" settings holding a
// ready-made layer at 40 % in Multiply, placed freely by hand when
// movesFreely. Those of the user's folder are removed by clearUserTextures.
inline bool addTextureIn(const QString& folder, const QString& base, const QString& name, const QString& category,
                         int key, const QString& kindName, bool movesFreely = false)
{
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(QColor(int(qHash(base) % 255), 120, 60));
    if (!picture.save(folder + base + QStringLiteral(".png"))
        || !picture.scaled(100, 75).save(folder + base + QStringLiteral("_thumb.png")))
        return false;
    TextureDef entry { QString(), QString(), QString(), QString() };
    entry.setName(name);
    entry.setCategory(category);
    entry.settings.setValue(key, base + QStringLiteral(".png*^*1*^*0*^*0.4*^*1*^*0*^*0*^*0*^*0*^*0*^*0*^*0*^*1"
                                                       "*^*0*^*0*^*0*^*0")
                                + (movesFreely ? QStringLiteral("*^*1*^*1") : QStringLiteral("*^*0*^*0")));
    return entry.settings.saveToFile(folder + base + QStringLiteral(".r1o"), kindName);
}

// The same in the user's texture folder.
inline bool addUserTexture(const QString& base, const QString& name, const QString& category, int key,
                           const QString& kindName, bool movesFreely = false)
{
    return addTextureIn(texturesFolder(), base, name, category, key, kindName, movesFreely);
}

inline void clearUserTextures()
{
    const QString folder = texturesFolder();
    for (const QString& name : QDir(folder).entryList(QDir::Files))
        QFile::remove(folder + name);
}
