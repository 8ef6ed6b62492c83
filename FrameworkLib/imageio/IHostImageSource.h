#pragma once

#include "BFImageBuffer.h"
#include "IntRect.h"

// What the host image reader needs of the plug-in server's host adapter: the
// host document's image and mask (fetched over the inter-process channel on
// first use and cached by the adapter, so concurrent first reads receive the
// same buffer), their geometry, and the way back for the finished image.
class IHostImageSource
{
public:
    virtual ~IHostImageSource() = default;

    virtual BFImageBufferPtr hostImage() = 0;
    // Empty when the host has no mask.
    virtual BFImageBufferPtr hostMask() = 0;
    // The host image's rectangle; empty when no host environment was received.
    virtual IntRect imageRect() = 0;
    // True when a host environment was received and it announces a mask.
    virtual bool hasMask() = 0;
    // Whether the host document has a selection, and the document's
    // rectangle (empty without a document).
    virtual bool selectionExists() = 0;
    virtual IntRect documentArea() = 0;
    // Sends rendered pixels to the host document; 0 on success, else the error.
    virtual int writeOutputPixels(BFImageBufferPtr image) = 0;
};
