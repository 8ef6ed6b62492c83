/*
 * Loads a JPEG or TIFF into upright pixels with its profile and metadata, and writes pixels back
 * with both. read decodes and then turns; readAsHeld takes over another object's pixels when the
 * file's stamp still matches. write goes through a temporary file that is committed at the end,
 * while streamedWrite packs the same settings and two callbacks into a StreamedImageFile for rows
 * still to be rendered. Both take profile, orientation and metadata from this object, so a read
 * comes first when the result is to carry them.
 */
#include "ImageIO.h"

#include <QDateTime>
#include <QDebug>
#include <QFileInfo>

#include <cmath>
#include <cstring>
#include <vector>

#include "CarriedMetadata.h"
#include "DecodedImage.h"
#include "DestinationCheck.h"
#include "DisplayCorrection.h"
#include "EightBitCopy.h"
#include "Image.h"
#include "ImageIOException.h"
#include "ImageOrientation.h"
#include "JpegFile.h"
#include "OutputFormatLimit.h"
#include "ParameterKeys.h"
#include "ParameterReaders.h"
#include "ProductIdentity.h"
#include "SiblingTemporaryFile.h"
#include "StreamedImageFile.h"
#include "TiffFile.h"

namespace amplon {

namespace {

bool IsJpegSuffix(QString const& suffix)
{
    return suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg");
}

bool IsTiffSuffix(QString const& suffix)
{
    return suffix == QLatin1String("tif") || suffix == QLatin1String("tiff");
}

int JpegQuality(float quality)
{
    // Rounded, not cut: 0.9 as a float times 100 is 89.999998, which cut to 89 would fall below
    // the JPEG writer's threshold of 90 for full-resolution colour. A quality of 0 becomes 1.
    return std::max(1, std::min(100, int(std::lround(double(quality) * 100.0))));
}

double PixelsPerInch(FilterParameters const& parameters)
{
    // 0 stands for no resolution: the JPEG encoder sets a density only from 1 to 65535.
    return parameters.contains(keys::ResizedResolution) ? parameterAsDouble(parameters, keys::ResizedResolution) : 0.0;
}

int IntentOf(QByteArray const& profile)
{
    // The intent is a big-endian number at bytes 64 to 67 of the ICC header, so a shorter profile
    // has none. Values above 3 count as 0.
    if (profile.size() < 68)
        return 0;
    auto const* p = reinterpret_cast<unsigned char const*>(profile.constData()) + 64;
    uint32_t const intent = (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
    return intent <= 3 ? int(intent) : 0;
}

// The RGB a JPEG holds for a grey or CMYK image (a host's, handed over by
// the plug-in for the photo-sharing upload; no file is read as either), and
// the profile that goes with it. Grey is spread into the three colours, through its own profile
// to 8-bit sRGB when it has one (a grey profile describes no RGB); CMYK
// goes through its profile (the standard one without) to 8-bit sRGB. Any
// other image as it is.
std::shared_ptr<BFImageBuffer> RgbForJpeg(std::shared_ptr<BFImageBuffer> const& source, QByteArray& profile,
                                          int intent)
{
    ColorModel const model = source->organization.colorModel;
    if (model != ColorModelGray && model != ColorModelCMYK)
        return source;
    // Only grey without a profile keeps its depth; the colour conversions below work on 8 bits.
    // 16-bit grey thus gives 16-bit RGB, which the JPEG encoder brings to 8 bits row by row.
    int const bytes = model == ColorModelGray && profile.isEmpty() ? source->bytesPerSample : 1;
    auto rgb = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, false), source->area, bytes);
    int const width = source->Width();
    if (model == ColorModelGray)
    {
        std::shared_ptr<BFImageBuffer> const grey =
            bytes == source->bytesPerSample ? source : EightBitCopy::Of(*source);
        size_t const step = size_t(grey->pixelStride);
        for (int y = 0; y < source->Height(); ++y)
        {
            auto const* in = static_cast<unsigned char const*>(grey->data) + int64_t(y) * grey->rowStride;
            auto* out = static_cast<unsigned char*>(rgb->data) + int64_t(y) * rgb->rowStride;
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c)
                    std::memcpy(out + (size_t(x) * 3 + c) * size_t(bytes), in + size_t(x) * step, size_t(bytes));
        }
        if (!profile.isEmpty())
        {
            Image<unsigned char> spread(*rgb);
            DisplayCorrection(profile, QByteArray(), intent).apply(spread, nullptr);
        }
        // The pixels are sRGB now, or had no profile to begin with; a grey profile must not be
        // embedded in an RGB file.
        profile.clear();
        return rgb;
    }
    std::shared_ptr<BFImageBuffer> const eight = source->bytesPerSample == 1 ? source : EightBitCopy::Of(*source);
    Image<unsigned char> inks(*eight);
    // Filled without row padding, four bytes a pixel with blue first, hence the swap below: 10,
    // 20, 30 becomes 30, 20, 10.
    std::vector<unsigned char> bgra(size_t(width) * size_t(source->Height()) * 4, 0);
    DisplayCorrection(profile, QByteArray(), intent).apply(inks, bgra.data());
    for (int y = 0; y < source->Height(); ++y)
    {
        unsigned char const* in = &bgra[size_t(y) * size_t(width) * 4];
        auto* out = static_cast<unsigned char*>(rgb->data) + int64_t(y) * rgb->rowStride;
        for (int x = 0; x < width; ++x)
        {
            out[x * 3] = in[x * 4 + 2];
            out[x * 3 + 1] = in[x * 4 + 1];
            out[x * 3 + 2] = in[x * 4];
        }
    }
    profile.clear();
    return rgb;
}

} // namespace

ImageIO::ImageIO() : metadata(std::make_unique<CarriedMetadata>()) {}

// Defined here, where CarriedMetadata is complete: the header only declares it, and unique_ptr
// needs the whole type to delete it.
ImageIO::~ImageIO() = default;

QStringList ImageIO::supportedSuffixes()
{
    // Must name the same suffixes as IsJpegSuffix and IsTiffSuffix, which decide what read and
    // write take.
    return {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("tif"), QStringLiteral("tiff")};
}

ImageIO::FileStamp ImageIO::FileStamp::Of(QString const& path)
{
    QFileInfo const info(path);
    FileStamp stamp;
    // A missing file keeps the default stamp, with its empty path.
    if (!info.exists())
        return stamp;
    stamp.path = info.absoluteFilePath();
    stamp.size = info.size();
    stamp.modified = info.lastModified().toMSecsSinceEpoch();
    stamp.changed = info.metadataChangeTime().toMSecsSinceEpoch();
    return stamp;
}

bool ImageIO::readAsHeld(QString const& path, ImageIO const& held)
{
    // Two default stamps compare equal, so without the test for an empty path a missing file would
    // match an object whose last decode failed.
    if (!held.image || held.readStamp.path.isEmpty())
        return false;
    FileStamp const now = FileStamp::Of(path);
    if (!(now == held.readStamp))
        return false;
    // Each object owns its metadata, so they are not shared as the pixels are. The orientation
    // below comes from held, not from the file, because the shared pixels may be turned already.
    metadata->Read(path);
    readStamp = now;
    fileName = held.fileName;
    iccProfile = held.iccProfile;
    renderingIntent = held.renderingIntent;
    orientation = held.orientation;
    image = held.image;
    return true;
}

void ImageIO::read(QString const& path)
{
    QString const suffix = QFileInfo(path).suffix().toLower();
    if (!IsJpegSuffix(suffix) && !IsTiffSuffix(suffix))
        throw ImageIOException(ImageIOException::UnsupportedFormat, QString());
    // Taken before the decode: a file changed meanwhile no longer matches.
    readStamp = FileStamp();
    FileStamp const stamp = FileStamp::Of(path);
    fileName = QFileInfo(path).fileName();
    DecodedImage decoded = IsJpegSuffix(suffix) ? JpegFile::Read(path) : TiffFile::Read(path);
    iccProfile = decoded.iccProfile;
    renderingIntent = IntentOf(iccProfile);
    metadata->Read(path);
    orientation = metadata->Orientation();
    image = ImageOrientation::Apply(decoded.image, orientation);
    // The metadata written later must not ask for a second turn: a file with 6 is turned here and
    // carries 1, while a mirrored 2 stays 2.
    if (ImageOrientation::IsAppliedRotation(orientation))
        orientation = 1;
    // Set last, so a decode that throws leaves no stamp for readAsHeld to match, even where image
    // still holds the pixels of an earlier read.
    readStamp = stamp;
}

void ImageIO::write(QString const&, QString const& outputPath, FilterParameters const& parameters,
                    std::shared_ptr<BFImageBuffer>& pixels, float quality)
{
    std::shared_ptr<BFImageBuffer> const source = pixels ? pixels : output;
    QString const suffix = QFileInfo(outputPath).suffix().toLower();
    if (!IsJpegSuffix(suffix) && !IsTiffSuffix(suffix))
        throw ImageIOException(ImageIOException::UnsupportedFormat, QString());
    if (!source)
        throw ImageIOException(ImageIOException::WriteError, QString());
    double const pixelsPerInch = PixelsPerInch(parameters);
    SiblingTemporaryFile file(outputPath);
    if (!file.Create())
    {
        // Asked only after the failure, to put a cause to it; when the check finds none, the
        // message gives the folder.
        QString const cause = DestinationCheck::problem(outputPath);
        if (!cause.isEmpty())
            throw ImageIOException(cause);
        throw ImageIOException(ImageIOException::WriteError, QFileInfo(outputPath).absolutePath());
    }
    try
    {
        writeInto(file.path(), suffix, source, pixelsPerInch, quality);
    }
    catch (ImageIOException const& e)
    {
        // A write cut short by a full disk says so.
        throw StreamedImageFile::Explained(e, outputPath);
    }
    if (!file.Commit())
        throw ImageIOException(ImageIOException::WriteError, outputPath);
    // Reached only on success: a write that throws leaves the caller's pixels in place.
    pixels.reset();
}

std::shared_ptr<StreamedImageFile> ImageIO::streamedWrite(QString const& outputPath, FilterParameters const& parameters,
                                                          Vector2<int> size, float quality)
{
    QString const suffix = QFileInfo(outputPath).suffix().toLower();
    if (!IsJpegSuffix(suffix) && !IsTiffSuffix(suffix))
        throw ImageIOException(ImageIOException::UnsupportedFormat, QString());
    // Samples of the loaded image's size; the larger without one.
    int const bytesPerSample = image ? image->bytesPerSample : 2;
    qint64 const head = OutputFormatLimit::kTiffHeadBytes + iccProfile.size();
    if (IsTiffSuffix(suffix) && !TiffFile::RowAppender::Fits(size.x, size.y, bytesPerSample, head))
        return nullptr;
    StreamedImageFile::Form form;
    form.jpeg = IsJpegSuffix(suffix);
    form.jpegQuality = JpegQuality(quality);
    form.bytesPerSample = bytesPerSample;
    form.iccProfile = iccProfile;
    form.pixelsPerInch = PixelsPerInch(parameters);
    // ppi is copied because form is moved away below. The captured this is a pointer, though:
    // orientation and metadata are those held when the callback runs, while iccProfile was copied
    // above, so a new read on this object before then would mix two files.
    form.addMetadata = [this, ppi = form.pixelsPerInch](QString const& path, Vector2<int> written) {
        addMetadata(path, written, ppi);
    };
    form.headWithMetadata = [this, ppi = form.pixelsPerInch](QByteArray const& head, Vector2<int> written) {
        QByteArray const withMetadata =
            metadata->WrittenIntoHead(head, orientation, written, ppi, ProductIdentity::creatorTool());
        if (withMetadata.isEmpty())
            qWarning().noquote() << "ImageIO: the metadata of a streamed JPEG could not be written";
        return withMetadata;
    };
    form.metadataBytes = metadata->BytesHeld();
    return std::make_shared<StreamedImageFile>(outputPath, size, std::move(form));
}

void ImageIO::addMetadata(QString const& path, Vector2<int> size, double pixelsPerInch) const
{
    // A failure is logged, not thrown, so the image is still saved without its metadata.
    if (!metadata->Write(path, orientation, size, pixelsPerInch, ProductIdentity::creatorTool()))
        qWarning().noquote() << "ImageIO: the metadata of" << path << "could not be written";
}

void ImageIO::writeInto(QString const& path, QString const& suffix, std::shared_ptr<BFImageBuffer> const& source,
                        double pixelsPerInch, float quality)
{
    Vector2<int> const size(source->Width(), source->Height());
    if (IsJpegSuffix(suffix))
    {
        // A copy, since RgbForJpeg clears the profile when it converts the pixels to sRGB;
        // iccProfile stays for later writes.
        QByteArray profile = iccProfile;
        std::shared_ptr<BFImageBuffer> const rgb = RgbForJpeg(source, profile, renderingIntent);
        JpegFile::Write(path, *rgb, JpegQuality(quality), profile, pixelsPerInch);
        addMetadata(path, size, pixelsPerInch);
    }
    else
    {
        // Adding metadata rewrites a TIFF whole: it is added while the file
        // holds one row, and the rows follow.
        TiffFile::WriteFirstRow(path, *source, iccProfile, pixelsPerInch);
        addMetadata(path, size, pixelsPerInch);
        // When the rows cannot be appended, the file is written whole, and the metadata, so far
        // added to the one-row file, are added again.
        if (!TiffFile::AppendRows(path, *source))
        {
            TiffFile::Write(path, *source, iccProfile, pixelsPerInch);
            addMetadata(path, size, pixelsPerInch);
        }
    }
}

} // namespace amplon
