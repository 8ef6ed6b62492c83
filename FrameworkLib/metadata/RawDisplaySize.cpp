/*
 * Refines a raw file's size in stages, each starting from the result of the one before: the RAF
 * header, larger Exif tags, LibRaw's size for CR3 files, and last the default crop from the camera
 * profile. Constant camera tables decide which maker and model takes the tag, profile-size and
 * exchange steps. When no usable crop comes out, the size reached before the profile stage is the
 * answer. The RAF parser works on any QIODevice and reports failure through non-positive sides
 * rather than errors.
 */
#include "RawDisplaySize.h"

#include "CreateLibRawProcessor.h"
#include "FileTypes.h"
#include "RawImageIO.h"

#include <QFile>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <libraw/libraw.h>

#include <algorithm>
#include <cstdint>

namespace {

// Shared by the rotated-sensor and profile-crop tables. Entries match as part of the model text,
// so "Aptus 75" also covers "Aptus 75S".
const QStringList kLeafBacks = {"Aptus 22", "Aptus 54S", "Aptus 65", "Aptus 75S", "Aptus 75",
                                "CMost",    "Valeo 6",   "Valeo 11", "Valeo 17",  "Valeo 22"};

const QStringList kHalfWidthFujiModels = {"FinePix S200EXR", "FinePix E550",    "FinePix E900",
                                          "FinePix F710",    "FinePix S3Pro",   "FinePix S5Pro",
                                          "FinePix S5200",   "FinePix S6000fd", "FinePix S6500fd"};
// Unlike the list above, these are compared with the whole model name, case included.
const QStringList kRawSizeFujiModels = {"FinePixS2Pro", "FinePix S200EXR", "FinePix S5600", "FinePix S9600"};

// The header fields of a RAF file: its magic text, then the place of the
// directory at bytes 92 and 96.
constexpr int kMagicBytes = 16;
constexpr int kDirectoryPlaceAt = 92;
constexpr qint64 kMaxDirectoryBytes = 64 * 1024;
// RAF files write this width for a sensor that is 4287 pixels wide.
constexpr int kShortFujiWidth = 4284;
// In the 0xC000 entry a first value above this is not taken as the width; the width then follows
// it.
constexpr uint32_t kLongWidthMarker = 10000;

// Takes at most four bytes; more would shift the first ones out of the value.
uint32_t bigEndian(const uchar* bytes, int count)
{
    uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

uint32_t littleEndian32(const uchar* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

bool bothPositive(const QSize& size)
{
    return size.width() >= 1 && size.height() >= 1;
}

// The first datum of the key when it has a component; null otherwise.
const Exiv2::Exifdatum* findTag(const Exiv2::ExifData& exif, const char* key)
{
    const auto it = exif.findKey(Exiv2::ExifKey(key));
    // The count test guarantees that callers can read component 0.
    return it != exif.end() && it->count() > 0 ? &*it : nullptr;
}

// Each side grows on its own and never shrinks: 8000 x 6000 with tags of 8280 and 5900 becomes
// 8280 x 6000. A missing tag leaves its side alone.
void growTo(const Exiv2::ExifData& exif, const char* widthKey, const char* heightKey, QSize& size)
{
    if (const Exiv2::Exifdatum* width = findTag(exif, widthKey)) {
        // The value is capped before the cast, as a long can hold more than an int.
        if (width->toLong(0) > size.width())
            size.setWidth(int(std::min<long>(width->toLong(0), INT32_MAX)));
    }
    if (const Exiv2::Exifdatum* height = findTag(exif, heightKey)) {
        if (height->toLong(0) > size.height())
            size.setHeight(int(std::min<long>(height->toLong(0), INT32_MAX)));
    }
}

// The maker's own spelling is compared exactly.
bool exactMakerMatch(const RawDisplaySize::CameraTable& table, const QString& make, const QString& model)
{
    // The map lookup is case-sensitive for the maker, while the model is still matched loosely.
    // matchesCamera is the variant that ignores case for both.
    const auto it = table.constFind(make);
    return it != table.constEnd() && RawDisplaySize::modelContainsAny(it.value(), model);
}

} // namespace

QSize RawDisplaySize::compute(const QString& path, const QSize& size, const Exiv2::ExifData& exif, const QString& make,
                              const QString& model, int orientation, const CameraProfile* profile) const
{
    QSize current = size;
    if (make.compare(QLatin1String("FUJIFILM"), Qt::CaseInsensitive) == 0) {
        const QSize header = rafHeaderSize(path, model);
        // A usable header size replaces Exiv2's size even when it is smaller, unlike the tag steps
        // below.
        if (header.width() > 0 && header.height() > 0)
            current = header;
    }
    if (usesPixelDimensionTags(make, model))
        growTo(exif, "Exif.Photo.PixelXDimension", "Exif.Photo.PixelYDimension", current);
    if (usesSubImageSizeTags(make, model))
        growTo(exif, "Exif.SubImage1.ImageWidth", "Exif.SubImage1.ImageLength", current);
    if (isCr3Path(path)) {
        try {
            std::shared_ptr<LibRaw> processor = createLibRawProcessor();
            // When the file does not open, the size found so far stays.
            if (RawImageIO::OpenRawFile(path, *processor, nullptr) == 0)
                current = QSize(processor->imgdata.sizes.raw_width, processor->imgdata.sizes.raw_height);
        } catch (const std::bad_alloc&) {
            // The size stays as Exiv2 reported it.
        }
    }
    // Kept before the profile steps can change the size. The exchange is decided on this size too,
    // because for some cameras it depends on which side is longer.
    const QSize fallback = current;
    const bool swap = needsSwap(make, model, fallback, orientation);
    if (usesProfileCropSizes(make, model))
        current = profile ? RawImageIO::NearestProfileSize(current, profile)
                          : RawImageIO::NearestProfileSizeForCamera(current, make, model);
    QSize crop = profile ? RawImageIO::DefaultCropSize(profile, current)
                         : RawImageIO::DefaultCropSizeForCamera(make, model, current);
    // Only the crop is exchanged; a fallback is returned with its sides as they are.
    if (swap)
        crop.transpose();
    return crop.width() > 0 && crop.height() > 0 ? crop : fallback;
}

QSize RawDisplaySize::rafHeaderSize(const QString& path, const QString& model)
{
    QFile file(path);
    // The negative sides make compute keep the size it already has.
    if (!file.open(QIODevice::ReadOnly))
        return QSize(-1, -1);
    return rafHeaderSize(file, model);
}

QSize RawDisplaySize::rafHeaderSize(QIODevice& file, const QString& model)
{
    const QSize unknown(-1, -1);
    // Read from the device's current position, so the caller must hand it over at its start.
    const QByteArray magic = file.read(kMagicBytes);
    if (magic.size() != kMagicBytes)
        return unknown;
    // The text ends at the first null byte or after all 16 bytes. The expected text has 15
    // characters, so one padding character may follow, and trimming removes a space there.
    const QString text = QString::fromLatin1(magic.left(magic.indexOf('\0') < 0 ? kMagicBytes : magic.indexOf('\0')));
    if (text.trimmed().compare(QLatin1String("FUJIFILMCCD-RAW"), Qt::CaseInsensitive) != 0)
        return unknown;
    if (!file.seek(kDirectoryPlaceAt))
        return unknown;
    const QByteArray place = file.read(8);
    if (place.size() != 8)
        return unknown;
    // Both fields are unsigned 32-bit numbers. Held in 64 bits they stay non-negative, and the
    // subtraction below cannot wrap.
    const qint64 offset = bigEndian(reinterpret_cast<const uchar*>(place.constData()), 4);
    const qint64 length = bigEndian(reinterpret_cast<const uchar*>(place.constData()) + 4, 4);
    // A directory is small: never read more than the file holds or 64 KiB.
    const qint64 available = file.size() - offset;
    // The directory must begin after the two fields just read, which end at byte 100.
    if (offset < kDirectoryPlaceAt + 8 || available <= 0 || !file.seek(offset))
        return unknown;
    const QByteArray directory = file.read(std::min({length, available, kMaxDirectoryBytes}));

    QSize rawSize(-1, -1);
    QSize cropSize(-1, -1);
    QSize fallback(0, 0);
    double scale = 1.0;
    const auto* bytes = reinterpret_cast<const uchar*>(directory.constData());
    // Entries start after four leading bytes. Each has a two-byte tag, a two-byte size and then
    // its data, so one with 4 data bytes takes 8 in all.
    int at = 4;
    const int end = directory.size();
    while (at + 4 <= end) {
        const uint32_t tag = bigEndian(bytes + at, 2);
        const int size = int(bigEndian(bytes + at + 2, 2));
        at += 4;
        // An entry claiming more bytes than are left ends the walk; sizes found earlier still
        // count.
        if (size > end - at)
            break;
        const uchar* data = bytes + at;
        // Moving on before the tag is looked at lets unknown tags and entries that are too short
        // be skipped.
        at += size;
        if (tag == 0x100 && size >= 4) {
            // Height comes first here: the bytes 0F A0 17 70 give 6000 x 4000.
            rawSize = QSize(int(bigEndian(data + 2, 2)), int(bigEndian(data, 2)));
            fallback = rawSize;
        } else if (tag == 0x112 && size >= 4) {
            cropSize = QSize(int(bigEndian(data, 2)), int(bigEndian(data + 2, 2)));
        } else if (tag == 0x121 && size >= 4) {
            const int width = int(bigEndian(data + 2, 2));
            // Replaces the fallback an earlier entry set; among the tags that set it, the last one
            // read wins.
            fallback = QSize(width == kShortFujiWidth ? kShortFujiWidth + 3 : width, int(bigEndian(data, 2)));
        } else if (tag == 0x130) {
            // Only remembered here and applied after the loop, so the order of the entries does
            // not matter.
            scale = 0.5;
        } else if (tag == 0xC000) {
            // These values are little-endian, unlike the rest of the directory. The values 12000,
            // 4936, 3296 give 4936 x 3296, and so do 4936, 3296 alone.
            const int values = size / 4;
            if (values >= 2) {
                const uint32_t first = littleEndian32(data);
                const int widthAt = first > kLongWidthMarker ? 1 : 0;
                // With a leading marker value three values are needed, otherwise two.
                if (widthAt + 1 < values) {
                    const uint32_t width = littleEndian32(data + 4 * widthAt);
                    const uint32_t height = littleEndian32(data + 4 * (widthAt + 1));
                    fallback = QSize(int(std::min<uint32_t>(width, INT32_MAX)), int(std::min<uint32_t>(height, INT32_MAX)));
                }
            }
            // Leaves the loop: entries after this one are not read, even when it held no usable
            // size.
            break;
        }
    }
    // The raw size is not halved. A missing crop width of -1 becomes 0 and so still counts as
    // missing.
    if (isHalfWidthFujiModel(model)) {
        fallback.setWidth(int(fallback.width() * scale));
        cropSize.setWidth(int(cropSize.width() * scale));
    }
    QSize candidate = unknown;
    // For these models the crop is not tried: without a raw size the answer is the fallback.
    if (kRawSizeFujiModels.contains(model))
        candidate = rawSize;
    else if (bothPositive(cropSize))
        candidate = cropSize;
    // The fallback may still be 0 x 0, which tells the caller that no size was found.
    return bothPositive(candidate) ? candidate : fallback;
}

bool RawDisplaySize::usesPixelDimensionTags(const QString& make, const QString& model)
{
    return exactMakerMatch(pixelDimensionCameras(), make, model);
}

bool RawDisplaySize::usesSubImageSizeTags(const QString& make, const QString& model)
{
    return exactMakerMatch(subImageCameras(), make, model);
}

bool RawDisplaySize::usesProfileCropSizes(const QString& make, const QString& model)
{
    return matchesCamera(profileCropSizeCameras(), make, model);
}

bool RawDisplaySize::needsSwap(const QString& make, const QString& model, const QSize& size, int orientation)
{
    const bool rotated = matchesCamera(rotatedSensorCameras(), make, model);
    // These backs ignore the orientation: 4000 x 5000 is exchanged and 5000 x 4000 is not. For
    // other rotated sensors the orientation decides, codes 5 to 8 being the quarter turns.
    if (matchesCamera(portraitSizeCameras(), make, model))
        return rotated && size.width() < size.height();
    return rotated && orientation >= 5 && orientation <= 8;
}

bool RawDisplaySize::matchesCamera(const CameraTable& table, const QString& make, const QString& model)
{
    // Walks the table because a key lookup would heed case; "FUJIFILM" has to find "FujiFilm".
    for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
        if (it.key().compare(make, Qt::CaseInsensitive) == 0 && modelContainsAny(it.value(), model))
            return true;
    }
    return false;
}

bool RawDisplaySize::modelContainsAny(const QStringList& models, const QString& model)
{
    return std::any_of(models.begin(), models.end(),
                       [&model](const QString& entry) { return model.contains(entry, Qt::CaseInsensitive); });
}

bool RawDisplaySize::isHalfWidthFujiModel(const QString& model)
{
    return modelContainsAny(kHalfWidthFujiModels, model);
}

const RawDisplaySize::CameraTable& RawDisplaySize::pixelDimensionCameras()
{
    // Looked up with the exact maker, so the key must keep the spelling that callers pass. The
    // same holds for the sub-image table.
    static const CameraTable table = {{"Phase One", {"IQ250"}}};
    return table;
}

const RawDisplaySize::CameraTable& RawDisplaySize::subImageCameras()
{
    static const CameraTable table = {{"Mamiya", {"ZD"}}};
    return table;
}

const RawDisplaySize::CameraTable& RawDisplaySize::rotatedSensorCameras()
{
    static const CameraTable table = {{"Leaf", kLeafBacks}, {"Mamiya", {"ZD"}}, {"FujiFilm", {"FinePixS2Pro"}}};
    return table;
}

const RawDisplaySize::CameraTable& RawDisplaySize::portraitSizeCameras()
{
    static const CameraTable table = {{"Leaf", {"Valeo 11", "Valeo 17", "Valeo 22", "Aptus 75"}}};
    return table;
}

const RawDisplaySize::CameraTable& RawDisplaySize::profileCropSizeCameras()
{
    // Short texts match inside longer names: "S520" also covers "FinePix S5200". A new entry
    // should be checked for models it would catch by accident.
    static const CameraTable table = {
        {"Mamiya", {"ZD"}},
        {"Canon", {"EOS K215"}},
        {"Leaf", kLeafBacks},
        {"FujiFilm",
         {"E550", "E900", "E710", "S100fs", "S2Pro", "S20Pro", "S3Pro", "S5Pro", "S5000", "S520", "S5600", "S6000fd",
          "S6500FD", "S7000", "S9500", "s9600", "IS-Pro", "IS-1", "FinePix X100", "FinePix F710", "FinePix S200EXR"}},
    };
    return table;
}
