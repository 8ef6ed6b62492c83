#pragma once

#include "BFImageBuffer.h"
#include "JpegTestFiles.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace Exiv2 {
class Image;
}

// Images and files with metadata made in code for the metadata layer tests.
namespace MetadataTestFiles
{

// An 8-bit sRGB image of one colour.
BFImageBufferPtr solidImage(int width, int height, unsigned char r, unsigned char g, unsigned char b);
// The image as JPEG file bytes (no metadata).
QByteArray jpegOf(int width, int height, unsigned char r, unsigned char g, unsigned char b);

using JpegTestFiles::readFile;
using JpegTestFiles::writeFile;
// Bytes that change from each offset to the next, so that a byte out of
// place shows.
QByteArray pattern(qint64 size);

// The file's metadata, for changing and writing back (writeMetadata) or
// reading; null when Exiv2 cannot open it.
std::unique_ptr<Exiv2::Image> openFile(const QString& path);

// A valid RGB ICC profile that is not sRGB.
QByteArray otherRgbProfile();

// The mean of channel c over the image (8-bit samples).
double channelMean(const BFImageBuffer& image, int c);

// Runs a program (ImageMagick's convert, exiftool) to its end; true when it
// exits with 0. Its standard output goes to *output when given.
bool runTool(const QString& program, const QStringList& arguments, QByteArray* output = nullptr);
// The tags exiftool reads from the file, keyed by group and name
// ("XMP-dc:Title"); with numbers, values are not printed for people (-n).
QJsonObject exiftoolTags(const QString& path, bool numbers = false);

} // namespace MetadataTestFiles
