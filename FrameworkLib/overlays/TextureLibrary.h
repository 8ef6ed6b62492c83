#pragma once

#include "TextureDef.h"

#include <QPixmap>
#include <QString>
#include <QStringList>

// The texture folders and what lists them.

// The factory textures: "Textures/" in the install's shared data folder
// (beside the program, else among the system's data folders). Empty when
// there is none: then there is no factory folder at all.
QString factoryTextureFolder();
// The user's imported textures, created on demand; with a trailing "/".
QString texturesFolder();
// Where overlay layers' plain file names are looked for: the factory set's
// folder, when installed, then the user's textures folder.
QStringList textureSearchFolders();

// Adds the textures of one folder (not its sub-folders) whose settings name
// the kind; false when the folder does not exist. Names are compared in
// composed Unicode form, so decomposed names from a disk still match.
bool scanTextureFolder(TextureMap& out, int key, const QString& folder, const QString& kindName, bool user);

// Names ending " - Original" after all others, else by name, case-sensitive.
bool textureLessThan(TextureDef* a, TextureDef* b);

// A pixmap with alpha over the 5-pixel checkerboard (greys 80 and 64), cut
// to its own size within 100 x 100; an opaque pixmap as it is.
QPixmap compositeOverCheckerboard(const QPixmap& pixmap);

// A texture file named by an overlay layer, found only as a plain file name
// inside one of the folders: absolute paths, folders and ".." are refused
// (empty result), as is a name found in none of them.
QString resolveTextureFile(const QString& fileName, const QStringList& folders);
