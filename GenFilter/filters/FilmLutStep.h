#pragma once

class BFImageBuffer;
class MediaParams;

// The LUT of the film looks ("LutF", intensity "LutI" / 100, interpolation
// "LutP") applied in place to a float image through the CPU render
// operation set. With convertColorSpace set and a LUT colour space "Lutc"
// other than ProPhoto, the image is converted into that space for the LUT
// and back. A LUT that cannot be loaded, or an operation the set cannot
// give, skips the step: false, the image unchanged.
bool applyFilmLut(MediaParams const& params, BFImageBuffer& image, bool convertColorSpace);
