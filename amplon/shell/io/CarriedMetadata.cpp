#include "CarriedMetadata.h"
#include "ImageIOException.h"
#include "ScopedSignalHandler.h"
#include "XmpDecodeLock.h"
#include "XmpEncodeLock.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>

#include <cmath>
#include <functional>
#include <mutex>
#include <new>

#include <signal.h>

// Exiv2 0.27 hands images out as std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

namespace amplon {

namespace {

std::mutex xmpLock;

void LockXmp(void* mutex, bool lock)
{
    if (lock)
        static_cast<std::mutex*>(mutex)->lock();
    else
        static_cast<std::mutex*>(mutex)->unlock();
}

void InitialiseOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize(LockXmp, &xmpLock);
    });
}

// An image opened and its metadata read, under a fault guard: a memory fault
// inside Exiv2 on a damaged file ends that read (null, with a warning) and the
// program goes on. The jump out of the fault skips Exiv2's frames, so the
// image being read is let go of unfreed: freeing it could fault again.
std::unique_ptr<Exiv2::Image> OpenAndRead(std::function<Exiv2::Image::AutoPtr()> const& open, QString const& name)
{
    std::unique_ptr<Exiv2::Image> image;
    const XmpDecodeLock decoding;
    ScopedSignalHandler guard(SIGSEGV);
    bool const finished = guard.run([&] {
        image.reset(open().release());
        if (image)
            image->readMetadata();
    });
    if (finished)
        return image;
    (void)image.release();
    qWarning().noquote() << "CarriedMetadata: reading the metadata of" << name
                         << "ended by a memory fault inside Exiv2; the file is read without it";
    return nullptr;
}

std::unique_ptr<Exiv2::Image> OpenAndRead(QString const& path)
{
    std::string const name = QFile::encodeName(path).toStdString();
    return OpenAndRead([&name] { return Exiv2::ImageFactory::open(name); }, path);
}

// EXIF that describes the capture, not the source file's layout.
bool IsCarried(Exiv2::Exifdatum const& datum)
{
    std::string const group = datum.groupName();
    if (group == "Photo")
        return datum.tagName() != "PixelXDimension" && datum.tagName() != "PixelYDimension";
    if (group == "GPSInfo")
        return true;
    if (group == "Image")
    {
        static char const* const kept[] = {"Make", "Model", "DateTime", "Artist", "Copyright", "ImageDescription"};
        for (char const* name : kept)
            if (datum.tagName() == name)
                return true;
    }
    return false;
}

int PositiveOrientation(long value)
{
    return value >= 1 && value <= 8 ? int(value) : 1;
}

// The carried metadata and the writer's own fields written into the image
// open gives; written then sees it. False when it cannot be opened or Exiv2
// refuses the write; a memory fault inside Exiv2 throws ImageIOException.
bool WriteCarried(std::function<Exiv2::Image::AutoPtr()> const& open, QString const& name,
                  Exiv2::ExifData const& carriedExif, Exiv2::IptcData const& iptc, Exiv2::XmpData const& carriedXmp,
                  int writtenOrientation, Vector2<int> size, double pixelsPerInch, QString const& creatorTool,
                  std::function<void(Exiv2::Image&)> const& written)
{
    try
    {
        std::unique_ptr<Exiv2::Image> image = OpenAndRead(open, name);
        if (!image)
            return false;
        Exiv2::ExifData& exif = image->exifData();
        for (Exiv2::Exifdatum const& datum : carriedExif)
            if (IsCarried(datum))
                exif[datum.key()].setValue(&datum.value());
        exif["Exif.Image.Orientation"] = uint16_t(writtenOrientation);
        if (carriedExif.findKey(Exiv2::ExifKey("Exif.Photo.PixelXDimension")) != carriedExif.end())
        {
            exif["Exif.Photo.PixelXDimension"] = uint32_t(size.x);
            exif["Exif.Photo.PixelYDimension"] = uint32_t(size.y);
        }
        image->setIptcData(iptc);
        Exiv2::XmpData xmp = carriedXmp;
        xmp["Xmp.xmp.CreatorTool"] = creatorTool.toStdString();
        xmp["Xmp.tiff.Orientation"] = std::to_string(writtenOrientation);
        if (pixelsPerInch > 0.0)
        {
            std::string const text = std::to_string(std::llround(pixelsPerInch * 10000.0)) + "/10000";
            xmp["Xmp.tiff.XResolution"] = text;
            xmp["Xmp.tiff.YResolution"] = text;
            xmp["Xmp.tiff.ResolutionUnit"] = "2";
        }
        image->setXmpData(xmp);
        const XmpEncodeLock encoding;
        ScopedSignalHandler guard(SIGSEGV);
        if (guard.run([&] { image->writeMetadata(); }))
        {
            written(*image);
            return true;
        }
        // Left unfreed, as freeing it could fault again. The file is in
        // whatever state the fault left: the write fails as a whole.
        (void)image.release();
        qWarning().noquote() << "CarriedMetadata: writing the metadata of" << name
                             << "ended by a memory fault inside Exiv2";
        throw ImageIOException(QCoreApplication::translate(
            "QObject", "Unable to write image: writing its metadata failed inside the metadata library."));
    }
    catch (ImageIOException const&)
    {
        throw;
    }
    catch (std::bad_alloc const&)
    {
        throw;
    }
    catch (std::exception const&)
    {
        return false;
    }
}

} // namespace

struct CarriedMetadata::Data
{
    Exiv2::ExifData exif;
    Exiv2::IptcData iptc;
    Exiv2::XmpData xmp;
};

namespace {

// What the three take encoded as Exiv2 writes them.
qint64 EncodedBytes(CarriedMetadata::Data const& data)
{
    // The XMP toolkit's encoder is shared by every thread.
    const XmpEncodeLock encoding;
    Exiv2::Blob exif;
    Exiv2::ExifParser::encode(exif, Exiv2::littleEndian, data.exif);
    std::string xmp;
    Exiv2::XmpParser::encode(xmp, data.xmp);
    return qint64(exif.size()) + qint64(Exiv2::IptcParser::encode(data.iptc).size_) + qint64(xmp.size());
}

} // namespace

CarriedMetadata::CarriedMetadata() : data(std::make_unique<Data>()) {}

CarriedMetadata::~CarriedMetadata() = default;

bool CarriedMetadata::Read(QString const& path)
{
    InitialiseOnce();
    data = std::make_unique<Data>();
    orientation = 1;
    heldBytes = 0;
    try
    {
        std::unique_ptr<Exiv2::Image> image = OpenAndRead(path);
        if (!image)
            return false;
        data->exif = image->exifData();
        data->iptc = image->iptcData();
        data->xmp = image->xmpData();
        heldBytes = EncodedBytes(*data);
        auto const xmp = data->xmp.findKey(Exiv2::XmpKey("Xmp.tiff.Orientation"));
        auto const exif = data->exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
        if (xmp != data->xmp.end())
            orientation = PositiveOrientation(xmp->toLong());
        else if (exif != data->exif.end())
            orientation = PositiveOrientation(exif->toLong());
        return true;
    }
    catch (std::bad_alloc const&)
    {
        throw;
    }
    catch (std::exception const&)
    {
        // Exiv2 raises more than its own errors on damaged metadata (a
        // vector's range check): the pixels still load, without it.
        data = std::make_unique<Data>();
        heldBytes = 0;
        return false;
    }
}

bool CarriedMetadata::Write(QString const& path, int writtenOrientation, Vector2<int> size, double pixelsPerInch,
                            QString const& creatorTool) const
{
    InitialiseOnce();
    std::string const name = QFile::encodeName(path).toStdString();
    return WriteCarried([&name] { return Exiv2::ImageFactory::open(name); }, path, data->exif, data->iptc, data->xmp,
                        writtenOrientation, size, pixelsPerInch, creatorTool, [](Exiv2::Image&) {});
}

QByteArray CarriedMetadata::WrittenIntoHead(QByteArray const& head, int writtenOrientation, Vector2<int> size,
                                            double pixelsPerInch, QString const& creatorTool) const
{
    InitialiseOnce();
    QByteArray written;
    auto open = [&head] {
        return Exiv2::ImageFactory::open(reinterpret_cast<Exiv2::byte const*>(head.constData()), long(head.size()));
    };
    // Exiv2 writes a JPEG in memory: the head with its metadata is read back.
    auto readBack = [&written](Exiv2::Image& image) {
        Exiv2::BasicIo& io = image.io();
        if (io.open() != 0)
            return;
        written.resize(int(io.size()));
        if (io.read(reinterpret_cast<Exiv2::byte*>(written.data()), long(written.size())) != long(written.size()))
            written.clear();
        io.close();
    };
    if (!WriteCarried(open, QStringLiteral("a JPEG's head"), data->exif, data->iptc, data->xmp, writtenOrientation,
                      size, pixelsPerInch, creatorTool, readBack))
        return QByteArray();
    return written;
}

} // namespace amplon

#pragma GCC diagnostic pop
