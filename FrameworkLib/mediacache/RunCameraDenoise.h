#pragma once

#include "BFImageBuffer.h"
#include "IntRect.h"

#include <memory>

class AbortTester;
class ImageMediaItem;
class MediaParams;
class ProgressAbortDelegate;

// Turns a freshly decoded raster into the source the cache keeps: the
// standard layout (16 bits, at least RGB; the host's selection mask keeps its
// own), brought to targetArea of frame,
// then denoised with the camera's noise model when the edit asks for it.
// Uncropped, the raster at targetArea is taken from the read cache when it
// holds one (a thumbnail-made one only with allowThumbnail), and a resized
// one is offered to it.
// With a crop, rotation or perspective transform in the edit the raster stays at full size through
// the denoise and the lens correction, whose optical centre is the whole
// image's, and the crop pipeline makes the frame last. out is empty when a
// step fails or the job was aborted.
void RunCameraDenoise(BFImageBufferPtr& out, const ImageMediaItem& item, const BFImageBufferPtr& source,
                      const IntRect& sourceArea, const IntRect& frame, const IntRect& targetArea,
                      const MediaParams& edit, int threadCount, const std::shared_ptr<ProgressAbortDelegate>& abort,
                      bool allowThumbnail);

// Whether RunCameraDenoise crops the source for edit (a crop or rotation, or
// a perspective transform other than the identity in the first layer that
// holds one), and so has already corrected it for the lens: the renders
// correct only the other sources.
bool SourceIsCroppedAtRead(const MediaParams& edit);
