#pragma once

class BFImageBuffer;
class ProgressUpdateSink;
class RenderParameters;

// Colour film grain: three independent noise fields jitter the hue, the
// saturation and the brightness (HSV value) of every pixel of the
// destination's area, read from the source at the same position (in place
// allowed). The brightness grain is banded by tone like the black-and-white
// grain; hue and saturation follow the same band weight, scaled by "Color
// Variation" ("CGgc"). A gray pixel takes a random hue before the jitter,
// drawn from the seed and its position, so tiles of any layout agree.
void applyColorGrain(RenderParameters const& parameters, int seed, ProgressUpdateSink* progress,
                     BFImageBuffer const& source, BFImageBuffer& destination);

// The random hue in [0, 1) of a gray pixel at (x, y) for the seed.
float grayPixelHue(int seed, int x, int y);
