// The hot-pixel repair on device images of float RLSE codes, with the
// processor's rules and results.
#include "HotPixelRepair.h"

#include "GPDevice.h"
#include "GPEngine.h"
#include "GPImage.h"
#include "NF_Xfer_FindHotPixels_3x3.h"
#include "NF_Xfer_FixBlackPixels.h"
#include "NF_Xfer_FindHotPixels_5x5.h"
#include "NF_Xfer_FixHotPixels_3x3.h"
#include "NF_Xfer_FixHotPixels_5x5.h"
#include "NF_Xfer_FixZeroPixels.h"
#include "Xfer_CDN_CopyPixels.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The null and buffer tests come first because the descriptor is read through the pointer. A zero
// width or height is refused, so no transfer is launched over an empty image.
bool isRepairableOnDevice(GPImagePtr const& image)
{
    if (!image || !image->buffer())
        return false;
    imgDesc const d = image->descriptor();
    return d.bytesPerChannel == 4 && d.channels == 3 && d.width > 0 && d.height > 0;
}

// Runs one transfer over the whole area of output. The parameters are not passed here: they sit in
// a static record() that is written before the launch.
template <typename Transfer>
bool launch(QList<QVariant> const& images, GPImagePtr const& output, std::shared_ptr<GPDevice>& device)
{
    Transfer transfer;
    return transfer.launch(images, output->area(), device);
}

} // namespace

void HotPixelRepair::fillDeviceRecord(CDN_HotPixelFix_struct& r) const
{
    r.hotPixelDelta_1x1 = settings.hotPixelDelta_1x1;
    r.hotPixelDelta_3x3 = settings.hotPixelDelta_3x3;
    r.hotPixelStrengthLow = settings.hotPixelStrengthLow;
    r.hotPixelStrength = settings.hotPixelStrength;
    // The cast cuts off a fraction, so 2.5 would reach the device as 2;
    // find_and_fix_hot_pixels_gpu refuses such a value before it fills the record.
    r.blackPixelAlpha = int(settings.blackPixelAlpha);
    r.blackPixelRelativeStrength = settings.blackPixelRelativeStrength;
    r.blackPixelThreshold = settings.blackPixelThreshold;
    r.blackPixelRatio = settings.blackPixelRatio;
    r.zeroPixelWindow = settings.zeroPixelWindow;
    r.zeroPixelThreshold = settings.zeroPixelThreshold;
    r.varScaler = 1.0f;
    r.electronsPerCv = 0.0f;
    r.betaCv = 0.0f;
    r.cvPerStop = settings.cvPerStop;
}

// Repairs image in place: its pixels go to a work image, which then serves as the source while
// image becomes the destination. A null device is replaced by one from the engine and, being a
// reference, stays with the caller.
bool HotPixelRepair::repair_hot_pixels_gpu(std::shared_ptr<GPDevice>& device, GPImagePtr image)
{
    if (!isRepairableOnDevice(image))
    {
        qWarning() << "Hot-pixel repair: the device image must hold three float channels";
        return false;
    }
    if (!device)
        device = GPEngine::instance()->nextDevice(CameraDenoiseTransfer<CDN_Blank_struct>::kAlgorithm);
    if (!device)
        return false;
    // Detection reads the image as it was: a copy keeps it.
    GPImagePtr const work = device->createImage(1, image->descriptor());
    if (!work || !work->buffer())
        return false;
    Xfer_CDN_CopyPixels::record() = CDN_Blank_struct{0.0f, 0.0f};
    // The copy has to come first, and && ends the chain if it fails, so image is never repaired
    // from an unfilled work image.
    return launch<Xfer_CDN_CopyPixels>({QVariant::fromValue(image), QVariant::fromValue(work)}, work, device) &&
           find_and_fix_hot_pixels_gpu(device, work, image);
}

// Source must lie inside destination because the fixes are launched over the source's area. Alpha
// must be a whole number of at least 1: 0.5 and 2.5 are refused, 2 passes, and NaN fails because
// it never equals itself.
bool HotPixelRepair::find_and_fix_hot_pixels_gpu(std::shared_ptr<GPDevice>& device, GPImagePtr source,
                                                 GPImagePtr destination)
{
    // The device divides by the integer alpha of its record.
    if (!device || !isRepairableOnDevice(source) || !isRepairableOnDevice(destination) ||
        !source->area().EnclosedBy(destination->area()) ||
        settings.blackPixelAlpha != std::trunc(settings.blackPixelAlpha) || !(settings.blackPixelAlpha >= 1.0f))
        return false;
    imgDesc const s = source->descriptor();
    // One byte per pixel over exactly the source's area, shared by the find and the fix passes.
    GPImagePtr const map =
        device->createImage(1, imgDesc::fillDesc(s.top, s.left, s.width, s.height, gpUByte, gpSingleChannel, 1, 255.0f));
    if (!map || !map->buffer())
        return false;
    fillDeviceRecord(NF_Xfer_FindHotPixels_3x3::record());
    QVariant const in = QVariant::fromValue(source);
    QVariant const defects = QVariant::fromValue(map);
    QVariant const out = QVariant::fromValue(destination);
    // The find passes go first since the fixes take the map as an input. The first failure ends
    // the chain, so a false result can leave destination with only the 3x3 fix applied.
    return launch<NF_Xfer_FindHotPixels_3x3>({in, defects}, map, device) &&
           launch<NF_Xfer_FindHotPixels_5x5>({in, defects}, map, device) &&
           launch<NF_Xfer_FixHotPixels_3x3>({in, defects, out}, source, device) &&
           launch<NF_Xfer_FixHotPixels_5x5>({in, defects, out}, source, device);
}

// Launched over the output's area, which has to lie inside the input. Unlike
// repair_hot_pixels_gpu, it chooses no device itself.
bool HotPixelRepair::fix_zero_pixels_gpu(std::shared_ptr<GPDevice>& device, GPImagePtr input, GPImagePtr output)
{
    if (!device || !isRepairableOnDevice(input) || !isRepairableOnDevice(output) ||
        !output->area().EnclosedBy(input->area()) || (settings.zeroPixelWindow != 3 && settings.zeroPixelWindow != 5))
        return false;
    fillDeviceRecord(NF_Xfer_FixZeroPixels::record());
    return launch<NF_Xfer_FixZeroPixels>({QVariant::fromValue(input), QVariant::fromValue(output)}, output, device);
}

bool HotPixelRepair::fix_black_pixels_gpu(std::shared_ptr<GPDevice>& device, GPImagePtr input, GPImagePtr output)
{
    int64_t const length = settings.tableLength;
    if (!device || !isRepairableOnDevice(input) || !isRepairableOnDevice(output) ||
        !output->area().EnclosedBy(input->area()) || length < 1 || length > 65536 || !settings.varianceTables[0] ||
        !settings.varianceTables[1] || !settings.varianceTables[2])
        return false;
    // The processor's variance tables, so both gates agree.
    std::vector<float> values(size_t(1 + 3 * length));
    // The buffer holds the length, then the three tables back to back. With length 4 the tables
    // start at 1, 5 and 9, which gives 13 floats or 52 bytes.
    values[0] = float(length);
    for (int c = 0; c < 3; ++c)
        std::copy(settings.varianceTables[c], settings.varianceTables[c] + length,
                  values.begin() + 1 + c * length);
    uint64_t const bytes = values.size() * sizeof(float);
    GPBufferPtr const tables = device->createBuffer(1, bytes, 3, nullptr);
    if (!tables || !device->writeBuffer(tables, values.data(), bytes, 0))
        return false;
    fillDeviceRecord(NF_Xfer_FixBlackPixels::record());
    return launch<NF_Xfer_FixBlackPixels>(
        {QVariant::fromValue(input), QVariant::fromValue(tables), QVariant::fromValue(output)}, output, device);
}
