#pragma once

#include "ImagingAlgorithm.h"

#include <cstdint>
#include <vector>

// Keeps the largest 8-connected region of a single-channel 16-bit mask or
// class map: pixels above maskThreshold are foreground; every pixel of the
// processing area outside the largest region gets backgroundValue. With
// saveLargest off and purgeSmaller on, only the regions smaller than
// minComponentFraction of the area are cleared instead.
//
// Labelling is a two-pass union-find over an index image of 32-bit indices,
// linear in the pixel count: a region's label is the index (row x width +
// column) of its first pixel in reading order, so of two equal regions the
// one that starts first is kept.
//
// A device label image is labelled on its device: merge passes lower each
// index to the smallest of its neighbourhood until a pass changes nothing;
// the regions are counted on the processor and the image cleaned on the
// device. When a device step fails (or the passes reach maxPasses) the
// label image is downloaded, cleaned on the processor and uploaded again.
class ConnectedComponents : public ImagingAlgorithm
{
public:
    ConnectedComponents() = default;

    bool prepare() override { return true; }
    void updateMargin() override { setMargin(0); }

    // Cleans the label image in place (the device image when one is given);
    // false when the image is refused, has no foreground or a step fails.
    bool run(BFImageBufferPtr hostLabels, GPImagePtr deviceLabels = nullptr,
             std::shared_ptr<GPDevice> labelDevice = nullptr);
    // The host label image; after a device run, the device image downloaded.
    BFImageBufferPtr labelMap();

    BFImageBufferPtr labelImage;
    BFImageBufferPtr indexImage;
    GPImagePtr gpuLabelImage;
    GPImagePtr gpuIndexImage;
    GPImagePtr gpuVarsImage;
    int nVars = 4;
    // Merge passes between two reads of the device's change flag.
    int passesPerCheck = 4;
    int window = 21;
    bool isClassmap = true;
    int subjectValue = 3;
    int backgroundValue = 1;
    bool hasChanged = false;
    int largestIndex = -1;
    int componentCount = 0;
    uint16_t maskThreshold = 2;
    int maxPasses = 2000;
    bool saveLargest = true;
    bool purgeSmaller = true;
    float minComponentFraction = 0.001f;
    int minComponentSize = 2;
    // How the last run labelled: merge passes on the device (0 on the
    // processor), and whether the device did the labelling.
    int devicePasses = 0;
    bool labelledOnDevice = false;

    // The label and pixel count of each region, in the order of their first pixels.
    struct Component
    {
        int label;
        int count;
    };
    std::vector<Component> const& components() const { return components_; }

private:
    bool runOnHost(GPImagePtr deviceLabels);
    bool prepareIndexImage();
    bool label();
    // The device labelling and count; false (the processor to take over)
    // when a device step fails.
    bool labelOnDevice();
    bool prepareDeviceImages();
    bool mergeIndicesOnDevice(bool& changed);
    bool saveLargestOnDevice();
    void fillRecord();
    bool findLargest();
    bool saveLargestComponent();
    bool purgeSmallerComponents();
    void dump(char const* name, BFImageBufferPtr const& image);

    std::vector<Component> components_;
};
