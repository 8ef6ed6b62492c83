#pragma once

#include "ReadImageResult.h"

#include <QString>

// Why batch mode cannot render an input file, in the words of its terminal
// lines: "permission denied", "unreadable: the file is empty", "truncated",
// "unsupported format (WebP image)", "CMYK images are not supported" and
// the like. Only asked about files that were skipped or failed, so it may
// read a whole file to find out.
class BatchInputProblem
{
public:
    // The file looked at afresh: missing, not readable, empty, of a type the
    // program does not read, or refused by its reader (a full read). Empty
    // when the file reads as an image.
    static QString of(const QString& path);

    // A file of a type the program does not read, named by what the system's
    // MIME database sees in it (its extension when it knows nothing).
    static QString unsupportedFormat(const QString& path);

    // The words of a reader's refusal of the file at path (which the
    // truncation and colour-model checks look at); empty for a success.
    static QString forReadResult(const ReadImageResult& result, const QString& path);

private:
    static bool lacksEndMarker(const QString& jpegPath);
    static bool isCmykTiff(const QString& path);
};
