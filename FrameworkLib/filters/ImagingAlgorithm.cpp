/*
 * Keeps the images, areas, channel choice and device that a filter's run works on, and checks them
 * as they are handed over. Host images come in through the setters; device images come from an
 * upload or already exist. The flags deviceMode and usesHostImages together tell which set is
 * current: an upload turns both on, existing device images turn the second off. Channel selection
 * reads the counts of the current images, so images have to be set before it. Transfers between
 * host and device need a device chosen earlier.
 */
#include "ImagingAlgorithm.h"

#include "GPDevice.h"
#include "GPEngine.h"
#include "ImageDebugHelper.h"

#include <QMutex>
#include <QMutexLocker>

#include <cstdio>

namespace
{

// A shared pointer to a caller's buffer that never frees it.
template <typename T>
std::shared_ptr<BFImageBuffer> borrowed(T& image)
{
    // The empty deleter leaves ownership with the caller. Constness is cast away only so that
    // input and mask fit the output's pointer type; a borrowed input must still be treated as
    // read-only.
    return std::shared_ptr<BFImageBuffer>(const_cast<BFImageBuffer*>(&image), [](BFImageBuffer*) {});
}

bool usable(BFImageBufferPtr const& image)
{
    return image && !image->area.IsEmpty() && image->Values(0) != nullptr;
}

// Any size other than 1 or 2 becomes float, so formatOf lets only 1, 2 and 4 through before it
// asks.
GPDataType dataTypeForBytes(int bytes)
{
    return bytes == 1 ? gpUByte : bytes == 2 ? gpUShort : gpFloat;
}

// The function-local static is built on first use, so a dump folder can be set even while other
// static objects are still being constructed.
QMutex& dumpFolderMutex()
{
    static QMutex mutex;
    return mutex;
}

// Hands out a reference to the shared text, so the caller must hold dumpFolderMutex for as long as
// it uses it.
QString& dumpFolderText()
{
    static QString folder = QStringLiteral("c:/tmp/");
    return folder;
}

}  // namespace

// Device images are dropped before the device, so this object's hold on the device outlasts its
// hold on them. A borrowed host image is merely forgotten; its pixels stay with the caller.
ImagingAlgorithm::~ImagingAlgorithm()
{
    gpuMskImg.reset();
    gpuOutImg.reset();
    gpuInImg.reset();
    device.reset();
    mskImg.reset();
    inImg.reset();
    outImg.reset();
}

// The slot order is tied to channelMode, which is the slot number plus one: slot 2, three to one,
// belongs to mode 3.
void ImagingAlgorithm::setChannelModesAllowed(bool everyToSame, bool oneToOne, bool threeToOne, bool oneToThree)
{
    channelModeAllowed[0] = everyToSame;
    channelModeAllowed[1] = oneToOne;
    channelModeAllowed[2] = threeToOne;
    channelModeAllowed[3] = oneToThree;
}

// ---- Host images

void ImagingAlgorithm::assign_inImg(BFImageBuffer const& image)
{
    // The area is copied at this moment, so a later change to the caller's image is not followed.
    // The processing and source areas are left alone.
    inImg = borrowed(image);
    inArea = image.area;
}

void ImagingAlgorithm::assign_outImg(BFImageBuffer& image)
{
    outImg = borrowed(image);
    outArea = image.area;
}

void ImagingAlgorithm::assign_mskImg(BFImageBuffer const& image)
{
    mskImg = borrowed(image);
    mskArea = image.area;
}

// Both areas are stored only after the checks pass, so a refusal keeps the earlier pair. An image
// that is not set yet skips its check.
bool ImagingAlgorithm::setAreas(IntRect const& processing, IntRect const& source)
{
    if (!processing.EnclosedBy(source))
        return false;
    if (outImg && !processing.EnclosedBy(outImg->area))
        return false;
    if (inImg && !source.EnclosedBy(inImg->area))
        return false;
    processingArea = processing;
    sourceArea = source;
    return true;
}

bool ImagingAlgorithm::setImages(BFImageBuffer const& input, BFImageBuffer& output, IntRect const& area)
{
    if (!output.area.EnclosedBy(input.area))
        return false;
    assign_inImg(input);
    assign_outImg(output);
    // A given area wins, then one set earlier, then the whole output. The given area is stored as
    // it is; setAreas is the method that checks bounds.
    if (!area.IsEmpty())
        processingArea = area;
    else if (processingArea.IsEmpty())
        processingArea = output.area;
    // On reuse with another input the earlier source area stays, unless it is empty or setAreas
    // replaces it.
    if (sourceArea.IsEmpty())
        sourceArea = input.area;
    return true;
}

bool ImagingAlgorithm::setImagesAndMask(BFImageBuffer const& input, BFImageBuffer& output, BFImageBuffer const& mask,
                                        IntRect const& area)
{
    // The images are assigned before the mask is checked, so a refused mask still leaves the new
    // input and output in place.
    if (!setImages(input, output, area))
        return false;
    if (!mask.area.EnclosedBy(input.area) || !output.area.EnclosedBy(mask.area))
        return false;
    assign_mskImg(mask);
    return true;
}

bool ImagingAlgorithm::setMask(BFImageBuffer const& mask)
{
    assign_mskImg(mask);
    return true;
}

// Shares ownership instead of borrowing. The output may be null: outImg is then cleared, outArea
// keeps its last value, and the processing area falls back to the input's if none was set.
bool ImagingAlgorithm::setSharedImages(BFImageBufferPtr input, BFImageBufferPtr output, IntRect const& area)
{
    if (!usable(input))
        return false;
    if (output && !output->area.EnclosedBy(input->area))
        return false;
    inImg = input;
    outImg = output;
    inArea = input->area;
    if (output)
        outArea = output->area;
    if (!area.IsEmpty())
        processingArea = area;
    else if (processingArea.IsEmpty())
        processingArea = output ? output->area : input->area;
    if (sourceArea.IsEmpty())
        sourceArea = input->area;
    return true;
}

bool ImagingAlgorithm::setSharedImagesAndMask(BFImageBufferPtr input, BFImageBufferPtr output, BFImageBufferPtr mask,
                                              IntRect const& area)
{
    if (!setSharedImages(input, output, area))
        return false;
    // An ignored mask does not clear mskImg, which keeps whatever it held before.
    if (!usable(mask) || !mask->area.EnclosedBy(input->area))
        return true;
    if (usable(output) && !output->area.EnclosedBy(mask->area))
        return false;
    return setAuxiliaryImage(mask);
}

// Null removes the mask, but mskArea keeps its last value, so test mskImg and not the area to see
// whether there is a mask.
bool ImagingAlgorithm::setAuxiliaryImage(BFImageBufferPtr mask)
{
    mskImg = mask;
    if (mask)
        mskArea = mask->area;
    return true;
}

// sampleType is a size in bytes, and 0 accepts any size.
bool ImagingAlgorithm::hasImage(BFImageBufferPtr const& image, int sampleType)
{
    return image && (sampleType == 0 || image->bytesPerSample == sampleType);
}

bool ImagingAlgorithm::hasGPUImage(GPImagePtr const& image, int sampleSize)
{
    return image && (sampleSize == 0 || image->descriptor().bytesPerChannel == sampleSize);
}

// After an upload both flags are true, so the host image is the one asked about, even in device
// mode.
bool ImagingAlgorithm::hasInputImage(int sampleType) const
{
    return (!deviceMode || usesHostImages) ? hasImage(inImg, sampleType) : hasGPUImage(gpuInImg, sampleType);
}

bool ImagingAlgorithm::hasOutputImage(int sampleType) const
{
    return (!deviceMode || usesHostImages) ? hasImage(outImg, sampleType) : hasGPUImage(gpuOutImg, sampleType);
}

bool ImagingAlgorithm::hasMaskImage(int sampleType) const
{
    return (!deviceMode || usesHostImages) ? hasImage(mskImg, sampleType) : hasGPUImage(gpuMskImg, sampleType);
}

// The shorter side of the current input, 480 for 640 by 480, or 0 when the input is missing or
// empty.
int ImagingAlgorithm::inputMinSide() const
{
    IntRect area;
    if (deviceMode && !usesHostImages)
    {
        if (!gpuInImg)
            return 0;
        area = gpuInImg->area();
    }
    else
    {
        if (!inImg)
            return 0;
        area = inImg->area;
    }
    return area.IsEmpty() ? 0 : std::min(area.Width(), area.Height());
}

// ---- Channels

bool ImagingAlgorithm::channelCounts(int& in, int& out) const
{
    // Only deviceMode decides here, unlike in hasInputImage: after an upload the device images are
    // counted.
    if (deviceMode)
    {
        if (!gpuInImg || !gpuOutImg)
            return false;
        in = gpuInImg->descriptor().channels;
        out = gpuOutImg->descriptor().channels;
        return true;
    }
    if (!inImg || !outImg)
        return false;
    in = inImg->organization.totalChannels;
    out = outImg->organization.totalChannels;
    return true;
}

void ImagingAlgorithm::resetChannels()
{
    channelMode = 0;
    firstInChannel = lastInChannel = firstOutChannel = lastOutChannel = 0;
}

// A named input channel is handled first, then a named output channel, and with neither the
// channel counts decide. The first and last indices include both ends. An out-of-range channel
// leaves the earlier selection standing, while a refused pairing of a named channel resets it to
// mode 0.
bool ImagingAlgorithm::selectChannels(int inChannel, int outChannel)
{
    int in = 0;
    int out = 0;
    if (!channelCounts(in, out))
        return false;
    if (inChannel >= 0)
    {
        if (inChannel >= in)
            return false;
        // One input channel: to the single output channel, or to the chosen
        // channel of a three-channel output (which must exist).
        bool const allowed = channelModeAllowed[1];
        // With a single output channel outChannel is ignored and the target is 0. With three
        // outputs, channel 2 gives target 2, while -1 leaves the target at -1 and the pairing is
        // refused.
        int target = -1;
        if (out == 1 && allowed)
            target = 0;
        else if (out == 3 && allowed && outChannel >= 0 && outChannel < 3)
            target = outChannel;
        if (target < 0)
        {
            resetChannels();
            return false;
        }
        channelMode = 2;
        firstInChannel = lastInChannel = inChannel;
        firstOutChannel = lastOutChannel = target;
        return true;
    }
    if (outChannel >= 0)
    {
        if (outChannel >= out)
            return false;
        // The single input channel to the chosen output channel. A
        // three-channel input names no channel here, so it is refused rather
        // than recorded as channel -1.
        if (in != 1 || !channelModeAllowed[1])
        {
            resetChannels();
            return false;
        }
        channelMode = 2;
        firstInChannel = lastInChannel = 0;
        firstOutChannel = lastOutChannel = outChannel;
        return true;
    }
    if (in == out)
    {
        if (in == 1)
        {
            if (!channelModeAllowed[1])
                return false;
            channelMode = 2;
            firstInChannel = lastInChannel = firstOutChannel = lastOutChannel = 0;
            return true;
        }
        // Equal counts above one map channel by channel, so 3 to 3 gives 0 to 2 on both sides. Two
        // images without channels are also equal and are refused here.
        if (!channelModeAllowed[0] || in < 1)
            return false;
        channelMode = 1;
        firstInChannel = firstOutChannel = 0;
        lastInChannel = lastOutChannel = in - 1;
        return true;
    }
    if (in == 3 && out == 1 && channelModeAllowed[2])
    {
        channelMode = 3;
        firstInChannel = 0;
        lastInChannel = 2;
        firstOutChannel = lastOutChannel = 0;
        return true;
    }
    if (in == 1 && out == 3 && channelModeAllowed[3])
    {
        channelMode = 4;
        firstInChannel = lastInChannel = 0;
        firstOutChannel = 0;
        lastOutChannel = 2;
        return true;
    }
    // Other count pairs, such as 4 to 3, have no mode; the earlier selection stays as it was.
    return false;
}

// Only answers the question; the selection itself is not changed.
bool ImagingAlgorithm::selectChannelRanges(int firstIn, int lastIn, int firstOut, int lastOut)
{
    int in = 0;
    int out = 0;
    if (!channelCounts(in, out))
        return false;
    if (lastIn < firstIn || lastOut < firstOut || firstIn < 0 || firstOut < 0 || lastIn >= in || lastOut >= out)
        return false;
    // A span is last minus first, so 0 means one channel and 2 means three. Input 0 to 2 with
    // output 1 to 1 gives spans 2 and 0, three to one. A two-channel range has span 1 and is
    // refused.
    int const spanIn = lastIn - firstIn;
    int const spanOut = lastOut - firstOut;
    if (spanIn == 0 && spanOut == 0)
        return channelModeAllowed[1];
    if (spanIn == 0 && spanOut == 2)
        return channelModeAllowed[3];
    if (spanIn == 2 && spanOut == 0)
        return channelModeAllowed[2];
    if (spanIn == 2 && spanOut == 2)
        return channelModeAllowed[0];
    return false;
}

// ---- Diagnostics

bool ImagingAlgorithm::containsNaN(BFImageBufferPtr image)
{
    // Samples of one or two bytes are integers and cannot hold a NaN, so they are not scanned.
    if (!image || image->bytesPerSample < 4 || image->area.IsEmpty())
        return false;
    int const channels = image->organization.totalChannels;
    if (channels <= 0)
        return false;
    IntRect const a = image->area;
    for (int y = a.top; y < a.bottom; ++y)
        for (int x = a.left; x < a.right; ++x)
        {
            float const* p = TypedSample<float>(*image, x, y, 0);
            // NaN is the only value that differs from itself. A build that lets the compiler
            // assume there are no NaNs could remove this test.
            for (int c = 0; c < channels; ++c)
                if (p[c] != p[c])
                    return true;
        }
    return false;
}

void ImagingAlgorithm::setDumpFolder(QString const& folder)
{
    QMutexLocker lock(&dumpFolderMutex());
    dumpFolderText() = folder;
}

// Returns a copy made under the lock, so the caller can use it while another thread sets a new
// folder.
QString ImagingAlgorithm::dumpFolder()
{
    QMutexLocker lock(&dumpFolderMutex());
    return dumpFolderText();
}

bool ImagingAlgorithm::dumpImage(char const* name, BFImageBuffer const& image)
{
    QByteArray const folder = dumpFolder().toLocal8Bit();
    if (folder.isEmpty() || !name)
        return false;
    char path[2048];
    // Folder and name are joined without a separator: "c:/tmp/" and "a.raw" give "c:/tmp/a.raw".
    // The result n is the length the full path needs, so 2048 or more means it was cut, and
    // nothing is written to a shortened path.
    int const n = std::snprintf(path, sizeof path, "%s%s", folder.constData(), name);
    if (n < 0 || n >= int(sizeof path))
        return false;
    BFImageBuffer const header(image);
    ImageDebugHelper helper;
    return helper.writeRaw(path, header, -1, true);
}

// ---- Device mode

bool ImagingAlgorithm::formatOf(BFImageBuffer const& host, imgDesc& format)
{
    // The size is checked before format is written, so a refusal leaves the caller's descriptor
    // untouched.
    int const bytes = host.bytesPerSample;
    if (bytes != 1 && bytes != 2 && bytes != 4)
        return false;
    IntRect const a = host.area;
    format = imgDesc::fillDesc(a.top, a.left, host.Width(), host.Height(), dataTypeForBytes(bytes), gpJustChanels,
                               host.organization.totalChannels, float(host.maxValue));
    return true;
}

GPImagePtr ImagingAlgorithm::createGPUImage(imgDesc const& format)
{
    if (!device)
        return nullptr;
    GPImagePtr image = device->createImage(1, format);
    // An image without a buffer counts as a failure, so callers need to test only for null.
    return (image && image->buffer()) ? image : nullptr;
}

// Chooses the device without entering device mode. The algorithm number is kept even when no
// device is found.
bool ImagingAlgorithm::setDevice(int algorithm)
{
    deviceAlgorithm = algorithm;
    device = GPEngine::instance()->nextDevice(algorithm);
    return device != nullptr;
}

bool ImagingAlgorithm::createGPUMaskImage(BFImageBufferPtr mask)
{
    // The old mask goes first, so a failure leaves none. A null mask is a valid request for no
    // mask and succeeds.
    gpuMskImg.reset();
    if (!mask)
        return true;
    imgDesc format;
    if (!device || !formatOf(*mask, format))
        return false;
    IntRect const a = mask->area;
    // The formatOf call above serves as the sample size check; its descriptor is replaced by a
    // 16-bit one. An 8-bit mask thus gets 16-bit samples but keeps its own maximum, such as 255.
    format = imgDesc::fillDesc(a.top, a.left, mask->Width(), mask->Height(), gpUShort, gpJustChanels,
                               mask->organization.totalChannels, float(mask->maxValue));
    gpuMskImg = createGPUImage(format);
    if (!gpuMskImg)
        return false;
    mskArea = gpuMskImg->area();
    return true;
}

// Returns false so that a failing step can return this call directly. usesHostImages stays true,
// so image queries go on asking about the host images.
bool ImagingAlgorithm::abandonUpload()
{
    deviceMode = false;
    gpuInImg.reset();
    gpuOutImg.reset();
    return false;
}

bool ImagingAlgorithm::uploadInputImage(BFImageBufferPtr input, BFImageBufferPtr output, int algorithm)
{
    if (!input)
        return false;
    // The hook runs with deviceMode already on, but with the device and usesHostImages still as
    // they were before this call.
    deviceMode = true;
    onDeviceMode();
    usesHostImages = true;
    deviceAlgorithm = algorithm;
    device = GPEngine::instance()->nextDevice(algorithm);
    if (!device)
        return abandonUpload();
    buildDeviceKernels();
    // A device image of a host buffer's format; null for an unsupported one.
    auto deviceImageOf = [this](BFImageBuffer const& host) -> GPImagePtr {
        imgDesc format;
        return formatOf(host, format) ? createGPUImage(format) : nullptr;
    };
    gpuInImg = deviceImageOf(*input);
    if (!gpuInImg)
        return abandonUpload();
    // The processing area starts as the input's and is replaced by the output's below when there
    // is an output.
    inArea = processingArea = gpuInImg->area();
    if (!device->writeImage(gpuInImg, input))
        return abandonUpload();
    gpuOutImg.reset();
    if (output)
    {
        gpuOutImg = deviceImageOf(*output);
        if (!gpuOutImg)
            return abandonUpload();
        outArea = processingArea = gpuOutImg->area();
    }
    // A mask from an earlier use must not survive into this one, so a new mask has to be set after
    // the upload.
    gpuMskImg.reset();
    mskArea = IntRect();
    return true;
}

bool ImagingAlgorithm::uploadInputImageAndMask(BFImageBufferPtr input, BFImageBufferPtr output, BFImageBufferPtr mask,
                                               int algorithm)
{
    if (!uploadInputImage(input, output, algorithm))
        return false;
    if (!mask)
        return true;
    int const bytes = mask->bytesPerSample;
    if (bytes != 1 && bytes != 2 && bytes != 4)
        return false;
    // A failure here does not undo the upload: device mode and the device input and output stay.
    return createGPUMaskImage(mask);
}

bool ImagingAlgorithm::setGPUMaskImage(GPImagePtr mask)
{
    gpuMskImg = mask;
    if (mask)
        mskArea = mask->area();
    return true;
}

bool ImagingAlgorithm::setGPUImages(std::shared_ptr<GPDevice> newDevice, GPImagePtr input, GPImagePtr output,
                                    GPImagePtr mask)
{
    if (!newDevice || !input)
        return false;
    deviceMode = true;
    onDeviceMode();
    // From here on the image queries look at the device images, and downloadResult has nothing to
    // copy.
    usesHostImages = false;
    device = newDevice;
    buildDeviceKernels();
    gpuInImg = input;
    gpuOutImg = output;
    gpuMskImg = mask;
    inArea = input->area();
    if (output)
        outArea = output->area();
    if (mask)
        mskArea = mask->area();
    // The output decides the area to process, then the mask, and the input only when both are
    // missing.
    processingArea = output ? output->area() : mask ? mask->area() : input->area();
    return true;
}

bool ImagingAlgorithm::downloadResult(BFImageBufferPtr host)
{
    // Success without a copy: the result is already on the host or is meant to stay on the device.
    if (!usesHostImages || !deviceMode)
        return true;
    // Without an output image the input image is taken as the result, as for a filter that works
    // in place.
    GPImagePtr const result = gpuOutImg ? gpuOutImg : gpuInImg;
    if (!result || !device)
        return false;
    return device->copyImage(host, result, IntRect());
}

bool ImagingAlgorithm::copyGPUImage(BFImageBufferPtr host, GPImagePtr image)
{
    if (!host || !image || !device)
        return false;
    return device->copyImage(host, image, image->area());
}

BFImageBufferPtr ImagingAlgorithm::downloadImage(GPImagePtr image)
{
    if (!image || !device)
        return nullptr;
    imgDesc const d = image->descriptor();
    IntRect const area = image->area();
    if (area.IsEmpty() || d.channels < 1 || (d.bytesPerChannel != 1 && d.bytesPerChannel != 2 && d.bytesPerChannel != 4))
        return nullptr;
    PixelOrganization const org(d.channels == 1 ? ColorModelGray : ColorModelRGB, d.channels, false);
    BFImageBufferPtr host;
    // Allocation can throw, and the class reports failure by its result, so the exception becomes
    // a null image.
    try
    {
        host = std::make_shared<BFImageBuffer>(org, area, d.bytesPerChannel);
    }
    catch (std::exception const&)
    {
        return nullptr;
    }
    host->maxValue = int(d.maxChannelValue);
    return device->copyImage(host, image, area) ? host : nullptr;
}

bool ImagingAlgorithm::dumpGPUImage(char const* name, GPImagePtr image)
{
    BFImageBufferPtr const host = downloadImage(image);
    return host && dumpImage(name, *host);
}

// Area, channel count and sample size must match exactly, since nothing is converted or cropped
// here. The maximum value is not compared.
bool ImagingAlgorithm::uploadImage(BFImageBufferPtr host, GPImagePtr image)
{
    if (!host || !image || !device)
        return false;
    imgDesc const d = image->descriptor();
    if (!(host->area == image->area()) || host->organization.totalChannels != d.channels ||
        host->bytesPerSample != d.bytesPerChannel)
        return false;
    return device->writeImage(image, host);
}

bool ImagingAlgorithm::checkImageType(BFImageBufferPtr const& host, GPImagePtr const& image, int sampleType) const
{
    return usesHostImages ? hasImage(host, sampleType) : hasGPUImage(image, sampleType);
}

// The areas and usesHostImages are not set here; readyImages derives usesHostImages and the
// processing area from the images afterwards.
void ImagingAlgorithm::setDeviceState(DeviceState const& state)
{
    deviceMode = state.deviceMode;
    device = state.device;
    gpuInImg = state.input;
    gpuOutImg = state.output;
    gpuMskImg = state.mask;
}

ImagingAlgorithm::DeviceState ImagingAlgorithm::takeDeviceState()
{
    DeviceState state;
    state.deviceMode = deviceMode;
    state.device = device;
    state.input = gpuInImg;
    state.output = gpuOutImg;
    gpuMskImg.reset();
    return state;
}

// Settles which images a run uses. In device mode a device input selects the device images and
// needs a device output; without one the host images are used, and a device is chosen if none is
// set.
bool ImagingAlgorithm::readyImages()
{
    if (deviceMode)
    {
        if (gpuInImg)
        {
            usesHostImages = false;
            if (!gpuOutImg)
                return false;
            processingArea = gpuOutImg->area();
        }
        else
        {
            usesHostImages = true;
            if (!device)
                device = GPEngine::instance()->nextDevice(7);
        }
        if (!device)
            return false;
    }
    if (usesHostImages)
    {
        if (!inImg || !outImg)
            return false;
        // The whole output replaces any narrower processing area, so a narrower one has to be set
        // after this call.
        processingArea = outImg->area;
    }
    return true;
}
