#pragma once

#include <QString>

// The batch request of "-bulk=": input, preset folder, output folder and
// output format, joined by "-=-".
struct BatchSpecification
{
    QString input;        // an image file or a folder of images
    QString presetFolder; // its "*.r1o" files are the presets
    QString outputFolder;
    QString formatText;   // "jpg", "tif" or "psd" as written; the file extension
    int fileFormat = 0;   // export format code: 3 JPEG, 4 TIFF, 9 PSD
    QString compression;  // "ZIP" for TIFF
    int bitDepthChoice = 1; // 1 is 8 bits per channel, 2 is 16 (PSD)

    // Empty when the request is usable; otherwise why not.
    QString error;
    bool isValid() const { return error.isEmpty(); }

    // Every "-bulk=" is removed from the argument, the rest split at "-=-"
    // (empty fields kept); exactly four fields are needed.
    static BatchSpecification parse(const QString& bulkArgument);

    // "<folder>/<name> - <preset> <sequence>.<format>", the name being the
    // image's file name without its last extension ("x.y" of "x.y.jpg") and the preset
    // its file name as the settings manager builds it ("Cat__Name.r1o").
    static QString outputFileName(const QString& outputFolder, const QString& itemFilePath,
                                  const QString& presetFileName, const QString& formatText, int sequence);
};
