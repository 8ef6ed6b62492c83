#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

#include "BFImageBuffer.h"
#include "FilterParameters.h"
#include "Vector2.h"

namespace amplon {

class CarriedMetadata;
class StreamedImageFile;

// Reads one TIFF or JPEG file into 8- or 16-bit RGB (16-bit in the working
// range 0 .. 32768), upright; grey, CMYK and alpha files are refused. Writes
// a result in the same style: its ICC profile, EXIF, IPTC and XMP travel. A
// host's grey or CMYK pixels (the plug-in's photo-sharing upload) become an
// RGB JPEG; as a TIFF they are refused. Failures throw ImageIOException;
// memory exhaustion passes as std::bad_alloc.
class ImageIO : public QObject
{
    Q_OBJECT

public:
    ImageIO();
    ~ImageIO() override;

    // The suffixes read and written, lower case.
    static QStringList supportedSuffixes();

    void read(QString const& path);
    // The file at path as held read it, its pixels shared rather than
    // decoded again, when held read that very file and it has not changed
    // since (its size and times as then); false, and nothing read, when it
    // did not or has. The metadata are read from the file again.
    bool readAsHeld(QString const& path, ImageIO const& held);
    // Writes image (the output buffer when image is empty) to outputPath in
    // the format of its suffix, at quality 0 .. 1 for JPEG, with the
    // resolution of "SSrr" when parameters hold it. The file appears whole
    // or not at all: it is written beside outputPath and renamed over it.
    // The caller's pixels are never changed; image is empty on return.
    void write(QString const& sourcePath, QString const& outputPath, FilterParameters const& parameters,
               std::shared_ptr<BFImageBuffer>& image, float quality);
    // The same file written while a render of an RGB output of size hands
    // over its rows (see StreamedImageFile); this object must outlive it.
    // Throws as write does when the suffix or the folder refuses it. Null
    // when the rows cannot go out as they come (a TIFF too large for one
    // strip, a big-endian host): write then takes the whole result.
    std::shared_ptr<StreamedImageFile> streamedWrite(QString const& outputPath, FilterParameters const& parameters,
                                                     Vector2<int> size, float quality);

    std::shared_ptr<BFImageBuffer> image;
    std::shared_ptr<BFImageBuffer> output;
    QString fileName;
    // 1 after a rotation was applied; a mirrored orientation stays as read.
    int orientation = 1;
    // The file's own profile bytes; empty: sRGB.
    QByteArray iccProfile;
    // From the profile's header; 0 (perceptual) without one.
    int renderingIntent = 0;

private:
    // What read found of its file before decoding it: its absolute path,
    // size and times; an empty path when nothing was read.
    struct FileStamp
    {
        QString path;
        qint64 size = -1;
        qint64 modified = 0;
        qint64 changed = 0;
        bool operator==(FileStamp const& o) const
        {
            return path == o.path && size == o.size && modified == o.modified && changed == o.changed;
        }
        static FileStamp Of(QString const& path);
    };
    FileStamp readStamp;

    // The pixels and their metadata into the file at path, in the format
    // of suffix.
    void writeInto(QString const& path, QString const& suffix, std::shared_ptr<BFImageBuffer> const& source,
                   double pixelsPerInch, float quality);
    void addMetadata(QString const& path, Vector2<int> size, double pixelsPerInch) const;

    std::unique_ptr<CarriedMetadata> metadata;
};

} // namespace amplon
