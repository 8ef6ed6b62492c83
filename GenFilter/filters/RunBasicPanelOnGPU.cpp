#include "RunBasicPanelOnGPU.h"

#include "AbortTester.h"
#include "ActiveItemRenderCacheInterface.h"
#include "AutoAnalysis.h"
#include "BFImageBufferMetaType.h"
#include "BasicDngTables.h"
#include "BasicPanelClarity.h"
#include "BasicPanelClaritySquares.h"
#include "BasicPanelGPUOps.h"
#include "BasicPanelGpuArguments.h"
#include "BasicPanelPassTransfer.h"
#include "BasicToneParameters.h"
#include "ColorManager.h"
#include "GPDevice.h"
#include "GPEngine.h"
#include "LogToConsole.h"
#include "MediaParams.h"
#include "RenderParameters.h"
#include "ToneCurveStep.h"

#include <QMap>

#include <cmath>
#include <mutex>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

namespace
{

constexpr int kBasicPanelAlgorithm = 2;

bool interleavedRgb(BFImageBuffer const& image)
{
    return image.data && !image.IsPlanar() && image.organization.colorChannels == 3 &&
           image.organization.ColorStart() == 0;
}

bool floatRgb(BFImageBuffer const& image)
{
    return interleavedRgb(image) && image.bytesPerSample == 4;
}

// The image the device writes: the output itself when it holds floats,
// otherwise a float image of its layout and area, converted into the output
// once the passes are done.
BFImageBufferPtr floatTarget(BFImageBufferPtr const& output)
{
    if (output->bytesPerSample == 4)
        return output;
    try
    {
        auto target = std::make_shared<BFImageBuffer>(output->organization, output->area, 4, output->userFlag);
        target->maxValue = 1;
        return target;
    }
    catch (std::bad_alloc const&)
    {
        return nullptr;
    }
}

// The float result into a 16- or 8-bit output, by the buffers' own sample
// conversion (clamped to the full scale).
bool convertInto(BFImageBuffer& output, BFImageBufferPtr const& target)
{
    try
    {
        BFImageBufferPtr const converted = BFImageBuffer::changeType(target, output.bytesPerSample);
        if (!converted)
            return false;
        output.CopyFrom(output.area, *converted);
        return true;
    }
    catch (std::exception const&)
    {
        return false;
    }
}

// Entries as a device buffer; an empty table becomes one zero, since every
// kernel argument needs memory.
template <typename T>
GPBufferPtr upload(GPDevice& device, T const* data, size_t count)
{
    T const zero{};
    if (count == 0)
    {
        data = &zero;
        count = 1;
    }
    uint64_t const bytes = uint64_t(count) * sizeof(T);
    GPBufferPtr buffer = device.createBuffer(1, bytes, 3, nullptr);
    if (!buffer || !device.writeBuffer(buffer, data, bytes, 0))
        return nullptr;
    return buffer;
}

GPBufferPtr uploadTable(GPDevice& device, Dng1dTable const& table)
{
    return upload(device, table.values(), size_t(Dng1dTable::kTableSize) + 1);
}

static_assert(sizeof(DngHueSatMap::Delta) == sizeof(HSBModify_GPU), "a map's deltas are the device's table entries");

// A camera profile map on the device: its deltas and its value encoding's
// tables (a single zero for a linear encoding, which the kernel reads as
// none).
struct DeviceMap
{
    GPBufferPtr table;
    GPBufferPtr encode;
    GPBufferPtr decode;

    DeviceMap(GPDevice& device, DngHueSatMap const& map, Dng1dTable const* encodeTable, Dng1dTable const* decodeTable)
        : table(upload(device, map.deltas().data(), map.deltas().size())),
          encode(encodeTable && decodeTable ? uploadTable(device, *encodeTable) : upload<float>(device, nullptr, 0)),
          decode(encodeTable && decodeTable ? uploadTable(device, *decodeTable) : upload<float>(device, nullptr, 0))
    {
    }
    bool uploaded() const { return table && encode && decode; }
};

// The map over the work image in place: the 2.5-D kernel for one value
// division, the full one otherwise.
bool runMap(BasicPanelGPUOps& ops, std::shared_ptr<GPDevice>& device, DngHueSatMap const& map,
            DeviceMap const& onDevice, GPImagePtr const& work)
{
    bool const full = map.valDivisions() > 1;
    BasicPanelHSVMapOp& op = full ? static_cast<BasicPanelHSVMapOp&>(*ops.hsvMapFull)
                                  : static_cast<BasicPanelHSVMapOp&>(*ops.hsvMap25);
    op.record.hueDivisions = unsigned(map.hueDivisions());
    op.record.satDivisions = unsigned(map.satDivisions());
    op.record.valDivisions = full ? unsigned(map.valDivisions()) : 1u;
    op.record.hScale = map.hueDivisions() > 1 ? float(map.hueDivisions()) / 6.0f : 0.0f;
    op.record.sScale = float(map.satDivisions() - 1);
    op.record.vScale = float(map.valDivisions() - 1);
    QList<QVariant> arguments{QVariant::fromValue(onDevice.table), QVariant::fromValue(onDevice.encode),
                              QVariant::fromValue(onDevice.decode), QVariant::fromValue(work)};
    return op.run(device, arguments, 3, &arguments, nullptr);
}

// The step operations (or the clarity kernels) of a device, built once; a
// set whose build failed stays incomplete, so the device is not tried again.
// Callers hold the run lock.
template <typename Set>
std::shared_ptr<Set> builtFor(std::shared_ptr<GPDevice> const& device)
{
    static QMap<uint64_t, std::pair<std::shared_ptr<GPDevice>, std::shared_ptr<Set>>> sets;
    auto found = sets.find(device->serial());
    if (found != sets.end())
        return found->second;
    auto set = std::make_shared<Set>();
    set->build(device);
    sets.insert(device->serial(), {device, set});
    return set;
}

}  // namespace

int RunBasicPanelOnGPU(RenderParameters& p, BasicPanelGPUParams const&, int layer, BasicPanelRenderTables const& dng,
                       BasicPanelColorData const& tone, bool raw, std::shared_ptr<GPDevice>& device)
{
    if (p.kind != 0 && p.kind != 1 && p.kind != 2 && p.kind != 6 && p.kind != 7)
        return -1;
    if (!device)
        device = GPEngine::instance()->nextDevice(kBasicPanelAlgorithm);
    if (!device)
        return -1;
    BFImageBufferPtr const input = p.currentInput;
    BFImageBufferPtr const output = p.currentOutput;
    if (!input || !output || !floatRgb(*input) || !interleavedRgb(*output) ||
        (output->bytesPerSample != 1 && output->bytesPerSample != 2 && output->bytesPerSample != 4) ||
        !output->area.EnclosedBy(input->area))
        return -1;
    bool const inAlpha = input->organization.hasAlpha;
    bool const outAlpha = output->organization.hasAlpha;
    if (outAlpha && !inAlpha)
        return -1;
    bool const splitPath = p.params && p.params->processEngineVersion(layer) >= 3;
    bool const toneStep = splitPath && ToneCurveStep::IsNeeded(p);
    // The device's tone scale reads three channels, and takes every device
    // image for an unmarked one (the processor leaves out the pedestal of a
    // tile marked as coming from a preview).
    if (toneStep && (outAlpha || output->userFlag))
    {
        LogToConsole(QStringLiteral("Basic panel on the compute device: the tone-scale step runs on unmarked images "
                                    "without transparency only, so the layer renders on the processor"));
        return -1;
    }
    int const n = BasicToneParameters::kLevels;
    // The split path's second half reads the first half's result from the
    // output buffer, and asks the output whether it is linear ProPhoto.
    BFImageBuffer const& toned = splitPath ? *output : *input;
    bool const linear = toned.organization.colorSpace == ColorManager::kLinearProPhotoRGB;
    bool const toneCurve16 = !raw && dng.whiteBalanceMatrixActive && linear && tone.forwardToneTable;
    bool const vibrance = std::fabs(tone.vibrance) >= 1e-6f;
    bool const clarity = IsClarityActive(p);
    if (tone.firstGainTable.size() != size_t(n) || tone.secondGainTable.size() != size_t(n) ||
        (toneCurve16 && tone.forwardToneTable->size() != size_t(n)))
        return -1;

    BFImageBufferPtr const target = floatTarget(output);
    if (!target)
        return -1;

    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    if (p.abortTester && p.abortTester->AbortRequested())
        return 1;
    std::shared_ptr<BasicPanelGPUOps> const ops = builtFor<BasicPanelGPUOps>(device);
    if (!ops->isComplete())
        return -1;
    std::shared_ptr<BasicPanelClaritySquares> const squares = clarity ? builtFor<BasicPanelClaritySquares>(device) : nullptr;
    if (squares && !squares->isBuilt())
        return -1;
    if (p.params)
        p.params->setCurrentLayer(layer);

    GPBufferPtr const softClip = upload(*device, tone.softClipTable.data(), tone.softClipTable.size());
    GPBufferPtr const low = upload(*device, tone.firstGainTable.data(), tone.firstGainTable.size());
    GPBufferPtr const high = upload(*device, tone.secondGainTable.data(), tone.secondGainTable.size());
    GPBufferPtr const ramp = uploadTable(*device, dng.exposureRampTable);
    GPBufferPtr const toneTable = uploadTable(*device, dng.toneTable);
    GPBufferPtr const baseline = uploadTable(*device, dng.baselineTable);
    GPBufferPtr const curve16 = toneCurve16 ? upload(*device, tone.forwardToneTable->data(), size_t(n))
                                            : upload<int>(*device, nullptr, 0);
    // On a device that shares the host's memory the images wrap the buffers
    // themselves, so nothing is copied in or out.
    int const kind = device->defaultBufferKind();
    GPImagePtr const source = device->uploadImage(input, kind);
    GPImagePtr const work = device->createImageFor(1, target, kind);
    if (!softClip || !low || !high || !ramp || !toneTable || !baseline || !curve16 || !source || !work)
        return -1;
    // A raw base layer's camera profile maps.
    bool const hueSatMap = raw && dng.hueSatMap.isValid();
    bool const lookTable = raw && dng.lookTable.isValid();
    std::unique_ptr<DeviceMap> const hueSatOnDevice =
        hueSatMap ? std::make_unique<DeviceMap>(*device, dng.hueSatMap, dng.hueSatEncodeTable.get(),
                                                dng.hueSatDecodeTable.get())
                  : nullptr;
    std::unique_ptr<DeviceMap> const lookOnDevice =
        lookTable ? std::make_unique<DeviceMap>(*device, dng.lookTable, dng.lookEncodeTable.get(),
                                                dng.lookDecodeTable.get())
                  : nullptr;
    if ((hueSatOnDevice && !hueSatOnDevice->uploaded()) || (lookOnDevice && !lookOnDevice->uploaded()))
        return -1;

    BasicPanelPassTransfer transfer;
    BasicPanelPass_Struct& record = transfer.record();
    record = BasicPanelPass_Struct{};
    // The split path clips only while the gain curves darken the quarter level.
    record.softClip = !splitPath || tone.firstGainTable[size_t(n / 4)] < 1.0f ? 1 : 0;
    record.headroom = tone.whiteLevel;
    record.raw = raw ? 1 : 0;
    record.linear = linear ? 1 : 0;
    record.rampActive = dng.exposureRampTable.isIdentity() ? 0 : 1;
    record.saturationActive = std::fabs(tone.saturation - 1.0f) >= 1e-6f ? 1 : 0;
    record.saturation = tone.saturation;
    record.toneCurve16Active = toneCurve16 ? 1 : 0;
    record.baselineActive = dng.baselineTable.isIdentity() ? 0 : 1;
    record.inAlpha = inAlpha ? input->organization.AlphaIndex() : -1;
    record.outAlpha = outAlpha ? output->organization.AlphaIndex() : -1;
    record.dehazeMax = float(input->maxValue);
    record.dehazeActive = dng.dehazeEnabled && dng.dehazeStrength != 0.0f && record.dehazeMax > 0.0f ? 1 : 0;
    record.dehazeStrength = dng.dehazeStrength;
    auto pass = [&](GPImagePtr const& from, int steps) {
        record.steps = steps;
        QList<QVariant> const arguments{QVariant::fromValue(from),     QVariant::fromValue(softClip),
                                        QVariant::fromValue(low),      QVariant::fromValue(high),
                                        QVariant::fromValue(ramp),     QVariant::fromValue(toneTable),
                                        QVariant::fromValue(baseline), QVariant::fromValue(curve16),
                                        QVariant::fromValue(work)};
        return transfer.runWithArguments(arguments, false, {}, device);
    };

    // The step groups of the pass kernel. Steps that run between them (the
    // profile maps, the tone scale, vibrancy) end a launch; the next one
    // goes on from the work image.
    constexpr int kSoftClipAndGain = 1;
    constexpr int kFromToneTables = 2;
    constexpr int kSaturation = 4;
    constexpr int kRampAndDehaze = 8;
    GPImagePtr from = source;
    int steps = kSoftClipAndGain | kRampAndDehaze;
    if (hueSatMap)
    {
        // Between the gain curves and the exposure ramp.
        if (!pass(from, kSoftClipAndGain) || !runMap(*ops, device, dng.hueSatMap, *hueSatOnDevice, work))
            return -1;
        from = work;
        steps = kRampAndDehaze;
    }
    if (toneStep || lookTable)
    {
        if (!pass(from, steps))
            return -1;
        from = work;
        steps = 0;
    }
    if (toneStep)
    {
        // The tone scale works in place on the work image, between dehaze and
        // saturation; a device failure inside it renders the tile on the
        // processor and writes it back, and any other failure declines.
        ToneCurveStep step(new AutoAnalysis);
        ActiveItemRenderCacheInterface cache;
        if (!step.Run(p, nullptr, cache, device, work))
            return -1;
    }
    // The look table opens the processor's second half, before saturation.
    if (lookTable && !runMap(*ops, device, dng.lookTable, *lookOnDevice, work))
        return -1;
    if (vibrance)
    {
        // Vibrance runs between saturation and the tone tables.
        BasicPanel_VibrancyStruct& v = ops->vibrancy->record;
        v.vibrancy = tone.vibrance;
        float const* m = tone.vibranceMatrix;
        v.c00 = m[0], v.c01 = m[1], v.c02 = m[2], v.c10 = m[3], v.c11 = m[4], v.c12 = m[5];
        v.c20 = m[6], v.c21 = m[7], v.c22 = m[8];
        QList<QVariant> image{QVariant::fromValue(work)};
        if (!pass(from, steps | kSaturation) || !ops->vibrancy->run(device, image, 3, &image, nullptr) ||
            !pass(work, kFromToneTables))
            return -1;
    }
    else if (!pass(from, steps | kSaturation | kFromToneTables))
    {
        return -1;
    }

    // Clarity works on the linear result of the passes, square by square.
    if (squares && !squares->run(device, work, p, *target, raw))
        return -1;
    if (!device->copyImage(target, work, IntRect()))
        return -1;
    return target == output || convertInto(*output, target) ? 0 : -1;
}
