/*
 * Resamples one output tile on a compute device. The entry point maps the tile into source
 * coordinates, checks that the source buffer holds the pixels its taps need, and runs a vertical
 * and then a horizontal pass picked by sample size. If those two passes do not complete, a
 * one-pass kernel is tried on the same mapping. An empty result tells the caller to resize on the
 * processor. The window table is kept per device and shared by later calls, while tap windows,
 * staging and the intermediate image are made anew for each tile.
 */
#include "LanczosResizeOnGPU.h"

#include "BFImageBufferMetaType.h"
#include "BFImageUtilsLanczos.h"
#include "GPDevice.h"
#include "GPEngine.h"
#include "LanczosResizeGPU.h"
#include "LanczosResizeGPU_Float_Horizontal.h"
#include "LanczosResizeGPU_Float_Vertical.h"
#include "LanczosResizeGPU_Taps.h"
#include "LanczosResizeGPU_UChar_Horizontal.h"
#include "LanczosResizeGPU_UChar_Vertical.h"
#include "LanczosResizeGPU_UShort_Horizontal.h"
#include "LanczosResizeGPU_UShort_Vertical.h"
#include "LogToConsole.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

namespace
{

// In pixels: a 256 x 256 tile just qualifies, a 255 x 257 tile (65535 pixels) does not.
constexpr int64_t kSmallestDeviceTile = 65536;

// Links tile positions to source coordinates: position i of the tile lies at (i + offset) * scale
// + srcCentre. Scale counts source pixels per output pixel, so it is above 1 when shrinking. The
// offset is the tile's origin measured from the output centre.
struct Mapping
{
    float scaleX, scaleY;
    float outCentreX, outCentreY;
    float srcCentreX, srcCentreY;
    float offsetX, offsetY;
    int tapsX, tapsY;
};

// The scaledOffset fields take the offset in output pixels, which the scale still has to multiply;
// the unscaledOffset fields take the source centre, added after scaling. The output centre is not
// passed on, since the offsets already contain it.
void fillRecord(ResizeStruct& r, Mapping const& m)
{
    r.numberOfTapsX = float(m.tapsX);
    r.numberOfTapsY = float(m.tapsY);
    r.scaledOffsetX = m.offsetX;
    r.scaleX = m.scaleX;
    r.scaledOffsetY = m.offsetY;
    r.scaleY = m.scaleY;
    r.unscaledOffsetX = m.srcCentreX;
    r.unscaledOffsetY = m.srcCentreY;
}

// The CPU resize's window table on the device, made once per device.
GPBufferPtr windowTable(std::shared_ptr<GPDevice> const& device)
{
    // Held through creation and upload as well, so two threads cannot both build the table of one
    // device.
    static std::mutex mutex;
    static std::map<uint64_t, GPBufferPtr> tables;  // by device serial
    std::lock_guard<std::mutex> lock(mutex);
    // The lookup inserts an empty entry for a new device. A failed build leaves it empty, so the
    // next call tries again.
    GPBufferPtr& table = tables[device->serial()];
    if (!table)
    {
        uint64_t const bytes = uint64_t(BFImageUtils::kLanczosLUTSize) * sizeof(float);
        GPBufferPtr buffer = device->createBuffer(1, bytes, 3, nullptr);
        // The entry is set only after the upload succeeded; otherwise later calls would be given a
        // table without its values.
        if (buffer && device->writeBuffer(buffer, BFImageUtils::SharedLanczosLUT(), bytes, 0))
            table = buffer;
    }
    return table;
}

// The first taps and tap weights of count output positions along one axis.
struct AxisWindows
{
    // Both buffers are set or both are empty, so a caller need test only one of them.
    GPBufferPtr taps;
    GPBufferPtr starts;
};

AxisWindows axisWindows(std::shared_ptr<GPDevice>& device, Mapping const& m, bool horizontal, int count,
                        GPBufferPtr const& lut)
{
    int const n = horizontal ? m.tapsX : m.tapsY;
    AxisWindows windows;
    // One row of n weights per output position: 512 positions with 12 taps take 6144 floats, 24576
    // bytes. The lower bound of 1 keeps a tap count of zero from asking for an empty buffer.
    windows.taps = device->createBuffer(1, uint64_t(count) * uint64_t(std::max(n, 1)) * sizeof(float), 3, nullptr);
    windows.starts = device->createBuffer(1, uint64_t(count) * sizeof(int), 3, nullptr);
    if (!windows.taps || !windows.starts)
        return {};
    LanczosResizeGPU_Taps kernel;
    // Has to come before the run, because the kernel's mapping travels in the record and not in
    // the argument list.
    fillRecord(LanczosResizeGPU_Taps::record(), m);
    QList<QVariant> const arguments{QVariant(horizontal ? 1 : 0), QVariant(count), QVariant::fromValue(lut),
                                    QVariant::fromValue(windows.taps), QVariant::fromValue(windows.starts)};
    if (!kernel.runWithArguments(arguments, false, {64, 1, uint64_t(count), 1}, device))
        return {};
    return windows;
}

// The vertical pass first, over the source columns the tile's horizontal
// taps reach, then the horizontal pass: the heavier first pass then reads
// neighbouring columns in neighbouring threads.
template <typename Horizontal, typename Vertical>
bool runSeparable(BFImageBufferPtr const& source, BFImageBufferPtr const& result, Mapping const& m,
                  IntRect const& columns, GPBufferPtr const& lut, std::shared_ptr<GPDevice>& device)
{
    Horizontal horizontal;
    Vertical vertical;
    std::shared_ptr<GPDeviceInfo> info = device->capabilities();
    if (!info)
        return false;
    int const channels = source->organization.totalChannels;
    int const bytes = source->bytesPerSample;
    int const tileWidth = result->Width();
    int const tileHeight = result->Height();
    int const width = columns.right - columns.left;
    // A processor device's work-group memory is ordinary memory: staging
    // there would only copy, so its passes read the input directly.
    bool const stage = device->isGPU();

    // Column segments side by side, each column staging its own span; no
    // group taller than the tile, whose threads past its edge would idle.
    uint64_t const threads = vertical.kernelThreadLimit(device);
    // At least one lane even when the thread limit is 0, as the limit is divided by this below;
    // the group height then comes out as 0 and the pass is refused.
    uint64_t const lanes = std::min<uint64_t>({256, uint64_t(width), std::max<uint64_t>(threads, 1)});
    uint64_t vBytes = 0;
    // Lanes share the group's threads and local memory equally. With 1024 threads, 32768 bytes and
    // 256 lanes, each column gets at most 4 rows and must stage its span in under 128 bytes.
    uint64_t const vHeight =
        LanczosGroupSize(std::min<uint64_t>(threads / lanes, tileHeight), info->localMemorySize / lanes, channels,
                         bytes, m.offsetY, m.scaleY, m.srcCentreY, m.tapsY, vBytes);
    if (vHeight == 0)
        return false;
    uint64_t hBytes = 0;
    uint64_t const hWidth =
        LanczosGroupSize(std::min<uint64_t>(horizontal.kernelThreadLimit(device), tileWidth), info->localMemorySize,
                         channels, bytes, m.offsetX, m.scaleX, m.srcCentreX, m.tapsX, hBytes);
    if (hWidth == 0)
        return false;
    // The kernels take a staging argument in either case, so a processor device gets a token 16
    // bytes. The size found for one lane is multiplied by the lanes here, since the group shares
    // one buffer.
    GPBufferPtr const vStaging = device->createBuffer(1, stage ? vBytes * lanes : 16, 5, nullptr);
    GPBufferPtr const hStaging = device->createBuffer(1, stage ? hBytes : 16, 5, nullptr);
    GPDataType const type = bytes == 4 ? gpFloat : bytes == 2 ? gpUShort : gpUByte;
    // Columns keep their source position through columns.left, because the horizontal taps are
    // still source columns. Rows are already output rows, counted from the top of the tile.
    imgDesc const intermediateDesc = imgDesc::fillDesc(0, columns.left, width, tileHeight, type, gpJustChanels,
                                                       channels, float(result->maxValue));
    GPImagePtr const intermediate = device->createImage(1, intermediateDesc);
    if (!vStaging || !hStaging || !intermediate)
        return false;
    AxisWindows const down = axisWindows(device, m, false, tileHeight, lut);
    AxisWindows const across = axisWindows(device, m, true, tileWidth, lut);
    if (!across.taps || !down.taps)
        return false;

    // The record is reached through the class and not the kernel object, so it is filled again
    // right before each of the two runs.
    fillRecord(Vertical::record(), m);
    QList<QVariant> const first{QVariant::fromValue(source), QVariant::fromValue(vStaging),
                                QVariant::fromValue(down.taps), QVariant::fromValue(down.starts),
                                QVariant::fromValue(intermediate)};
    if (!vertical.runWithArguments(first, false, {lanes, vHeight, uint64_t(width), uint64_t(tileHeight)}, device))
        return false;
    fillRecord(Horizontal::record(), m);
    QList<QVariant> const second{QVariant::fromValue(intermediate), QVariant::fromValue(hStaging),
                                 QVariant::fromValue(across.taps), QVariant::fromValue(across.starts),
                                 QVariant::fromValue(result)};
    return horizontal.runWithArguments(second, false, {hWidth, 1, uint64_t(tileWidth), uint64_t(tileHeight)},
                                       device);
}

}  // namespace

// Example with offset -49.5, scale 4, centre 199.5, 24 taps, 4 channels of 2 bytes and 300 bytes
// of local memory: the first tap is 1 - 12 + 1 = -10. Four threads end at 30, a span of 41 samples
// or 336 bytes, and three need 304. Two end at 22, a span of 33 samples, 264 bytes rounded up to
// 272, so the result is 2 with stagingBytes 272.
uint64_t LanczosGroupSize(uint64_t threadLimit, uint64_t localMemory, int channels, int bytesPerSample,
                          float scaledOffset, float scale, float sourceCentre, int taps, uint64_t& stagingBytes)
{
    stagingBytes = 0;
    int64_t const first = int64_t(std::floor(scaledOffset * scale + sourceCentre) - 0.5f * float(taps) + 1.0f);
    for (uint64_t n = threadLimit; n > 0; --n)
    {
        int64_t const last = int64_t(std::floor((float(n) + scaledOffset) * scale + sourceCentre) - 0.5f * float(taps) +
                                     1.0f + float(taps));
        int64_t const span = last - first + 1;  // one sample of headroom
        uint64_t const need = (uint64_t(channels) * uint64_t(bytesPerSample) * uint64_t(span) + 15) / 16 * 16;
        // Strictly below: a need equal to the whole local memory is refused.
        if (localMemory > need)
        {
            stagingBytes = need;
            return n;
        }
    }
    return 0;
}

BFImageBufferPtr LanczosResizeOnGPU(BFImageBufferPtr const& source, IntRect const& sourceArea,
                                    IntRect const& outputArea, IntRect const& tile, std::shared_ptr<GPDevice>& device)
{
    if (!source || sourceArea.IsEmpty() || outputArea.IsEmpty() || tile.IsEmpty())
        return nullptr;
    if (!device)
        device = GPEngine::instance()->nextDevice(LanczosResizeGPU_Base::kAlgorithm);
    if (!device)
        return nullptr;
    int const tileWidth = tile.right - tile.left;
    int const tileHeight = tile.bottom - tile.top;
    // Multiplied in 64 bits, so that a large tile cannot overflow int and look small.
    if (int64_t(tileWidth) * int64_t(tileHeight) < kSmallestDeviceTile)
        return nullptr;

    int const outWidth = outputArea.right - outputArea.left;
    int const outHeight = outputArea.bottom - outputArea.top;
    int const srcWidth = sourceArea.right - sourceArea.left;
    int const srcHeight = sourceArea.bottom - sourceArea.top;
    Mapping m;
    // Right and bottom edges are exclusive, so the centre of 100 pixels starting at 0 is 49.5.
    // Shrinking 400 columns to 100 gives scale 4 and source centre 199.5; output column 0 then
    // lies at -49.5 * 4 + 199.5 = 1.5, the middle of source columns 0 to 3.
    m.outCentreX = float(outputArea.left) + float(outWidth - 1) * 0.5f;
    m.outCentreY = float(outputArea.top) + float(outHeight - 1) * 0.5f;
    m.srcCentreX = float(sourceArea.left) + float(srcWidth - 1) * 0.5f;
    m.srcCentreY = float(sourceArea.top) + float(srcHeight - 1) * 0.5f;
    m.scaleX = float(srcWidth) / float(outWidth);
    m.scaleY = float(srcHeight) / float(outHeight);
    m.offsetX = float(tile.left) - m.outCentreX;
    m.offsetY = float(tile.top) - m.outCentreY;
    m.tapsX = BFImageUtils::NumberOfTaps(3, m.scaleX, srcWidth);
    m.tapsY = BFImageUtils::NumberOfTaps(3, m.scaleY, srcHeight);

    float const inLeft = m.offsetX * m.scaleX + m.srcCentreX;
    float const inRight = (float(tile.right) - m.outCentreX) * m.scaleX + m.srcCentreX;
    float const inTop = m.offsetY * m.scaleY + m.srcCentreY;
    float const inBottom = (float(tile.bottom) - m.outCentreY) * m.scaleY + m.srcCentreY;
    int const hx = m.tapsX / 2;
    int const hy = m.tapsY / 2;
    // For that 400 to 100 example with 24 taps and a tile of the full width, the columns run from
    // floor(1.5 - 12) = -11 to ceil(401.5 + 12) = 414.
    IntRect needed(int(std::floor(inLeft - float(hx))), int(std::floor(inTop - float(hy))),
                   int(std::ceil(inRight + float(hx))), int(std::ceil(inBottom + float(hy))));
    // Taps beyond the image mirror back into it, so only pixels inside sourceArea have to be
    // present; here that leaves columns 0 to 400.
    needed.Intersect(sourceArea);

    BFImageBufferPtr result;
    try
    {
        result = std::make_shared<BFImageBuffer>(source->organization, IntRect(0, 0, tileWidth, tileHeight),
                                                 source->bytesPerSample, source->userFlag);
    }
    catch (std::exception const&)
    {
        // A failed allocation is treated like any other refusal and leaves the tile to the
        // processor.
        return nullptr;
    }
    // The constructor is not given the value range; the intermediate image also takes its range
    // from the result.
    result->maxValue = source->maxValue;

    // Equal areas mean scale 1 with no shift, so the pixels are copied without running a kernel.
    if (outputArea == sourceArea)
    {
        if (!tile.EnclosedBy(source->area))
            return nullptr;
        result->area = tile;  // same memory, addressed at the tile
        result->CopyFrom(tile, *source);
        return result;
    }
    // Without this check the taps would read outside the source buffer when it holds only part of
    // the image.
    if (!needed.EnclosedBy(source->area))
        return nullptr;

    GPBufferPtr const lut = windowTable(device);
    if (!lut)
    {
        LogToConsole(QStringLiteral("Lanczos resize left to the processor: no window table on %1").arg(device->deviceName()));
        return nullptr;
    }
    // The source columns the tile's horizontal taps reach, one to spare on
    // each side; taps mirror only at the source image's own edges.
    IntRect const columns = IntRect(int(std::floor(inLeft - float(hx))) - 1, source->area.top,
                                    int(std::ceil(inRight + float(hx))) + 2, source->area.bottom)
                                .Intersection(source->area);
    bool done = false;
    switch (source->bytesPerSample)
    {
    case 4:
        done = runSeparable<LanczosResizeGPU_Float_Horizontal, LanczosResizeGPU_Float_Vertical>(source, result, m, columns, lut, device);
        break;
    case 2:
        done = runSeparable<LanczosResizeGPU_UShort_Horizontal, LanczosResizeGPU_UShort_Vertical>(source, result, m, columns,
                                                                                                   lut, device);
        break;
    case 1:
        done = runSeparable<LanczosResizeGPU_UChar_Horizontal, LanczosResizeGPU_UChar_Vertical>(source, result, m, columns,
                                                                                                 lut, device);
        break;
    // Other sample sizes leave here, before the one-pass kernel is tried.
    default:
        return nullptr;
    }
    if (!done)
    {
        // Reached when a group does not fit the local memory, a buffer could not be made or a pass
        // failed. This kernel needs neither staging nor an intermediate image.
        LanczosResizeGPU onePass;
        fillRecord(LanczosResizeGPU::record(), m);
        QList<QVariant> const arguments{QVariant::fromValue(source), QVariant::fromValue(lut),
                                        QVariant::fromValue(result)};
        done = onePass.checkImages(source, result, device) && onePass.runWithArguments(arguments, false, {}, device);
    }
    if (!done)
    {
        // The caller falls back to the processor; the reason is in the lines above.
        LogToConsole(QStringLiteral("Lanczos resize of a %1 x %2 tile left to the processor: %3 ran neither pass")
                         .arg(tileWidth)
                         .arg(tileHeight)
                         .arg(device->deviceName()));
        return nullptr;
    }
    // Up to here the result was addressed from 0, 0; now it takes the tile's place in the output.
    result->area = tile;
    return result;
}
