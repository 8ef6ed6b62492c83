#pragma once

#include <QString>

class FilePathString;
class QFileInfo;

// Naming rules of the program's private sidecars. The private sidecars of a
// major version live in a folder named after the product inside a folder
// named after the company ("Lumivane Software/Lumivane X7").

// The private sidecar extension of a major version (1 and above): the
// product name of that version, lower-cased, without spaces ("lumivanex7").
// Other numbers give "xmp".
QString versionSidecarExtension(int majorVersion);

// Whether `info` is a directory named after the running product inside a
// directory named after its company. Names compare exactly, as the file
// system does.
bool isVersionSidecarFolder(const QFileInfo& info);

// Whether the file's folder (cleaned; the whole path when the file name has
// no extension) ends with the company folder, '/' and the running product's
// name.
bool isInVersionSidecarFolder(const FilePathString& file);
