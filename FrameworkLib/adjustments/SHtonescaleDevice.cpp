// The tone scaling on a compute device: the same stages as on the processor,
// as kernels working in place on the working image handed over with
// setGPUImages, a one-channel luminance image and, with the pedestal, the
// pedestal image computed by the pedestal pyramid on the same device.
#include "SHtonescale.h"

#include "ColorSpaceConversion.h"
#include "ColorTable.h"
#include "ColorTableMetaType.h"
#include "DeviceKernelBuilds.h"
#include "GPDevice.h"
#include "Xfer_SHWB_stage_1ab.h"
#include "Xfer_SHWB_stage_ASR.h"
#include "Xfer_SHWB_stage_ATA.h"
#include "Xfer_SHWB_stage_desaturation.h"
#include "Xfer_SHWB_stage_post.h"
#include "SHWB_apply_TSC_with_pedestal.h"
#include "SHWB_apply_TSC_without.h"

#include <QDebug>


namespace
{
DeviceKernelBuilds& kernelBuilds()
{
    static DeviceKernelBuilds builds;
    return builds;
}

// The table as the kernels read it, over the table's own values (not copied);
// empty for a table the kernels' local copy cannot hold.
QVariant deviceTable(FunctionTable const& table)
{
    if (!table.hasData() || table.length > SHWB_TableLengthMax || int(table.values.size()) < table.length)
    {
        qWarning() << "Tone scaling: a device table needs 2 to" << SHWB_TableLengthMax << "entries, not"
                   << table.length;
        return QVariant();
    }
    auto wrapped = std::make_shared<ColorTable>(4, 1, table.length, const_cast<float*>(table.values.data()), 1);
    if (!wrapped->isValid())
        return QVariant();
    wrapped->setMinimums(table.inputMinimum, table.inputMinimum, table.inputMinimum);
    wrapped->setMaximums(table.inputMaximum, table.inputMaximum, table.inputMaximum);
    if (!wrapped->computeIncrement())
        return QVariant();
    return QVariant::fromValue(ColorTablePtr(wrapped));
}

QVariant deviceImage(GPImagePtr const& image)
{
    return image ? QVariant::fromValue(image) : QVariant();
}

bool threeFloatChannels(GPImagePtr const& image)
{
    return image && image->descriptor().bytesPerChannel == 4 && image->descriptor().channels == 3;
}
} // namespace

bool SHtonescale::precompileKernels()
{
    Xfer_SHWB_stage_1ab stage1ab;
    Xfer_SHWB_stage_desaturation desaturation;
    Xfer_SHWB_stage_ATA ata;
    Xfer_SHWB_stage_ASR asr;
    Xfer_SHWB_stage_post post;
    SHWB_apply_TSC_without without;
    SHWB_apply_TSC_with_pedestal withPedestal;
    buildOnEveryDevice(kernelBuilds(),
                       {stage1ab.operation(stage1ab.operationKey()), desaturation.operation(desaturation.operationKey()),
                        ata.operation(ata.operationKey()), asr.operation(asr.operationKey()),
                        post.operation(post.operationKey()), without.operation(without.operationKey()),
                        withPedestal.operation(withPedestal.operationKey())},
                       "Tone scaling");
    return kernelsBuiltOn(kernelBuilds(), device.get());
}

bool SHtonescale::prepare_device_images()
{
    // Device images carry no marker: they count as unmarked input.
    decide_pedestal(false);
    deviceLuminance.reset();
    devicePedestal.reset();
    if (!device || !threeFloatChannels(gpuInImg))
    {
        qWarning() << "Tone scaling: the device run needs a three-channel float working image";
        return false;
    }
    // The working image holds RLSE code values while the stages run; the
    // luminance and pedestal images take its format.
    gpuInImg->setMaxChannelValue(float(ColorSpaceConversion::RLSE_code_max));
    IntRect const area = gpuInImg->area();
    imgDesc const single = imgDesc::fillDesc(area.top, area.left, area.Width(), area.Height(), gpFloat,
                                             gpJustChanels, 1, gpuInImg->descriptor().maxChannelValue);
    deviceLuminance = createGPUImage(single);
    if (!deviceLuminance)
        return false;
    if (usePedestal)
    {
        devicePedestal = createGPUImage(single);
        // Half a set of device images is no use to a later run.
        if (!devicePedestal)
        {
            deviceLuminance.reset();
            return false;
        }
    }
    return true;
}

bool SHtonescale::prepare_device_run()
{
    if (!(scale >= 1.0f))
        scale = 1.0f;
    if (!prepare_device_images())
        return false;
    IntRect const area = gpuInImg->area();
    numberOfLevels = levels_for_side(float(std::min(area.Width(), area.Height())) / scale, coarsestSize);
    limit_levels_to_pyramid(area);
    return true;
}

template <typename Operation>
bool SHtonescale::launch_tone_kernel(QList<QVariant> const& arguments)
{
    for (QVariant const& argument : arguments)
        if (!argument.isValid())
            return false;
    SHWB_algorithm_struct& record = EasyTransfer<SHWB_algorithm_struct>::record();
    record.CvPerStop = CvPerStop;
    record.lasLimit = lasLimit;
    record.luminanceFloor = floorCv;
    return Operation().runWithArguments(arguments, false, {}, device);
}

bool SHtonescale::gpu_stage_1ab()
{
    return launch_tone_kernel<Xfer_SHWB_stage_1ab>({deviceImage(gpuInImg), deviceImage(deviceLuminance)});
}

bool SHtonescale::gpu_stage_desaturation(GPImagePtr const& lookup)
{
    if (!shadowDesaturation && !highlightDesaturation)
        return true;
    return launch_tone_kernel<Xfer_SHWB_stage_desaturation>(
        {deviceImage(gpuInImg), deviceTable(desaturationTable), deviceImage(lookup)});
}

bool SHtonescale::gpu_stage_ATA()
{
    return launch_tone_kernel<Xfer_SHWB_stage_ATA>(
        {deviceImage(devicePedestal), deviceTable(ataTable), deviceImage(deviceLuminance)});
}

bool SHtonescale::gpu_stage_ASR(FunctionTable const& table, GPImagePtr const& lookup)
{
    return launch_tone_kernel<Xfer_SHWB_stage_ASR>({deviceImage(gpuInImg), deviceTable(table), deviceImage(lookup)});
}

bool SHtonescale::gpu_stage_post()
{
    return launch_tone_kernel<Xfer_SHWB_stage_post>({deviceImage(gpuInImg), deviceImage(gpuInImg)});
}

bool SHtonescale::run_GPU_without_pedestal()
{
    // The curve is held to its input range and the saturation follows the
    // luminance, as on the processor.
    return gpu_stage_1ab() && gpu_stage_desaturation(deviceLuminance) &&
           launch_tone_kernel<SHWB_apply_TSC_without>(
               {deviceImage(gpuInImg), deviceTable(tscTable), deviceImage(deviceLuminance)}) &&
           gpu_stage_ASR(asrWithoutPedestalTable, deviceLuminance) && gpu_stage_post();
}

bool SHtonescale::run_GPU_with_pedestal()
{
    if (!gpu_stage_1ab() || !calc_pedestal(true))
        return false;
    // The pedestal, like the processor's, is the base the desaturation, the
    // texture gain, the curve and the saturation read.
    if (!gpu_stage_desaturation(devicePedestal) || !gpu_stage_ATA())
        return false;
    if (tscMode != 0 && !gpu_stage_ASR(asrTable, devicePedestal))
        return false;
    return launch_tone_kernel<SHWB_apply_TSC_with_pedestal>({deviceImage(gpuInImg), deviceTable(tscTable),
                                                             deviceImage(deviceLuminance),
                                                             deviceImage(devicePedestal)}) &&
           gpu_stage_post();
}
