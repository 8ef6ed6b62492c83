#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

#include "BFImageBuffer.h"
#include "CameraProfile.h"
#include "IntRect.h"
#include "ParametersForISO.h"
#include "RawImageInfo.h"
#include "ReadImageOptions.h"
#include "ReadImageResult.h"
#include "Vector2.h"

class AbortTester;
class QIODevice;
class DngColorRender;
class DngColorSpec;
class DngLinearizationInfo;
class LensCorrection;
class LibRaw;
class QSemaphore;

// The camera raw reader: opens raw files with LibRaw, refuses cameras that
// have no supported camera profile, describes the unpacked sensor data
// (linearisation, colour-filter pattern, default crop) and has it developed
// by the early raw pipeline; small queries answer size, orientation and
// as-shot white balance without developing. Static operations only: every
// call makes its own LibRaw processor. The one process-wide state is the
// budget of raw file bytes held in memory.
class RawImageIO
{
public:
    using CfaPattern = std::vector<std::vector<int>>;

    // Files are read into memory while all of them together stay below 100 MiB.
    static constexpr qint64 kMaxBytesInMemory = 104857599;
    // The pseudo-path of the GPU profiler's synthetic raw.
    static const QString kProfilerPath;
    // The calibration signature of the negatives this reader builds.
    static const char* const kCalibrationSignature;

    // ---- Full read
    // Develops the raw file into out (3 x 16-bit camera colour, maximum
    // 65535, colour-render state in the organisation's byte vector). Codes:
    // success 0; failure 2 with reason 32 (no supported profile, sensor
    // layout not developed), 33/50 (the develop or colour set-up threw), info
    // 51 (file cannot be opened at all), otherwise reason 0. Aborts throw
    // RenderAbortException.
    static ReadImageResult ReadRawImage(const QString& path, BFImageBufferPtr& out, const ReadImageOptions& options);

    // Opens the file into the processor: through an in-memory copy left in
    // *copyHolder when the budget allows (also when LibRaw cannot parse it;
    // the file is then not tried again), otherwise (or without a holder)
    // from the file. LibRaw's error code, 0 when opened.
    static int OpenRawFile(const QString& path, LibRaw& processor, std::shared_ptr<QByteArray>* copyHolder);
    // Bytes of raw files held in memory by reads in progress.
    static qint64 bytesInMemory();

    // ---- Open, size and orientation
    // LibRaw's open_file on the native, locally encoded path, after the TIFF
    // structure is screened for layouts LibRaw crashes on (refused as
    // LIBRAW_DATA_ERROR); OpenRawFile screens its in-memory copy alike.
    static int OpenFile(const QString& path, LibRaw& processor);
    // Whether a raw's bytes may go to the raw library: false, with a log line
    // saying why, for a layout the library cannot open safely.
    static bool PassesStructureCheck(QIODevice& device, const QString& path);
    // Exif orientation (1 to 8) of the file; 0 when it cannot be opened.
    static int Orientation(const QString& path);
    static int OrientationFromFlip(const LibRaw& processor);
    // Exif orientation for LibRaw's flip value (codes or degrees).
    static int OrientationForFlip(int flip);
    // Opens and unpacks the file: the picture size in display orientation.
    // False, size and info unchanged, when either fails.
    static bool ImageSize(RawImageInfo& info, const QString& path, QSize& size);
    // The visible size after LibRaw's margins, limited to its picture size;
    // half-height sensors get their height doubled, also when the record
    // was measured before.
    static void SetVisibleSize(RawImageInfo& info, const LibRaw& processor);
    // Developed size of a Fujifilm SuperCCD sensor (the same formula as the
    // develop).
    static QSize FujiRotatedSize(int fujiWidth, int height);

    static void CameraMakeAndModel(const LibRaw& processor, QString& make, QString& model);

    // ---- Colour
    // The white point (x, y) at which the camera neutral (one entry per
    // channel of spec, the rest ignored) is white. False, xy untouched, when
    // the neutral maps to no white point (zero, negative or not finite).
    static bool NeutralWhitePoint(const DngColorSpec& spec, const float neutral[4], float xy[2]);

    // Fills the render's colour state ("Nega", "CaPr", "WhXY", "ISO", "BBlk",
    // "BExp", the seven neutral look values) from the profile and the
    // render's shot record. Throws std::invalid_argument when the render has
    // no shot record; DngException for neutrals out of range.
    static void SetUpColorRender(const CameraProfile& profile, DngColorRender& render, bool useProfileBaselineExposure);
    // Baseline exposure and shadow scale of an ISO, interpolated in the table.
    static ParametersForISO InterpolateByISO(const std::vector<ParametersForISO>& table, double iso);
    // The camera neutral of white-balance multipliers (R, G, B, G2), one
    // entry per colour channel; false when they give none (R missing or not finite).
    static bool NeutralOfMultipliers(const float multipliers[4], int channels, std::vector<double>& neutral);

    // ---- As-shot queries (open only, no unpack)
    // The as-shot white point through the camera's profile. False with D50
    // when the file cannot be opened or its camera has no supported profile.
    static bool AsShotWhiteXY(const QString& path, double& x, double& y);
    // The camera neutral of the as-shot multipliers; false, neutral
    // untouched, when the file cannot be opened or has no usable multipliers.
    static bool AsShotNeutral(const QString& path, double neutral[3]);

    // ---- Sensor description
    // Black and white levels and active area of the unpacked processor.
    // Throws DngException when the active area overflows.
    static void BuildLinearizationInfo(const LibRaw& processor, const CameraProfile& profile, DngLinearizationInfo& info);
    // The colour-filter pattern read from origin (left, top of the active
    // area): P x P with P 2, 4, 6, 8 or 16.
    static void BuildCFAPattern(LibRaw& processor, const Vector2<int>& origin, CfaPattern& pattern);

    // ---- Default crop
    // The largest listed size that fits (W, H), centred (the later of equal
    // areas wins); without one, or with useFullSensor, the area inset by one
    // pixel, or the whole area when that would be empty.
    static IntRect CalculateDefaultCropArea(const std::vector<Vector2<int>>& sizes, const Vector2<int>& imageSize,
                                            bool useFullSensor);
    static QSize DefaultCropSize(const CameraProfile* profile, const QSize& size);
    static QSize DefaultCropSizeForCamera(const QString& make, const QString& model, const QSize& size);
    // The listed size whose area is nearest to size's (the earlier of equal
    // distances); size itself without a supported profile or list.
    static QSize NearestProfileSize(const QSize& size, const CameraProfile* profile);
    static QSize NearestProfileSizeForCamera(const QSize& size, const QString& make, const QString& model);

    // ---- Profiler input
    struct DevelopInputs
    {
        BFImageBufferPtr source;
        QSize targetSize;
        IntRect crop;
        int kind = 1;
        int fujiWidth = 0;
        int fujiLayout = 0;
        std::pair<int, int> fujiSize{0, 0};
        std::shared_ptr<DngLinearizationInfo> linearization;
        CfaPattern pattern;
        bool useDataMaximum = false;
        // The built-in distortion correction of the camera; null: none.
        std::shared_ptr<LensCorrection> lensCorrection;
    };
    // The GPU profiler's synthetic mosaic (a fixed ramp) and its develop
    // inputs; profile is the database's "Fujifilm" "HS10 HS11" profile or null.
    static void MakeProfilerRaw(DevelopInputs& inputs, CameraProfilePtr& profile);
    // The correction the built-in distortion data hold for a shot of this
    // camera and lens at this focal length, for a developed image of
    // imageSize; null when they hold none (or a point fit fails).
    static std::shared_ptr<LensCorrection> BuiltInLensCorrection(const QString& make, const QString& model,
                                                                 const QString& lensName, float focalLength,
                                                                 const QSize& imageSize);
    // Corrects a whole decoded image in place with that correction; false,
    // with the image untouched, when there is none.
    static bool ApplyBuiltInLensCorrection(BFImageBuffer& image, const QString& make, const QString& model,
                                           const QString& lensName, float focalLength);

    // ---- Permits
    // One permit of the unpack or develop semaphore for the guard's life.
    // Waits in short steps, asking the abort tester between them; an abort
    // leaves the constructor by its exception with nothing held.
    class Permit
    {
    public:
        Permit(QSemaphore& semaphore, const std::shared_ptr<AbortTester>& abort);
        ~Permit();
        Permit(const Permit&) = delete;
        Permit& operator=(const Permit&) = delete;
        // Gives the permit back early.
        void release();

    private:
        QSemaphore* m_semaphore;
    };
    class UnpackPermit : public Permit
    {
    public:
        explicit UnpackPermit(const std::shared_ptr<AbortTester>& abort);
    };
    class DevelopPermit : public Permit
    {
    public:
        explicit DevelopPermit(const std::shared_ptr<AbortTester>& abort);
    };

private:
    static std::atomic<qint64> s_bytesInMemory;
};
