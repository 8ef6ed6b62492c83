/*
 * Runs the table of a ColorLutTransform on a compute device for interleaved float RGB images.
 * accepts does the screening without touching a device; apply repeats it, uploads the table, fills
 * the argument record with the transform's shape, strides and domain, and hands input, table and
 * output to the base class to run. The record's fields and the order of the arguments are a
 * contract with the kernel and have to change together with it.
 */
#include "ColorLutTransformGPU.h"

#include "BFImageBufferMetaType.h"
#include "ColorLutTransform.h"
#include "GPDevice.h"
#include "LogToConsole.h"

ColorLutTransformGPU::ColorLutTransformGPU()
    : EasyTransfer<ColorLutStruct>(QStringLiteral(":kernels/ColorLut.cl"), QStringLiteral("ApplyColorLut"), 9, 2, 2)
{
}

bool ColorLutTransformGPU::accepts(const ColorLutTransform& transform, const BFImageBuffer& in,
                                   const BFImageBuffer& out)
{
    const auto colourFloat = [](const BFImageBuffer& image) {
        return image.bytesPerSample == 4 && image.organization.colorChannels == 3 && !image.IsPlanar() &&
               image.data != nullptr;
    };
    const bool table = (transform.dimensions == 1 || transform.dimensions == 3) && transform.lutSize >= 2 &&
                       transform.components >= 3 && !transform.table.empty();
    // The CPU kernels cut their work to the overlap of the two areas; here the output's area has
    // to lie wholly inside the input's.
    return table && colourFloat(in) && colourFloat(out) && out.area.EnclosedBy(in.area) && in.maxValue > 0 &&
           out.maxValue > 0;
}

bool ColorLutTransformGPU::apply(const ColorLutTransform& transform, const BFImageBufferPtr& in,
                                 const BFImageBufferPtr& out, std::shared_ptr<GPDevice>& device)
{
    if (!in || !out || !accepts(transform, *in, *out))
        return false;
    // The device is held by reference, so one chosen here goes back to the caller and can serve
    // its next call.
    if (!device)
        device = GPEngine::instance()->nextDevice(algorithm());
    if (!device)
        return false;
    const uint64_t bytes = uint64_t(transform.table.size()) * sizeof(float);
    GPBufferPtr table = device->createBuffer(1, bytes, 3, nullptr);
    if (!table || !device->writeBuffer(table, transform.table.data(), bytes, 0)) {
        LogToConsole(QStringLiteral("Colour LUT: the table could not be put on %1").arg(device->deviceName()));
        return false;
    }

    ColorLutStruct& s = record();
    s.dimensions = transform.dimensions;
    s.lutSize = int(transform.lutSize);
    s.interpolation = transform.interpolation;
    // As on the processor: 1-D curves through the clamping kernel, 3-D
    // tables through the unclamped one.
    s.clampResult = transform.dimensions == 1 ? 1 : 0;
    s.components = transform.components;
    // The strides are passed as stored, so they must match the table's current shape.
    s.stride1 = transform.stride1;
    s.stride2 = transform.stride2;
    s.inColorStart = in->organization.ColorStart();
    s.outColorStart = out->organization.ColorStart();
    const bool alpha = in->organization.hasAlpha && out->organization.hasAlpha;
    // Alpha takes part when both buffers have it; otherwise both indices are -1.
    s.inAlpha = alpha ? in->organization.AlphaIndex() : -1;
    s.outAlpha = alpha ? out->organization.AlphaIndex() : -1;
    s.intensity = transform.intensity;
    for (int c = 0; c < 3; ++c) {
        s.domainMin[c] = transform.domainMin[c];
        s.domainMax[c] = transform.domainMax[c];
    }
    // The device writes a copy of the output, so in and out may be one buffer.
    const QList<QVariant> arguments{QVariant::fromValue(in), QVariant::fromValue(table), QVariant::fromValue(out)};
    return runWithArguments(arguments, false, {}, device);
}
