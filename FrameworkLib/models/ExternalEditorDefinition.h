#pragma once

#include "FileNamingSettings.h"

#include <QString>

// One external editor: where it is, how images are handed to it and the
// output settings and naming of the files made for it.
struct ExternalEditorDefinition
{
    ExternalEditorDefinition();

    QString name;
    QString path;
    // 0 each image by itself, 1 all images as one batch.
    int openMode = 0;
    // 0 the source's own format, 3 JPEG, 4 TIFF, 9 PSD.
    int fileType = 4;
    // 1 for 8 bits, 2 for 16.
    int bitDepth = 2;
    int colorSpace = 1003;
    int jpegQuality = 100;
    QString tiffCompression = QStringLiteral("ORIGINAL");
    int resolution = 300;
    int resolutionUnit = 0;
    FileNamingSettings naming;
    QString argumentsFormat;
};
