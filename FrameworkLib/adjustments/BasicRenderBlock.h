#pragma once

#include "BFImageBuffer.h"
#include "IntRect.h"

class MediaParams;

// What the basic panel's pixel task hands to its detail steps (sharpen and
// blur, texture): the four areas of the block, in the order the steps take
// them, the working image and the edit.
struct BasicRenderBlock
{
    IntRect inputImageArea;
    IntRect inputArea;
    IntRect outputImageArea;
    IntRect processingArea;
    BFImageBufferPtr image;
    MediaParams const* parameters = nullptr;  // not owned; none reads as an empty edit
};
