/*
 * Reads Photoshop documents into image buffers and writes buffers out as Photoshop documents. A
 * read parses the file into a PsdDocument through PsdReader, then gives either the decoded
 * embedded thumbnail or the composite planes interleaved into a buffer. The three write forms meet
 * in writeDocument, which encodes everything in memory, puts the source's metadata into the head
 * alone, and opens the destination only when all parts are ready. Metadata is an extra: when Exiv2
 * cannot update the head, the document is written without it. The thumbnail box and the launch
 * mode query are set for the whole process, while the save options belong to one object.
 */
#include "QPSDImageIO.h"

#include "IThumbnailPipelines.h"
#include "XmpDecodeLock.h"
#include "XmpEncodeLock.h"

#include "AppEnvironment.h"
#include "IImageMetadata.h"

#include "ColorManager.h"
#include "EmbeddedProfile.h"
#include "ExifTagsForFormat.h"
#include "ImageOrientation.h"
#include "JpegImageIO2.h"
#include "OutputFileClaim.h"
#include "ParallelTasks.h"
#include "LogToConsole.h"
#include "ProgressAbortDelegate.h"
#include "PsdDocument.h"
#include "PsdReader.h"
#include "PsdWriter.h"
#include "ScopedSignalHandler.h"
#include "TiffImageIO2.h"
#include "TiffMetadataCarrier.h"
#include "XmpNamespaceUris.h"

#include <QFile>
#include <QFileInfo>
#include <QSize>

#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include <signal.h>

namespace
{
ReadImageResult readFailure(ReadImageFailReason::Reason reason, ReadImageFailInfo::Info info = ReadImageFailInfo::NoInfo)
{
    ReadImageResult result;
    result.fail(reason, info);
    return result;
}

// The result a reader status stands for; document holds what the header gave.
ReadImageResult resultForStatus(PsdReader::Status status, const PsdDocument& document)
{
    using Status = PsdReader::Status;
    // The switch has no default, so a compiler that warns about unhandled enumerators can point
    // out a status added later.
    switch (status) {
    case Status::Ok:
        return ReadImageResult(GenericResultCode::SucceededWithInfo);
    case Status::OpenFailed:
    case Status::NotDocument:
        return readFailure(ReadImageFailReason::Unavailable);
    // The depth is the one the header gave, so it is known here although the read itself was
    // refused.
    case Status::UnsupportedDepth:
        // 32-bit documents are valid but cannot be had here.
        if (document.depth == 32)
            return readFailure(ReadImageFailReason::Unavailable);
        return readFailure(ReadImageFailReason::Unsupported, ReadImageFailInfo::UnsupportedBitDepth);
    case Status::UnsupportedMode:
    case Status::UnsupportedCompression:
        return readFailure(ReadImageFailReason::Unsupported);
    // One status covers two cases, told apart by the header: 0 x 500 is reported as empty output,
    // 60000 x 60000 as too many pixels. Memory that ran out in readDocument arrives here as well
    // and is then reported as too many pixels.
    case Status::TooLarge:
        if (document.width == 0 || document.height == 0)
            return readFailure(ReadImageFailReason::SizeLimit, ReadImageFailInfo::EmptyOutput);
        return readFailure(ReadImageFailReason::Unsupported, ReadImageFailInfo::TooManyPixels);
    // Callers that can do without the composite, the thumbnail read and readImageSize, let this
    // status pass before they come here.
    case Status::NoCompositeImage:
        return readFailure(ReadImageFailReason::Unavailable, ReadImageFailInfo::NoCompositeImage);
    case Status::Truncated:
    case Status::BadLength:
    case Status::BadRunLength:
    case Status::BadZipData:
        return readFailure(ReadImageFailReason::CorruptData, ReadImageFailInfo::DecoderError);
    }
    // Reached only by a value that is none of the cases above, which then counts as a damaged
    // file.
    return readFailure(ReadImageFailReason::CorruptData, ReadImageFailInfo::DecoderError);
}

// Without the composite its data are checked all the same unless check is
// off: a thumbnail or a size is given only for a document a full read takes,
// so the window and a batch give one verdict on a damaged file. The check
// holds a row (a deflated composite: a small buffer) at a time.
PsdReader::Status readDocument(const QString& path, PsdDocument& document, bool composite, bool check = true)
{
    PsdReader::Options options;
    options.maxPixels = ImageIO2::kMaxPixels;
    options.readComposite = composite;
    options.checkComposite = check;
    try {
        return PsdReader::readFile(QFile::encodeName(path).toStdString(), document, options);
    } catch (const std::bad_alloc&) {
        // The reader allocates by sizes the file names, so running out of memory is answered as a
        // document too large and no exception reaches the callers from this cause.
        return PsdReader::Status::TooLarge;
    }
}

// The composite planes interleaved into a new buffer.
template <typename T>
void interleavePsdChannels(const PsdDocument& document, BFImageBuffer& image)
{
    // T must match the document's sample size and the image must have as many samples per pixel as
    // the document has channels, since both pointers advance without a check.
    const size_t channels = document.channels.size();
    std::vector<const T*> planes(channels);
    for (size_t c = 0; c < channels; ++c)
        planes[c] = reinterpret_cast<const T*>(document.channels[c].data());
    const int width = image.Width();
    const int height = image.Height();
    // The planes have no padding between rows, so one index runs on through the whole picture,
    // while the buffer's rows start at multiples of rowStride. At width 100 the pixel x = 5, y = 2
    // is sample 205 of every plane.
    size_t index = 0;
    for (int y = 0; y < height; ++y) {
        T* pixel = reinterpret_cast<T*>(static_cast<unsigned char*>(image.data) + int64_t(y) * image.rowStride);
        for (int x = 0; x < width; ++x, ++index) {
            for (size_t c = 0; c < channels; ++c)
                *pixel++ = planes[c][index];
        }
    }
}

// Builds the buffer's description from the document and then copies the planes in. Allocation
// failures are left to readImage, which turns them into results.
BFImageBufferPtr compositeBuffer(const PsdDocument& document, int orientation)
{
    const bool alpha = document.compositeHasAlpha();
    const int colors = document.colorChannelCount();
    PixelOrganization organization(colors == 1 ? ColorModelGray : ColorModelRGB, colors, alpha);
    setImageOrientationCode(organization, orientation);
    // An embedded profile wins over everything else; a document without one, grey ones included,
    // is taken as sRGB.
    if (!document.iccProfile.empty())
        organization.SetEmbeddedProfile(std::make_shared<PixelOrganization::ProfileData>(document.iccProfile));
    else
        organization.SetColorSpace(ColorManager::kSRGB);
    const int bytesPerSample = document.bytesPerSample();
    auto image = std::make_shared<BFImageBuffer>(organization, IntRect(0, 0, int(document.width), int(document.height)),
                                                 bytesPerSample);
    // The reader's samples fill the whole range of their type, so the maximum follows from the
    // sample size alone.
    image->maxValue = bytesPerSample == 2 ? 65535 : 255;
    if (bytesPerSample == 2)
        interleavePsdChannels<uint16_t>(document, *image);
    else
        interleavePsdChannels<uint8_t>(document, *image);
    return image;
}

// The layouts the plane and thumbnail code can walk: one or three colour samples, then alpha if
// there is one, with nothing more in a pixel. planesOf turns the samples into document channels in
// buffer order, so a buffer with alpha first would have its channels shifted. The limit on the
// sides also keeps the later casts of width and height in range.
bool isWritableLayout(const BFImageBuffer& image)
{
    const PixelOrganization& org = image.organization;
    const bool rgb = org.colorModel == ColorModelRGB && org.colorChannels == 3;
    const bool grey = org.colorModel == ColorModelGray && org.colorChannels == 1;
    return (rgb || grey) && (image.bytesPerSample == 1 || image.bytesPerSample == 2) && image.data &&
           !image.area.IsEmpty() && org.totalChannels == org.colorChannels + (org.hasAlpha ? 1 : 0) &&
           org.alphaLast != 0 && image.Width() <= int(PsdDocument::kMaxDimension) &&
           image.Height() <= int(PsdDocument::kMaxDimension);
}

// The buffer's maximum for its sample size, where it is not set.
double sampleMaximum(const BFImageBuffer& image)
{
    // Zero or less counts as not set, so the callers, which divide by the result, never divide by
    // zero.
    if (image.maxValue > 0)
        return double(image.maxValue);
    return image.bytesPerSample == 2 ? 65535.0 : 255.0;
}

// Rows first..end of one channel of the buffer into its plane at the
// document's depth, scaled from the buffer's maximum to the depth's full
// range and limited to it.
template <typename T>
void planeRows(const BFImageBuffer& image, int channel, double maximum, double full, int first, int end,
               std::vector<uint8_t>& plane)
{
    // The plane must already have its full size: rows are written at their final place, so several
    // calls can fill different rows of one plane at the same time.
    const int width = image.Width();
    const int pixelSamples = image.organization.totalChannels;
    T* const start = reinterpret_cast<T*>(plane.data());
    // With equal ranges the samples are copied as they are, without the cost of the floating-point
    // scaling.
    const bool exact = maximum == full;
    for (int y = first; y < end; ++y) {
        const T* pixel =
            reinterpret_cast<const T*>(static_cast<const unsigned char*>(image.data) + int64_t(y) * image.rowStride);
        T* out = start + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x, pixel += pixelSamples) {
            const T v = pixel[channel];
            if (exact) {
                *out++ = v;
            } else {
                // Adding 0.5 rounds to the nearest value, and the limit keeps samples above the
                // stated maximum from wrapping round in the cast. With a maximum of 4095 and a
                // full range of 65535, 2048 becomes 32776, and 5000 would give about 80018 and is
                // held at 65535.
                const double scaled = std::min(full, double(v) * full / maximum + 0.5);
                *out++ = T(scaled);
            }
        }
    }
}

// Every channel of the buffer as a plane (see planeRows), made on all the
// cores: the planes are cleared at once, then filled in bands of rows.
std::vector<std::vector<uint8_t>> planesOf(const BFImageBuffer& image, double maximum)
{
    // The rows are cut into bands per channel: 150 rows of an RGB image make the bands 0 to 63, 64
    // to 127 and 128 to 149 three times, nine tasks in all.
    constexpr int kBandRows = 64;
    const int channels = image.organization.totalChannels;
    const size_t planeBytes = size_t(image.Width()) * size_t(image.Height()) * size_t(image.bytesPerSample);
    std::vector<std::vector<uint8_t>> planes(static_cast<size_t>(channels));
    {
        // A first round of its own, as every plane must have its final size before a band is
        // written: a resize during the filling would move the memory under the other tasks.
        ParallelTasks tasks;
        for (std::vector<uint8_t>& plane : planes)
            tasks.add([&plane, planeBytes] { plane.resize(planeBytes); });
        tasks.run();
    }
    ParallelTasks tasks;
    for (int c = 0; c < channels; ++c) {
        for (int first = 0; first < image.Height(); first += kBandRows) {
            // The channel and first row are captured by value because the loops change them before
            // the tasks run. The rest is captured by reference and outlives run(). No two tasks
            // write the same samples, so no lock is needed.
            tasks.add([&, c, first] {
                const int end = std::min(image.Height(), first + kBandRows);
                if (image.bytesPerSample == 2)
                    planeRows<uint16_t>(image, c, maximum, 65535.0, first, end, planes[size_t(c)]);
                else
                    planeRows<uint8_t>(image, c, maximum, 255.0, first, end, planes[size_t(c)]);
            });
        }
    }
    tasks.run();
    return planes;
}

// An 8-bit RGB copy of image reduced to fit the thumbnail box by averaging
// the source pixels under every thumbnail pixel; grey is repeated into RGB,
// alpha is dropped.
BFImageBufferPtr thumbnailOf(const BFImageBuffer& image)
{
    const int width = image.Width();
    const int height = image.Height();
    const IntRect box = QPSDImageIO::thumbnailRectFor(IntRect(0, 0, width, height));
    // The box may come from an installed function and be larger than the image. Holding it to the
    // image's size means nothing is enlarged and each thumbnail pixel has at least one source
    // pixel.
    const int tw = std::clamp(box.Width(), 1, width);
    const int th = std::clamp(box.Height(), 1, height);
    PixelOrganization organization(ColorModelRGB, 3, false);
    // The samples are averaged without a colour conversion, so the thumbnail must carry the colour
    // space and profile of the image they came from.
    organization.colorSpace = image.organization.colorSpace;
    organization.iccProfile = image.organization.iccProfile;
    setImageOrientationCode(organization, 1);
    auto thumbnail = std::make_shared<BFImageBuffer>(organization, IntRect(0, 0, tw, th), 1);
    thumbnail->maxValue = 255;
    const double maximum = sampleMaximum(image);
    const int colors = image.organization.colorChannels;
    const int pixelSamples = image.organization.totalChannels;
#pragma omp parallel for schedule(static)
    // The rows can be shared among threads because each one writes only its own thumbnail row and
    // otherwise just reads.
    for (int ty = 0; ty < th; ++ty) {
        // The source rows under a thumbnail row, computed so that the spans join without gap or
        // overlap. 10 rows reduced to 4 give 0 to 2, 2 to 5, 5 to 7 and 7 to 10, ends not
        // included. The product is taken in 64 bits so that it cannot overflow an int.
        const int y0 = int(int64_t(ty) * height / th);
        const int y1 = std::max(y0 + 1, int(int64_t(ty + 1) * height / th));
        uint8_t* out = static_cast<uint8_t*>(thumbnail->data) + int64_t(ty) * thumbnail->rowStride;
        for (int tx = 0; tx < tw; ++tx) {
            const int x0 = int(int64_t(tx) * width / tw);
            const int x1 = std::max(x0 + 1, int(int64_t(tx + 1) * width / tw));
            double sum[3] = {0, 0, 0};
            for (int y = y0; y < y1; ++y) {
                const unsigned char* row = static_cast<const unsigned char*>(image.data) + int64_t(y) * image.rowStride;
                for (int x = x0; x < x1; ++x) {
                    for (int c = 0; c < 3; ++c) {
                        // Grey has one colour sample, read for all three outputs. Alpha comes
                        // after the colours, so it is not reached in either layout.
                        const int source = colors == 1 ? 0 : c;
                        const int64_t at = int64_t(x) * pixelSamples + source;
                        sum[c] += image.bytesPerSample == 2 ? double(reinterpret_cast<const uint16_t*>(row)[at])
                                                            : double(row[at]);
                    }
                }
            }
            // At least 1, as both spans hold at least one pixel, so the average below is always
            // defined. For 16-bit samples averaging 32896 with a maximum of 65535 it gives 128.
            const double count = double(y1 - y0) * double(x1 - x0);
            for (int c = 0; c < 3; ++c)
                *out++ = uint8_t(std::min(255.0, sum[c] / count * 255.0 / maximum + 0.5));
        }
    }
    return thumbnail;
}

void report(const std::shared_ptr<ProgressAbortDelegate>& progress, double fraction)
{
    if (progress)
        progress->UpdateProgress(fraction);
}

// The embedded thumbnail: the image resized into the thumbnail box, in
// 8-bit sRGB when it is deeper or has alpha, as viewers take a JPEG's
// colours for sRGB. Reduced plainly where no pipelines are installed.
BFImageBufferPtr thumbnailFor(const BFImageBufferPtr& image, const std::shared_ptr<ProgressAbortDelegate>& progress)
{
    const std::shared_ptr<const IThumbnailPipelines> pipelines = IThumbnailPipelines::installed();
    if (!pipelines) {
        // This way keeps the image's own colour space, even for deep images or ones with alpha;
        // only the pipelines convert to sRGB.
        BFImageBufferPtr plain = thumbnailOf(*image);
        report(progress, 0.65);
        return plain;
    }
    // The result may be null here or after toSRGB8; writeDocument then saves the document without
    // a thumbnail.
    BFImageBufferPtr thumbnail = pipelines->resize(image, QPSDImageIO::thumbnailRectFor(image->area));
    report(progress, 0.65);
    if (thumbnail && (thumbnail->bytesPerSample > 1 || thumbnail->organization.hasAlpha))
        thumbnail = pipelines->toSRGB8(thumbnail);
    return thumbnail;
}

// The caller must have made sure that four bytes exist at this place. The bytes are widened before
// shifting because a top byte of 128 or more would overflow a signed int. The bytes 0, 0, 3, 0
// give 768.
uint32_t bigEndian32(const std::vector<uint8_t>& bytes, size_t at)
{
    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
}

// Where the image resources end: after the 26-byte header, the colour-mode
// data and the resources, each led by its length; 0 when the lengths run
// past the end.
size_t resourcesEnd(const std::vector<uint8_t>& document)
{
    // 30 bytes are the 26-byte header and the four-byte length of the colour-mode data, the least
    // needed to read that length.
    if (document.size() < 30)
        return 0;
    // Summed in 64 bits so that a huge length cannot wrap round and pass the checks. With no
    // colour-mode data the resources' length is at 30 and their first byte at 34; a length of 100
    // then gives an end of 134.
    const uint64_t resourcesAt = 30 + uint64_t(bigEndian32(document, 26));
    if (resourcesAt + 4 > document.size())
        return 0;
    const uint64_t end = resourcesAt + 4 + bigEndian32(document, size_t(resourcesAt));
    return end <= document.size() ? size_t(end) : 0;
}

// The XMP packet's namespaces in the readers' form, within the image
// resources.
void rewriteXmpNamespaces(std::vector<uint8_t>& document)
{
    const size_t end = resourcesEnd(document);
    if (end == 0)
        return;
    // The first byte after the resources' length field. resourcesEnd has already checked both
    // lengths, so they can be read again here without a check.
    const size_t start = 30 + size_t(bigEndian32(document, 26)) + 4;
    XmpNamespaceUris::rewrite(reinterpret_cast<char*>(document.data()) + start, end - start);
}

// Exiv2 0.27 hands its images out as std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
// The metadata of source written into a document's head (its header, colour
// mode data and image resources, where the metadata lives), with the
// document's own profile kept. Unchanged when Exiv2 cannot update it.
void addMetadata(std::vector<uint8_t>& head, Exiv2::Image& source, const QByteArray& iccProfile)
{
    // Everything happens on copies, and head is replaced only by the swap at the very end, so each
    // early return and each exception leaves it as PsdWriter made it.
    try {
        // Only a head that ends exactly with its resources is taken, since the rest of the
        // document is written straight behind it.
        if (resourcesEnd(head) != head.size())
            return;
        // Declared outside the guarded block because the image opened there is used for the whole
        // update.
        Exiv2::Image::AutoPtr target;
        {
            // A memory fault inside Exiv2 ends this read only and the head
            // stays as built; what Exiv2 was reading is let go of unfreed,
            // as freeing it could fault again.
            const XmpDecodeLock decoding;
            ScopedSignalHandler guard(SIGSEGV);
            const bool finished = guard.run([&] {
                target = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(head.data()), long(head.size()));
                if (target.get())
                    target->readMetadata();
            });
            if (!finished) {
                (void)target.release();
                LogToConsole(QStringLiteral("[Warning] - the PSD writer: reading back the document's head ended by "
                                            "a memory fault inside Exiv2; it is written without the metadata"));
                return;
            }
        }
        if (!target.get())
            return;
        target->setMetadata(source);
        // The source's Exif data may hold a profile for the source's colours, which need not be
        // those of the pixels being written.
        const Exiv2::ExifKey profileKey("Exif.Image.InterColorProfile");
        Exiv2::ExifData& exif = target->exifData();
        // Erasing invalidates the iterator and the key can occur more than once, so the search
        // starts again after every removal.
        for (auto it = exif.findKey(profileKey); it != exif.end(); it = exif.findKey(profileKey))
            exif.erase(it);
        // The profile is set or cleared explicitly, so the head ends up with the one the pixels
        // were encoded for, or with none.
        if (iccProfile.isEmpty()) {
            target->clearIccProfile();
        } else {
            Exiv2::DataBuf profile(reinterpret_cast<const Exiv2::byte*>(iccProfile.constData()),
                                   long(iccProfile.size()));
            target->setIccProfile(profile, false);
        }
        // Held until the try block ends, and so over the whole of writeMetadata.
        const XmpEncodeLock encoding;
        ScopedSignalHandler guard(SIGSEGV);
        if (!guard.run([&] { target->writeMetadata(); })) {
            (void)target.release();
            LogToConsole(QStringLiteral("[Warning] - the PSD writer: writing the metadata into the document's head "
                                        "ended by a memory fault inside Exiv2; it is written without the metadata"));
            return;
        }
        // The image was opened from memory, so the updated head is read back from Exiv2's own
        // buffer and no file is involved.
        Exiv2::BasicIo& io = target->io();
        if (io.open() != 0)
            return;
        const long size = long(io.size());
        std::vector<uint8_t> written(size_t(size > 0 ? size : 0));
        const long read = size > 0 ? io.read(written.data(), size) : 0;
        io.close();
        // Exiv2 writes the header as it was and new resources, nothing after.
        if (read != size || size < 30 || resourcesEnd(written) != written.size())
            return;
        // Done before the check below, so that what is parsed there is what would be written.
        rewriteXmpNamespaces(written);
        // Only a head that still parses is kept, and only when what comes
        // before the resources is as it was (the rest of the document
        // follows from it). An empty layer section ends the check.
        const size_t resourcesAt = 30 + size_t(bigEndian32(head, 26));
        // The size is compared first because std::equal reads as many bytes from written as the
        // range in head has.
        if (resourcesAt > written.size() || !std::equal(head.begin(), head.begin() + long(resourcesAt), written.begin()))
            return;
        // The four zero bytes stand for a layer section of length zero and go into a copy, as the
        // real section follows from the other parts.
        std::vector<uint8_t> checked = written;
        checked.insert(checked.end(), 4, uint8_t(0));
        PsdDocument check;
        PsdReader::Options options;
        options.readComposite = false;
        if (PsdReader::readBytes(checked.data(), checked.size(), check, options) == PsdReader::Status::Ok &&
            check.hasRealMergedData)
            head.swap(written);
    } catch (...) {
    }
}
#pragma GCC diagnostic pop


bool aborted(const std::shared_ptr<ProgressAbortDelegate>& progress)
{
    return progress && progress->AbortRequested();
}
}  // namespace

// The launch mode is the application environment's, which the media items
// below this library read too.
bool QPSDImageIO::inHostLaunchMode()
{
    return AppEnvironment::instance().launchMode() == kHostLaunchMode;
}

void QPSDImageIO::setLaunchModeQuery(LaunchModeQuery query)
{
    AppEnvironment::instance().setLaunchModeQuery(std::move(query));
}

namespace {
// Guards s_thumbnailBox, which may be set while other threads read or save documents.
std::mutex s_thumbnailBoxMutex;
QPSDImageIO::ThumbnailBox s_thumbnailBox;
}  // namespace

void QPSDImageIO::setThumbnailBox(ThumbnailBox box)
{
    std::lock_guard<std::mutex> lock(s_thumbnailBoxMutex);
    s_thumbnailBox = std::move(box);
}

IntRect QPSDImageIO::thumbnailRectFor(const IntRect& image)
{
    // The function is copied under the lock and called after it is released, so a slow one holds
    // nobody up and one that calls setThumbnailBox does not deadlock.
    ThumbnailBox box;
    {
        std::lock_guard<std::mutex> lock(s_thumbnailBoxMutex);
        box = s_thumbnailBox;
    }
    if (box) {
        // An empty answer means the installed function has no box for this image, and the built-in
        // size is used.
        const IntRect fitted = box(image);
        if (!fitted.IsEmpty())
            return fitted;
    }
    // The image must not be empty, as its sides are divisors. The scale is at most 1, so small
    // images keep their size.
    const double scale = std::min({1.0, double(kThumbnailWidth) / image.Width(),
                                   double(kThumbnailHeight) / image.Height()});
    // Each side is rounded and kept at 1 or more: at a scale of 0.1, 5000 x 3 becomes 500 x 1,
    // where rounding alone would give a height of 0.
    return IntRect(0, 0, std::max(1, int(image.Width() * scale + 0.5)), std::max(1, int(image.Height() * scale + 0.5)));
}

QPSDImageIO::QPSDImageIO(const QString& p) : ImageIO2(p) {}

QPSDImageIO::~QPSDImageIO() = default;

ReadImageResult QPSDImageIO::readImage(BFImageBufferPtr& output, const ReadImageOptions& options)
{
    output.reset();
    // Refused before the file is looked at, so in this mode a missing file gives the same answer
    // as a present one. readImageSize has no such refusal.
    if (inHostLaunchMode())
        return readFailure(ReadImageFailReason::Unavailable, ReadImageFailInfo::RefusedInHostMode);
    if (!QFileInfo::exists(path))
        return readFailure(ReadImageFailReason::Unavailable, ReadImageFailInfo::FileNotFound);
    if (aborted(options.progress))
        return ReadImageResult(GenericResultCode::Aborted);

    PsdDocument document;
    // A small request is answered from the thumbnail, without the composite;
    // a layered document saved without one still has its thumbnail.
    if (options.allowThumbnail && options.hasRequestedSize()) {
        // The composite is checked but not kept, so a damaged document fails here even when its
        // thumbnail could be decoded.
        const PsdReader::Status status = readDocument(path, document, false);
        if (status != PsdReader::Status::Ok && status != PsdReader::Status::NoCompositeImage)
            return resultForStatus(status, document);
        if (!document.thumbnailJpeg.empty()) {
            const QByteArray jpeg(reinterpret_cast<const char*>(document.thumbnailJpeg.data()),
                                  int(document.thumbnailJpeg.size()));
            BFImageBufferPtr thumbnail;
            // A thumbnail that cannot be decoded is no failure of the read: control falls through
            // to the full read below.
            ReadImageResult decoded = JpegImageIO2::decodeJpegBytes(jpeg, thumbnail, options, false);
            if (decoded.Succeeded() && thumbnail) {
                thumbnail->userFlag = true;
                output = thumbnail;
                ReadImageResult result(decoded.code, ReadImageSuccessInfo::FromThumbnail);
                finishRead(result, output, options);
                // The flag is set again because finishRead works on output, which may hold a
                // different buffer afterwards.
                if (output)
                    output->userFlag = true;
                return result;
            }
        }
    }

    // After a small request that found no usable thumbnail this parses the file a second time, now
    // keeping the composite. A document without a composite fails here, though the thumbnail read
    // would have taken it.
    const PsdReader::Status status = readDocument(path, document, true);
    ReadImageResult result = resultForStatus(status, document);
    if (!result.Succeeded())
        return result;
    try {
        output = compositeBuffer(document, options.orientation);
    } catch (const std::bad_alloc&) {
        output.reset();
        // Running out of memory is told apart from any other exception while the buffer is made,
        // which is reported as a size limit.
        return readFailure(ReadImageFailReason::Unavailable, ReadImageFailInfo::OutOfMemory);
    } catch (...) {
        output.reset();
        return readFailure(ReadImageFailReason::SizeLimit, ReadImageFailInfo::OutOfMemory);
    }
    // The planes are as large as the buffer just made from them, so they are freed before
    // finishRead, which may need memory of its own.
    document.channels.clear();
    finishRead(result, output, options);
    return result;
}

// The orientation argument is not used: the size is the header's width and height as stored.
ReadImageResult QPSDImageIO::readImageSize(QSize& size, bool)
{
    if (!QFileInfo::exists(path))
        return readFailure(ReadImageFailReason::Unavailable, ReadImageFailInfo::FileNotFound);
    PsdDocument document;
    // sizeReadChecksData decides whether the composite is checked too. Without the check a size
    // can be given for a document whose pixels a full read refuses.
    const PsdReader::Status status = readDocument(path, document, false, sizeReadChecksData);
    if (status != PsdReader::Status::Ok && status != PsdReader::Status::NoCompositeImage)
        return resultForStatus(status, document);
    size = QSize(int(document.width), int(document.height));
    return ReadImageResult(GenericResultCode::Succeeded);
}

// The metadata is opened through a function so that this happens only after the pixels are
// encoded. The references it captures stay valid because writeDocument calls it before returning.
// The given thumbnails are not used, as writeDocument makes its own from the image.
WriteImageResult QPSDImageIO::writeImageWithItemMetadata(BFImageBufferPtr image, const MediaItem& source,
                                                         const ThumbnailDataList&, const QString& destination,
                                                         std::shared_ptr<ProgressAbortDelegate> progress)
{
    const ImageSaveOptions& options = saveOptions_;
    return writeDocument(
        std::move(image), [&source, &options] { return TiffMetadataCarrier::openForExport(source, options, ThumbnailDataList()); },
        destination, progress);
}

WriteImageResult QPSDImageIO::writeImage(BFImageBufferPtr image, const QString& destination,
                                         std::shared_ptr<ProgressAbortDelegate> progress)
{
    return writeDocument(std::move(image), nullptr, destination, progress);
}

WriteImageResult QPSDImageIO::writeImageWithFileMetadata(BFImageBufferPtr image, const FilePathString& source,
                                                         const ThumbnailDataList&, const QString& destination,
                                                         std::shared_ptr<ProgressAbortDelegate> progress)
{
    // No source means a plain save, the same as writeImage.
    if (source.isEmpty())
        return writeDocument(std::move(image), nullptr, destination, progress);
    const QString path = source.toString();
    const ImageSaveOptions& options = saveOptions_;
    return writeDocument(
        std::move(image), [&path, &options] { return TiffMetadataCarrier::openForExport(path, options, ThumbnailDataList()); },
        destination, progress);
}

// Works in a fixed order: check the layout, encode planes and thumbnail, merge the metadata into
// the head, then claim the file, write and commit. An abort is looked for before the encoding and
// before the claim, so an aborted save never touches the destination. A null metadataOf saves
// without metadata.
WriteImageResult QPSDImageIO::writeDocument(BFImageBufferPtr image,
                                            const std::function<std::shared_ptr<Exiv2::Image>()>& metadataOf,
                                            const QString& destination,
                                            const std::shared_ptr<ProgressAbortDelegate>& progress)
{
    WriteImageResult result;
    if (!image || !isWritableLayout(*image)) {
        result.fail(WriteImageFailReason::Encoder);
        return result;
    }
    if (aborted(progress)) {
        result.set(GenericResultCode::Aborted);
        return result;
    }

    // The document in parts: its head, which the metadata goes into, and
    // the coded rest, written behind it as it is.
    std::vector<uint8_t> head;
    std::vector<std::vector<uint8_t>> rest;
    try {
        const PixelOrganization& org = image->organization;
        PsdDocument document;
        document.width = uint32_t(image->Width());
        document.height = uint32_t(image->Height());
        // isWritableLayout let through only one or two bytes per sample, so this is 8 or 16.
        document.depth = uint16_t(8 * image->bytesPerSample);
        document.colorMode = org.colorChannels == 1 ? PsdDocument::Grayscale : PsdDocument::RGB;
        document.channelCount = uint16_t(org.totalChannels);
        document.transparency = org.hasAlpha;
        document.layerName = "Base Layer";

        // Kept beyond the document because addMetadata needs the same profile again after taking
        // over the source's metadata.
        const QByteArray icc = EmbeddedProfile::forWriting(org);
        document.iccProfile.assign(icc.constData(), icc.constData() + icc.size());

        document.channels = planesOf(*image, sampleMaximum(*image));
        // The layer's colour planes, then the composite.
        for (const double fraction : {0.15, 0.3, 0.45, 0.5})
            report(progress, fraction);

        BFImageBufferPtr thumbnail = thumbnailFor(image, progress);
        QByteArray jpeg;
        // The thumbnail is optional: if making or encoding it fails, the three fields stay unset
        // and the save goes on.
        if (thumbnail && JpegImageIO2::encodeJpegToMemory(jpeg, thumbnail, 90).Succeeded()) {
            document.thumbnailJpeg.assign(jpeg.constData(), jpeg.constData() + jpeg.size());
            document.thumbnailWidth = uint32_t(thumbnail->Width());
            document.thumbnailHeight = uint32_t(thumbnail->Height());
        }
        if (!PsdWriter::encodeParts(document, head, rest)) {
            result.fail(WriteImageFailReason::Encoder, WriteImageFailInfo::EncoderError);
            return result;
        }
        report(progress, 0.7);
        if (metadataOf) {
            std::shared_ptr<Exiv2::Image> metadata = metadataOf();
            // A source whose metadata cannot be opened does not fail the save either; the head
            // then stays as encoded.
            if (TiffMetadataCarrier::isGood(metadata.get())) {
                const bool stamping = saveOptions_.metadataStripping == 0;
                TiffMetadataCarrier::stamp(metadata.get(), image->Width(), image->Height(), saveOptions_.resolution,
                                           saveOptions_.resolutionUnit == 0 ? 2 : 3,
                                           stamping ? TiffImageIO2::softwareText() : QString());
                try {
                    // An exception here is logged and the tags are used as far as they were
                    // fitted.
                    ExifTagsForFormat::fitForPsd(metadata->exifData(), image->Width(), image->Height());
                } catch (const std::exception& e) {
                    LogToConsole(QStringLiteral("the PSD writer: %1").arg(QString::fromUtf8(e.what())));
                }
                if (stamping) {
                    // Set after fitForPsd, so both tags hold this text whatever the fitting did to
                    // them. A failure leaves the metadata without the full stamp but does not stop
                    // the save.
                    try {
                        const std::string software = TiffImageIO2::softwareText().toStdString();
                        metadata->exifData()["Exif.Image.ProcessingSoftware"] = software;
                        metadata->exifData()["Exif.Image.Software"] = software;
                    } catch (...) {
                    }
                }
                report(progress, 0.8);
                // The head may change its length here. That does not disturb the rest, which is
                // written behind it whatever its size.
                addMetadata(head, *metadata, icc);
                report(progress, 0.9);
            }
        }
    } catch (const std::bad_alloc&) {
        // Nothing has been opened for writing yet, so running out of memory leaves an existing
        // destination as it was.
        result.fail(WriteImageFailReason::Encoder, WriteImageFailInfo::EncoderError);
        return result;
    }
    if (aborted(progress)) {
        result.set(GenericResultCode::Aborted);
        return result;
    }

    // Claimed only now that every part is encoded, so no failure above can leave an output file
    // behind.
    OutputFileClaim file(destination, saveOptions_.replaceExisting ? OutputFileClaim::Existing::Replace
                                                                    : OutputFileClaim::Existing::Keep);
    if (!file.isOpen()) {
        result.failForOutputFile(file.wasRefused() ? WriteImageFailInfo::NotWritable : WriteImageFailInfo::NoInfo,
                                 file.error(), destination);
        return result;
    }
    // One flag carries the outcome through all the writes: after the first failure the remaining
    // pieces are skipped but still freed.
    bool written = file.write(reinterpret_cast<const char*>(head.data()), qint64(head.size()));
    for (std::vector<uint8_t>& piece : rest) {
        written = written && file.write(reinterpret_cast<const char*>(piece.data()), qint64(piece.size()));
        // Swapping with an empty vector gives the memory back at once, where clear() would keep
        // it, so memory use falls as the file grows.
        std::vector<uint8_t>().swap(piece);
    }
    if (!written) {
        result.failForOutputFile(WriteImageFailInfo::NotWritable, file.error(), destination);
        return result;
    }
    // The written path is what commit returns, and an empty one means the commit failed. Returns
    // before this point leave the claim uncommitted.
    result.writtenPath = file.commit();
    if (result.writtenPath.isEmpty()) {
        result.failForOutputFile(WriteImageFailInfo::NotWritable, file.error(), destination);
        return result;
    }
    result.set(GenericResultCode::Succeeded);
    // Reported after the commit, so full progress means the file is in place.
    report(progress, 1.0);
    return result;
}

void QPSDImageIO::setSaveOptions(const ImageSaveOptions& options)
{
    // Applies to later saves. writeDocument reads these options at several steps and the metadata
    // functions refer to them without a lock, so they must not be changed while a save on this
    // object is running.
    saveOptions_ = options;
}
