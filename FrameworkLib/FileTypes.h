#pragma once

#include <QString>

// The table of supported media file types, looked up by extension.
//
// Codes: 0 not supported, 1 camera raw, 3 JPEG, 4 TIFF, 5 PNG, 6 the image
// handed over by the host plug-in, 7 DNG, 8 video, 9 PSD, 10 HEIF.

// The code of a path's extension (the text after the last '.' of its file
// name), compared ignoring case; 6 for the host's pseudo path; 0 otherwise.
int fileTypeForPath(const QString& path);

// The code of an extension given without the dot; 0 when it is not in the table.
int fileTypeForExtension(const QString& extension);
