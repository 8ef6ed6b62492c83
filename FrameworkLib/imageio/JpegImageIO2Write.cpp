// The writing side of JpegImageIO2.
#include "JpegImageIO2.h"
#include "XmpEncodeLock.h"
#include "IImageMetadata.h"

#include "ColorManager.h"
#include "ColorProfileWrapper.h"
#include "ExifTagsForFormat.h"
#include "WrittenImageXmp.h"
#include "FileTypes.h"
#include "JpegErrorManager.h"
#include "JpegIccMarkers.h"
#include "JpegMemoryCompressor.h"
#include "JpegMetadata.h"
#include "JpegStripEncoder.h"
#include "LogToConsole.h"
#include "OutputFileClaim.h"
#include "ProductFolders.h"
#include "ProgressAbortDelegate.h"
#include "ScopedSignalHandler.h"
#include "XmpNamespaceUris.h"

#include <QFile>

#include <exiv2/exiv2.hpp>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <signal.h>
#include <string>
#include <vector>

namespace {

using WriteReason = WriteImageFailReason::Reason;
namespace WriteInfo = WriteImageFailInfo;

// XMP must fit one APP1 segment.
constexpr size_t kXmpLimit = 60001;

struct SourceTables {
    jpeg_decompress_struct cinfo{};
    JpegErrorManager errors;
    QByteArray bytes;
    bool created = false;

    SourceTables() { errors.attach(reinterpret_cast<j_common_ptr>(&cinfo)); }
    ~SourceTables()
    {
        if (created)
            jpeg_destroy_decompress(&cinfo);
    }
    SourceTables(const SourceTables&) = delete;
    SourceTables& operator=(const SourceTables&) = delete;

    // Reads the header of the JPEG file at path.
    bool read(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        bytes = file.readAll();
        if (bytes.isEmpty())
            return false;
        jpeg_create_decompress(&cinfo);
        created = true;
        jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.constData()),
                     static_cast<unsigned long>(bytes.size()));
        // A memory fault inside libjpeg fails this read, not the process.
        ScopedSignalHandler guard(SIGSEGV);
        int header = 0;
        return guard.run([&] { header = jpeg_read_header(&cinfo, TRUE); }) && header == JPEG_HEADER_OK;
    }
};

bool isWritableLayout(const BFImageBuffer& image)
{
    const PixelOrganization& org = image.organization;
    const bool rgb = org.colorModel == ColorModelRGB && org.colorChannels == 3;
    const bool grey = org.colorModel == ColorModelGray && org.colorChannels == 1;
    const bool sampleSize = image.bytesPerSample == 1 || image.bytesPerSample == 2 || image.bytesPerSample == 4;
    return (rgb || grey) && sampleSize && image.data && !image.area.IsEmpty();
}

bool isGrey(const BFImageBuffer& image)
{
    return image.organization.colorModel == ColorModelGray;
}

// Row y of the image as 8-bit samples of its colour channels. 16-bit and float
// samples are scaled by the buffer's maximum value and limited to 0..255.
const unsigned char* eightBitRow(const BFImageBuffer& image, int y, std::vector<unsigned char>& row)
{
    const int width = image.Width();
    const int channels = image.organization.colorChannels;
    const int first = image.organization.ColorStart();
    const unsigned char* base = static_cast<const unsigned char*>(image.data) + int64_t(y) * image.rowStride;
    if (image.bytesPerSample == 1 && !image.IsPlanar() && image.pixelStride == channels && first == 0)
        return base;

    row.resize(size_t(width) * size_t(channels));
    const double maximum = image.maxValue > 0 ? double(image.maxValue) : (image.bytesPerSample == 4 ? 1.0 : 65535.0);
    for (int x = 0; x < width; ++x) {
        const unsigned char* pixel = base + int64_t(x) * image.pixelStride;
        for (int c = 0; c < channels; ++c) {
            const unsigned char* sample = pixel + int64_t(first + c) * image.channelStride;
            double value;
            if (image.bytesPerSample == 1)
                value = *sample;
            else if (image.bytesPerSample == 2)
                value = *reinterpret_cast<const uint16_t*>(sample) * 255.0 / maximum;
            else
                value = double(*reinterpret_cast<const float*>(sample)) * 255.0 / maximum;
            if (!(value > 0.0))
                value = 0.0;
            row[size_t(x) * size_t(channels) + size_t(c)] = static_cast<unsigned char>(std::min(255.0, std::floor(value + 0.5)));
        }
    }
    return row.data();
}

// The stored bytes of a standard profile, saved once per colour space (a
// profile handle is not to be serialised from several threads at once).
PixelOrganization::ProfileDataPtr standardProfileBytes(int colorSpace)
{
    static std::mutex mutex;
    static std::map<int, PixelOrganization::ProfileDataPtr> saved;
    std::lock_guard<std::mutex> lock(mutex);
    auto it = saved.find(colorSpace);
    if (it != saved.end())
        return it->second;

    PixelOrganization standard;
    standard.SetColorSpace(colorSpace);
    PixelOrganization::ProfileDataPtr bytes = ColorManager::instance().iccData(standard);
    saved[colorSpace] = bytes;
    return bytes;
}

// The ICC profile of the organisation's colour space: the attached bytes of
// 5000, the stored profile of 1000, 1002, 1003 and 1103, sRGB otherwise.
PixelOrganization::ProfileDataPtr iccProfileData(const PixelOrganization& organization)
{
    switch (organization.colorSpace) {
    case PixelOrganization::kColorSpaceEmbeddedProfile:
        return organization.iccProfile;
    case ColorManager::kSRGB:
    case ColorManager::kAdobeRGB:
    case ColorManager::kProPhotoRGB:
    case ColorManager::kLinearProPhotoRGB:
        return standardProfileBytes(organization.colorSpace);
    default:
        return standardProfileBytes(ColorManager::kSRGB);
    }
}

// A profile may only go into a JPEG of its own colour model.
bool profileFitsJpeg(const PixelOrganization::ProfileData& profile, J_COLOR_SPACE jpegColorSpace)
{
    cmsHPROFILE handle = cmsOpenProfileFromMem(profile.data(), cmsUInt32Number(profile.size()));
    if (!handle)
        return false;
    const cmsColorSpaceSignature space = cmsGetColorSpace(handle);
    cmsCloseProfile(handle);
    return jpegColorSpace == JCS_GRAYSCALE ? space == cmsSigGrayData : space == cmsSigRgbData;
}

void writeProfile(j_compress_ptr cinfo, const PixelOrganization& organization)
{
    PixelOrganization::ProfileDataPtr profile = iccProfileData(organization);
    if (profile && !profile->empty() && profileFitsJpeg(*profile, cinfo->jpeg_color_space))
        writeIccProfileMarkers(cinfo, profile->data(), profile->size());
}

void setInput(jpeg_compress_struct& cinfo, const BFImageBuffer& image)
{
    cinfo.image_width = JDIMENSION(image.Width());
    cinfo.image_height = JDIMENSION(image.Height());
    cinfo.input_components = image.organization.colorChannels;
    cinfo.in_color_space = isGrey(image) ? JCS_GRAYSCALE : JCS_RGB;
}

void writeRows(jpeg_compress_struct& cinfo, const BFImageBuffer& image)
{
    std::vector<unsigned char> converted;
    for (int y = 0; y < image.Height(); ++y) {
        JSAMPROW row = const_cast<JSAMPROW>(eightBitRow(image, y, converted));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
}

// The facts of the new file: upright, its size, resolution and colour space.
void stampImageFacts(Exiv2::Image& metadata, const BFImageBuffer& image, const ImageSaveOptions& options)
{
    Exiv2::ExifData& exif = metadata.exifData();
    Exiv2::XmpData& xmp = metadata.xmpData();
    exif["Exif.Image.Orientation"] = uint16_t(1);
    ExifTagsForFormat::fitForJpeg(exif, image.Width(), image.Height());
    WrittenImageXmp::describe(xmp, image.Width(), image.Height());
    WrittenImageXmp::describeResolution(xmp, options.resolution, options.resolutionUnit == 0 ? 2 : 3);
    exif["Exif.Image.ResolutionUnit"] = uint16_t(options.resolutionUnit == 0 ? 2 : 3);
    exif["Exif.Image.XResolution"] = Exiv2::URational(options.resolution, 1);
    exif["Exif.Image.YResolution"] = Exiv2::URational(options.resolution, 1);
    if (image.organization.colorSpace == ColorManager::kSRGB) {
        exif["Exif.Photo.ColorSpace"] = uint16_t(1);
    } else if (image.organization.colorSpace == ColorManager::kAdobeRGB) {
        exif["Exif.Photo.ColorSpace"] = uint16_t(65535);
        exif["Exif.Iop.InteroperabilityIndex"] = std::string("R03");
    }
    // A colour space the XMP holds from the source says the same as the Exif.
    const auto space = exif.findKey(Exiv2::ExifKey("Exif.Photo.ColorSpace"));
    const auto xmpSpace = xmp.findKey(Exiv2::XmpKey("Xmp.exif.ColorSpace"));
    if (space != exif.end() && xmpSpace != xmp.end())
        xmpSpace->setValue(space->toString());
}

// This program's name, and the marks that the edit is already in the pixels.
void stampSoftware(Exiv2::Image& metadata, const std::string& software)
{
    Exiv2::ExifData& exif = metadata.exifData();
    Exiv2::XmpData& xmp = metadata.xmpData();
    exif["Exif.Image.Software"] = software;
    // A raw converter's note was taken out with the source's tags; ours takes its place.
    exif["Exif.Image.ProcessingSoftware"] = software;
    xmp["Xmp.xmp.CreatorTool"] = software;
    xmp["Xmp.tiff.Software"] = software;
    xmp["Xmp.crs.AlreadyApplied"] = std::string("True");
    // Needs the program's own XMP namespace registered.
    xmp["Xmp.brackenfoldlumivane.AlreadyApplied"] = std::string("True");
}

// Where the coded data starts in a stream the encoder wrote: after the scan
// header. 0 when the markers do not lead there.
size_t codedDataStart(const std::vector<unsigned char>& stream)
{
    size_t at = 2;
    while (at + 4 <= stream.size() && stream[at] == 0xFF) {
        const size_t end = at + 2 + ((size_t(stream[at + 2]) << 8) | stream[at + 3]);
        if (stream[at + 1] == 0xDA)
            return end <= stream.size() ? end : 0;
        at = end;
    }
    return 0;
}

struct Span {
    const unsigned char* data;
    size_t size;
};

// The file is the spans one after the other.
WriteImageResult writeDestination(const QString& destination, const std::vector<Span>& spans, bool replaceExisting)
{
    WriteImageResult result;
    OutputFileClaim file(destination, replaceExisting ? OutputFileClaim::Existing::Replace : OutputFileClaim::Existing::Keep);
    if (!file.isOpen()) {
        result.failForOutputFile(file.wasRefused() ? WriteInfo::NotWritable : WriteInfo::NoInfo, file.error(), destination);
        return result;
    }
    for (const Span& span : spans) {
        if (!file.write(reinterpret_cast<const char*>(span.data), qint64(span.size))) {
            result.failForOutputFile(WriteInfo::NotWritable, file.error(), destination);
            return result;
        }
    }
    result.writtenPath = file.commit();
    if (result.writtenPath.isEmpty()) {
        result.failForOutputFile(WriteInfo::NotWritable, file.error(), destination);
        return result;
    }
    result.set(GenericResultCode::Succeeded);
    return result;
}

} // namespace

void JpegImageIO2::setSaveOptions(const ImageSaveOptions& options)
{
    saveOptions_ = options;
}

WriteImageResult JpegImageIO2::writeImage(BFImageBufferPtr image,
                                          const QString& destination,
                                          std::shared_ptr<ProgressAbortDelegate> progress)
{
    return writeJpegFile(std::move(image), destination, QString(), nullptr, saveOptions_, progress);
}

WriteImageResult JpegImageIO2::writeImageWithFileMetadata(BFImageBufferPtr image,
                                                          const FilePathString& source,
                                                          const ThumbnailDataList& thumbnails,
                                                          const QString& destination,
                                                          std::shared_ptr<ProgressAbortDelegate> progress)
{
    QString failure;
    IImageMetadata::ImagePtr metadata =
        IImageMetadata::installed()->prepareOutputMetadataFromFile(source, saveOptions_, 0, &failure);
    if (!failure.isEmpty())
        return unreadableSourceMetadata(source.toString(), failure, destination);
    IImageMetadata::installed()->finishOutputMetadata(metadata.get(), thumbnails, false);
    return writeJpegFile(std::move(image), destination, source.toString(), metadata.get(), saveOptions_, progress);
}

WriteImageResult JpegImageIO2::writeImageWithItemMetadata(BFImageBufferPtr image,
                                                          const MediaItem& source,
                                                          const ThumbnailDataList& thumbnails,
                                                          const QString& destination,
                                                          std::shared_ptr<ProgressAbortDelegate> progress)
{
    QString failure;
    IImageMetadata::ImagePtr metadata =
        IImageMetadata::installed()->prepareOutputMetadataForItem(source, saveOptions_, 0, &failure);
    const QString sourcePath = IImageMetadata::installed()->sourceFileOfItem(source).toString();
    // A file without its dates and keywords would pass for a complete one.
    if (!failure.isEmpty())
        return unreadableSourceMetadata(sourcePath, failure, destination);
    IImageMetadata::installed()->finishOutputMetadata(metadata.get(), thumbnails, false);
    return writeJpegFile(std::move(image), destination, sourcePath, metadata.get(), saveOptions_, progress);
}

WriteImageResult JpegImageIO2::writeJpegFile(BFImageBufferPtr image,
                                             const QString& destination,
                                             const QString& sourcePath,
                                             Exiv2::Image* metadata,
                                             const ImageSaveOptions& options,
                                             const std::shared_ptr<ProgressAbortDelegate>& progress)
{
    WriteImageResult result;
    if (!image || !isWritableLayout(*image)) {
        result.fail(WriteReason::OutputFile, WriteInfo::NoInfo);
        return result;
    }
    const std::string software =
        QStringLiteral("%1 %2").arg(companyFolderNameForVersion(-1), productNameForVersion(-1)).toStdString();

    // Stamped in two steps, so that a file never keeps an orientation its
    // upright pixels no longer have because a later stamp failed.
    if (metadata && metadata->good()) {
        try {
            stampImageFacts(*metadata, *image, options);
            if (options.metadataStripping == 0)
                stampSoftware(*metadata, software);
        } catch (const std::exception& e) {
            LogToConsole(QStringLiteral("JpegImageIO2::writeJpegFile: metadata not stamped: %1")
                             .arg(QString::fromLocal8Bit(e.what())));
        }
    }

    // The stream in the spans the encoder left it in, never joined.
    std::vector<JpegStripEncoder::Span> spans;
    // The encoder and everything it reads from (the pixels, the source's
    // tables) end with this block, before the image is let go.
    {
        // Reuse the source's tables when exporting a JPEG in its own format,
        // as long as its colour space can be reached from the rows.
        SourceTables source;
        jpeg_decompress_struct* tables = nullptr;
        if (options.fileType == 0 && !sourcePath.isEmpty() && fileTypeForPath(sourcePath) == 3) {
            try {
                if (source.read(sourcePath)) {
                    const J_COLOR_SPACE space = source.cinfo.jpeg_color_space;
                    const bool reachable = isGrey(*image) ? space == JCS_GRAYSCALE
                                                          : (space == JCS_YCbCr || space == JCS_GRAYSCALE);
                    // Tried once here: tables libjpeg refuses fall back to the defaults.
                    JpegMemoryCompressor trial;
                    trial.create();
                    setInput(trial.cinfo, *image);
                    if (reachable) {
                        jpeg_copy_critical_parameters(&source.cinfo, &trial.cinfo);
                        tables = &source.cinfo;
                    }
                }
            } catch (...) {
                tables = nullptr;
            }
        }

        // Every strip's compressor is set up alike; only the source's header
        // is read, never changed, by them.
        const BFImageBuffer& pixels = *image;
        const auto setup = [&pixels, &options, tables](jpeg_compress_struct& cinfo) {
            setInput(cinfo, pixels);
            if (tables) {
                jpeg_copy_critical_parameters(tables, &cinfo);
            } else {
                jpeg_set_defaults(&cinfo);
                jpeg_set_quality(&cinfo, std::max(0, std::min(100, options.jpegQuality)), TRUE);
            }
            setInput(cinfo, pixels);
            cinfo.density_unit = options.resolutionUnit == 0 ? 1 : 2;
            cinfo.X_density = UINT16(options.resolution & 0xFFFF);
            cinfo.Y_density = UINT16(options.resolution & 0xFFFF);
        };
        JpegStripEncoder encoder(
            pixels.Height(), setup, [&pixels](jpeg_compress_struct& cinfo) { writeProfile(&cinfo, pixels.organization); },
            [&pixels](int y, std::vector<unsigned char>& scratch) { return eightBitRow(pixels, y, scratch); });

        if (!encoder.encode(spans) || spans.empty()) {
            LogToConsole(QStringLiteral("JpegImageIO2::writeJpegFile: compression failed: %1").arg(encoder.error()));
            result.fail(WriteReason::Encoder, WriteInfo::EncoderError);
            return result;
        }
    }
    // The rows are coded: the pixels go before the metadata and the file are
    // written (a batch renders its next file meanwhile).
    image.reset();
    if (progress && progress->AbortRequested()) {
        result.set(GenericResultCode::Aborted);
        return result;
    }

    // Metadata goes into the compressed data before anything is written.
    // Exiv2 copies whatever follows the scan header as it is: it is given
    // the header alone, ended as a stream ends, and the coded data is
    // written after the header it returns, without passing through it.
    // The first span holds the header.
    const std::vector<unsigned char>& first = spans[0].bytes;
    const size_t dataAt = codedDataStart(first);
    if (metadata && metadata->good() && dataAt == 0) {
        result.fail(WriteReason::Encoder, WriteInfo::EncoderError);
        return result;
    }
    if (metadata && metadata->good()) {
        try {
            std::vector<unsigned char> header(first.begin(), first.begin() + long(dataAt));
            header.push_back(0xFF);
            header.push_back(0xD9);
            IImageMetadata::ImagePtr compressed =
                IImageMetadata::installed()->openExivFromMemory(header.data(), long(header.size()));
            if (!compressed) {
                result.fail(WriteReason::OutputFile, WriteInfo::NoInfo);
                return result;
            }
            // The written pixels' profile travels in APP2, not in the source's Exif.
            Exiv2::ExifData& exif = metadata->exifData();
            for (auto it = exif.findKey(Exiv2::ExifKey("Exif.Image.InterColorProfile")); it != exif.end();
                 it = exif.findKey(Exiv2::ExifKey("Exif.Image.InterColorProfile")))
                exif.erase(it);
            std::string moved;
            const XmpEncodeLock encoding;
            const std::vector<unsigned char> extendedXmp = JpegMetadata::reduceXmp(*metadata, kXmpLimit, &moved);
            if (!extendedXmp.empty())
                LogToConsole(QStringLiteral("JpegImageIO2::writeJpegFile: the XMP of %1 is more than one segment "
                                            "holds: %2 written as extended XMP")
                                 .arg(destination, QString::fromStdString(moved)));
            compressed->setMetadata(*metadata);
            XmpNamespaceUris::prepareForWriting(*compressed);
            ScopedSignalHandler guard(SIGSEGV);
            if (!guard.run([&] { compressed->writeMetadata(); })) {
                // Left unfreed, as freeing it could fault again; nothing is
                // written to the destination.
                (void)compressed.release();
                LogToConsole(QStringLiteral("[Warning] - JpegImageIO2::writeJpegFile: writing the metadata of %1 "
                                            "ended by a memory fault inside Exiv2")
                                 .arg(destination));
                result.fail(WriteReason::OutputFile, WriteInfo::NoInfo);
                return result;
            }
            // Written from Exiv2's memory itself, without a copy.
            Exiv2::BasicIo& io = compressed->io();
            io.open();
            const Exiv2::byte* bytes = io.mmap();
            const size_t size = io.size();
            WriteImageResult written;
            // Extended XMP goes after the application segments Exiv2 wrote.
            const size_t split =
                extendedXmp.empty() || size < 4 ? 0 : JpegMetadata::afterApplicationSegments(bytes, size - 2);
            if (size < 4 || bytes[size - 2] != 0xFF || bytes[size - 1] != 0xD9 || (!extendedXmp.empty() && split == 0)) {
                written.fail(WriteReason::OutputFile, WriteInfo::NoInfo);
            } else {
                std::vector<Span> file;
                if (split > 0) {
                    file.push_back({bytes, split});
                    file.push_back({extendedXmp.data(), extendedXmp.size()});
                    file.push_back({bytes + split, size - 2 - split});
                } else {
                    file.push_back({bytes, size - 2});
                }
                file.push_back({first.data() + dataAt, first.size() - dataAt});
                for (size_t i = 1; i < spans.size(); ++i)
                    file.push_back({spans[i].bytes.data() + spans[i].from, spans[i].bytes.size() - spans[i].from});
                written = writeDestination(destination, file, options.replaceExisting);
            }
            io.munmap();
            io.close();
            return written;
        } catch (const Exiv2::AnyError& e) {
            LogToConsole(QStringLiteral("JpegImageIO2::writeJpegFile: metadata not written: %1")
                             .arg(QString::fromLocal8Bit(e.what())));
            result.fail(WriteReason::OutputFile, WriteInfo::NoInfo);
            return result;
        }
    }
    std::vector<Span> file;
    for (const JpegStripEncoder::Span& span : spans)
        file.push_back({span.bytes.data() + span.from, span.bytes.size() - span.from});
    return writeDestination(destination, file, options.replaceExisting);
}

WriteImageResult JpegImageIO2::encodeJpegToMemory(QByteArray& output, const BFImageBufferPtr& image, int quality)
{
    WriteImageResult result;
    if (!image || !isWritableLayout(*image))
        return result;

    JpegMemoryCompressor c;
    jpeg_compress_struct& cinfo = c.cinfo;
    try {
        c.create();
        setInput(cinfo, *image);
        jpeg_set_defaults(&cinfo);
        jpeg_set_quality(&cinfo, std::max(0, std::min(100, quality)), TRUE);
        jpeg_start_compress(&cinfo, TRUE);
        if (image->organization.colorSpace != PixelOrganization::kColorSpaceUnassigned)
            writeProfile(&cinfo, image->organization);
        writeRows(cinfo, *image);
        jpeg_finish_compress(&cinfo);
    } catch (...) {
        result.fail(WriteReason::Encoder, WriteInfo::EncoderError);
        output.clear();
        return result;
    }
    output = QByteArray(reinterpret_cast<const char*>(c.data), int(c.size));
    result.set(GenericResultCode::Succeeded);
    return result;
}
