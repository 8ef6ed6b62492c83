#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// The table of supported media file types, looked up by extension.
//
// Codes: 0 not supported, 1 camera raw, 3 JPEG, 4 TIFF, 5 PNG, 6 the image
// handed over by the host plug-in, 7 DNG, 8 video, 9 PSD, 10 HEIF.

constexpr int kVideoFileType = 8;

// The code of a path's extension (the text after the last '.' of its file
// name), compared ignoring case; 6 for the host's pseudo path; 0 otherwise.
int fileTypeForPath(const QString& path);

// The code of an extension given without the dot; 0 when it is not in the table.
int fileTypeForExtension(const QString& extension);

// The extension a file written as this type gets: 3 "jpg", 4 "tiff",
// 5 "png", 7 "dng", 9 "psd", 10 "heic"; "???" for any other code.
QString fileFormatExtension(int type);

// Whether two extensions (with or without one leading '.', any case) name the
// same type of file: equal, or "jpg"/"jpeg", or "tif"/"tiff".
bool extensionsEquivalent(const QString& first, const QString& second);

// Whether a path's extension is "cr3", ignoring case.
bool isCr3Path(const QString& path);

// The supported extensions in table order, without the dot ("R3D" in capitals).
QStringList supportedFileExtensions();

// "*." followed by each extension, in table order.
QStringList supportedFileNameFilters();

// "(" + the extensions joined by "|" + ")", in table order.
QString supportedExtensionsRegExp();

// The supported extensions in lower case. Folder listings take a copy of it
// through FileExtensionFilter, which this file registers at load time.
QSet<QString> supportedExtensionSet();

// Lower-case suffixes (with the dot) whose metadata the metadata layer
// treats apart: ".x3f".
QStringList metadataSuffixExceptions();
