// The full raw read of RawImageIO: in-memory open, profile gate, unpack and
// develop permits, the full-colour conversion or the mosaic description, the
// develop step and the colour-render state.
#include "RawImageIO.h"
#include "ColorManager.h"

#include "AbortTester.h"
#include "BuiltInDistortion.h"
#include "CameraProfileManager.h"
#include "CreateLibRawProcessor.h"
#include "DngColorRender.h"
#include "DngLinearizationInfo.h"
#include "ImageOrientation.h"
#include "LensCorrection.h"
#include "ProgressAbortDelegate.h"
#include "RawDevelopProfile.h"
#include "IRawDevelopment.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QSemaphore>

#include <libraw/libraw.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

// Counts the bytes of in-memory copies that are alive. OpenRawFile adds to it under openMutex, but
// a copy's deleter subtracts on whichever thread drops the last holder, without the mutex, so the
// counter has to be atomic.
std::atomic<qint64> RawImageIO::s_bytesInMemory{0};

namespace {

namespace Reason = ReadImageFailReason;
namespace Info = ReadImageFailInfo;

// How long a permit wait sleeps between abort checks.
constexpr int kPermitWaitStepMs = 20;

// Serialises the budget check in OpenRawFile with the addition that follows it. Without it two
// reads could both pass the check against the same free bytes and together exceed the limit.
QMutex& openMutex()
{
    static QMutex mutex;
    return mutex;
}

// A null tester means the caller gave no way to abort, and the check then does nothing. An abort
// leaves by exception, so callers must hold their resources in guards.
void checkAbort(const std::shared_ptr<AbortTester>& abort)
{
    if (abort)
        abort->ThrowIfAbortRequested();
}

// Only text is lowered, so prefix has to be passed in lower case; a capital letter in it would
// never match.
bool startsWithIgnoringCase(const QString& text, const char* prefix)
{
    return text.toLower().startsWith(QLatin1String(prefix));
}

// Cameras whose whole raw image is picture.
bool usesWholeSensor(const QString& uniqueCameraModel)
{
    // The whole unique model name has to match, apart from case; a longer name that merely starts
    // with one of these does not count.
    for (const char* model : {"Sony DSLR-A700", "Sony DSLR-A500", "Fujifilm FinePix F550EXR",
                              "Fujifilm FinePix F600EXR", "Fujifilm FinePix F770EXR", "Fujifilm FinePix F800EXR"})
        if (uniqueCameraModel.compare(QLatin1String(model), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A 2 x 2 pattern read from another corner: LibRaw phases its filter word to
// the visible area, the pattern is read from the active area's corner.
void shiftPattern(RawImageIO::CfaPattern& pattern, int dx, int dy)
{
    const int size = int(pattern.size());
    if (size == 0)
        return;
    // The loop overwrites pattern while it still needs the old entries, so it reads from a copy.
    const RawImageIO::CfaPattern original = pattern;
    // The offsets may be negative, and % keeps the sign of its left side in C++, hence the second
    // addition and modulo: with size 2 and dx = -1, column 0 gives -1 % 2 = -1, then (-1 + 2) % 2
    // = 1.
    for (int r = 0; r < size; ++r)
        for (int c = 0; c < size; ++c)
            pattern[size_t(r)][size_t(c)] =
                original[size_t(((r + dy) % size + size) % size)][size_t(((c + dx) % size + size) % size)];
}

// Four-sample full-colour pixels scaled from LibRaw's black..maximum to
// 0..65535; the fourth sample is dropped. Null when the levels leave no
// range (the scale would be infinite or negative).
BFImageBufferPtr convertFullColor(const LibRaw& processor, int orientation)
{
    const libraw_data_t& data = processor.imgdata;
    const float black = float(data.color.black);
    const float maximum = float(data.color.maximum);
    // Written as a negated comparison so that equal levels are refused along with reversed ones,
    // before the division below.
    if (!(maximum > black))
        return nullptr;
    // With black 1000 and maximum 14107 the range is 13107 and the scale 5: a sample of 3000
    // becomes 10000, one of 500 gives -2500 and ends as 0, and one of 14200 gives 66000 and ends
    // as 65535.
    const float scale = 65535.0f / (maximum - black);
    const int width = data.sizes.raw_width;
    const int height = data.sizes.raw_height;
    PixelOrganization organization(ColorModelRGB, 3, false);
    organization.SetColorSpace(ColorManager::kCameraNative);
    setImageOrientationCode(organization, orientation);
    auto output = std::make_shared<BFImageBuffer>(organization, IntRect(0, 0, width, height), 2);
    output->maxValue = 65535;
    const size_t pitch = data.sizes.raw_pitch;
    for (int y = 0; y < height; ++y) {
        // raw_pitch counts bytes, not samples, so the row offset is added to a char pointer before
        // the cast back to 16-bit samples.
        const auto* in = reinterpret_cast<const ushort*>(
            reinterpret_cast<const char*>(data.rawdata.color4_image) + pitch * size_t(y));
        auto* out = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(output->data) + y * output->rowStride);
        for (int x = 0; x < width; ++x) {
            for (int s = 0; s < 3; ++s) {
                const float value = std::floor((float(in[4 * x + s]) - black) * scale);
                // The limits are applied while the value is still a float, because converting a
                // float outside the range of uint16_t is undefined behaviour.
                out[3 * x + s] = value > 65534.0f ? 65535 : (value < 1.0f ? 0 : uint16_t(value));
            }
        }
    }
    return output;
}

// The red, green and blue sites' response to white: the inverse of the
// as-shot multipliers, else of the daylight ones; empty without either.
std::vector<double> asShotNeutral(const libraw_colordata_t& color)
{
    // A set counts only when its first three entries are all positive, which also rules out a
    // division by zero; one bad entry rejects the whole set and the next is tried. Multipliers
    // {2.0, 1.0, 1.6} give {0.5, 1.0, 0.625}. The fourth entry is not looked at.
    for (const float* multipliers : {color.cam_mul, color.pre_mul}) {
        if (multipliers[0] > 0.0f && multipliers[1] > 0.0f && multipliers[2] > 0.0f)
            return {1.0 / double(multipliers[0]), 1.0 / double(multipliers[1]), 1.0 / double(multipliers[2])};
    }
    return {};
}

} // namespace

qint64 RawImageIO::bytesInMemory()
{
    return s_bytesInMemory.load();
}

int RawImageIO::OpenRawFile(const QString& path, LibRaw& processor, std::shared_ptr<QByteArray>* copyHolder)
{
    // LibRaw reads from the buffer after the open as well, when it unpacks, so a copy needs an
    // owner that outlives this call. Without a holder there is none, and the file is read from
    // disk.
    if (!copyHolder)
        return OpenFile(path, processor);
    // Held through the read and LibRaw's parse on the in-memory path, so such opens run one at a
    // time. The path that opens from disk lets it go first.
    QMutexLocker lock(&openMutex());
    QFile file(path);
    // The limit itself still fits: with 60 MiB held, a 30 MiB file is copied, while a 50 MiB one
    // is opened from disk. A file that cannot be opened also goes to OpenFile, whose error code is
    // then returned.
    if (file.open(QIODevice::ReadOnly) && s_bytesInMemory.load() + file.size() <= kMaxBytesInMemory) {
        // The deleter ties the budget to the life of the copy: whoever drops the last reference
        // gives back the bytes, on error returns and exceptions too.
        std::shared_ptr<QByteArray> copy(new QByteArray, [](QByteArray* bytes) {
            s_bytesInMemory -= bytes->size();
            delete bytes;
        });
        *copyHolder = copy;
        *copy = file.readAll();
        // Added after the read, with the size really read, because the deleter subtracts the
        // array's size at its end. The array must therefore not be resized while it is shared, or
        // the total drifts. Until this line the copy is empty, so an exception from readAll
        // subtracts nothing.
        s_bytesInMemory += copy->size();
        QBuffer screened(copy.get());
        screened.open(QIODevice::ReadOnly);
        if (!PassesStructureCheck(screened, path))
            return LIBRAW_DATA_ERROR;
        int code = LIBRAW_UNSPECIFIED_ERROR;
        // An exception from LibRaw is turned into an error code, so that callers have one kind of
        // failure to handle.
        try {
            code = processor.open_buffer(copy->data(), size_t(copy->size()));
        } catch (...) {
            code = LIBRAW_UNSPECIFIED_ERROR;
        }
        file.close();
        return code;
    }
    file.close();
    // Released before the open from disk, so that a large file does not hold up the other readers.
    lock.unlock();
    return OpenFile(path, processor);
}

RawImageIO::Permit::Permit(QSemaphore& semaphore, const std::shared_ptr<AbortTester>& abort)
    : m_semaphore(&semaphore)
{
    // A free permit is taken at once, without asking the tester, even if an abort is already
    // pending; ReadRawImage makes its own check after taking the develop permit.
    if (semaphore.tryAcquire())
        return;
    for (;;) {
        checkAbort(abort);
        // The timed wait returns false after the step, and the loop then asks the tester again, so
        // an abort is noticed within about one step even when no permit comes free.
        if (semaphore.tryAcquire(1, kPermitWaitStepMs))
            break;
    }
    // The abort may have come during the last wait. The destructor does not run for an object
    // whose constructor throws, so the permit has to be given back here by hand.
    try {
        checkAbort(abort);
    } catch (...) {
        semaphore.release();
        throw;
    }
}

RawImageIO::Permit::~Permit()
{
    release();
}

void RawImageIO::Permit::release()
{
    // Clearing the pointer makes a second call harmless. The destructor calls this too, so an
    // early release would otherwise add a permit that was never taken.
    if (m_semaphore)
        m_semaphore->release();
    m_semaphore = nullptr;
}

RawImageIO::UnpackPermit::UnpackPermit(const std::shared_ptr<AbortTester>& abort)
    : Permit(RawDevelopProfile::instance().unpackSlots(), abort)
{
}

RawImageIO::DevelopPermit::DevelopPermit(const std::shared_ptr<AbortTester>& abort)
    : Permit(RawDevelopProfile::instance().developSlots(), abort)
{
}

void RawImageIO::MakeProfilerRaw(DevelopInputs& inputs, CameraProfilePtr& profile)
{
    constexpr int kWidth = 3664;
    constexpr int kHeight = 2742;
    PixelOrganization organization(ColorModelGray, 1, false);
    organization.SetColorSpace(PixelOrganization::kColorSpaceUnassigned);
    setImageOrientationCode(organization, 0);
    auto source = std::make_shared<BFImageBuffer>(organization, IntRect(0, 0, kWidth, kHeight), 2);
    source->maxValue = 65535;
    // A fixed ramp between the black and white levels, so that every run
    // develops the same data.
    for (int y = 0; y < kHeight; ++y) {
        auto* row = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(source->data) + y * source->rowStride);
        // The remainder runs from 0 to 3893, so samples lie between 50 and 3943, just under the
        // white level of 3944 set below. In row 0, x = 556 gives 3942 and x = 557 wraps round to
        // 55.
        for (int x = 0; x < kWidth; ++x)
            row[x] = uint16_t(50 + (x * 7 + y * 3) % 3894);
    }
    inputs.source = source;
    inputs.targetSize = QSize(3648, 2736);
    // IntRect takes left, top, right, bottom: 3656 - 8 = 3648 and 2739 - 3 = 2736, exactly the
    // target size, so target and crop agree. The margins left over are 8 columns on each side and
    // 3 rows above and below.
    inputs.crop = IntRect(8, 3, 3656, 2739);
    inputs.kind = 1;
    inputs.fujiWidth = 0;
    inputs.fujiLayout = 0;
    inputs.fujiSize = {0, 0};
    inputs.pattern = {{2, 1}, {1, 0}};
    auto info = std::make_shared<DngLinearizationInfo>();
    // DngRect takes top, left, bottom, right, the other way round from IntRect, so the height
    // comes before the width.
    info->activeArea = DngRect(0, 0, kHeight, kWidth);
    for (int s = 0; s < 4; ++s) {
        info->whiteLevel[s] = 3944.0;
        info->blackLevel[0][0][s] = 50.0;
        info->blackLevel[0][1][s] = 50.0;
        info->blackLevel[1][0][s] = 50.0;
        info->blackLevel[1][1][s] = 50.0;
    }
    inputs.linearization = info;
    profile = CameraProfileManager::applicationProfileFor(QStringLiteral("Fujifilm"), QStringLiteral("HS10 HS11"));
}

std::shared_ptr<LensCorrection> RawImageIO::BuiltInLensCorrection(const QString& make, const QString& model,
                                                                  const QString& lensName, float focalLength,
                                                                  const QSize& imageSize)
{
    LensInfo lens;
    GetLensInfo(lensName, lens, focalLength);
    CameraDistortionRecord record;
    LensDistortionModel lensModel;
    std::vector<std::pair<float, float>> distorted, corrected;
    // The return value tells which of the outputs was filled: the camera record, the lens model,
    // or the model together with two point lists. Only the matching one is used below.
    switch (GetBuiltInDistortion(lens, make, model, record, lensModel, distorted, focalLength, corrected)) {
    case BuiltInCameraRecord:
        return std::make_shared<LensCorrection>(record);
    case BuiltInLensModel:
        return std::make_shared<LensCorrection>(lensModel);
    case BuiltInPointsToFit: {
        auto correction = std::make_shared<LensCorrection>(lensModel);
        // The one case that uses imageSize. It has to be the size of the picture the correction
        // will be applied to, since the fit is made for it.
        correction->SetImageSize(imageSize.width(), imageSize.height());
        if (correction->FitFromPoints(distorted, corrected))
            return correction;
        return nullptr;
    }
    case NoBuiltInDistortion:
        break;
    }
    return nullptr;
}

bool RawImageIO::ApplyBuiltInLensCorrection(BFImageBuffer& image, const QString& make, const QString& model,
                                            const QString& lensName, float focalLength)
{
    const std::shared_ptr<LensCorrection> correction =
        BuiltInLensCorrection(make, model, lensName, focalLength, QSize(image.Width(), image.Height()));
    if (!correction || image.area.IsEmpty())
        return false;
    // The correction draws each output pixel from another position of the source, so it cannot
    // read the image it is writing: it would pick up pixels already corrected. maxValue is not a
    // constructor argument and is carried over by hand.
    BFImageBuffer scratch(image.organization, image.area, image.bytesPerSample);
    scratch.maxValue = image.maxValue;
    scratch.CopyFrom(image.area, image);
    correction->Apply(scratch, image, image.area);
    return true;
}

ReadImageResult RawImageIO::ReadRawImage(const QString& path, BFImageBufferPtr& out, const ReadImageOptions& options)
{
    // The plain returns further down hand back this result as constructed, a failure without a
    // reason; a reason is set only where one is known.
    ReadImageResult result;
    out.reset();
    const std::shared_ptr<AbortTester> abort = options.progress;

    std::shared_ptr<LibRaw> processor = createLibRawProcessor();
    std::shared_ptr<QByteArray> copy;
    const int openCode = OpenRawFile(path, *processor, &copy);
    LibRaw& raw = *processor;

    DevelopInputs inputs;
    inputs.linearization = std::make_shared<DngLinearizationInfo>();
    CameraProfilePtr profile;
    // Held from the end of unpacking until the develop work ends: a read in
    // its develop step holds the unpacked sensor data and the full-size
    // result, and the media cache runs many more reads at once than the
    // permits, so giving the permit back before the develop would leave the
    // memory of big raws unbounded.
    std::unique_ptr<DevelopPermit> developPermit;
    int orientation = 0;
    bool fullColorNikon = false;

    // The pseudo-path names no file, so the code from the open above is ignored here and the
    // synthetic inputs stand in for everything the other branch gathers.
    if (path == kProfilerPath) {
        MakeProfilerRaw(inputs, profile);
        if (!profile)
            inputs.source.reset();
    } else {
        if (openCode != LIBRAW_SUCCESS) {
            // The file is opened once more just to tell a path that cannot be opened from a file
            // LibRaw could not read; nothing is read from it. The name is encoded for the local
            // file system because fopen takes bytes.
            const QByteArray local = QFile::encodeName(QDir::toNativeSeparators(path));
            if (FILE* file = std::fopen(local.constData(), "rb"))
                std::fclose(file);
            else
                result.fail(Reason::NoReason, Info::FileNotFound);
            if (openCode == LIBRAW_DATA_ERROR)
                result.fail(Reason::CorruptData, Info::HeaderUnreadable);
            return result;
        }
        checkAbort(abort);

        QString make;
        QString model;
        CameraMakeAndModel(raw, make, model);
        profile = CameraProfileManager::applicationProfileFor(make, model);
        // The gate stands before the unpack, so a camera without support costs only the open, and
        // it takes no permit.
        if (!profile || !profile->isSupported()) {
            result.fail(Reason::Unsupported);
            out.reset();
            // A pending abort takes precedence over the unsupported result.
            checkAbort(abort);
            return result;
        }
        const CameraProfileData& profileData = *profile->data();

        if (startsWithIgnoringCase(make, "samsung") && startsWithIgnoringCase(model, "nx30")) {
#if LIBRAW_COMPILE_CHECK_VERSION_NOTLESS(0, 21)
            // LibRaw keeps this switch in rawparams from 0.21 on and in params before that. Either
            // way it has to be set before unpack, which is where the sensor data are decoded.
            raw.imgdata.rawparams.use_rawspeed = 0;
#else
            raw.imgdata.params.use_rawspeed = 0;
#endif
        }

        {
            std::unique_ptr<UnpackPermit> unpackPermit;
            try {
                unpackPermit.reset(new UnpackPermit(abort));
                // LibRaw tells warnings in process_warnings, never through
                // unpack's return: a non-zero return is an error, and any
                // data it leaves behind is partial; it is not developed.
                if (raw.unpack() != LIBRAW_SUCCESS)
                    return result;
            } catch (...) {
                return result;
            }
            // Everything further comes from the unpacked data: the file's
            // reading buffers go before the develop needs its memory.
            raw.recycle_datastream();
            copy.reset();
        }
        // The unpack permit went back at the end of the block above, so a read never holds both
        // kinds at once and cannot block other unpacks while it waits here.
        developPermit.reset(new DevelopPermit(abort));

        const libraw_rawdata_t& rawdata = raw.imgdata.rawdata;
        const libraw_image_sizes_t& sizes = raw.imgdata.sizes;
        if (!rawdata.raw_image && !rawdata.color4_image)
            return result;

        checkAbort(abort);
        // An orientation given by the caller overrides the one in the file; 0 means none was
        // given.
        orientation = options.orientation != 0 ? options.orientation : OrientationFromFlip(raw);

        if (rawdata.color4_image) {
            out = convertFullColor(raw, orientation);
            if (!out)
                return result;
            checkAbort(abort);
            // Images without a mosaic skip the develop and its lens slot.
            ApplyBuiltInLensCorrection(*out, make, model, QString::fromUtf8(raw.imgdata.lens.Lens),
                                       raw.imgdata.other.focal_len);
            checkAbort(abort);
            fullColorNikon = make == QLatin1String("Nikon");
            // Nothing is left to develop, so the permit goes back now instead of at the end of the
            // read, when the colour state is done.
            developPermit.reset();
            checkAbort(abort);
        } else {
            PixelOrganization organization(ColorModelGray, 1, false);
            organization.SetColorSpace(ColorManager::kCameraNative);
            setImageOrientationCode(organization, orientation);
            inputs.source = std::make_shared<BFImageBuffer>(rawdata.raw_image,
                                                            IntRect(0, 0, sizes.raw_width, sizes.raw_height),
                                                            int(sizes.raw_pitch), 2, organization);
            inputs.source->maxValue = 65535;

            DngLinearizationInfo& info = *inputs.linearization;
            BuildLinearizationInfo(raw, *profile, info);
            inputs.useDataMaximum = make.compare(QLatin1String("Canon"), Qt::CaseInsensitive) == 0;
            // These overrides must follow BuildLinearizationInfo, which fills in the active area
            // itself. The rotated-sensor case below comes last and so wins over this one.
            if (usesWholeSensor(profileData.dngCameraProfile.uniqueCameraModel))
                info.activeArea = DngRect(0, 0, sizes.raw_height, sizes.raw_width);

            const int fujiWidth = raw.is_fuji_rotated();
            const int fujiLayout = int(raw.get_internal_data_pointer()->unpacker_data.fuji_layout);
            if (fujiWidth != 0) {
                // The left and top margins are taken off the opposite sides as well: raw width
                // 4000 with left margin 20 gives columns 20 to 3980.
                info.activeArea = DngRect(sizes.top_margin, sizes.left_margin,
                                          int32_t(sizes.raw_height) - int32_t(sizes.top_margin),
                                          int32_t(sizes.raw_width) - int32_t(sizes.left_margin));
            }
            if (info.activeArea.IsEmpty())
                return result;  // nothing of the sensor to develop

            const Vector2<int> origin(info.activeArea.l, info.activeArea.t);
            BuildCFAPattern(raw, origin, inputs.pattern);
            // BuildCFAPattern can also give patterns of 4, 8 or 16; those are refused here as
            // unsupported before any develop work starts.
            if (inputs.pattern.size() != 2 && inputs.pattern.size() != 6) {
                result.fail(Reason::Unsupported);
                return result;
            }
            // The shift is the distance from the visible corner to the active one. A whole-sensor
            // area starting at (0, 0) with margins (5, 2) gives (-5, -2), which for a 2 x 2
            // pattern swaps the columns and leaves the rows.
            if (inputs.pattern.size() == 2)
                shiftPattern(inputs.pattern, origin.x - int(sizes.left_margin), origin.y - int(sizes.top_margin));

            inputs.fujiWidth = fujiWidth;
            inputs.fujiLayout = fujiLayout;
            if (fujiWidth == 0) {
                int width = int(info.activeArea.W());
                int height = int(info.activeArea.H());
                const bool portraitBack = (make.compare(QLatin1String("Leaf"), Qt::CaseInsensitive) == 0 ||
                                           make.compare(QLatin1String("Mamiya"), Qt::CaseInsensitive) == 0) &&
                                          width < height;
                // The crop list is searched in landscape form and the result turned back. An area
                // of 3000 x 4000 is looked up as 4000 x 3000; a listed 3960 x 2980 gives left 20,
                // top 10, right 3980, bottom 2990, which becomes 10, 20, 2990, 3980.
                if (portraitBack)
                    std::swap(width, height);
                IntRect crop = CalculateDefaultCropArea(profileData.imageSizes, Vector2<int>(width, height),
                                                        profileData.useFullSensorSize);
                if (portraitBack)
                    crop = IntRect(crop.top, crop.left, crop.bottom, crop.right);
                inputs.crop = crop;
            } else {
                // A rotated sensor gets no default crop; its kind and the visible size are passed
                // on instead.
                inputs.kind = 2;
                inputs.fujiSize = {int(sizes.width), int(sizes.height)};
            }
            inputs.targetSize = QSize(options.requestedWidth, options.requestedHeight);
            // Orientations 5 to 8 exchange the picture's axes, so a request for 300 x 400 in
            // display orientation is turned into 400 x 300 on the sensor.
            if (options.orientation >= 5 && options.orientation <= 8)
                inputs.targetSize.transpose();
            // The size before any scaling to the target, because a point-fitted correction depends
            // on it.
            const QSize developedSize = fujiWidth == 0 ? QSize(inputs.crop.Width(), inputs.crop.Height())
                                                       : QSize(inputs.fujiSize.first, inputs.fujiSize.second);
            // Raw data carry the lens's distortion that the camera removes
            // from its own JPEGs; the built-in calibrations of such cameras
            // and kit lenses correct it in the develop's lens slot, so the
            // raw is drawn as the camera frames it.
            inputs.lensCorrection = BuiltInLensCorrection(make, model, QString::fromUtf8(raw.imgdata.lens.Lens),
                                                          raw.imgdata.other.focal_len, developedSize);
            checkAbort(abort);
        }
    }

    // Full-colour files already have their picture in out and skip this step.
    if (!out) {
        try {
            BFImageBufferPtr developed;
            IRawDevelopment::installed()->develop(developed, inputs.source, inputs.targetSize, inputs.crop,
                                                  options.threadCount, nullptr, inputs.pattern, inputs.kind,
                                                  inputs.fujiLayout, inputs.fujiWidth, inputs.fujiSize,
                                                  inputs.linearization, inputs.lensCorrection,
                                                  inputs.useDataMaximum, options.progress, false,
                                                  asShotNeutral(raw.imgdata.color));
            out = developed;
        } catch (...) {
            result.fail(Reason::CorruptData, Info::DecoderError);
            out.reset();
        }
        developPermit.reset();
        inputs.source.reset();
    }

    // When the develop gave no picture this is skipped, and the result keeps the failure it
    // already has.
    if (out) {
        try {
            DngColorRender render;
            auto shot = std::make_shared<LibRawInfoProxy>();
            const libraw_data_t& data = raw.imgdata;
            shot->iso = data.other.iso_speed;
            shot->exposureMidPointShift = data.makernotes.fuji.ExpoMidPointShift;
            shot->fullColorNikon = fullColorNikon;
            for (int i = 0; i < 4; ++i) {
                shot->cameraMultipliers[i] = data.color.cam_mul[i];
                shot->presetMultipliers[i] = data.color.pre_mul[i];
            }
            // The shot record has to be attached before SetUpColorRender, which throws without
            // one.
            render.libRawInfo = shot;
            SetUpColorRender(*profile, render, false);
            std::vector<char> form;
            render.serialize(form);
            out->organization.auxData.assign(form.begin(), form.end());
            // Success is set last, once the colour state is stored with the picture, so an
            // exception in any step above cannot leave a successful result behind.
            result.set(GenericResultCode::Succeeded);
        } catch (...) {
            // A result without its colour state cannot be rendered.
            result.fail(Reason::CorruptData, Info::DecoderError);
            out.reset();
        }
    }
    // Lets an abort win over whatever result was reached, including a develop failure that the
    // abort itself caused.
    checkAbort(abort);
    return result;
}
