#pragma once

#include "BFImageBuffer.h"
#include "Computational.h"
#include "GPImage.h"
#include "IntRect.h"
#include "SharedDefinitions.h"

#include <QString>

#include <memory>

class GPDevice;

// The base of the imaging filters and analysis algorithms. It holds the
// input, output and optional mask image (borrowed from the caller or shared),
// the areas and margin, the channel selection, and in device mode a compute
// device with device images. A subclass supplies the computation.
//
// Use: construct, set parameters, hand over images (or device images), narrow
// areas and channels if needed, run the subclass, destroy or reuse. Every
// operation reports failure by its result and throws nothing.
//
// Borrowed images (the BFImageBuffer& setters) are wrapped without taking
// ownership: the caller keeps them alive for as long as the algorithm may use
// them, a run included, and a run never lets the compute engine keep them past
// its launches.
class ImagingAlgorithm : public Computational
{
public:
    // The device state one algorithm hands to the next one that continues on
    // the same device images.
    struct DeviceState
    {
        bool deviceMode = false;
        std::shared_ptr<GPDevice> device;
        GPImagePtr input;
        GPImagePtr output;
        GPImagePtr mask;
    };

    ImagingAlgorithm() = default;
    ~ImagingAlgorithm() override;

    // ---- Channels
    virtual void setChannelModesAllowed(bool everyToSame, bool oneToOne, bool threeToOne, bool oneToThree);
    // Called each time the algorithm enters device mode, before a device is chosen.
    virtual void onDeviceMode() {}
    // Called once a device is chosen on entering device mode: builds the
    // algorithm's kernels ahead of the first launch. Nothing in the base.
    virtual void buildDeviceKernels() {}
    virtual bool prepare() = 0;

    // ---- Host images
    // True only when processing lies inside source, processing inside the
    // output's area and source inside the input's area (where those are set).
    virtual bool setAreas(IntRect const& processing, IntRect const& source);
    // The output must lie inside the input. An empty area keeps a processing
    // area already set, else takes the output's; the source area becomes the
    // input's when still empty.
    virtual bool setImages(BFImageBuffer const& input, BFImageBuffer& output, IntRect const& area);
    // setImages, then the mask must lie inside the input and the output inside the mask.
    virtual bool setImagesAndMask(BFImageBuffer const& input, BFImageBuffer& output, BFImageBuffer const& mask,
                                  IntRect const& area);
    virtual bool setMask(BFImageBuffer const& mask);
    virtual bool setSharedImages(BFImageBufferPtr input, BFImageBufferPtr output, IntRect const& area);
    // An unusable mask, or one reaching outside the input, is ignored (true).
    virtual bool setSharedImagesAndMask(BFImageBufferPtr input, BFImageBufferPtr output, BFImageBufferPtr mask,
                                        IntRect const& area);
    virtual bool setAuxiliaryImage(BFImageBufferPtr mask);

    // ---- Device mode
    // Chooses a device for the algorithm number (9: any device).
    virtual bool setDevice(int algorithm);
    // An uninitialised 16-bit device image shaped like the mask.
    virtual bool createGPUMaskImage(BFImageBufferPtr mask);
    // Enters device mode, chooses a device, copies the input to a new device
    // image and creates a device output shaped like the host output. A failure
    // leaves the algorithm off the device.
    virtual bool uploadInputImage(BFImageBufferPtr input, BFImageBufferPtr output, int algorithm);
    virtual bool uploadInputImageAndMask(BFImageBufferPtr input, BFImageBufferPtr output, BFImageBufferPtr mask,
                                         int algorithm);
    virtual bool setGPUMaskImage(GPImagePtr mask);
    // Device images that already exist; the results stay on the device.
    virtual bool setGPUImages(std::shared_ptr<GPDevice> device, GPImagePtr input, GPImagePtr output,
                              GPImagePtr mask);
    // Copies the device result into host (only after an upload of host images).
    virtual bool downloadResult(BFImageBufferPtr host);

    // ---- Channels
    // A negative channel means "no particular channel".
    virtual bool selectChannels(int inChannel, int outChannel);
    // Whether this selection (both ends included) is allowed for the images.
    virtual bool selectChannelRanges(int firstIn, int lastIn, int firstOut, int lastOut);
    virtual void updateMargin() = 0;

    // ---- Diagnostics
    // True when a float image holds a NaN in its area.
    virtual bool containsNaN(BFImageBufferPtr image);
    // Writes the image's samples, all channels channel-major, under the dump
    // folder; false when dumping is off or the file cannot be written.
    virtual bool dumpImage(char const* name, BFImageBuffer const& image);

    // ---- Device transfers
    virtual bool copyGPUImage(BFImageBufferPtr host, GPImagePtr image);
    virtual BFImageBufferPtr downloadImage(GPImagePtr image);
    virtual bool dumpGPUImage(char const* name, GPImagePtr image);
    virtual bool uploadImage(BFImageBufferPtr host, GPImagePtr image);

    // ---- Non-virtual helpers
    void assign_inImg(BFImageBuffer const& image);
    void assign_outImg(BFImageBuffer& image);
    void assign_mskImg(BFImageBuffer const& image);
    BFImageBufferPtr sharedInputImage() const { return inImg; }
    BFImageBufferPtr sharedOutputImage() const { return outImg; }
    BFImageBufferPtr sharedMaskImage() const { return mskImg; }
    static bool hasImage(BFImageBufferPtr const& image, int sampleType);
    bool hasInputImage(int sampleType) const;
    bool hasOutputImage(int sampleType) const;
    bool hasMaskImage(int sampleType) const;
    bool hasInputAndOutput(int sampleType) const { return hasInputImage(sampleType) && hasOutputImage(sampleType); }
    int inputMinSide() const;

    GPImagePtr createGPUImage(imgDesc const& format);
    static bool hasGPUImage(GPImagePtr const& image, int sampleSize);
    bool checkImageType(BFImageBufferPtr const& host, GPImagePtr const& image, int sampleType) const;
    void setDeviceState(DeviceState const& state);
    DeviceState takeDeviceState();
    bool readyImages();

    // The device description of a host buffer: its area, sample type (8-bit,
    // 16-bit or float), maximum and channels interleaved. False for other
    // sample sizes.
    static bool formatOf(BFImageBuffer const& host, imgDesc& format);

    // The folder the dumps go to, with its trailing separator; "c:/tmp/" (a
    // folder relative to the working directory, not created) unless set.
    // Empty turns dumping off.
    static void setDumpFolder(QString const& folder);
    static QString dumpFolder();

    bool debugDumps = false;
    BFImageBufferPtr outImg;
    BFImageBufferPtr inImg;
    BFImageBufferPtr mskImg;
    bool deviceMode = false;
    bool usesHostImages = true;
    int deviceAlgorithm = 9;
    std::shared_ptr<GPDevice> device;
    GPImagePtr gpuInImg;
    GPImagePtr gpuOutImg;
    GPImagePtr gpuMskImg;
    IntRect inArea;
    IntRect outArea;
    IntRect mskArea;
    int setting = 1;
    // 0 none, 1 every channel to the same channel, 2 one to one, 3 three to
    // one, 4 one to three.
    int channelMode = 1;
    bool channelModeAllowed[4] = {true, true, true, true};
    int firstInChannel = 0;
    int lastInChannel = 0;
    int firstOutChannel = 0;
    int lastOutChannel = 0;

private:
    // Channel counts of the current input and output (device images in
    // device mode); false when either is missing.
    bool channelCounts(int& in, int& out) const;
    void resetChannels();
    // Leaves device mode after a failed upload.
    bool abandonUpload();
};
