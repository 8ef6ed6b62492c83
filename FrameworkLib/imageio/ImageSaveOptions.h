#pragma once

#include <QString>
#include <QStringList>
#include <QUuid>

#include "ColorManager.h"
#include "DestinationSettings.h"
#include "FileNamingSettings.h"

class QWidget;

// The settings of one save or export, copied into every writer.
struct ImageSaveOptions
{
    DestinationSettings destination;
    FileNamingSettings naming;
    // File-type code of fileTypeForPath: 0 original format, 3 JPEG, 4 TIFF, 9 PSD.
    int fileType = 0;
    // "ZIP", "NONE" or "ORIGINAL".
    QString tiffCompression;
    int jpegQuality = 100;
    // 1000, 1002, 1003; 9999 leaves the colour space as is.
    int colorSpace = ColorManager::kSRGB;
    // 1 for 8 bits per component, 2 for 16.
    int bytesPerChannel = 1;
    int metadataStripping = 0;
    bool stripGps = true;
    bool keywordStrip = false;
    QStringList keywordStripSets;
    // Collection paths in the source's metadata go into the exported file
    // with its keywords; otherwise they are dropped.
    bool keepCollections = false;
    QUuid watermarkPreset;
    bool enableResize = false;
    int resizeType = 0;
    bool noEnlarge = true;
    bool resizeMatchOrientation = true;
    int resizeWidth = 640;
    int resizeHeight = 480;
    double resizeMegapixels = 1.0;
    int resizePercentage = 100;
    int resolution = 300;
    // 0 pixels per inch, otherwise pixels per centimetre.
    int resolutionUnit = 0;
    bool reservedFlag = false;
    // 0 none, 1 low, 2 medium, 3 high.
    int sharpenAmount = 0;
    // The default radius of the default output medium.
    float sharpenRadius = 1.75f;
    // Whether a file already at the destination is replaced. When false the
    // writer takes the name only if it is still free as the finished file
    // goes there, else the next free "name (n).ext" (WriteImageResult's
    // writtenPath): a file someone else made meanwhile is never replaced.
    bool replaceExisting = true;

    // The destination check, then (only when it passed) the naming check,
    // which refuses an empty template.
    bool validate(const QString& context, QWidget* parent);
};
